/*
 * Turns a run-time pass level into a compile-time instance and builds that level's candidates by
 * handing one running count through a row of steps. The ByLevel functions go through Dispatch or
 * DispatchFirst to the templates. BuildCandidates makes both the plain list and the list for a
 * given first move, while GenerateFirstFFMCandidates repeats its categories and conditions but
 * returns at the first early step that yields. Builders without a capacity parameter are wrapped
 * in Bounded; the other adders get the capacity themselves. Check state, earlier positions on the
 * line, material and thread flags decide which optional steps run.
 */
#include "engine/forcedmate/candidate_generators.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/patterns/candidate_lists.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "engine/forcedmate/candidate_adders.h"
#include "engine/forcedmate/threat_probes.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/search/node/node_black_men.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Runs a builder that needs room for nWorst more entries: directly when the list has that room,
// else on a scratch copy whose new entries are taken up to the capacity.
template <typename F>
std::uint8_t Bounded(TMove* pList, std::uint8_t n, std::size_t nCapacity, std::size_t nWorst, F&& build) {
    // The builders passed in take no capacity, so nWorst is the caller's promise of how many
    // entries they can add. With capacity 255 and nWorst 24, a list of 200 is extended in place
    // (224 fits), while a list of 240 goes through the scratch copy (264 does not fit).
    if (n + nWorst <= nCapacity) return build(n, pList);
    // A full list comes back untouched and the builder is not run at all.
    if (n >= nCapacity) return n;
    // Both generators hold nCapacity to 255, so n is at most 254 here and more than
    // kMaxMovesPerNode free entries lie behind it, enough for the evasion step, which gives that
    // constant as its nWorst.
    std::array<TMove, 256 + kMaxMovesPerNode> aScratch;
    // The entries already listed are copied as well, so the builder gets the same list and count
    // as it would in place and can compare new moves with old ones.
    std::copy(pList, pList + n, aScratch.begin());
    const std::uint8_t m = build(n, aScratch.data());
    // Surplus moves are dropped from the end, in the builder's order: n = 240, m = 250 and
    // capacity 245 keep entries 240 to 244. Entries below n are not written back.
    const std::size_t nKeep = std::min<std::size_t>(m, nCapacity);
    std::copy(aScratch.begin() + n, aScratch.begin() + nKeep, pList + n);
    return std::uint8_t(nKeep);
}

// A false result also proves that m_pParent is not null. InCheckStepRuns and AfterQueenCapture
// rely on this when they follow m_pParent to the grandparent, so they must ask here first.
[[nodiscard]] bool IsSearchRoot(const TChessboard& node) noexcept {
    // A root may hang from a node that only carries the castling and en-passant history.
    return !node.m_pParent || node.m_nMoves >= node.m_nRootMoves;
}

// The in-check step of levels 1 and 2: the evasion is forced by a fresh check.
[[nodiscard]] bool InCheckStepRuns(const TChessboard& node) {
    if (!node.IsWhiteInCheck()) return false;
    if (IsSearchRoot(node)) return true;
    // The grandparent is White's previous turn. If White was not in check there, or there is no
    // such node, the present check is new and the step runs. In a run of checks the step therefore
    // opens at the first one, or at the root, and stays shut at the following turns.
    const TChessboard* pGrand = node.m_pParent->m_pParent;
    if (!pGrand || !pGrand->IsWhiteInCheck()) return true;
    // The third case (the man that just moved gives check, hangs and can be taken without
    // stalemate) needs the stalemate-free capture test of the move scorer; without it the step
    // does not run there (fewer candidates only).
    return false;
}

template <int Level>
[[nodiscard]] int ForcingMemberLevel(const TChessboard& node) noexcept {
    // Level 5 uses its own forcing member in searches of fewer than 23 root plies; in longer ones
    // only more than 5 plies below the root. With m_nRootMoves = 30, nodes with m_nMoves from 25
    // to 30 get the narrower member 1 and nodes with 24 or fewer get member 5.
    if constexpr (Level == 5)
        return (node.m_nRootMoves < 23 || node.m_nMoves < node.m_nRootMoves - 5) ? 5 : 1;
    else if constexpr (Level == 6)
        return 1;
    else
        return Level;
}

