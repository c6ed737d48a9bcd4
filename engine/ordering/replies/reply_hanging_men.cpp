/*
 * Finds Black men that White can win, by static attack and defence counts and without searching.
 * BlackPieceIsWon is the common verdict: callers gather White's attackers, or pass a single one
 * whose pin they have already examined, and it weighs them against the defenders. Discovered
 * attacks are found by looking from a vacated square in opposite directions for a White line piece
 * and a Black officer. Some tests lift a king from the board for a moment and must put it back
 * before they return. The sweeping-rook flag narrows which White men count.
 */
#include "engine/ordering/replies/reply_hanging_men.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/marked_attacker_lists.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/material_gain.h"
#include "core/pins.h"
#include "engine/search/node/node_checks.h"

namespace tarnwick {

namespace {

[[nodiscard]] unsigned ValueOf(std::uint8_t ucCode) noexcept { return PieceValueTable[ucCode & FIG_KIND_MASK]; }

// The White line piece on nSq may move along the line through nVia: it is not pinned to its
// king, or the line runs along the pin.
[[nodiscard]] bool LinePieceMayUse(const TChessboard& b, int nSq, int nVia) noexcept {
    const int nKing = b.WhiteKingSquare();
    const int df = FileOf(nSq) - FileOf(nKing), dr = RankOf(nSq) - RankOf(nKing);
    // A man on no common line with its king cannot be pinned, so the pin scan is skipped.
    if (!(df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) return true;
    if (!IsPinnedToWhiteKing(b, FileOf(nSq), RankOf(nSq))) return true;
    const int vf = FileOf(nVia) - FileOf(nKing), vr = RankOf(nVia) - RankOf(nKing);
    // The cross product is equal when king, man and target lie on one line. With the king on e1
    // and a pinned rook on e4, going to e7 gives 0*6 == 3*0 and is allowed; going to b4 gives 0*3
    // against 3*-3 and is refused.
    return df * vr == dr * vf;
}

// The first man from nSq in the direction (df, dr); -1 at the edge.
[[nodiscard]] int FirstMan(const TChessboard& b, int nSq, int df, int dr) noexcept {
    for (int f = FileOf(nSq) + df, r = RankOf(nSq) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr)
        if (b.m_board[r * 8 + f] != EMPTY) return r * 8 + f;
    return -1;
}

[[nodiscard]] bool IsLinePieceFor(std::uint8_t c, bool bDiagonal) noexcept {
    return bDiagonal ? (c == WHITE_BISHOP || c == WHITE_QUEEN) : (c == WHITE_ROOK || c == WHITE_QUEEN);
}

}  // namespace

// nCount is the full length of the list, marked entries included, so a pinned second attacker
// still selects the branch for several attackers. Equal values do not count as a gain by
// themselves: a rook attacking a rook wins it only if the defence tests also pass.
bool BlackPieceIsWon(TChessboard& b, int nSq, const std::uint8_t* pList, int nCount) noexcept {
    const std::uint8_t ucEntry = PickLeastValuablePiece(b.m_board, nCount, pList);
    // 255 means that the list holds no attacker fit to make the capture.
    if (ucEntry == 255) return false;
    const int nAttacker = ucEntry & ATTACKER_SQUARE_MASK;
    if (ValueOf(b.m_board[nAttacker]) < ValueOf(b.m_board[nSq])) return true;
    std::uint8_t ucDefender = 0;
    // A lone attacker leaves its square when it takes, which can open a line for a defender behind
    // it; hence the search with that square emptied.
    const bool bDefended = nCount == 1
                               ? FindBlackAttackerWithSquareEmptied(b, FileOf(nSq), RankOf(nSq), &ucDefender, nAttacker)
                               : FindBlackAttackerNoKing(b, FileOf(nSq), RankOf(nSq), &ucDefender);
    if (bDefended) return false;
    // With a second attacker listed, the Black king is not counted as able to take back. Against a
    // lone attacker a king one step away is, so the man is not won.
    return nCount > 1 || KingDistance(nSq, b.BlackKingSquare()) >= 2;
}

bool WhiteManCanCaptureBlackPiece(TChessboard& b, int nSq) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    const auto IsBlackOfficer = [](std::uint8_t x) {
        return x == BLACK_QUEEN || x == BLACK_ROOK || x == BLACK_BISHOP || x == BLACK_KNIGHT;
    };
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (c == WHITE_KING) {
        // The king is lifted so that a Black line piece also guards squares beyond it. The loops
        // end through bWins rather than by returning, because the king has to be put back first.
        b.m_board[nSq] = EMPTY;
        bool bWins = false;
        for (int df = -1; df <= 1 && !bWins; ++df)
            for (int dr = -1; dr <= 1 && !bWins; ++dr) {
                const int x = f + df, y = r + dr;
                if ((df == 0 && dr == 0) || x < 0 || x > 7 || y < 0 || y > 7) continue;
                bWins = IsBlackOfficer(b.m_board[y * 8 + x]) && !IsAttackedByBlack(b, x, y);
            }
        b.m_board[nSq] = c;
        return bWins;
    }
    if (c == WHITE_PAWN) {
        // The rank above would lie outside the board array.
        if (r == 7) return false;
        // No defence test is needed here: a pawn that takes an officer gains even if it is taken
        // back.
        for (const int x : {f - 1, f + 1})
            if (x >= 0 && x <= 7 && IsBlackOfficer(b.m_board[(r + 1) * 8 + x]) && LinePieceMayUse(b, nSq, (r + 1) * 8 + x))
                return true;
        return false;
    }
    const bool bSweeping = (b.Heur & SH_SWEEPINGWHITEROOK) != 0;
    // This comes after the king and pawn cases, so those two can still win an officer while the
    // flag is set.
    if (bSweeping && c != WHITE_ROOK) return false;
    const std::uint8_t aOnly[1] = {std::uint8_t(nSq)};
    if (c == WHITE_KNIGHT) {
        const int nKing = b.WhiteKingSquare();
        const int df = f - FileOf(nKing), dr = r - RankOf(nKing);
        // A pinned knight has no jump that stays on the pin line, so any pin rules it out
        // altogether.
        if ((df == 0 || dr == 0 || std::abs(df) == std::abs(dr)) && IsPinnedToWhiteKing(b, f, r)) return false;
        for (const std::int8_t nOff : KnightJumpTable(nSq)) {
            const int t = nSq + nOff;
            if (IsBlackOfficer(b.m_board[t]) && BlackPieceIsWon(b, t, aOnly, 1)) return true;
        }
        return false;
    }
    if (c != WHITE_BISHOP && c != WHITE_ROOK && c != WHITE_QUEEN) return false;
    constexpr int kRookSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    constexpr int kBishopSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const auto Walk = [&](const int (&aSteps)[4][2]) {
        for (const auto& d : aSteps) {
            const int t = FirstMan(b, nSq, d[0], d[1]);
            // The pin is tested before the entry reaches BlackPieceIsWon, which is why aOnly can
            // hold the bare square without a pin mark.
            if (t < 0 || !LinePieceMayUse(b, nSq, t)) continue;
            if (IsBlackOfficer(b.m_board[t]) && BlackPieceIsWon(b, t, aOnly, 1)) return true;
        }
        return false;
    };
    if (c != WHITE_BISHOP && Walk(kRookSteps)) return true;
    return c != WHITE_ROOK && Walk(kBishopSteps);
}

// All eight directions are tried, so each line through the origin is seen from both ends and the
// line piece may stand on either side. If a Black knight leaves d5 with a White rook on d1 and a
// Black queen on d8, the downward step finds the rook, the upward one the queen, and the cheaper
// rook makes the result 59 (d8).
std::uint8_t FindBlackPieceExposedByLastMove(TChessboard& b) noexcept {
    if (b.IsWhiteInCheck()) return 255;
    const int o = b.m_lastMove.m_from & 63;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int p = FirstMan(b, o, df, dr);
            if (p < 0 || !IsLinePieceFor(b.m_board[p], df != 0 && dr != 0) || !LinePieceMayUse(b, p, o)) continue;
            const int m = FirstMan(b, o, -df, -dr);
            if (m < 0) continue;
            const std::uint8_t c = b.m_board[m];
            if (!IsBlackMan(c) || c == BLACK_PAWN || c == BLACK_KING) continue;
            if (ValueOf(b.m_board[p]) < ValueOf(c)) return std::uint8_t(m);
            // The line piece is removed for this test because its capture would open its own line
            // to defenders behind it.
            if (!CanBlackCaptureWithManRemoved(b, FileOf(m), RankOf(m), p)) return std::uint8_t(m);
        }
    return 255;
}

