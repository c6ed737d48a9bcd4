/*
 * Judges from the placement of the men, with no search of moves, whether White's pieces have
 * anywhere to go, and counts those that do not. The hemmed-in tests take stuck White pawns as
 * barriers, and for rooks also squares guarded by Black pawns; the walled-in and trapped tests
 * take White's own men as walls, so a piece can be in one count and not in the other. Both groups
 * ask the same helper whether an unpinned Black pawn guards a square. The first group works on a
 * const node and changes copies only, while the second briefly lifts a piece from the caller's
 * board and puts it back, so nothing else may use that board during the call.
 */
#include "engine/patterns/hemmed_in.h"

#include <utility>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

[[nodiscard]] bool OnEdge(int f, int r) noexcept { return f == 0 || f == 7 || r == 0 || r == 7; }

// A Black pawn diagonally above (x, y), the left one first, may capture onto it unpinned; its
// square in *pFrom.
bool BlackPawnRetakes(const TChessboard& b, int x, int y, int* pFrom = nullptr) noexcept {
    // From y = 6 up the guarding pawn would have to stand on the 8th rank, where no pawn can be.
    if (y >= 6 || b.m_nBlackPawns == 0) return false;
    for (const int dx : {-1, 1}) {
        const int f = x + dx, r = y + 1;
        if (!OnBoard(f, r) || b.m_board[SquareOf(f, r)] != BLACK_PAWN) continue;
        // A pinned pawn on the left does not end the search; the one on the right may still guard
        // the square.
        if (BreaksBlackPin(b, SquareOf(f, r), SquareOf(x, y))) continue;
        if (pFrom) *pFrom = SquareOf(f, r);
        return true;
    }
    return false;
}

// Each diagonal must be closed by itself; one that is not ends the test with false.
bool BishopHemmedIn(const TChessboard& b, int nSq, int nDepth) noexcept {
    const int x = FileOf(nSq), y = RankOf(nSq);
    for (const int dx : {-1, 1})
        for (const int dy : {-1, 1}) {
            const int nf = x + dx, nr = y + dy;
            if (!OnBoard(nf, nr) || IsStuckWhitePawn(b, SquareOf(nf, nr))) continue;
            const bool bFileEdge = nf == 0 || nf == 7, bRankEdge = nr == 0 || nr == 7;
            if (bFileEdge && bRankEdge) continue;  // a corner
            // An inner neighbour without a stuck pawn leaves the bishop free, whatever else stands
            // there.
            if (!bFileEdge && !bRankEdge) return false;
            // The next square after turning at the edge: a bishop on b3 going by a4 comes to b5
            // (file 1, rank 2 + 2 = 4). An edge square is no way out when a stuck pawn closes the
            // square after it.
            const int cf = bFileEdge ? x : x + 2 * dx, cr = bFileEdge ? y + 2 * dy : y;
            if (!OnBoard(cf, cr) || IsStuckWhitePawn(b, SquareOf(cf, cr))) continue;
            if (!OnEdge(cf, cr)) return false;
            if (nDepth >= 8) continue;
            TChessboard moved = b;
            const int n = SquareOf(nf, nr);
            if (moved.m_board[n] != EMPTY) moved.UncountPiece(n, moved.m_board[n]);
            moved.m_board[n] = EMPTY;
            moved.UncountPiece(nSq, WHITE_BISHOP);
            moved.m_board[nSq] = EMPTY;
            moved.PlacePiece(n, WHITE_BISHOP);
            if (!BishopHemmedIn(moved, n, nDepth + 1)) return false;
        }
    return true;
}

}  // namespace

// Any board square may be passed, since one without a White pawn gives false. Only the three
// squares ahead are looked at, so a pin on the pawn or an en passant capture plays no part.
bool IsStuckWhitePawn(const TChessboard& b, int nSq) noexcept {
    if (b.m_board[nSq] != WHITE_PAWN || RankOf(nSq) >= 7) return false;
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (!IsBlackMan(b.m_board[SquareOf(f, r + 1)])) return false;
    for (const int df : {-1, 1})
        if (OnBoard(f + df, r + 1) && IsBlackMan(b.m_board[SquareOf(f + df, r + 1)])) return false;
    return true;
}