template <int T, bool bVerify, bool bFirstOnly = false>
std::uint8_t Forcing(TChessboard& node, std::uint8_t n, TMove* pList, std::size_t nCapacity) {
    return AddForcingWhiteMoves<T, bVerify, bFirstOnly>(node, n, pList, nCapacity);
}

// The Black king's flight squares, counted with the king lifted off its square.
[[nodiscard]] int FlightsWithKingLifted(TChessboard& node) noexcept {
    // A king on its square shields the squares behind it from a line piece: a rook on e1 checking
    // a king on e5 bears on e6 only once the king is gone. The board of the node itself is changed
    // for the count, so the king must be put back before anything else reads it.
    const int nKing = node.BlackKingSquare();
    node.m_board[nKing] = 0;
    const int nFlights = CountBlackKingFlightSquares(node);
    node.m_board[nKing] = BLACK_KING;
    return nFlights;
}

// White's previous move took the Black queen.
[[nodiscard]] bool AfterQueenCapture(const TChessboard& node) noexcept {
    // A pass has no target square to look up, so it is ruled out before m_to is used as an index.
    if (IsSearchRoot(node) || !node.m_pParent->m_pParent || node.m_pParent->m_lastMove.IsPass()) return false;
    // The parent holds the position after White's move, where the capturing man already stands on
    // the target square. What was taken can only be read one level further up, on the board before
    // that move.
    const std::uint8_t c = node.m_pParent->m_pParent->m_board[node.m_pParent->m_lastMove.m_to];
    return IsBlackMan(c) && (c & 0x0C) == 0x0C;
}

[[nodiscard]] bool PromotionStepRuns(const TChessboard& node) noexcept {
    // Promotions are skipped when White has force enough without them. A queen with two rooks
    // counts 2 and still runs the step; a queen with two rooks and a bishop counts 3 and does not;
    // two queens never do.
    const int nMinorAndRooks = node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
    return node.m_nWhiteQueens == 0 || (node.m_nWhiteQueens == 1 && nMinorAndRooks < 3);
}

// The legal checks, written from index 0 up to the capacity.
std::uint8_t LegalChecks(TChessboard& node, TMove* pList, std::size_t nCapacity) {
    // Pseudo-legal checks are collected in a local array and filtered there, so the capacity cuts
    // only legal moves and illegal ones take no room in the caller's list. Because the result
    // overwrites pList from index 0, this has to be the first step of a list.
    std::array<TMove, 256> aChecks;
    std::uint8_t k = GenerateWhiteCheckingMoves(node, aChecks.data());
    if (k != 0) k = FilterLegalWhiteMoves(node, aChecks.data(), k);
    const std::uint8_t n = std::uint8_t(std::min<std::size_t>(k, nCapacity));
    std::copy(aChecks.begin(), aChecks.begin() + n, pList);
    return n;
}

}  // namespace

namespace {

// The first-move step of the worker's list: the single-escape moves, then the first move itself
// when it is still unlisted and threatens mate (a king walking up to two squares from the Black
// king by the deeper probe, anything else by the mate-in-one threat).
std::uint8_t FirstMoveStep(TChessboard& node, std::uint8_t n, TMove* pList, std::size_t nCapacity, TMove& firstMove) {
    n = AddSingleEscapeMoves(node, n, pList, nCapacity);
    // The lookup comes before the probe, so a first move that a category or the single-escape step
    // has already supplied is neither probed nor entered twice.
    if (IsMoveListed(pList, n, firstMove)) return n;
    return FirstMoveThreatensMate(node, firstMove) ? std::uint8_t(n < nCapacity ? (pList[n] = firstMove, n + 1) : n) : n;
}

}  // namespace

