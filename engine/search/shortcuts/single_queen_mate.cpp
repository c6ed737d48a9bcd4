#include "engine/search/shortcuts/single_queen_mate.h"

#include <algorithm>
#include <vector>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_reach.h"
#include "core/board_queries.h"
#include "engine/patterns/detection_patterns.h"
#include "engine/patterns/frozen_men.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "core/types.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/node/node_mobility.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

// The blocked test of the variant with White's queen (if any) lifted, and White's men frozen
// behind defended Black pawns.
[[nodiscard]] bool IsBlockedWithQueenLifted(TChessboard& b, int nVariant) noexcept {
    int nQueen = -1;
    if (b.m_nWhiteQueens == 1)
        for (int s = 0; s < 64 && nQueen < 0; ++s)
            if (b.m_board[s] == WHITE_QUEEN) nQueen = s;
    if (nQueen >= 0) {
        b.m_board[nQueen] = EMPTY;
        --b.m_nWhiteQueens;
    }
    const bool bBlocked = nVariant == 0 ? AreBlackPiecesBlocked(b) : AreBlackPiecesBlockedLongTerm(b);
    const bool bResult = bBlocked && IsWhiteFrozenByBlackPawns(b);
    if (nQueen >= 0) {
        b.m_board[nQueen] = WHITE_QUEEN;
        ++b.m_nWhiteQueens;
    }
    return bResult;
}

// A promotion square no Black man but the king can take on, and the king only where White covers
// it. The promoting pawn is off the board for the test.
[[nodiscard]] bool IsPromotionSquareSafe(const TChessboard& b, int t) noexcept {
    const int tf = FileOf(t), tr = RankOf(t);
    if (KingDistance(b.BlackKingSquare(), t) <= 1 && !IsAttackedByWhite(b, tf, tr)) return false;
    std::uint8_t ucEntry = 0;
    return !FindBlackAttackerNoKing(b, tf, tr, &ucEntry);
}

// A capture onto an unsafe square that still holds: a White pawn covers it and, with the White
// pawn two files from the promoting one on the seventh rank lifted, fewer than two Black attackers
// (x-ray, unpinned) bear on it.
[[nodiscard]] bool IsCoveredPromotionCapture(TChessboard& b, int nFrom, int t) noexcept {
    const int tf = FileOf(t), tr = RankOf(t);
    if (!IsSquareAttackedByWhitePawn(b, tf, tr)) return false;
    const int g = 2 * tf - FileOf(nFrom);
    int nLifted = -1;
    if (g >= 0 && g <= 7 && b.m_board[SquareOf(g, 6)] == WHITE_PAWN) {
        nLifted = SquareOf(g, 6);
        b.m_board[nLifted] = EMPTY;
    }
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListBlackAttackersXrayUnpinned(b, tf, tr, aList);
    if (nLifted >= 0) b.m_board[nLifted] = WHITE_PAWN;
    return n < 2;
}

// The White pawn on nFrom (seventh rank) has a promotion that qualifies; only the capture of
// nOnlyTarget when it is a square.
[[nodiscard]] bool HasQualifyingPromotion(TChessboard& b, int nFrom, int nOnlyTarget) noexcept {
    const int f = FileOf(nFrom);
    int aTargets[3];
    int n = 0;
    if (nOnlyTarget < 0 && b.m_board[nFrom + 8] == EMPTY) aTargets[n++] = nFrom + 8;
    for (const int df : {-1, 1}) {
        const int g = f + df;
        if (g < 0 || g > 7) continue;
        const int t = SquareOf(g, 7);
        if (nOnlyTarget >= 0 && t != nOnlyTarget) continue;
        if (IsBlackMan(b.m_board[t]) && b.m_board[t] != BLACK_KING) aTargets[n++] = t;
    }
    bool bFound = false;
    b.m_board[nFrom] = EMPTY;
    for (int i = 0; i < n && !bFound; ++i) {
        const int t = aTargets[i];
        const bool bCapture = FileOf(t) != f;
        if (IsPromotionSquareSafe(b, t)) {
            b.m_board[nFrom] = WHITE_PAWN;
            bFound = !BreaksWhitePin(b, nFrom, t);
            b.m_board[nFrom] = EMPTY;
        } else if (bCapture) {
            bFound = IsCoveredPromotionCapture(b, nFrom, t);
        }
    }
    b.m_board[nFrom] = WHITE_PAWN;
    return bFound;
}

