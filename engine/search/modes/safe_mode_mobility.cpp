#include "engine/search/modes/safe_mode_mobility.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/node_small_tests.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/node/node_black_men.h"
#include "engine/search/node/node_threat.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

[[nodiscard]] bool IsPawnCapture(const TMove& m) noexcept { return FileOf(m.m_to) != FileOf(m.m_from); }

// The legal moves of the Black man on nSq (pawns: captures only when asked).
std::uint8_t LegalBlackManMoves(TChessboard& b, int nSq, TMove* pOut, bool bPawnCapturesOnly) {
    std::uint8_t n = GenerateBlackManMoves(b, nSq, pOut);
    n = FilterLegalBlackMoves(b, pOut, n);
    if (bPawnCapturesOnly && PieceKind(b.m_board[nSq]) == FIG_PAWN)
        n = std::uint8_t(std::remove_if(pOut, pOut + n, [](const TMove& m) { return !IsPawnCapture(m); }) - pOut);
    return n;
}

[[nodiscard]] bool HasLegalBlackManMove(TChessboard& b, int nSq, bool bPawnCapturesOnly) {
    TMove aMoves[kListSize];
    return LegalBlackManMoves(b, nSq, aMoves, bPawnCapturesOnly) > 0;
}

// The node the Black counters look at: the node itself with Black to move, else a copy after
// White's pass (the caller's local board).
TChessboard& BlackToMove(TChessboard& node, TChessboard& passed) {
    if (!node.WhiteToMove()) return node;
    CopyChild(passed, node);
    (void)MakeWhitePass(passed);
    return passed;
}

// The checker's square when the node follows a pass of White made in check, else -1.
[[nodiscard]] int CheckerAfterWhitePass(const TChessboard& b) noexcept {
    if (b.m_lastMove.IsPass() && b.m_pParent && b.m_pParent->IsWhiteInCheck() && b.m_pParent->m_cWhiteKingCheck < 64)
        return b.m_pParent->m_cWhiteKingCheck;
    return -1;
}

[[nodiscard]] int CheckerAfterBlackPass(const TChessboard& b) noexcept {
    if (b.m_lastMove.IsPass() && b.m_pParent && b.m_pParent->IsBlackInCheck() && b.m_pParent->m_cBlackKingCheck < 64)
        return b.m_pParent->m_cBlackKingCheck;
    return -1;
}

// Scans the Black men of the Black-to-move view of the node, square 0 to 63; fnCounts decides for
// a man other than the checker after a pass made in check (bAfterCheck tells that case).
template <class F>
std::uint8_t CountBlackMen(TChessboard& node, TSquareList* pList, F&& fnCounts) {
    TChessboard passed;
    TChessboard& b = BlackToMove(node, passed);
    const int nChecker = CheckerAfterWhitePass(b);
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackMan(b.m_board[s])) continue;
        if (s != nChecker && !fnCounts(b, s, nChecker >= 0)) continue;
        ++n;
        if (pList) pList->Add(std::uint8_t(s));
    }
    return std::uint8_t(n);
}

// The White-to-move view of the node: itself, or a copy after Black's pass; null when Black is in
// check (no pass can be made there).
TChessboard* WhiteToMove(TChessboard& node, TChessboard& passed) {
    if (node.WhiteToMove()) return &node;
    if (node.IsBlackInCheck()) return nullptr;
    MakeBlackPassChild(node, passed);
    return &passed;
}

[[nodiscard]] bool BlackKingHasFlight(TChessboard& b) noexcept {
    return BlackKingHasFlightSquare(b, b.m_cBlackKingFile, b.m_cBlackKingRank);
}

// The Black man on nSq has a legal move of any kind.
[[nodiscard]] bool BlackManCanMove(TChessboard& b, int nSq) { return HasLegalBlackManMove(b, nSq, false); }

// A White pawn move onto the square below the Black pawn on nBlocker: whether it goes on to the
// general test (true) or is dropped. child: the position after the move.
[[nodiscard]] bool BlockedPawnMoveMayStand(const TChessboard& child, int nTo, int nBlocker) noexcept {
    const int bf = FileOf(nBlocker), br = RankOf(nBlocker);
    bool bCaptureCheck = false;
    bool bDecided = false;
    if (child.m_nBlackPawns > 0 && br <= 5) {
        // A Black pawn defending the blocker, free to take on its square, sends the move to the
        // capture-square check.
        for (const int df : {-1, 1}) {
            const int g = bf + df;
            if (g < 0 || g > 7) continue;
            const int d = SquareOf(g, br + 1);
            if ((child.m_board[d] & ~FIG_MARKED) == BLACK_PAWN && !BreaksBlackPin(child, d, nBlocker)) {
                bCaptureCheck = true;
                bDecided = true;
                break;
            }
        }
    }
    if (!bDecided) {
        if (IsNextToBlackBishopDiagonally(child, bf, br))
            bCaptureCheck = true;
        else if (IsAttackedByWhite(child, bf, br))
            return true;
        else
            bCaptureCheck = true;
    }
    if (!bCaptureCheck) return true;
    // The blocked pawn keeps a capture: a Black man diagonally in front of it.
    const int tf = FileOf(nTo), tr = RankOf(nTo);
    if (tr >= 7) return false;
    for (const int df : {-1, 1}) {
        const int g = tf + df;
        if (g >= 0 && g <= 7 && IsBlackMan(child.m_board[SquareOf(g, tr + 1)])) return true;
    }
    return false;
}

