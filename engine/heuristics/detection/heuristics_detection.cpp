#include "engine/heuristics/detection/heuristics_detection.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/attacks.h"
#include "core/board_queries.h"
#include "engine/patterns/detection_patterns.h"
#include "core/evasions.h"
#include "engine/patterns/frozen_men.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "core/king_zone.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "engine/patterns/pawn_race.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/probes/confining_double_check.h"
#include "engine/heuristics/detection/detection_confinement.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/heuristics/probes/detection_probes.h"
#include "engine/heuristics/probes/forced_mate_choice.h"
#include "engine/heuristics/probes/forced_mate_params.h"
#include "engine/heuristics/probes/holding_probes.h"
#include "engine/heuristics/probes/key_figure_moves.h"
#include "engine/heuristics/detection/king_area_extra.h"
#include "engine/heuristics/seasnake/safe_mode_sea_snake_probe.h"
#include "engine/heuristics/seasnake/sea_snake_probes.h"
#include "engine/search/shortcuts/single_queen_mate.h"
#include "engine/heuristics/probes/single_queen_mate_probe.h"
#include "engine/heuristics/probes/key_capture_probe.h"
#include "engine/heuristics/detection/king_area_men.h"
#include "engine/heuristics/positions/king_net_patterns.h"
#include "engine/heuristics/detection/predefined_heuristics.h"
#include "engine/heuristics/seasnake/sea_snake_candidates.h"
#include "engine/heuristics/seasnake/sea_snake_detection.h"
#include "engine/heuristics/seasnake/sealed_bishop_region.h"
#include "engine/heuristics/positions/white_king_march.h"
#include "engine/search/shortcuts/queen_check_twice.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/node_predicates.h"
#include "engine/search/node/node_detection_tests.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/node/key_white_figure.h"
#include "engine/search/modes/node_dlfu.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/heuristics/relaxation/relaxation.h"
#include "problem/chess_problem.h"
#include "problem/heuristic_options.h"
#include "problem/options.h"

