/*
 * Scores Black replies that give check, lower values coming earlier, and holds the capture tests
 * that judge what White can do about a man on a given square. ScoreCheckingReplyTerms compares the
 * node before the reply with the child after it and adds up terms from the helpers. They share the
 * coding of m_cWhiteKingCheck: a square below 64 is the lone checker, 64 a double check and 255 no
 * check. Tests that lift a man from the board put it back before they return, and the king's trial
 * capture is played on a copy.
 */
#include "engine/ordering/replies/reply_check_terms.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/material_gain.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "engine/ordering/replies/reply_attack_reach.h"
#include "engine/ordering/replies/reply_king_fork.h"
#include "engine/ordering/replies/reply_king_square.h"
#include "engine/ordering/replies/reply_promotion_answers.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/node_threat.h"

namespace tarnwick {

// The colour is masked off, so one scale serves both sides. A bishop or knight counts 3 once
// neither side has a queen or rook, and 2 otherwise.
int ReplySmallValue(const TChessboard& b, std::uint8_t ucKind) noexcept {
    switch (ucKind & FIG_KIND_MASK) {
    case FIG_KING: return 5;
    case FIG_PAWN: return 1;
    case FIG_ROOK: return 3;
    case FIG_QUEEN: return 4;
    case FIG_BISHOP:
    case FIG_KNIGHT:
        return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nBlackQueens + b.m_nBlackRooks == 0 ? 3 : 2;
    default: return 0;
    }
}

// A double check counts as discovered, because its code 64 never equals nTo. The answer is false
// when the man that moved stands beside the White king on a square Black does not guard, since the
// king may then simply take it.
bool GivesDiscoveredCheck(TChessboard& child, int nTo) noexcept {
    if (!child.IsWhiteInCheck() || child.m_cWhiteKingCheck == nTo) return false;
    return !(KingDistance(nTo, child.WhiteKingSquare()) == 1 && !IsAttackedByBlack(child, FileOf(nTo), RankOf(nTo)));
}

bool CanWhiteCaptureOnSquareWithCheck(TChessboard& child, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const std::uint8_t c = child.m_cWhiteKingCheck;
    // Taking on nSq is an answer only if White is not in check or the lone checker stands there.
    // The king is left out of the takers when Black guards the square.
    if (c == 255 || c == nSq) {
        std::uint8_t aList[kAttackerListCapacity];
        const int n = IsAttackedByBlack(child, f, r) ? ListWhiteAttackersNoKing(child, f, r, aList)
                                                     : ListWhiteAttackers(child, f, r, aList);
        for (int i = 0; i < n; ++i) {
            const int nFrom = aList[i] & ATTACKER_SQUARE_MASK;
            if (child.m_board[nFrom] == WHITE_PAWN && nSq >= 56) {
                if (WhiteMoveGivesCheck(child, MakeMove(nFrom, nSq, FIG_QUEEN))) return true;
                if (WhiteMoveGivesCheck(child, MakeMove(nFrom, nSq, FIG_KNIGHT))) return true;
            } else if (WhiteMoveGivesCheck(child, MakeMove(nFrom, nSq))) {
                return true;
            }
        }
        return false;
    }
    if (c != 64) return false;
    // Double check: the king takes, on a square Black does not guard, and uncovers a slider.
    const int K = child.WhiteKingSquare(), B = child.BlackKingSquare();
    if (KingDistance(K, nSq) != 1) return false;
    {
        // The king comes off the board first, so that a Black slider whose line runs through the
        // king's present square is seen to guard nSq as well.
        const TTemporaryPieceRemoval lift(child, K);
        if (IsAttackedByBlack(child, f, r)) return false;
    }
    const int df = FileOf(B) - FileOf(K), dr = RankOf(B) - RankOf(K);
    const bool bStraight = df == 0 || dr == 0;
    const bool bDiagonal = !bStraight && (df == dr || df == -dr);
    if (!bStraight && !bDiagonal) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    // The walk ends at the Black king because both kings share this line: from d4 (27) to g7 (54)
    // the step is 9, and 36 and 45 must be empty.
    for (int x = K + sf + 8 * sr; x != B; x += sf + 8 * sr)
        if (child.m_board[x] != EMPTY) return false;
    // The first man behind the king, away from the Black king.
    std::uint8_t ucBehind = EMPTY;
    for (int xf = FileOf(K) - sf, xr = RankOf(K) - sr; xf >= 0 && xf < 8 && xr >= 0 && xr < 8; xf -= sf, xr -= sr)
        if (child.m_board[SquareOf(xf, xr)] != EMPTY) {
            ucBehind = child.m_board[SquareOf(xf, xr)];
            break;
        }
    // The AND keeps the bits that the rook or bishop code shares with the queen's, so one
    // comparison accepts either piece that moves along this line.
    const std::uint8_t ucNeed = bStraight ? std::uint8_t(WHITE_ROOK & WHITE_QUEEN) : std::uint8_t(WHITE_BISHOP & WHITE_QUEEN);
    if ((ucBehind & ucNeed) != ucNeed || !IsWhiteMan(ucBehind)) return false;
    if (bStraight) {
        if (df == 0) return FileOf(nSq) != FileOf(K);
        return RankOf(nSq) != RankOf(K);
    }
    const int tf = FileOf(nSq) - FileOf(K), tr = RankOf(nSq) - RankOf(K);
    // With the kings on d4 and g7, a step to e4 opens the diagonal at once. A step to e5 or c3
    // keeps blocking it, while e3 leaves it, as g7 is then 2 files and 4 ranks away.
    if (tf != tr && tf != -tr) return true;
    const int bf = FileOf(B) - FileOf(nSq), br = RankOf(B) - RankOf(nSq);
    return !(bf == br || bf == -br);
}

// Does not ask whether White is itself in check; CanWhiteWinOnSquare settles that before it calls.
// pOut needs room beyond the attacker list, since a promoting pawn can yield four moves instead of
// one: two pawns add at most 6 entries, which the caller's 8 spare places cover.
int ListWhiteCheckingCaptures(TChessboard& b, int nSq, TMove* pOut) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    std::uint8_t aList[kAttackerListCapacity];
    const int n = IsAttackedByBlack(b, f, r) ? ListWhiteAttackersNoKing(b, f, r, aList) : ListWhiteAttackers(b, f, r, aList);
    int k = 0;
    const auto Keep = [&](const TMove& m) {
        if (!WhiteMoveGivesCheck(b, m)) return false;
        pOut[k++] = m;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const int nFrom = aList[i] & ATTACKER_SQUARE_MASK;
        if (b.m_board[nFrom] == WHITE_PAWN && nSq >= 56) {
            // A rook or bishop can check only where the queen does.
            if (Keep(MakeMove(nFrom, nSq, FIG_QUEEN))) {
                Keep(MakeMove(nFrom, nSq, FIG_ROOK));
                Keep(MakeMove(nFrom, nSq, FIG_BISHOP));
            }
            Keep(MakeMove(nFrom, nSq, FIG_KNIGHT));
        } else {
            Keep(MakeMove(nFrom, nSq));
        }
    }
    return k;
}

