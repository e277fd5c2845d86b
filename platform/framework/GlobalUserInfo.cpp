/*
 * Passes account notifications to the sink when one is set; clearing wipes the account data but
 * keeps the sink.
 */
#include "platform/framework/GlobalUserInfo.h"

void GlobalUserInfo::upPlayerInfo() {
    if (m_sink != nullptr) {
        m_sink->upPlayerInfo();
    }
}

void GlobalUserInfo::LoginSucess() {
    if (m_sink != nullptr) {
        m_sink->LoginSucess();
    }
}

void GlobalUserInfo::clear() {
    m_userData = tagGlobalUserData{};
    m_insureInfo = tagUserInsureInfo{};
}