namespace tarnwick {

namespace {

[[nodiscard]] int AllMen(const TChessboard& b) noexcept {
    return 2 + b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nWhitePawns + BlackOfficers(b) +
           b.m_nBlackPawns;
}
[[nodiscard]] int KingDistance(const TChessboard& b) noexcept {
    return std::max(std::abs(b.m_cWhiteKingFile - b.m_cBlackKingFile), std::abs(b.m_cWhiteKingRank - b.m_cBlackKingRank));
}
// 0 on the edge, 1 on the second ring, 2 or 3 further in.
[[nodiscard]] int EdgeDistance(const TChessboard& b) noexcept {
    const int f = b.m_cBlackKingFile, r = b.m_cBlackKingRank;
    return std::min({f, 7 - f, r, 7 - r});
}
[[nodiscard]] bool BlackKingInCorner(const TChessboard& b) noexcept {
    return (b.m_cBlackKingFile == 0 || b.m_cBlackKingFile == 7) && (b.m_cBlackKingRank == 0 || b.m_cBlackKingRank == 7);
}
[[nodiscard]] int LiftedKingFlights(TChessboard& b) {
    const TTemporaryPieceRemoval lifted(b, b.BlackKingSquare());
    return CountBlackKingFlightSquares(b);
}
// The Black pawn on the lowest square; its rank index, 6 counting as 5; -1 without Black pawns.
[[nodiscard]] int LowestBlackPawnRank(const TChessboard& b) noexcept {
    for (int sq = 0; sq < 64; ++sq)
        if (b.m_board[sq] == BLACK_PAWN) return (sq >> 3) == 6 ? 5 : (sq >> 3);
    return -1;
}
// Few Black men beside the Black king: none in a corner, fewer than two on the edge, fewer than
// four elsewhere.
[[nodiscard]] bool HasBlackKingFewNeighbours(const TChessboard& b) noexcept {
    const int n = CountBlackMenNearBlackKing(b);
    if (BlackKingInCorner(b)) return n == 0;
    return EdgeDistance(b) == 0 ? n < 2 : n < 4;
}
[[nodiscard]] bool IsOnSquareColour(int sq, int nColour) noexcept { return (((sq & 7) + (sq >> 3)) & 1) == nColour; }
[[nodiscard]] int FirstSquareOf(const TChessboard& b, std::uint8_t ucMan) noexcept {
    for (int sq = 0; sq < 64; ++sq)
        if (b.m_board[sq] == ucMan) return sq;
    return -1;
}

// A White queen or bishop on a diagonal through the Black king (the line itself not looked at).
[[nodiscard]] bool IsWhiteDiagonalPieceAlignedWithBlackKing(const TChessboard& b) noexcept {
    const int K = b.BlackKingSquare();
    for (int s = 0; s < 64; ++s)
        if ((b.m_board[s] == WHITE_QUEEN || b.m_board[s] == WHITE_BISHOP) && s != K &&
            std::abs(FileOf(s) - FileOf(K)) == std::abs(RankOf(s) - RankOf(K)))
            return true;
    return false;
}

// The Black king two or more squares from the edge against a rook or a few minor pieces: keep
// the rook (or every White man), keep the king from falling back when its pawns next to the White
// king are all covered, and watch promoted queens. Any failing test ends the rule.
void ApplyMiddleKingRules(TChessboard& node, int nQueens, int nBlackPieces, int nEdge, int nKings, bool bUnhemmed) {
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == WHITE_PAWN && CanWhitePawnPromote(node, s)) return;
    const int nMinors = node.m_nWhiteBishops + node.m_nWhiteKnights;
    if (nQueens == 0 && node.m_nWhiteRooks == 0) {
        if (nMinors > 3) return;
    } else if (nQueens != 0 || node.m_nWhiteRooks != 1 || nMinors > 2) {
        return;
    }
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    int nBlackPawnsNear = 0, nWhitePawnsNear = 0;
    int nLow = std::max(0, kr - 2);
    if (nLow == 2) nLow = 1;
    for (int f = kf - 2; f <= kf + 2; ++f)
        for (int r = nLow; r <= std::min(7, kr + 2); ++r) {
            if (f < 0 || f > 7) continue;
            const std::uint8_t c = node.m_board[f + 8 * r];
            if ((c & ~FIG_MARKED) == BLACK_PAWN && std::abs(f - kf) <= 1 && std::abs(r - kr) <= 1) ++nBlackPawnsNear;
            if (c == WHITE_PAWN) ++nWhitePawnsNear;
        }
    if (nBlackPawnsNear > 1 || nWhitePawnsNear > 2) return;
    if (node.m_nWhiteRooks == 1 && node.m_nMoves / 3 >= nEdge && nBlackPieces == 0 && !HasMobileBlackPawn(node))
        node.Heur |= SH_SAVEQUEENROOK;
    else if (!bUnhemmed)
        node.Heur |= SH_DONTLOSEANYFIGURES;
    if (nKings == 2 && !bUnhemmed) {
        const TTemporaryPieceRemoval lifted(node, node.WhiteKingSquare());
        bool bAllDefended = true;
        const int wf = FileOf(node.WhiteKingSquare()), wr = RankOf(node.WhiteKingSquare());
        for (int f = wf - 1; f <= wf + 1; ++f)
            for (int r = wr - 1; r <= wr + 1; ++r)
                if (f >= 0 && f < 8 && r >= 0 && r < 8 && (node.m_board[f + 8 * r] & ~FIG_MARKED) == BLACK_PAWN &&
                    !IsAttackedByBlack(node, f, r))
                    bAllDefended = false;
        if (bAllDefended) node.Heur |= SH_DONTRECEDEBLACKKING;
    }
    if (node.m_nBlackPawns > 0) node.Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
}

THeuristicOptionServices OptionServices() {
    THeuristicOptionServices sv;
    sv.fnComputeHeurParams = [](TChessboard& n) { return ComputeHeurParams(n); };
    sv.fnApplyDontLetFigureUnblock = [](TChessboard& n, const TSquareList& squares) {
        std::uint8_t a[8];
        int k = 0;
        for (const std::uint8_t sq : squares)
            if (k < 8) a[k++] = sq;
        SetDLFUSquares(n, k, a);
    };
    return sv;
}

void ApplyProblemOptions(TChessboard& node) {
    if (node.m_pProblem) ApplyHeuristicOptions(*node.m_pProblem, node, OptionServices());
}

// The presets of known problems, when the option or the problem asks for them (the problem bit
// is shared with StopOn4Sol: presets change only the speed, so both meanings may take it).
void ApplyPresets(TChessboard& node) {
    const bool bProblem = node.m_pProblem && (node.m_pProblem->m_nOptions & OPT_USEPREDEFINEDSETTINGS);
    if (Options().m_nUsePredefinedIndications || bProblem) ApplyPredefinedAdditionalHeuristics(node);
}

// A sea snake that the search over White's first moves found (not the root's own pattern) plans
// White's moves from its key moves on: the key figure and the forced-mate passes give way to it,
// whatever rule or option chose them.
void ClearRulesOfAFoundSeaSnake(TChessboard& node) {
    if (!(node.Heur & SH_SEASNAKE) || ThreadState(node).m_nSeaSnakeKeyMoves == 0) return;
    ClearKeyFigureAndForcedMateHeuristics(node);
    ThreadState(node).m_uHeldBackHeur &= ~SH_FINDFORCEDMATE;
}

void ResetDetectionState(TSearchStatePlain& td) noexcept {
    td.m_bStrictKingOnEdge = 1;
    td.m_bAlmostStrictKingOnEdge = 0;
    td.m_bExtEdgeStrict = 0;
    td.m_bStrictAssertBKS = 0;
    td.m_cNearCornerLimit = 0;
    td.m_bEdgeCorner = 0;
    td.m_ucEdgeC = 0;
    td.m_usEdgeD = 0;
    td.m_bCaptureKnightDone = 0;
    td.m_bSmallStartMaterial = 0;
    td.m_bBlackPawnPushesCovered = 0;
    td.m_bEdgeProbeFailed = 0;
    td.m_bRootQueenEnPrise = 0;
    td.m_ucFreePawnPairFile = 255;
    td.m_bPromotedQueenDominance = 0;
    td.m_ucMainDiagonalSquare = 255;
    td.m_ucQueenMateVariant = 255;
    td.VerifyHeuristics = -1;
    td.m_bFFMCustom = 0;
    td.m_bFFMPreliminary = 0;
    // The relaxation after captures is the user's choice for the problem (the heuristics
    // dialog); a problem starts without it.
    td.m_bAutoRelaxHeuristics = 0;
    td.FFMPassLevel = 2;
    td.m_ucFFMStartPassLevel = 2;
    td.m_ucFFMDepth = 0;
    td.m_bFFMAddKingAreaCaptures = 0;
    td.m_uHeldBackHeur = 0;
    td.m_bDLFUDynamic = 1;
    td.m_SeaSnake = TSeaSnakeState{};
    td.m_bKingAreaSecondPass = 0;
    td.m_bDLFUFromDetection = 0;
    td.m_bEdgeWithFlights = 0;
    td.m_KingAreaRooks.Clear();
    td.m_ExtraDLFU.Clear();
    td.m_bExtraDLFU = 0;
    td.m_AddedDLFUSquares.Clear();
    td.m_separatedBishopWall.Clear();
    td.m_separatedBishopRegion.Clear();
}

// Without a safe check, a forcing exchange of captures: its key figure becomes the root's (unless
// it is the man that captured), and the Black men shut in after it are guarded.
void ApplyKeyCaptureLine(TChessboard& node) {
    TChessboard* pAfter = FindKeyMoveAfterSafeCheck(node);
    if (!pAfter) return;
    TChessboard& after = *pAfter;
    TSearchStatePlain& td = ThreadState(node);
    const int nCapture = after.m_pParent ? after.m_pParent->m_lastMove.m_to : 255;
    const int nRecapture = after.m_lastMove.m_to;
    if (!(node.Heur & SH_KEYWHITEFIGURE)) {
        const TSearchStatePlain saved = td;
        after.Heur = 0;
        if (DetectKeyWhiteFigure(after) && (after.Heur & SH_KEYWHITEFIGURE) && td.m_cKeyFigureSquare != nCapture)
            node.Heur |= SH_KEYWHITEFIGURE;
        else
            td = saved;
    }
    std::uint8_t aList[8];
    int n = CollectBlackKingAreaMen(after, aList, false);
    n = int(std::remove(aList, aList + n, std::uint8_t(nRecapture)) - aList);
    if (n > 0) {
        if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK)) {
            SetDLFUSquares(node, n, aList);
        } else {
            for (int i = 0; i < n; ++i) (void)AddDLFUSquare(node, aList[i]);
        }
    }
    // After the exchange a strict edge that one quiet White piece move holds while at most one
    // Black man can still move usefully: a position the heuristics easily cut wrong.
    if ((node.Heur & SH_KEEPKINGONTHEEDGE) && td.m_bStrictKingOnEdge) {
        const std::uint32_t uHeur = after.Heur, uParams = after.HeurParams;
        after.Heur = node.Heur | (after.Heur & SH_KEYWHITEFIGURE);
        after.HeurParams = ComputeHeurParams(after);
        if (CountMobileBlackMen(after) < 2 && HasWhitePieceMoveHoldingProbe(after) == 1) ForceSafeMode(node);
        after.Heur = uHeur;
        after.HeurParams = uParams;
    }
}

// A key figure with a guard list, at least two White officers, two or more mobile Black men and
// no quiet White piece move that holds: every Black piece joins the guard list, the list stands
// only on probes, and the run goes in safe mode. (No sea-snake key move is looked for at the root,
// so only SH_SEASNAKE itself keeps the rule off.)
void ApplyUnheldKeyFigureGuards(TChessboard& node) {
    if (!(node.Heur & SH_KEYWHITEFIGURE) || !(node.Heur & SH_DONTLETFIGUREUNBLOCK) || (node.Heur & SH_SEASNAKE) ||
        WhiteOfficers(node) < 2)
        return;
    if (CountMobileBlackMen(node) < 2 || HasWhitePieceMoveHoldingProbe(node) != 0) return;
    (void)AddBlackPiecesToDLFU(node);
    (void)PruneDLFUSquaresByProbe(node, 255);
    ForceSafeMode(node);
}

