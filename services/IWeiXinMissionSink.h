#pragma once

#include <string>

#include "services/WxUserInfo.h"

// The receiver of a WeiXin login's outcome. Both bodies do nothing by default. A sink that
// registers with MissionWeiXin removes itself before it goes.
class IWeiXinMissionSink {
public:
    virtual ~IWeiXinMissionSink() = default;
    virtual void onWxLoginSuccess(WxUserInfo info) { (void)info; }
    virtual void onWxLoginFail(std::string text) { (void)text; }
};
