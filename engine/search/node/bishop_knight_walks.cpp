/*
 * Measures how far a Black bishop must travel and whether a Black knight can stop a running pawn,
 * by reading the board rather than making moves. Both bishop fills run the same wave walker and
 * differ just in the test that says where the bishop may rest. The knight search recurses, the
 * pawn advancing one rank for each knight jump. Several tests lift or shift men directly on the
 * node's board, so every such change has to be undone before the next test reads it.
 */
#include "engine/search/node/bishop_knight_walks.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/king_zone.h"

namespace tarnwick {

namespace {

// White king lifted: (f, r) is not attacked by Black.
[[nodiscard]] bool FreeForWhiteKing(TChessboard& m, int s) noexcept {
    // With the king left on its square it would hide the squares behind it: with a Black rook on
    // a4 and the king on d4, e4 would look free although the rook covers it once the king steps
    // there.
    const int k = m.WhiteKingSquare();
    const std::uint8_t c = m.m_board[k];
    m.m_board[k] = EMPTY;
    const bool bFree = !IsAttackedByBlack(m, FileOf(s), RankOf(s));
    m.m_board[k] = c;
    return bFree;
}

[[nodiscard]] bool IsRestingSquare(TChessboard& b, int s, int nTarget) noexcept {
    const bool bKingNext = KingDistance(b.WhiteKingSquare(), s) == 1;
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != s) {
        // In check from elsewhere only the king could take there.
        if (bKingNext && FreeForWhiteKing(b, s)) return false;
    } else {
        // Here White is not in check, or s is the checking man's own square, so a capture by any
        // White man counts and not just the king's.
        if (bKingNext && FreeForWhiteKing(b, s)) return false;
        std::uint8_t ucEntry = 0;
        if (FindWhiteAttackerNoKing(b, FileOf(s), RankOf(s), &ucEntry)) return false;
    }
    // A bishop on the target square may be the only Black man covering s, and it cannot defend the
    // square it moves to. With the bishop on c1 and s = d2, the first king test sees d2 as
    // covered; with c1 emptied the king may take.
    if (bKingNext && nTarget >= 0 && nTarget < 64) {
        // The bishop itself (the man on the target square) lifted: the king takes on s.
        TChessboard& m = b;
        const std::uint8_t c = m.m_board[nTarget];
        m.m_board[nTarget] = EMPTY;
        const bool bAttacked = IsAttackedByBlack(m, FileOf(s), RankOf(s));
        m.m_board[nTarget] = c;
        if (!bAttacked) return false;
    }
    return true;
}

// Waves go out in order of distance, so the first value written to a square is its least: the
// start has 0, its open diagonals 1, squares first reached from those 2. A square that fails the
// resting test keeps its distance but is not walked from.
template <typename TResting>
void WalkBishopWaves(TChessboard& node, TSquareDistances& map, TSquareList64& frontier, int nTarget,
                     TResting&& IsResting) {
    static constexpr int aDirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    while (frontier.m_count > 0) {
        TSquareList64 next;
        for (std::size_t i = 0; i < frontier.Size(); ++i) {
            const int c = frontier.m_squares[i];
            for (const auto& d : aDirs) {
                for (int f = FileOf(c) + d[0], r = RankOf(c) + d[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += d[0], r += d[1]) {
                    const int s = SquareOf(f, r);
                    const std::uint8_t man = node.m_board[s];
                    if (IsBlackMan(man) && s != nTarget) break;
                    // A square that already has a distance is neither rewritten nor queued twice,
                    // yet the ray runs on, since squares beyond it may still be new.
                    if (map[std::size_t(s)] < 0) {
                        map[std::size_t(s)] = std::int8_t(map[std::size_t(c)] + 1);
                        if (s == nTarget || IsResting(s)) next.Add(std::uint8_t(s));
                    }
                    if (man != EMPTY && man != WHITE_KING) break;
                }
            }
        }
        frontier = next;
    }
}

}  // namespace

void FillBlackBishopDistances(TChessboard& node, TSquareDistances& map, TSquareList64& frontier, int nTarget) {
    WalkBishopWaves(node, map, frontier, nTarget, [&](int s) { return IsRestingSquare(node, s, nTarget); });
}

void FillBlackBishopDistancesByWin(TChessboard& node, TSquareDistances& map, TSquareList64& frontier, int nTarget) {
    WalkBishopWaves(node, map, frontier, nTarget, [&](int s) {
        // Without a target square there is no man to move for the test, so every square reached
        // carries the walk on.
        if (nTarget < 0 || nTarget >= 64) return true;
        if (WouldWhiteWinManOnSquare(node, FileOf(s), RankOf(s), nTarget, s)) return false;
        if (KingDistance(node.WhiteKingSquare(), s) != 1) return true;
        const TTemporaryPieceRemoval lifted(node, nTarget);
        return IsAttackedByBlack(node, FileOf(s), RankOf(s));
    });
}

bool WouldWhiteWinManOnSquare(TChessboard& node, int f, int r, int nFrom, int nTo) noexcept {
    if (nFrom < 0 || nFrom >= 64 || nTo < 0 || nTo >= 64) return false;
    const std::uint8_t ucFrom = node.m_board[nFrom], ucTo = node.m_board[nTo];
    // When both squares are the same the board must stay as it is: emptying nFrom after the write
    // would remove the man under test.
    if (nFrom != nTo) {
        node.m_board[nTo] = ucFrom;
        node.m_board[nFrom] = EMPTY;
    }
    const int s = SquareOf(f, r);
    const std::uint8_t ucMan = node.m_board[s];
    bool bWins = false;
    if (IsBlackMan(ucMan) && PieceKind(ucMan) != FIG_KING) {
        const bool bBlackTakesBack = IsAttackedByBlack(node, f, r);
        // An undefended man falls to any capturer found. A defended one is won only by a strictly
        // cheaper capturer, so a pawn wins a defended bishop, while an equal trade does not count.
        if (const std::uint8_t ucCapturer = FindCheapestWhiteAttackerCode(node, f, r); ucCapturer != 0)
            bWins = !bBlackTakesBack || PieceValueTable[PieceKind(ucCapturer)] < PieceValueTable[PieceKind(ucMan)];
        else
            bWins = KingDistance(node.WhiteKingSquare(), s) == 1 && !bBlackTakesBack;
    }
    if (nFrom != nTo) {
        node.m_board[nFrom] = ucFrom;
        node.m_board[nTo] = ucTo;
    }
    return bWins;
}

// Depth is bounded because the pawn's rank rises with each call and the recursion ends at rank
// index 7.
bool BlackKnightCatchesPawn(TChessboard& node, int nKnight, int nPawnFile, int nPawnRank, int nPrevious) {
    const int nPawn = SquareOf(nPawnFile, nPawnRank);
    const int nDistance = KingDistance(nKnight, nPawn);
    for (const int nOff : KnightJumpTable(nKnight)) {
        if (nOff == 0) continue;
        const int o = nKnight + nOff;
        if (IsBlackMan(node.m_board[o]) || o == nPrevious || KingDistance(o, nPawn) > nDistance) continue;
        // The knight itself attacks o, so left on its square it would make every landing square
        // look defended. Lifting it also opens lines that ran through it.
        if (IsAttackedByWhite(node, FileOf(o), RankOf(o))) {
            TChessboard& m = node;
            const std::uint8_t c = m.m_board[nKnight];
            m.m_board[nKnight] = EMPTY;
            const bool bDefended = IsAttackedByBlack(m, FileOf(o), RankOf(o));
            m.m_board[nKnight] = c;
            if (!bDefended) continue;
        }
        // Ranks count from 0. From a neighbouring file a knight covers the pawn's file two ranks
        // up and down, from two files away one rank up and down; the cases below follow from that.
        const int w = Abs(FileOf(o) - nPawnFile), A = RankOf(o), r = nPawnRank;
        bool bStops = false;
        if (w == 0) {
            bStops = A >= r;
        } else if (w == 1) {
            // For a pawn on rank index 4, landing on 3 or 7 covers 5, and landing on 4 covers 6.
            // From 6 it would cover only 4, which the pawn leaves, and from 5 only 3 and 7.
            if (r == 4) bStops = A == 3 || A == 4 || A == 7;
            else if (r == 5) bStops = A == 4 || A == 5;
            else if (r == 6) bStops = A == 5;
            else bStops = A >= r - 1 && A != r + 1;
        } else if (w == 2) {
            bStops = r == 6 ? A == 6 : A >= r;
        }
        if (bStops) return true;
        // The pawn has moved up one rank by the next jump, and the square just left is passed on
        // so that the knight does not go straight back.
        if (r != 7 && BlackKnightCatchesPawn(node, o, nPawnFile, r + 1, nKnight)) return true;
    }
    return false;
}

}  // namespace tarnwick