// The guard list's candidates at the root: the shut-in Black officers round the Black king, with
// the root's origins; the heuristic itself is switched on by the rules that want it.
void CollectRootGuardList(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    td.m_DLFU.m_ucCount = 0;
    const int n = CollectBlackKingAreaMen(node, td.m_DLFU.m_aucSquares.data(), false);
    td.m_DLFU.m_ucCount = std::uint8_t(n);
    td.m_nKingAreaMen = std::int8_t(n);
    for (int i = 0; i < 8; ++i) td.m_DLFU.m_aucOrigins[std::size_t(i)] = i < n ? td.m_DLFU.m_aucSquares[std::size_t(i)] : 255;
}

// What the few-units rules read, counted once before the rules run (a White queen that Black
// wins at once is left out), and what they hand on: the traits found and whether a lone rook
// met one Black piece.
struct TFewUnitsTally {
    bool bFullMode = false;
    int nPlies = 0;
    bool bQueenLost = false;
    int nQueens = 0;
    int nWhitePieces = 0;
    int nBlackPieces = 0;
    int nUnits = 0;
    int nEdge = 0;
    int nKings = 0;
    int nFlights = 0;
    bool bCache = false;  // the node's cached White piece squares are valid
    bool bUnhemmed = false;
    bool bLoneRook = false;
    std::uint16_t usTraits = 0;
};

// 1. Tallies, with a queen that Black wins at once left out.
[[nodiscard]] TFewUnitsTally TallyFewUnits(TChessboard& node, bool bFullMode) {
    TFewUnitsTally t;
    t.bFullMode = bFullMode;
    t.nPlies = node.m_nMoves;
    std::uint8_t ucAttackers = 0;
    t.bQueenLost = node.m_nWhiteQueens > 0 && IsWhiteQueenEnPrise(node, &ucAttackers);
    t.nQueens = node.m_nWhiteQueens - (t.bQueenLost ? 1 : 0);
    t.nWhitePieces = t.nQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
    t.nBlackPieces = BlackOfficers(node);
    t.nUnits = AllMen(node) - (t.bQueenLost ? 1 : 0);
    t.nEdge = EdgeDistance(node);
    t.nKings = KingDistance(node);
    t.nFlights = LiftedKingFlights(node);
    t.bCache = node.m_bWhitePieceSquaresValid != 0;
    return t;
}

// 2.
void NoteFewUnitsTraits(TChessboard& node, TFewUnitsTally& t) {
    t.usTraits = TRAITS_FEW_UNITS;
    if (HasFewWhiteMatingPieces(node)) t.usTraits |= TRAITS_FEW_MATING_PIECES;
    if (t.nBlackPieces == 0 && node.m_nBlackPawns == 0) t.usTraits |= TRAITS_BARE_BLACK_KING;
    t.bUnhemmed = IsBlackKingUnhemmed(node);
    if (t.bUnhemmed) t.usTraits |= TRAITS_KING_UNHEMMED;
}

// 5.1
void NoteBareKingOffCentre(const TChessboard& node, TFewUnitsTally& t) {
    const int f = node.m_cBlackKingFile, r = node.m_cBlackKingRank;
    const bool bCentralBox = f >= 2 && f <= 5 && r >= 2 && r <= 5;
    if (t.nBlackPieces == 0 && !bCentralBox && (t.nQueens > 0 || node.m_nWhiteRooks > 0) && node.m_nWhiteBishops == 0)
        t.usTraits |= TRAITS_KING_OFF_CENTRE;
}

