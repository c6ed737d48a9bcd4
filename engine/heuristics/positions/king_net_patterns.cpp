/*
 * Answers pattern questions about the Black king's surroundings for the code that relaxes the edge
 * heuristics. The net test runs through exceptions that each answer false at once, and ends on a
 * count of the flights with the king lifted off the board. The wall test settles plain board facts
 * first and leaves the Black pass and the pawn runs to the end. The hemmed-in test puts the
 * frozen-man test to all eight neighbours of the king, and that one consults the blocked officers
 * in the thread data when the node has search data.
 */
#include "engine/heuristics/positions/king_net_patterns.h"

#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "engine/patterns/pawn_race.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/types.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Kings and pawns are left out: a lone queen gives 1, while queen, rook and knight give 3, the
// count from which the net test asks for support only under trait bit 0x2.
[[nodiscard]] int WhitePieces(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

// White has a queen and a minor piece, unless Black's only piece is one rook beside its king.
[[nodiscard]] bool IsNetSupported(const TChessboard& b) noexcept {
    if (b.m_nWhiteQueens == 0 || b.m_nWhiteBishops + b.m_nWhiteKnights == 0) return false;
    if (BlackOfficers(b) == 1 && b.m_nBlackRooks == 1) {
        for (int s = 0; s < 64; ++s)
            if (b.m_board[s] == BLACK_ROOK && KingDistance(s, b.BlackKingSquare()) == 1) return false;
    }
    return true;
}

// Without search data nothing is listed. The stored count is cut to the array's size, so the
// search cannot run past its end, and entries behind the count are ignored.
[[nodiscard]] bool IsListedBlockedOfficer(const TChessboard& node, int nSq) noexcept {
    if (!node.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(node);
    const int n = std::min<int>(td.m_nBlockedOfficers, int(td.m_aucBlockedOfficers.size()));
    return std::find(td.m_aucBlockedOfficers.begin(), td.m_aucBlockedOfficers.begin() + n, std::uint8_t(nSq)) !=
           td.m_aucBlockedOfficers.begin() + n;
}

}  // namespace

bool IsBlackKingFlightNetTight(TChessboard& node) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const bool bEdge = node.BlackKingEdgeDistance() == 0;
    // 1. A key rook already on the king's edge line leaves nothing for the edge heuristic to do.
    if ((node.Heur & SH_KEYWHITEFIGURE) && bEdge && node.m_pSearchData) {
        const int nKey = ThreadState(node).m_cKeyFigureSquare;
        if (nKey < 64 && node.m_board[nKey] == WHITE_ROOK) {
            // A king on a5 and a key rook on a1 share file 0, so the answer is false. A rook on d5
            // shares only rank index 4, which is no edge line, and the test goes on.
            const int f = FileOf(nKey), r = RankOf(nKey);
            if ((f == kf && (kf == 0 || kf == 7)) || (r == kr && (kr == 0 || kr == 7))) return false;
        }
    }
    const bool bSupported = IsNetSupported(node);
    if ((node.m_shPositionTraits & 0x2) && !bSupported) return false;
    if (WhitePieces(node) < 3) {
        if (!bSupported) return false;
        if (bEdge) {
            bool bInnerNeighbour = false;
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int f = kf + df, r = kr + dr;
                    // Looks for a neighbour inside the inner 6x6 squares that holds no Black man.
                    // For a king on e8 these are d7, e7 and f7, for one on a8 just b7; if Black
                    // men fill them the answer is false.
                    if ((df || dr) && f >= 1 && f <= 6 && r >= 1 && r <= 6 && !IsBlackMan(node.m_board[SquareOf(f, r)]))
                        bInnerNeighbour = true;
                }
            if (!bInnerNeighbour) return false;
            const int wf = node.m_cWhiteKingFile, wr = node.m_cWhiteKingRank;
            if (KingDistance(SquareOf(wf, wr), SquareOf(kf, kr)) == 2 && node.m_nBlackQueens > 0) {
                if ((kf == 0 || kf == 7) && (kr == 0 || kr == 7)) return false;
                // At king distance 2 the two offsets add up to 2, 3 or 4, and 4 is the purely
                // diagonal case, which passes. Kings on a4 and c4 give 2 + 0 = 2 with White's file
                // at 2, so the answer is false.
                if (std::abs(wf - kf) + std::abs(wr - kr) < 4) {
                    // The opposition across the edge: the first edge coordinate decides.
                    if (kf == 0) {
                        if (wf == 2) return false;
                    } else if (kf == 7) {
                        if (wf == 5) return false;
                    } else if (kr == 0) {
                        if (wr == 2) return false;
                    } else if (kr == 7) {
                        if (wr == 5) return false;
                    }
                }
            }
        }
    }
    if (node.m_nWhiteQueens + node.m_nWhiteRooks >= 2 && WhiteMaterial(node) > BlackMaterial(node)) return false;
    if (IsBlackKingInCorner(node) && WhitePieces(node) >= 4 && IsBlackKingCutOffByWhiteRook(node)) return false;
    return CountLiftedBlackKingFlights(node) < 3;
}

