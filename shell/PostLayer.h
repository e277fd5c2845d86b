#pragma once

#include <string>

#include "platform/engine/Layer.h"

// One received mail.
struct PostRecvInfo {
    std::string strSender;
    std::string strSendTime;
    std::string strTitle;
    std::string strEndTime;
};

// One sent mail.
struct PostRecordInfo {
    std::string strTime;
    std::string strDay;
    std::string strTitle;
    std::string strType;
};

// The mail layer: one list with two tabs (received and sent mails), filled with built-in
// sample rows. Nothing is fetched or sent. No flow opens it.
class PostLayer : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "Lobby_res/PostLayer.csb";
    static constexpr int kSampleRows = 4;

    ~PostLayer() override;
    static PostLayer* create() { return engine::createObject<PostLayer>(); }
    using engine::Layer::init;
    bool init() override;
    const char* typeName() const override { return "PostLayer"; }

    void showRecvInfo(const PostRecvInfo* rows, int count);
    void showRecordInfo(const PostRecordInfo* rows, int count);

private:
    struct RowText {
        const char* widget;
        const std::string* text;
    };
    // Empties the list and appends one clone of the template per row, its texts from `texts`.
    template <class Row, class Texts>
    void showRows(const char* templateName, const Row* rows, int count, Texts texts);
    void showSampleRecv();
    void showSampleRecord();

    engine::Node* m_pRootNode = nullptr;
};
