#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/framework/NetworkDelegate.h"

namespace framework {

// A request mission of the plaza channel: one connection to the plaza server, opened on
// demand. Starting a mission on a live connection runs its link operation at once; otherwise
// the channel connects and runs it when the connection stands. Replies arrive by main and sub
// command; a reply that the read operation refuses closes the connection. A mission closes
// its connection when it says so (as a rule after the reply); destroying it ends the
// connection. All events arrive on the main thread, from the frame's network poll.
class RequestMission {
public:
    RequestMission(const char* address, int port);
    virtual ~RequestMission();
    RequestMission(const RequestMission&) = delete;
    RequestMission& operator=(const RequestMission&) = delete;

    // Runs the link operation now on a live connection, else connects (a connect already on
    // its way is left to finish). A connect that fails at once is reported as an error on the
    // next frame.
    void start();
    // Closes the connection; the mission hears nothing of it. A mission that keeps requests
    // drops them here, since no reply can come for them any more.
    virtual void stop();
    // Sends one message on the live connection; false when there is none.
    bool send(int main, int sub, const void* data = nullptr, int size = 0);

    bool isAlive() const { return connection_.isConnected(); }
    bool isConnecting() const { return connection_.state() == NetworkDelegate::State::Connecting; }
    const std::string& address() const { return address_; }
    int port() const { return port_; }

    // Events, in slot order.
    virtual void onEventTCPSocketLink() {}
    virtual void onEventTCPSocketShut() {}
    // code 10: no connection within 5 s.
    virtual void onEventTCPSocketError(int code) { (void)code; }
    // true accepts the reply; the default refuses everything.
    virtual bool onEventTCPSocketRead(int main, int sub, void* data, int size);
    // A keep-alive arrived.
    virtual void onEventTCPHeartTick() {}

protected:
    // While waiting for a reply: a plaza that stays silent for 10 s (keep-alives aside) ends
    // the connection with error 10, so no screen waits for ever under the loading overlay.
    void awaitReply(bool waiting) { connection_.awaitReply(waiting); }

private:
    class Events : public NetworkListener {
    public:
        explicit Events(RequestMission& mission) : mission_(mission) {}
        void onNetLink() override { mission_.onEventTCPSocketLink(); }
        bool onNetMessage(uint16_t main, uint16_t sub, uint8_t* data, std::size_t size) override;
        void onNetShut() override { mission_.onEventTCPSocketShut(); }
        void onNetError(int code) override { mission_.onEventTCPSocketError(code); }
        void onNetHeartbeat() override { mission_.onEventTCPHeartTick(); }

    private:
        RequestMission& mission_;
    };

    std::string address_;
    int port_;
    Events events_{*this};
    NetworkDelegate connection_{&events_};
};

}  // namespace framework
