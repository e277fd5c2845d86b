/*
 * Passes the arguments after the program name to runProgram and returns its result.
 */
#include <string>
#include <vector>

#include "host/HostProgram.h"

int main(int argc, char** argv) {
    return host::runProgram(std::vector<std::string>(argv + 1, argv + argc));
}
