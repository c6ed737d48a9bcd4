/*
 * Classifies the material and king placement of a node so that the scorer of White's lists can
 * choose its plans. The tests mostly run from cheap material counts to board scans and then to
 * move generation, leaving at the first condition that fails. FindAdvancedBlackPawn feeds both the
 * lone-queen and the officers-against-pawns verdicts, and CanWinLastBlackOfficer applies the
 * latter after a trial capture. CountBlackPieceMoves at a White node and CanWinLastBlackOfficer
 * overwrite the child slot, so a caller must not keep a position there across these calls.
 */
#include "engine/ordering/white_scorer/white_scorer_analyses.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/king_zone.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_runs.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Officers here are queens, rooks, bishops and knights; kings and pawns are left out.
[[nodiscard]] int BlackOfficers(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}
[[nodiscard]] int WhiteOfficers(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

// Pawns count here as well as pieces. The file and rank bounds keep the walk from wrapping round
// the board when the king stands on the rim.
[[nodiscard]] int BlackMenNextToBlackKing(const TChessboard& b) noexcept {
    const int bk = b.BlackKingSquare();
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = (bk & 7) + dx, y = (bk >> 3) + dy;
            if ((dx != 0 || dy != 0) && x >= 0 && x < 8 && y >= 0 && y < 8 && IsBlackMan(b.m_board[x + 8 * y])) ++n;
        }
    return n;
}

// The Black men of the position with Black to move that have a legal move.
[[nodiscard]] int CountBlackMenWithMoves(TChessboard& b, bool bCountPawnPushes, int nUntested) {
    int n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = b.m_board[sq];
        if (!IsBlackMan(c)) continue;
        // The man on nUntested is counted without generating its moves; -1 matches no square, so
        // then every Black man is tested.
        if (sq == nUntested) {
            ++n;
            continue;
        }
        TMove aMoves[kMaxMovesPerNode + 8];
        std::uint8_t m = GenerateBlackManMoves(b, sq, aMoves);
        m = FilterLegalBlackMoves(b, aMoves, m);
        bool bCounts = false;
        // The low three bits of a square are its file, so the XOR is non-zero there just when the
        // pawn changes file, that is, captures. From e5 (36) to e4 (28) gives 56, whose low bits
        // are 0; from e5 to d4 (27) gives 63, whose low bits are 7.
        for (int i = 0; i < m && !bCounts; ++i)
            bCounts = bCountPawnPushes || !IsBlackPawn(c) || ((aMoves[i].m_from ^ aMoves[i].m_to) & 7) != 0;
        if (bCounts) ++n;
    }
    return n;
}

}  // namespace

bool HasBlackPawnAheadNearFile(const TChessboard& node, int f, int r) noexcept {
    if (r >= 6) return false;
    for (int y = r + 1; y <= 6; ++y)
        for (int x = std::max(0, f - 1); x <= std::min(7, f + 1); ++x)
            if (IsBlackPawn(node.m_board[x + 8 * y])) return true;
    return false;
}

bool HasBlackPawnAboveOnFile(const TChessboard& b, int f, int r) noexcept {
    for (int y = r + 1; y <= 6; ++y)
        if (IsBlackPawn(b.m_board[f + 8 * y])) return true;
    return false;
}

// The last rank itself is not tested, so for a pawn already on the seventh rank (r = 6) the loop
// is empty and the answer is false.
bool IsFilePathAttackedByBlack(const TChessboard& node, int f, int r) noexcept {
    for (int y = 6; y > r; --y)
        if (IsAttackedByBlack(node, f, y)) return true;
    return false;
}

std::uint8_t FindAdvancedBlackPawn(TChessboard& node) {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const bool bKingOnFileEdge = kf == 0 || kf == 7, bKingOnRankEdge = kr == 0 || kr == 7;
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsBlackPawn(node.m_board[sq])) continue;
        const int f = sq & 7, r = sq >> 3;
        // Squares are walked rank by rank from the bottom, so once a pawn stands above rank index
        // 3 all later ones do too.
        if (r > 3) return 255;
        const bool bSameFile = f == kf, bSameRank = r == kr, bDiagonal = Abs(f - kf) == Abs(r - kr);
        if (bSameFile || bSameRank || bDiagonal) {
            const bool bInner = f > 0 && f < 7 && r > 0 && r < 7;
            const bool bAlongEdge = (bSameFile && bKingOnFileEdge) || (bSameRank && bKingOnRankEdge);
            // A pin along the file does not stop a pawn from advancing, so it is ignored. The pin
            // test is also left out for a rim pawn whose line to the king runs off the board
            // behind it, since no pinning man can stand there.
            if ((bInner || bAlongEdge) && !bSameFile && IsPinnedToBlackKing(node, f, r)) continue;
        }
        if (IsWhiteSupportBelowSquareIntact(node, f, r - 1)) return std::uint8_t(sq);
        // Taking a White pawn diagonally below is a second way down, accepted if White does not
        // attack that pawn's square and so could not recapture there.
        for (const int x : {f - 1, f + 1}) {
            if (x < 0 || x > 7) continue;
            if (node.m_board[x + 8 * (r - 1)] == WHITE_PAWN && IsWhiteSupportBelowSquareIntact(node, x, r - 1) &&
                !IsAttackedByWhite(node, x, r - 1))
                return std::uint8_t(sq);
        }
    }
    return 255;
}

