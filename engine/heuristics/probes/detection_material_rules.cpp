#include "engine/heuristics/probes/detection_material_rules.h"

#include <bit>

#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/scoring_helpers.h"
#include "engine/patterns/detection_patterns.h"
#include "core/evasions.h"
#include "engine/patterns/frozen_men.h"
#include "core/heuristic_flags.h"
#include "core/king_zone.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/patterns/pawn_race.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "core/types.h"
#include "engine/heuristics/positions/black_escapes.h"
#include "engine/heuristics/positions/listed_men_tests.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/positions/black_to_move_copy.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/probes/detection_probes.h"
#include "engine/heuristics/probes/forced_mate_choice.h"
#include "engine/heuristics/positions/king_net_patterns.h"
#include "engine/search/shortcuts/queen_check_twice.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/modes/node_dlfu.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] int KingsApart(const TChessboard& b) noexcept { return KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()); }

[[nodiscard]] bool IsCorner(int sq) noexcept { return (FileOf(sq) == 0 || FileOf(sq) == 7) && (RankOf(sq) == 0 || RankOf(sq) == 7); }

[[nodiscard]] int LiftedKingFlights(TChessboard& b) {
    const TTemporaryPieceRemoval lifted(b, b.BlackKingSquare());
    return CountBlackKingFlightSquares(b);
}

// The Black king's flights with White's queen and the king itself off the board: the queen is
// taken off by board and counter (the cached square stays; the counter keeps the cache from
// reading it) and put back before returning. -1 without a White queen.
[[nodiscard]] int FlightsWithoutWhiteQueen(TChessboard& b) {
    int q = -1;
    if (b.m_nWhiteQueens == 1 && b.m_bWhitePieceSquaresValid && b.m_board[b.m_whiteQueenSquare] == WHITE_QUEEN)
        q = b.m_whiteQueenSquare;
    for (int s = 0; s < 64 && q < 0; ++s)
        if (b.m_board[s] == WHITE_QUEEN) q = s;
    if (q < 0) return -1;
    b.m_board[q] = EMPTY;
    --b.m_nWhiteQueens;
    const int n = LiftedKingFlights(b);
    ++b.m_nWhiteQueens;
    b.m_board[q] = WHITE_QUEEN;
    return n;
}

}  // namespace

int CountBlackMobileMen(TChessboard& node) {
    TBlackToMove pos(node);
    TChessboard& b = pos.m_node;
    std::uint64_t uMoved = 0;
    if (pos.m_nChecker < 64 && IsBlackMan(b.m_board[pos.m_nChecker])) uMoved |= std::uint64_t(1) << pos.m_nChecker;
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(b, aReplies);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& r = aReplies[i];
        if (r.m_from == r.m_to || (uMoved & (std::uint64_t(1) << r.m_from))) continue;
        CopyChild(child, b);
        TMove m = r;
        if (MakeBlackMove(child, m, 0) != MAKE_REFUSED) uMoved |= std::uint64_t(1) << r.m_from;
    }
    return std::popcount(uMoved);
}

bool HasBlackPieceMoveAvoidingMateInOne(TChessboard& node) {
    TBlackToMove pos(node);
    TChessboard& b = pos.m_node;
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(b, aReplies);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& r = aReplies[i];
        if (r.m_from == r.m_to || b.m_board[r.m_from] == BLACK_PAWN) continue;
        CopyChild(child, b);
        TMove m = r;
        if (MakeBlackMove(child, m, 0) == MAKE_REFUSED) continue;
        if (!IsWhiteMateInOne(child)) return true;
    }
    return false;
}

int CountAdvancedBlackPawns(const TChessboard& node, bool bThirdRank) noexcept {
    const int nEnd = SquareOf(0, bThirdRank ? 3 : 2);
    int n = 0;
    for (int s = 0; s < nEnd; ++s) n += node.m_board[s] == BLACK_PAWN;
    return n;
}

