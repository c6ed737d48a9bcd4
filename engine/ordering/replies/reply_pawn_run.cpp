#include "engine/ordering/replies/reply_pawn_run.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/board_queries.h"
#include "core/check_tests.h"
#include "core/heuristic_hooks.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/ordering/replies/reply_scoring_lists.h"
#include "engine/ordering/replies/reply_white_toward.h"
#include "engine/search/node/node_white_men.h"

namespace tarnwick {

namespace {

// Black's men cover (f, r) with White's king lifted from its square.
[[nodiscard]] bool GuardedAgainstWhiteKing(TChessboard& b, int f, int r) noexcept {
    const int nKing = b.WhiteKingSquare();
    const std::uint8_t ucKing = b.m_board[nKing];
    b.m_board[nKing] = EMPTY;
    const bool bGuarded = IsAttackedByBlack(b, f, r);
    b.m_board[nKing] = ucKing;
    return bGuarded;
}

// Where material makes the squares of the way worth a full count of White's attackers: White with
// one piece, or two minor pieces, or two against four or more Black pieces; else a Black army on the
// low ranks under the edge-king heuristic, or a mobile Black army one and a half times White's with
// a king that has room.
[[nodiscard]] bool IsThoroughPathTest(TChessboard& b) noexcept {
    const int nWhite = WhiteOfficers(b);
    const int nWhiteHeavy = b.m_nWhiteQueens + b.m_nWhiteRooks;
    const int nBlack = BlackOfficers(b) + (b.m_nBlackQueens + b.m_nBlackRooks >= 2 ? 1 : 0);
    if (nWhite == 1 || (nWhite == 2 && (nWhiteHeavy == 0 || nBlack >= 4))) return true;
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && BlackOfficers(b) != 0) {
        int nLow = 0;
        for (int s = 0; s < 64; ++s) {
            if (b.m_board[s] != BLACK_PAWN) continue;
            if (s >= 24) break;
            ++nLow;
        }
        if (nLow >= 3) return true;
    }
    const int nBlackPieces = int(CountBlackPieceMaterial(b)), nWhitePieces = int(CountWhitePieceMaterial(b));
    if (nBlackPieces <= 10) return false;
    const int nMobile = CountBlackPieceMaterialSafe(b);
    if (nMobile <= 10 || 2 * nMobile < 3 * nWhitePieces) return false;
    const TTemporaryPieceRemoval lift(b, b.BlackKingSquare());
    return CountBlackKingFlightSquares(b) > 2;
}

}  // namespace

std::uint8_t RateSquareAgainstBlack(TChessboard& b, int f, int r) noexcept {
    const int nSq = SquareOf(f, r);
    std::uint8_t ucResult = PAWN_RUN_THROUGH;
    if (!b.WhiteToMove()) {
        // A capture onto a White man below, running on from there.
        for (const int x : {f - 1, f + 1}) {
            if (x < 0 || x > 7 || r == 0) continue;
            const int nTarget = SquareOf(x, r - 1);
            if (!IsWhiteMan(b.m_board[nTarget])) continue;
            if (r != 1 && RateSquareAgainstBlack(b, x, r - 1) == PAWN_RUN_STOPPED) continue;
            const std::uint8_t ucPawn = b.m_board[nSq];
            b.m_board[nSq] = EMPTY;
            const bool bAttacked = IsAttackedByWhiteScan(b, x, r - 1);
            b.m_board[nSq] = ucPawn;
            if (!bAttacked) return PAWN_RUN_THROUGH;
        }
    } else {
        if (KingDistance(nSq, b.WhiteKingSquare()) <= 1 && !GuardedAgainstWhiteKing(b, f, r)) return PAWN_RUN_STOPPED;
        if (IsSquareAttackedByWhitePawn(b, f, r)) return PAWN_RUN_STOPPED;
        std::uint8_t ucCapturer = 0;
        if (FindWhiteCapturerPinMarked(b, f, r, &ucCapturer) && (ucCapturer & CAPTURER_PINNED) == 0) {
            if (b.m_board[nSq] != BLACK_PAWN || WhiteOfficers(b) != 1) return PAWN_RUN_STOPPED;
            bool bRetaken = false;
            if (r < 6 && b.m_nBlackPawns != 0)
                for (const int x : {f - 1, f + 1})
                    if (x >= 0 && x <= 7 && b.m_board[SquareOf(x, r + 1)] == BLACK_PAWN &&
                        PinAllowsBlackMove(b, SquareOf(x, r + 1), nSq)) {
                        bRetaken = true;
                        break;
                    }
            if (!bRetaken && KingDistance(nSq, b.BlackKingSquare()) > 1 &&
                TestBlackPawnRace(b, ucCapturer & 63, nSq))
                return PAWN_RUN_STOPPED;
            ucResult = PAWN_RUN_UNLESS_ANSWERED;
        }
    }
    const bool bThorough = IsThoroughPathTest(b);
    for (int q = r - 1; q >= 0; --q) {
        const int p = SquareOf(f, q);
        const std::uint8_t c = b.m_board[p];
        if (IsWhiteMan(c)) {
            // The pawn on the second rank with a White man on its promotion square: it runs only by
            // taking it, and then only when White has no other man to bring there.
            if (q != 0 || r != 1 || !bThorough) return PAWN_RUN_STOPPED;
            const bool bKingTakes = KingDistance(p, b.BlackKingSquare()) == 1 && !IsAttackedByWhite(b, f, q);
            if (!bKingTakes && !IsAttackedByBlackExceptKing(b, f, q)) return PAWN_RUN_STOPPED;
            if (IsAttackedByWhite(b, f, r)) {
                const bool bKingDefends = KingDistance(nSq, b.BlackKingSquare()) == 1;
                if (!bKingDefends && !IsAttackedByBlackExceptKing(b, f, r)) return PAWN_RUN_STOPPED;
            }
            if (IsAttackedByWhite(b, f, q)) return PAWN_RUN_STOPPED;
            TMove aMoves[256];  // the generator writes at most 248
            const int n = GenerateWhiteMovesTowardSquare(b, f, q, aMoves);
            for (int i = 0; i < n; ++i)
                if (aMoves[i].m_from != p) return PAWN_RUN_STOPPED;
            return PAWN_RUN_UNLESS_ANSWERED;
        }
        if (c == BLACK_PAWN) return PAWN_RUN_STOPPED;
        int nAttackers = 0;
        std::uint8_t aList[kAttackerListCapacity];
        if (bThorough) {
            nAttackers = ListWhiteAttackersNoKing(b, f, q, aList);
        } else {
            std::uint8_t ucEntry = 0;
            nAttackers = FindWhiteAttackerNoKing(b, f, q, &ucEntry) ? 1 : 0;
        }
        if (nAttackers != 0) {
            if (!bThorough) return PAWN_RUN_STOPPED;
            for (int i = 0; i < nAttackers; ++i)
                if (b.m_board[aList[i] & 63] == WHITE_PAWN) return PAWN_RUN_STOPPED;
            if (!IsAttackedByBlackExceptKing(b, f, q) &&
                !(KingDistance(p, b.BlackKingSquare()) <= 1 && nAttackers == 1 && KingDistance(p, b.WhiteKingSquare()) > 1))
                return PAWN_RUN_STOPPED;
            ucResult = PAWN_RUN_UNLESS_ANSWERED;
        }
        if (KingDistance(p, b.WhiteKingSquare()) == 1 && !IsAttackedByBlack(b, f, q)) return PAWN_RUN_STOPPED;
    }
    return ucResult;
}

}  // namespace tarnwick
