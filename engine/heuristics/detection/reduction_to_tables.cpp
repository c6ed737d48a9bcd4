/*
 * Strips far Black pawns from a White-to-move node and asks the endgame tables whether White can
 * still mate in the smaller position. TryReduceToGlobRegPosition edits the board and pawn count in
 * place, passes a chain of exits, then probes. Only when the tables report no mate and a removed
 * pawn had a free push does it turn to CanWhiteStalemateInOne. That test tries captures and the
 * output of GenerateWhitePinningMoves, or else the whole move list, and lets Stalemates judge each
 * move on its own copy.
 */
#include "engine/heuristics/detection/reduction_to_tables.h"

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/heuristic_flags.h"
#include "engine/patterns/frozen_men.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/node_mobility.h"
#include "engine/search/node/white_moves_to_square.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_probe.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

constexpr std::uint16_t kTraitsRegister = 0x800;

// A square is on no line with itself. From a1 to c3 both differences are 2, so the diagonal test
// holds, while the straight test needs one of them to be zero and fails.
[[nodiscard]] bool OnLine(int a, int b, bool bDiagonal) noexcept {
    const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
    if (a == b) return false;
    return bDiagonal ? Abs(df) == Abs(dr) : (df == 0 || dr == 0);
}

// The first man beyond nSq on the line from nFrom through nSq (255: none).
[[nodiscard]] int FirstBeyond(const std::uint8_t* pBoard, int nFrom, int nSq) noexcept {
    // The step is the sign of each difference, so the two squares must differ and share a rank,
    // file or diagonal. Men between nFrom and nSq are not looked at. From e8 through b5 the step
    // is -1, -1, and a4 is the first square examined.
    const int sf = Sign(FileOf(nSq) - FileOf(nFrom)), sr = Sign(RankOf(nSq) - RankOf(nFrom));
    for (int f = FileOf(nSq) + sf, r = RankOf(nSq) + sr; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += sf, r += sr)
        if (pBoard[SquareOf(f, r)] != EMPTY) return SquareOf(f, r);
    return 255;
}

[[nodiscard]] bool IsLineSlider(std::uint8_t c, bool bWhite, bool bDiagonal) noexcept {
    if (bWhite) return bDiagonal ? (c == WHITE_BISHOP || c == WHITE_QUEEN) : (c == WHITE_ROOK || c == WHITE_QUEEN);
    return bDiagonal ? (c == BLACK_BISHOP || c == BLACK_QUEEN) : (c == BLACK_ROOK || c == BLACK_QUEEN);
}

// The stalemate try: the move made on a copy, Black not in check and without a legal move.
[[nodiscard]] bool Stalemates(TChessboard& node, const TMove& move) {
    TChessboard child;
    CopyChild(child, node);
    TMove m = move;
    if (MakeWhiteMove(child, m) == 0 || child.IsBlackInCheck()) return false;
    TMove aMoves[kMaxMovesPerNode];
    int n = 0;
    // Another man is generated only while 28 entries are left, which is room for the 27 moves a
    // queen can have at most.
    for (int s = 0; s < 64 && n + 28 <= int(kMaxMovesPerNode); ++s)
        if (IsBlackMan(child.m_board[s])) n += GenerateBlackManMoves(child, s, aMoves + n);
    // When the one-colour state is set, a king move from and to its own square joins the list. If
    // the filter keeps it, the count is not zero and the position is no stalemate.
    if (child.OneColorPlayState() != 0 && n < int(kMaxMovesPerNode)) aMoves[n++] = MakeMove(child.BlackKingSquare(), child.BlackKingSquare());
    return FilterLegalBlackMoves(child, aMoves, std::uint8_t(n)) == 0;
}

}  // namespace

