// SH_ASSERTBLACKKINGSURROUNDED, normal form: the Black king may not gain more room than White's
// force can take away again, unless the position excuses it.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/king_zone_reach.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "core/safe_moves.h"
#include "core/types.h"
#include "engine/heuristics/probes/forced_mate_choice.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/node/node_flights.h"
#include "engine/state/move_lists.h"
#include "engine/search/node/node_checks.h"
#include "engine/search/node/node_threat.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Leaves out the king and the pawns, so White with pawns alone comes to 0 and the limits of three
// or four pieces in the tests below mean pieces besides the king.
int WhitePieceCount(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

// The node whose last move is m_k (k = 1: the node itself), or null.
const TChessboard* NodeOfMove(const TChessboard& b, int k) noexcept {
    const TChessboard* p = &b;
    // Climbs k - 1 parents: k = 2 gives the parent, whose last move is the one before the node's
    // own. A line that is too short ends in null instead of running past its start.
    for (int i = 1; i < k && p; ++i) p = p->m_pParent;
    return p;
}

// The man m_k took: what stood on its target square before it (EMPTY when none, after a pass or
// beyond the line's start).
std::uint8_t TakenByMove(const TChessboard& b, int k) noexcept {
    const TChessboard* p = NodeOfMove(b, k);
    if (!p || !p->m_pParent || p->m_lastMove.IsPass()) return EMPTY;
    // Read from the parent's board, since the node's own board already shows the man that moved
    // there. An en passant capture comes out as EMPTY, because the pawn taken did not stand on the
    // target square; the callers then treat that move as quiet.
    return p->m_pParent->m_board[p->m_lastMove.m_to & 63];
}

bool IsRookOrQueen(std::uint8_t c) noexcept { return c != EMPTY && (PieceKind(c) == FIG_ROOK || PieceKind(c) == FIG_QUEEN); }
bool IsPiece(std::uint8_t c) noexcept { return c != EMPTY && PieceKind(c) >= FIG_BISHOP; }

// The queens White has, the cached one alone while the cache is valid.
template <class F>
bool AnyWhiteQueen(const TChessboard& b, F&& fn) {
    // The cache names a single square, so it is used only with exactly one queen; with two or more
    // the others would be missed, and the whole board is scanned instead.
    if (b.m_bWhitePieceSquaresValid && b.m_nWhiteQueens == 1 && b.m_whiteQueenSquare < 64)
        return fn(int(b.m_whiteQueenSquare));
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_QUEEN && fn(s)) return true;
    return false;
}

// The queen on q may take on t: a free line, and a pin to the White king only along that line.
bool QueenTakesSafely(TChessboard& b, int q, int t) {
    if (!geom::SharesLine(q, t) || !geom::IsClear(b.m_board, q, t)) return false;
    const int wk = b.WhiteKingSquare();
    // A pinned queen may still take along the pin: with the king on e1 and the queen on e3, a man
    // on e8 lies in the same direction from the king and may be taken, while one on h6 may not.
    if (IsPinnedToWhiteKing(b, FileOf(q), RankOf(q)) &&
        !(geom::SharesLine(wk, t) && geom::StepTowards(wk, q) == geom::StepTowards(wk, t)))
        return false;
    // The queen is left out of the guard test because she will have moved: a Black rook or bishop
    // standing behind her on the same line guards t once her square is empty.
    return !CanBlackCaptureWithManRemoved(b, FileOf(t), RankOf(t), q);
}