int CountImmobileListedBlackMen(TChessboard& node, std::uint8_t ucMan) {
    switch (ucMan) {
        case BLACK_QUEEN: return CountImmobileListedBlackQueens(node);
        case BLACK_ROOK: return CountImmobileListedBlackRooks(node);
        case BLACK_BISHOP: return CountImmobileListedBlackBishops(node);
        case BLACK_KNIGHT: return CountImmobileListedBlackKnights(node);
        default: return 0;
    }
}

bool IsQueenKnightAgainstLooseKing(const TChessboard& node) noexcept {
    return node.m_nWhiteQueens == 1 && node.m_nWhiteKnights == 1 && node.m_nWhiteRooks == 0 && node.m_nWhiteBishops == 0 &&
           node.m_nWhitePawns == 0 && CountBlackMenNearBlackKing(node) <= 2;
}

bool IsWhiteMinorBlockedUnderBlackHeavyPiece(const TChessboard& node) noexcept {
    for (int f = 0; f < 8; ++f) {
        const std::uint8_t c = node.m_board[f];
        if (c != WHITE_KNIGHT && c != WHITE_BISHOP) continue;
        if (node.m_board[SquareOf(f, 1)] != BLACK_PAWN) continue;
        if ((f > 0 && node.m_board[SquareOf(f - 1, 1)] == BLACK_PAWN) || (f < 7 && node.m_board[SquareOf(f + 1, 1)] == BLACK_PAWN))
            continue;
        for (int r = 2; r < 8; ++r) {
            const std::uint8_t u = node.m_board[SquareOf(f, r)];
            if (u == EMPTY) continue;
            if (u == BLACK_ROOK || u == BLACK_QUEEN) return true;
            break;
        }
    }
    return false;
}

bool IsReductionToGlobalRegisterPosition(const TChessboard& node) noexcept {
    if (node.m_nWhiteQueens != 1 || node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights + node.m_nWhitePawns != 0)
        return false;
    if (node.m_nBlackPawns < 1 || node.m_nBlackRooks < 1 || node.BlackKingEdgeDistance() != 0) return false;
    return node.m_nBlackBishops > 0 || (node.m_nBlackKnights >= 2 && node.m_nMoves > 50);
}

bool ApplyEarlyRules(TChessboard& node, const TDetectionMaterial& m, std::uint8_t* pSoleEscaper) {
    TSearchStatePlain& td = ThreadState(node);
    const int K = node.BlackKingSquare();
    *pSoleEscaper = 255;
    // The main diagonal.
    TSquareList escaping;
    if (m.m_nBlackMobileMen < 4 && ListBlackMenEscapingMateInOne(node, &escaping) == 1 && escaping.m_count == 1) {
        const int s = escaping.m_squares[0];
        *pSoleEscaper = std::uint8_t(s);
        const std::uint8_t c = node.m_board[s];
        auto onDiagonal = [](int a, int b) { return Abs(FileOf(a) - FileOf(b)) == Abs(RankOf(a) - RankOf(b)) && a != b; };
        if (IsOnLongDiagonal(s) && (c == BLACK_BISHOP || c == BLACK_QUEEN) && IsCorner(K) && onDiagonal(s, K)) {
            TMove aMoves[kMaxMovesPerNode];
            const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
            int nBishop = -1, nOnto = 0;
            bool bEscapes = false;
            TChessboard child;
            TMove aReplies[kMaxMovesPerNode];
            for (std::uint8_t i = 0; i < n && !bEscapes; ++i) {
                if (aMoves[i].m_to != s) continue;
                ++nOnto;
                const int f = aMoves[i].m_from;
                if (nBishop < 0 && node.m_board[f] == WHITE_BISHOP && onDiagonal(f, s) && onDiagonal(f, K)) nBishop = f;
                CopyChild(child, node);
                TMove mv = aMoves[i];
                if (MakeWhiteMove(child, mv) == 0) continue;
                if (child.IsBlackInCheck() || GenerateLegalBlackMoves(child, aReplies) > 0) bEscapes = true;
            }
            // Strictly between on both coordinates.
            auto between = [](int x, int a, int b) { return (a < x && x < b) || (b < x && x < a); };
            if (nOnto > 0 && !bEscapes && nBishop >= 0 && between(FileOf(s), FileOf(K), FileOf(nBishop)) &&
                between(RankOf(s), RankOf(K), RankOf(nBishop))) {
                node.Heur |= SH_DONTLEAVEMAINDIAGONAL;
                td.m_ucMainDiagonalSquare = std::uint8_t(s);
                // The pin holds only while the bishop stays: a run that leans on it goes safely.
                ForceSafeMode(node);
            }
        }
    }
    // The single-queen-mate result.
    if (BlackOfficers(node) == 0 && node.m_nBlackPawns > 0 &&
        ((m.m_nOfficers == 1 && m.m_nQueens == 1) || (m.m_nOfficers == 0 && m.m_bPromotionThreat)))
        return HasSingleQueenMateSquareFarFromWhiteKing(node, PackSingleQueenMateSquares(node));
    return false;
}

