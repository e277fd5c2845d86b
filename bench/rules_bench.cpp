// The rules engine's searches over a fixed set of dealt hands: the chi search for every card that
// can be offered, the split of a hand into display groups, and the winning check. Each iteration
// is one call, so the time per iteration is the time per call, averaged over the set.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "rules/CGameLogic.h"

namespace {

using Counts = std::array<uint8_t, kCardIndexCount>;

struct Offer {
    Counts hand;
    uint8_t card;
};

// 64 opening hands from a shuffled deck, alternately 20 and 21 cards (the banker holds 21).
const std::vector<Counts>& dealtHands() {
    static const std::vector<Counts> hands = [] {
        std::vector<Counts> dealt;
        std::mt19937 random(407);
        std::vector<uint8_t> deck(CGameLogic::m_cbCardDataArray,
                                  CGameLogic::m_cbCardDataArray + kDeckCardCount);
        for (int n = 0; n < 64; ++n) {
            std::shuffle(deck.begin(), deck.end(), random);
            Counts hand{};
            const auto size = static_cast<uint8_t>(n % 2 == 0 ? 20 : 21);
            CGameLogic::getInstance()->SwitchToCardIndex(deck.data(), size, hand.data());
            dealt.push_back(hand);
        }
        return dealt;
    }();
    return hands;
}

// Every hand with every card another copy of which is still outside it.
const std::vector<Offer>& offers() {
    static const std::vector<Offer> all = [] {
        std::vector<Offer> list;
        for (const Counts& hand : dealtHands()) {
            for (uint8_t i = 0; i < kCardIndexCount; ++i) {
                if (hand[i] < 4) {
                    list.push_back({hand, CGameLogic::getInstance()->SwitchToCardData(i)});
                }
            }
        }
        return list;
    }();
    return all;
}

// Every benchmark of this program reports the same counter: the CSV output takes its columns
// from the first benchmark it reports (the order changes with filters and interleaving) and
// refuses a later one with a counter it has no column for.
//   inputs: how many different inputs the benchmark goes round (offers or dealt hands).
void reportInputs(benchmark::State& state, std::size_t inputs) {
    state.counters["inputs"] = static_cast<double>(inputs);
}

void BM_GetActionChiCard(benchmark::State& state) {
    const CGameLogic& logic = *CGameLogic::getInstance();
    const std::vector<Offer>& list = offers();
    std::array<tagChiCardInfo, kMaxChiCount> table{};
    size_t next = 0;
    for (auto _ : state) {
        const Offer& offer = list[next];
        benchmark::DoNotOptimize(
            logic.GetActionChiCard(offer.hand.data(), offer.card, table.data()));
        benchmark::ClobberMemory();
        next = next + 1 == list.size() ? 0 : next + 1;
    }
    reportInputs(state, list.size());
}
BENCHMARK(BM_GetActionChiCard)->Unit(benchmark::kNanosecond);

void BM_getHandWeaveCards(benchmark::State& state) {
    const CGameLogic& logic = *CGameLogic::getInstance();
    const std::vector<Counts>& hands = dealtHands();
    std::vector<tagWeaveItem> groups;
    groups.reserve(kMaxHandCardCount);
    size_t next = 0;
    for (auto _ : state) {
        Counts hand = hands[next];  // the callers split a copy
        groups.clear();
        benchmark::DoNotOptimize(logic.getHandWeaveCards(hand.data(), groups));
        benchmark::ClobberMemory();
        next = next + 1 == hands.size() ? 0 : next + 1;
    }
    reportInputs(state, hands.size());
}
BENCHMARK(BM_getHandWeaveCards)->Unit(benchmark::kNanosecond);

void BM_GetHuCardInfo(benchmark::State& state) {
    const CGameLogic& logic = *CGameLogic::getInstance();
    const std::vector<Offer>& list = offers();
    tagHuCardInfo info{};
    CChiHuRight right;
    size_t next = 0;
    for (auto _ : state) {
        const Offer& offer = list[next];
        benchmark::DoNotOptimize(
            logic.GetHuCardInfo(offer.hand.data(), offer.card, 0, info, right, false));
        benchmark::ClobberMemory();
        next = next + 1 == list.size() ? 0 : next + 1;
    }
    reportInputs(state, list.size());
}
BENCHMARK(BM_GetHuCardInfo)->Unit(benchmark::kNanosecond);

void BM_AnalyseCard(benchmark::State& state) {
    const CGameLogic& logic = *CGameLogic::getInstance();
    const std::vector<Counts>& hands = dealtHands();
    std::vector<tagAnalyseItem> items;
    items.reserve(1);
    size_t next = 0;
    for (auto _ : state) {
        Counts hand = hands[next];
        items.clear();
        benchmark::DoNotOptimize(logic.AnalyseCard(hand.data(), items));
        benchmark::ClobberMemory();
        next = next + 1 == hands.size() ? 0 : next + 1;
    }
    reportInputs(state, hands.size());
}
BENCHMARK(BM_AnalyseCard)->Unit(benchmark::kNanosecond);

}  // namespace
