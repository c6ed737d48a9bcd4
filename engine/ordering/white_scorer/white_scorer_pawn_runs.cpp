/*
 * Judges, mostly by static tests, whether White pawns run to promotion and whether White can stop
 * Black pawns, and adds two tests over Black's replies. CanWhitePawnOutrunDefence is the centre:
 * it uses the bishop's distance map and the king's region, and the promotion, pawn-below and reply
 * tests build on it. CanWhiteStopBlackPawn tries the squares on a Black pawn's path with the reach
 * tests, which share IsLineOpenForWhite. The reply tests make Black's moves on prepared children,
 * while the king region empties a square of the caller's board and restores it.
 */
#include "engine/ordering/white_scorer/white_scorer_pawn_runs.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_reach.h"
#include "core/checking_moves.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/search/shortcuts/material_gain_searches.h"
#include "engine/search/node/node_black_men.h"
#include "engine/search/node/node_mobility.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/trapped_men.h"

namespace tarnwick {

namespace {

constexpr int kDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The man on nFrom may move to nTo along its pin line, or is not pinned.
[[nodiscard]] bool IsMoveFreeOfPin(const TChessboard& b, int nFrom, int nTo, bool bWhite) noexcept {
    const int f = nFrom & 7, r = nFrom >> 3;
    if (!(bWhite ? IsPinnedToWhiteKing(b, f, r) : IsPinnedToBlackKing(b, f, r))) return true;
    const int kf = bWhite ? b.m_cWhiteKingFile : b.m_cBlackKingFile;
    const int kr = bWhite ? b.m_cWhiteKingRank : b.m_cBlackKingRank;
    // A pinned man may still move along the line, up to and including the pinning piece: the
    // target must lie on the same side of the king, and the cross product must show one line. King
    // e1, rook e3, target e6: 0 * 5 == 2 * 0.
    const int df = f - kf, dr = r - kr, ef = (nTo & 7) - kf, er = (nTo >> 3) - kr;
    return Sign(df) == Sign(ef) && Sign(dr) == Sign(er) && df * er == dr * ef;
}

// The bishop on nBishop stands on a diagonal of nTarget with every square between empty.
[[nodiscard]] bool IsOpenDiagonal(const TChessboard& b, int nBishop, int nTarget) noexcept {
    const int df = (nTarget & 7) - (nBishop & 7), dr = (nTarget >> 3) - (nBishop >> 3);
    if (df == 0 || Abs(df) != Abs(dr)) return false;
    const int sf = Sign(df), sr = Sign(dr);
    for (int x = (nBishop & 7) + sf, y = (nBishop >> 3) + sr; x != (nTarget & 7); x += sf, y += sr)
        if (b.m_board[x + 8 * y] != EMPTY) return false;
    return true;
}

}  // namespace

// Counts bishop moves backwards from the targets in breadth-first order, so the first value
// written to a square is the least. The caller sets the targets to 0 and the squares to be filled
// to 255; a square that cannot be reached keeps 255. With h8 as target on an empty board, a1 gets
// 1 and c1 gets 2.
void FillBishopDistanceMap(const TChessboard& node, std::array<std::uint8_t, 64>& map) noexcept {
    std::array<std::uint8_t, 64> aQueue{};
    int nHead = 0, nTail = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (map[std::size_t(sq)] == 0) aQueue[std::size_t(nTail++)] = std::uint8_t(sq);
    while (nHead < nTail) {
        const int sq = aQueue[std::size_t(nHead++)];
        // Lines go on only from empty squares and from the targets themselves.
        if (map[std::size_t(sq)] != 0 && node.m_board[sq] != EMPTY) continue;
        const std::uint8_t ucNext = std::uint8_t(map[std::size_t(sq)] + 1);
        for (const auto& d : kDiagonals)
            for (int x = (sq & 7) + d[0], y = (sq >> 3) + d[1]; OnBoard(x, y); x += d[0], y += d[1]) {
                const int s = x + 8 * y;
                // Only unset squares are entered, so each is queued at most once and 64 places are
                // enough. An occupied square still gets its number, which lets a caller read the
                // distance at the bishop's own square.
                if (map[std::size_t(s)] == 255) {
                    map[std::size_t(s)] = ucNext;
                    aQueue[std::size_t(nTail++)] = std::uint8_t(s);
                }
                if (node.m_board[s] != EMPTY) break;
            }
    }
}

// Floods outward by king steps over squares that White does not attack and no Black man holds,
// with all other men standing still. The result tells where the king could get to, not how soon.
void CollectBlackKingRegion(TChessboard& node, TBlackKingRegion& region) {
    region.Clear();
    const int bk = node.BlackKingSquare();
    const std::uint8_t ucKing = node.m_board[bk];
    // With the king lifted, White's line pieces see through its square, so the squares behind it
    // on the line of a check count as attacked. No path may leave the function before the king is
    // put back.
    node.m_board[bk] = EMPTY;
    if (!node.IsBlackInCheck()) region.Add(std::uint8_t(bk));
    std::array<std::uint8_t, 64> aWalk{};
    int nHead = 0, nTail = 0;
    aWalk[std::size_t(nTail++)] = std::uint8_t(bk);
    while (nHead < nTail) {
        const int sq = aWalk[std::size_t(nHead++)];
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = (sq & 7) + dx, y = (sq >> 3) + dy;
                if ((dx == 0 && dy == 0) || !OnBoard(x, y)) continue;
                const int s = x + 8 * y;
                if (s == bk || IsBlackMan(node.m_board[s]) || region.Contains(std::uint8_t(s))) continue;
                if (IsAttackedByWhite(node, x, y)) continue;
                region.Add(std::uint8_t(s));
                if (nTail < 64) aWalk[std::size_t(nTail++)] = std::uint8_t(s);
            }
    }
    node.m_board[bk] = ucKing;
}

