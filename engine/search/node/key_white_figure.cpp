/*
 * Finds a White rook or bishop whose line to the Black king is blocked by a Black man that cannot
 * move along it, and finds it again in later nodes. Detection scans the board, asks for a shield,
 * checks the setup, then records figure, shield and kind of line in the thread state and sets the
 * flag in Heur. The later lookup reads that record, so detection has to come first. It searches
 * outward from the king's current square, not from the figure.
 */
#include "engine/search/node/key_white_figure.h"

#include <cstdint>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/heuristic_flags.h"
#include "core/node_small_tests.h"
#include "core/types.h"
#include "engine/search/node/black_safe_capture.h"
#include "engine/state/move_lists.h"
#include "engine/search/node/node_make_moves.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

// Black queens and rooks that stand on a square of the guard list are held there, not free.
void CountFreeBlackHeavyPieces(const TChessboard& node, int& nQueens, int& nRooks) noexcept {
    nQueens = node.m_nBlackQueens;
    nRooks = node.m_nBlackRooks;
    const TDLFUList& dlfu = node.m_pSearchData->m_State.m_Plain.m_DLFU;
    // With m_bEff zero the home squares are compared, otherwise the squares kept in the node; a
    // queen or rook found there is taken off the material count.
    const std::uint8_t* pSquares = dlfu.m_bEff == 0 ? dlfu.m_aucSquares.data() : node.DLFUSquares;
    for (int i = 0; i < dlfu.m_ucCount && i < 8; ++i) {
        if (std::int8_t(pSquares[i]) < 0) continue;
        const std::uint8_t c = node.m_board[pSquares[i]];
        if (c == BLACK_QUEEN) --nQueens;
        if (c == BLACK_ROOK) --nRooks;
    }
}

// Walks from the figure towards the Black king; the shielding man's square, or -1 when the line
// holds no single shield (one White knight may stand before the shield, nothing after it).
[[nodiscard]] int FindShield(const TChessboard& node, int nFigure, bool bStraight) noexcept {
    const int k = node.BlackKingSquare();
    // Figure and king must already share a line, since the loop ends at k or at a blocking man.
    // From e1 (4) to e8 (60) the step is 8, and the squares visited are 12, 20 and so on up to 52.
    const int df = (FileOf(k) > FileOf(nFigure)) - (FileOf(k) < FileOf(nFigure));
    const int dr = (RankOf(k) > RankOf(nFigure)) - (RankOf(k) < RankOf(nFigure));
    // A bishop cannot move along a file or rank, nor a rook along a diagonal. A knight leaves
    // whatever line it stands on, so it can shield against both.
    const std::uint8_t ucShieldKind = bStraight ? BLACK_BISHOP : BLACK_ROOK;
    int nShield = -1;
    bool bWhiteKnight = false;
    for (int s = nFigure + df + 8 * dr; s != k; s += df + 8 * dr) {
        const std::uint8_t c = node.m_board[s];
        if (c == EMPTY || c == WHITE_KING) continue;
        if (nShield >= 0) return -1;
        if (c == ucShieldKind || c == BLACK_KNIGHT) {
            nShield = s;
        } else if (c == WHITE_KNIGHT && !bWhiteKnight) {
            bWhiteKnight = true;
        } else {
            return -1;
        }
    }
    return nShield;
}

// The flag and the three thread fields belong together: FindKeyWhiteFigure relies on the fields to
// know which line to search.
void Record(TChessboard& node, int nFigure, int nShield) noexcept {
    node.Heur |= SH_KEYWHITEFIGURE;
    TSearchStatePlain& st = ThreadState(node);
    st.m_cKeyFigureSquare = std::uint8_t(nFigure);
    st.m_ucKeyShieldSquare = std::uint8_t(nShield);
    st.m_bKeyLineStraight = node.m_board[nFigure] == WHITE_ROOK ? 1 : 0;
}

}  // namespace

