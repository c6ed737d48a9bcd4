#include "engine/search/safe_mode_detection.h"

#include <atomic>

#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "engine/search/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

// The sea-snake pawn rule: a Black pawn free to advance (the square below empty, no White man
// diagonally below it) with two more Black pawns behind it on its file (up to the first White
// pawn) keeps SafeMode off.
[[nodiscard]] bool HasBackedFreeBlackPawn(const TChessboard& node) noexcept {
    for (int f = 0; f < 8; ++f)
        for (int r = 1; r <= 6; ++r) {
            const int s = SquareOf(f, r);
            if (node.m_board[s] != BLACK_PAWN) continue;
            if (node.m_board[s - 8] != EMPTY) continue;
            if ((f > 0 && IsWhiteMan(node.m_board[s - 9])) || (f < 7 && IsWhiteMan(node.m_board[s - 7]))) continue;
            int nBehind = 0;
            for (int q = r + 1; q <= 6; ++q) {
                const std::uint8_t c = node.m_board[SquareOf(f, q)];
                if (c == WHITE_PAWN) break;
                nBehind += c == BLACK_PAWN;
            }
            if (nBehind >= 2) return true;
        }
    return false;
}

[[nodiscard]] bool CoveredByWhitePawn(const TChessboard& b, int s) noexcept {
    return IsSquareAttackedByWhitePawn(b, FileOf(s), RankOf(s));
}

bool BishopPenned(const TChessboard& b, int nSq, TSquareList64& visited) {
    visited.Add(std::uint8_t(nSq));
    static constexpr int aDirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : aDirs) {
        const int ff = FileOf(nSq) + d[0], fr = RankOf(nSq) + d[1];
        if (ff < 0 || ff > 7 || fr < 0 || fr > 7) continue;
        const int F = SquareOf(ff, fr);
        if (IsBlackMan(b.m_board[F]) || visited.Contains(std::uint8_t(F))) continue;
        visited.Add(std::uint8_t(F));
        const std::uint8_t cF = b.m_board[F];
        const bool bFCovered = CoveredByWhitePawn(b, F);
        if (IsWhiteMan(cF) && cF != WHITE_PAWN && cF != WHITE_KING) return false;
        if ((cF == WHITE_PAWN || cF == WHITE_KING) && bFCovered) continue;
        for (int x = ff + d[0], y = fr + d[1]; x >= 0 && x < 8 && y >= 0 && y < 8; x += d[0], y += d[1]) {
            const int s = SquareOf(x, y);
            const std::uint8_t c = b.m_board[s];
            if (IsBlackMan(c)) break;
            visited.Add(std::uint8_t(s));
            const bool bCovered = CoveredByWhitePawn(b, s);
            if (c == EMPTY) {
                if (!bCovered) return false;
                continue;
            }
            if ((c == WHITE_PAWN || c == WHITE_KING) && bCovered) break;
            return false;
        }
        if (!bFCovered) {
            for (const int df : {-1, 1})
                for (const int dr : {-1, 1}) {
                    const int x = ff + df, y = fr + dr;
                    if (x < 0 || x > 7 || y < 0 || y > 7) continue;
                    const int s = SquareOf(x, y);
                    if (IsBlackMan(b.m_board[s]) || visited.Contains(std::uint8_t(s))) continue;
                    if (!BishopPenned(b, s, visited)) return false;
                }
        }
    }
    return true;
}

}  // namespace

bool IsSafeModeOn(const TChessboard& node) noexcept {
    return node.m_pProblem && std::atomic_ref<std::uint8_t>(node.m_pProblem->m_bSafeMode).load() != 0;
}

void ForceSafeMode(const TChessboard& node) noexcept {
    if (node.m_pProblem) std::atomic_ref<std::uint8_t>(node.m_pProblem->m_bSafeMode).store(1);
}

bool DetectForcedSafeMode(TChessboard& node, std::uint8_t ucFlightFlag) {
    // 1. Already on, or too short a problem to be cut by the heuristics.
    if (IsSafeModeOn(node) || node.m_nMoves < 13) return false;
    // 2. The sea-snake heuristic, or a Black king with flights: free Black pawns keep it off.
    if ((node.Heur & SH_SEASNAKE) || ucFlightFlag != 0) {
        if (node.m_pSearchData && ThreadState(node).m_nSeaSnakeListedMen != 0) return false;
        if (HasBackedFreeBlackPawn(node)) return false;
        ForceSafeMode(node);
        return true;
    }
    // 3. A lone White pawn.
    if (WhiteOfficers(node) == 0 && node.m_nWhitePawns == 1) return false;
    // 4. The sweeping rook.
    if (node.Heur & SH_SWEEPINGWHITEROOK) {
        ForceSafeMode(node);
        return true;
    }
    // 5. One Black piece and no pawn against more than twice its material.
    if (node.m_nBlackPawns == 0 && BlackOfficers(node) == 1 && WhiteMaterial(node) > 2 * BlackMaterial(node)) {
        ForceSafeMode(node);
        return true;
    }
    // The mobility rules are not part of this build.
    return false;
}