bool IsBlackManEnPrise(TChessboard& b, int nSq) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    int n = ListWhiteAttackersXray(b, FileOf(nSq), RankOf(nSq), aList);
    // The filter must run before the verdict, since the count picks the branch there. A rook and a
    // bishop on the same man become one attacker, and a Black king beside it then holds it.
    if (b.Heur & SH_SWEEPINGWHITEROOK) n = KeepWhiteRookSquares(b, aList, n);
    return n != 0 && BlackPieceIsWon(b, nSq, aList, n);
}

std::uint8_t FindEnPriseBlackPiece(TChessboard& b) noexcept {
    // The order of kinds fixes the answer when several pieces hang: the dearest kind comes first,
    // then the lowest square.
    for (const std::uint8_t ucKind : {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT})
        for (int s = 0; s < 64; ++s)
            if (b.m_board[s] == ucKind && IsBlackManEnPrise(b, s)) return std::uint8_t(s);
    return 255;
}

// Each of the eight directions adds at most one pair, so the arrays need room for eight.
int ListDiscoveredAttacksThroughSquare(TChessboard& b, int nVacated, std::uint8_t* pTargets,
                                       std::uint8_t* pAttackers) noexcept {
    if (b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops == 0 || b.m_board[nVacated] != EMPTY) return 0;
    const bool bRooksOnly = (b.Heur & SH_SWEEPINGWHITEROOK) != 0;
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int p = FirstMan(b, nVacated, df, dr);
            if (p < 0 || !IsLinePieceFor(b.m_board[p], df != 0 && dr != 0) || !LinePieceMayUse(b, p, nVacated)) continue;
            const int m = FirstMan(b, nVacated, -df, -dr);
            if (m < 0) continue;
            const std::uint8_t c = b.m_board[m];
            if (!IsBlackMan(c) || c == BLACK_PAWN || c == BLACK_KING) continue;
            if (bRooksOnly && b.m_board[p] != WHITE_ROOK) continue;
            const std::uint8_t ucEntry = std::uint8_t(p);
            if (n < 8 && BlackPieceIsWon(b, m, &ucEntry, 1)) {
                pTargets[n] = std::uint8_t(m);
                pAttackers[n] = std::uint8_t(p);
                ++n;
            }
        }
    return n;
}