namespace {

// The man on h leaving for nSq uncovers a White slider on the Black king: h sees the king along a
// clear line, the first man behind h is a White piece moving along that line, and nSq lies off it.
[[nodiscard]] bool LeavingUncoversCheck(const TChessboard& b, int h, int nSq) noexcept {
    const int B = b.BlackKingSquare();
    const int df = FileOf(B) - FileOf(h), dr = RankOf(B) - RankOf(h);
    const bool bStraight = df == 0 || dr == 0;
    if (!bStraight && df != dr && df != -dr) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int x = h + sf + 8 * sr; x != B; x += sf + 8 * sr)
        if (b.m_board[x] != EMPTY) return false;
    std::uint8_t ucBehind = EMPTY;
    for (int xf = FileOf(h) - sf, xr = RankOf(h) - sr; xf >= 0 && xf < 8 && xr >= 0 && xr < 8; xf -= sf, xr -= sr)
        if (b.m_board[SquareOf(xf, xr)] != EMPTY) {
            ucBehind = b.m_board[SquareOf(xf, xr)];
            break;
        }
    const std::uint8_t ucNeed = bStraight ? std::uint8_t(WHITE_ROOK & WHITE_QUEEN) : std::uint8_t(WHITE_BISHOP & WHITE_QUEEN);
    if ((ucBehind & ucNeed) != ucNeed || !IsWhiteMan(ucBehind)) return false;
    if (df == 0) return FileOf(nSq) != FileOf(h);
    if (dr == 0) return RankOf(nSq) != RankOf(h);
    // The diagonal through h and the Black king.
    const int tf = FileOf(nSq) - FileOf(h), tr = RankOf(nSq) - RankOf(h);
    // The cross product is zero on both sides of h along the line. With h on c3 and the Black king
    // on f6, e5 gives 2 and 2 and stays on it, while e1 gives 2 and -2 and uncovers the slider.
    return !(tf * sr == tr * sf);
}

}  // namespace

