#include "seat/WinLayer.h"

WinLayer::WinLayer() = default;

WinLayer::~WinLayer() {
    m_kShareCallback = nullptr;
    m_kReadyCallback = nullptr;
}

bool WinLayer::init() {
    return engine::Layer::init();
}

void WinLayer::initButton() {}
void WinLayer::setRootInfo(const std::string&, const std::string&, const std::string&,
                           const std::string&) {}
void WinLayer::showCurrentInfo(const std::string&, int32_t) {}
void WinLayer::showHuStatis(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t) {}
void WinLayer::showWeaveCards(const tagWeaveItem*, int32_t, int32_t) {}
void WinLayer::showLeftCards(const uint8_t*, int32_t, std::vector<uint8_t>, std::vector<int32_t>) {}
void WinLayer::showPlayerInfo(ZKMJPlayer* const*, const std::string*, const int32_t*,
                              const WinState*, int32_t, bool) {}
void WinLayer::showCurrentRecord(const std::string*, const int32_t (*)[3], int32_t, int32_t) {}
void WinLayer::onBtnWeixinImg(engine::Node*) {}