bool FirstMoveThreatensMate(TChessboard& node, TMove& firstMove) {
    // Distance is the larger of the file and rank differences, with file = square & 7 and rank =
    // square >> 3. With the Black king on file 4, rank 7, a White king going from 36 (rank 4,
    // distance 3) to 44 (rank 5, distance 2) is an approach; a king already at distance 2 that
    // moves sideways is not. The tests against 64 keep values that are not plain board squares out
    // of this arithmetic.
    const bool bKingApproach = node.m_board[firstMove.m_from] == WHITE_KING && firstMove.m_from < 64 &&
                               firstMove.m_to < 64 &&
                               std::max(std::abs((firstMove.m_from & 7) - node.m_cBlackKingFile),
                                        std::abs((firstMove.m_from >> 3) - node.m_cBlackKingRank)) > 2 &&
                               std::max(std::abs((firstMove.m_to & 7) - node.m_cBlackKingFile),
                                        std::abs((firstMove.m_to >> 3) - node.m_cBlackKingRank)) == 2;
    // The trial move is made on the child slot, so anything a caller still needs from that slot is
    // lost. A move that make-move refuses counts as no threat.
    TChessboard& child = PrepareChild(node);
    if (!MakeWhiteMove(child, firstMove)) return false;
    return bKingApproach ? ThreatensMate(child) : ThreatensMateInOne(child);
}

namespace {

// The list of a level; with pFirstMove the first-move step goes in before the step of the queen
// or checker captures.
template <int Level, bool bVerify>
std::uint8_t BuildCandidates(TChessboard& node, TMove* pList, bool bKnightCycle, std::size_t nCapacity, TMove* pFirstMove) {
    static_assert(Level >= 0 && Level <= 9);
    // The count is a std::uint8_t. Holding the capacity to 255 lets a full list still be counted,
    // where a capacity of 300 would let the count wrap to 0.
    nCapacity = std::min<std::size_t>(nCapacity, 255);
    std::uint8_t n = 0;
    // 1. Checks.
    if constexpr (Level <= 2) n = LegalChecks(node, pList, nCapacity);
    // The pawn step is kept for a Black king with at most two flight squares. Evasions are added
    // whenever White is in check, on top of any checks already listed at levels 1 and 2.
    if constexpr (Level >= 1) {
        // 2. Pawn step, the flight squares counted with the Black king lifted.
        if (FlightsWithKingLifted(node) <= 2)
            n = Bounded(pList, n, nCapacity, 24, [&](std::uint8_t c, TMove* p) { return AddSixthRankPawnMoves(node, c, p); });
        // 3. Evasions.
        if (node.IsWhiteInCheck())
            n = Bounded(pList, n, nCapacity, kMaxMovesPerNode,
                        [&](std::uint8_t c, TMove* p) { return AddWhiteCheckEvasions(node, c, p); });
    }
    // Both levels share these steps, except that mate-threatening pawn moves enter only at level
    // 2. The in-check step uses the plain level-3 forcing member whatever bVerify is; only the
    // knight-cycle step passes bVerify on.
    if constexpr (Level == 1 || Level == 2) {
        // 4. Mate threats.
        n = AddMateThreatCaptures(node, n, pList, nCapacity);
        if constexpr (Level == 2) n = AddMateThreatPawnMoves(node, n, pList, nCapacity);
        n = AddMateThreatBishopMoves(node, n, pList, nCapacity);
        // 5. A fresh check to answer.
        if (InCheckStepRuns(node)) n = AddForcingWhiteMoves<3>(node, n, pList, nCapacity);
        // 6. The knight-checking cycle.
        if (bKnightCycle) n = AddForcingWhiteMoves<1, bVerify>(node, n, pList, nCapacity);
    }
    // The member is chosen at run time, so both branches are compiled for every level from 3 up.
    // There is no level-6 forcing member, which is why the second branch names 5 for level 6,
    // although ForcingMemberLevel sends that level to member 1.
    if constexpr (Level >= 3) {
        // 7. The level's forcing moves.
        if (ForcingMemberLevel<Level>(node) == 1)
            n = Forcing<1, bVerify>(node, n, pList, nCapacity);
        else
            n = Forcing<(Level == 5 || Level == 6) ? 5 : Level, bVerify>(node, n, pList, nCapacity);
        // 8. Rook lines.
        n = Bounded(pList, n, nCapacity, 64, [&](std::uint8_t c, TMove* p) { return AddWhiteRookLineMoves(node, c, p); });
        // 9. A lone Black queen.
        n = AddPawnCapturesOfLoneQueen(node, n, pList, nCapacity);
        // 10. After White took the Black queen.
        if (AfterQueenCapture(node)) n = AddAdvancingPawnMoves<Level>(node, n, pList, nCapacity);
    }
    // Running after the category steps lets the listed test see their moves. Moving it changes the
    // order of the list, and near the capacity also which moves still find room.
    if (pFirstMove) n = FirstMoveStep(node, n, pList, nCapacity, *pFirstMove);
    // 11. Queen or checker captures.
    if (node.m_nWhiteQueens >= 2) n = AddQueenOrCheckerCaptures(node, n, pList, nCapacity);
    // 12. King-zone captures.
    if constexpr (Level >= 5) {
        // Nodes without search data have no thread flags to read, so the pointer is tested first
        // and the step is left out for them.
        if (node.m_pSearchData && ThreadState(node).m_bFFMAddKingAreaCaptures)
            n = AddPawnCapturesOfKingDefenders(node, n, pList, nCapacity);
    }
    // 13. Promotions.
    if constexpr (Level >= 1) {
        if (PromotionStepRuns(node))
            n = Bounded(pList, n, nCapacity, 24, [&](std::uint8_t c, TMove* p) { return AddWhitePromotions(node, c, p); });
    }
    // 14. The indicated move.
    return AppendIndicatedMove(node, n, pList, nCapacity);
}

}  // namespace