// Tries the king first, as its capture on an unguarded square wins without giving check. Any other
// man must take with check, and then either uncover a second line to the Black king or be immune
// to recapture by Black's other men.
bool CanWhiteWinOnSquare(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int K = b.WhiteKingSquare();
    if (KingDistance(K, nSq) == 1) {
        b.m_board[K] = EMPTY;
        const bool bGuarded = IsAttackedByBlack(b, f, r);
        b.m_board[K] = WHITE_KING;
        if (!bGuarded) return true;
    }
    // This also rejects a double check, whose code 64 matches no square: only a king move answers
    // it, and the king has been tried above.
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != nSq) return false;
    TMove aCaptures[kAttackerListCapacity + 8];
    const int n = ListWhiteCheckingCaptures(b, nSq, aCaptures);
    std::uint8_t aFrom[kAttackerListCapacity + 8];
    int nFrom = 0;
    // One pawn may appear several times, once for each promotion piece. Counting origins instead
    // of moves keeps it a single capturer for the test of nFrom below.
    for (int i = 0; i < n; ++i)
        if (std::find(aFrom, aFrom + nFrom, aCaptures[i].m_from) == aFrom + nFrom) aFrom[nFrom++] = aCaptures[i].m_from;
    for (int i = 0; i < nFrom; ++i) {
        const int h = aFrom[i];
        bool bWins = LeavingUncoversCheck(b, h, nSq);
        if (!bWins) {
            // Black takes back with anything but its king.
            const std::uint8_t ucMan = b.m_board[h];
            b.m_board[h] = EMPTY;
            std::uint8_t ucEntry = 0;
            bWins = !FindBlackAttackerNoKing(b, f, r, &ucEntry);
            b.m_board[h] = ucMan;
        }
        // A lone capturer beside the Black king is taken back by the king.
        if (bWins) return nFrom > 1 || KingDistance(nSq, b.BlackKingSquare()) != 1;
    }
    return false;
}


// In a double check there is no single checker square to return, so the target of the last move
// stands in for it.
std::uint8_t RateCheckingPiece(const TChessboard& child) noexcept {
    if (!child.IsWhiteInCheck()) return 255;
    return child.m_cWhiteKingCheck < 64 ? child.m_cWhiteKingCheck : std::uint8_t(child.m_lastMove.m_to & 63);
}

// True only when an unpinned White man other than the king can take a lone checker. No check and
// double check both give false, so the caller goes on to CheckSquareKingTerm for a double check.
bool TestCheckerAgainstWhiteKing(const TChessboard& child) noexcept {
    const int c = child.m_cWhiteKingCheck;
    if (c >= 64) return false;
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackersPinMarked(child, FileOf(c), RankOf(c), aList);
    for (int i = 0; i < n; ++i)
        if (!(aList[i] & ATTACKER_PINNED) && child.m_board[aList[i] & ATTACKER_SQUARE_MASK] != WHITE_KING) return true;
    return false;
}