std::uint8_t CountBlockedInWhitePieces(const TChessboard& b) noexcept {
    static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    std::uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (c == WHITE_BISHOP) {
            n += IsWhiteBishopHemmedIn(b, s);
        } else if (c == WHITE_ROOK) {
            n += IsWhiteRookHemmedIn(b, s);
        } else if (c == WHITE_KNIGHT) {
            // Starts as blocked and is cleared by one jump that meets no stuck pawn. Jumps off the
            // board do not count: a knight on a1 needs stuck pawns on b3 and c2 only.
            bool bBlocked = true;
            for (const auto& j : kJumps) {
                const int f = FileOf(s) + j[0], r = RankOf(s) + j[1];
                if (OnBoard(f, r) && !IsStuckWhitePawn(b, SquareOf(f, r))) bBlocked = false;
            }
            n += bBlocked;
        }
    }
    return n;
}

bool IsWhitePieceBlockingSupportedBlackPawn(const TChessboard& b) noexcept {
    if (b.m_nBlackPawns == 0) return false;
    for (int f = 0; f < 8; ++f) {
        const int p = SquareOf(f, 1);
        if (b.m_board[p] != BLACK_PAWN) continue;
        // For a pawn on e2 this asks for an unpinned Black pawn on d3 or f3; the piece looked for
        // is then on e1.
        if (!BlackPawnRetakes(b, f, 1)) continue;
        const std::uint8_t c = b.m_board[SquareOf(f, 0)];
        if (IsWhiteMan(c) && c != WHITE_KING && c != WHITE_PAWN) return true;
    }
    return false;
}

bool IsWhiteBishopHemmedIn(const TChessboard& b, int nSq) noexcept { return BishopHemmedIn(b, nSq, 0); }

// Walks each of the four directions outward until a square decides whether the rook gains anything
// there. A direction that runs off the board undecided stays closed, and one open direction is
// enough for false.
bool IsWhiteRookHemmedIn(const TChessboard& b, int nSq) noexcept {
    static constexpr int kDirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const int K = b.BlackKingSquare();
    for (const auto& d : kDirs) {
        bool bOpen = false;
        int nDecider = -1;
        for (int x = FileOf(nSq) + d[0], y = RankOf(nSq) + d[1]; OnBoard(x, y); x += d[0], y += d[1]) {
            const int s = SquareOf(x, y);
            const std::uint8_t c = b.m_board[s];
            nDecider = s;
            if (IsStuckWhitePawn(b, s)) break;
            if (c == BLACK_BISHOP || c == BLACK_KNIGHT) {
                // Taking a bishop or knight frees the rook unless a Black pawn can take back;
                // other Black defenders are not asked about.
                bOpen = !BlackPawnRetakes(b, x, y);
                break;
            }
            if (c == BLACK_PAWN) {
                if (BlackPawnRetakes(b, x, y)) break;
                bool bKingGuards = false;
                if (KingDistance(s, K) == 1) {
                    bool bCovered;
                    if (b.IsBlackInCheck() && b.m_cBlackKingCheck != s) {
                        // With the king off the copy, a White line piece sees through the square
                        // he leaves, so a square behind him counts as covered.
                        TChessboard lifted = b;
                        lifted.m_board[K] = EMPTY;
                        bCovered = IsAttackedByWhiteScan(lifted, x, y);
                    } else {
                        bCovered = IsAttackedByWhite(b, x, y);
                    }
                    // The king cannot take back on a square White covers, so his guard counts only
                    // when it is uncovered.
                    bKingGuards = !bCovered;
                }
                std::uint8_t ucEntry = 0;
                if (bKingGuards || FindBlackAttackerNoKing(b, x, y, &ucEntry)) {
                    std::uint8_t aList[kAttackerListCapacity];
                    // A guarded pawn opens the direction only when at least two White men other
                    // than the king attack it; an unguarded one opens it at once.
                    bOpen = ListWhiteAttackersNoKing(b, x, y, aList) >= 2;
                } else {
                    bOpen = true;
                }
                break;
            }
            // No Black pawn can guard a square on the top two ranks, and with no Black pawns none
            // is guarded, so the walk ends here as open.
            if (y >= 6 || b.m_nBlackPawns == 0) {
                bOpen = true;
                break;
            }
            int nLeft = -1;
            if (BlackPawnRetakes(b, x, y, &nLeft)) {
                // The file limits keep both reads on the board. With a rook on h2, g2 and f2 empty
                // and unpinned Black pawns on f3 and h3, g2 is passed over; f2, with no pawn on e3
                // or g3, then makes the direction open.
                const bool bBoth = x > 0 && x < 7 && b.m_board[SquareOf(x - 1, y + 1)] == BLACK_PAWN &&
                                   b.m_board[SquareOf(x + 1, y + 1)] == BLACK_PAWN;
                bool bHeld = false;
                for (const int dx : {-1, 1}) {
                    const int f = x + dx;
                    if (!bHeld && OnBoard(f, y + 1) && b.m_board[SquareOf(f, y + 1)] == BLACK_PAWN)
                        bHeld = IsSquareHeldByBlack(b, f, y + 1);
                }
                if (bBoth || bHeld) continue;  // passed over: Black's pawns hold it
            }
            bOpen = true;
            break;
        }
        if (!bOpen) continue;
        // The White king on the 1st rank behind a defended Black pawn that nothing else takes.
        if (nDecider >= 0 && b.m_board[nDecider] == WHITE_KING && RankOf(nDecider) == 0) {
            // A rook on h1 stopped by its king on g1 meets this case when a Black pawn stands on
            // g2: the direction, open until now, is counted as closed.
            const int front = nDecider + 8;
            std::uint8_t ucEntry = 0;
            if (b.m_board[front] == BLACK_PAWN && IsAttackedByBlackExceptKing(b, FileOf(front), RankOf(front)) &&
                !FindWhiteAttackerNoKing(b, FileOf(front), RankOf(front), &ucEntry))
                continue;
        }
        return false;
    }
    return true;
}