template <int Level, bool bVerify>
std::uint8_t GenerateFFMCandidates(TChessboard& node, TMove* pList, bool bKnightCycle, std::size_t nCapacity) {
    return BuildCandidates<Level, bVerify>(node, pList, bKnightCycle, nCapacity, nullptr);
}

template <int Level, bool bVerify>
std::uint8_t GenerateFFMCandidatesForMove(TChessboard& node, TMove* pList, TMove& firstMove, bool bKnightCycle,
                                          std::size_t nCapacity) {
    return BuildCandidates<Level, bVerify>(node, pList, bKnightCycle, nCapacity, &firstMove);
}

// The template bodies live in this source file, so other units can link only to the instances made
// here. A new level needs its line below as well as a case in the dispatch switches.
#define TARNWICK_GENERATOR(L)                                                                             \
    template std::uint8_t GenerateFFMCandidates<L, false>(TChessboard&, TMove*, bool, std::size_t);       \
    template std::uint8_t GenerateFFMCandidates<L, true>(TChessboard&, TMove*, bool, std::size_t);        \
    template std::uint8_t GenerateFFMCandidatesForMove<L, false>(TChessboard&, TMove*, TMove&, bool, std::size_t); \
    template std::uint8_t GenerateFFMCandidatesForMove<L, true>(TChessboard&, TMove*, TMove&, bool, std::size_t);
TARNWICK_GENERATOR(0)
TARNWICK_GENERATOR(1)
TARNWICK_GENERATOR(2)
TARNWICK_GENERATOR(3)
TARNWICK_GENERATOR(4)
TARNWICK_GENERATOR(5)
TARNWICK_GENERATOR(6)
TARNWICK_GENERATOR(7)
TARNWICK_GENERATOR(8)
TARNWICK_GENERATOR(9)
#undef TARNWICK_GENERATOR