// Plays each Black reply and asks whether White still threatens to promote after it. One reply
// that ends the threat decides. The child must not be the stack node of its own ply count, since
// it is copied into that node in each round.
bool EveryBlackReplyKeepsPromotionThreat(TChessboard& child) {
    std::array<TMove, kMoveListCapacity> aReplies;
    int n = GenerateAllBlackReplies(child, aReplies.data());
    if (!child.IsBlackInCheck() && child.OneColorPlayState() != 0) {
        const std::uint8_t k = std::uint8_t(child.BlackKingSquare());
        // When Black is not in check and one-sided play is on, standing still is tried as one more
        // reply, written as a king move to its own square.
        aReplies[std::size_t(n++)] = TMove{k, k, 0, 0};
    }
    bool bMade = false;
    TChessboard& reply = child.m_pSearchData->StackNode(child.m_nMoves);
    for (int i = 0; i < n; ++i) {
        CopyChild(reply, child);
        TMove r = aReplies[std::size_t(i)];
        const std::int8_t v = MakeBlackMove(reply, r, 0);
        if (v == MAKE_REFUSED) continue;
        // A refused move is no reply and is skipped, but a hopeless one counts as a reply that
        // breaks the threat.
        if (v == MAKE_HOPELESS || !HasWhitePromotionThreat(reply)) return false;
        bMade = true;
    }
    // False when no reply could be made at all, so a child in which Black is mated or stalemated
    // is not accepted here.
    return bMade;
}

// The White man on nSq stands near the Black king by its kind: a pawn below the king within two
// steps; a piece bearing on the king's zone.
bool IsWhiteManInBlackKingZone(const TChessboard& b, int nSq) noexcept {
    const int k = b.BlackKingSquare();
    // White pawns move up the board, so one level with the king or above it no longer bears on
    // him. With the king on g8, pawns on g6 and e6 count (two steps), one on d6 does not.
    if (b.m_board[nSq] == WHITE_PAWN) return RankOf(nSq) < RankOf(k) && KingDistance(nSq, k) <= 2;
    return PieceControlsBlackKingZone(b, nSq);
}

// Taking from c to t opens a line of a White rook, bishop or queen onto the Black king.
bool UncoversCheck(TChessboard& b, int c, int t) noexcept {
    const int bk = b.BlackKingSquare();
    // En passant empties two squares at once, the taker's and the taken pawn's, so the single-line
    // test below would not be enough.
    if (b.m_board[c] == WHITE_PAWN && FileOf(t) != FileOf(c) && b.m_board[t] == EMPTY)
        return EnPassantGivesDiscoveredCheck(b, c, t);
    if (!geom::SharesLine(c, bk) || !geom::IsClear(b.m_board, c, bk)) return false;
    const int nDf = (FileOf(c) > FileOf(bk)) - (FileOf(c) < FileOf(bk));
    const int nDr = (RankOf(c) > RankOf(bk)) - (RankOf(c) < RankOf(bk));
    // The ray starts at c and runs on away from the Black king; only the first man behind c can
    // give the check, as it hides whatever stands further back.
    const int nBehind = geom::FirstManOnRay(b.m_board, c, nDf, nDr);
    if (nBehind < 0) return false;
    if (geom::SharesFileOrRank(c, bk)) {
        if ((b.m_board[nBehind] & 0x48) != 0x48 || !IsWhiteMan(b.m_board[nBehind])) return false;
        // Moving along the line keeps it shut. With the king on e8, a knight on e4 and a rook on
        // e1, taking on f6 opens the file; a man that stays on the e-file would still block it.
        return FileOf(c) == FileOf(bk) ? FileOf(t) != FileOf(c) : RankOf(t) != RankOf(c);
    }
    if ((b.m_board[nBehind] & 0x44) != 0x44 || !IsWhiteMan(b.m_board[nBehind])) return false;
    // A square on a diagonal with both c and the king can only lie on their common diagonal,
    // because the crossing diagonals through two of its squares are parallel and never meet.
    return !(geom::SharesDiagonal(t, c) && geom::SharesDiagonal(t, bk));
}

}  // namespace