int CountBlackPieceMoves(TChessboard& node, bool bCountPawnPushes) {
    if (!node.WhiteToMove()) return CountBlackMenWithMoves(node, bCountPawnPushes, -1);
    TChessboard& pass = PrepareChild(node);
    MakeWhitePass(pass);
    // A pass while White is in check leaves the checking man free to take the king.
    const int nChecker = node.IsWhiteInCheck() && node.m_cWhiteKingCheck < 64 ? node.m_cWhiteKingCheck : -1;
    return CountBlackMenWithMoves(pass, bCountPawnPushes, nChecker);
}

// Counts the squares the Black king could step to and compares them with nLimit, the number that
// still leaves it confined. More room than that, together with an advanced Black pawn, gives a
// non-zero result, and a running White pawn turns its sign to -1. Without Black pawns, or with a
// Black officer left, the answer is 0.
int TestOfficersVsPawns(TChessboard& node) {
    const int nWhiteOfficers = WhiteOfficers(node);
    if (node.m_nBlackPawns == 0 || BlackOfficers(node) != 0 || nWhiteOfficers > 2) return 0;
    if (nWhiteOfficers == 2 && node.m_nWhiteBishops + node.m_nWhiteKnights != 2) return 0;
    bool bPawnRuns = false;
    for (int sq = 8; sq < 56 && !bPawnRuns; ++sq)
        if (node.m_board[sq] == WHITE_PAWN && !HasBlackPawnAheadNearFile(node, sq & 7, sq >> 3) &&
            node.m_nMoves / 2 + 1 >= 7 - (sq >> 3))
            bPawnRuns = true;
    const int bk = node.BlackKingSquare(), kf = bk & 7, kr = bk >> 3;
    int nLimit = 0;
    if (node.m_nWhiteQueens != 0 || (node.m_nWhitePawns >= 3 && CountWhitePawnsNearBlackKing(node) >= 3)) {
        // One free square is tolerated when White has a queen, at least three pawns near the king,
        // or two minor men in a close net: the kings two apart, a White pawn one or two ranks
        // below the Black king, and more than one controller of its zone.
        nLimit = 1;
    } else if (nWhiteOfficers == 2 && KingDistance(bk, node.WhiteKingSquare()) == 2) {
        bool bPawnInBox = false;
        for (int y = std::max(0, kr - 2); y <= kr - 1; ++y)
            for (int x = std::max(0, kf - 1); x <= std::min(7, kf + 1); ++x)
                if (node.m_board[x + 8 * y] == WHITE_PAWN) bPawnInBox = true;
        if (bPawnInBox && CountWhiteControllersOfBlackKingZone(node) > 1) nLimit = 1;
    }
    int nFree = 0;
    // Counting stops as soon as nFree passes nLimit, so afterwards nFree is good for that
    // comparison but is not the full number of free squares. An unattacked square holding a White
    // man counts as free, since the king could take it.
    for (int dx = -1; dx <= 1 && nFree <= nLimit; ++dx)
        for (int dy = -1; dy <= 1 && nFree <= nLimit; ++dy) {
            const int x = kf + dx, y = kr + dy;
            if ((dx == 0 && dy == 0) || x < 0 || x > 7 || y < 0 || y > 7) continue;
            if (!IsBlackMan(node.m_board[x + 8 * y]) && !IsAttackedByWhite(node, x, y)) ++nFree;
        }
    const auto AdvancedPawnAboveFirstRank = [&] {
        const std::uint8_t a = FindAdvancedBlackPawn(node);
        return a != 255 && a >= 8;
    };
    if (bPawnRuns) return nFree > nLimit && AdvancedPawnAboveFirstRank() ? -1 : 0;
    // A single officer without pawns is judged this way even when the king has no free square, as
    // long as that king is off the edge.
    if (nFree > nLimit || (node.m_nWhitePawns == 0 && nWhiteOfficers == 1 && node.BlackKingEdgeDistance() != 0))
        return AdvancedPawnAboveFirstRank() ? 1 : 0;
    return 0;
}