// The moves are candidates only. Whether White may play them is settled later, when Stalemates
// drops a move that MakeWhiteMove refuses.
int GenerateWhitePinningMoves(TChessboard& node, TMove* pOut, int f, int r) {
    const int s = SquareOf(f, r), K = node.BlackKingSquare();
    const std::uint8_t ucMan = node.m_board[s];
    int n = 0;
    // The 32 entries held back take what is added after a limit check: two promotions in a step of
    // the line walk and up to two castlings at the end.
    const int nCap = int(kMaxMovesPerNode) - 32;
    auto lineCase = [&](bool bDiagonal) {
        const std::uint8_t ucPromotion = bDiagonal ? FIG_BISHOP : FIG_ROOK;
        const int sf = Sign(FileOf(s) - FileOf(K)), sr = Sign(RankOf(s) - RankOf(K));
        // Walks from the man away from its king. An empty square is a place to pin from, and the
        // first man met ends the walk: a Black one can be captured there, a White one can only
        // step aside.
        for (int xf = f + sf, xr = r + sr; xf >= 0 && xf <= 7 && xr >= 0 && xr <= 7 && n < nCap; xf += sf, xr += sr) {
            const int x = SquareOf(xf, xr);
            const std::uint8_t c = node.m_board[x];
            if (IsWhiteMan(c)) {
                // A man in front of a White slider of the line uncovers it by leaving the line.
                const int b = FirstBeyond(node.m_board, s, x);
                if (b < 64 && IsLineSlider(node.m_board[b], true, bDiagonal)) {
                    TMove aMoves[kMaxMovesPerNode];
                    const std::uint8_t m = GenerateWhiteManMoves(node, x, aMoves);
                    for (std::uint8_t i = 0; i < m && n < nCap; ++i) {
                        const int t = aMoves[i].m_to;
                        // The products are equal when t is still on the king's line. With the king
                        // on e8, the man on e6 and a White knight on e4 the step is 0, -1, so a
                        // move stays only if it ends on the e-file.
                        const bool bStays = (FileOf(t) - FileOf(K)) * sr == (RankOf(t) - RankOf(K)) * sf &&
                                            (bDiagonal ? Abs(FileOf(t) - FileOf(K)) == Abs(RankOf(t) - RankOf(K)) : true);
                        if (!bStays) pOut[n++] = aMoves[i];
                    }
                }
                return;
            }
            // The new man has to slide along this line to pin, so only a queen and the rook or
            // bishop that fits the line are offered.
            if (xr == 7 && c == EMPTY && node.m_board[x - 8] == WHITE_PAWN) {
                pOut[n++] = MakeMove(x - 8, x, FIG_QUEEN);
                pOut[n++] = MakeMove(x - 8, x, ucPromotion);
            }
            for (int q = 0; q < 64 && n < nCap; ++q) {
                const std::uint8_t w = node.m_board[q];
                if (!IsLineSlider(w, true, bDiagonal) && !(w == WHITE_QUEEN)) continue;
                const bool bDiag = OnLine(q, x, true), bOrth = OnLine(q, x, false);
                // A queen may reach x along any line, while a rook or bishop must reach it along
                // its own kind of line.
                const bool bReach = (w == WHITE_QUEEN && (bDiag || bOrth)) || (w != WHITE_QUEEN && (bDiagonal ? bDiag : bOrth));
                if (bReach && geom::IsClear(node.m_board, q, x)) pOut[n++] = MakeMove(q, x);
            }
            if (c != EMPTY) return;
        }
    };
    const bool bDiagonalLine = OnLine(s, K, true);
    const bool bStraightLine = OnLine(s, K, false);
    // A Black bishop or queen could still move along a diagonal pin, so the pin would not take its
    // moves away. The squares up to the king must be empty, or the man would not be the one
    // pinned. The straight case below follows the same rule with rook and queen.
    if (bDiagonalLine && ucMan != BLACK_BISHOP && ucMan != BLACK_QUEEN && node.m_nWhiteQueens + node.m_nWhiteBishops > 0 &&
        geom::IsClear(node.m_board, s, K))
        lineCase(true);
    if (bStraightLine && ucMan != BLACK_ROOK && ucMan != BLACK_QUEEN && node.m_nWhiteQueens + node.m_nWhiteRooks > 0 &&
        geom::IsClear(node.m_board, s, K)) {
        // A pawn on its king's file is held only when it can do nothing but take.
        bool bPawnHeld = true;
        if ((ucMan & ~FIG_MARKED) == BLACK_PAWN && f == FileOf(K)) {
            bool bTakes = false;
            for (const int df : {-1, 1})
                if (f + df >= 0 && f + df <= 7 && r > 0 && IsWhiteMan(node.m_board[SquareOf(f + df, r - 1)])) bTakes = true;
            // A pin on the file stops captures but not the push, so the square below must be
            // occupied and a White man must stand where the pawn could take.
            bPawnHeld = r > 0 && node.m_board[s - 8] != EMPTY && bTakes;
        }
        if (bPawnHeld) lineCase(false);
    }
    // Castling whose rook pins the man.
    const int W = node.WhiteKingSquare();
    // Square 4 is e1. Castling out of check is not allowed, and crossFree tests the square the
    // king passes and the one it reaches: d1 and c1, or f1 and g1.
    if (W == 4 && !node.IsWhiteInCheck()) {
        auto right = [&](int nRook) { return node.m_board[nRook] == WHITE_ROOK && AreKingAndRookUnmovedOnLine(node, 4, nRook); };
        auto crossFree = [&](int a, int b) { return !IsAttackedByBlack(node, FileOf(a), RankOf(a)) && !IsAttackedByBlack(node, FileOf(b), RankOf(b)); };
        const bool bQueenSide = right(0) && crossFree(3, 2);
        const bool bKingSide = right(7) && crossFree(5, 6);
        const bool bNotPawn = (ucMan & ~FIG_MARKED) != BLACK_PAWN;
        // With man and king both on the first rank, each available castling is offered without a
        // look at the line between them; the stalemate try decides.
        if (r == 0 && RankOf(K) == 0) {
            if (bQueenSide) pOut[n++] = MakeMove(4, 2);
            if (bKingSide) pOut[n++] = MakeMove(4, 6);
        } else if (f == 3 && FileOf(K) == 3 && RankOf(K) > r && bNotPawn && bQueenSide && geom::IsClear(node.m_board, 3, s)) {
            // The rook lands on d1, so it can pin only a man on the d-file with the king above it
            // and nothing between d1 and the man. A pawn is left out because it could still push.
            pOut[n++] = MakeMove(4, 2);
        } else if (f == 5 && FileOf(K) == 5 && RankOf(K) > r && bNotPawn && bKingSide && geom::IsClear(node.m_board, 5, s)) {
            pOut[n++] = MakeMove(4, 6);
        }
    }
    return n;
}