bool IsSquareHeldByBlack(const TChessboard& b, int x, int y) noexcept {
    // White's rooks, queen and king are left out of this test, so a square they attack can still
    // be held.
    auto uncontested = [&] {
        return !IsSquareAttackedByWhitePawn(b, x, y) && !CanWhiteBishopReach(b, x, y) && !CanWhiteKnightReach(b, x, y);
    };
    if (BlackPawnRetakes(b, x, y)) return uncontested();
    // The bishop is looked for on the two diagonal squares one rank lower, and only when no pawn
    // guards the square.
    for (const int dx : {-1, 1})
        if (OnBoard(x + dx, y - 1) && b.m_board[SquareOf(x + dx, y - 1)] == BLACK_BISHOP) return uncontested();
    return false;
}

bool CanWhiteKnightReach(const TChessboard& b, int f, int r) noexcept {
    if (b.m_nWhiteKnights == 0) return false;
    static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    for (const auto& j : kJumps) {
        const int x = f + j[0], y = r + j[1];
        // A pinned knight can never stay on the line of the pin, so any pin rules it out and the
        // target square need not be given.
        if (OnBoard(x, y) && b.m_board[SquareOf(x, y)] == WHITE_KNIGHT && !IsPinnedToWhiteKing(b, x, y)) return true;
    }
    return false;
}

bool CanWhiteBishopReach(const TChessboard& b, int f, int r) noexcept {
    if (b.m_nWhiteBishops == 0) return false;
    for (const int dx : {-1, 1})
        for (const int dy : {-1, 1})
            for (int x = f + dx, y = r + dy; OnBoard(x, y); x += dx, y += dy) {
                const std::uint8_t c = b.m_board[SquareOf(x, y)];
                if (c == EMPTY) continue;
                // Unlike a knight, a bishop may move along its pin line, so the test needs both
                // ends of the move. The first man met on a diagonal decides it, as he hides
                // whatever stands behind.
                if (c == WHITE_BISHOP && !BreaksWhitePin(b, SquareOf(x, y), SquareOf(f, r))) return true;
                break;
            }
    return false;
}

namespace {

constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};

// A diagonal neighbour that walls the piece: a White man (the king when bKingWalls), or an edge
// square next to the Black king that White does not cover with the piece lifted.
bool DiagonalWalls(TChessboard& b, int nSq, int x, int y, bool bKingWalls) noexcept {
    const std::uint8_t c = b.m_board[SquareOf(x, y)];
    if (IsWhiteMan(c) && (bKingWalls || c != WHITE_KING)) return true;
    if (!OnEdge(x, y) || KingDistance(SquareOf(x, y), b.BlackKingSquare()) != 1) return false;
    const std::uint8_t ucPiece = b.m_board[nSq];
    // Lifted so that the piece's own attack on the neighbour is not taken for cover. Only the
    // board array changes, not the piece counts, and the piece must be back before any return.
    b.m_board[nSq] = EMPTY;
    const bool bCovered = IsAttackedByWhiteScan(b, x, y);
    b.m_board[nSq] = ucPiece;
    return !bCovered;
}

