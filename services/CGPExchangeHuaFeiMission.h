#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/CallMission.h"

// The phone-credit exchange list (main 3, sub 1001), stream coded: nine vectors that the
// client hands on without reading them.
struct CMD_GP_BackExchangeHuaFei {
    std::vector<int32_t> kNumbers1;
    std::vector<int32_t> kNumbers2;
    std::vector<int32_t> kNumbers3;
    std::vector<int32_t> kNumbers4;
    std::vector<int32_t> kNumbers5;
    std::vector<std::string> kTexts1;
    std::vector<std::string> kTexts2;
    std::vector<std::string> kTexts3;
    std::vector<int32_t> kNumbers6;
};

CMD_GP_BackExchangeHuaFei decodeExchangeHuaFeiList(const void* data, int size);

class CGExchangeHuaFeiMissionSink {
public:
    virtual ~CGExchangeHuaFeiMissionSink() = default;
    virtual void onGPExchangeHuaFeiListResult(CMD_GP_BackExchangeHuaFei* list) { (void)list; }
};

class CGPExchangeHuaFeiMission : public framework::CallMission {
public:
    CGPExchangeHuaFeiMission(const char* address, int port);

    void setMissionSink(CGExchangeHuaFeiMissionSink* sink) { m_pSink = sink; }
    // Sub 1000: {u32 own user id; char[33] password field}.
    void GetExchangeList();

private:
    void Net_ExchangeHuaFeiList(void* data, int size);

    CGExchangeHuaFeiMissionSink* m_pSink = nullptr;
};
