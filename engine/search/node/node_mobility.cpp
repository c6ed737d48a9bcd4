/*
 * Judges from the board as it stands, without playing moves out, whether men of either side are
 * stuck. Squares closed to White are decided by one shared test, which looks at Black's pawns and
 * at White's own blocked pawns, and the knight, queen and rook checks apply it to the squares
 * those pieces can reach. Black's blockade is judged either for the next move or for the long run,
 * differing only in how pawns are treated. The king-flight count and the no-move test lift a man
 * off the board while they work and put it back before returning, so the board must not be shared
 * with another reader during those calls.
 */
#include "engine/search/node/node_mobility.h"

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "engine/patterns/frozen_men.h"
#include "core/pins.h"
#include "engine/search/node/node_safe_moves.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsEdge(int f, int r) noexcept { return f == 0 || f == 7 || r == 0 || r == 7; }

// Black's pin rule for the man on (f, r) leaving in direction (df, dr); bKnight: rule 3 never holds.
[[nodiscard]] bool MayBlackLeave(const TChessboard& b, int f, int r, int df, int dr, bool bKnight) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int nDf = f - kf, nDr = r - kr;
    // The offset runs from the king to the man. A man on no common file, rank or diagonal with the
    // king cannot be pinned.
    if (nDf != 0 && nDr != 0 && nDf != nDr && nDf != -nDr) return true;
    // A pinning piece must stand beyond the man, seen from the king. Beyond an edge square there
    // is board left only when the line runs along that edge, so both must share it; otherwise the
    // costlier pin test is skipped.
    if (IsEdge(f, r)) {
        if (b.BlackKingEdgeDistance() != 0) return true;
        const bool bSharesEdgeFile = (f == 0 || f == 7) && f == kf;
        const bool bSharesEdgeRank = (r == 0 || r == 7) && r == kr;
        if (!bSharesEdgeFile && !bSharesEdgeRank) return true;
    }
    // A zero cross product means the move stays on the king's line, which a pin allows. With the
    // king on (4,7) and a pawn on (4,4), a push (0,-1) gives 0 == 0, while a capture (1,-1) gives
    // -3 against 0 and needs the pin test. The knight passes (0,0), which would always match,
    // hence the flag.
    if (!bKnight && df * nDr == dr * nDf) return true;
    return !IsPinnedToBlackKing(b, f, r);
}

[[nodiscard]] bool IsBlackManNotKing(const TChessboard& b, int f, int r) noexcept {
    const std::uint8_t c = b.m_board[SquareOf(f, r)];
    return IsBlackMan(c) && c != BLACK_KING;
}

// Every step of the list from (f, r) that stays on the board lands on a Black man (not the king).
template <std::size_t N>
[[nodiscard]] bool AllStepsHeld(const TChessboard& b, int f, int r, const int (&aSteps)[N][2]) noexcept {
    // Steps off the board count as held. An empty square, a White man or the Black king does not
    // hold the piece, since it could move there, capture, or be freed by the king stepping away.
    for (const auto& d : aSteps)
        if (IsFileRankOnBoard(f + d[0], r + d[1]) && !IsBlackManNotKing(b, f + d[0], r + d[1])) return false;
    return true;
}

constexpr int kOrthogonal[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

// A Black piece other than a pawn is blocked where it stands.
[[nodiscard]] bool IsBlackPieceBlocked(const TChessboard& b, int f, int r, std::uint8_t c) noexcept {
    switch (c) {
    case BLACK_BISHOP: return AllStepsHeld(b, f, r, kDiagonal);
    case BLACK_ROOK: return AllStepsHeld(b, f, r, kOrthogonal);
    case BLACK_QUEEN: return AllStepsHeld(b, f, r, kAround);
    case BLACK_KNIGHT: return AllStepsHeld(b, f, r, kJumps);
    default: return true;
    }
}

// The walk of a Black pawn down the file f from rank r (exclusive): true when stopped for good.
[[nodiscard]] bool PawnWalkStopped(const TChessboard& b, int f, int r) noexcept {
    for (int j = r - 1; j >= 0; --j) {
        // Captures onto rank j are examined before the square ahead, because a pawn on j + 1 can
        // take sideways even when its own file is blocked. A capture counts as an escape only if
        // the pawn would not be stopped on its new file; that recursion ends because it starts
        // from a lower rank each time.
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7) continue;
            const std::uint8_t c = b.m_board[SquareOf(f + df, j)];
            if (IsWhiteMan(c) && c != WHITE_KING && !IsBlackPawnRunStopped(b, f + df, j)) return false;
        }
        const std::uint8_t c = b.m_board[SquareOf(f, j)];
        // Other White men ahead do not stop the walk, nor does the Black king; the walk goes on
        // past them as if they had left. Running off the loop means the pawn gets through.
        if ((IsBlackMan(c) && c != BLACK_KING) || c == WHITE_KING) return true;
    }
    return false;
}

}  // namespace