std::uint8_t MatchesQueenAgainstPawnWallPattern(TChessboard& node) noexcept {
    if (node.m_nWhiteQueens != 1 || WhitePieces(node) != 1 || node.m_nWhitePawns == 0) return 0;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    // What passes has a rank index of 3 to 6 and a file index of 1 to 6, so the reads one and two
    // ranks below the king stay on the board.
    if (node.BlackKingEdgeDistance() != 1 || kr <= 2) return 0;
    int nPawns = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if (IsFileRankOnBoard(kf + df, kr + dr) && node.m_board[SquareOf(kf + df, kr + dr)] == BLACK_PAWN) ++nPawns;
    // One of the three has to be the pawn right below the king. As the squares beside that pawn
    // must be empty, the other two stand beside or above the king.
    if (nPawns != 3) return 0;
    // The wall: a White pawn two squares below the king blocked by a Black pawn with free sides.
    if (node.m_board[SquareOf(kf, kr - 2)] != WHITE_PAWN || node.m_board[SquareOf(kf, kr - 1)] != BLACK_PAWN) return 0;
    if ((kf > 0 && node.m_board[SquareOf(kf - 1, kr - 1)] != EMPTY) ||
        (kf < 7 && node.m_board[SquareOf(kf + 1, kr - 1)] != EMPTY))
        return 0;
    // The White king on the first rank behind a defended Black pawn.
    if (node.m_cWhiteKingRank != 0) return 0;
    const int wf = node.m_cWhiteKingFile;
    if (node.m_board[SquareOf(wf, 1)] != BLACK_PAWN || !IsAttackedByBlackExceptKing(node, wf, 1)) return 0;
    if (MakeBlackPassAndCountMoves(node) >= 1) return 0;
    for (int s = 8; s < 56; ++s)
        if (node.m_board[s] == WHITE_PAWN && CanWhitePawnPromote(node, s)) return 0;
    return kr == 3 ? 255 : 1;
}

bool IsFrozenBlackMan(const TChessboard& node, int nSq) noexcept {
    if (!IsBlackMan(node.m_board[nSq]) || node.m_board[nSq] == BLACK_KING) return false;
    // Walks down the file until something decides. Pawns on e6 and e5 above a king on e4 visit 44,
    // 36 and 28: neither pawn has a White man to capture, the king is reached, and the man on e6
    // is frozen. An empty square or a White man ends the walk with false.
    for (int s = nSq;; s -= 8) {
        const std::uint8_t c = node.m_board[s];
        if (s != nSq && c == BLACK_KING) return true;
        if (!IsBlackMan(c)) return false;
        if (IsListedBlockedOfficer(node, s)) return true;
        // The rank test also stops a pawn on the lowest rank before s could drop below 0.
        if (c != BLACK_PAWN || RankOf(s) == 0) return false;
        const int f = FileOf(s);
        if ((f > 0 && IsWhiteMan(node.m_board[s - 9])) || (f < 7 && IsWhiteMan(node.m_board[s - 7]))) return false;
    }
}

bool IsBlackKingHemmedByFrozenMen(const TChessboard& node) noexcept {
    // Off the edge all eight neighbours exist, so the squares below need no board test.
    if (node.BlackKingEdgeDistance() == 0) return false;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    bool aFrozen[3][3] = {};
    int nFrozen = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && IsFrozenBlackMan(node, SquareOf(kf + df, kr + dr))) {
                aFrozen[df + 1][dr + 1] = true;
                ++nFrozen;
            }
    // Five to seven frozen men leave three to one free squares. With five, one side of the box
    // must be frozen along its whole length of 3; with six, a side must hold exactly 2.
    if (nFrozen < 5 || nFrozen == 8) return false;
    const int nFree = 8 - nFrozen;
    int aSides[4] = {};
    for (int i = 0; i < 3; ++i) {
        aSides[0] += aFrozen[0][i];  // file to the left
        aSides[1] += aFrozen[2][i];  // file to the right
        aSides[2] += aFrozen[i][2];  // rank above
        aSides[3] += aFrozen[i][0];  // rank below
    }
    return std::any_of(std::begin(aSides), std::end(aSides), [&](int n) { return n == nFree; });
}

}  // namespace tarnwick
