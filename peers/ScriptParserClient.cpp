// The steps of the client's side: what the client must send, and the local player's moves.

#include <algorithm>

#include "peers/CardNames.h"
#include "peers/ScriptFields.h"
#include "peers/ScriptParser.h"
#include "platform/framework/NetProtocol.h"

namespace peers {

namespace room = framework::room;

namespace {

ExpectedFrame expected(uint16_t main, uint16_t sub, std::vector<uint8_t> body,
                       std::string description) {
    return {main, sub, std::move(body), std::move(description)};
}

OutgoingFrame operateFrame(const OperateCardRequest& answer) {
    return {room::kMainGame, game::kSubOperateCard, encode(answer)};
}

}  // namespace

// What the client must send ---------------------------------------------------------------------

bool ScriptParser::expectStep(ScriptFields& fields, const std::string& kind, ScriptStep& step) {
    // The frame limit is read before the kind is looked at, so it works the same for each message,
    // and that is why each kind lists "frames" among its allowed fields. Without it the step keeps
    // the limit it came with.
    step.frameLimit = static_cast<int>(fields.number("frames").value_or(step.frameLimit));
    if (kind == "dealFinished" || kind == "continue" || kind == "ready" || kind == "standUp") {
        fields.only({"expect", "frames", "note"});
        // These four kinds have no field of their own. The failed() test comes first so that a
        // step with a stray field is refused before the model is asked or changed.
        return !fields.failed() && expectEmptyMessage(kind, step);
    }
    if (kind == "outCard") {
        return expectOutCard(fields, step);
    }
    if (kind == "operate") {
        return expectOperate(fields, step);
    }
    if (kind == "dismissVote") {
        return expectDismissVote(fields, step);
    }
    if (kind == "raw") {
        return expectRaw(fields, step);
    }
    fields.fail("expects no message called " + kind);
    return false;
}

bool ScriptParser::expectEmptyMessage(const std::string& kind, ScriptStep& step) {
    if (kind == "dealFinished") {
        step.expected = expected(room::kMainGame, game::kSubDealFinished, {}, kind);
        return model_.checkDealFinished(error_);
    }
    if (kind == "continue") {
        step.expected = expected(room::kMainGame, game::kSubContinue, {}, kind);
        return model_.acceptContinue(error_);
    }
    // A stand-up is expected without asking the model, so a script may place it at any point of
    // the match.
    if (kind == "standUp") {
        step.expected = expected(room::kMainUser, room::kSubStandUp, standUpBody(), kind);
        return true;
    }
    step.expected = expected(room::kMainFrame, room::kSubUserReady, {}, kind);
    // The short circuit keeps the order: the status becomes ready only once checkReady() has
    // agreed, and a refusal by either call returns before the confirming frame is added.
    if (!model_.checkReady(error_) ||
        !model_.applyUserStatus(script_.localChair_, kReadyStatus, error_)) {
        return false;
    }
    // The room confirms a ready by the user's status, as it does for every user.
    step.frames.push_back(userStatusFrame(script_.localChair_, kReadyStatus));
    return true;
}

bool ScriptParser::expectOutCard(ScriptFields& fields, ScriptStep& step) {
    fields.only({"expect", "card", "frames", "note"});
    fields.require("card");
    // A missing card becomes 0 just to let the frame and its description be built; the failed()
    // test at the end keeps that 0 from reaching the model.
    const uint8_t card = fields.card("card").value_or(0);
    step.expected =
        expected(room::kMainGame, game::kSubOutCard, {card}, "outCard " + cardName(card));
    return !fields.failed() && model_.checkOutCard(card, error_);
}

bool ScriptParser::expectOperate(ScriptFields& fields, ScriptStep& step) {
    fields.only({"expect", "action", "chiKind", "luoKind", "frames", "note"});
    fields.require("action");
    const std::string action = fields.text("action").value_or("");
    OperateCardRequest answer;
    if (action == "peng") {
        answer.code = kActionPeng;
    } else if (action == "hu") {
        answer.code = kActionHu;
    } else if (action == "chi") {
        // The answer of the chi row the local player chose, unless the step names the kinds.
        const auto& offer = model_.offer();
        // The code follows the bits of the offer: with kActionChiBi in the mask the answer carries
        // kActionChiBi, otherwise, or with no offer at all, kActionChi.
        answer.code = offer && (offer->mask & kActionChiBi) != 0 ? kActionChiBi : kActionChi;
        // Each kind is settled separately: the step's own number, then the chosen row, then 0.
        // After a row with chiKind 2 and luoKind 1, a step that gives only "luoKind": 0 expects 2
        // and 0.
        answer.chiKind = static_cast<uint8_t>(
            fields.number("chiKind").value_or(chosenChi_ ? chosenChi_->chiKind : 0));
        answer.luoKind = static_cast<uint8_t>(
            fields.number("luoKind").value_or(chosenChi_ ? chosenChi_->luoKind : 0));
    } else if (action != "pass" && !fields.failed()) {
        fields.fail("\"action\" is pass, peng, hu or chi");
    }
    const std::vector<uint8_t> body = encode(answer);
    step.expected = expected(room::kMainGame, game::kSubOperateCard, body,
                             "operate " + action + " " + hexBytes(body));
    // A chosen row serves one operate step. It is dropped whatever the action was and even if the
    // model then refuses the answer, so an old choice can't leak into a later chi.
    chosenChi_.reset();
    return !fields.failed() && model_.acceptOperate(answer, error_);
}

bool ScriptParser::expectDismissVote(ScriptFields& fields, ScriptStep& step) {
    fields.only({"expect", "agree", "frames", "note"});
    fields.require("agree");
    const bool agree = fields.flag("agree").value_or(false);
    step.expected = expected(room::kMainPrivate, room::kSubPrivateDismiss,
                             {static_cast<uint8_t>(agree ? 1 : 0)},
                             agree ? "dismissVote agree" : "dismissVote refuse");
    // The vote itself is not passed to the model; only the phase is looked at. The model learns of
    // votes from the dismissInfo records the server sends.
    if (model_.phase() == MatchPhase::MatchOver) {
        error_ = "the room has ended";
        return false;
    }
    return !fields.failed();
}

bool ScriptParser::expectRaw(ScriptFields& fields, ScriptStep& step) {
    fields.only({"expect", "main", "sub", "body", "frames", "note"});
    fields.require("main");
    fields.require("sub");
    const auto main = static_cast<uint16_t>(fields.number("main").value_or(0));
    const auto sub = static_cast<uint16_t>(fields.number("sub").value_or(0));
    // A raw step takes its numbers and bytes as written and asks the model nothing, so it can
    // expect a message at any time. An absent "body" means an empty one.
    const std::vector<uint8_t> body = fields.hex("body").value_or(std::vector<uint8_t>{});
    step.expected = expected(main, sub, body, describeClientFrame(main, sub, body));
    return !fields.failed();
}

// The local player's moves ----------------------------------------------------------------------

bool ScriptParser::localStep(ScriptFields& fields, const std::string& kind, ScriptStep& step) {
    LocalMove& move = step.move;
    if (kind == "discard") {
        fields.only({"local", "card", "note"});
        fields.require("card");
        move.kind = LocalMove::Kind::Discard;
        move.card = fields.card("card").value_or(0);
        move.sendsMessage = true;
        move.message = OutgoingFrame{room::kMainGame, game::kSubOutCard, {move.card}};
        // This is the same check that expectOutCard() makes, and neither of them records the
        // discard. The move carries the very frame that an outCard step expects: one byte holding
        // the card.
        return !fields.failed() && model_.checkOutCard(move.card, error_);
    }
    if (kind == "chooseChi") {
        fields.only({"local", "row", "luo", "note"});
        fields.require("row");
        move.kind = LocalMove::Kind::ChooseChi;
        move.chiRow = static_cast<int>(fields.number("row").value_or(0));
        // -1 stands for an absent "luo", so that chiAnswer() can tell it from a script that names
        // row 0.
        move.luoRow = fields.has("luo") ? static_cast<int>(fields.number("luo").value_or(0)) : -1;
        OperateCardRequest answer;
        if (fields.failed() || !model_.chiAnswer(move.chiRow, move.luoRow, answer, error_)) {
            return false;
        }
        // The answer is kept only after the model has accepted the rows, for expectOperate() to
        // fall back on. A refused choice leaves the earlier one in place.
        chosenChi_ = answer;
        move.sendsMessage = true;
        move.message = operateFrame(answer);
        return true;
    }
    // The remaining moves take no fields, so one check serves them all. An unknown move with a
    // stray field is therefore reported for the field first.
    fields.only({"local", "note"});
    if (fields.failed()) {
        return false;
    }
    if (kind == "ready") {
        move.kind = LocalMove::Kind::Ready;
        move.sendsMessage = true;
        move.message = OutgoingFrame{room::kMainFrame, room::kSubUserReady, {}};
        // The move only asks whether ready is allowed. The status changes later, in the "ready"
        // step of expectEmptyMessage().
        return model_.checkReady(error_);
    }
    if (kind == "leave") {
        move.kind = LocalMove::Kind::Leave;
        move.sendsMessage = true;
        move.message = OutgoingFrame{room::kMainUser, room::kSubStandUp, standUpBody()};
        return true;
    }
    if (kind == "askDismiss" || kind == "agreeDismiss" || kind == "refuseDismiss") {
        return localDismiss(kind, move);
    }
    if (kind == "chi" || kind == "peng" || kind == "hu" || kind == "pass") {
        return localButton(kind, move);
    }
    fields.fail("is no local move called " + kind);
    return false;
}

bool ScriptParser::localButton(const std::string& kind, LocalMove& move) {
    // The bits are those of the offer that make a button appear; either chi bit is enough for the
    // chi button. For the other three they are also the code of the answer, which is 0 for a pass.
    static constexpr struct {
        const char* name;
        LocalMove::Kind kind;
        uint32_t bits;
    } kButtons[] = {{"chi", LocalMove::Kind::PressChi, kActionChi | kActionChiBi},
                    {"peng", LocalMove::Kind::Peng, kActionPeng},
                    {"hu", LocalMove::Kind::Hu, kActionHu},
                    {"pass", LocalMove::Kind::Pass, 0}};
    // The result is used without a test for the end of the table, so the names here and those
    // localStep() passes on must stay the same. A button added there needs a row here too.
    const auto* button = std::find_if(std::begin(kButtons), std::end(kButtons),
                                      [&](const auto& b) { return kind == b.name; });
    move.kind = button->kind;
    // The chi button only opens the chi rows; the others answer the offer at once.
    if (button->kind != LocalMove::Kind::PressChi) {
        move.sendsMessage = true;
        move.message = operateFrame(OperateCardRequest{0, button->bits, 0});
    }
    return offerAllows(button->bits, kind, error_);
}

bool ScriptParser::localDismiss(const std::string& kind, LocalMove& move) {
    if (model_.phase() == MatchPhase::MatchOver) {
        error_ = "the room has ended";
        return false;
    }
    if (kind == "askDismiss") {
        // The dismiss button only opens the panel; its agree button sends the request.
        move.kind = LocalMove::Kind::AskDismiss;
        return true;
    }
    const bool agree = kind == "agreeDismiss";
    move.kind = agree ? LocalMove::Kind::AgreeDismiss : LocalMove::Kind::RefuseDismiss;
    move.sendsMessage = true;
    move.message = OutgoingFrame{room::kMainPrivate, room::kSubPrivateDismiss,
                                 {static_cast<uint8_t>(agree ? 1 : 0)}};
    return true;
}

bool ScriptParser::offerAllows(uint32_t bits, const std::string& move, std::string& error) const {
    const auto& offer = model_.offer();
    // A button shows only while an offer is open and unanswered. An offer of peng alone shows peng
    // and pass; an offer of peng and hu shows those two but no pass.
    const bool shown = offer && !offer->answered &&
                       (bits != 0 ? (offer->mask & bits) != 0
                                  : (offer->mask & kActionHu) == 0);  // a hu offer shows no pass
    if (!shown) {
        error = "the operate panel has no " + move + " button now" +
                (offer ? " (the offer is " + actionMaskName(offer->mask) + ")" : "");
        return false;
    }
    return true;
}

}  // namespace peers