bool IsSquareDeniedByBlackPawns(const TChessboard& b, int f, int r) noexcept {
    const std::uint8_t c = b.m_board[SquareOf(f, r)];
    // A White pawn with a Black man in front and nothing to take diagonally stays where it is, so
    // its square is closed to White's other men.
    if (c == WHITE_PAWN && r < 7 && IsBlackMan(b.m_board[SquareOf(f, r + 1)])) {
        bool bCanTake = false;
        for (int df : {-1, 1})
            if (IsFileRankOnBoard(f + df, r + 1) && IsBlackMan(b.m_board[SquareOf(f + df, r + 1)])) bCanTake = true;
        if (!bCanTake) return true;
    }
    // A Black piece here is worth taking even if a pawn recaptures. A Black pawn gets no such
    // exemption and goes through the guard test.
    if (c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) return false;
    // Guarded by a Black pawn that may take on the square.
    if (r > 5 || b.m_nBlackPawns == 0) return false;
    // A guard stands one rank higher, so r is at most 5 and the guard at most on rank 6. A pawn
    // pinned against its king guards nothing unless the capture follows the pin line.
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7 || !IsBlackPawn(b.m_board[SquareOf(pf, r + 1)])) continue;
        if (MayBlackLeave(b, pf, r + 1, -df, -1, false)) return true;
    }
    return false;
}

bool IsWhiteKnightTrapped(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    // A White man on a target square does not block the knight here unless it is a pawn that the
    // denial test finds stuck.
    for (const auto& j : kJumps)
        if (IsFileRankOnBoard(f + j[0], r + j[1]) && !IsSquareDeniedByBlackPawns(b, f + j[0], r + j[1])) return false;
    return true;
}

bool IsWhiteQueenTrapped(TChessboard& b, int nSq) noexcept {
    const int qf = FileOf(nSq), qr = RankOf(nSq);
    auto inner = [](int x) { return x >= 1 && x <= 6; };
    for (const auto& d : kAround) {
        const int df = d[0], dr = d[1];
        const int yf = qf + df, yr = qr + dr;
        if (!IsFileRankOnBoard(yf, yr)) continue;
        const int y = SquareOf(yf, yr);
        bool bOpen = false;
        // If the neighbouring square is denied but empty, the queen may still slide over it, so
        // the ray is followed to the first square that is not denied or to the first man.
        if (IsSquareDeniedByBlackPawns(b, yf, yr)) {
            if (b.m_board[y] != EMPTY) continue;
            for (int sf = yf + df, sr = yr + dr; IsFileRankOnBoard(sf, sr); sf += df, sr += dr) {
                const int s = SquareOf(sf, sr);
                const std::uint8_t c = b.m_board[s];
                if (!IsSquareDeniedByBlackPawns(b, sf, sr)) {
                    if (!IsWhiteMan(c)) {
                        bOpen = true;
                        break;
                    }
                    // A White man on an otherwise good square closes the ray only if it cannot
                    // step aside. The king count edits the board briefly, which is why this
                    // function takes a non-const board.
                    const bool bMobile = c == WHITE_KING ? CountWhiteKingFlightSquares(b) > 0 : WhitePieceHasSafeMove(b, s);
                    if (bMobile) {
                        bOpen = true;
                        break;
                    }
                }
                if (c != EMPTY) break;
            }
        } else if (inner(yf) && inner(yr)) {
            bOpen = true;
        } else if (!(yf == 0 || yf == 7) || !(yr == 0 || yr == 7)) {
            // An edge square that is not a corner counts only if the queen can go on from it. The
            // edge coordinate is reflected and the other continues: from (3,1) by (1,-1) she
            // reaches (4,0), and (5,1) is tested. A corner leaves the direction closed.
            const int zf = yf + (inner(yf) ? df : -df), zr = yr + (inner(yr) ? dr : -dr);
            bOpen = IsFileRankOnBoard(zf, zr) && !IsSquareDeniedByBlackPawns(b, zf, zr);
        }
        if (bOpen) return false;
    }
    return true;
}

bool IsWhiteRookTrapped(const TChessboard& b, int nSq) noexcept {
    for (const auto& d : kOrthogonal) {
        for (int sf = FileOf(nSq) + d[0], sr = RankOf(nSq) + d[1]; IsFileRankOnBoard(sf, sr); sf += d[0], sr += d[1]) {
            const std::uint8_t c = b.m_board[SquareOf(sf, sr)];
            if (IsWhiteMan(c)) break;
            // Tested before the stop at a Black man, so a safe capture counts as an escape. Unsafe
            // empty squares are passed over, as the rook may find a safe one further on.
            if (!IsSquareDeniedByBlackPawns(b, sf, sr) && !IsAttackedByBlack(b, sf, sr)) return false;
            if (c != EMPTY) break;
        }
    }
    return true;
}

bool CanBlackRookMove(const TChessboard& b, int f, int r) noexcept {
    for (const auto& d : kOrthogonal) {
        // The adjacent square is enough: if it is empty or holds a White man, the rook has a move
        // that way, and if a Black man stands there it has none.
        if (!IsFileRankOnBoard(f + d[0], r + d[1]) || IsBlackMan(b.m_board[SquareOf(f + d[0], r + d[1])])) continue;
        if (MayBlackLeave(b, f, r, d[0], d[1], false)) return true;
    }
    return false;
}

