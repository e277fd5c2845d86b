#include "services/WeiXinBridgeCallbacks.h"

#include "platform/bridge/JavaBridge.h"
#include "platform/engine/Log.h"
#include "services/MissionWeiXin.h"

namespace {

// The texts carry the app secret and the authorisation code: only their arrival is logged.
class WeiXinBridgeCallbacks : public bridge::JavaBridgeCallbacks {
public:
    void WxLoginGetAccessToken(const std::string& text) override {
        ZK_LOGI("WxLoginGetAccessToken");
        MissionWeiXin::getInstance()->Req_Access_token(text);
    }
    void WxLoginGetFailToken(const std::string& text) override {
        ZK_LOGI("WxLoginGetFailToken");
        MissionWeiXin::getInstance()->Req_Fail_token(text);
    }
};

}  // namespace

void installWeiXinBridgeCallbacks() {
    static WeiXinBridgeCallbacks callbacks;
    bridge::setJavaBridgeCallbacks(&callbacks);
}