TDetectionMaterial SummariseDetectionMaterial(TChessboard& node) {
    TDetectionMaterial m;
    std::uint8_t ucAttackers = 0;
    const int nLost = (node.m_nWhiteQueens > 0 && IsWhiteQueenEnPrise(node, &ucAttackers)) ? 1 : 0;
    m.m_nQueens = node.m_nWhiteQueens - nLost;
    m.m_nHeavy = node.m_nWhiteQueens + node.m_nWhiteRooks - nLost;
    m.m_nOfficers = WhiteOfficers(node) - nLost;
    m.m_nWhiteMaterial = WhiteMaterial(node);
    m.m_nBlackMaterial = BlackMaterial(node);
    m.m_nLiftedFlights = LiftedKingFlights(node);
    m.m_nBlackMobileMen = CountBlackMobileMen(node);
    m.m_bPromotionThreat = HasWhitePromotionThreat(node);
    return m;
}

void ApplyMaterialAndFigureRules(TChessboard& node, const TDetectionMaterial& m) {
    TSearchStatePlain& td = ThreadState(node);
    const int W = m.m_nWhiteMaterial, B = m.m_nBlackMaterial;
    const int K = node.BlackKingSquare();

    // The guard list asked for before the search, when White's force is not overwhelming.
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK) && node.m_nMoves >= 7 &&
        (node.m_nWhiteRooks + m.m_nQueens <= 2 || 2 * W / 3 < B) && td.m_DLFU.m_ucCount > 0)
        (void)ApplyDontLetFigureUnblock(node, &td.m_ExtraDLFU);

    // Keep a lone queen, unless Black's men are all frozen against a large White force, the
    // cornered king is better mated with the minor pieces, or a pawn promotes at once.
    if (node.m_nWhiteQueens == 1 && node.m_nWhiteRooks == 0 && W < 22) {
        const bool bAllFrozen = m.m_nOfficers >= 4 && node.m_nBlackQueens == CountImmobileListedBlackMen(node, BLACK_QUEEN) &&
                                node.m_nBlackRooks == CountImmobileListedBlackMen(node, BLACK_ROOK) &&
                                node.m_nBlackBishops == CountImmobileListedBlackMen(node, BLACK_BISHOP) &&
                                node.m_nBlackKnights == CountImmobileListedBlackMen(node, BLACK_KNIGHT);
        const bool bCorner = IsCorner(K);
        const bool bFirstRank = RankOf(K) == 0;
        const bool bLoneBishop = node.m_nWhiteKnights == 0 && node.m_nWhiteBishops == 1;
        const bool bMinorMate = bCorner && (node.m_nWhiteKnights > 0 || node.m_nWhiteBishops > 0) && !(bFirstRank && bLoneBishop);
        bool bBishopCorner = false;
        if (bCorner && bFirstRank && bLoneBishop && m.m_nLiftedFlights == 0)
            for (int s = 0; s < 64; ++s)
                if (node.m_board[s] == WHITE_BISHOP) bBishopCorner = SquareColor(s) == SquareColor(K);
        // The threat is White's own: at Black to move the White-to-move form is asked on a pass.
        bool bPromotes = false;
        if (node.m_nMoves & 1) {
            bPromotes = HasWhitePromotionThreat(node);
        } else {
            TChessboard copy = node;
            ++copy.m_nMoves;
            bPromotes = HasWhitePromotionThreat(copy);
        }
        if (!bAllFrozen && !bMinorMate && !bBishopCorner && !bPromotes) {
            const int f = FlightsWithoutWhiteQueen(node);
            const int o = WhiteOfficers(node);
            bool bSave = o < 2 || f >= o ||
                         (CountWhitePawnsBelowBlackKing(node) < 3 && (f + 2 >= o || o < CountBlackPiecesEscapingMateInOne(node)));
            if (!bSave && o < 4 && node.m_nWhiteQueens + node.m_nWhiteRooks == 1 && KingsApart(node) >= 3 &&
                !HasBlackPieceMoveAvoidingMateInOne(node))
                bSave = true;
            if (bSave) node.Heur |= SH_SAVEQUEENROOK;
        }
    }

    // Keep a lone rook against a king Black's pieces cannot help, or against a pawn storm.
    if (node.m_nWhiteQueens == 0 && node.m_nWhiteRooks == 1 &&
        node.m_nWhiteBishops + node.m_nWhiteKnights - (IsWhiteMinorBlockedUnderBlackHeavyPiece(node) ? 1 : 0) <= 1) {
        if (!CanBlackPieceMove(node) && CountBlackKingRing2FreeSquares(node, false) >= 6)
            node.Heur |= SH_SAVEQUEENROOK;
        else if (BlackKingHasFlightSquare(node, FileOf(K), RankOf(K)) && CountPromotableWhitePawns(node) <= 1 && B >= 18 &&
                 CountAdvancedBlackPawns(node, false) >= 6)
            node.Heur |= SH_SAVEQUEENROOK;
    }

    // Promoted Black men: the promoted queen, or any promoted man, kept from moving.
    if (node.m_nBlackPawns > 0) {
        const bool bQueenRule = m.m_nOfficers >= 2 || (m.m_nQueens > 0 && W >= B) ||
                                (m.m_nOfficers == 0 && node.m_nBlackRooks + node.m_nBlackQueens == 0);
        node.Heur |= bQueenRule ? SH_DONTLETPROMOTEDQUEENMOVE : SH_DONTLETPROMOTEDFIGUREMOVE;
    }

    // The Black king may not fall back: against minor pieces and pawns that cannot simply
    // promote, with the kings two apart and the king off the edge and hemmed in; or against queen
    // and knight with a loose king in the middle.
    if (m.m_nQueens == 0 && node.m_nWhiteRooks == 0 && node.m_nBlackRooks + node.m_nBlackQueens == 0 &&
        TestWhitePawnAdvance(node, nullptr) == 0 && KingDistance(node.WhiteKingSquare(), K) == 2 &&
        node.BlackKingEdgeDistance() != 0 && CountWhitePawnsNearBlackKing(node) < 4 && !m.m_bSubStepUnhemmed)
        node.Heur |= SH_DONTRECEDEBLACKKING;
    if (node.BlackKingEdgeDistance() >= 2 && IsQueenKnightAgainstLooseKing(node)) node.Heur |= SH_DONTRECEDEBLACKKING;

    // A Black queen the guard-list collection found shut in: its repeated checks are what is
    // left to cut, but only where the material and the Black king's safety leave them a threat.
    if (td.m_ucRootBlockedQueens > 0) node.Heur |= SH_DONTLETBLACKQUEENCHECKTWICE;
    if ((node.Heur & SH_DONTLETBLACKQUEENCHECKTWICE) && node.m_nBlackQueens > 0 && !IsQueenCheckTwiceHeuristicNeeded(node))
        node.Heur &= ~SH_DONTLETBLACKQUEENCHECKTWICE;
}

