#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of the desktop host program.
namespace host {

struct HostOptions {
    // Set: run against a plaza elsewhere and only start the app; empty: the embedded match.
    std::string plazaHost;
    uint16_t plazaPort = 0;
    std::string dataFolder;   // empty: a fresh folder for this run
    std::string outFolder = "out";
    std::string matchFile;    // empty: the shipped full match
    bool realTime = false;
    bool help = false;

    bool againstPlaza() const { return !plazaHost.empty(); }
};

// The options, or none with `error` set (an unknown option, a missing or bad value).
std::optional<HostOptions> parseOptions(const std::vector<std::string>& arguments, std::string& error);

// "HOST:PORT" with a port from 1 to 65535; false for anything else.
bool parseHostPort(const std::string& text, std::string& hostName, uint16_t& port);

const char* usageText();

}  // namespace host
