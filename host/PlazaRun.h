#pragma once

#include <functional>
#include <string>

#include "host/HostOptions.h"

// The run against a plaza elsewhere: the app starts with the plaza's address in its script
// tables and runs on the real clock until SIGINT or SIGTERM, capturing the stages it reaches
// by itself (the launch and the login scene).
namespace host {

// 0 when the app ran until it was told to close; 1 with `error` naming the stage otherwise.
int runAgainstPlaza(const HostOptions& options, const std::function<void(const std::string&)>& print,
                    std::string& error);

}  // namespace host