// Writes the squares of the White men that can take on (f, r) without being lost there, and
// returns how many. Men are lifted from the board during the tests and put back before each
// return. The caller's array needs room beyond kAttackerListCapacity for the king and en passant
// takers.
int ListSafeWhiteTakers(TChessboard& b, int f, int r, std::uint8_t* pOut) noexcept {
    const int s = SquareOf(f, r), wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
    auto KingMayTake = [&] {
        if (KingDistance(wk, s) != 1) return false;
        // The king is lifted so that he does not hide a guard behind himself: on e2, taking on e1,
        // with a Black rook on e8, the rook reaches e1 only once e2 is empty.
        b.m_board[wk] = EMPTY;
        const bool bGuarded = IsAttackedByBlack(b, f, r);
        b.m_board[wk] = WHITE_KING;
        return !bGuarded;
    };
    // White is in check from another square, so a man other than the king taking on s would leave
    // the check standing. Only the king can take and get out of it at once.
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != s) {
        if (!KingMayTake()) return 0;
        pOut[0] = std::uint8_t(wk);
        return 1;
    }
    std::uint8_t aList[kAttackerListCapacity];
    int n = ListWhiteAttackersNoKing(b, f, r, aList);
    for (int i = 0; i < n; ++i) pOut[i] = std::uint8_t(aList[i] & ATTACKER_SQUARE_MASK);
    if (KingMayTake()) pOut[n++] = std::uint8_t(wk);
    const TMove& last = b.m_lastMove;
    // En passant takers do not attack s and have to be added by hand. After d7-d5 the pawn stands
    // on 35 and came from 51 = 35 + 16; White pawns on c5 and e5 may take it, landing on d6, if
    // that does not expose their king.
    if (b.m_board[s] == BLACK_PAWN && r == 4 && b.m_pParent && !last.IsPass() && last.m_to == s && last.m_from == s + 16 &&
        b.WhiteToMove()) {
        for (const int df : {-1, 1}) {
            const int c = SquareOf(f + df, 4);
            if (f + df < 0 || f + df > 7 || b.m_board[c] != WHITE_PAWN) continue;
            const TMove ep = MakeMove(c, SquareOf(f, 5));
            if (!IsWhiteMoveExposingKing(b, &ep)) pOut[n++] = std::uint8_t(c);
        }
    }
    // The list is filtered in place: nKept never passes i, so no entry is overwritten before it
    // has been read.
    int nKept = 0;
    for (int i = 0; i < n; ++i) {
        const int c = pOut[i];
        const std::uint8_t x = b.m_board[c];
        // A pawn on the same rank as its target can only be an en passant taker, so it lands one
        // rank higher. The tests below must look at that landing square, not at the pawn taken.
        const int t = x == WHITE_PAWN && RankOf(c) == r ? SquareOf(f, r + 1) : s;
        if (UncoversCheck(b, c, t)) {
            // The check must be answered: only the king can take back, on a square White leaves
            // unguarded. Kept when it cannot.
            b.m_board[c] = EMPTY;
            const bool bKingTakes = KingDistance(bk, t) == 1 && !IsAttackedByWhiteScan(b, FileOf(t), RankOf(t));
            b.m_board[c] = x;
            if (!bKingTakes) pOut[nKept++] = std::uint8_t(c);
            continue;
        }
        // The board is set as after the capture as far as guards go: the taker is gone from c,
        // opening lines through it, and in an en passant capture the taken pawn is gone too. Both
        // are put back before the result is used.
        b.m_board[c] = EMPTY;
        const std::uint8_t ucTaken = t != s ? b.m_board[s] : EMPTY;
        if (t != s) b.m_board[s] = EMPTY;
        std::uint8_t ucEntry = 0;
        const bool bRetake = FindBlackAttackerNoKing(b, FileOf(t), RankOf(t), &ucEntry);
        if (t != s) b.m_board[s] = ucTaken;
        b.m_board[c] = x;
        if (bRetake) continue;
        if (KingDistance(bk, t) > 1) {
            pOut[nKept++] = std::uint8_t(c);
            continue;
        }
        // Only the Black king is left to take back. He may not if a second White man guards t; the
        // taker is on its square again and counts as one, hence two attackers are asked for.
        std::uint8_t aTakers[kAttackerListCapacity];
        if (ListWhiteAttackers(b, FileOf(t), RankOf(t), aTakers) >= 2) pOut[nKept++] = std::uint8_t(c);
    }
    return nKept;
}