int ComputeLoneQueen(TChessboard& node) {
    if (node.m_nWhiteQueens != 1 || node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights != 0) return 0;
    if (node.m_nBlackQueens + node.m_nBlackRooks != 0 || BlackOfficers(node) >= 2) {
        // Black's pieces at the root, counted by the root analysis of the Black king's area.
        const int nRootOfficers = node.m_pSearchData ? ThreadState(node).m_nRootBlackOfficers : 0;
        // The cheap root count comes first and the pawn search last. Without search data
        // nRootOfficers is 0, so the result here is 0 and no Black moves are generated.
        if (nRootOfficers != 0 && CountBlackPieceMoves(node, false) <= 1 && FindAdvancedBlackPawn(node) != 255) return -1;
        return 0;
    }
    // From here on Black has at most one officer, a bishop or a knight. The fewer Black men crowd
    // their king, the sooner the answer is 1; a king on the edge needs a lower count than one off
    // it, and a cornered king can qualify just through the distance test below.
    const int n = BlackMenNextToBlackKing(node);
    const int bk = node.BlackKingSquare();
    const bool bOffEdge = node.BlackKingEdgeDistance() != 0;
    const bool bCorner = bk == 0 || bk == 7 || bk == 56 || bk == 63;
    if (n <= 2 && bOffEdge) return 1;
    if (n <= 1 && !bOffEdge && !bCorner) return 1;
    if (KingDistance(bk, node.WhiteKingSquare()) >= 4 && CountWhitePawnsNearBlackKing(node) == 0) {
        bool bHighPawn = false;
        for (int sq = 48; sq < 64; ++sq) bHighPawn = bHighPawn || node.m_board[sq] == WHITE_PAWN;
        if (!bHighPawn) return 1;
    }
    // This decides the case n == 3, because smaller counts off the edge have already returned 1.
    if (node.m_nWhitePawns == 0 && bOffEdge && n <= 3) return 1;
    return 0;
}

bool IsNoMoveProbeShape(const TChessboard& node) {
    if (node.m_nWhitePawns != 1 || node.m_nWhiteRooks != 1 || node.m_nWhiteQueens + node.m_nWhiteBishops + node.m_nWhiteKnights != 0)
        return false;
    if (BlackOfficers(node) != 0) return false;
    int nRook = -1;
    for (int sq = 0; sq < 64 && nRook < 0; ++sq)
        if (node.m_board[sq] == WHITE_ROOK) nRook = sq;
    if (nRook < 0 || nRook >= 8) return false;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    if (node.m_nBlackPawns != 0)
        for (const int x : {nRook - 1, nRook + 1}) {
            // A Black pawn on x + 8 attacks the rook's square from the second rank, so it has to
            // be pinned to be harmless. The line test comes first, so that the pin test runs just
            // for a pawn in line with its king.
            if (x < 0 || x > 7 || !IsBlackPawn(node.m_board[x + 8])) continue;
            const bool bOnLine = x == kf || kr == 1 || Abs(x - kf) == Abs(1 - kr);
            if (!bOnLine || !IsPinnedToBlackKing(node, x, 1)) return false;
            // A pawn on the a- or h-file can be pinned along that file alone, so its king must
            // stand on the same file.
            if ((x == 0 || x == 7) && kf != x) return false;
        }
    if (KingDistance(nRook, node.BlackKingSquare()) < 2) return false;
    int nLow = 0, nAll = 0;
    std::array<bool, 8> abFile{};
    for (int sq = 8; sq < 56; ++sq) {
        if (!IsBlackPawn(node.m_board[sq])) continue;
        ++nAll;
        if (sq <= 16) ++nLow;
        abFile[std::size_t(sq & 7)] = true;
    }
    if (nAll < 2 || nLow < 2) return false;
    // Each file has one flag, so doubled pawns do not matter: pawns on b and d pass, pawns on b
    // and c fail.
    for (int x = 0; x < 7; ++x)
        if (abFile[std::size_t(x)] && abFile[std::size_t(x + 1)]) return false;
    return true;
}

}  // namespace tarnwick

namespace tarnwick {

bool CanWinLastBlackOfficer(TChessboard& node) {
    if (BlackOfficers(node) != 1 || !node.m_pSearchData) return false;
    const int nHeavy = node.m_nWhiteQueens + node.m_nWhiteRooks, nMinor = node.m_nWhiteBishops + node.m_nWhiteKnights;
    // One queen or rook alone, or two minor men alone: forces that stay within the limits
    // TestOfficersVsPawns sets for White.
    if (!((nHeavy == 1 && nMinor == 0) || (nHeavy == 0 && nMinor == 2))) return false;
    int nOfficer = -1;
    for (int sq = 0; sq < 64 && nOfficer < 0; ++sq) {
        const std::uint8_t c = node.m_board[sq];
        if (c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) nOfficer = sq;
    }
    if (nOfficer < 0) return false;
    // The White men that can take the officer: every White move onto its square the make-move
    // accepts (a pawn reaching the last rank as a queen).
    TMove aMoves[kMaxMovesPerNode + 8];
    const int n = GenerateWhiteMoveList(node, aMoves);
    for (int i = 0; i < n; ++i) {
        if ((aMoves[i].m_to & 63) != nOfficer) continue;
        if (aMoves[i].PromotionKind() != 0 && aMoves[i].PromotionKind() != FIG_QUEEN) continue;
        // The child is prepared again for every candidate, since the previous trial move has
        // changed it.
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) && TestOfficersVsPawns(child) == 1) return true;
    }
    return false;
}

