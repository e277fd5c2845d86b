/*
 * Registers three rules on a plaza server, so that account queries, item queries and modifies get
 * scripted answers. The rules hold their own copies of the user records, so the list passed in
 * need not outlive the call and later changes to it have no effect. The two body builders turn one
 * record into reply bytes and also work without a server.
 */
#include "peers/FakeUserService.h"

#include <algorithm>

#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/TextUtility.h"

namespace peers {
namespace {

namespace plaza = framework::plaza;

constexpr uint16_t kSubItems = 301;
constexpr uint16_t kSubQueryItems = 302;
constexpr uint16_t kSubModify = 303;
constexpr uint16_t kSubAccountInfo = 304;
constexpr uint16_t kSubOperateSuccess = 900;
constexpr uint16_t kItemHeadAddress = 10;
constexpr uint16_t kItemIp = 11;

// An empty text writes nothing, so its item is absent rather than present with size 0. The size
// counts the text alone: 9 bytes of text make an item of 13.
void addItem(framework::ByteWriter& writer, uint16_t type, const std::string& text) {
    if (text.empty()) {
        return;
    }
    writer.u16(static_cast<uint16_t>(text.size())).u16(type);
    writer.bytes(text.data(), text.size());
}

}  // namespace

std::vector<uint8_t> accountInfoBody(const FakeUserProfile& user) {
    framework::ByteWriter body;
    // The widths must add up to 212: 67 bytes before the accounts, 128 for the three texts, 17 for
    // score, insure and gender.
    body.u16(0).u32(user.userId).u32(user.gameId).zeros(12).u32(0).zeros(4).u32(0).zeros(33);
    body.fixedText(user.accounts, 32);
    body.fixedText(utility::utf8ToGb2312(user.nickname), 64);
    body.fixedText(user.ip, 32);
    body.i64(user.score).i64(user.insure).u8(user.gender);
    return body.take();
}

std::vector<uint8_t> individualItemsBody(const FakeUserProfile& user) {
    framework::ByteWriter body;
    body.u32(user.userId);
    addItem(body, kItemIp, user.ip);
    addItem(body, kItemHeadAddress, user.headAddress);
    return body.take();
}

void answerUserService(FakePlazaServer& plaza, std::vector<FakeUserProfile> users) {
    // An unknown id yields a profile with empty texts, so its reply is just the 4-byte id.
    const auto find = [users](uint32_t userId) {
        const auto found = std::find_if(users.begin(), users.end(),
                                        [userId](const FakeUserProfile& user) { return user.userId == userId; });
        FakeUserProfile unknown;
        unknown.userId = userId;
        return found != users.end() ? *found : unknown;
    };
    // The first user counts as the logged-on one, whatever the request body says.
    const FakeUserProfile own = users.empty() ? FakeUserProfile{} : users.front();
    plaza.on(plaza::kMainUserService, kSubModify, [](PeerSession& session, const ReceivedFrame&) {
        session.send(plaza::kMainUserService, kSubOperateSuccess,
                     LoopbackServer::codeAndText(0, "修改成功"));
    });
    plaza.on(plaza::kMainUserService, kSubAccountInfo, [own](PeerSession& session, const ReceivedFrame&) {
        session.send(plaza::kMainUserService, kSubAccountInfo, accountInfoBody(own));
    });
    plaza.on(plaza::kMainUserService, kSubQueryItems, [find](PeerSession& session, const ReceivedFrame& frame) {
        framework::ByteReader reader(frame.body.data(), frame.body.size());
        const uint32_t userId = reader.u32();
        if (reader.ok()) {
            session.send(plaza::kMainUserService, kSubItems, individualItemsBody(find(userId)));
        }
    });
}

}  // namespace peers