bool HasMatchingWhiteRecapture(TChessboard& b) noexcept {
    if (b.IsWhiteInCheck() || !b.m_pParent || b.m_lastMove.IsPass()) return false;
    const TChessboard& p = *b.m_pParent;
    const int t = b.m_lastMove.m_to & 63;
    const std::uint8_t ucLost = p.m_board[t];
    // The lost man is judged on the parent's board, where it still stood. If it did not bear on
    // the Black king, taking back restores nothing and the excuse is not given.
    if (!IsWhiteMan(ucLost) || !IsWhiteManInBlackKingZone(p, t)) return false;
    std::uint8_t aTakers[kAttackerListCapacity + 2];
    const int n = ListSafeWhiteTakers(b, FileOf(t), RankOf(t), aTakers);
    for (int i = 0; i < n; ++i) {
        const int c = aTakers[i];
        const std::uint8_t x = b.m_board[c];
        // A pawn on the seventh rank lands on the eighth when it takes, so it promotes and makes
        // up for a man of any kind.
        if (x == WHITE_PAWN && RankOf(c) == 6) return true;
        // The new man has to cover what the lost one did from that square: a queen replaces all
        // but a knight, a bishop also replaces a pawn, and a rook replaces only a rook. A
        // recapture by the king never matches.
        switch (ucLost) {
        case WHITE_PAWN: if (x == WHITE_PAWN || x == WHITE_BISHOP || x == WHITE_QUEEN) return true; break;
        case WHITE_BISHOP: if (x == WHITE_BISHOP || x == WHITE_QUEEN) return true; break;
        case WHITE_ROOK: if (x == WHITE_ROOK || x == WHITE_QUEEN) return true; break;
        case WHITE_QUEEN: if (x == WHITE_QUEEN) return true; break;
        case WHITE_KNIGHT: if (x == WHITE_KNIGHT) return true; break;
        default: break;
        }
    }
    return false;
}

int ListWhiteKingStepsInDiagonalOpposition(TChessboard& b, int* pOut) noexcept {
    const int wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
    if (!geom::SharesDiagonal(wk, bk) || !geom::IsClear(b.m_board, wk, bk)) return 0;
    const int nDf = (FileOf(bk) > FileOf(wk)) - (FileOf(bk) < FileOf(wk));
    const int nDr = (RankOf(bk) > RankOf(wk)) - (RankOf(bk) < RankOf(wk));
    const int nBehind = geom::FirstManOnRay(b.m_board, bk, nDf, nDr);
    if (nBehind < 0 || (b.m_board[nBehind] != WHITE_BISHOP && b.m_board[nBehind] != WHITE_QUEEN)) return 0;
    int n = 0;
    // The king is off the board while his steps are tested, so that a square behind him on a Black
    // line does not look free.
    b.m_board[wk] = EMPTY;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            // Both steps along the common diagonal are left out, which leaves at most six squares
            // for the caller's array. Squares with Black men stay in as captures.
            if ((df == 0 && dr == 0) || (df == nDf && dr == nDr) || (df == -nDf && dr == -nDr)) continue;
            const int f = FileOf(wk) + df, r = RankOf(wk) + dr;
            if (!IsFileRankOnBoard(f, r) || IsWhiteMan(b.m_board[SquareOf(f, r)])) continue;
            if (!IsAttackedByBlack(b, f, r)) pOut[n++] = SquareOf(f, r);
        }
    b.m_board[wk] = WHITE_KING;
    return n;
}

