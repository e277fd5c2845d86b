#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "peers/FakePlazaServer.h"

// The plaza's user service (main 3) as a live plaza answers it for a few known users: the
// account information of the logged-on user, the individual items (IP and head-image address)
// that the table asks for every seated player, and modifies, which are all accepted. The
// records are the system's own, written here byte by byte.
namespace peers {

struct FakeUserProfile {
    uint32_t userId = 0;
    uint32_t gameId = 0;
    uint8_t gender = 1;
    int64_t score = 0;
    int64_t insure = 0;  // room cards
    std::string accounts;
    std::string nickname;  // UTF-8; sent in GB2312
    std::string ip;
    std::string headAddress;
};

// Installs the rules on the plaza. A query for a user not in `users` gets no items.
void answerUserService(FakePlazaServer& plaza, std::vector<FakeUserProfile> users);

// The 212-byte account-information reply (3/304).
std::vector<uint8_t> accountInfoBody(const FakeUserProfile& user);
// The individual-items reply (3/301): the user id, then {u16 size; u16 type; text} per item
// (type 11 the IP address, 10 the head-image address).
std::vector<uint8_t> individualItemsBody(const FakeUserProfile& user);

}  // namespace peers
