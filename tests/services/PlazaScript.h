#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/ScriptValues.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeUserService.h"

// Answers of the plaza's user service (main 3) for the services' tests, and the script tables
// that point the services at the loopback plaza.
namespace svctest {

inline constexpr uint16_t kMainUserService = 3;
inline constexpr uint16_t kSubModify = 303;
inline constexpr uint16_t kSubAccountInfo = 304;
inline constexpr uint16_t kSubOperateSuccess = 900;
inline constexpr uint16_t kSubOperateFailure = 901;

// An item of the user service, {u16 size; u16 type; text}: a modify request carries one per
// changed field, an individual-items reply (301) one per item it knows.
struct ModifyItem {
    uint16_t type = 0;
    std::string text;
    bool operator==(const ModifyItem&) const = default;
};

// The head, then the items.
inline std::vector<uint8_t> withItems(const std::vector<uint8_t>& head,
                                      const std::vector<ModifyItem>& items) {
    framework::ByteWriter writer;
    writer.bytes(head);
    for (const ModifyItem& item : items) {
        writer.u16(static_cast<uint16_t>(item.text.size())).u16(item.type);
        writer.bytes(item.text.data(), item.text.size());
    }
    return writer.take();
}

// An individual-items reply (301): the user id, then the items.
inline std::vector<uint8_t> itemsBody(uint32_t userId, const std::vector<ModifyItem>& items) {
    return withItems(framework::ByteWriter().u32(userId).take(), items);
}

// The plaza logon record (main 1, sub 2) as the plaza receives it, 106 bytes: the plaza
// version, 33 zeros, the password, the account, then the u16 values 3 and 0.
inline std::vector<uint8_t> logonRecordBytes(const std::string& password,
                                             const std::string& account) {
    framework::ByteWriter bytes;
    bytes.u32(0x06090003).zeros(33).fixedText(password, 33).fixedText(account, 32).u16(3).u16(0);
    return bytes.take();
}

// The registration record (main 1, sub 3), 238 bytes: the plaza version, 33 zeros, the
// password, 33 zeros, 0, 0, the gender, the account, the nickname, 67 zeros and 3.
inline std::vector<uint8_t> registerRecordBytes(const std::string& password, uint8_t gender,
                                                const std::string& account,
                                                const std::string& nickname) {
    framework::ByteWriter bytes;
    bytes.u32(0x06090003).zeros(33).fixedText(password, 33).zeros(33).u8(0).u8(0).u8(gender);
    bytes.fixedText(account, 32).fixedText(nickname, 32).zeros(67).u8(3);
    return bytes.take();
}

inline void loadPlazaScript(uint16_t port, const std::string& line = "-") {
    const std::string xml =
        "<ScriptValues><Text key=\"address\">127.0.0.1</Text><Int key=\"Port\" value=\"" +
        std::to_string(port) + "\"/><Text key=\"Line\">" + line + "</Text></ScriptValues>";
    ui::ScriptValues::shared().loadDocument(xml, "test plaza");
}

// {i32 code; zero-terminated text}, the body of 900 and 901.
inline std::vector<uint8_t> operateResult(int32_t code, const std::string& utf8) {
    framework::ByteWriter body;
    body.i32(code).cText(utility::utf8ToGb2312(utf8));
    return body.take();
}

struct AccountInfo {
    uint32_t userId = 10001;
    uint32_t gameId = 200001;
    std::string accounts = "openid-9f8e";
    std::string nickname = "张三";  // sent in GB2312
    std::string ip;
    int64_t score = 0;
    int64_t insure = 0;
    uint8_t gender = 1;
};

// The 212-byte account-information reply, as the loopback plaza writes it.
inline std::vector<uint8_t> accountInfoBody(const AccountInfo& info) {
    peers::FakeUserProfile profile;
    profile.userId = info.userId;
    profile.gameId = info.gameId;
    profile.gender = info.gender;
    profile.score = info.score;
    profile.insure = info.insure;
    profile.accounts = info.accounts;
    profile.nickname = info.nickname;
    profile.ip = info.ip;
    return peers::accountInfoBody(profile);
}

// Every modify is accepted; every account-information request gets `info`.
inline void answerUserService(peers::FakePlazaServer& plaza, const AccountInfo& info) {
    plaza.on(kMainUserService, kSubModify,
             [](peers::PeerSession& session, const peers::ReceivedFrame&) {
                 session.send(kMainUserService, kSubOperateSuccess, operateResult(0, "修改成功"));
             });
    plaza.on(kMainUserService, kSubAccountInfo,
             [info](peers::PeerSession& session, const peers::ReceivedFrame&) {
                 session.send(kMainUserService, kSubAccountInfo, accountInfoBody(info));
             });
}

// The items of a modify request after its 38-byte header: {type, text} in order.
inline std::vector<ModifyItem> modifyItems(const std::vector<uint8_t>& body) {
    std::vector<ModifyItem> items;
    framework::ByteReader reader(body.data(), body.size());
    reader.skip(38);
    while (reader.remaining() >= 4) {
        const uint16_t size = reader.u16();
        ModifyItem item;
        item.type = reader.u16();
        const std::vector<uint8_t> text = reader.bytes(size);
        item.text.assign(text.begin(), text.end());
        items.push_back(item);
    }
    return items;
}

}  // namespace svctest
