#pragma once

#include <string>
#include <vector>

// The desktop host program: starts the app as the phone does (the library's entry and the
// application delegate's launch) on the platform stand-in, by default against the embedded
// loopback peers with a match script, or against a plaza given on the command line.
namespace host {

// The exit status: 0 the run reached its end, 1 a stage failed or stalled, 2 a bad command line.
int runProgram(const std::vector<std::string>& arguments);

}  // namespace host