namespace {

// The Black king on the edge within two squares of a corner, and the square diagonally inside
// that corner empty and not attacked by White.
[[nodiscard]] bool IsCornerDiagonalSquareFree(const TChessboard& node) noexcept {
    const int K = node.BlackKingSquare(), kf = FileOf(K), kr = RankOf(K);
    if (node.BlackKingEdgeDistance() != 0) return false;
    const int cf = kf <= 3 ? 0 : 7, cr = kr <= 3 ? 0 : 7;
    if (std::max(Abs(kf - cf), Abs(kr - cr)) > 2) return false;
    const int df = cf == 0 ? 1 : 6, dr = cr == 0 ? 1 : 6;
    return node.m_board[SquareOf(df, dr)] == EMPTY && !IsAttackedByWhite(node, df, dr);
}

}  // namespace

void ApplyEdgeProbeRules(TChessboard& node, const TDetectionMaterial& m, bool bLoneHeavy) {
    TSearchStatePlain& td = ThreadState(node);
    const bool bOnEdge = node.BlackKingEdgeDistance() == 0;
    // The extended edge stands on its own probe, asked at most once for each of the two rules
    // below that share it (255: not asked yet).
    std::uint8_t ucExtMemo = 255;
    const auto probeExtEdge = [&node](std::uint8_t& ucMemo) {
        if (ucMemo == 255) ucMemo = ProbeWithHeuristics(node, SH_KEEPKINGWITHINEXTEDGE) ? 1 : 0;
        return ucMemo == 1;
    };
    const int nKings = KingDistance(node.WhiteKingSquare(), node.BlackKingSquare());
    // A king one step from the edge: the extended edge, instead of or beside the surround.
    if (node.BlackKingEdgeDistance() == 1 && !bLoneHeavy) {
        const std::uint32_t uHeld = node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED);
        if (uHeld == SH_ASSERTBLACKKINGSURROUNDED) {
            const std::uint8_t r = MatchesQueenAgainstPawnWallPattern(node);
            const bool bForce = m.m_nHeavy + (nKings == 2 ? 1 : 0) >= 2 && node.m_nWhiteBishops + node.m_nWhiteKnights > 0 &&
                                td.m_ucRootBlockedQueens == 0 && CountBlackKingNeighboursOnRookLines(node) >= 2;
            if (r != 0 || bForce) {
                const std::uint8_t ucCorner = td.m_bEdgeCorner;
                if (r == 0) td.m_bEdgeCorner = 1;
                std::uint8_t ucMemo = 255;
                if (probeExtEdge(ucMemo)) {
                    node.Heur |= SH_KEEPKINGWITHINEXTEDGE;
                    if (r != 255) node.Heur &= ~SH_ASSERTBLACKKINGSURROUNDED;
                } else {
                    td.m_bEdgeCorner = ucCorner;
                }
            }
        } else if (uHeld == 0 && node.m_nWhiteQueens + node.m_nWhiteRooks > 0 && probeExtEdge(ucExtMemo)) {
            node.Heur |= SH_KEEPKINGWITHINEXTEDGE;
        }
    }
    // A loose edge against a pawn wall round the king: the extended edge when it holds.
    if (m.m_nLiftedFlights < 2 && (node.Heur & SH_KEEPKINGONTHEEDGE) && !td.m_bStrictKingOnEdge && m.m_nOfficers >= 2 &&
        nKings < 4 && CountWhitePawnsInWideBlackKingBox(node) >= 3 && CountBlackPawnsNextToBlackKing(node) >= 2 &&
        probeExtEdge(ucExtMemo)) {
        node.Heur |= SH_KEEPKINGWITHINEXTEDGE;
        node.Heur &= ~SH_KEEPKINGONTHEEDGE;
    }
    // A lone Black queen, every other Black officer immobile, against minor pieces.
    if ((node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) &&
        node.m_nBlackQueens == CountImmobileListedBlackMen(node, BLACK_QUEEN) + 1 && node.m_nWhiteQueens + node.m_nWhiteRooks == 0 &&
        !m.m_bPromotionThreat && node.m_nBlackRooks == CountImmobileListedBlackMen(node, BLACK_ROOK) &&
        node.m_nBlackBishops == CountImmobileListedBlackMen(node, BLACK_BISHOP) &&
        node.m_nBlackKnights == CountImmobileListedBlackMen(node, BLACK_KNIGHT)) {
        for (int s = 0; s < 64; ++s) {
            if (node.m_board[s] != BLACK_QUEEN) continue;
            if (!IsAttackedByWhite(node, FileOf(s), RankOf(s))) {
                td.m_ucEdgeC = 1;
                td.m_usEdgeD = 0;
            }
            break;
        }
    }
    // The edge stands on its probes.
    if (node.Heur & SH_KEEPKINGONTHEEDGE) {
        if (td.m_bStrictKingOnEdge && !ProbeWithHeuristics(node, SH_KEEPKINGONTHEEDGE)) {
            td.m_bStrictKingOnEdge = 0;
            if (!bOnEdge) node.Heur &= ~SH_KEEPKINGONTHEEDGE;
        }
        if ((node.Heur & SH_KEEPKINGONTHEEDGE) && !td.m_bStrictKingOnEdge) {
            bool r = false;
            for (;;) {
                r = false;
                if (bOnEdge) {
                    r = ProbeWithHeuristics(node, SH_KEEPKINGONTHEEDGE);
                    if (!r && !td.m_bAlmostStrictKingOnEdge && IsCornerDiagonalSquareFree(node)) {
                        td.m_bEdgeCorner = 1;
                        r = ProbeWithHeuristics(node, SH_KEEPKINGONTHEEDGE);
                    }
                }
                if (r || !td.m_bAlmostStrictKingOnEdge) break;
                td.m_bAlmostStrictKingOnEdge = 0;
            }
            // No probe confirms the edge: a king whose flights are netted tightly is surrounded,
            // any other kept within the extended edge.
            if (!r && td.m_usEdgeD == 0) {
                node.Heur &= ~SH_KEEPKINGONTHEEDGE;
                node.Heur |= IsBlackKingFlightNetTight(node) ? SH_ASSERTBLACKKINGSURROUNDED : SH_KEEPKINGWITHINEXTEDGE;
            }
        }
    }
    // Three officers against a king with few flights and no confinement: surround it.
    if (!(node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) && m.m_nLiftedFlights <= 2 && !bLoneHeavy &&
        WhiteOfficers(node) >= 3)
        node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
}