bool CanWhiteStalemateInOne(TChessboard& node) {
    TSquareList free;
    // Once Black has an officer, pawns are listed too. Pinned men and knights without a move are
    // left out, and if nothing remains the function falls through to the full White move list.
    if (BlackOfficers(node) > 0) {
        for (int s = 0; s < 64; ++s) {
            const std::uint8_t c = node.m_board[s];
            if (!IsBlackMan(c) || c == BLACK_KING) continue;
            if (IsBlackManPinned(node, FileOf(s), RankOf(s))) continue;
            if (c == BLACK_KNIGHT && !CanBlackKnightMove(node, FileOf(s), RankOf(s))) continue;
            (void)free.Add(std::uint8_t(s));
        }
    }
    TMove aMoves[kMaxMovesPerNode];
    if (free.m_count > 0) {
        int n = 0;
        if (BlackOfficers(node) == 1) {
            n = GenerateWhitePawnMovesOntoSquare(node, free.m_squares[0], aMoves);
        } else {
            for (int s = 0; s < 64 && n + kMaxCapturesPerMan <= int(kMaxMovesPerNode); ++s)
                if (IsWhiteMan(node.m_board[s])) n += GenerateWhitePieceCaptures(node, s, aMoves + n);
        }
        for (int i = 0; i < n; ++i)
            if (Stalemates(node, aMoves[i])) return true;
        const int K = node.BlackKingSquare();
        for (std::uint8_t j = 0; j < free.m_count; ++j) {
            const int s = free.m_squares[j];
            const std::uint8_t c = node.m_board[s];
            // These are the exclusions GenerateWhitePinningMoves makes itself, tested here to skip
            // men that a pin would not hold.
            const bool bStraight = OnLine(s, K, false) && c != BLACK_ROOK && c != BLACK_QUEEN && node.m_nWhiteQueens + node.m_nWhiteRooks > 0;
            const bool bDiagonal = OnLine(s, K, true) && c != BLACK_BISHOP && c != BLACK_QUEEN && node.m_nWhiteQueens + node.m_nWhiteBishops > 0;
            if (!bStraight && !bDiagonal) continue;
            const int m = GenerateWhitePinningMoves(node, aMoves, FileOf(s), RankOf(s));
            for (int i = 0; i < m; ++i)
                if (Stalemates(node, aMoves[i])) return true;
        }
        // While Black has a free man no other White move is tried, so false means only that none
        // of these candidates stalemates.
        return false;
    }
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    for (std::uint8_t i = 0; i < n; ++i)
        if (Stalemates(node, aMoves[i])) return true;
    return false;
}

