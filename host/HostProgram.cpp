/*
 * Runs the host program from its arguments to its exit status. runProgram parses the options,
 * readies the data and output folders, sends the app's log to a file, then takes one of two paths:
 * a plaza given on the command line, or playMatch with a match script. Both paths pass one error
 * string back, which is printed at the end when the status is not 0. The data folder and the log
 * are tied to objects in runProgram, so they are undone in reverse order on the way out.
 */
#include "host/HostProgram.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <system_error>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "peers/MatchScript.h"
#include "host/HostOptions.h"
#include "host/MatchRun.h"
#include "host/PlazaRun.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShippedMatch = "matches/full-match.json";

void printLine(const std::string& line) {
    // endl flushes, so a stage line shows at once even when the output goes to a pipe.
    std::cout << line << std::endl;
}

// The app's log goes into the output folder, so the terminal shows the stage lines.
class ClientLog {
public:
    explicit ClientLog(const fs::path& path) : file_(path) {
        // The sink keeps a pointer to this object, hence no copies and the reset in the destructor
        // before the file and mutex go. The level is used as an index, so it must be from 0 to 3.
        engine::setLogSink([this](engine::LogLevel level, std::string_view text) {
            static const char* const kLevels[] = {"D", "I", "W", "E"};
            // Keeps each line whole when several threads log.
            std::lock_guard<std::mutex> lock(mutex_);
            file_ << '[' << kLevels[static_cast<int>(level)] << "] " << text << '\n';
        });
    }
    ~ClientLog() {
        engine::setLogSink({});
        file_.flush();
    }
    ClientLog(const ClientLog&) = delete;
    ClientLog& operator=(const ClientLog&) = delete;

private:
    std::ofstream file_;
    std::mutex mutex_;
};

// The data folder of the run: the one given, or a fresh one that goes with the run (it holds
// the run's made-up secrets, sealed). The platform finds it through ZK_DATA_DIR.
class DataFolder {
public:
    bool open(const std::string& given, std::string& error) {
        std::string folder = given;
        if (folder.empty()) {
            std::string pattern = (fs::temp_directory_path() / "zkclient-data-XXXXXX").string();
            // mkdtemp writes the chosen name over the X's in place, so pattern holds the real
            // folder afterwards. fresh_ is set only on this path, and the destructor removes only
            // what fresh_ names; a folder given by the user stays.
            if (mkdtemp(pattern.data()) == nullptr) {
                error = "cannot make a data folder";
                return false;
            }
            folder = fresh_ = pattern;
        }
        setenv("ZK_DATA_DIR", folder.c_str(), 1);
        return true;
    }
    ~DataFolder() {
        if (!fresh_.empty()) {
            // The error code form does not throw for a failed removal, which matters inside a
            // destructor.
            std::error_code ignored;
            fs::remove_all(fresh_, ignored);
        }
    }

private:
    std::string fresh_;
};

// The output folder, emptied of an earlier run's captures and index.
bool prepareOutFolder(const fs::path& folder, std::string& error) {
    std::error_code failure;
    fs::create_directories(folder, failure);
    if (failure || !fs::is_directory(folder)) {
        error = "cannot make the output folder " + folder.string();
        return false;
    }
    // The whole name must match, as "03-login.png" does, so other files in a folder the user chose
    // are kept.
    static const std::regex kCapture("[0-9][0-9]-[a-z0-9-]+\\.png");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, kCapture) || name == "index.html") {
            fs::remove(entry.path(), failure);
        }
    }
    return true;
}

std::string matchPath(const HostOptions& options) {
    // The first of these wins: --match as it was typed, the shipped match below ZK_ASSET_ROOT, the
    // shipped match below the built-in ZK_ASSET_DIR. An empty variable counts as unset.
    if (!options.matchFile.empty()) {
        return options.matchFile;
    }
    const char* root = std::getenv("ZK_ASSET_ROOT");
    return (fs::path(root != nullptr && *root != '\0' ? root : ZK_ASSET_DIR) / kShippedMatch).string();
}

std::string figuresLine(const RunFigures& figures) {
    char line[320];
    // The place name can have any length; snprintf cuts the line at 319 characters rather than run
    // past the buffer.
    std::snprintf(line, sizeof line,
                  "figures: launch to login scene %.0f ms (%.0f ms from the program's start); %llu frames "
                  "(%.0f s on the clock) in %.2f s of CPU; busiest frame %.1f ms (%s); peak memory %.1f MB",
                  figures.launchToLoginSeconds * 1000.0, figures.startToLoginSeconds * 1000.0,
                  static_cast<unsigned long long>(figures.frames),
                  figures.clockSeconds, figures.cpuSeconds, figures.busiestFrameSeconds * 1000.0,
                  figures.busiestFramePlace.c_str(), figures.peakResidentMegabytes);
    return line;
}

// The app's scene leaves the stage before the run's objects go.
void endApp() {
    engine::Director* director = engine::Director::getInstance();
    director->end();
    // One more turn with no time passing, after end() was asked for.
    director->mainLoop(0.0);
}

int playMatch(const HostOptions& options, std::chrono::steady_clock::time_point start, std::string& error) {
    const std::string path = matchPath(options);
    std::optional<peers::MatchScript> script = peers::MatchScript::load(path, error);
    if (!script) {
        error = "cannot play " + path + ": " + error;
        return 2;
    }
    // run is destroyed when this function returns, so endApp below comes while it still exists.
    // The script is moved into it and is not to be used afterwards.
    MatchRun run(std::move(*script), options.realTime, options.outFolder, printLine, start);
    const int status = run.run(error);
    endApp();
    const fs::path out = fs::absolute(options.outFolder);
    printLine("captures: " + std::to_string(run.stages().captures().size()) + " screens in " + out.string() +
              "; open " + (out / "index.html").string());
    // The captures line is printed for a failed run too, since the screens taken so far help to
    // find the stage; the figures need a run that reached its end.
    if (status == 0) {
        printLine(figuresLine(run.figures()));
    }
    return status;
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments) {
    // Taken before any other work, so the time from the program's start includes parsing and
    // folder set-up.
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    std::optional<HostOptions> options = parseOptions(arguments, error);
    if (!options) {
        std::cerr << "zkclient: " << error << "\n" << usageText();
        return 2;
    }
    if (options->help) {
        std::cout << usageText();
        return 0;
    }
    // Declared before the log, so it is destroyed after it: the log sink is gone before a fresh
    // folder is removed. open() sets ZK_DATA_DIR before either run starts the app.
    DataFolder data;
    if (!data.open(options->dataFolder, error) || !prepareOutFolder(options->outFolder, error)) {
        std::cerr << "zkclient: " << error << "\n";
        return 1;
    }
    // Comes after prepareOutFolder because an ofstream makes no folders.
    ClientLog log(fs::path(options->outFolder) / "client.log");
    int status = 0;
    if (options->againstPlaza()) {
        status = runAgainstPlaza(*options, printLine, error);
        endApp();
    } else {
        status = playMatch(*options, start, error);
    }
    if (status != 0) {
        std::cerr << "zkclient: " << error << "\n"
                  << "zkclient: the app's log is in " << (fs::path(options->outFolder) / "client.log").string()
                  << "\n";
    }
    return status;
}

}  // namespace host