bool QueenCornerPawnTest(TChessboard& node) {
    if (OrderingCanBlackPieceMove(node)) return false;
    int nQueen = -1;
    for (int sq = 0; sq < 64 && nQueen < 0; ++sq)
        if (node.m_board[sq] == WHITE_QUEEN) nQueen = sq;
    if (nQueen < 0) return false;
    const int qf = nQueen & 7, wkf = node.m_cWhiteKingFile;
    // The lowest Black pawn of each file among ranks 2-7, in square order.
    std::array<int, 8> aLowest{};
    aLowest.fill(-1);
    for (int sq = 8; sq < 56; ++sq)
        if (node.m_board[sq] == BLACK_PAWN && aLowest[std::size_t(sq & 7)] < 0) aLowest[std::size_t(sq & 7)] = sq;
    std::array<int, 64> aOrder{};
    int nPawns = 0;
    for (int f = 0; f < 8; ++f)
        if (aLowest[std::size_t(f)] >= 0) aOrder[std::size_t(nPawns++)] = aLowest[std::size_t(f)];
    // The order affects the result, because a blocked pawn is skipped without marking its file.
    // With b3 blocked and c5 free, b3 comes first and leaves no mark, so c5 is not rejected for
    // having a neighbour; the other way round, b3 would fail on the mark of c5.
    std::sort(aOrder.begin(), aOrder.begin() + nPawns);
    std::array<bool, 8> abTaken{};
    for (int i = 0; i < nPawns; ++i) {
        const int p = aOrder[std::size_t(i)], f = p & 7, r = p >> 3;
        if ((f > 0 && abTaken[std::size_t(f - 1)]) || (f < 7 && abTaken[std::size_t(f + 1)])) return false;
        const std::uint8_t cBelow = node.m_board[p - 8];
        if (IsBlackMan(cBelow) || cBelow == WHITE_KING) continue;
        // The last condition wants the pawn on or above the diagonal that falls from the top of
        // the queen's file. With the queen on the h-file, a d-pawn is four files away and needs
        // rank index 7 - 4 = 3 or more, so d4 passes and d3 fails.
        if (std::abs(f - qf) <= 1 || std::abs(f - wkf) == 1 || r < 7 - std::abs(f - qf)) return false;
        abTaken[std::size_t(f)] = true;
    }
    return true;
}

int ComputeQueenCornerResult(TChessboard& node) {
    if (node.IsWhiteInCheck() || node.m_nWhiteQueens != 1 || !node.m_bWhitePieceSquaresValid) return 0;
    if (node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights + node.m_nWhitePawns != 0) return 0;
    if (node.m_nBlackBishops == 0) return 0;
    const int bf = node.m_cBlackKingFile, br = node.m_cBlackKingRank;
    const int q = node.m_whiteQueenSquare;
    if (q > 63 || node.m_board[q] != WHITE_QUEEN) return 0;
    const int qf = q & 7, qr = q >> 3;
    if ((bf != 0 && bf != 7) || qf != bf || qr < br) return 0;
    const int wk = node.WhiteKingSquare();
    if (std::max(std::abs((wk & 7) - bf), std::abs((wk >> 3) - br)) != 2) return 0;
    // Diagonally from the queen toward the Black king's rank, the file step toward the king's side.
    const int df = bf == 0 ? 1 : -1;
    const int dr = br < qr ? -1 : 1;
    int nBishop = -1;
    int f = qf, r = qr;
    // Walks until the king's rank is reached, passing over empty squares and giving up on any man
    // but a Black bishop. With the king on h6 and the queen on h8 it visits g7 and f6; a bishop on
    // g7 touches the king and passes the later distance test, one on f6 does not.
    while (r != br) {
        f += df;
        r += dr;
        if (f < 0 || f > 7 || r < 0 || r > 7) return 0;
        const std::uint8_t c = node.m_board[f + 8 * r];
        if (c == EMPTY) continue;
        if (c != BLACK_BISHOP) return 0;
        nBishop = f + 8 * r;
    }
    if (nBishop < 0) return 0;
    if (std::max(std::abs((nBishop & 7) - bf), std::abs((nBishop >> 3) - br)) != 1) return 0;
    return QueenCornerPawnTest(node) ? 1 : 0;
}

}  // namespace tarnwick