bool IsSweepingWhiteRookPosition(TChessboard& node) {
    if (node.m_nRootMoves < 14) return false;
    if (node.m_nWhitePawns > 0 && CountUnlockedWhitePawns(node) != 0) return false;
    const bool bLoneRook = node.m_nWhiteRooks == 1 && WhiteOfficers(node) == 1;
    if (!bLoneRook) {
        if (node.m_nWhiteRooks == 0) return false;
        int nFailing = 0, nRook = -1;
        for (int s = 0; s < 64; ++s) {
            const std::uint8_t c = node.m_board[s];
            if (c != WHITE_BISHOP && c != WHITE_ROOK && c != WHITE_QUEEN) continue;
            if (PinsImmobileBlackPiece(node, s)) continue;
            if (c != WHITE_ROOK || ++nFailing > 1) return false;
            nRook = s;
        }
        if (nRook >= 8) {
            for (int x = nRook - 8; x >= 8; x -= 8)
                if (node.m_board[x] != EMPTY) return false;
            if (IsAttackedByBlack(node, FileOf(nRook), 0)) return false;
        }
    }
    if (node.m_nBlackPawns == 0) return false;
    if (RankOf(node.BlackKingSquare()) != 0) {
        int nLowestRook = -1;
        for (int s = 0; s < 64 && nLowestRook < 0; ++s)
            if (node.m_board[s] == WHITE_ROOK) nLowestRook = s;
        for (int s = 0; s < 8; ++s)
            if (node.m_board[s] != EMPTY && s != nLowestRook) return false;
    }
    return CountBlackPiecesWithSafeMove(node) < 2;
}