int CollectForVacatedSquares(TChessboard& b, std::uint8_t* pTargets, std::uint8_t* pAttackers) noexcept {
    const int nFrom = b.m_lastMove.m_from & 63, nTo = b.m_lastMove.m_to & 63;
    int n = ListDiscoveredAttacksThroughSquare(b, nFrom, pTargets, pAttackers);
    // En passant: a Black pawn changed file onto a square that was empty before.
    if (b.m_board[nTo] == BLACK_PAWN && FileOf(nFrom) != FileOf(nTo) && b.m_pParent &&
        b.m_pParent->m_board[nTo] == EMPTY && nTo + 8 < 64)
        n += ListDiscoveredAttacksThroughSquare(b, nTo + 8, pTargets + n, pAttackers + n);
    return n;
}

int RateHangingBlackPiecesAfterReply(TChessboard& b, int nCount, const std::uint8_t* pSquares,
                                     const std::uint8_t* pFlags, int nExtra) noexcept {
    const bool bMinorsThree =
        b.m_nWhiteQueens + b.m_nBlackQueens + b.m_nWhiteRooks + b.m_nBlackRooks + nExtra == 0;
    const auto Value = [&](std::uint8_t c) {
        switch (c & FIG_KIND_MASK) {
        case FIG_PAWN: return 1;
        case FIG_BISHOP:
        case FIG_KNIGHT: return bMinorsThree ? 3 : 2;
        case FIG_ROOK: return 3;
        case FIG_QUEEN: return 4;
        case FIG_KING: return 5;
        default: return 0;
        }
    };
    int nBest = 0, nDefended = 0;
    const int nOrigin = b.m_lastMove.m_from & 63;
    const int nKing = b.WhiteKingSquare();
    for (int i = 0; i < nCount; ++i) {
        const int s = pSquares[i] & 63;
        if (s == nOrigin || b.m_board[s] == EMPTY) continue;
        const int v = Value(b.m_board[s]);
        const int f = FileOf(s), r = RankOf(s);
        // In check only a capture by the king itself is rated, so just the neighbouring squares
        // matter. The king is lifted during the guard test and put back straight after it.
        if (b.IsWhiteInCheck()) {
            if (KingDistance(s, nKing) != 1) continue;
            std::uint8_t ucEntry = 0;
            b.m_board[nKing] = EMPTY;
            const bool bGuarded = FindBlackAttackerPinMarked(b, f, r, &ucEntry);
            b.m_board[nKing] = WHITE_KING;
            if (!bGuarded) nBest = std::max(nBest, v);
        } else if (pFlags[i] != 0) {
            if (IsSquareAttackedByWhitePawn(b, f, r)) {
                nBest = std::max(nBest, v);
            } else if (b.m_board[s] == BLACK_QUEEN) {
                std::uint8_t aList[kAttackerListCapacity];
                const int n = ListWhiteAttackersXray(b, f, r, aList);
                for (int k = 0; k < n; ++k)
                    if (aList[k] < 64 && ValueOf(b.m_board[aList[k]]) < 6) nBest = std::max(nBest, 5);
            }
        } else if (IsAttackedByBlack(b, f, r)) {
            nDefended = std::max(nDefended, v);
        } else {
            nBest = std::max(nBest, v);
        }
    }
    if (nBest == 0) return -nDefended;
    // A dearer piece that is now defended turns the result negative by the difference: a hanging
    // knight (2) and a defended queen (4) give -2, while a hanging rook (3) and a defended knight
    // (2) give 3.
    return nDefended > nBest ? nBest - nDefended : nBest;
}

bool TestBlackRecaptures(TChessboard& b) noexcept {
    const int nKing = b.BlackKingSquare(), kf = FileOf(nKing), kr = RankOf(nKing);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int s = SquareOf(f, r);
            const std::uint8_t ucMan = b.m_board[s];
            if (!IsBlackMan(ucMan) || ucMan == BLACK_PAWN || ucMan == BLACK_KING) continue;
            if (!CanWhiteTakeOn(b, s)) continue;
            std::uint8_t ucEntry = 0;
            if (FindBlackAttackerNoKing(b, f, r, &ucEntry)) continue;
            std::uint8_t aList[kAttackerListCapacity];
            // Entries standing behind another attacker count as well, so a queen backed by a rook
            // on the same line makes two and the piece is passed over.
            if (ListWhiteAttackersXray(b, f, r, aList) == 1) return true;
        }
    return false;
}

}  // namespace tarnwick