void RemoveSquare(TSquareList64& list, std::uint8_t sq) noexcept {
    for (std::size_t i = 0; i < list.m_count; ++i)
        if (list.m_squares[i] == sq) {
            for (std::size_t j = i + 1; j < list.m_count; ++j) list.m_squares[j - 1] = list.m_squares[j];
            --list.m_count;
            return;
        }
}

// White in check: the men counted after the first legal king move that is made; -1 when every
// legal king move is refused.
int CountSafeWhiteMenAfterKingMove(TChessboard& b, TSquareList64* pList) {
    TMove aMoves[kListSize];
    std::uint8_t n = GenerateWhiteManMoves(b, b.WhiteKingSquare(), aMoves);
    n = FilterLegalWhiteMoves(b, aMoves, n);
    if (n == 0) return 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, b);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        // The men that stay useful after the king has stepped out (counted after Black's pass).
        const std::uint8_t c = CountWhiteMenWithQuietMove(child, pList);
        if (pList && pList->Contains(m.m_to)) {
            RemoveSquare(*pList, m.m_to);
            pList->Add(m.m_from);
        }
        return c;
    }
    return -1;
}

std::uint8_t CountQuietWhiteMen(TChessboard& b, TSquareList64* pList);

std::uint8_t CountSafeWhiteMen(TChessboard& b, TSquareList64* pList) {
    if (b.IsWhiteInCheck()) {
        const int c = CountSafeWhiteMenAfterKingMove(b, pList);
        if (c >= 0) return std::uint8_t(c);
    }
    return CountQuietWhiteMen(b, pList);
}

// White to move: the men other than pawns with a move that is made, gives a Black king without
// flights none and leaves the moved man safe; after a Black pass made in check the checker counts.
std::uint8_t CountQuietWhiteMen(TChessboard& b, TSquareList64* pList) {
    const int nChecker = CheckerAfterBlackPass(b);
    const bool bFlightBefore = BlackKingHasFlight(b);
    int n = 0;
    TChessboard child;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsWhiteMan(c) || c == WHITE_PAWN) continue;
        bool bCounts = s == nChecker;
        if (!bCounts) {
            TMove aMoves[kListSize];
            const std::uint8_t k = GenerateWhiteManMoves(b, s, aMoves);
            for (std::uint8_t i = 0; i < k && !bCounts; ++i) {
                CopyChild(child, b);
                TMove m = aMoves[i];
                if (!MakeWhiteMove(child, m)) continue;
                if (!bFlightBefore && BlackKingHasFlight(child)) continue;
                if (IsLastMovedManEnPrise(child)) continue;
                bCounts = true;
            }
        }
        if (!bCounts) continue;
        ++n;
        if (pList) pList->Add(std::uint8_t(s));
    }
    return std::uint8_t(n);
}

}  // namespace

bool UsefulBlackManMoveTest(TChessboard& node, int nSq, bool bPawnCapturesOnly) {
    TMove aMoves[kListSize];
    const std::uint8_t n = LegalBlackManMoves(node, nSq, aMoves, bPawnCapturesOnly);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return true;
        if (IsLastMovedPieceHanging(child)) continue;
        if (IsWhiteMateInOne(child)) continue;
        return true;
    }
    return false;
}

std::uint8_t CountBlackMenWithUsefulMove(TChessboard& node, TSquareList* pList) {
    return CountBlackMen(node, pList, [](TChessboard& b, int s, bool bAfterCheck) {
        const bool bPawn = PieceKind(b.m_board[s]) == FIG_PAWN;
        return bAfterCheck ? HasLegalBlackManMove(b, s, bPawn) : UsefulBlackManMoveTest(b, s, bPawn);
    });
}

std::uint8_t CountBlackMenWithUsefulMoveB(TChessboard& node, TSquareList* pList) {
    return CountBlackMen(node, pList, [](TChessboard& b, int s, bool bAfterCheck) {
        return bAfterCheck ? HasLegalBlackManMove(b, s, false) : BlackManHasSafeMoveLenient(b, s, false);
    });
}