void ApplyClosingFigureAdjustments(TChessboard& node, const TDetectionMaterial& m) {
    TSearchStatePlain& td = ThreadState(node);
    if (node.Heur & SH_DONTLOSEANYFIGURES) node.Heur &= ~SH_SAVEQUEENROOK;
    if ((node.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && (node.Heur & SH_DONTLETPROMOTEDQUEENMOVE))
        node.Heur &= ~SH_DONTLETPROMOTEDQUEENMOVE;
    // The promoted-man rule must let White mate in a probe, with the edge when Black has an
    // officer: failing alone it goes; failing only with the edge, the edge loses its strictness
    // first.
    for (std::uint32_t uBit = node.Heur & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE); uBit != 0;) {
        const std::uint32_t uEdge = BlackOfficers(node) > 0 ? SH_KEEPKINGONTHEEDGE : 0;
        int r = ProbeWithHeuristics(node, uBit | uEdge) ? 1 : 0;
        if (r == 0 && uEdge != 0) r = ProbeWithHeuristics(node, uEdge) ? 0 : 255;
        if (r == 0) {
            node.Heur &= ~(SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE);
            break;
        }
        if (r == 1 || !td.m_bStrictKingOnEdge || node.BlackKingEdgeDistance() != 0) break;
        td.m_bStrictKingOnEdge = 0;
        td.m_bAlmostStrictKingOnEdge = 0;
    }
    // A promoted queen against a dominant White force, or one whose pawn alone stops the mate.
    if ((node.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && (IsWhiteActivityDominant(node) || IsMateWithoutPromotingBlackPawn(node)))
        td.m_bPromotedQueenDominance = 1;
    // A lone knight cannot stop a promoted man; its queen is what matters.
    if ((node.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && m.m_nOfficers == 1 && node.m_nWhiteKnights == 1 && m.m_nQueens == 0 &&
        node.m_nWhiteRooks + node.m_nWhiteBishops == 0 && node.m_nWhitePawns == 0) {
        node.Heur &= ~(SH_DONTLETPROMOTEDFIGUREMOVE | SH_DONTLETPROMOTEDQUEENMOVE);
        node.Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
    }
    // Many Black pawns near promotion against White's own promotion: the checks of the new queen
    // are what to limit.
    if ((node.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && CountAdvancedBlackPawns(node, false) >= 5 && node.m_nWhiteQueens == 0 &&
        m.m_bPromotionThreat) {
        node.Heur &= ~SH_DONTLETPROMOTEDQUEENMOVE;
        node.Heur |= SH_DONTLETBLACKQUEENCHECKTWICE;
    }
    // The single-queen mate has its own search: no forced-mate passes, no reduction to tables,
    // no edge.
    if (node.Heur & SH_SINGLEQUEENMATE) node.Heur &= ~(SH_FINDFORCEDMATE | SH_REDUCTIONTOGLOBREGPOS | SH_KEEPKINGONTHEEDGE);
    if ((node.Heur & SH_KEEPKINGWITHINEXTEDGE) && IsBlackKingBoxedOnSecondRing(node)) td.m_bExtEdgeStrict = 1;
    // Bishops of one colour against rook pawns: the king is kept near its corner.
    if (const std::uint8_t l = GetKingNearCornerLimit(node); l != 0) {
        node.Heur |= SH_KEEPKINGNEARCORNER | SH_DONTLETPROMOTEDQUEENMOVE;
        td.m_cNearCornerLimit = std::int8_t(l);
        node.Heur &= ~(SH_DONTLETPROMOTEDFIGUREMOVE | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE);
        if (node.m_nWhiteBishops >= 4)
            node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
        else
            node.Heur &= ~SH_ASSERTBLACKKINGSURROUNDED;
    }
    // Black's pawn pushes all run onto squares White's bishops cover: keep the queen or rook and
    // guard every Black man.
    const bool bPushesCovered = AreBlackPawnPushesCoveredByBishops(node);
    td.m_bBlackPawnPushesCovered = bPushesCovered ? 1 : 0;  // the special scorer reads it below the root
    if (bPushesCovered && !(node.Heur & SH_SAVEQUEENROOK)) {
        node.Heur |= SH_SAVEQUEENROOK;
        (void)AddBlackPiecesToDLFU(node);
        (void)AddBlackPawnsToDLFU(node);
    }
}

}  // namespace tarnwick