bool TryReduceToGlobRegPosition(TChessboard& node) {
    // 1.
    if (node.m_nWhitePawns != 0 || node.m_nBlackPawns == 0 || node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens == 0)
        return false;
    // 2. The far Black pawns that shield no line to either king come off.
    const int K = node.BlackKingSquare(), W = node.WhiteKingSquare();
    TSquareList removed;
    bool bFreePawn = false;
    // Pawns come off as they are met, so later ones are judged on the thinned board. With the
    // Black king on h8, pawns on d4 and e5 and a White bishop on b2, d4 sees the bishop and stays;
    // e5 then sees only d4 and may go, and the diagonal remains shut.
    for (int s = 0; s < 64; ++s) {
        // The mark bit is masked off so that a marked pawn is treated like any other.
        if ((node.m_board[s] & ~FIG_MARKED) != BLACK_PAWN) continue;
        if (KingDistance(s, K) <= 2 || FileOf(s) == FileOf(K)) continue;
        if (RankOf(s) == RankOf(K) && FileOf(s) != 0 && FileOf(s) != 7) continue;
        const bool bKingRank = RankOf(s) == RankOf(K), bKingDiag = OnLine(s, K, true);
        if (bKingRank || bKingDiag) {
            const int b = FirstBeyond(node.m_board, K, s);
            if (b < 64 && IsLineSlider(node.m_board[b], true, bKingDiag && !bKingRank)) continue;
        }
        if (OnLine(s, W, false) || OnLine(s, W, true)) {
            const int b = FirstBeyond(node.m_board, W, s);
            if (b < 64 && IsLineSlider(node.m_board[b], false, OnLine(s, W, true))) continue;
        }
        node.m_board[s] = EMPTY;
        --node.m_nBlackPawns;
        (void)removed.Add(std::uint8_t(s));
        // A square below that is empty only because its own pawn was just removed does not count
        // as a free push. With pawns on a4 and a5, a4 goes first, and a5 finds a4 in the removed
        // list.
        if (s >= 8 && node.m_board[s - 8] == EMPTY && !removed.Contains(std::uint8_t(s - 8))) bFreePawn = true;
    }
    // 3.
    if (removed.m_count == 0) return false;
    // From here to the probe each exit clears the traits bit. The two exits above leave it as it
    // came in.
    auto fail = [&node]() {
        node.m_shPositionTraits &= std::uint16_t(~kTraitsRegister);
        return false;
    };
    // 4.
    const int nMen = WhiteOfficers(node) + BlackOfficers(node) + node.m_nWhitePawns + node.m_nBlackPawns;
    if (nMen == 0) return fail();
    const bool bRoot = node.m_nMoves == node.m_nRootMoves;
    const TChessboard* pParent = node.m_pParent;
    const TMove& last = node.m_lastMove;
    // The node's own board already shows the man that arrived, so the parent's board has to tell
    // whether the target square was occupied. A move with equal squares is no capture.
    const bool bCapture = pParent && last.m_from != last.m_to && last.m_to < 64 && pParent->m_board[last.m_to] != EMPTY;
    // 5. Many men: only after a capture or a promotion, with Black's men frozen.
    if (nMen > 5 && !(node.Heur & SH_SINGLEQUEENMATE)) {
        if (!bRoot && !bCapture && (last.m_promotion & MOVE_PROMOTION_MASK) == 0) return fail();
        bool bFrozen = false;
        if (node.m_nMoves > 7 && BlackOfficers(node) >= 2 && node.m_nWhiteQueens == 1) {
            for (int q = 0; q < 64; ++q) {
                if (node.m_board[q] != WHITE_QUEEN) continue;
                // The queen is lifted off, in board and count, to ask whether Black is frozen
                // without her help. Both must be restored before the tests and the table probe
                // that follow.
                node.m_board[q] = EMPTY;
                --node.m_nWhiteQueens;
                bFrozen = AreBlackPiecesBlocked(node) && IsWhiteFrozenByBlackPawns(node);
                ++node.m_nWhiteQueens;
                node.m_board[q] = WHITE_QUEEN;
                break;
            }
        }
        if (!bFrozen && !IsNoMovePosition(node, 1)) return fail();
    }
    // 6.
    if (!bRoot) {
        if (node.m_nWhiteQueens == 0) return fail();
        if (bCapture && node.m_pSearchData) {
            const TSearchStatePlain& td = ThreadState(node);
            if (td.m_aucFrozenMen1.Contains(last.m_to) && !td.m_aucFrozenMen2.Contains(last.m_to)) return fail();
        }
    }
    // 7.-10. The tables of the reduced material.
    if (!TableProbesEnabled(node) || (node.m_nMoves & 1) == 0) return fail();
    // The bit stays set whatever the verdict. The number of plies left is odd here; with 5 left
    // the tables are asked about 7.
    node.m_shPositionTraits |= kTraitsRegister;
    const int nVerdict = ProbeTablesForWhite(node, node.m_nMoves + 2);
    if (nVerdict != 0) return false;
    // With the removed pawn on the board Black could still push it, so a stalemate of the reduced
    // position would not be one in the real game. The verdict is then not used.
    return !(bFreePawn && CanWhiteStalemateInOne(node));
}

}  // namespace tarnwick
