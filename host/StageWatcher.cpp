/*
 * Takes a run through its stages one at a time, driven by update with the run's clock. reachedAt_
 * separates the two phases of a stage: negative while it is awaited, then the time it was reached
 * while it settles. pass prints, captures and steps to the next stage, whose time-out counts from
 * that moment. A failure ends all further updates, and writeIndex turns the captures collected so
 * far into a page.
 */
#include "host/StageWatcher.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/engine/ScreenCapture.h"
#include "platform/framework/TextUtility.h"

namespace host {
namespace {

// A screen that does not come to rest is captured as it is after this long.
constexpr double kLongestRestWait = 10.0;

// Works in one pass, so the "&" of an entity just written is not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c". UTF-8 text passes unchanged, as its multi-byte characters contain no ASCII
// bytes.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

StageWatcher::StageWatcher(std::string outFolder, std::function<void(const std::string&)> print)
    : outFolder_(std::move(outFolder)), print_(std::move(print)) {}

std::string StageWatcher::currentStage() const {
    return done() ? std::string("the end of the run") : stages_[next_].name;
}

// Keeps the first failure only; later ones are mostly its consequences and would hide the cause.
void StageWatcher::fail(const std::string& what) {
    if (failure_.empty()) {
        failure_ = "stage \"" + currentStage() + "\" failed: " + what;
    }
}

void StageWatcher::stall(double seconds) {
    if (failure_.empty()) {
        char text[160];
        std::snprintf(text, sizeof text, "stage \"%s\" stalled: not reached within %.0f s of the stage before",
                      currentStage().c_str(), seconds);
        failure_ = text;
    }
}

void StageWatcher::update(double now) {
    if (done() || failed()) {
        return;
    }
    // A reference into stages_, so the stage's callbacks must not call add, which can move the
    // vector's elements.
    Stage& stage = stages_[next_];
    if (reachedAt_ < 0.0) {
        if (stage.reached()) {
            reachedAt_ = now;
            if (stage.prepare) {
                stage.prepare();
            }
            // A stage without settle time passes in this same call; the others wait for later
            // updates.
            if (stage.settleSeconds <= 0.0) {
                pass(now);
            }
        } else if (now - since_ > stage.timeoutSeconds) {
            stall(stage.timeoutSeconds);
        }
        return;
    }
    // The small addition absorbs rounding: 0.3 - 0.1 gives slightly less than 0.2 in doubles and
    // would miss a settle time of 0.2 by one update.
    const double stood = now - reachedAt_ + 1e-9;
    // With a settle time of 2 s, a screen that never rests is captured once 12 s have gone by.
    const bool rested = !stage.steady || stage.steady() || stood >= stage.settleSeconds + kLongestRestWait;
    if (stood >= stage.settleSeconds && rested) {
        pass(now);
    }
}

void StageWatcher::pass(double now) {
    Stage& stage = stages_[next_];
    const std::string line = stage.line();
    print_(line);
    // Numbered by captures taken, starting at 1, which matches the numbers and anchors writeIndex
    // gives.
    const std::string file = utility::zeroPadded(static_cast<long long>(captures_.size() + 1), 2) + "-" + stage.name + ".png";
    const auto begin = std::chrono::steady_clock::now();
    const bool saved = engine::saveScreenToFile((std::filesystem::path(outFolder_) / file).string());
    captureSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (saved) {
        captures_.push_back({file, line});
    } else {
        // Called before next_ moves on, so the message names the stage whose capture failed.
        fail("cannot write the capture " + file);
        return;
    }
    // The state is stepped before `then` runs, so an action that asks for currentStage or calls
    // fail refers to the following stage.
    ++next_;
    since_ = now;
    reachedAt_ = -1.0;
    if (stage.then) {
        stage.then();
    }
}

bool StageWatcher::writeIndex(const std::string& title) const {
    std::ofstream page(std::filesystem::path(outFolder_) / "index.html");
    page << "<!DOCTYPE html>\n<html lang=\"zh\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
         << escapeHtml(title) << "</title>\n<style>\n"
         << "body { font-family: sans-serif; background: #222; color: #eee; margin: 2em; }\n"
         << "figure { margin: 0 0 2.5em 0; }\n"
         << "img { width: 100%; max-width: 1280px; border: 1px solid #555; }\n"
         << "figcaption { font-size: 1.2em; margin-top: 0.4em; }\n"
         << "</style>\n</head>\n<body>\n<h1>" << escapeHtml(title) << "</h1>\n";
    for (std::size_t i = 0; i < captures_.size(); ++i) {
        page << "<figure id=\"stage-" << (i + 1) << "\">\n<img src=\"" << escapeHtml(captures_[i].file)
             << "\" alt=\"" << escapeHtml(captures_[i].caption) << "\">\n<figcaption>" << (i + 1) << ". "
             << escapeHtml(captures_[i].caption) << "</figcaption>\n</figure>\n";
    }
    page << "</body>\n</html>\n";
    // Stream errors stick, so this one test also covers a page that could not be opened and any
    // earlier failed write.
    return static_cast<bool>(page.flush());
}

}  // namespace host