bool WalledIn(TChessboard& b, int nSq, bool bKingWalls) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    const int f = FileOf(nSq), r = RankOf(nSq);
    auto walls = [&](int x, int y) {
        const std::uint8_t m = b.m_board[SquareOf(x, y)];
        return IsWhiteMan(m) && (bKingWalls || m != WHITE_KING);
    };
    const std::uint8_t k = PieceKind(c);
    if (k == FIG_KNIGHT) {
        for (const auto& j : kJumps)
            if (OnBoard(f + j[0], r + j[1]) && !walls(f + j[0], r + j[1])) return false;
        return true;
    }
    // Kings, pawns and empty squares come out as walled in, so callers must sort them out first
    // where that matters.
    if (k != FIG_ROOK && k != FIG_BISHOP && k != FIG_QUEEN) return true;
    if (k & FIG_ROOK) {
        if (bKingWalls) {
            for (const auto& d : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
                if (OnBoard(f + d.first, r + d.second) && !walls(f + d.first, r + d.second)) return false;
        } else {
            // Looks at the same neighbours as the branch above, the square ahead included; the
            // difference between the two modes lies in whether the White king is a wall.
            for (const int dx : {-1, 1})
                if (OnBoard(f + dx, r) && !walls(f + dx, r)) return false;
            if (r == 0) {
                if (!walls(f, 1)) return false;
            } else {
                if (!walls(f, r - 1)) return false;
                if (r < 7 && !walls(f, r + 1)) return false;
            }
        }
        // A rook is done after its straight neighbours; a queen must also have her diagonals
        // closed.
        if (k == FIG_ROOK) return true;
    }
    for (const int dx : {-1, 1})
        for (const int dy : {-1, 1})
            if (OnBoard(f + dx, r + dy) && !DiagonalWalls(b, nSq, f + dx, r + dy, bKingWalls)) return false;
    return true;
}

// A jump target of a trapped-knight test the knight could use.
bool UsableJumpTarget(TChessboard& b, int t) noexcept {
    // A square held by a White man is usable if that man could make way. The pawn and king cases
    // must come before the walled-in test, which would give true for both.
    const std::uint8_t c = b.m_board[t];
    const int x = FileOf(t), y = RankOf(t);
    if (c == WHITE_PAWN) {
        const std::uint8_t front = y < 7 ? b.m_board[t + 8] : std::uint8_t(EMPTY);
        // Any man but a pawn in front counts as leaving the pawn mobile; behind a pawn it needs an
        // unpinned capture.
        if (y < 7 && front != WHITE_PAWN && front != BLACK_PAWN) return true;
        for (const int dx : {-1, 1})
            if (y < 7 && OnBoard(x + dx, y + 1) && IsBlackMan(b.m_board[SquareOf(x + dx, y + 1)]) &&
                !BreaksWhitePin(b, t, SquareOf(x + dx, y + 1)))
                return true;
        return false;
    }
    if (c == WHITE_KING) return WhiteKingHasFlightSquare(b);
    if (IsWhiteMan(c)) return !IsWhiteManWalledIn(b, t);
    if (c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) return true;
    // What is left is mainly an empty square or a Black pawn, and it is usable at once when Black
    // does not attack it.
    if (!IsAttackedByBlack(b, x, y)) return true;
    if (BlackPawnRetakes(b, x, y)) return false;
    std::uint8_t aList[kAttackerListCapacity];
    // One attacker is not enough: a knight alone against a Black rook's guard gives 1 and the
    // square is unusable, while a second White attacker gives 2 and makes it usable.
    return ListWhiteAttackers(b, x, y, aList) > 1;
}

}  // namespace

bool IsWhitePieceWalledIn(TChessboard& b, int nSq) noexcept { return WalledIn(b, nSq, false); }

bool IsWhiteManWalledIn(TChessboard& b, int nSq) noexcept { return WalledIn(b, nSq, true); }

bool IsWhitePieceTrapped(TChessboard& b, int nSq) noexcept {
    if (IsWhitePieceWalledIn(b, nSq)) return true;
    // Bishops, rooks and queens are trapped by walls only; the closer look at target squares is
    // for knights.
    if (b.m_board[nSq] != WHITE_KNIGHT) return false;
    for (const auto& j : kJumps) {
        const int x = FileOf(nSq) + j[0], y = RankOf(nSq) + j[1];
        if (OnBoard(x, y) && UsableJumpTarget(b, SquareOf(x, y))) return false;
    }
    return true;
}

std::uint8_t CountTrappedWhitePieces(TChessboard& b) noexcept {
    std::uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        // The four kinds are picked out here because the trapped test gives true for a king or a
        // pawn as well.
        if (c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN || c == WHITE_KNIGHT) n += IsWhitePieceTrapped(b, s);
    }
    return n;
}

}  // namespace tarnwick
