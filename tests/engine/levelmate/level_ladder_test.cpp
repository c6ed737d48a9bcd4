// The quicker-mate ladder as one table: (Q, budget, plies, facts) -> rung and length.
#include "engine/levelmate/level_ladder.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// ChooseLadderRung takes everything it needs from the query, so each row is plain numbers with no
// board or search behind it. A change to a threshold or to the order of the rules shows up here as
// a named row.
TEST(LevelLadder, RungByDepthBudgetPliesAndPosition) {
    struct TCase {
        const char* m_szName;
        TLadderQuery m_q;
        // Rung and length are separate results and may differ: a set depth of 8 gives rung 7 with
        // length 8, and the automatic depth at 21 plies gives rung 32767 with length 21. No ladder
        // is written as zero in both.
        TLadderRung m_expected;
    };
    auto Q = [](std::int16_t q, int b, int r) {
        // Whatever is not set below keeps its default, which the plain rows rely on: no position
        // fact holds and no depth is set. An unset depth is not the same as depth 0, which turns
        // the ladder off.
        TLadderQuery x;
        x.m_nQ = q;
        // The budget has to stay unsigned: 65533 does not fit a signed 16-bit value and would come
        // out as -3, which would pass for a short budget.
        x.m_nBudget = std::uint16_t(b);
        x.m_nRemaining = r;
        return x;
    };
    // The query comes in by value and fn changes that copy through its reference, so a row states
    // just the facts that differ from its base query.
    auto With = [](TLadderQuery x, auto fn) {
        fn(x);
        return x;
    };
    // Budgets up to 15 take the short rule, so budget 11 with 29 plies gives min(9, 29, 11) = 9.
    // Above 15 the depth decides: Q 3 then has no ladder, while Q 9 looks at the plies first and
    // at the facts afterwards. That order is why a repeated position gives 13 at 21 plies but 11
    // at 11 plies.
    const TCase aCases[] = {
        // The short-budget rule: v = min(b - 2, r, 11), odd rung of v.
        {"Q9 b15 r31: 13 capped at 11", Q(9, 15, 31), {11, 11, false}},
        {"Q9 b7 r31: the budget decides", Q(9, 7, 31), {5, 5, false}},
        {"Q11 b11 r5: the plies decide", Q(11, 11, 5), {5, 5, false}},
        {"Q9 b5 r9: v 3", Q(9, 5, 9), {3, 3, false}},
        {"Q3 b7 r9 (node check): v 5", Q(3, 7, 9), {5, 5, false}},
        {"Q7 b11 r29 (move trial): v 9", Q(7, 11, 29), {9, 9, false}},
        {"Q7 b15 r31 (move trial): v 11", Q(7, 15, 31), {11, 11, false}},
        {"automatic Q32767 b13 r21: short rule", Q(32767, 13, 21), {11, 11, false}},
        // Q 9 above 15 budget plies, first matching line.
        {"Q9 r11", Q(9, 65533, 11), {11, 11, false}},
        {"Q9 r9", Q(9, 65533, 9), {9, 9, false}},
        {"Q9 r7", Q(9, 65533, 7), {9, 7, false}},
        {"Q9 repeated", With(Q(9, 65533, 21), [](auto& x) { x.m_bRepeated = true; }), {13, 13, false}},
        {"Q9 queen just taken", With(Q(9, 65533, 21), [](auto& x) { x.m_bQueenJustTaken = true; }), {13, 13, false}},
        {"Q9 winnable queen check", With(Q(9, 65533, 21), [](auto& x) { x.m_bWinnableQueenCheck = true; }), {13, 13, false}},
        {"Q9 White in check", With(Q(9, 65533, 21), [](auto& x) { x.m_bWhiteInCheck = true; }), {11, 11, false}},
        {"Q9 king left a corner", With(Q(9, 65533, 21), [](auto& x) { x.m_bKingLeftCorner = true; }), {11, 11, false}},
        {"Q9 otherwise, with the extra probe from 16 plies", Q(9, 65533, 21), {9, 9, true}},
        {"Q9 otherwise at 13 plies: no extra probe", Q(9, 65533, 13), {9, 9, false}},
        {"Q9 r11 beats every fact", With(Q(9, 65533, 11), [](auto& x) { x.m_bRepeated = x.m_bWhiteInCheck = true; }),
         {11, 11, false}},
        // Q 11 and the automatic Q 32767 above 15.
        {"Q11 r21", Q(11, 65533, 21), {11, 11, false}},
        {"Q11 r9", Q(11, 65531, 9), {11, 9, false}},
        {"automatic r11", Q(32767, 65533, 11), {11, 11, false}},
        {"automatic r21: every odd depth", Q(32767, 65533, 21), {32767, 21, false}},
        // Q 32767 with a set depth: min(depth, r) by value, whatever the budget.
        {"set depth 7, r21", With(Q(32767, 65533, 21), [](auto& x) { x.m_nLFQMDepth = 7; }), {7, 7, false}},
        {"set depth 8, r21: rung 7, length 8", With(Q(32767, 65533, 21), [](auto& x) { x.m_nLFQMDepth = 8; }), {7, 8, false}},
        {"set depth 19: none", With(Q(32767, 65533, 21), [](auto& x) { x.m_nLFQMDepth = 19; }), {0, 0, false}},
        {"set depth 0: none", With(Q(32767, 5, 21), [](auto& x) { x.m_nLFQMDepth = 0; }), {0, 0, false}},
        {"set depth 13, r5: the plies", With(Q(32767, 65533, 5), [](auto& x) { x.m_nLFQMDepth = 13; }), {5, 5, false}},
        // No ladder at all.
        {"Q0 (node check)", Q(0, 19, 21), {0, 0, false}},
        {"Q-11 (top node)", Q(-11, 65533, 21), {0, 0, false}},
        {"Q-32767 (top node)", Q(-32767, 13, 21), {0, 0, false}},
        {"Q3 above 15 plies: short rule only", Q(3, 17, 21), {0, 0, false}},
        {"Q9 b3: v 1", Q(9, 3, 21), {1, 1, false}},
    };
    for (const TCase& c : aCases) {
        const TLadderRung got = ChooseLadderRung(c.m_q);
        // The fields are compared one by one so that a failure tells which of the three is off.
        EXPECT_EQ(got.m_nRung, c.m_expected.m_nRung) << c.m_szName;
        EXPECT_EQ(got.m_nLength, c.m_expected.m_nLength) << c.m_szName;
        EXPECT_EQ(got.m_bExtraProbe, c.m_expected.m_bExtraProbe) << c.m_szName;
    }
}