template <int Level, bool bVerify>
std::uint8_t GenerateFirstFFMCandidates(TChessboard& node, TMove* pList, bool bKnightCycle, std::size_t nCapacity) {
    // The steps and their conditions have to stay matched with BuildCandidates. A step added or
    // relaxed on one side only would break the promise that both results are empty for the same
    // nodes.
    static_assert(Level >= 0 && Level <= 9);
    nCapacity = std::min<std::size_t>(nCapacity, 255);
    std::uint8_t n = 0;
    // Early steps: each from an empty list; the first that yields ends the call.
    if constexpr (Level <= 2) {
        if ((n = LegalChecks(node, pList, nCapacity)) != 0) return n;
    }
    if constexpr (Level >= 1) {
        // The cheap flight count guards the builder. Each early step can start from count 0
        // because reaching it means that every step before it added nothing.
        if (FlightsWithKingLifted(node) <= 2 &&
            (n = Bounded(pList, 0, nCapacity, 24, [&](std::uint8_t c, TMove* p) { return AddSixthRankPawnMoves(node, c, p); })) != 0)
            return n;
        if (node.IsWhiteInCheck() &&
            (n = Bounded(pList, 0, nCapacity, kMaxMovesPerNode,
                         [&](std::uint8_t c, TMove* p) { return AddWhiteCheckEvasions(node, c, p); })) != 0)
            return n;
    }
    if constexpr (Level == 1 || Level == 2) {
        // The true argument stops the adder at its first qualifying move, which saves the
        // remaining mate probes when only the existence of a candidate matters.
        if ((n = AddMateThreatCaptures<true>(node, 0, pList, nCapacity)) != 0) return n;
        if constexpr (Level == 2) {
            if ((n = AddMateThreatPawnMoves<true>(node, 0, pList, nCapacity)) != 0) return n;
        }
        if ((n = AddMateThreatBishopMoves<true>(node, 0, pList, nCapacity)) != 0) return n;
        // This call does not ask for the first move only, so it may return several moves.
        if (InCheckStepRuns(node) && (n = AddForcingWhiteMoves<3>(node, 0, pList, nCapacity)) != 0) return n;
    }
    if constexpr (Level >= 3) {
        // The member is selected exactly as in BuildCandidates, including the root-distance rule
        // of level 5; only the stop at the first move differs.
        n = ForcingMemberLevel<Level>(node) == 1
                ? Forcing<1, bVerify, true>(node, 0, pList, nCapacity)
                : Forcing<(Level == 5 || Level == 6) ? 5 : Level, bVerify, true>(node, 0, pList, nCapacity);
        if (n != 0) return n;
        if ((n = Bounded(pList, 0, nCapacity, 64, [&](std::uint8_t c, TMove* p) { return AddWhiteRookLineMoves(node, c, p); })) != 0)
            return n;
        if ((n = AddPawnCapturesOfLoneQueen(node, 0, pList, nCapacity)) != 0) return n;
        if (AfterQueenCapture(node) && (n = AddAdvancingPawnMoves<Level>(node, 0, pList, nCapacity)) != 0) return n;
    }
    // Late steps, accumulating.
    n = 0;
    if constexpr (Level == 1 || Level == 2) {
        // The full list takes this step before the queen captures as step 6, but here it belongs
        // to the accumulating part: a move found does not end the call, and the steps below still
        // add theirs.
        if (bKnightCycle) n = AddForcingWhiteMoves<1, bVerify, true>(node, n, pList, nCapacity);
    }
    if (node.m_nWhiteQueens >= 2) n = AddQueenOrCheckerCaptures<true>(node, n, pList, nCapacity);
    if constexpr (Level >= 5) {
        if (node.m_pSearchData && ThreadState(node).m_bFFMAddKingAreaCaptures)
            n = AddPawnCapturesOfKingDefenders(node, n, pList, nCapacity);
    }
    if constexpr (Level >= 1) {
        if (PromotionStepRuns(node))
            n = Bounded(pList, n, nCapacity, 24, [&](std::uint8_t c, TMove* p) { return AddWhitePromotions(node, c, p); });
    }
    return AppendIndicatedMove(node, n, pList, nCapacity);
}

// A separate macro is used because these instances have a different signature and their template
// is defined only after the first set.
#define TARNWICK_FIRST_GENERATOR(L)                                                                       \
    template std::uint8_t GenerateFirstFFMCandidates<L, false>(TChessboard&, TMove*, bool, std::size_t);  \
    template std::uint8_t GenerateFirstFFMCandidates<L, true>(TChessboard&, TMove*, bool, std::size_t);
TARNWICK_FIRST_GENERATOR(0)
TARNWICK_FIRST_GENERATOR(1)
TARNWICK_FIRST_GENERATOR(2)
TARNWICK_FIRST_GENERATOR(3)
TARNWICK_FIRST_GENERATOR(4)
TARNWICK_FIRST_GENERATOR(5)
TARNWICK_FIRST_GENERATOR(6)
TARNWICK_FIRST_GENERATOR(7)
TARNWICK_FIRST_GENERATOR(8)
TARNWICK_FIRST_GENERATOR(9)
#undef TARNWICK_FIRST_GENERATOR

