/*
 * Picks the web client anew on each call, so installing another one affects later calls but not
 * references that were already handed out.
 */
#include "services/ServiceWebClient.h"

#include "platform/framework/WebRequest.h"

namespace {

framework::WebRequestClient*& installedClient() {
    static framework::WebRequestClient* client = nullptr;
    return client;
}

}  // namespace

framework::WebRequestClient& serviceWebClient() {
    if (installedClient() != nullptr) {
        return *installedClient();
    }
    return framework::WebRequestClient::shared();
}

void setServiceWebClient(framework::WebRequestClient* client) {
    installedClient() = client;
}
