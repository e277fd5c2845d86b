#include "platform/framework/CallMission.h"

#include <utility>

#include "platform/engine/Log.h"

namespace framework {

CallMission::CallMission(std::string name, const char* address, int port)
    : RequestMission(address, port), name_(std::move(name)) {}

void CallMission::addNetCall(int sub, ReplyHandler handler, std::string handlerName) {
    handlers_.push_back({sub, std::move(handler), std::move(handlerName)});
}

void CallMission::addLinkCall(Request request) {
    queue_.push_back(std::move(request));
    start();
}

void CallMission::onEventTCPSocketLink() {
    // Requests queued by a running request wait for the next link.
    std::vector<Request> batch;
    batch.swap(queue_);
    for (Request& request : batch) {
        request();
    }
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