bool CanBlackBishopStopPawn(TChessboard& node, int nBishop, int f, int r) {
    const bool bWhiteToMove = node.WhiteToMove();
    if (bWhiteToMove) {
        // The pawn escapes by a safe capture.
        for (const int x : {f - 1, f + 1}) {
            if (x < 0 || x > 7 || r >= 7) continue;
            const int s = x + 8 * (r + 1);
            if (IsBlackMan(node.m_board[s]) && IsMoveFreeOfPin(node, f + 8 * r, s, true) && !IsAttackedByBlack(node, x, r + 1))
                return false;
        }
        const int nPromotion = f + 56;
        if (r == 6) {
            if (node.m_board[nPromotion] != EMPTY || IsAttackedByBlack(node, f, 7)) return true;
            return IsOpenDiagonal(node, nBishop, nPromotion) && IsMoveFreeOfPin(node, nBishop, nPromotion, false);
        }
        // Two steps from promotion, an occupied square ahead counts as a stop, and so does a guard
        // of the promotion square. The king is left out of the first guard test because it can
        // take there only when White does not cover the square.
        if (r == 5) {
            if (node.m_board[nPromotion] != EMPTY || node.m_board[f + 48] != EMPTY) return true;
            if (node.BlackKingSquare() == nPromotion || IsAttackedByBlackExceptKing(node, f, 7)) return true;
            if (KingDistance(node.BlackKingSquare(), nPromotion) == 1 && !IsAttackedByWhite(node, f, 7)) return true;
            return CanAnotherBlackManReachSquare(node, f, 7);
        }
    }
    if ((nBishop & 7) == f && (nBishop >> 3) > r) return true;
    // Neighbouring squares of a file differ in colour, so either bishop has a square to aim at:
    // against a pawn on the e-file the light one goes for e8, the dark one for e7.
    const int nTarget = SquareColor(f + 56) == SquareColor(nBishop) ? f + 56 : f + 48;
    int d = 0;
    if (nBishop != nTarget) {
        std::array<std::uint8_t, 64> map;
        map.fill(255);
        map[std::size_t(nTarget)] = 0;
        FillBishopDistanceMap(node, map);
        d = map[std::size_t(nBishop)];
    }
    // Pawn on e4, target e8: four pawn steps, so the bishop may use four moves with White to move
    // and five with Black to move, the last one taking on e8. An unreachable target leaves d at
    // 255 and the test fails.
    return d <= (nTarget >> 3) - r + (bWhiteToMove ? 0 : 1);
}