// A rung never reaches the last four plies of the node (those belong to the level search's own
// candidates), but the mate in one is always tried.
TEST(LevelLadder, RungStopsFourPliesShortOfTheNode) {
    // The input rung is written by hand instead of coming from ChooseLadderRung, so a change to
    // the choice cannot disturb these rows.
    struct TCase {
        const char* m_szName;
        TLadderRung m_rung;
        int m_nRemaining;
        TLadderRung m_expected;
    };
    // The limit is the remaining plies less four, applied to the length: length 7 at 7 plies
    // becomes 3, and the unbounded rung of length 21 becomes 17. A limit below 1 is raised to 1,
    // as at 4 plies, but an empty rung must stay empty and not turn into a mate in one. Cutting
    // the length leaves the extra probe flag as it was.
    const TCase aCases[] = {
        {"rung 11 at 11 plies: 7", {11, 11, false}, 11, {7, 7, false}},
        {"rung 9 at 9 plies: 5", {9, 9, false}, 9, {5, 5, false}},
        {"rung 9 of length 7 at 7 plies: 3", {9, 7, false}, 7, {3, 3, false}},
        {"rung 13 at 11 plies: 7", {13, 13, false}, 11, {7, 7, false}},
        {"rung 9 at 13 plies: as it is", {9, 9, false}, 13, {9, 9, false}},
        {"rung 9 at 21 plies keeps the extra probe", {9, 9, true}, 21, {9, 9, true}},
        {"rung 11 at 13 plies: 9, the extra probe kept", {11, 11, true}, 13, {9, 9, true}},
        {"unbounded at 21 plies: rung 17", {32767, 21, false}, 21, {17, 17, false}},
        {"rung 5 at 5 plies: mate in one", {5, 5, false}, 5, {1, 1, false}},
        {"rung 3 at 4 plies: the mate in one stays", {3, 3, false}, 4, {1, 1, false}},
        {"rung 1 at 3 plies: as it is", {1, 1, false}, 3, {1, 1, false}},
        {"no rung stays none", {0, 0, false}, 21, {0, 0, false}},
    };
    for (const TCase& c : aCases) {
        const TLadderRung got = KeepRungShortOfNode(c.m_rung, c.m_nRemaining);
        EXPECT_EQ(got, c.m_expected) << c.m_szName;
    }
}

}  // namespace
}  // namespace tarnwick
