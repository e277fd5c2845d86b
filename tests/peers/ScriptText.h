#pragma once

#include <string>

// Small match scripts for the peer's tests, written out in the script format.
namespace peertest {

// One game of the one-game match: the local player (chair 0, banker) holds b10 b10 b10 b9 b9 b9
// b8 b8 s1 s2 s3 s4 s5 s6 b1 b2 b3 b4 b5 s7 s9; chair 1 holds s10 s10 b8 ...; the stock starts
// s10 b4 b6.
inline std::string scriptWith(const std::string& steps, const std::string& hands = "") {
    const std::string dealt = hands.empty() ? R"("b10 b10 b10 b9 b9 b9 b8 b8 s1 s2 s3 s4 s5 s6 b1 b2 b3 b4 b5 s7 s9",
          "s10 s10 b8 s1 s1 s2 s2 s3 s3 s4 s4 s5 b1 b1 b2 b2 b3 b3 b4 s8",
          "s4 s5 s5 s6 s6 s7 s8 s8 s9 b4 b5 b5 b6 b7 b7 b10 b9 b1 b2 b3")"
                                            : hands;
    return R"({
      "room": {"rules": 85, "games": 2, "number": 123456, "creator": 1001, "table": 4},
      "seats": [
        {"chair": 0, "userId": 1001, "name": "东方", "local": true},
        {"chair": 1, "userId": 1002, "name": "南风"},
        {"chair": 2, "userId": 1003, "name": "西门"}
      ],
      "games": [{
        "deal": {"banker": 0, "hands": [)" +
           dealt + R"(], "stock": "s10 b4 b6"},
        "steps": [
          {"local": "ready"}, {"expect": "ready"},
          {"send": "gameStart"}, {"expect": "dealFinished"})" +
           (steps.empty() ? "" : ", " + steps) + R"(
        ]
      }]
    })";
}

}  // namespace peertest