// Counts pairs of guard and square, not pieces: one rook guarding three squares around the king
// adds three. The king and the pawns add nothing, so 0 means that no Black piece helps to guard
// the squares around him.
int CountBlackPieceGuardsNearKing(const TChessboard& b) noexcept {
    const int k = b.BlackKingSquare();
    std::uint8_t aList[kAttackerListCapacity];
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(k) + df, r = RankOf(k) + dr;
            if ((df == 0 && dr == 0) || !IsFileRankOnBoard(f, r)) continue;
            const int m = ListBlackAttackersNoKing(b, f, r, aList);
            for (int i = 0; i < m; ++i)
                if (!IsBlackPawn(b.m_board[aList[i] & ATTACKER_SQUARE_MASK])) ++n;
        }
    return n;
}

int FindSafeQueenCaptureNearKing(TChessboard& b) noexcept {
    if (b.m_nWhiteQueens == 0) return 255;
    const int bk = b.BlackKingSquare();
    if (!b.IsWhiteInCheck()) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if (df == 0 && dr == 0) continue;
                // The first man on a ray from the king has nothing between, at whatever distance
                // it stands. A queen that takes it therefore also gives check from its square.
                const int t = geom::FirstManOnRay(b.m_board, bk, df, dr);
                if (t < 0 || !IsBlackMan(b.m_board[t])) continue;
                if (AnyWhiteQueen(b, [&](int q) { return QueenTakesSafely(b, q, t); })) return t;
            }
        return 255;
    }
    const int c = b.m_cWhiteKingCheck;
    // 64 or more is no board square: there is no single checking man for the queen to take.
    if (c >= 64) return 255;
    const bool bFound = AnyWhiteQueen(b, [&](int q) {
        return geom::SharesLine(q, bk) && geom::IsClear(b.m_board, q, bk) && QueenTakesSafely(b, q, c);
    });
    return bFound ? c : 255;
}

// Lists White's captures of the man on s, at most one for each attacker, so kAttackerListCapacity
// moves are enough room. When another man gives check, only an unguarded king capture is listed. A
// pawn that reaches the last rank is listed once, as a knight.
int GenerateWhiteCapturesOfMan(TChessboard& b, int s, TMove* pOut) noexcept {
    const int wk = b.WhiteKingSquare();
    const std::uint8_t ucS = std::uint8_t(s);
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != s) {
        if (KingDistance(wk, s) != 1) return 0;
        b.m_board[wk] = EMPTY;
        const bool bGuarded = IsAttackedByBlack(b, FileOf(s), RankOf(s));
        b.m_board[wk] = WHITE_KING;
        if (bGuarded) return 0;
        pOut[0] = TMove{std::uint8_t(wk), ucS, 0, 0};
        return 1;
    }
    std::uint8_t aList[kAttackerListCapacity];
    const int m = ListWhiteAttackers(b, FileOf(s), RankOf(s), aList);
    int n = 0;
    for (int i = 0; i < m; ++i) {
        const int a = aList[i] & ATTACKER_SQUARE_MASK;
        const std::uint8_t c = b.m_board[a];
        if (c == WHITE_KING) {
            // The king's capture is listed without a guard test of its own; the caller has to play
            // the move and drop it when it is refused.
            pOut[n++] = TMove{std::uint8_t(a), ucS, 0, 0};
            continue;
        }
        // A pinned man may take only in the pin's own direction from the king, which includes
        // taking the pinning man.
        if (geom::SharesLine(wk, a) && IsPinnedToWhiteKing(b, FileOf(a), RankOf(a)) &&
            !(geom::SharesLine(wk, s) && geom::StepTowards(wk, a) == geom::StepTowards(wk, s)))
            continue;
        const std::uint8_t ucPromotion = c == WHITE_PAWN && RankOf(s) == 7 ? FIG_KNIGHT : 0;
        pOut[n++] = TMove{std::uint8_t(a), ucS, ucPromotion, 0};
    }
    return n;
}