bool CanWhitePawnOutrunDefence(TChessboard& node, int f, int r) {
    const int nBlackOfficers = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    // Only a defence without officers or with a lone bishop is judged; against anything more the
    // pawn is taken as stoppable.
    if (nBlackOfficers > 1 || (nBlackOfficers == 1 && node.m_nBlackBishops != 1)) return false;
    if (nBlackOfficers == 1) {
        int nBishop = -1;
        for (int sq = 0; sq < 64 && nBishop < 0; ++sq)
            if (node.m_board[sq] == BLACK_BISHOP) nBishop = sq;
        if (nBishop >= 0 && CanBlackBishopStopPawn(node, nBishop, f, r)) return false;
    }
    const int bkF = node.m_cBlackKingFile, bkR = node.m_cBlackKingRank;
    const int nSteps = 7 - r;
    const int k = std::max(Abs(bkF - f), Abs(bkR - 7));
    // Pawn on a5: three steps. A king on e8 is four away and too late. One on d8 is three away,
    // and the pawn then gets through only if White's control keeps the king's region off the whole
    // a-file.
    if (k <= nSteps) {
        if (Abs(bkF - f) < 2) return false;
        TBlackKingRegion region;
        CollectBlackKingRegion(node, region);
        for (std::size_t i = 0; i < region.m_count; ++i)
            if ((region.m_squares[i] & 7) == f) return false;
    }
    for (int y = r + 1; y < 8; ++y) {
        const std::uint8_t c = node.m_board[f + 8 * y];
        if (IsBlackMan(c) || c == WHITE_PAWN) return false;
        for (const int x : {f - 1, f + 1})
            if (x >= 0 && x < 8 && IsBlackPawn(node.m_board[x + 8 * y])) return false;
    }
    return true;
}

bool IsPawnBelowUnstoppable(TChessboard& node, int f, int r) {
    for (int y = r - 1; y >= 1; --y) {
        const std::uint8_t c = node.m_board[f + 8 * y];
        if (c == EMPTY) continue;
        return c == WHITE_PAWN && CanWhitePawnOutrunDefence(node, f, y);
    }
    return false;
}

bool CanWhitePawnPromoteInTime(TChessboard& node) {
    if (node.m_nWhitePawns == 0) return false;
    // m_nMoves is halved because the sides alternate, and one is added: with 4 left the result is
    // 3, so pawns from the fifth rank on qualify.
    const int nMoves = node.m_nMoves / 2 + 1;
    for (int sq = 8; sq < 56; ++sq)
        if (node.m_board[sq] == WHITE_PAWN && 7 - (sq >> 3) <= nMoves && CanWhitePawnOutrunDefence(node, sq & 7, sq >> 3))
            return true;
    return false;
}

bool IsWhiteSupportBelowSquareIntact(TChessboard& node, int f, int r) {
    const int nTarget = f + 8 * r;
    if (r == 0) return KingDistance(node.WhiteKingSquare(), nTarget) >= 2;
    for (int y = r - 1; y >= 0; --y)
        for (int x = std::max(0, f - 1); x <= std::min(7, f + 1); ++x) {
            const int s = x + 8 * y;
            const std::uint8_t c = node.m_board[s];
            if (!IsWhiteMan(c)) continue;
            if (c == WHITE_KING || c == WHITE_PAWN) return false;
            // An officer on the file itself counts; one on a neighbouring file counts only when
            // PieceAttacksSquare ties it to a square of the file below r. A counted officer fails
            // the test if it is trapped.
            bool bCounts = x == f;
            for (int y2 = r - 1; y2 >= 0 && !bCounts; --y2) bCounts = PieceAttacksSquare(node, f + 8 * y2, s);
            if (!bCounts) continue;
            bool bTrapped = false;
            switch (c) {
            case WHITE_BISHOP: bTrapped = IsWhiteBishopTrapped(node, s); break;
            case WHITE_ROOK: bTrapped = IsWhiteRookTrapped(node, s); break;
            case WHITE_QUEEN: bTrapped = IsWhiteQueenTrapped(node, s); break;
            case WHITE_KNIGHT: bTrapped = IsWhiteKnightTrapped(node, s); break;
            default: break;
            }
            if (bTrapped) return false;
        }
    return true;
}