std::uint8_t CountBlackMenWithSafeMoveOrCounterplay(TChessboard& node, TSquareList* pList) {
    return CountBlackMen(node, pList, [](TChessboard& b, int s, bool bAfterCheck) {
        const bool bPawn = PieceKind(b.m_board[s]) == FIG_PAWN;
        return bAfterCheck ? HasLegalBlackManMove(b, s, bPawn) : BlackManHasSafeMoveOrCounterplay(b, s, bPawn);
    });
}

std::uint8_t CountBlackMenWithLegalCapture(TChessboard& node, TSquareList* pList) {
    return CountBlackMen(node, pList, [](TChessboard& b, int s, bool) { return HasLegalBlackManMove(b, s, true); });
}

std::uint8_t CountWhiteMenWithUsefulMove(TChessboard& node, TSquareList64* pList) {
    TChessboard passed;
    TChessboard* pWhite = WhiteToMove(node, passed);
    if (!pWhite) return 0;
    TChessboard& b = *pWhite;
    // 1.
    const bool bFlightBefore = BlackKingHasFlight(b);
    const int nChecker = CheckerAfterBlackPass(b);
    const bool bGuardList = node.m_pSearchData && ThreadState(b).m_DLFU.m_ucCount > 0;
    const bool bDLFU = (b.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
    int n = 0;
    TChessboard child;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsWhiteMan(c)) continue;
        // 2. A man directly below a Black pawn that a listed man could step next to stays.
        if (bGuardList && s < 56 && (b.m_board[s + 8] & ~FIG_MARKED) == BLACK_PAWN && IsSquareNextToDLFUFigure(b, s + 8))
            continue;
        bool bCounts = s == nChecker;
        if (!bCounts) {
            // 3.
            TMove aMoves[kListSize];
            const std::uint8_t k = GenerateWhiteManMoves(b, s, aMoves);
            if (k == 1 && bDLFU) {
                const int t = aMoves[0].m_to;
                if (std::find(std::begin(b.DLFUSquares), std::end(b.DLFUSquares), std::uint8_t(t)) != std::end(b.DLFUSquares) &&
                    !BlackManCanMove(b, t) && IsAttackedByBlackExceptKing(b, FileOf(t), RankOf(t)))
                    continue;
            }
            // 4.
            const bool bPawn = c == WHITE_PAWN;
            for (std::uint8_t i = 0; i < k && !bCounts; ++i) {
                CopyChild(child, b);
                TMove m = aMoves[i];
                if (!MakeWhiteMove(child, m)) continue;
                const int t = m.m_to;
                if (bPawn && RankOf(t) < 7 && (child.m_board[t + 8] & ~FIG_MARKED) == BLACK_PAWN &&
                    !BlockedPawnMoveMayStand(child, t, t + 8))
                    continue;
                if (!bFlightBefore && BlackKingHasFlight(child)) continue;
                if (IsLastMovedManEnPrise(child)) continue;
                if (bPawn && IsLastMovedWhitePawnEnPrise(child)) continue;
                bCounts = true;
            }
        }
        // 5.
        if (!bCounts) continue;
        ++n;
        if (pList) pList->Add(std::uint8_t(s));
    }
    return std::uint8_t(n);
}

std::uint8_t CountWhiteMenWithSafeMove(TChessboard& node, TSquareList64* pList) {
    TChessboard passed;
    TChessboard* pWhite = WhiteToMove(node, passed);
    return pWhite ? CountSafeWhiteMen(*pWhite, pList) : 0;
}

std::uint8_t CountWhiteMenWithQuietMove(TChessboard& node, TSquareList64* pList) {
    TChessboard passed;
    TChessboard* pWhite = WhiteToMove(node, passed);
    return pWhite ? CountQuietWhiteMen(*pWhite, pList) : 0;
}

std::uint8_t MinBlackMobilityAfterQuietWhiteMove(TChessboard& node) {
    int nValue = BlackOfficers(node) + 1;
    TMove aMoves[kListSize];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves, kListSize);
    TChessboard child;
    for (std::uint8_t i = 0; i < n && nValue > 0; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m) || child.IsBlackInCheck()) continue;
        const int c = CountBlackMenWithSafeMoveOrCounterplay(child, nullptr);
        if (c > 0) {
            nValue = std::min(nValue, c);
        } else {
            TMove aReplies[kListSize];
            const std::uint8_t r = GenerateBlackReplyList(child, aReplies, kListSize);
            if (FilterLegalBlackMoves(child, aReplies, r) > 0) nValue = 0;
        }
    }
    return std::uint8_t(nValue);
}

}  // namespace tarnwick