// Returns 0 or a bonus below it. A checker away from the king that no White man attacks gives -1,
// or -2 with at most two White officers. Beside the king the same bonus applies when no taker is
// left, or when the single one faces a square Black guards.
int CheckSquareKingTerm(const TChessboard& node, TChessboard& child, int nTo, int c, int nWhiteOfficers) noexcept {
    const int s = child.m_cWhiteKingCheck < 64 ? child.m_cWhiteKingCheck : nTo;
    const int K = child.WhiteKingSquare();
    const int nMore = nWhiteOfficers <= 2 ? 1 : 0;
    if (KingDistance(s, K) > 1) return IsAttackedByWhite(child, FileOf(s), RankOf(s)) ? 0 : -1 - nMore;
    std::uint8_t aList[kAttackerListCapacity];
    int n = ListWhiteAttackersPinMarked(child, FileOf(s), RankOf(s), aList);
    if (n > 1) {
        int nFree = 0;
        for (int i = 0; i < n; ++i) nFree += (aList[i] & ATTACKER_PINNED) ? 0 : 1;
        n = nFree;
    }
    if (n == 0 || (n == 1 && IsAttackedByBlack(child, FileOf(s), RankOf(s)))) return -1 - nMore;
    if (n != 1 || node.m_nBlackKnights == 0) return 0;
    // This reads the board before the reply: a rook or queen already on c means the reply
    // uncovered its check instead of moving it there.
    const std::uint8_t ucOnC = node.m_board[c];
    if (!(ucOnC == BLACK_ROOK || ucOnC == BLACK_QUEEN || nWhiteOfficers <= 2)) return 0;
    // The king takes the checker: does a Black knight then check it on a square of the right parity?
    TChessboard local;
    TChessboard* pCopy = &local;
    // With search data the copy goes through PrepareChild, otherwise into the local board. Either
    // way child keeps its checker, which the return value below still reads.
    if (child.m_pSearchData) {
        pCopy = &PrepareChild(child);
    } else {
        CopyChild(local, child);
    }
    TMove take = MakeMove(K, s);
    if (!MakeWhiteMove(*pCopy, take) || !TestWhiteKingDistanceParity(*pCopy, c)) return 0;
    // A rook given up beside the king with two White officers left yields -(3 + 2), so -5.
    return -(ReplySmallValue(node, child.m_board[s]) + (nWhiteOfficers > 2 ? 1 : 2));
}

void ScoreCheckingReplyTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                             std::uint8_t ucCaptured, const TCheckTermSettings& settings, int& nPrimary,
                             int& nFine) noexcept {
    const int nTo = reply.m_to;
    if (settings.m_bSecondPass) {
        nPrimary -= 15;
    } else {
        if (reply.PromotionKind() == FIG_KNIGHT)
            nFine -= 2;
        else if (node.m_shPositionTraits & 0x02) {
            nPrimary -= 3;
            if (ucMover == BLACK_QUEEN) nFine -= 1;
        } else if (node.m_nMoves > 19 && IsQuietMoveEnPrise(child)) {
            // A checker White wins goes back by what it is worth, less when White takes it with check.
            const bool bTakenWithCheck = CanWhiteCaptureOnSquareWithCheck(child, nTo);
            if (node.IsBlackInCheck() && WhiteMaterial(node) < BlackMaterial(node) && bTakenWithCheck) {
                nFine += 1;
            } else {
                // A pawn that White wins gets 1 - 5 = -4 and a queen 4 - 5 = -1, both weaker than
                // the -6 of an ordinary check; being taken with check costs one more.
                nFine += ReplySmallValue(node, ucMover) - 5;
                if (bTakenWithCheck) nFine += 1;
            }
        } else
            nFine -= 6;
        // A discovered check: the man that uncovered it gains nothing it took where few White
        // officers are left, and it comes first by the value of a White queen or rook it now
        // attacks.
        if (GivesDiscoveredCheck(child, nTo)) {
            if (settings.m_nWhiteOfficers <= 2 && ucCaptured != 0) nFine -= ReplySmallValue(node, ucCaptured);
            const std::uint8_t h = FindWhiteHeavyPieceSquare(child);
            if (h != 255 && PieceAttacksSquare(child, h, nTo)) nPrimary -= ReplySmallValue(node, node.m_board[h]);
        }
        // Light mode forces 255 here, which skips the search for takers and the king's trial
        // capture.
        const int c = settings.m_bLight ? 255 : RateCheckingPiece(child);
        if (c != 255 && !TestCheckerAgainstWhiteKing(child))
            nPrimary += CheckSquareKingTerm(node, child, nTo, c, settings.m_nWhiteOfficers);
        // With Black well ahead in material, a check (or a man that now hits a White piece) from a
        // square no White pawn attacks and White cannot simply take comes first.
        if (!settings.m_bLight && settings.m_bBlackAhead && (c != 255 || BlackManAttacksWhitePiece(child, nTo)) &&
            !IsSquareAttackedByWhitePawn(child, FileOf(nTo), RankOf(nTo)) &&
            (!IsAttackedByWhite(child, FileOf(nTo), RankOf(nTo)) ||
             IsAttackedByBlackExceptKing(child, FileOf(nTo), RankOf(nTo))))
            nPrimary -= 5;
        if (!settings.m_bLight && !settings.m_bReduced && WhiteKingHasForkingFlight(child)) nPrimary += 2;
    }
}

}  // namespace tarnwick