bool CanBlackKnightMove(const TChessboard& b, int f, int r) noexcept {
    const int nSq = SquareOf(f, r);
    const auto& jumps = KnightJumpTable(nSq);
    for (int k = 0; k < 8; ++k) {
        const int t = nSq + jumps[std::size_t(k)];
        if (IsBlackMan(b.m_board[t])) continue;
        // The first usable target settles it, because a knight can never stay on a pin line and so
        // the answer is the same for all targets.
        return MayBlackLeave(b, f, r, 0, 0, true);
    }
    return false;
}

int CountWhiteKingFlightSquares(TChessboard& b) noexcept {
    const int nKing = b.WhiteKingSquare();
    const int kf = FileOf(nKing), kr = RankOf(nKing);
    // The king is lifted so that he does not shield squares behind him: with a Black rook on (0,0)
    // and the king on (4,0), (5,0) must count as attacked.
    b.m_board[nKing] = EMPTY;
    int n = 0;
    for (const auto& d : kAround) {
        const int f = kf + d[0], r = kr + d[1];
        if (IsFileRankOnBoard(f, r) && !IsWhiteMan(b.m_board[SquareOf(f, r)]) && !IsAttackedByBlack(b, f, r)) ++n;
    }
    b.m_board[nKing] = WHITE_KING;
    return n;
}

bool AreBlackPiecesBlocked(const TChessboard& b) noexcept {
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsBlackMan(c) || c == BLACK_KING) continue;
        const int f = FileOf(s), r = RankOf(s);
        if (IsBlackPawn(c)) {
            if (r == 0) continue;
            const std::uint8_t front = b.m_board[s - 8];
            // Here any White man in front blocks the pawn, unlike in the long-term test. The Black
            // king does not, as he may step away. Pins are not considered for pawns or pieces.
            if (front == EMPTY || front == BLACK_KING) return false;
            for (int df : {-1, 1})
                if (f + df >= 0 && f + df < 8 && IsWhiteMan(b.m_board[SquareOf(f + df, r - 1)])) return false;
        } else if (!IsBlackPieceBlocked(b, f, r, c)) {
            return false;
        }
    }
    return true;
}

bool AreBlackPiecesBlockedLongTerm(const TChessboard& b) noexcept {
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsBlackMan(c) || c == BLACK_KING) continue;
        const int f = FileOf(s), r = RankOf(s);
        if (IsBlackPawn(c)) {
            if (!PawnWalkStopped(b, f, r)) return false;
        } else if (!IsBlackPieceBlocked(b, f, r, c)) {
            return false;
        }
    }
    return true;
}

bool IsBlackPawnRunStopped(const TChessboard& b, int f, int r) noexcept {
    if (r == 0) return false;
    return PawnWalkStopped(b, f, r);
}


bool HasSingleBlockerToBlackKing(const TChessboard& b, int nSq) noexcept {
    const int nKing = b.BlackKingSquare();
    // Sharing a line is what lets the walk below end at the king without a bounds check.
    if (!geom::SharesLine(nSq, nKing)) return false;
    const bool bDiagonal = geom::SharesDiagonal(nSq, nKing);
    const std::uint8_t ucMan = b.m_board[nSq];
    if (bDiagonal ? !IsWhiteDiagonalSlider(ucMan) : !IsWhiteLineSlider(ucMan)) return false;
    const int nStep = geom::StepTowards(nSq, nKing);
    int s = nSq + nStep;
    while (s != nKing && b.m_board[s] == EMPTY) s += nStep;
    if (s == nKing) return false;  // nothing between: that is a check, not a blocker
    const std::uint8_t ucBlocker = b.m_board[s];
    // A Black slider of the same kind could move along the line and take the checking piece, so it
    // does not count. Any other man does, including a White one whose departure would uncover
    // check.
    if (bDiagonal ? IsBlackDiagonalSlider(ucBlocker) : IsBlackLineSlider(ucBlocker)) return false;
    return geom::IsClear(b.m_board, s, nKing);
}

bool IsNoMovePosition(TChessboard& b, int nVariant) noexcept {
    if (b.m_nMoves < 8 || b.m_nWhiteQueens != 1) return false;
    if (b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights < 2) return false;
    int nQueen = 0;
    while (nQueen < 64 && b.m_board[nQueen] != WHITE_QUEEN) ++nQueen;
    if (nQueen == 64) return false;
    // The queen and her count are removed together so that the tests see the rest of the position
    // alone. A Black pawn held up only by the queen therefore counts as free. The result is kept
    // in a variable so that both are restored on every path from here.
    b.m_board[nQueen] = EMPTY;
    --b.m_nWhiteQueens;
    const bool bBlocked = nVariant == 0 ? AreBlackPiecesBlocked(b) : AreBlackPiecesBlockedLongTerm(b);
    const bool bResult = bBlocked && IsWhiteFrozenByBlackPawns(b);
    b.m_board[nQueen] = WHITE_QUEEN;
    ++b.m_nWhiteQueens;
    return bResult;
}

}  // namespace tarnwick
