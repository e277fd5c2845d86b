/*
 * Shows a customer page with a question form that opens on top of it. init loads the layout, binds
 * the page's buttons and hides the form. The form and the qSwallow node are shown and hidden
 * together, and confirming logs the text, closes the form and shows a notice.
 */
#include "shell/CustomerLayer.h"

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WidgetFind.h"
#include "services/NoticeMsg.h"
#include "shell/ShellSupport.h"

bool CustomerLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_pLayout = ui::SceneReader::createNode(kLayoutFile);
    if (m_pLayout == nullptr) {
        // A missing layout still counts as success: the layer exists but stays empty, without any
        // button to close it.
        return true;
    }
    addChild(m_pLayout);
    ui::doLayout(m_pLayout);
    m_pLayout->setContentSize(engine::Director::getInstance()->getVisibleSize());
    if (engine::Node* page = ui::findWidget<engine::Node>(m_pLayout, "bg")) {
        page->setScale(shell::screenWidthScale());
        shell::bindClick(page, "btnQuestion", true, [this](engine::Node*) { openQuestionForm(); });
        shell::bindClick(page, "btnClose", true, [this](engine::Node*) { removeFromParent(); });
    }
    m_pQuestionForm = ui::findWidget<ui::ImageView>(m_pLayout, "questionBg");
    // Hides the form and qSwallow whatever visibility the layout file gave them.
    closeQuestionForm();
    return true;
}

// Does nothing when the layout had no form, so qSwallow is not shown without one.
void CustomerLayer::openQuestionForm() {
    if (m_pQuestionForm == nullptr) {
        return;
    }
    m_pQuestionForm->setVisible(true);
    if (engine::Node* swallow = ui::findWidget<engine::Node>(m_pLayout, "qSwallow")) {
        swallow->setVisible(true);
    }
    // Each opening binds the form's buttons anew.
    shell::bindClick(m_pQuestionForm, "btnComfirm", true, [this](engine::Node*) { confirmQuestion(); });
    shell::bindClick(m_pQuestionForm, "btnClose", true, [this](engine::Node*) { closeQuestionForm(); });
}

void CustomerLayer::closeQuestionForm() {
    if (m_pQuestionForm != nullptr) {
        m_pQuestionForm->setVisible(false);
    }
    if (engine::Node* swallow = ui::findWidget<engine::Node>(m_pLayout, "qSwallow")) {
        swallow->setVisible(false);
    }
}

// The text is read before the form closes, and a missing field is logged as an empty question.
void CustomerLayer::confirmQuestion() {
    auto* content = ui::findWidget<ui::TextField>(m_pQuestionForm, "content");
    ZK_LOGD("Question:%s", content != nullptr ? content->getString().c_str() : "");
    closeQuestionForm();
    // The form sends nothing anywhere: the player must not think the question went out.
    NoticeMsg::getInstance()->ShowTopMsgByScript("CustomerNotSent");
}
