#pragma once

namespace framework {
class WebRequestClient;
}

// The web request client that the services' web requests go through: the program's shared
// client unless another was installed (a deployment or a test that trusts its own
// certificates). Main thread only.
framework::WebRequestClient& serviceWebClient();
// Installs a client (not owned); none restores the shared one.
void setServiceWebClient(framework::WebRequestClient* client);