// White has no queen: a pawn on the seventh rank promotes safely.
[[nodiscard]] bool HasSafePromotionNow(TChessboard& b) noexcept {
    if (!b.IsWhiteInCheck()) {
        for (int s = SquareOf(0, 6); s <= SquareOf(7, 6); ++s)
            if (b.m_board[s] == WHITE_PAWN && HasQualifyingPromotion(b, s, -1)) return true;
        return false;
    }
    // In check: only the capture of a single checker on the last rank by a pawn diagonally behind it.
    const int c = b.m_cWhiteKingCheck;
    if (c >= 64 || RankOf(c) != 7) return false;
    for (const int df : {-1, 1}) {
        const int g = FileOf(c) + df;
        if (g < 0 || g > 7) continue;
        const int s = SquareOf(g, 6);
        if (b.m_board[s] == WHITE_PAWN && HasQualifyingPromotion(b, s, c)) return true;
    }
    return false;
}

// White not in check: a pawn on the sixth rank is one safe step from a safe promotion.
[[nodiscard]] bool HasPawnOneStepFromSafePromotion(TChessboard& b) {
    for (int s = SquareOf(0, 5); s <= SquareOf(7, 5); ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s);
        // The Black king beside the pawn's file on the last rank but one: the two squares ahead
        // covered by White and out of reach of every other Black man.
        if (b.m_cBlackKingRank == 6 && Abs(b.m_cBlackKingFile - f) == 1) {
            b.m_board[s] = EMPTY;
            std::uint8_t e = 0;
            const bool bHeld = IsAttackedByWhite(b, f, 6) && IsAttackedByWhite(b, f, 7) &&
                               !FindBlackAttackerNoKingPinMarked(b, f, 6, &e) && !FindBlackAttackerNoKingPinMarked(b, f, 7, &e);
            b.m_board[s] = WHITE_PAWN;
            if (bHeld && !BreaksWhitePin(b, s, s + 8)) return true;
        }
        int aTargets[3];
        int n = 0;
        for (const int df : {-1, 1}) {
            const int g = f + df;
            if (g < 0 || g > 7) continue;
            const int t = SquareOf(g, 6);
            if (IsBlackMan(b.m_board[t]) && b.m_board[t] != BLACK_KING && b.m_board[t + 8] == EMPTY) aTargets[n++] = t;
        }
        if (b.m_board[s + 8] == EMPTY && b.m_board[s + 16] == EMPTY) aTargets[n++] = s + 8;
        TChessboard child;
        for (int i = 0; i < n; ++i) {
            const int t = aTargets[i];
            if (IsAttackedByBlack(b, FileOf(t), RankOf(t))) continue;
            CopyChild(child, b);
            TMove m = MakeMove(s, t);
            if (!MakeWhiteMove(child, m)) continue;
            const int p = t + 8;
            if (IsAttackedByBlack(child, FileOf(p), RankOf(p))) continue;
            if (CanAnotherBlackManReachSquare(child, FileOf(p), RankOf(p))) continue;
            if (BlackHasCheckingMove(child)) continue;
            return true;
        }
    }
    return false;
}

}  // namespace

bool CanPromoteIntoNoMovePosition(TChessboard& node, int nVariant) {
    // 1.
    if (node.m_nMoves < 8 || BlackOfficers(node) < 2) return false;
    // 2-5. White has its single queen, or is about to get it.
    bool bQueen = node.m_nWhiteQueens == 1;
    if (!bQueen && node.m_nWhiteQueens == 0 && node.WhiteToMove()) {
        bQueen = HasSafePromotionNow(node);
        // In check no sixth-rank walk is tried: any pawn that can promote at once will do.
        if (!bQueen)
            bQueen = node.IsWhiteInCheck() ? CountPromotableWhitePawns(node) > 0 : HasPawnOneStepFromSafePromotion(node);
    }
    if (!bQueen && !(WhiteOfficers(node) == 0 && node.m_nWhitePawns == 1)) return false;
    // 6.
    return IsBlockedWithQueenLifted(node, nVariant);
}

