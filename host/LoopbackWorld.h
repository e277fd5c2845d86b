#pragma once

#include <memory>
#include <string>

#include "platform/bridge/DesktopJavaBridge.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "peers/FakeWebServer.h"
#include "peers/MatchScript.h"

namespace framework {
class WebRequestClient;
}
namespace peers {
class MatchPlayer;
}

// The world of the default run, all on this machine: the plaza, the room server playing the
// match script, the web services (the WeiXin API, the IP location and the head pictures over
// TLS) and the Java part approving the WeiXin login. The client reaches them as a deployment
// reaches its servers: the plaza through the script tables, the web services through the
// settings of a fresh data folder and a web client that trusts the loopback certificate.
namespace host {

class LoopbackWorld {
public:
    explicit LoopbackWorld(peers::MatchScript script);
    ~LoopbackWorld();
    LoopbackWorld(const LoopbackWorld&) = delete;
    LoopbackWorld& operator=(const LoopbackWorld&) = delete;

    // Starts the peers and provisions the client; false with `error` set.
    bool start(std::string& error);

    peers::FakePlazaServer& plaza() { return plaza_; }
    peers::FakeRoomServer& room() { return room_; }
    peers::MatchPlayer& match() { return *match_; }
    const peers::MatchScript& script() const { return script_; }
    // Web answers still on their way to the client.
    bool webWorkPending() const;

private:
    void scriptPlaza();
    void scriptWeb();
    bool provisionClient(std::string& error);
    std::string headAddress(uint32_t userId) const;

    peers::MatchScript script_;
    peers::FakePlazaServer plaza_;
    peers::FakeRoomServer room_;
    peers::FakeWebServer web_;
    peers::MatchPlayer* match_ = nullptr;
    bridge::DesktopJavaBridge javaPart_;
    std::unique_ptr<framework::WebRequestClient> webClient_;
};

}  // namespace host
