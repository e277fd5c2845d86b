/*
 * Shows a mail list whose two buttons switch between received and sent sample rows. A click builds
 * the rows in a local array and hands them through showRecvInfo or showRecordInfo to showRows,
 * which empties the one shared list and refills it with clones of the matching template. The two
 * public methods differ in the template name and in the function that maps a row to its widget
 * texts, so a new kind of row needs just those two things.
 */
#include "shell/PostLayer.h"

#include <array>

#include "platform/ui/Layout.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/ListView.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/WidgetFind.h"
#include "shell/ShellSupport.h"

PostLayer::~PostLayer() = default;

bool PostLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    // Here a missing layout fails init, so past this point in init the root is set.
    m_pRootNode = ui::SceneReader::createNode(kLayoutFile);
    if (m_pRootNode == nullptr) {
        return false;
    }
    addChild(m_pRootNode);
    ui::doLayout(m_pRootNode);
    // Without "postBg" the layer still comes up, but none of its three buttons gets a handler.
    if (engine::Node* background = m_pRootNode->getChildByName("postBg")) {
        shell::bindClick(background, "btnRecv", false, [this](engine::Node*) { showSampleRecv(); });
        shell::bindClick(background, "btnClose", true, [this](engine::Node*) { removeFromParent(); });
        shell::bindClick(background, "btnRecord", false, [this](engine::Node*) { showSampleRecord(); });
    }
    return true;
}

// `texts` turns one row into a range of RowText entries. These hold pointers into the row, so
// `texts` must take the row by reference; pointers into a by-value parameter would dangle once it
// returned.
template <class Row, class Texts>
void PostLayer::showRows(const char* templateName, const Row* rows, int count, Texts texts) {
    engine::Node* background = m_pRootNode != nullptr ? m_pRootNode->getChildByName("postBg") : nullptr;
    auto* list = ui::findWidget<ui::ListView>(background, "listView");
    if (list == nullptr) {
        return;
    }
    // Emptied before the template is looked up, so a missing template leaves an empty list rather
    // than the other tab's rows.
    list->removeAllItems();
    // The templates sit under the root itself, not under the list's background.
    auto* templateRow = ui::findChild<ui::Widget>(m_pRootNode, templateName);
    if (templateRow == nullptr) {
        return;
    }
    // Null rows, or a count of zero or less, leave the list empty.
    for (int i = 0; rows != nullptr && i < count; ++i) {
        // The template itself stays where it is and serves the next row too. A clone that is not a
        // Layout is left out without stopping the remaining rows.
        auto* row = dynamic_cast<ui::Layout*>(templateRow->clone());
        if (row == nullptr) {
            continue;
        }
        for (const RowText& text : texts(rows[i])) {
            shell::setTextOf(row, text.widget, *text.text);
        }
        list->pushBackCustomItem(row);
    }
}

void PostLayer::showRecvInfo(const PostRecvInfo* rows, int count) {
    showRows("recvLayout", rows, count, [](const PostRecvInfo& row) {
        return std::array<RowText, 4>{{{"sender", &row.strSender},
                                       {"sendTime", &row.strSendTime},
                                       {"title", &row.strTitle},
                                       {"endTime", &row.strEndTime}}};
    });
}

void PostLayer::showRecordInfo(const PostRecordInfo* rows, int count) {
    showRows("recordLayout", rows, count, [](const PostRecordInfo& row) {
        return std::array<RowText, 4>{{{"time", &row.strTime},
                                       {"day", &row.strDay},
                                       {"title", &row.strTitle},
                                       {"type", &row.strType}}};
    });
}

// The index is appended to each text as it stands, so row 2 reads "sys2", "12-272", "test2",
// "12-312". The rows can live on the stack because showRows finishes with them before it returns.
void PostLayer::showSampleRecv() {
    PostRecvInfo rows[kSampleRows];
    for (int i = 0; i < kSampleRows; ++i) {
        const std::string n = std::to_string(i);
        rows[i] = {"sys" + n, "12-27" + n, "test" + n, "12-31" + n};
    }
    showRecvInfo(rows, kSampleRows);
}

// Row 1 becomes "07:211", "12-271", "test1", "sys1".
void PostLayer::showSampleRecord() {
    PostRecordInfo rows[kSampleRows];
    for (int i = 0; i < kSampleRows; ++i) {
        const std::string n = std::to_string(i);
        rows[i] = {"07:21" + n, "12-27" + n, "test" + n, "sys" + n};
    }
    showRecordInfo(rows, kSampleRows);
}