bool WhiteHasTwoHeavyPiecesForSquare(const TChessboard& node, int f, int r) noexcept {
    const int t = SquareOf(f, r);
    int nRooks = 0;
    for (int s = 0; s < 64; ++s) {
        if (node.m_board[s] != WHITE_ROOK) continue;
        if ((FileOf(s) == f || RankOf(s) == r) && geom::IsClear(node.m_board, s, t)) {
            ++nRooks;
            continue;
        }
        // A rook on a1 aiming at e5 can turn on a5 or e1. The corner may hold a Black man, which
        // the rook would capture, but no White man, and both legs must be clear.
        auto ViaCorner = [&](int c) {
            return !IsWhiteMan(node.m_board[c]) && geom::IsClear(node.m_board, c, t) &&
                   geom::IsClear(node.m_board, s, c) && !IsAttackedByBlack(node, FileOf(c), RankOf(c));
        };
        if (ViaCorner(SquareOf(FileOf(s), r)) || ViaCorner(SquareOf(f, RankOf(s)))) ++nRooks;
    }
    // Queens count wherever they stand, without a look at their lines.
    return node.m_nWhiteQueens + nRooks > 1;
}

bool IsKeyFigureSetupSound(TChessboard& node, int nFigure, int nShield) {
    const bool bSameRank = RankOf(nFigure) == RankOf(nShield), bSameFile = FileOf(nFigure) == FileOf(nShield);
    if ((bSameRank || bSameFile) && node.m_nWhiteRooks + node.m_nWhiteQueens >= 2) {
        const int k = node.BlackKingSquare();
        // For a rook on e1 and a king on e8 the squares are d8 and f8, from which a second heavy
        // piece would hit the king along its rank.
        for (const int d : {-1, 1}) {
            // The square beside the line in the king's file (rank line) or rank (file line).
            const int g = bSameRank ? FileOf(k) : FileOf(nFigure) + d;
            const int q = bSameRank ? RankOf(nFigure) + d : RankOf(k);
            if (!IsFileRankOnBoard(g, q)) continue;
            std::uint8_t aList[kAttackerListCapacity];
            const std::uint8_t n = ListBlackAttackersNoKingXray(node, g, q, aList);
            bool bFreeGuard = false, bPinnedOnKingDiagonal = false;
            for (std::uint8_t i = 0; i < n; ++i) {
                const std::uint8_t e = aList[i];
                if (e & ATTACKER_XRAY) continue;
                if (!(e & ATTACKER_PINNED)) {
                    bFreeGuard = true;
                    continue;
                }
                const int s = e & ATTACKER_SQUARE_MASK;
                if (Abs(FileOf(s) - FileOf(k)) == Abs(RankOf(s) - RankOf(k))) bPinnedOnKingDiagonal = true;
            }
            if (bFreeGuard) continue;
            // An empty list leaves the square open, and so does a list without a free guard that
            // has a man pinned on a diagonal of the king. Other pinned or x-ray entries count as
            // guarding it, which is why n is tested here and not just bFreeGuard.
            if (n > 0 && !bPinnedOnKingDiagonal) continue;
            if (WhiteHasTwoHeavyPiecesForSquare(node, g, q)) return false;
        }
    }
    return !CanBlackTakeOnSquareSafely(node, FileOf(nFigure), RankOf(nFigure));
}