// 5.2 A lone White rook against one Black piece.
void ApplyLoneRookRules(TChessboard& node, TSearchStatePlain& td, TFewUnitsTally& t) {
    const int f = node.m_cBlackKingFile, r = node.m_cBlackKingRank;
    if (t.nBlackPieces == 1 && node.m_nWhiteRooks == 1 && node.m_nWhitePawns == 0) {
        const bool bKnight = node.m_nBlackKnights == 1;
        if (t.nWhitePieces == 1) {
            t.bLoneRook = true;
            if (bKnight) {
                if (BlackKingHasFlightSquare(node, f, r)) {
                    node.Heur |= SH_CAPTUREKNIGHT;
                    td.m_bCaptureKnightDone = 0;
                    td.m_ucEdgeC = 1;
                    td.m_usEdgeD = 3;
                }
            } else {
                td.m_ucEdgeC = 1;
                td.m_usEdgeD = 1;
            }
        } else if (bKnight && t.nWhitePieces == 2 && node.m_nWhiteBishops + node.m_nWhiteKnights == 1) {
            node.Heur |= SH_CAPTUREKNIGHT;
            td.m_bCaptureKnightDone = 0;
            if (t.nEdge == 0 && (node.Heur & SH_KEEPKINGONTHEEDGE))
                node.Heur = (node.Heur & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
            td.m_ucEdgeC = 1;
            td.m_usEdgeD = 2;
        }
        if (node.m_nBlackRooks == 1 && t.nWhitePieces == 1 && t.nQueens == 1) {
            td.m_ucEdgeC = 1;
            td.m_usEdgeD = 0;
        }
    }
}

// 5.4 Two minor pieces against a king with few men round it: the king can be driven, and
// White keeps its pieces unless a Black piece is there to be won.
void ApplyTwoMinorPiecesRule(TChessboard& node, TSearchStatePlain& td, TFewUnitsTally& t) {
    if (t.nWhitePieces == 2 && node.m_nWhiteBishops + node.m_nWhiteKnights == 2 &&
        node.m_nWhitePawns + (IsAnyBlackPieceEnPrise(node, false) ? 1 : 0) - t.nBlackPieces <= 0 && HasBlackKingFewNeighbours(node) &&
        !t.bUnhemmed) {
        t.usTraits |= TRAITS_KING_OFF_CENTRE;
        if (node.m_nWhiteKnights != 2 || t.nBlackPieces > (IsAnyBlackPieceEnPrise(node, true) ? 1 : 0))
            node.Heur |= SH_DONTLOSEANYFIGURES;
        if (t.bQueenLost) td.m_bRootQueenEnPrise = 1;
    }
}

// 5.6 A lone Black bishop shut in by blocked pawn chains: its moves are only spare tempi.
// The lines under heuristics go on with it lifted and a pass for Black in its place
// (one-colour state 3); White stays out of its region and off its fence. The root keeps
// the state, but a root whose Heur has lost SH_ONECOLORPLAYPOSSIBLE (the pass without
// heuristics, the proof of a key) makes plain children.
void ApplySealedBishopRule(TChessboard& node, TSearchStatePlain& td) {
    if (node.m_nBlackBishops == 1 && node.m_nBlackRooks == 0 && node.m_nBlackQueens == 0 && node.m_nBlackKnights == 0) {
        const int b = FirstSquareOf(node, BLACK_BISHOP);
        const int nRays = b >= 0 ? CountBishopRaySquares(node, b) : -1;
        std::uint8_t aRegion[64];
        TSquareList wall;
        if (nRays >= 3 && nRays <= 11 && IsBishopRegionSealedByPawns(node, b, aRegion, &wall)) {
            node.Heur |= SH_ONECOLORPLAYPOSSIBLE;
            node.m_ucLineState = std::uint8_t((node.m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | 3);
            td.m_separatedBishopWall = wall;
            td.m_separatedBishopRegion.Clear();
            for (int s = 0; s < 64; ++s)
                if (aRegion[s]) (void)td.m_separatedBishopRegion.Add(std::uint8_t(s));
        }
    }
}

// One Black bishop against one White bishop of the other colour.
void NoteOppositeBishops(TChessboard& node, TFewUnitsTally& t) {
    if (node.m_nBlackBishops == 1 && node.m_nBlackRooks == 0 && node.m_nBlackQueens == 0 && node.m_nWhiteBishops == 1 &&
        !(node.Heur & SH_ONECOLORPLAYPOSSIBLE)) {
        const int w = FirstSquareOf(node, WHITE_BISHOP), k = FirstSquareOf(node, BLACK_BISHOP);
        if (w >= 0 && k >= 0 && !IsOnSquareColour(w, IsOnSquareColour(k, 1) ? 1 : 0)) {
            t.usTraits |= TRAITS_OPPOSITE_BISHOPS;
            if (node.m_nWhiteRooks == 0 && t.nQueens == 0 && node.m_nBlackKnights == 0) node.Heur |= SH_ONECOLORPLAYPOSSIBLE;
        }
    }
}

// 5.8 Keep a lone queen.
void ApplyKeepLoneQueenRule(TChessboard& node, const TFewUnitsTally& t) {
    if (t.bFullMode && t.nQueens == 1 && node.m_nWhiteRooks == 0) {
        const std::uint8_t ucPawn = FindMostAdvancedWhitePawn(node);
        if (ucPawn == 255 || (ucPawn >> 3) < 5) {
            bool bExcept = false;
            if (t.nEdge == 0 && t.nWhitePieces != 1) {
                if (t.nWhitePieces > 2) bExcept = true;
                const int k = std::min(7, (t.nPlies + 1) / 2);
                for (int rank = 6; rank > 6 - k && rank >= 0 && !bExcept; --rank)
                    for (int file = 0; file < 8; ++file)
                        if (node.m_board[8 * rank + file] == WHITE_PAWN) bExcept = true;
                if (!bExcept && node.m_nWhiteKnights > 0 && node.m_cBlackKingRank < 4 && node.m_nBlackPawns > 0)
                    for (int rank = 1; rank <= 6; ++rank)
                        if (node.m_board[8 * rank + node.m_cBlackKingFile] == BLACK_PAWN) bExcept = true;
            }
            if (!bExcept) node.Heur |= SH_SAVEQUEENROOK;
        }
    }
}

// The rules that read the cached White piece squares (valid at a root the search set up).
void ApplyPieceSquareRules(TChessboard& node, TSearchStatePlain& td, TFewUnitsTally& t) {
    NoteBareKingOffCentre(node, t);
    ApplyLoneRookRules(node, td, t);
    // 5.3
    if (t.nEdge == 0 && t.nBlackPieces < 2 && t.nFlights > 1) t.usTraits |= TRAITS_KING_OFF_CENTRE;
    ApplyTwoMinorPiecesRule(node, td, t);
    // 5.5 Rook and two bishops against much Black material.
    if (t.nWhitePieces == 3 && node.m_nWhiteRooks == 1 && node.m_nWhiteBishops == 2 && node.m_nWhitePawns == 0 &&
        WhiteMaterial(node) + 2 < BlackMaterial(node) && !t.bUnhemmed && t.nKings > 4 && CountBlackMenNearBlackKing5x5(node) == 0)
        node.Heur |= SH_DONTLOSEANYFIGURES;
    ApplySealedBishopRule(node, td);
    NoteOppositeBishops(node, t);
    // 5.7 A free Black queen against queen and piece with pawns on the board: no double checks.
    if (node.m_nBlackQueens > CountImmobileListedBlackMen(node, BLACK_QUEEN) && t.nQueens > 0 && t.nWhitePieces > 1 &&
        node.m_nWhitePawns + node.m_nBlackPawns > 0)
        node.Heur |= SH_DONTLETBLACKQUEENCHECKTWICE;
    ApplyKeepLoneQueenRule(node, t);
}

// 6.1 A Black pawn within reach of promotion: the promoted man (a queen, or against little White
// force any figure) is watched.
void ApplyPromotedManRule(TChessboard& node, const TFewUnitsTally& t) {
    const int nLowest = LowestBlackPawnRank(node);
    if (nLowest >= 0 && nLowest + 1 <= t.nPlies / 2) {
        const bool bFigure = ((t.nWhitePieces < 2 && t.nQueens == 0) ||
                              (node.m_nWhiteRooks == 0 && t.nQueens == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights < 3 &&
                               node.m_nWhitePawns == 0)) &&
                             (t.nWhitePieces > 0 || node.m_nBlackRooks + node.m_nBlackQueens > 0);
        node.Heur |= bFigure ? SH_DONTLETPROMOTEDFIGUREMOVE : SH_DONTLETPROMOTEDQUEENMOVE;
    }
}

// 6.3 Kings near.
void ApplyKingsNearRule(TChessboard& node, const TFewUnitsTally& t) {
    if (t.bFullMode && ((node.m_nWhiteRooks == 0 && t.nQueens == 0) || t.nWhitePieces + node.m_nWhitePawns == 1)) {
        // Not when a White pawn runs: out of the Black king's reach beside a White piece, or
        // at all beside two or more pieces against a bare-piece Black side; nor when a loose
        // edge already holds a king with its own men about it against three White pieces.
        std::uint8_t ucAllHeld = 1;
        const bool bRuns = TestWhitePawnAdvance(node, &ucAllHeld) != 0;
        bool bSkip = (t.nWhitePieces > 0 && bRuns && ucAllHeld == 0) ||
                     (bRuns && t.nWhitePieces > 1 && t.nBlackPieces == 0 && (t.nWhitePieces != 2 || t.nEdge < 2));
        if (!bSkip && t.nEdge == 0 && t.nWhitePieces > 2 && t.nBlackPieces == 0) {
            bool bMenNear = false;
            {
                const TTemporaryPieceRemoval lifted(node, node.BlackKingSquare());
                bMenNear = CountBlackMenNearBlackKing5x5(node) > 0;
            }
            bSkip = bMenNear && ProbeKeepKingOnEdge(node, false, false);
        }
        if (!bSkip) node.Heur |= SH_AREKINGSNEAR;
    }
}

// 6. Rules for longer problems.
void ApplyLongProblemRules(TChessboard& node, TSearchStatePlain& td, const TFewUnitsTally& t) {
    ApplyPromotedManRule(node, t);
    // 6.2 Few heavy pieces: the shut-in Black men stay shut in.
    if (t.nQueens + node.m_nWhiteRooks < 2 && (td.m_DLFU.m_ucCount > 0 || td.m_ExtraDLFU.m_count > 0))
        (void)ApplyDontLetFigureUnblock(node, &td.m_ExtraDLFU);
    ApplyKingsNearRule(node, t);
    // 6.4 The Black king on the edge.
    if (t.nEdge == 0) {
        node.Heur |= SH_KEEPKINGONTHEEDGE;
        if (BlackKingInCorner(node)) {
            td.m_bStrictKingOnEdge = 1;
        } else if (t.nQueens == 0 && node.m_nWhiteRooks == 0) {
            td.m_bStrictKingOnEdge = 0;
        }
    }
    // 6.5 The Black king in the middle against a rook or minor pieces that no pawn helps.
    if (t.nEdge >= 2) ApplyMiddleKingRules(node, t.nQueens, t.nBlackPieces, t.nEdge, t.nKings, t.bUnhemmed);
}

// 7. Two free Black pawns side by side against minor pieces, in reach of promotion.
void NoteFreeBlackPawnPair(TChessboard& node, TSearchStatePlain& td, TFewUnitsTally& t) {
    if (t.nQueens == 0 && node.m_nWhiteRooks == 0) {
        const int nLowest = LowestBlackPawnRank(node);
        if (nLowest >= 0 && nLowest + 1 <= t.nPlies / 2) {
            auto hasPawn = [&](int f, std::uint8_t ucPawn) {
                for (int r = 0; r < 8; ++r)
                    if ((node.m_board[f + 8 * r] & ~FIG_MARKED) == ucPawn) return true;
                return false;
            };
            auto lowestBlackPawn = [&](int f) {
                for (int r = 0; r < 8; ++r)
                    if ((node.m_board[f + 8 * r] & ~FIG_MARKED) == BLACK_PAWN) return r;
                return -1;
            };
            auto noWhiteBelow = [&](int f) {
                const int l = lowestBlackPawn(f);
                for (int r = 0; r <= l; ++r)
                    if (IsWhiteMan(node.m_board[f + 8 * r])) return false;
                return true;
            };
            for (int f = 0; f < 7; ++f) {
                if (!hasPawn(f, BLACK_PAWN) || !hasPawn(f + 1, BLACK_PAWN)) continue;
                bool bWhitePawn = false;
                for (int g = f - 1; g <= f + 2; ++g)
                    if (g >= 0 && g < 8 && hasPawn(g, WHITE_PAWN)) bWhitePawn = true;
                if (bWhitePawn || !noWhiteBelow(f) || !noWhiteBelow(f + 1)) continue;
                t.usTraits |= TRAITS_FREE_PAWN_PAIR;
                td.m_ucFreePawnPairFile = std::uint8_t(f);
                break;
            }
        }
    }
}

// 8. Surround a king off the edge with few flights.
void ApplyFewFlightsSurround(TChessboard& node, const TFewUnitsTally& t) {
    if (t.nEdge != 0 &&
        (t.nFlights <= 2 || (t.nFlights == 3 && CollectWhiteGuardsOfBlackKingZone(node, nullptr) >= 4 && t.nBlackPieces == 0))) {
        if (t.nWhitePieces >= 3) {
            node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
        } else if (t.nWhitePieces == 2 && t.nKings <= 2 && t.nUnits > 4) {
            if (node.m_nWhiteKnights != 2 || CountWhitePawnsNearBlackKing(node) != 0 || HasWhitePromotionThreat(node) ||
                (t.nFlights == 0 && node.m_nWhitePawns > 0))
                node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
        }
    }
}

// 9. Few men at the start with the Black king on the edge.
// (The detection runs on the problem's start position: its men are the start's.)
void NoteSmallStartMaterial(const TChessboard& node, TSearchStatePlain& td, const TFewUnitsTally& t) {
    if (t.nEdge == 0 && t.nUnits <= 10 &&
        ((t.nQueens + node.m_nBlackRooks + node.m_nBlackQueens + node.m_nWhiteRooks <= 1 && (t.nWhitePieces > 0 || t.nBlackPieces == 0)) ||
         (WhiteOfficers(node) + node.m_nWhitePawns == 1 && node.m_nWhiteBishops + node.m_nWhitePawns > 0)))
        td.m_bSmallStartMaterial = 1;
}

// 10. Corrections.
void CorrectFewUnitsRules(TChessboard& node, TSearchStatePlain& td, const TFewUnitsTally& t) {
    if (node.Heur & SH_ASSERTBLACKKINGSURROUNDED) node.Heur &= ~SH_DONTRECEDEBLACKKING;
    if ((t.bLoneRook || (node.Heur & SH_CAPTUREKNIGHT)) && node.m_nBlackPawns == 0 && (node.Heur & SH_KEEPKINGONTHEEDGE))
        node.Heur = (node.Heur & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
    if (node.m_nWhitePawns + node.m_nBlackPawns == 0 && t.nWhitePieces < 3 && t.nQueens == 0) {
        node.Heur &= ~SH_ASSERTBLACKKINGSURROUNDED;
        node.Heur |= SH_AREKINGSNEAR;
    }
    if ((node.Heur & SH_DONTLOSEANYFIGURES) && node.m_nWhiteRooks > 0 && node.m_nBlackPawns + t.nBlackPieces < 2)
        node.Heur = (node.Heur & ~SH_DONTLOSEANYFIGURES) | SH_SAVEQUEENROOK;
    if (t.bFullMode) {
        if (t.nEdge == 1 && !(node.Heur & (SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE)) &&
            (node.m_nWhiteRooks > 0 || node.m_nWhiteQueens > 0 || node.m_nWhiteKnights > 1))
            node.Heur |= SH_KEEPKINGWITHINEXTEDGE;
        if ((node.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && IsWhiteActivityDominant(node)) td.m_bPromotedQueenDominance = 1;
    }
}

// Two knights alone: no edge heuristic; every Black piece is kept blocked.
void ApplyTwoKnightsRule(TChessboard& node, TSearchStatePlain& td) {
    if (node.m_nWhiteKnights == 2 && node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhitePawns == 0) {
        node.Heur &= ~(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE);
        std::uint8_t a[8];
        int k = 0;
        for (int sq = 0; sq < 64 && k < 8; ++sq) {
            const std::uint8_t c = node.m_board[sq];
            if (c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) a[k++] = std::uint8_t(sq);
        }
        // A list the earlier rules started keeps its entries: the pieces join it.
        if (k > 0 && !(node.Heur & SH_DONTLETFIGUREUNBLOCK)) {
            SetDLFUSquares(node, k, a);
        } else {
            for (int i = 0; i < k; ++i) (void)AddDLFUSquare(node, a[i]);
        }
        if (k > 0) td.m_bKingAreaSecondPass = 1;
    }
}

// Edge probes for long problems: the edge as it is, then almost strict, then without
// strictness; when none holds the edge gives way to the extended edge if that holds.
void ProbeEdgeOfALongProblem(TChessboard& node, TSearchStatePlain& td) {
    if (node.m_nRootMoves > 23 && (node.Heur & SH_KEEPKINGONTHEEDGE)) {
        const std::uint32_t uEdge = SH_KEEPKINGONTHEEDGE | (node.Heur & SH_DONTLETPROMOTEDQUEENMOVE);
        bool bHeld = ProbeWithHeuristics(node, uEdge);
        if (!bHeld && !td.m_bAlmostStrictKingOnEdge) {
            td.m_bAlmostStrictKingOnEdge = 1;
            bHeld = ProbeWithHeuristics(node, uEdge);
            if (!bHeld) td.m_bAlmostStrictKingOnEdge = 0;
        }
        if (!bHeld) {
            td.m_bEdgeProbeFailed = 1;
            if (td.m_bStrictKingOnEdge) {
                td.m_bStrictKingOnEdge = 0;
                bHeld = ProbeWithHeuristics(node, SH_KEEPKINGONTHEEDGE);
            }
        }
        if (!bHeld) {
            node.Heur &= ~SH_KEEPKINGONTHEEDGE;
            if (ProbeWithHeuristics(node, SH_KEEPKINGWITHINEXTEDGE)) node.Heur |= SH_KEEPKINGWITHINEXTEDGE;
        }
    }
}

// A promoted queen need not be watched where White's queen outweighs Black's material half
// again while the king is held, nor beside the rule that watches every promoted figure.
void ReconcilePromotedManRules(TChessboard& node) {
    if ((node.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && (node.Heur & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) &&
        node.m_nWhiteQueens > 0 && WhiteMaterial(node) >= BlackMaterial(node) * 3 / 2)
        node.Heur &= ~SH_DONTLETPROMOTEDQUEENMOVE;
    if ((node.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && (node.Heur & SH_DONTLETPROMOTEDQUEENMOVE))
        node.Heur &= ~SH_DONTLETPROMOTEDQUEENMOVE;
}

// What the root's rules share: White's tally with a queen that Black wins at once left out, the
// material summary, what the early rules found and the traits collected so far.
struct TRootDetection {
    TSearchStatePlain& td;
    std::uint16_t usCarried = 0;
    int nQueens = 0;
    int nOfficers = 0;
    TDetectionMaterial material;
    bool bSingleQueenMate = false;
    std::uint8_t ucSoleEscaper = 255;
    bool bLoneHeavy = false;
    TConfinementInput confinement{};
    std::uint16_t usTraits = 0;
};

// The detection starts from nothing: its thread state, the probe cache, the root's heuristics
// and the guard list's candidates.
void ResetRootForDetection(TChessboard& node, TSearchStatePlain& td) {
    ResetDetectionState(td);
    ResetDetectionProbeCache();
    if (node.m_pProblem) node.m_pProblem->m_nLFQMDepth = -1;
    node.Heur = 0;
    node.HeurParams = 0;
    node.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_WHITE_KING_MARCH);
    CollectRootGuardList(node);
}

// White's queens with one that Black wins at once left out; the root remembers whether it is.
[[nodiscard]] int CountQueensBlackCannotWin(TChessboard& node, TSearchStatePlain& td) {
    std::uint8_t ucAttackers = 0;
    const bool bQueenLost = node.m_nWhiteQueens > 0 && IsWhiteQueenEnPrise(node, &ucAttackers);
    td.m_bRootQueenEnPrise = bQueenLost ? 1 : 0;
    return node.m_nWhiteQueens - (bQueenLost ? 1 : 0);
}

// The rules every root takes, whatever its size.
void ApplyRulesOfEveryRoot(TChessboard& node, TRootDetection& d) {
    // Bishops of the wrong colour for the rook pawns, in the node's flag word.
    UpdateWrongBishopRookPawnFlag(node);

    // A lone queen against rook and pawns of a king on the edge may reduce to a precalculated
    // position.
    if (IsReductionToGlobalRegisterPosition(node)) node.Heur |= SH_REDUCTIONTOGLOBREGPOS;

    // Early rules: the main diagonal, the single-queen mate, and the three-moves rule for every
    // root.
    d.bSingleQueenMate = ApplyEarlyRules(node, d.material, &d.ucSoleEscaper);
    // A Black piece shuttling while White's king walks: the sea snake's candidates lead.
    ApplySeaSnakeDetection(node);
    // Nothing but White's queen can move: the queen alone drives the king to its mating squares.
    if (DetectSingleQueenMate(node)) CollectFrozenMenLists(node, d.td.m_aucFrozenMen1, d.td.m_aucFrozenMen2);
    node.Heur |= SH_3MOVESTOMATE;

    if (node.m_nWhiteBishops == 1 && node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteKnights + node.m_nWhitePawns == 0)
        d.usTraits |= TRAITS_LONE_WHITE_BISHOP;
}

// Seven men or fewer: the few-units rules decide, then the forced safe mode and the presets.
[[nodiscard]] std::uint16_t FinishFewUnitsRoot(TChessboard& node, TRootDetection& d) {
    d.usTraits |= DetectSpecialHeuristicsFewUnits(node, true, d.usCarried);
    if (d.bSingleQueenMate) node.Heur &= ~SH_AREKINGSNEAR;
    if ((node.Heur & SH_DONTLETBLACKQUEENCHECKTWICE) && node.m_nBlackQueens > 0 && !IsQueenCheckTwiceHeuristicNeeded(node))
        node.Heur &= ~SH_DONTLETBLACKQUEENCHECKTWICE;
    (void)DetectForcedSafeMode(node, 0);
    node.m_shPositionTraits |= TRAITS_FEW_UNITS;
    RunForcedSafeModeDetectors(node, 0);
    ApplyPresets(node);
    ClearRulesOfAFoundSeaSnake(node);
    node.HeurParams = ComputeHeurParams(node);
    return d.usTraits;
}

// A root with few men on one side takes the few-units rules as a sub-step first (their traits
// are not kept); then the traits of the root's size.
void ApplySmallSideRulesAndTraits(TChessboard& node, TRootDetection& d, int nMen) {
    const int nWhiteMen = 1 + node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights +
                          node.m_nWhitePawns;
    const int nBlackNonPawn = 1 + BlackOfficers(node);
    const int nWhiteNonPawn = 1 + node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
    if (nMen <= 12 || nWhiteMen <= 6 || nBlackNonPawn <= 2 || nWhiteNonPawn <= 2) {
        (void)DetectSpecialHeuristicsFewUnits(node, false, d.usCarried);
        d.confinement.m_bSubStepRan = true;
        d.confinement.m_bUnhemmed = IsBlackKingUnhemmed(node);
        d.material.m_bSubStepUnhemmed = d.confinement.m_bUnhemmed;
        if (d.confinement.m_bUnhemmed && (d.nOfficers == 0 || LiftedKingFlights(node) >= 2)) d.usTraits |= TRAITS_KING_UNHEMMED;
    }
    if (nWhiteNonPawn + nBlackNonPawn >= 12) d.usTraits |= TRAITS_MANY_PIECES;
    if (HasFewWhiteMatingPieces(node)) d.usTraits |= TRAITS_FEW_MATING_PIECES;
    if (BlackOfficers(node) + node.m_nBlackPawns == 0) d.usTraits |= TRAITS_BARE_BLACK_KING;
}

// Phase one: the C parameter of the edge heuristics against a lone Black rook.
void SetEdgeParameterAgainstLoneRook(const TChessboard& node, TRootDetection& d) {
    const int nBlackMinors = node.m_nBlackBishops + node.m_nBlackKnights;
    if (node.m_nBlackRooks == 1 && node.m_nBlackQueens == 0) {
        if (d.nOfficers == 1 && d.nQueens == 1 && nBlackMinors == 0) {
            d.td.m_ucEdgeC = 1;
            d.td.m_usEdgeD = 0;
        } else if (node.m_nWhiteQueens == 1 && node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights == 0 &&
                   nBlackMinors > 0) {
            d.td.m_ucEdgeC = std::uint8_t(1 + nBlackMinors);
            d.td.m_usEdgeD = 0;
        }
    }
}

[[nodiscard]] bool HasLegalWhiteMove(TChessboard& node) {
    TMove aWhite[kMaxMovesPerNode];
    return FilterLegalWhiteMoves(node, aWhite, GenerateWhiteMoveList(node, aWhite)) > 0;
}

// The confinement confirmed: a double check that boxes the king in where no confinement was
// chosen, the edge probes, and the guard list standing only on probes.
void ConfirmConfinement(TChessboard& node, const TRootDetection& d) {
    if (d.bSingleQueenMate) node.Heur &= ~SH_AREKINGSNEAR;
    // A double check that keeps the king boxed in, when no confinement was chosen.
    if (!(node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)) &&
        HasConfiningDoubleCheck(node))
        node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    ApplyEdgeProbeRules(node, d.material, d.bLoneHeavy);
    // The guard list stands only on probes.
    if (node.Heur & SH_DONTLETFIGUREUNBLOCK) (void)PruneDLFUSquaresByProbe(node, 255);
}

// The sea snake leads: no forced-mate passes, and a king without a flight is held on the
// strict edge the king walk relies on.
void LetTheSeaSnakeLead(TChessboard& node, TSearchStatePlain& td) {
    if (node.Heur & SH_SEASNAKE) {
        node.Heur &= ~SH_FINDFORCEDMATE;
        const bool bStrictEdge =
            (node.Heur & SH_KEEPKINGONTHEEDGE) && td.m_bStrictKingOnEdge && td.m_bAlmostStrictKingOnEdge;
        if (((node.Heur & (SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)) || bStrictEdge) &&
            !BlackKingHasFlightSquare(node, node.m_cBlackKingFile, node.m_cBlackKingRank)) {
            node.Heur &= ~(SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED);
            node.Heur |= SH_KEEPKINGONTHEEDGE;
            td.m_bStrictKingOnEdge = 1;
            td.m_bAlmostStrictKingOnEdge = 0;
        }
    }
}

// The relaxation may thin the guard list when the king is held otherwise or Black is the
// weaker side.
void NoteGuardListRelaxation(TChessboard& node, const TRootDetection& d) {
    if ((node.Heur & SH_DONTLETFIGUREUNBLOCK) && MatchesQueenAgainstPawnWallPattern(node) == 0) {
        const bool bSurround = (node.Heur & SH_ASSERTBLACKKINGSURROUNDED) != 0;
        const bool bHeld = bSurround || ((node.Heur & SH_KEEPKINGONTHEEDGE) && d.td.m_bStrictKingOnEdge && d.td.m_bEdgeWithFlights);
        if ((bHeld && d.material.m_nOfficers >= 2) || d.material.m_nBlackMaterial < d.material.m_nWhiteMaterial)
            d.td.m_bDLFUFromDetection = 1;
    }
}

// The key figure standing on the guarded diagonal is held by that rule already.
void DropKeyFigureOnGuardedDiagonal(TChessboard& node, const TSearchStatePlain& td) {
    if ((node.Heur & SH_DONTLEAVEMAINDIAGONAL) && (node.Heur & SH_KEYWHITEFIGURE) && td.m_ucMainDiagonalSquare < 64 &&
        td.m_cKeyFigureSquare < 64) {
        const int a = td.m_ucMainDiagonalSquare, k = td.m_cKeyFigureSquare;
        if (Abs(FileOf(a) - FileOf(k)) == Abs(RankOf(a) - RankOf(k))) node.Heur &= ~SH_KEYWHITEFIGURE;
    }
}

// White's rook sweeping the first rank behind Black's pawns; with a key rook as well,
// one of the two goes.
void ApplySweepingRookRule(TChessboard& node, const TSearchStatePlain& td) {
    if (IsSweepingWhiteRookPosition(node)) {
        node.Heur |= SH_SWEEPINGWHITEROOK;
        const int k = td.m_cKeyFigureSquare;
        if ((node.Heur & SH_KEYWHITEFIGURE) && k < 64 && node.m_board[k] == WHITE_ROOK &&
            (node.m_nWhiteRooks == 1 || RankOf(k) == 0)) {
            if (PrefersSweepingRookToKeyFigure(node))
                node.Heur &= ~SH_KEYWHITEFIGURE;
            else
                node.Heur &= ~SH_SWEEPINGWHITEROOK;
        }
    }
}

// A single escaping Black rook against a strict edge with no White diagonal piece aimed
// at the king and no Black man beside it: surround the king instead.
void SurroundKingAgainstSoleEscapingRook(TChessboard& node, const TRootDetection& d) {
    if (d.ucSoleEscaper < 64 && node.m_board[d.ucSoleEscaper] == BLACK_ROOK && (node.Heur & SH_KEEPKINGONTHEEDGE) &&
        d.td.m_bStrictKingOnEdge && !IsWhiteDiagonalPieceAlignedWithBlackKing(node) && CountBlackMenNearBlackKing(node) == 0) {
        node.Heur &= ~SH_KEEPKINGONTHEEDGE;
        node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    }
}

// The shuttling piece White cannot do without is no guard-list man; with the pawn pair
// beside the Black king the edge rules are lifted.
void AdjustRulesToTheSeaSnakeMan(TChessboard& node, const TSearchStatePlain& td) {
    if ((node.Heur & SH_SEASNAKE) && td.m_SeaSnake.m_bIndispensable) RemoveSeaSnakeSquaresFromDLFU(node);
    if ((node.Heur & SH_SEASNAKE) && td.m_SeaSnake.m_bEdgeRulesLifted)
        node.Heur &= ~(SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE);
}

// Positions the heuristics are known to mislead run in safe mode; an edge it brought in
// must hold with the promoted-man rule, or that rule goes.
void ApplyForcedSafeModeOfTheRoot(TChessboard& node) {
    if (!IsSafeModeOn(node)) {
        const bool bEdgeBefore = (node.Heur & SH_KEEPKINGONTHEEDGE) != 0;
        (void)DetectForcedSafeMode(node, 0, true);
        const std::uint32_t uPromoted = node.Heur & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE);
        if (!bEdgeBefore && (node.Heur & SH_KEEPKINGONTHEEDGE) && uPromoted != 0 &&
            !ProbeWithHeuristics(node, uPromoted | SH_KEEPKINGONTHEEDGE))
            node.Heur &= ~(SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE);
    }
}

// With moves to try: the confinement confirmed, the figure rules reconciled with it, and the
// root's Black men frozen against a White force with a heavy piece.
void ApplyRulesWithWhiteMoves(TChessboard& node, TRootDetection& d) {
    TSearchStatePlain& td = d.td;
    ConfirmConfinement(node, d);
    LetTheSeaSnakeLead(node, td);
    ApplyClosingFigureAdjustments(node, d.material);
    // A problem with first-move indications searches for the zugzwang position they name.
    if (node.m_pProblem && node.m_pProblem->m_pFirstMoveIndications && !node.m_pProblem->m_pFirstMoveIndications->empty())
        node.Heur |= SH_ZUGZWANG;
    NoteGuardListRelaxation(node, d);
    if (d.material.m_nBlackMobileMen == 0 && WhiteOfficers(node) >= 2 && node.m_nWhiteQueens + node.m_nWhiteRooks >= 1)
        d.usTraits |= TRAITS_BLACK_FROZEN;
    DropKeyFigureOnGuardedDiagonal(node, td);
    // A White king march to the Black king, now or after a check and Black's only reply.
    if (CanWhiteKingMarchToBlackKing(node, true) || FindWhiteKingMarchLine(node, 1))
        node.m_usNodeFlags |= NODE_FLAG_WHITE_KING_MARCH;
    ApplySweepingRookRule(node, td);
    // The forced-mate passes run their custom depth for two root patterns (a king on the edge
    // near White's king, Black queen checks limited against low pawns) when no verification
    // or preliminary cycle decides their stages.
    if ((node.Heur & SH_FINDFORCEDMATE) && td.VerifyHeuristics != 1 && !td.m_bFFMPreliminary)
        DecideCustomFFMDepth(node, d.material.m_nBlackMaterial);
    SurroundKingAgainstSoleEscapingRook(node, d);
    ApplyKeyCaptureLine(node);
    ApplyUnheldKeyFigureGuards(node);
    AdjustRulesToTheSeaSnakeMan(node, td);
    ApplyForcedSafeModeOfTheRoot(node);
}

// The forced-mate passes the choice asks for run on the default road; with their switch off
// the setting is reported with the root's set but kept from the search (a problem's own
// options may still ask for it).
void HoldBackForcedMateWhenSwitchedOff(TChessboard& node, TSearchStatePlain& td) {
    if (!IsDetectedForcedMateSearched()) {
        td.m_uHeldBackHeur = node.Heur & SH_FINDFORCEDMATE;
        node.Heur &= ~SH_FINDFORCEDMATE;
    }
}

// Closing steps.
void FinishRootDetection(TChessboard& node, const TRootDetection& d) {
    RunForcedSafeModeDetectors(node, std::uint8_t(d.material.m_nLiftedFlights), true);
    ApplyProblemOptions(node);
    ApplyPresets(node);
    if (!IsSafeModeOn(node)) (void)ForceSafeModeForLoneWhiteMan(node);
    ClearRulesOfAFoundSeaSnake(node);
    node.HeurParams = ComputeHeurParams(node);
}

}  // namespace

std::uint16_t DetectSpecialHeuristicsFewUnits(TChessboard& node, bool bFullMode, std::uint16_t usCarried) {
    TSearchStatePlain& td = ThreadState(node);
    TFewUnitsTally t = TallyFewUnits(node, bFullMode);
    // The guard list's candidates, rebuilt for the rules below.
    CollectRootGuardList(node);
    NoteFewUnitsTraits(node, t);
    if (t.bCache) ApplyPieceSquareRules(node, td, t);
    if (t.nPlies > 10) ApplyLongProblemRules(node, td, t);
    NoteFreeBlackPawnPair(node, td, t);
    ApplyFewFlightsSurround(node, t);
    NoteSmallStartMaterial(node, td, t);
    CorrectFewUnitsRules(node, td, t);
    ApplyTwoKnightsRule(node, td);
    ProbeEdgeOfALongProblem(node, td);
    ReconcilePromotedManRules(node);

    // 11.
    node.HeurParams = ComputeHeurParams(node);
    ApplyProblemOptions(node);
    return std::uint16_t(t.usTraits | (usCarried & 0x800u));
}

std::uint16_t DetectSpecialHeuristics(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    const std::uint16_t usCarried = node.m_shPositionTraits & 0x800u;
    ResetRootForDetection(node, td);
    const int nQueens = CountQueensBlackCannotWin(node, td);
    TRootDetection d{td, usCarried, nQueens,
                     nQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights,
                     SummariseDetectionMaterial(node)};
    ApplyRulesOfEveryRoot(node, d);

    const int nMen = AllMen(node);
    if (nMen <= 7) return FinishFewUnitsRoot(node, d);

    // The main branch.
    ApplySmallSideRulesAndTraits(node, d, nMen);
    SetEdgeParameterAgainstLoneRook(node, d);
    // The forced-mate passes' settings, then keeping a lone queen or rook, promoted Black men,
    // the receding king.
    ChooseRootFindForcedMate(node, d.material.m_nWhiteMaterial, d.material.m_nBlackMaterial, d.material.m_nLiftedFlights,
                             d.material.m_nBlackMobileMen);
    ApplyMaterialAndFigureRules(node, d.material);
    // Holding the Black king: the edge, the two outer rings, or surrounded.
    d.bLoneHeavy = ApplyConfinementRules(node, d.material, d.confinement);
    if (HasLegalWhiteMove(node)) ApplyRulesWithWhiteMoves(node, d);

    // A surrounded king against more Black material: the strict form when the king is boxed.
    if ((node.Heur & SH_ASSERTBLACKKINGSURROUNDED) && d.material.m_nWhiteMaterial < d.material.m_nBlackMaterial)
        DetectStrictBlackKingSurround(node);
    HoldBackForcedMateWhenSwitchedOff(node, td);
    FinishRootDetection(node, d);
    return std::uint16_t(d.usTraits | usCarried);
}

namespace {
std::atomic<bool> g_bDetectedForcedMateSearched{true};
}  // namespace

void SetDetectedForcedMateSearched(bool bOn) noexcept { g_bDetectedForcedMateSearched.store(bOn); }
bool IsDetectedForcedMateSearched() noexcept { return g_bDetectedForcedMateSearched.load(); }

void InstallHeuristics() {
    SpecialHeuristicsHooks().fnDetect = &DetectSpecialHeuristics;
    SpecialHeuristicsHooks().fnCollectBlackKingAreaMen = &CollectBlackKingAreaMen;
    SpecialHeuristicsHooks().fnEvaluateAfterMoveKeepingDLFU = &EvaluateAfterMoveKeepingDLFU;
    SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode = &ProbeSingleQueenMate;
    SpecialHeuristicsHooks().fnQueenMateSquaresRoot = &FindMateWithQueenMateSquares;
    // The relaxation asks the material choice again while a verified forced-mate setting runs.
    SetForcedMateCodeChooser([](TChessboard& node, std::int16_t W, std::int16_t B, std::uint8_t ucFlights) {
        return ChooseFindForcedMateParams(node, W, B, ucFlights);
    });
    InstallRelaxation();
    InstallSeaSnakeHooks();
    InstallKeyFigureHooks();
    InstallSafeModeSeaSnakeProbe();
    SetSafeModeGuardListPrune(&PruneDLFUSquaresByProbe);
    TProblemEngineHooks hooks = GetProblemEngineHooks();
    hooks.fnKnownSolutions = &KnownSolutionLinesForVariants;
    hooks.fnSortHints = &PositionHints;
    hooks.fnIsBuiltInPosition = &IsBuiltInPosition;
    SetProblemEngineHooks(hooks);
}

}  // namespace tarnwick
