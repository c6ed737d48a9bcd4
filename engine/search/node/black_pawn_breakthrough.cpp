#include "engine/search/node/black_pawn_breakthrough.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/check_tests.h"
#include "core/heuristic_flags.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/search/node/node_white_men.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The square with the White king lifted is not attacked by Black.
[[nodiscard]] bool SafeForWhiteKing(TChessboard& b, int s) noexcept {
    const int k = b.WhiteKingSquare();
    const std::uint8_t c = b.m_board[k];
    b.m_board[k] = EMPTY;
    const bool bSafe = !IsAttackedByBlack(b, FileOf(s), RankOf(s));
    b.m_board[k] = c;
    return bSafe;
}

// The full walk looks at every White attacker and at blocked pawns on the 2nd rank. On with a
// single White piece, two minor pieces, or two pieces with a heavy one against four or more Black
// pieces; or under the edge heuristic with a Black piece and three Black pawns on the first three
// ranks. (The third way in, through Black's mobile material, needs a count this build does not
// have and stays off.)
[[nodiscard]] bool IsFullMode(const TChessboard& b) noexcept {
    const int nWhite = WhiteOfficers(b);
    if (nWhite == 1) return true;
    if (nWhite == 2) {
        const int nHeavy = b.m_nWhiteQueens + b.m_nWhiteRooks;
        if (nHeavy == 0) return true;
        const int nBlack = BlackOfficers(b) + (b.m_nBlackQueens + b.m_nBlackRooks >= 2 ? 1 : 0);
        if (nBlack >= 4) return true;
    }
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && BlackOfficers(b) > 0) {
        int n = 0;
        for (int s = 0; s < 24; ++s) n += b.m_board[s] == BLACK_PAWN;
        if (n >= 3) return true;
    }
    return false;
}

// A White king, a White pawn or a Black pawn on files f - 1 .. f + 1 below rank r.
[[nodiscard]] bool HasKingOrPawnBelow(const TChessboard& b, int f, int r) noexcept {
    for (int x = f - 1; x <= f + 1; ++x)
        for (int y = 0; y < r; ++y) {
            if (!OnBoard(x, y)) continue;
            const std::uint8_t c = b.m_board[SquareOf(x, y)];
            if (c == WHITE_KING || c == WHITE_PAWN || c == BLACK_PAWN) return true;
        }
    return false;
}

[[nodiscard]] std::uint8_t StopExit(const TChessboard& b, int f, int rs, std::uint8_t* pSideFlag) noexcept {
    if (!pSideFlag) return 0;
    if (rs > 0 && HasKingOrPawnBelow(b, f, rs)) return 0;
    *pSideFlag = 1;
    return 0;
}

// Phase 1 with White to move: can White win the pawn on c at once, and does Black defend it?
[[nodiscard]] std::uint8_t WhiteToMoveLook(TChessboard& b, int f, int r) {
    const int c = SquareOf(f, r);
    if (KingDistance(b.WhiteKingSquare(), c) == 1 && SafeForWhiteKing(b, c)) return 254;
    if (IsSquareAttackedByWhitePawn(b, f, r)) return 254;
    std::uint8_t ucCapturer = 0;
    if (!FindWhiteCapturerPinMarked(b, f, r, &ucCapturer) || (ucCapturer & CAPTURER_PINNED)) return 1;
    if (b.m_board[c] != BLACK_PAWN || WhiteOfficers(b) != 1) return 254;
    // Defended: a Black pawn behind it that may take back, the king beside it, or a second
    // Black pawn the capture would let through.
    if (b.m_nBlackPawns > 0 && r < 6) {
        for (const int df : {-1, 1}) {
            const int x = f + df;
            if (!OnBoard(x, r + 1) || b.m_board[SquareOf(x, r + 1)] != BLACK_PAWN) continue;
            if (!IsPinnedToBlackKing(b, x, r + 1)) return 255;
            // Pinned along a diagonal through c: the recapture stays on the pin line.
            const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
            if (Abs(kf - x) == Abs(kr - (r + 1)) && (kf - x) * (r - (r + 1)) == (kr - (r + 1)) * (f - x)) return 255;
        }
    }
    if (KingDistance(b.BlackKingSquare(), c) == 1) return 255;
    if (!TestBlackPawnRace(b, ucCapturer & 63, c)) return 255;
    return 254;
}

}  // namespace

std::uint8_t TestBlackPawnBreakthrough(TChessboard& node, int f, int r, std::uint8_t* pSideFlag) {
    TChessboard& b = node;
    const int c = SquareOf(f, r);
    std::uint8_t result = 1;
    // Phase 1.
    if (!b.WhiteToMove()) {
        for (const int df : {-1, 1}) {
            const int x = f + df;
            if (!OnBoard(x, r - 1) || !IsWhiteMan(b.m_board[SquareOf(x, r - 1)])) continue;
            if (r != 1 && TestBlackPawnBreakthroughAt(b, x, r - 1) == 0) continue;
            const std::uint8_t ucSaved = b.m_board[c];
            b.m_board[c] = EMPTY;
            const bool bAttacked = IsAttackedByWhiteScan(b, x, r - 1);
            b.m_board[c] = ucSaved;
            if (!bAttacked) return 1;
        }
    } else {
        result = WhiteToMoveLook(b, f, r);
    }
    // Phase 2: the walk down the file.
    const bool bFull = IsFullMode(b);
    for (int y = r - 1; y >= 0; --y) {
        const int s = SquareOf(f, y);
        const std::uint8_t man = b.m_board[s];
        if (man == BLACK_PAWN) return 0;
        if (IsWhiteMan(man)) {
            // The blocked case. (Its first form, a lone blocker on the 1st rank that Black wins,
            // needs the list of White moves towards a square, which this build does not have: it
            // is not taken.)
            if (!pSideFlag || !bFull || man == WHITE_KING || man == WHITE_PAWN) return 0;
            if (y > 0 && HasKingOrPawnBelow(b, f, y)) return 0;
            if (IsAttackedByWhite(b, f, y)) return 0;
            *pSideFlag = 1;
            return 0;
        }
        std::uint8_t aList[kAttackerListCapacity];
        int nAttackers = 0;
        bool bPawnAttacker = false;
        if (bFull) {
            nAttackers = ListWhiteAttackersNoKing(b, f, y, aList);
            for (int i = 0; i < nAttackers; ++i) bPawnAttacker |= b.m_board[aList[i] & ATTACKER_SQUARE_MASK] == WHITE_PAWN;
        } else {
            std::uint8_t ucEntry = 0;
            nAttackers = FindWhiteAttackerNoKing(b, f, y, &ucEntry) ? 1 : 0;
        }
        if (nAttackers > 0) {
            if (!bFull || bPawnAttacker) return 0;
            if (IsAttackedByBlackExceptKing(b, f, y)) {
                result = 255;
            } else {
                if (nAttackers > 1) return 0;
                if (KingDistance(b.BlackKingSquare(), s) > 1 || KingDistance(b.WhiteKingSquare(), s) == 1)
                    return StopExit(b, f, y, pSideFlag);
                result = 255;
            }
        }
        if (KingDistance(b.WhiteKingSquare(), s) == 1 && !IsAttackedByBlack(b, f, y)) return 0;
    }
    return result;
}

}  // namespace tarnwick