bool DetectKeyWhiteFigure(TChessboard& node) {
    int nFreeQueens = 0, nFreeRooks = 0;
    CountFreeBlackHeavyPieces(node, nFreeQueens, nFreeRooks);
    const bool bLowPawns = TestBlackPawnsNearLowBlackKing(node);
    // Without the pawn condition, White must have no queen and Black no free one. The rook branch
    // below then also asks for a single White rook and no free Black rook.
    if (!bLowPawns && (node.m_nWhiteQueens > 0 || nFreeQueens != 0)) return false;
    const int k = node.BlackKingSquare();
    int nFallbackFigure = -1, nFallbackShield = -1;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if ((c != WHITE_ROOK && c != WHITE_BISHOP) || KingDistance(s, k) < 2) continue;
        const int df = FileOf(k) - FileOf(s), dr = RankOf(k) - RankOf(s);
        if (c == WHITE_ROOK) {
            if (!bLowPawns && !(nFreeRooks == 0 && node.m_nWhiteRooks == 1)) continue;
            if (df != 0 && dr != 0) continue;
            const int nShield = FindShield(node, s, true);
            if (nShield < 0 || !IsKeyFigureSetupSound(node, s, nShield)) continue;
            // A bishop on the first rank walled in by its own pawns is kept only as a last choice.
            const int g = FileOf(nShield);
            // For a bishop on c1 (2) the squares are b2 (9) and d2 (11). The tests for files 0 and
            // 7 come first because +7 and +9 would otherwise wrap to the far side of the board.
            if (node.m_board[nShield] == BLACK_BISHOP && RankOf(nShield) == 0 &&
                (g == 0 || IsBlackPawn(node.m_board[nShield + 7])) && (g == 7 || IsBlackPawn(node.m_board[nShield + 9]))) {
                nFallbackFigure = s;
                nFallbackShield = nShield;
                continue;
            }
            Record(node, s, nShield);
            return true;
        }
        if (Abs(df) != Abs(dr)) continue;
        const int nShield = FindShield(node, s, false);
        if (nShield < 0 || !IsKeyFigureSetupSound(node, s, nShield)) continue;
        if (node.m_board[nShield] == BLACK_KNIGHT && nFreeRooks != 0) continue;
        Record(node, s, nShield);
        return true;
    }
    // Reached when the scan found no first choice. A later fallback replaces an earlier one, so
    // the one on the highest square number is used.
    if (nFallbackFigure < 0) return false;
    Record(node, nFallbackFigure, nFallbackShield);
    return true;
}

TKeyFigure FindKeyWhiteFigure(TChessboard& node) {
    TKeyFigure none;
    if (!node.m_pSearchData) return none;
    const TSearchStatePlain& td = ThreadState(node);
    const int k = td.m_cKeyFigureSquare;
    if (k > 63) return none;
    const bool bRook = td.m_bKeyLineStraight != 0;
    const int kf = k & 7, kr = k >> 3;
    const int bf = node.m_cBlackKingFile, br = node.m_cBlackKingRank;
    // Walks from the Black king: before the screen a White man is passed and any Black man other
    // than a screening piece ends the walk; after it the wanted White figure is the answer.
    const auto walk = [&](int df, int dr, std::uint8_t ucScreen1, std::uint8_t ucScreen2, std::uint8_t ucWanted) {
        bool bScreen = false;
        for (int f = bf + df, r = br + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
            const std::uint8_t c = node.m_board[f + 8 * r];
            if (c == EMPTY) continue;
            if (!bScreen) {
                if (c == ucScreen1 || c == ucScreen2) bScreen = true;
                else if (IsBlackMan(c)) return TKeyFigure{};
            } else if (c == ucWanted) {
                return TKeyFigure{std::uint8_t(f + 8 * r), false};
            }
        }
        return TKeyFigure{};
    };
    // The recorded square gives just the direction to search. The figure may have slid along its
    // line since, so the square returned can differ from k. A rook is looked for on files and
    // ranks, a bishop on diagonals.
    if (bf == kf) return bRook && kr != br ? walk(0, Sign(kr - br), BLACK_KNIGHT, BLACK_BISHOP, WHITE_ROOK) : none;
    if (br == kr) return bRook ? walk(Sign(kf - bf), 0, BLACK_KNIGHT, BLACK_BISHOP, WHITE_ROOK) : none;
    if (std::abs(kf - bf) == std::abs(kr - br))
        return bRook ? none : walk(Sign(kf - bf), Sign(kr - br), BLACK_ROOK, BLACK_KNIGHT, WHITE_BISHOP);
    if (!bRook || node.m_board[k] != WHITE_ROOK || !node.m_pParent) return none;
    if (node.m_board[node.m_lastMove.m_to & 63] != BLACK_KING) return none;
    const TChessboard& parent = *node.m_pParent;
    // The king must have stood on the rook's rank or file one ply earlier; otherwise its last step
    // did not leave the rook's lines and the repetition says nothing about this figure.
    if (parent.m_cBlackKingRank != kr && parent.m_cBlackKingFile != kf) return none;
    TMove aRepeat[kMoveListCapacity];
    if (CollectRepetitionMoves(node, aRepeat) == 0) return none;
    return TKeyFigure{std::uint8_t(k), true};
}

}  // namespace tarnwick