bool DetectSingleQueenMate(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    if (node.IsBlackInCheck()) {
        td.m_ucQueenMateVariant = 255;
        return false;
    }
    // The root's list of mating first moves is left alone: the detection runs before the search,
    // and emptying it during a search would drop keys already proved.
    if (CanPromoteIntoNoMovePosition(node, 0)) {
        const std::uint32_t uPacked = PackSingleQueenMateSquares(node);
        for (int i = 0; i < 4; ++i) td.m_aucQueenMateSquares[std::size_t(i)] = std::uint8_t(uPacked >> (8 * i));
        if (uPacked != 255) {
            node.Heur |= SH_SINGLEQUEENMATE;
            td.m_ucQueenMateVariant = 0;
        }
    }
    if (node.Heur & SH_SINGLEQUEENMATE) return true;
    if (CanPromoteIntoNoMovePosition(node, 1)) {
        node.Heur |= SH_SINGLEQUEENMATE;
        td.m_ucQueenMateVariant = 1;
        return true;
    }
    td.m_ucQueenMateVariant = 255;
    return false;
}

std::vector<TMove> TryQueenMateSquaresAtRoot(TChessboard& node, TMove* pMoves, int nCount, bool bLogMoves) {
    std::vector<TMove> vKeys;
    const auto fnRoot = SpecialHeuristicsHooks().fnQueenMateSquaresRoot;
    if (!(node.Heur & SH_SINGLEQUEENMATE) || fnRoot == nullptr || node.m_pSearchData == nullptr || !node.WhiteToMove())
        return vKeys;
    // A root the verified tables cover (traits bit 0x800) is answered by them in the passes.
    if (node.m_shPositionTraits & 0x800u) return vKeys;
    TSearchState& state = node.m_pSearchData->m_State;
    TSearchStatePlain& td = state.m_Plain;
    TAggregatedTemporaryChessboardRegister* const pRegister =
        node.m_pProblem ? node.m_pProblem->GetTempRegister() : nullptr;
    const std::uint32_t uSavedHeur = node.Heur, uSavedParams = node.HeurParams;
    const std::uint8_t ucSavedState = td.m_ucQueenMateState, ucSavedIndex = td.m_ucQueenMateIndex;
    const auto aSavedSquares = td.m_aucQueenMateSquares;
    const std::size_t nKnownMates = state.m_RootMates.m_moves.size();

    node.Heur = SH_SINGLEQUEENMATE;
    node.HeurParams = ComputeHeurParams(node);
    if (pRegister) pRegister->KeepSubRegister(node.Heur, node.HeurParams);
    // Where the pattern holds now (variant 0) the root's target squares are tried one after
    // another. Otherwise Black's pawns are stopped only for good: the root has no targets yet and
    // the queen-only search runs once, choosing them itself where the pawns freeze.
    const bool bSinglePass = td.m_ucQueenMateVariant != 0;
    td.m_ucQueenMateState = bSinglePass ? 1 : 0;
    bool bMate = false;
    for (std::size_t k = 0; k < td.m_aucQueenMateSquares.size() && !bMate; ++k) {
        if (!bSinglePass && td.m_aucQueenMateSquares[k] == 255) break;
        td.m_ucQueenMateIndex = std::uint8_t(k);
        node.HeurParams = ComputeHeurParams(node);
        bMate = fnRoot(node) == RESULT_MATE;
        if (pRegister) pRegister->RemoveDoubtful(node.Heur, node.HeurParams);
        if (td.m_bSearchInterrupted) break;  // a stop: the run reports it, nothing was decided
        if (bSinglePass) break;
    }
    td.m_ucQueenMateState = ucSavedState;
    td.m_ucQueenMateIndex = ucSavedIndex;
    td.m_aucQueenMateSquares = aSavedSquares;
    // The passes keep the root's set either way, as the one-thread entry searches under it.
    node.Heur = uSavedHeur;
    node.HeurParams = uSavedParams;

    std::vector<TMove> vProbeMates(state.m_RootMates.m_moves.begin() + std::ptrdiff_t(nKnownMates),
                                   state.m_RootMates.m_moves.end());
    state.m_RootMates.m_moves.resize(nKnownMates);
    if (vProbeMates.empty()) return vKeys;
    std::stable_partition(pMoves, pMoves + nCount, [&vProbeMates](const TMove& m) {
        return std::any_of(vProbeMates.begin(), vProbeMates.end(),
                           [&m](const TMove& x) { return IsSameMove(x, m); });
    });
    if (td.m_bSearchInterrupted) return vKeys;
    for (const TMove& m : vProbeMates) {
        const TSearchResult r = ProveFirstMoveWithoutHeuristics(node, m, bLogMoves);
        if (td.m_bSearchInterrupted) break;
        if (r == RESULT_MATE)
            vKeys.push_back(m);
        else if (node.m_pProblem)
            ++node.m_pProblem->Run().m_nUnconfirmedHeuristicKeys;
    }
    return vKeys;
}

}  // namespace tarnwick
