#pragma once

// The client's card rules engine: card codes and indexes, the deck, the chi option search, the
// split of a hand into display groups, and the hu xi tables and hand analysis.
//
// A card code is one byte, colour in the high nibble (0 small, 1 big), value 1 to 10 in the low
// nibble; 0 means no card. A card index is colour * 10 + value - 1. A hand is held as 20 counts
// by index. Every operation that takes a code from a caller refuses an invalid one as a missing
// card, so no code can reach outside the 20 counts; only the single conversions convert whatever
// they get.

#include <cstdint>
#include <string>
#include <vector>

#include "common/FvSingleton.h"
#include "rules/CChiHuRight.h"
#include "rules/GameLogicDefine.h"

class CGameLogic : public FvSingleton<CGameLogic> {
public:
    CGameLogic();
    virtual ~CGameLogic();

    // The 80 cards: small 1 to 10 four times, then big 1 to 10 four times.
    static const uint8_t m_cbCardDataArray[kDeckCardCount];

    // Codes, indexes and hands.
    bool IsValidCard(uint8_t cbCardData) const;
    uint8_t SwitchToCardIndex(uint8_t cbCardData) const;
    uint8_t SwitchToCardData(uint8_t cbCardIndex) const;
    uint8_t SwitchToCardIndex(const uint8_t cbCardData[], uint8_t cbCardCount,
                              uint8_t cbCardIndex[kCardIndexCount]) const;
    uint8_t SwitchToCardData(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCardData[],
                             uint8_t cbMaxCount) const;
    bool RemoveCard(uint8_t cbCardIndex[kCardIndexCount], uint8_t cbRemoveCard) const;
    bool RemoveCard(uint8_t cbCardIndex[kCardIndexCount], const uint8_t cbRemoveCard[],
                    uint8_t cbRemoveCount) const;
    bool RemoveCard(uint8_t cbCardData[], uint8_t cbCardCount, const uint8_t cbRemoveCard[],
                    uint8_t cbRemoveCount) const;
    uint8_t GetCardCount(const uint8_t cbCardIndex[kCardIndexCount]) const;
    void RandCardData(uint8_t cbCardData[], uint8_t cbMaxCount) const;
    std::string getCardNameByIndex(uint8_t cbCardIndex, CARD_SIZE cardSize) const;

    // Count predicates.
    bool IsTiPaoCard(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCardData) const;
    bool IsWeiPengCard(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCardData) const;
    uint8_t GetAcitonSaoChuanCard(const uint8_t cbCardIndex[kCardIndexCount],
                                  uint8_t cbIndexList[kCardIndexCount]) const;
    uint8_t GetActionWeiCard(const uint8_t cbCardIndex[kCardIndexCount],
                             uint8_t cbIndexList[kCardIndexCount]) const;
    uint8_t GetActionKanCard(const uint8_t cbCardIndex[kCardIndexCount],
                             uint8_t cbIndexList[kCardIndexCount]) const;

    // Chi options for an offered card; the hand counts are not changed.
    uint8_t GetActionChiCard(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCurrentCard,
                             tagChiCardInfo ChiCardInfo[kMaxChiCount]) const;
    bool TakeOutChiCard(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCurrentCard,
                        tagChiCardInfo& ChiCardInfo) const;
    uint32_t TakeOutChiCard(uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCurrentCard,
                            uint8_t cbResultCard[3]) const;
    bool IsChiCard(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCurrentCard) const;

    // Display groups; the counts keep only the cards that fit no group.
    bool getHandWeaveCards(uint8_t cbCardIndex[kCardIndexCount],
                           std::vector<tagWeaveItem>& WeaveItems) const;
    bool getHuHandWeaveCards(uint8_t cbCardIndex[kCardIndexCount],
                             std::vector<tagWeaveItem>& WeaveItems) const;

    // Hu xi tables.
    uint32_t GetWeaveHuXi(const tagWeaveItem& WeaveItem) const;
    uint32_t GetWeaveHuXiConvert(const tagWeaveItem& WeaveItem) const;
    uint32_t GetCardHuXi(const uint8_t cbCardIndex[kCardIndexCount]) const;

    // Hand predicates for special winning patterns.
    bool IsXiaoQiDuiCard(const uint8_t cbCardIndex[kCardIndexCount]) const;
    bool IsShuangLongCard(const uint8_t cbCardIndex[kCardIndexCount]) const;
    bool isSanLongWuKan(const uint8_t cbCardIndex[kCardIndexCount]) const;
    uint8_t GetPengCount(const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const;
    uint8_t GetWeiCount(const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const;
    bool IsWuFuCard(const tagWeaveItem WeaveItem[], const tagWeaveItem& NextWeave,
                    uint8_t cbWeaveCount) const;

    // Hand analysis (consumes the counts) and the winning check (does not).
    bool AnalyseCard(uint8_t cbCardIndex[kCardIndexCount],
                     std::vector<tagAnalyseItem>& AnalyseItems) const;
    bool GetHuCardInfo(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCurrentCard,
                       uint8_t cbHuXiWeave, tagHuCardInfo& HuCardInfo, CChiHuRight& ChiHuRight,
                       bool bNoThreshold) const;
};
