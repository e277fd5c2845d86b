/*
 * Gives a loaded match script its lookups and its loading entry points. load reads a file and
 * hands the text to parse, which uses a fresh ScriptParser per call; the parser fills steps_ and
 * states_ as a friend of the class. The lookups then work on those two lists by step index, so
 * they rely on the parser having stored the steps in playing order.
 */
#include "peers/MatchScript.h"

#include <fstream>
#include <sstream>

#include "peers/CardNames.h"
#include "peers/ScriptParser.h"

namespace peers {

std::string LocalMove::describe() const {
    switch (kind) {
        case Kind::Discard:
            return "discard " + cardName(card);
        case Kind::PressChi:
            return "press chi";
        case Kind::ChooseChi:
            return "choose chi row " + std::to_string(chiRow) +
                   (luoRow >= 0 ? " and luo row " + std::to_string(luoRow) : "");
        case Kind::Peng:
            return "press peng";
        case Kind::Hu:
            return "press hu";
        case Kind::Pass:
            return "press pass";
        case Kind::Ready:
            return "press ready";
        case Kind::AskDismiss:
            return "ask for a dismissal";
        case Kind::AgreeDismiss:
            return "agree to the dismissal";
        case Kind::RefuseDismiss:
            return "refuse the dismissal";
        case Kind::Leave:
            return "leave the table";
    }
    return "?";
}

std::optional<MatchScript> MatchScript::load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "match script " + path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto script = parse(text.str(), error);
    if (!script) {
        // The parser's message knows only the place within the script, so the path is put in front
        // here.
        error = "match script " + path + ": " + error;
    }
    return script;
}

std::optional<MatchScript> MatchScript::parse(std::string_view json, std::string& error) {
    ScriptParser parser;
    return parser.parse(json, error);
}

const MatchModel& MatchScript::stateBefore(std::size_t step) const {
    // states_ holds one entry more than steps_: with 5 steps, index 5 is the state after the last
    // one, and a larger index is clamped to it. At least one state must exist, since size() - 1
    // would wrap on an empty list.
    return states_[std::min(step, states_.size() - 1)];
}

std::vector<std::size_t> MatchScript::dropPoints() const {
    std::vector<std::size_t> points;
    // Send, Expect, Send, Send gives the points 0, 1 and 3.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        // The send that answers an expectation goes out in the poll that met it. The sends
        // after it are the server's own moves, which a real table makes in their own time.
        const bool answer = steps_[i].kind == ScriptStep::Kind::Send && i > 0 &&
                            steps_[i - 1].kind == ScriptStep::Kind::Expect;
        if (!answer) {
            points.push_back(i);
        }
    }
    return points;
}

std::size_t MatchScript::firstStepOfGame(int game) const {
    // A game whose step list is empty also yields steps_.size().
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].game == game) {
            return i;
        }
    }
    return steps_.size();
}

}  // namespace peers