bool DoAllBlackRepliesLose(TChessboard& child) {
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(child, aReplies);
    int nMade = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& g = PrepareChild(child);
        TMove reply = aReplies[i];
        const std::int8_t r = MakeBlackMove(g, reply, 0);
        if (r == MAKE_REFUSED) continue;
        ++nMade;
        if (r == MAKE_HOPELESS) return false;
        const int u = aReplies[i].m_to & 63;
        const std::uint8_t ucTaken = child.m_board[u];
        if (IsWhiteMan(ucTaken) && ucTaken != WHITE_PAWN && ucTaken != WHITE_KING) return false;
        const std::uint8_t ucMoved = g.m_board[u];
        const std::uint8_t ucKind = PieceKind(ucMoved);
        if (ucKind != FIG_PAWN && ucKind != FIG_KING && IsBlackMan(ucMoved) && IsLastMovedPieceHanging(g)) continue;
        if (CanWhitePawnPromoteInTime(g)) continue;
        // The pawn break: White's capture of a Black pawn opened a file that a White pawn below
        // the reply's square runs down once a queen or rook cuts the Black king off.
        if (g.m_nMoves < 3 || !child.m_pParent) return false;
        const int nCapture = child.m_lastMove.m_to & 63;
        if (!IsBlackPawn(child.m_pParent->m_board[nCapture])) return false;
        int nPawnRank = -1;
        for (int y = (u >> 3) - 1; y >= 1; --y) {
            const std::uint8_t c = g.m_board[(u & 7) + 8 * y];
            if (c == EMPTY) continue;
            if (c == WHITE_PAWN) nPawnRank = y;
            break;
        }
        if (nPawnRank < 1) return false;
        if (Abs((nCapture & 7) - g.m_cBlackKingFile) <= 1) return false;
        TMove aCutOff[kMaxMovesPerNode];
        const int nCutOff = ListWhiteCutOffMoves(g, nCapture & 7, aCutOff);
        for (int j = 0; j < nCutOff; ++j) {
            // The piece is set on its target on a copy: the test reads the board with White to move.
            TChessboard trial = g;
            const int from = aCutOff[j].m_from & 63, to = aCutOff[j].m_to & 63;
            const std::uint8_t ucPiece = trial.m_board[from];
            if (trial.m_board[to] != EMPTY) {
                // A captured man has to leave the piece counts as well as the board:
                // CanWhitePawnOutrunDefence reads the counts first, and a rook still counted would
                // fail it.
                trial.UncountPiece(to, trial.m_board[to]);
                trial.m_board[to] = EMPTY;
            }
            trial.UncountPiece(from, ucPiece);
            trial.m_board[from] = EMPTY;
            trial.PlacePiece(to, ucPiece);
            trial.RefreshWhitePieceSquares();
            if (CanWhitePawnOutrunDefence(trial, u & 7, nPawnRank)) return true;
        }
    }
    if (nMade > 0) return true;
    // Without a reply that could be made, check means mate and counts as success; stalemate does
    // not.
    return child.IsBlackInCheck();
}


namespace {

[[nodiscard]] bool IsWhiteStepFreeOfPin(const TChessboard& b, int nFrom, int nTo) noexcept {
    return IsMoveFreeOfPin(b, nFrom, nTo, true);
}

// The White pawn on nSq, standing on the line with direction (df, dr), has a legal move off it.
[[nodiscard]] bool CanPawnLeaveLine(const TChessboard& b, int nSq, int df, int dr) noexcept {
    const int f = nSq & 7, r = nSq >> 3;
    if (r >= 7) return false;
    const bool bPushOff = df != 0;  // a push leaves a rank or a diagonal, never a file
    if (bPushOff && b.m_board[nSq + 8] == EMPTY && IsWhiteStepFreeOfPin(b, nSq, nSq + 8)) return true;
    for (const int x : {f - 1, f + 1}) {
        if (x < 0 || x > 7) continue;
        const int s = x + 8 * (r + 1);
        if (!IsBlackMan(b.m_board[s])) continue;
        // On a diagonal the capture along that same diagonal stays on the line.
        if (df != 0 && dr != 0 && Sign(x - f) * Sign(dr) == Sign(df) && Abs(df) == Abs(dr)) continue;
        if (IsWhiteStepFreeOfPin(b, nSq, s)) return true;
    }
    return false;
}

}  // namespace