bool ForceSafeModeForLoneWhiteMan(const TChessboard& node) noexcept {
    if (node.Heur & (SH_REDUCTIONTOGLOBREGPOS | SH_SINGLEQUEENMATE | SH_DONTLETFIGUREUNBLOCK)) return false;
    if (WhiteOfficers(node) + node.m_nWhitePawns != 1) return false;
    ForceSafeMode(node);
    return true;
}

std::uint8_t CountBlackPawnsOnDLFUSquares(const TChessboard& node) noexcept {
    if (!node.m_pSearchData) return 0;
    const TSearchStatePlain& td = ThreadState(node);
    const TChessboard* pBoard = &node;
    if (node.m_nMoves != node.m_nRootMoves && td.m_pRootNode) pBoard = td.m_pRootNode;
    int n = 0;
    for (int i = 0; i < td.m_DLFU.m_ucCount && i < 8; ++i) {
        const std::uint8_t s = td.m_DLFU.m_aucSquares[std::size_t(i)];
        if (s < 64 && (pBoard->m_board[s] == BLACK_PAWN || pBoard->m_board[s] == BLACK_PAWN_MARKED)) ++n;
    }
    return std::uint8_t(n);
}

std::uint8_t CountBlackMenWithLegalCapture(TChessboard& node, TSquareList* pList) {
    TChessboard passed;
    TChessboard* pNode = &node;
    if (node.WhiteToMove()) {
        passed = node;
        passed.m_pParent = &node;
        if (!MakeWhitePass(passed)) return 0;
        pNode = &passed;
    }
    TChessboard& b = *pNode;
    // After a pass made while White was in check, the checking man counts at once.
    int nChecker = -1;
    if (b.m_lastMove.IsPass() && b.m_pParent && b.m_pParent->IsWhiteInCheck() && b.m_pParent->m_cWhiteKingCheck < 64)
        nChecker = b.m_pParent->m_cWhiteKingCheck;
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsBlackMan(c)) continue;
        bool bCounts = s == nChecker;
        if (!bCounts) {
            TMove aMoves[kListSize];
            std::uint8_t k = GenerateBlackManMoves(b, s, aMoves);
            k = FilterLegalBlackMoves(b, aMoves, k);
            const bool bPawn = PieceKind(c) == FIG_PAWN;
            for (int i = 0; i < k && !bCounts; ++i)
                bCounts = !bPawn || FileOf(aMoves[i].m_to) != FileOf(aMoves[i].m_from);
        }
        if (!bCounts) continue;
        ++n;
        if (pList) pList->Add(std::uint8_t(s));
    }
    return std::uint8_t(n);
}

bool HasWhiteMateThreatIgnoringChecks(TChessboard& node) {
    TMove aWhite[kListSize];
    const std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite, kListSize);
    TChessboard child;
    TChessboard reply;
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aBlack[kListSize];
        std::uint8_t nBlack = GenerateBlackReplyList(child, aBlack, kListSize);
        nBlack = FilterLegalBlackMoves(child, aBlack, nBlack);
        if (nBlack == 0) {
            if (child.IsBlackInCheck()) return true;
            continue;
        }
        bool bSpoiled = false;
        for (std::uint8_t j = 0; j < nBlack && !bSpoiled; ++j) {
            CopyChild(reply, child);
            TMove r = aBlack[j];
            const std::int8_t v = MakeBlackMove(reply, r, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) {
                bSpoiled = true;
                break;
            }
            if (reply.IsWhiteInCheck()) continue;
            bSpoiled = !IsWhiteMateInOne(reply);
        }
        if (!bSpoiled) return true;
    }
    return false;
}

bool IsBlackBishopPenned(const TChessboard& node, int nSq, TSquareList64* pVisited) {
    TSquareList64 local;
    return BishopPenned(node, nSq, pVisited ? *pVisited : local);
}

}  // namespace tarnwick
