/*
 * Shows a dismiss vote in a dialog: init loads the layout, and the other methods fill its text,
 * its player rows and its two buttons. The widgets are looked up by name at each call, and a
 * missing one is skipped. The same two buttons serve for voting (setDissmissButton) and for asking
 * (setSelectButton), so the caller picks the role before showing them. Votes leave through
 * room_requests; no vote state is kept here.
 */
#include "table/DissmissLayer.h"

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/WidgetFind.h"
#include "services/PrivateRoomMessages.h"
#include "table/DismissTexts.h"
#include "table/RoomRequests.h"

namespace {

ui::Button* buttonOf(engine::Node* parent, const char* name) {
    return parent ? ui::findChild<ui::Button>(parent, name) : nullptr;
}

void useFrames(ui::Button* button, const char* frame) {
    // One frame serves all three button states, so the press is shown by the zoom alone.
    button->loadTextures(frame, frame, frame, ui::ImageSource::Frame);
    button->setPressedZoomEnabled(true);
}

// The rows a list of names fills: never more than either list holds.
int rowCount(int count, std::size_t names) {
    // With three names, a count of 5 gives 3 and a count of -1 gives 0, so the loops below stay
    // inside the list.
    return std::clamp(count, 0, static_cast<int>(names));
}

}  // namespace

bool DissmissLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_pRootNode = ui::SceneReader::createNode(kSceneFile);
    // Without a layout init fails, so after a successful init m_pRootNode is set.
    if (m_pRootNode == nullptr) {
        return false;
    }
    addChild(m_pRootNode);
    // The size has to be set before doLayout, which arranges the children within it.
    m_pRootNode->setContentSize(engine::Director::getInstance()->getVisibleSize());
    ui::doLayout(m_pRootNode);
    return true;
}

engine::Node* DissmissLayer::bg() const { return ui::childByName(m_pRootNode, "bg"); }

// Null when either the panel or its row container is missing; setRow accepts that and changes
// nothing.
engine::Node* DissmissLayer::rows() const {
    engine::Node* panel = bg();
    return panel ? ui::childByName(panel, "nodeText") : nullptr;
}

void DissmissLayer::setButtons(bool shown) {
    engine::Node* panel = bg();
    for (const char* name : {"btnAgree", "btnReject"}) {
        if (ui::Button* button = buttonOf(panel, name)) {
            button->setVisible(shown);
        }
    }
}

void DissmissLayer::showButton() { setButtons(true); }
void DissmissLayer::hideButton() { setButtons(false); }

void DissmissLayer::showSelection() {
    dismiss_texts::setText(bg(), "content", ui::scriptText("DissMissText"));
}

void DissmissLayer::setDissmissButton() {
    engine::Node* panel = bg();
    if (ui::Button* agree = buttonOf(panel, "btnAgree")) {
        useFrames(agree, "btn_aggree.png");
        agree->addClickEventListener(
            [](engine::Node*) { room_requests::sendDismissVote(private_room::kVoteAgree); });
    }
    if (ui::Button* reject = buttonOf(panel, "btnReject")) {
        useFrames(reject, "btn_reject.png");
        reject->addClickEventListener(
            [](engine::Node*) { room_requests::sendDismissVote(private_room::kVoteReject); });
    }
}

// Confirming sends the same agree vote as in setDissmissButton, but the second button sends
// nothing and only closes the dialog.
void DissmissLayer::setSelectButton() {
    engine::Node* panel = bg();
    if (ui::Button* agree = buttonOf(panel, "btnAgree")) {
        useFrames(agree, "btn_comfirm2.png");
        agree->addClickEventListener(
            [](engine::Node*) { room_requests::sendDismissVote(private_room::kVoteAgree); });
    }
    if (ui::Button* cancel = buttonOf(panel, "btnReject")) {
        useFrames(cancel, "btn_cancel.png");
        // Removal can release the dialog along with this button, so it has to stay the last thing
        // the handler does.
        cancel->addClickEventListener([this](engine::Node*) { removeFromParent(); });
    }
}

void DissmissLayer::showApplyPlayer(const std::string& name) {
    dismiss_texts::setText(bg(), "content", dismiss_texts::bracketed(name, "DissMissApply"));
}

// Rows past the last name keep the text they had; nothing is cleared here.
void DissmissLayer::showWaittingPlayers(const std::vector<std::string>& names, int count) {
    engine::Node* list = rows();
    for (int i = 0; i < rowCount(count, names.size()); ++i) {
        dismiss_texts::setRow(list, i, dismiss_texts::bracketed(names[i], "DissMissWait"),
                              dismiss_texts::kWaitingColour);
    }
}

void DissmissLayer::showResult(const std::vector<std::string>& names, int count,
                               const std::vector<bool>& waiting) {
    engine::Node* list = rows();
    // The smallest of the three lengths wins: a count of 3 with three names and two flags fills
    // two rows.
    const int shown = rowCount(rowCount(count, names.size()), waiting.size());
    for (int i = 0; i < shown; ++i) {
        if (waiting[i]) {
            dismiss_texts::setRow(list, i, dismiss_texts::bracketed(names[i], "DissMissWait"),
                                  dismiss_texts::kWaitingColour);
        } else {
            dismiss_texts::setRow(list, i, dismiss_texts::bracketed(names[i], "Agree"),
                                  dismiss_texts::kAgreedColour);
        }
    }
}

// The box is a child of this dialog and goes away with it. The name reaches the player only
// through the "content" text.
void DissmissLayer::showRejectBox(const std::string& name) {
    engine::Node* box = ui::SceneReader::createNode(kRejectBoxFile);
    if (box == nullptr) {
        return;
    }
    addChild(box);
    // A box that cannot show its message is taken down again instead of staying on screen empty.
    if (!dismiss_texts::setText(box, "content", dismiss_texts::rejectedBy(name))) {
        box->removeFromParent();
        return;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    box->setPosition(visible.width / 2.0f, visible.height / 2.0f);
    if (ui::Button* ok = ui::findWidget<ui::Button>(box, "btnAgree")) {
        ok->setPressedZoomEnabled(true);
        // The button sits below the box, so the captured pointer is still valid when a click
        // arrives.
        ok->addClickEventListener([box](engine::Node*) { box->removeFromParent(); });
    }
}
