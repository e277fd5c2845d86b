/*
 * Fetches the exchange list in one round trip: `GetExchangeList` queues the request as a link
 * call, and the reply is decoded, the connection stopped and the sink called, in that order.
 * Nothing of the list is kept in the mission.
 */
#include "services/CGPExchangeHuaFeiMission.h"

#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "services/PlazaUserService.h"
#include "services/RecordStream.h"

namespace {

using plaza_user_service::kMainUserService;
using plaza_user_service::kPasswordSize;
constexpr int kSubExchangeList = 1000;
constexpr int kSubExchangeListResult = 1001;

}  // namespace

// One stream position runs through all the reads, so their order is the wire order; `kNumbers6`
// comes after the texts, and moving a line would shift every vector behind it.
CMD_GP_BackExchangeHuaFei decodeExchangeHuaFeiList(const void* data, int size) {
    RecordStream stream(data, size);
    CMD_GP_BackExchangeHuaFei list;
    list.kNumbers1 = stream.i32Vector();
    list.kNumbers2 = stream.i32Vector();
    list.kNumbers3 = stream.i32Vector();
    list.kNumbers4 = stream.i32Vector();
    list.kNumbers5 = stream.i32Vector();
    list.kTexts1 = stream.textVector();
    list.kTexts2 = stream.textVector();
    list.kTexts3 = stream.textVector();
    list.kNumbers6 = stream.i32Vector();
    return list;
}

CGPExchangeHuaFeiMission::CGPExchangeHuaFeiMission(const char* address, int port)
    : CallMission("CGPExchangeHuaFeiMission", address, port) {
    addNetCall(
        kSubExchangeListResult,
        [this](void* data, int size) { Net_ExchangeHuaFeiList(data, size); },
        "Net_ExchangeHuaFeiList");
}

void CGPExchangeHuaFeiMission::GetExchangeList() {
    addLinkCall([this] {
        // Read inside the link call, so the request carries the id and password held when it runs.
        const tagGlobalUserData* user = GlobalUserInfo::getInstance()->GetGlobalUserData();
        framework::ByteWriter writer;
        writer.u32(user->dwUserID).bytes(user->szPassword, kPasswordSize);
        send(kMainUserService, kSubExchangeList, writer.data().data(),
             static_cast<int>(writer.size()));
    });
}

void CGPExchangeHuaFeiMission::Net_ExchangeHuaFeiList(void* data, int size) {
    CMD_GP_BackExchangeHuaFei list = decodeExchangeHuaFeiList(data, size);
    stop();
    if (m_pSink != nullptr) {
        // The list is a local of this handler: the sink must copy what it wants to keep after the
        // call.
        m_pSink->onGPExchangeHuaFeiListResult(&list);
    }
}
