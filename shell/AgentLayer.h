#pragma once

#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Layer.h"

// One row of an agent list.
struct tagAgentInfo {
    std::string strID;
    std::string strNum;
    int nStatus = 0;  // 0 normal, 1 prohibited, 2 open, 3 stopped
};

// One row of a room-card record list.
struct tagRecordInfo {
    std::string strTime;
    std::string strPlayer;
    int nFangka = 0;
};

// The agent and platform management panel: a frame with a title, a button bar and an info
// area. Every page shows built-in sample content; the confirm buttons write what was typed to
// the debug log (never the password) and send nothing. No flow opens it.
class AgentLayer : public engine::Layer {
public:
    static constexpr const char* kFrameFile = "Lobby_res/infoLayer.csb";

    ~AgentLayer() override;
    static AgentLayer* create() { return engine::createObject<AgentLayer>(); }
    using engine::Layer::init;
    bool init() override;
    const char* typeName() const override { return "AgentLayer"; }

    void initPlatformBtn();
    void initAgentBtn(int level);
    void cleanInfoNode();
    void cleanBtnNode();
    static std::string gettimecurrent();

    void setPersonInfo(const std::string& name, int id, int pinecone, const std::string& ip);
    void setPresentInfo(int leftNum);
    void setPlatformMange(const std::string& time, const std::string& addr, int count);
    void setMyAgentInfo(const std::vector<tagAgentInfo>& rows);
    void setAgentManage(const std::vector<tagAgentInfo>& rows);
    void setRecordInfo(const tagRecordInfo* rows, int count);
    void setData(int pay, int online, int reg, int lvl1, int lvl2);

    void setAgentInfo(engine::Node* scroll, engine::Node* rowTemplate,
                      const std::vector<tagAgentInfo>& rows);
    void addRecordInfo(const std::string& time, const std::string& player, const std::string& fangka,
                       engine::Node* rowTemplate, engine::Node* container, int index,
                       engine::Vec2 position);

    void showPersonInfo(engine::Node* sender);
    void showPresentInfo(engine::Node* sender);
    void platformManage(engine::Node* sender);
    void showOpenAgent(engine::Node* sender);
    void agentManage(engine::Node* sender);
    void playerMangage(engine::Node* sender);
    void showMyAgentInfo(engine::Node* sender);
    void showPlatformRecordInfo(engine::Node* sender);
    void showAgentRecordInfo(engine::Node* sender);
    void statisticalData(engine::Node* sender);

    engine::Node* getInfoNode() const { return m_pInfoNode; }
    engine::Node* getBtnNode() const { return m_pBtnNode; }

private:
    struct BarButton {
        const char* name;
        void (AgentLayer::*operation)(engine::Node*);
    };
    void showBar(const char* titleKey, const char* file, const char* barName,
                 const std::vector<BarButton>& buttons);
    // Empties the info area and loads a page into it; the page node, none when it is missing.
    engine::Node* loadPage(const char* file, const char* pageName);
    void fillAgentPage(const char* file, const char* pageName, const std::vector<tagAgentInfo>& rows,
                       bool withSearch);
    static std::vector<tagAgentInfo> sampleAgents(const char* idPrefix, int evenStatus, int oddStatus);
    void showSampleRecords(const char* playerPrefix);

    engine::Node* m_pRootNode = nullptr;
    engine::Node* m_pBtnNode = nullptr;
    engine::Node* m_pInfoNode = nullptr;
};