bool CanCaptureCheckerKeepingPromotionThreat(TChessboard& b, int nChecker) {
    bool bPawn = false;
    // Squares 48 to 55 are the seventh rank. Without a White pawn there the answer is no at once,
    // before any move is made.
    for (int s = 48; s < 64 && !bPawn; ++s) bPawn = b.m_board[s] == WHITE_PAWN;
    if (!bPawn || !b.m_pSearchData) return false;
    TMove aCaptures[kAttackerListCapacity];
    const int n = GenerateWhiteCapturesOfMan(b, nChecker, aCaptures);
    TChessboard& child = b.m_pSearchData->StackNode(b.m_nMoves);
    for (int i = 0; i < n; ++i) {
        CopyChild(child, b);
        TMove m = aCaptures[i];
        if (!MakeWhiteMove(child, m)) continue;
        // The capture may have used up the last pawn by promoting it, and then no threat is left
        // to keep.
        if (child.m_nWhitePawns == 0) continue;
        if (EveryBlackReplyKeepsPromotionThreat(child)) return true;
    }
    return false;
}

bool CanWhitePromoteSafelyOrJustPromoted(TChessboard& b) noexcept {
    // The node follows a Black move, so the parent's last move is White's. The queen count is
    // there because Black may just have taken the new queen; if White has no other, the promotion
    // excuses nothing.
    if (b.m_nWhiteQueens && b.m_pParent && !b.m_pParent->m_lastMove.IsPass() &&
        b.m_pParent->m_lastMove.PromotionKind() == FIG_QUEEN)
        return true;
    return CanWhitePawnPromoteAtOnce(b);
}

