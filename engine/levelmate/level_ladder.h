// The quicker-mate ladder of the level search: before a level node generates its candidates it
// runs one probe (a rung) that proves short mates cheaply. Which rung runs, and the length it
// proves, follow from the instance's quicker-mate depth Q, the ply budget, the remaining plies
// and a few facts of the position. The choice is a pure function so that it can be read (and
// tested) as one table.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tarnwick {

// The facts the choice reads. The position facts matter only for Q 9 above 15 budget plies and
// may be left false elsewhere.
struct TLadderQuery {
    std::int16_t m_nQ = 9;             // the instance's quicker-mate depth
    std::uint16_t m_nBudget = 0;       // 2 x depth - 1, 16-bit
    int m_nRemaining = 0;              // the node's remaining plies
    std::int16_t m_nLFQMDepth = -1;    // the problem's quicker-mate depth (Q 32767); negative: automatic
    bool m_bRepeated = false;          // either repetition flag of the node
    bool m_bQueenJustTaken = false;    // White's last move took Black's last queen
    bool m_bWinnableQueenCheck = false;  // a lone checking Black queen that White can win
    bool m_bWhiteInCheck = false;
    bool m_bKingLeftCorner = false;    // two plies below the root, the Black king left a corner inward
};

// One rung: m_nRung 0 runs nothing, else LookForQuickerMate<m_nRung> (32767 for the unbounded
// probe); m_nLength is the plies within which a found mate is stored; m_bExtraProbe adds
// QuickerMateExtraProbe (length 11) when the rung fails.
struct TLadderRung {
    std::int16_t m_nRung = 0;
    std::int16_t m_nLength = 0;
    bool m_bExtraProbe = false;

    friend constexpr bool operator==(const TLadderRung&, const TLadderRung&) = default;
};

// The rung of a value v: odd values and the even value above each select the odd rung, 0 and
// values above 18 none.
[[nodiscard]] constexpr std::int16_t LadderRungOfValue(int v) noexcept {
    if (v <= 0 || v > 18) return 0;
    return std::int16_t(v % 2 ? v : v - 1);
}

[[nodiscard]] constexpr TLadderRung ChooseLadderRung(const TLadderQuery& q) noexcept {
    const int b = q.m_nBudget;
    const int r = q.m_nRemaining;
    auto ByValue = [](int v) { return TLadderRung{LadderRungOfValue(v), std::int16_t(LadderRungOfValue(v) ? v : 0), false}; };
    auto Rung = [](int n, int l) { return TLadderRung{std::int16_t(n), std::int16_t(l), false}; };
    const bool bAutomatic = q.m_nLFQMDepth < 0;
    if (q.m_nQ == 32767 && !bAutomatic) return ByValue(std::min<int>(q.m_nLFQMDepth, r));
    // No ladder: the plain proof searches of the node check and the top nodes.
    if (q.m_nQ <= 0) return {};
    // The short-budget rule.
    if (b <= 15) return ByValue(std::min({b - 2, r, 11}));
    switch (q.m_nQ) {
    case 9:
        if (r == 11) return Rung(11, 11);
        if (r <= 9) return Rung(9, std::min(r, 9));
        if (q.m_bRepeated || q.m_bQueenJustTaken) return Rung(13, 13);
        if (q.m_bWinnableQueenCheck) return Rung(13, 13);
        if (q.m_bWhiteInCheck) return Rung(11, 11);
        if (q.m_bKingLeftCorner) return Rung(11, 11);
        return TLadderRung{9, 9, r >= 16};
    case 11:
        return Rung(11, std::min(r, 11));
    case 32767:  // automatic quicker-mate depth
        if (r == 11) return Rung(11, 11);
        return Rung(32767, r);
    case 7:
        if (r == 11) return Rung(11, 11);
        return Rung(7, std::min(r, 7));
    default:  // 3: only the short-budget rule
        return {};
    }
}

// A rung as long as the node's remaining plies searches the whole node: every White move to the
// full depth, under the pass's heuristics less the forced-mate one. The level search then
// repeats that search through its candidates, and a forced-mate pass is as dear as the pass
// after it (bench/long L07, mate in 7: each of its four forced-mate stages cost about as much as
// the whole plain search). So the ladder stops this many plies short of the node, and the level
// search's own candidates cover the full length; the mate-in-one rung, cheap at any length,
// always stays. A depth the problem sets is left as it is.
inline constexpr int kLadderPliesShortOfNode = 4;

[[nodiscard]] constexpr TLadderRung KeepRungShortOfNode(const TLadderRung& rung, int nRemaining) noexcept {
    if (rung.m_nRung == 0) return rung;
    const int nTop = nRemaining - kLadderPliesShortOfNode;
    // The unbounded probe runs every odd depth up to the node's plies.
    const int nReach = rung.m_nRung == 32767 ? nRemaining : std::min<int>(rung.m_nRung, nRemaining);
    if (nReach <= nTop) return rung;
    const std::int16_t nRung = std::max<std::int16_t>(1, LadderRungOfValue(nTop));
    return TLadderRung{nRung, nRung, rung.m_bExtraProbe};
}

}  // namespace tarnwick
