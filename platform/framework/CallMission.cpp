#include "platform/framework/CallMission.h"

#include <utility>

#include "platform/engine/Log.h"

namespace framework {

CallMission::CallMission(std::string name, const char* address, int port)
    : RequestMission(address, port), name_(std::move(name)) {}

CallMission::~CallMission() {
    *alive_ = false;
}

void CallMission::addNetCall(int sub, ReplyHandler handler, std::string handlerName) {
    handlers_.push_back({sub, std::move(handler), std::move(handlerName)});
}

void CallMission::addLinkCall(Request request) {
    queue_.push_back(std::move(request));
    if (!linking_) {
        start();
    }
}

void CallMission::onEventTCPSocketLink() {
    // A request that queues another must not have it overtake the ones queued before it: the
    // new one waits for this pass to reach it.
    auto alive = alive_;
    linking_ = true;
    while (!queue_.empty()) {
        std::vector<Request> batch;
        batch.swap(queue_);
        for (Request& request : batch) {
            request();
            if (!*alive) {
                return;  // a request ended the mission
            }
        }
    }
    linking_ = false;
}

void CallMission::onEventTCPSocketShut() {
    queue_.clear();
}

void CallMission::onEventTCPSocketError(int code) {
    ZK_LOGW("%s: connection error %d", name_.c_str(), code);
    queue_.clear();
}

bool CallMission::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    for (const NetCall& call : handlers_) {
        if (call.sub == sub) {
            ZK_LOGD("%s: %s", name_.c_str(), call.name.c_str());
            ReplyHandler handler = call.handler;
            handler(data, size);
            return true;
        }
    }
    ZK_LOGW("%s: no handler for reply %d/%d", name_.c_str(), main, sub);
    return false;
}

}  // namespace framework