// The walk tolerates one man between the squares if White can clear it: a Black man by capture, an
// officer that is not pinned, a pawn able to leave the line, or the king, whose step aside is not
// checked. A second man closes the line. Squares that share no line give false, as the walk never
// meets the target. What stands on the target is not looked at.
bool IsLineOpenForWhite(TChessboard& node, int nFrom, int nTo) {
    const int df = Sign((nTo & 7) - (nFrom & 7)), dr = Sign((nTo >> 3) - (nFrom >> 3));
    if (nFrom == nTo) return true;
    bool bMet = false;
    const int bk = node.BlackKingSquare();
    for (int x = (nFrom & 7) + df, y = (nFrom >> 3) + dr; x >= 0 && x < 8 && y >= 0 && y < 8; x += df, y += dr) {
        const int s = x + 8 * y;
        if (s == nTo) return true;
        const std::uint8_t c = node.m_board[s];
        if (c == EMPTY) continue;
        if (bMet) return false;
        bMet = true;
        if (c == WHITE_KING) continue;
        if (IsBlackMan(c)) {
            // The Black man must be there for the taking: no guard besides the king, and with the
            // king next to it White must also attack the square.
            if (IsAttackedByBlackExceptKing(node, x, y)) return false;
            std::uint8_t aList[kAttackerListCapacity];
            if (KingDistance(s, bk) <= 1 && ListWhiteAttackersXray(node, x, y, aList) == 0) return false;
            continue;
        }
        if (c != WHITE_PAWN) {
            if (IsWhiteManPinned(node, x, y)) return false;
            continue;
        }
        if (IsWhiteManPinned(node, x, y)) {
            const int wk = node.WhiteKingSquare();
            const bool bOnKingFile = x == (wk & 7) && y < 7 && node.m_board[s + 8] == EMPTY;
            bool bBesideKing = false;
            if (y == (wk >> 3) + 1 && Abs(x - (wk & 7)) == 1) {
                // King e1, pawn f2, Black man on g3: the pawn may take on g3 and still cover its
                // king, so the pin does not rule it out. CanPawnLeaveLine has the last word.
                const int nx = x + (x - (wk & 7)), ny = y + 1;
                bBesideKing = nx < 0 || nx > 7 || ny > 7 || IsBlackMan(node.m_board[nx + 8 * ny]);
            }
            if (!bOnKingFile && !bBesideKing) return false;
        }
        if (!CanPawnLeaveLine(node, s, df, dr)) return false;
    }
    return false;
}

bool CanWhiteRookReachSquare(TChessboard& node, int nFrom, int tf, int tr, int nMoves) {
    const int nTo = tf + 8 * tr, ff = nFrom & 7, fr = nFrom >> 3;
    if (nFrom == nTo) return true;
    if ((ff == tf || fr == tr) && IsLineOpenForWhite(node, nFrom, nTo)) return true;
    if (nMoves <= 1) return false;
    // With one turn the rook has two possible corners: from a1 to f5 these are a5 and f1. On a
    // shared line both fall on the end squares and are skipped.
    for (const int nCorner : {ff + 8 * tr, tf + 8 * fr}) {
        if (nCorner == nFrom || nCorner == nTo || node.m_board[nCorner] != EMPTY) continue;
        if (!geom::IsClear(node.m_board, nFrom, nCorner) || !geom::IsClear(node.m_board, nCorner, nTo)) continue;
        if (!IsAttackedByBlack(node, nCorner & 7, nCorner >> 3)) return true;
    }
    return false;
}

bool CanWhiteBishopReachSquare(TChessboard& node, int nFrom, int tf, int tr, int nMoves) {
    const int nTo = tf + 8 * tr, ff = nFrom & 7, fr = nFrom >> 3;
    if (nFrom != nTo && Abs(ff - tf) == Abs(fr - tr) && IsLineOpenForWhite(node, nFrom, nTo)) return true;
    if (nMoves <= 1) return false;
    static constexpr int kDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& d : kDirs)
        for (int x = ff + d[0], y = fr + d[1]; x >= 0 && x < 8 && y >= 0 && y < 8; x += d[0], y += d[1]) {
            const int s = x + 8 * y;
            const std::uint8_t c = node.m_board[s];
            if (IsWhiteMan(c)) break;
            // A stop on a Black man is a capture, so it is tested before the line ends there,
            // while a White man ends the line before the test. The stop must not be attacked by
            // Black; the target is not tested for that.
            if (s != nTo && Abs(x - tf) == Abs(y - tr) && geom::IsClear(node.m_board, s, nTo) && !IsAttackedByBlack(node, x, y))
                return true;
            if (c != EMPTY) break;
        }
    return false;
}