// Judges the position after a Black move. The tests run in order and the first that applies
// decides: Go lets the node through, Reject drops it, Pass reports a mate found. Odd moves back
// are Black's and even ones White's, so ucTaken1 is what Black just took and ucTaken2 what White
// took before that.
TBlockOutcome NormalSurroundedKingBlock(TChessboard& b) {
    const int nWhitePieces = WhitePieceCount(b), nBlackPieces = CountBlackPieces(b);
    const int wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
    const int nKings = KingDistance(wk, bk);
    const std::uint8_t ucTaken1 = TakenByMove(b, 1), ucTaken2 = TakenByMove(b, 2);

    // Positions with this trait are settled in this branch alone; none of the numbered tests below
    // is reached for them.
    if (b.m_shPositionTraits & 0x2) {
        if (b.m_shPositionTraits & 0x400) return TBlockOutcome::Go;
        const int nMode = (b.m_nWhiteQueens || b.m_nWhiteRooks) && nWhitePieces >= 3 ? 1 : 0;
        if (MinMovesToCoverBlackKingFlights(b, 3, nMode) <= 3) return TBlockOutcome::Go;
        if (IsRookOrQueen(ucTaken2)) return TBlockOutcome::Go;
        if (HasDoubleCheckLeavingFewFlights(b)) return TBlockOutcome::Go;
        return TBlockOutcome::Reject;
    }

    // 1. More escape squares than White's force allows.
    int k = 3;
    if (nBlackPieces == 0 && nWhitePieces >= 3) {
        const TChessboard* p = b.m_pParent;
        // More room is allowed against a king without pieces. With three White pieces, a capture
        // on White's last move and the kings three apart, k = 4 + 1 + 1 = 6 instead of 3.
        k = 4 + (ucTaken2 != EMPTY && p && !p->m_lastMove.IsPass() ? 1 : 0) + (nKings <= 3 ? 1 : 0);
    }
    // Three queens and nothing else get one more: 6 + 1 = 7 in the case above, or 3 + 1 = 4 while
    // Black still has a piece.
    if (b.m_nWhiteQueens > 2 && nWhitePieces < 5) ++k;
    // The flights White cannot take away in time, Black's defences of them counted.
    const int nEscapes = b.m_nWhiteQueens > 2 ? MinMovesToCoverBlackKingFlightsEdgeWeighted(b, k, -1)
                                              : MinMovesToCoverBlackKingFlights(b, k, -1);
    // k serves both as the limit of the count and as the bound here. Past this line the king is
    // known to have too much room, and each later test only looks for an excuse.
    if (nEscapes <= k) return TBlockOutcome::Go;
    // 2. The man that moved last is lost.
    const bool bQuiet = !b.m_lastMove.IsPass() && ucTaken1 == EMPTY;
    if (bQuiet && IsQuietMoveEnPrise(b)) return TBlockOutcome::Go;
    // 3. White just won heavy material, or promotes.
    if (!((b.m_shPositionTraits & 0x20) || nBlackPieces > 3 || (nWhitePieces == 1 && b.m_nWhiteQueens == 1))) {
        if (IsRookOrQueen(ucTaken2)) return TBlockOutcome::Go;
        // Moves 2 and 4 back are White's last two, so this asks for two captures of pieces in a
        // row; lesser pieces than a rook are enough then.
        if (IsPiece(ucTaken2) && IsPiece(TakenByMove(b, 4))) return TBlockOutcome::Go;
        if (CanWhitePromoteSafelyOrJustPromoted(b)) return TBlockOutcome::Go;
    }
    // 4. A capture with one ply left stands, or White takes back with a man of its kind.
    if (ucTaken1 != EMPTY && (b.m_nMoves <= 1 || HasMatchingWhiteRecapture(b))) return TBlockOutcome::Go;
    // 5. A lone king with little room two steps out.
    if (nBlackPieces == 0 && b.m_nBlackPawns == 0 && CountBlackKingRing2FreeSquares(b, true) <= 3) return TBlockOutcome::Go;
    // 7. A safe promotion.
    if (HasSafeWhitePromotion(b)) return TBlockOutcome::Go;
    // 8. The White king closes in by the diagonal opposition.
    if (nKings <= 3) {
        // Only a step that ends exactly two squares from the Black king counts.
        int aSteps[8];
        const int n = ListWhiteKingStepsInDiagonalOpposition(b, aSteps);
        for (int i = 0; i < n; ++i)
            if (KingDistance(aSteps[i], bk) == 2) return TBlockOutcome::Go;
    }
    // 9. The lone Black piece checks, and White takes it keeping its pawn's threat.
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck < 64 && nBlackPieces <= 1) {
        const int c = b.m_cWhiteKingCheck;
        int nFirst = 0;
        while (nFirst < 64 && !(IsBlackMan(b.m_board[nFirst]) && IsPiece(b.m_board[nFirst]))) ++nFirst;
        // With at most one Black piece on the board, the checking man must be that piece. A
        // checking pawn never matches, and a search that ran to 64 cannot equal c.
        if (nFirst == c) {
            bool bTakes = false;
            if (KingDistance(wk, c) == 1) {
                b.m_board[wk] = EMPTY;
                bTakes = !IsAttackedByBlack(b, FileOf(c), RankOf(c));
                b.m_board[wk] = WHITE_KING;
            }
            std::uint8_t ucEntry = 0;
            // Looks first for any man that could take the checker, so that the costlier test,
            // which plays out captures and replies, runs only when there is one.
            bTakes = bTakes || FindWhiteAttackerNoKing(b, FileOf(c), RankOf(c), &ucEntry);
            if (bTakes && CanCaptureCheckerKeepingPromotionThreat(b, c)) return TBlockOutcome::Go;
        }
    }
    // 10. The kings three apart: the White king steps up and boxes the Black king in.
    if (!(b.Heur & SH_SEASNAKE) && nKings == 3 && CanWhiteKingStepToBoxBlackKing(b)) return TBlockOutcome::Go;
    // 11. A queen that bears on the king's zone, or wins a man next to the king.
    enum class EQueen : std::uint8_t { None, False };
    EQueen eQ = EQueen::None;
    if (b.m_nMoves > 1 && nWhitePieces >= 2) {
        if (b.m_nWhiteQueens && AnyWhiteQueen(b, [&](int q) { return TestKingZoneWithPieceLifted(b, q); }))
            return TBlockOutcome::Go;
        eQ = EQueen::False;
        // One Black piece guarding a single square around its king is enough to rule this excuse
        // out, even if the queen could take without being retaken.
        if (b.m_nWhiteQueens && CountBlackPieceGuardsNearKing(b) == 0 && FindSafeQueenCaptureNearKing(b) != 255)
            return TBlockOutcome::Go;
    }
    // 12. A strong White force with a free queen.
    if (b.m_nWhiteQueens && nWhitePieces >= 4 && (b.m_nMoves <= 1 || WhiteQueenHasSafeMove(b))) return TBlockOutcome::Go;
    // 13. Black took a checking knight that had come from the king's side unguarded.
    if (ucTaken1 == WHITE_KNIGHT && b.m_pParent && b.m_pParent->m_pParent) {
        const TChessboard& p = *b.m_pParent;
        const TChessboard& g = *p.m_pParent;
        const bool bChecking = p.m_cBlackKingCheck == (b.m_lastMove.m_to & 63) || p.m_cBlackKingCheck == 64;
        const int nFrom = p.m_lastMove.m_from & 63;
        // Compared on g, the position before the knight moved. Example: Black king on e8, knight
        // d7-f6 with check, and Black takes on f6. If White did not guard d7, the knight was
        // hanging next to the king anyway and the node is let through.
        if (bChecking && !p.m_lastMove.IsPass() && KingDistance(nFrom, g.BlackKingSquare()) == 1 &&
            !IsAttackedByWhite(g, FileOf(nFrom), RankOf(nFrom)))
            return TBlockOutcome::Go;
    }
    // 14. A larger force.
    if (nWhitePieces > 2) {
        // With one ply left there is no time for the king to use his room, so three pieces are
        // enough.
        if (b.m_nMoves <= 1) return TBlockOutcome::Go;
        if (eQ == EQueen::None && b.m_nWhiteQueens) {
            int q = b.m_bWhitePieceSquaresValid && b.m_whiteQueenSquare < 64 ? int(b.m_whiteQueenSquare) : 0;
            while (q < 64 && b.m_board[q] != WHITE_QUEEN) ++q;
            if (q < 64 && TestKingZoneWithPieceLifted(b, q)) return TBlockOutcome::Go;
        }
    }
    // 15. Heavy pieces enough: a short mate by checks decides.
    if (b.m_nWhiteQueens + b.m_nWhiteRooks >= 3) return CastleTwoLadder(b) ? TBlockOutcome::Pass : TBlockOutcome::Reject;
    // 16. Only a queen just won back excuses the room.
    if (b.m_nWhiteQueens == 0 || b.m_nBlackQueens > 0) return TBlockOutcome::Reject;
    if (ucTaken2 != EMPTY && PieceKind(ucTaken2) == FIG_QUEEN) return TBlockOutcome::Go;
    const TChessboard* g = b.m_pParent ? b.m_pParent->m_pParent : nullptr;
    // g is the position before White's last move. If White was in check there, that move had to
    // answer it, so a queen taken one White move earlier, four moves back, still counts as just
    // won.
    if (!g || !g->IsWhiteInCheck()) return TBlockOutcome::Reject;
    const std::uint8_t ucTaken4 = TakenByMove(b, 4);
    if (ucTaken4 != EMPTY && PieceKind(ucTaken4) == FIG_QUEEN) return TBlockOutcome::Go;
    return TBlockOutcome::Reject;
}

}  // namespace tarnwick