namespace {

template <bool bVerify>
std::uint8_t DispatchFirst(TChessboard& node, int nLevel, TMove* pList, bool bFlag, std::size_t nCapacity) {
    // Level 0 runs no forcing-move member, so bVerify would change nothing and one instance serves
    // both cases. Levels above 9 return 0 without looking at the node, so a caller must not read
    // that 0 as a position without candidates.
    switch (nLevel) {
        case 0: return GenerateFirstFFMCandidates<0, false>(node, pList, bFlag, nCapacity);
        case 1: return GenerateFirstFFMCandidates<1, bVerify>(node, pList, bFlag, nCapacity);
        case 2: return GenerateFirstFFMCandidates<2, bVerify>(node, pList, bFlag, nCapacity);
        case 3: return GenerateFirstFFMCandidates<3, bVerify>(node, pList, bFlag, nCapacity);
        case 4: return GenerateFirstFFMCandidates<4, bVerify>(node, pList, bFlag, nCapacity);
        case 5: return GenerateFirstFFMCandidates<5, bVerify>(node, pList, bFlag, nCapacity);
        case 6: return GenerateFirstFFMCandidates<6, bVerify>(node, pList, bFlag, nCapacity);
        case 7: return GenerateFirstFFMCandidates<7, bVerify>(node, pList, bFlag, nCapacity);
        case 8: return GenerateFirstFFMCandidates<8, bVerify>(node, pList, bFlag, nCapacity);
        case 9: return GenerateFirstFFMCandidates<9, bVerify>(node, pList, bFlag, nCapacity);
        default: return 0;
    }
}

template <bool bVerify>
std::uint8_t Dispatch(TChessboard& node, int nLevel, TMove* pList, bool bFlag, std::size_t nCapacity) {
    switch (nLevel) {
        case 0: return GenerateFFMCandidates<0, false>(node, pList, bFlag, nCapacity);
        case 1: return GenerateFFMCandidates<1, bVerify>(node, pList, bFlag, nCapacity);
        case 2: return GenerateFFMCandidates<2, bVerify>(node, pList, bFlag, nCapacity);
        case 3: return GenerateFFMCandidates<3, bVerify>(node, pList, bFlag, nCapacity);
        case 4: return GenerateFFMCandidates<4, bVerify>(node, pList, bFlag, nCapacity);
        case 5: return GenerateFFMCandidates<5, bVerify>(node, pList, bFlag, nCapacity);
        case 6: return GenerateFFMCandidates<6, bVerify>(node, pList, bFlag, nCapacity);
        case 7: return GenerateFFMCandidates<7, bVerify>(node, pList, bFlag, nCapacity);
        case 8: return GenerateFFMCandidates<8, bVerify>(node, pList, bFlag, nCapacity);
        // Levels 10 to 12 share the level 9 list. DispatchFirst has no such mapping: at level 10
        // this function builds a list while DispatchFirst returns 0.
        case 9: case 10: case 11: case 12: return GenerateFFMCandidates<9, bVerify>(node, pList, bFlag, nCapacity);
        default: return 0;
    }
}

}  // namespace

std::uint8_t GenerateFFMCandidatesByLevel(TChessboard& node, int nLevel, TMove* pList, bool bKnightCycle,
                                          std::size_t nCapacity) {
    return Dispatch<false>(node, nLevel, pList, bKnightCycle, nCapacity);
}

std::uint8_t GenerateFFMCandidatesByLevelVerify(TChessboard& node, int nLevel, TMove* pList, bool bKnightCycle,
                                                std::size_t nCapacity) {
    return Dispatch<true>(node, nLevel, pList, bKnightCycle, nCapacity);
}

std::uint8_t GenerateFirstFFMCandidatesByLevel(TChessboard& node, int nLevel, bool bVerify, TMove* pList,
                                               bool bKnightCycle, std::size_t nCapacity) {
    // bVerify is a template parameter further down, so the run-time flag is turned into one of two
    // instances here.
    return bVerify ? DispatchFirst<true>(node, nLevel, pList, bKnightCycle, nCapacity)
                   : DispatchFirst<false>(node, nLevel, pList, bKnightCycle, nCapacity);
}

}  // namespace tarnwick