bool CanWhiteStopBlackPawn(TChessboard& node, int nPawn) {
    if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights == 0) return false;
    const int f = nPawn & 7, r = nPawn >> 3;
    for (int w = 0; w < 64; ++w) {
        const std::uint8_t c = node.m_board[w];
        if (c != WHITE_QUEEN && c != WHITE_ROOK && c != WHITE_BISHOP && c != WHITE_KNIGHT) continue;
        // j counts the pawn's steps: at j = 0 the officer has one move to reach the pawn's own
        // square, farther on it has two moves to reach a square of the path, down to the promotion
        // square.
        for (int j = 0; j <= r; ++j) {
            const int tr = r - j, T = f + 8 * tr;
            const int nMoves = j == 0 ? 1 : 2;
            switch (c) {
            case WHITE_BISHOP:
                if (CanWhiteBishopReachSquare(node, w, f, tr, nMoves)) return true;
                break;
            case WHITE_ROOK:
                if (CanWhiteRookReachSquare(node, w, f, tr, nMoves)) return true;
                break;
            case WHITE_QUEEN:
                // Of the four officers only the queen needs an unattacked target. Such a square
                // ahead of the pawn is taken as within her two moves without tracing a path.
                if (IsAttackedByBlack(node, f, tr)) break;
                if (j >= 1) return true;
                if (w == nPawn) return true;
                if (((w & 7) == f || (w >> 3) == r || Abs((w & 7) - f) == Abs((w >> 3) - r)) && IsLineOpenForWhite(node, w, nPawn))
                    return true;
                break;
            default: {  // knight
                const int wf = w & 7, wr = w >> 3;
                if (w == T || Abs(wf - f) * Abs(wr - tr) == 2) return true;
                if (j >= 1) {
                    static constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
                    for (const auto& jmp : kJumps) {
                        const int x = wf + jmp[0], y = wr + jmp[1];
                        if (x < 0 || x > 7 || y < 0 || y > 7) continue;
                        // The first jump must land on a square without a White man and not
                        // attacked by Black; the second is only measured. A knight on g1 reaches
                        // e5 by way of f3.
                        if (IsWhiteMan(node.m_board[x + 8 * y]) || IsAttackedByBlack(node, x, y)) continue;
                        if (Abs(x - f) * Abs(y - tr) == 2) return true;
                    }
                }
                break;
            }
            }
        }
    }
    return false;
}


namespace {

[[nodiscard]] int ManValue(std::uint8_t c) noexcept {
    switch (PieceKind(c)) {
    case FIG_PAWN: return 1;
    case FIG_BISHOP: case FIG_KNIGHT: return 3;
    case FIG_ROOK: return 5;
    case FIG_QUEEN: return 9;
    default: return 0;
    }
}

// White to move: the shared material-gain search, whose edge limit of 255 (-1 as a signed byte)
// restricts nothing.
[[nodiscard]] bool WinsMaterial(TChessboard& node, int nPlies, int nTarget, int nEdgeLimit) {
    return CanWhiteWinMaterial(node, std::uint8_t(nPlies), std::int16_t(nTarget), 0, std::int8_t(nEdgeLimit));
}

}  // namespace

bool DoesWhiteWinMaterialAfterEveryReply(TChessboard& node, int nPlies, int nMargin, int nEdge) {
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(node, aReplies);
    bool bMade = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& g = PrepareChild(node);
        TMove reply = aReplies[i];
        const std::int8_t r = MakeBlackMove(g, reply, 0);
        if (r == MAKE_REFUSED) continue;
        if (r == MAKE_HOPELESS) return false;
        bMade = true;
        const int t = aReplies[i].m_to & 63;
        const std::uint8_t ucTaken = node.m_board[t];
        // The target is what Black just gained plus the margin, so White has to win it back first.
        // A taken rook with margin 1 gives 5 + 1 = 6, a queen promotion adds 9 - 1 = 8, and a
        // White pawn lost on the seventh rank counts 3 instead of 1.
        int k = 0;
        if (IsWhiteMan(ucTaken)) k = ucTaken == WHITE_PAWN && (t >> 3) == 6 ? 3 : (PieceKind(ucTaken) == FIG_KING ? 10 : ManValue(ucTaken));
        if (aReplies[i].PromotionKind() != 0) k += ManValue(aReplies[i].PromotionKind()) - 1;
        k += nMargin;
        if (WinsMaterial(g, nPlies, k, nEdge)) continue;
        // A second chance with two more plies: the man Black moved hangs, White is in check, or
        // that man attacks a White piece.
        if (g.m_nMoves > nPlies + 4) {
            bool bTrigger = IsLastMovedPieceHanging(g) || g.IsWhiteInCheck();
            if (!bTrigger) {
                std::uint8_t aAttacked[kAttackerListCapacity * 2];
                const int m = ListWhiteMenAttackedFrom(g, t, aAttacked);
                for (int j = 0; j < m && !bTrigger; ++j) {
                    const std::uint8_t c = g.m_board[aAttacked[j] & ATTACKER_SQUARE_MASK];
                    bTrigger = c != WHITE_KING && c != WHITE_PAWN;
                }
            }
            if (bTrigger && WinsMaterial(g, nPlies + 2, k, 255)) continue;
        }
        return false;
    }
    return bMade || node.IsBlackInCheck();
}

}  // namespace tarnwick
