/*
 * Turns the host program's argument list into a HostOptions, or into no options and an error text.
 * parseOptions reads the list once from left to right and hands the address of --plaza to
 * parseHostPort. The one forbidden pair of options is checked after the loop, so it is found in
 * either order. Nothing is printed or opened here; the caller decides what to show.
 */
#include "host/HostOptions.h"

#include <charconv>

namespace host {

bool parseHostPort(const std::string& text, std::string& hostName, uint16_t& port) {
    // The last colon splits, so "a:b:80" gives host "a:b" and port 80. ":80" and "a:" are refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        return false;
    }
    unsigned value = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, failure] = std::from_chars(first, last, value);
    // from_chars takes no sign or leading blank and stops at the first non-digit, so "80x" fails
    // on end != last. The range is tested on the wide value, because 65537 cast to uint16_t would
    // pass as 1.
    if (failure != std::errc() || end != last || value == 0 || value > 65535) {
        return false;
    }
    // Written only after every check, so a refused text leaves both results as they were.
    hostName = text.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

std::optional<HostOptions> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
    HostOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Moves i past the value it takes, so the loop does not read it as an option. "--out
        // --real-time" is an error, not a folder named "--real-time".
        const auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() || arguments[i + 1].rfind("--", 0) == 0) {
                error = argument + " needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on after --help, so a bad argument behind it is still an error.
            options.help = true;
        } else if (argument == "--real-time") {
            options.realTime = true;
        } else if (argument == "--data") {
            if (!value(options.dataFolder)) {
                return std::nullopt;
            }
        } else if (argument == "--out") {
            if (!value(options.outFolder)) {
                return std::nullopt;
            }
        } else if (argument == "--match") {
            if (!value(options.matchFile)) {
                return std::nullopt;
            }
        } else if (argument == "--plaza") {
            std::string address;
            if (!value(address)) {
                return std::nullopt;
            }
            if (!parseHostPort(address, options.plazaHost, options.plazaPort)) {
                error = "--plaza wants HOST:PORT, not \"" + address + "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + argument + "\"";
            return std::nullopt;
        }
    }
    if (options.againstPlaza() && !options.matchFile.empty()) {
        error = "--match plays against the embedded peers; it does not go with --plaza";
        return std::nullopt;
    }
    return options;
}

const char* usageText() {
    return "usage: zkclient [--out DIR] [--data DIR] [--match FILE] [--real-time]\n"
           "       zkclient --plaza HOST:PORT [--data DIR] [--out DIR]\n"
           "\n"
           "Without --plaza: starts loopback peers (plaza, room server, web services), plays the\n"
           "match script (default: the shipped full match) with the local player's moves made by\n"
           "touches, prints one line per stage and writes a capture of each stage and index.html\n"
           "into --out (default out/). The virtual clock runs unless --real-time is given.\n"
           "With --plaza: starts the app against that plaza on the real clock until SIGINT or\n"
           "SIGTERM. --data names the settings folder (default: a fresh folder for the run).\n";
}

}  // namespace host
