/*
 * Judges whether the edge heuristic still fits a position and rewrites the node's heuristic flags
 * when it does not. Board tests on flights, guards, promotions and mobile men feed two deciders at
 * the end. RelaxStrictEdgeForm loosens the strict form one step per call, and RemoveEdgeHeuristic
 * drops the edge flag and picks what follows, partly from a thread flag the first one may have
 * set. The state is split between the node's Heur and HeurParams and the thread's flags and guard
 * list, so the parameters are recomputed after the flags change. Tests that play a move do so in a
 * child node.
 */
#include "engine/heuristics/positions/relaxation_patterns.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <bit>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_king_ring.h"
#include "core/black_reach.h"
#include "core/pins.h"
#include "core/board_queries.h"
#include "engine/patterns/detection_patterns.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/king_zone.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "core/safe_moves.h"
#include "core/types.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/positions/king_net_patterns.h"
#include "engine/search/node/black_mobile_men.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/node_predicates.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// Steps from a file or rank index to the nearer edge: index 5 gives 2, index 7 gives 0. The
// smaller of a king's two values is its distance from the edge, the larger its distance in king
// steps from the nearest corner.
constexpr int kEdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};

int BlackKingSquare(const TChessboard& node) { return SquareOf(node.m_cBlackKingFile, node.m_cBlackKingRank); }

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Gives 8 inside the board, 5 on an edge and 3 in a corner, the total against which the Black men
// beside the king are measured.
int SquaresNextToBlackKing(const TChessboard& node) {
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && OnBoard(node.m_cBlackKingFile + df, node.m_cBlackKingRank + dr)) ++n;
    return n;
}

int BlackMenNextToBlackKing(const TChessboard& node) {
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = node.m_cBlackKingFile + df, r = node.m_cBlackKingRank + dr;
            if ((df || dr) && OnBoard(f, r) && IsBlackMan(node.m_board[SquareOf(f, r)])) ++n;
        }
    return n;
}

// Scans upwards from square 0 and gives 255 when no man has the code, so a caller must check for a
// value below 64 before using it as a square.
int LowestSquareOf(const TChessboard& node, std::uint8_t ucCode) {
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == ucCode) return s;
    return 255;
}

// Closes a change of the flags: the parameters are computed from the node as it now stands, and
// the result is 0 when no heuristic is left on.
std::uint8_t ReturnTheSet(TChessboard& node) {
    node.HeurParams = ComputeHeurParams(node);
    return node.Heur != 0 ? 1 : 0;
}

std::uint8_t ReplaceEdgeBySurround(TChessboard& node) {
    // Both bits change before the parameters are computed, so that HeurParams is worked out with
    // the surround on and the edge off.
    node.Heur = (node.Heur & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    node.HeurParams = ComputeHeurParams(node);
    return 1;
}

// HeurParams is left alone, so the caller has to recompute it afterwards. The answer of the corner
// test is dropped because what matters here is the mark it leaves in the thread data.
void AddExtendedEdge(TChessboard& node) {
    node.Heur |= SH_KEEPKINGWITHINEXTEDGE;
    (void)SetInclCornerIfQuadrantClosed(node);
}

}  // namespace

bool IsBlackKingInCorner(const TChessboard& n) noexcept {
    return (n.m_cBlackKingFile == 0 || n.m_cBlackKingFile == 7) && (n.m_cBlackKingRank == 0 || n.m_cBlackKingRank == 7);
}

int CountLiftedBlackKingFlights(TChessboard& node) noexcept {
    const int nSq = BlackKingSquare(node);
    // The king is lifted so that it does not shield the squares behind it: with a White rook on a8
    // and the king on e8, the rook reaches f8 only once e8 is empty. The king's file and rank
    // fields stay set meanwhile, and the king is put back before the return.
    node.m_board[nSq] = EMPTY;
    const int n = CountBlackKingFlightSquares(node);
    node.m_board[nSq] = BLACK_KING;
    return n;
}


namespace {

// The pin test of a White pawn's move from nFrom to nTo: no line with its king, or a move along the
// line through king and pawn, or not pinned.
[[nodiscard]] bool WhitePawnMoveFree(const TChessboard& node, int nFrom, int nTo) noexcept {
    const int k = SquareOf(node.m_cWhiteKingFile, node.m_cWhiteKingRank);
    const int df = FileOf(nFrom) - FileOf(k), dr = RankOf(nFrom) - RankOf(k);
    // A pawn that shares no file, rank or diagonal with its king cannot be pinned to it.
    if (df != 0 && dr != 0 && df != dr && df != -dr) return true;
    const int tf = FileOf(nTo) - FileOf(k), tr = RankOf(nTo) - RankOf(k);
    // Equal cross products mean that the target lies on the line through king and pawn. King d6
    // and pawn e7 taking on f8 have the offsets (1,1) and (2,2), so 1 * 2 = 1 * 2 and even a
    // pinned pawn may go there.
    if (df * tr == dr * tf) return true;
    return !IsPinnedToWhiteKing(node, FileOf(nFrom), RankOf(nFrom));
}

// Black can take on nSq: the king beside it when White does not cover it, or another man; while
// Black stands in check from another square only the king counts, its own square emptied.
[[nodiscard]] bool BlackCanTakeOn(TChessboard& node, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const bool bKingBeside = KingDistance(nSq, BlackKingSquare(node)) == 1;
    const std::uint8_t ucCheck = node.m_cBlackKingCheck;
    // A value from 0x80 up is no square. In that case, or when the checking man itself stands on
    // nSq, Black's other men are considered beside the king.
    if (ucCheck >= 0x80 || ucCheck == nSq) {
        std::uint8_t ucEntry = 0;
        return (bKingBeside && !IsAttackedByWhite(node, f, r)) || FindBlackAttackerNoKing(node, f, r, &ucEntry);
    }
    // By taking, the king would leave its own square, so a White line that runs through that
    // square counts as cover for nSq.
    return bKingBeside && !IsAttackedByWhiteWithSquareEmptied(node, f, r, BlackKingSquare(node));
}

}  // namespace

bool IsSafeWhitePromotion(TChessboard& node, int nSq) noexcept {
    const int f = FileOf(nSq);
    // The tests below take men off the board, so the whole node is copied and every way out puts
    // it back through Done. nSq has to be a White pawn's square on rank index 6, which keeps nSq +
    // 8 on the board.
    const TChessboard before = node;
    // With the pawn gone, lines through its square are open to the attack tests. Occupancy and
    // pins are read from the untouched copy.
    node.m_board[nSq] = EMPTY;
    auto Done = [&](bool b) {
        node = before;
        return b;
    };
    if (node.IsWhiteInCheck()) {
        const int c = node.m_cWhiteKingCheck;
        // In check the one promotion considered is the capture of a single checking man on the
        // last rank, one file to the side. A double check cannot be met by a pawn move.
        if (c == CHECK_DOUBLE || RankOf(c) != 7 || std::abs(FileOf(c) - f) != 1) return Done(false);
        return Done(!BlackCanTakeOn(node, c) && WhitePawnMoveFree(before, nSq, c));
    }
    const int nFront = nSq + 8;
    if (before.m_board[nFront] == EMPTY && !BlackCanTakeOn(node, nFront) && WhitePawnMoveFree(before, nSq, nFront))
        return Done(true);
    for (const int g : {f - 1, f + 1}) {
        if (g < 0 || g > 7) continue;
        const int t = SquareOf(g, 7);
        if (!IsBlackMan(before.m_board[t]) || before.m_board[t] == BLACK_KING) continue;
        if (!BlackCanTakeOn(node, t)) {
            // Black cannot take back on this square, so a pin is all that can spoil the capture,
            // and a second pawn would not cure that.
            if (WhitePawnMoveFree(before, nSq, t)) return Done(true);
            continue;
        }
        // Another seventh-rank pawn two files away covers the square: few Black men can take there.
        const int h = g + (g - f);
        // For a pawn on e7 taking on f8, f = 4 and g = 5 give h = 6: the pawn looked for stands on
        // g7 and strikes at f8 too.
        if (h < 0 || h > 7 || before.m_board[SquareOf(h, 6)] != WHITE_PAWN) continue;
        node.m_board[SquareOf(h, 6)] = EMPTY;
        std::array<std::uint8_t, kAttackerListCapacity> list{};
        const int n = ListBlackAttackersXrayUnpinned(node, g, 7, list.data());
        node.m_board[SquareOf(h, 6)] = WHITE_PAWN;
        // One Black taker at most is accepted, as the second pawn bears on the same square and a
        // capture by it there promotes as well.
        if (n <= 1) return Done(true);
    }
    return Done(false);
}

bool SixthRankPromotionRace(TChessboard& node, bool bStrict) noexcept {
    if (node.m_nMoves <= 1) return false;
    for (int s = SquareOf(0, 5); s < SquareOf(0, 6); ++s) {
        if (node.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s);
        // 1. The Black king beside the pawn's file on the last rank cannot stop a covered run.
        if (node.m_cBlackKingRank == 7 && std::abs(node.m_cBlackKingFile - f) == 1) {
            // The pin question is asked while the pawn still stands on its square. It is lifted
            // afterwards, so that White men behind it on the file can cover the two squares it has
            // to cross.
            const bool bFree = WhitePawnMoveFree(node, s, s + 8);
            node.m_board[s] = EMPTY;
            std::uint8_t ucEntry = 0;
            const bool bRun = bFree && IsAttackedByWhite(node, f, 6) && IsAttackedByWhite(node, f, 7) &&
                              !FindBlackAttackerNoKingPinMarked(node, f, 6, &ucEntry) &&
                              !FindBlackAttackerNoKingPinMarked(node, f, 7, &ucEntry);
            node.m_board[s] = WHITE_PAWN;
            if (bRun) return true;
        }
        // 2. Promotion squares two moves away.
        int aTargets[3], nTargets = 0;
        // A capture on the seventh rank leads on only if the square above it is empty. A pawn on
        // e6 (44) with a Black man on d7 (51) and d8 (59) empty gives the target 59. Two captures
        // and the straight run make three targets at most, the size of the array.
        for (const int g : {f - 1, f + 1})
            if (g >= 0 && g <= 7 && IsBlackMan(node.m_board[SquareOf(g, 6)]) && node.m_board[SquareOf(g, 7)] == EMPTY)
                aTargets[nTargets++] = SquareOf(g, 7);
        if (node.m_board[SquareOf(f, 6)] == EMPTY && node.m_board[SquareOf(f, 7)] == EMPTY) aTargets[nTargets++] = SquareOf(f, 7);
        for (int i = 0; i < nTargets; ++i) {
            const int u = aTargets[i], w = u - 8;
            // The halfway square is tested on the node as it stands. The promotion square is
            // tested in the child, where the pawn has moved up and a captured man is gone.
            if (IsAttackedByBlack(node, FileOf(w), RankOf(w))) continue;
            TChessboard& child = PrepareChild(node);
            TMove m = MakeMove(s, w);
            if (!MakeWhiteMove(child, m)) continue;
            if (IsAttackedByBlack(child, FileOf(u), RankOf(u)) || CanAnotherBlackManReachSquare(child, FileOf(u), RankOf(u)))
                continue;
            // In the strict form a Black check after the first step rules the race out, since
            // White would have to answer it before promoting.
            if (bStrict && BlackHasCheckingMove(child)) continue;
            return true;
        }
    }
    return false;
}

bool HasWhitePromotionInSight(TChessboard& node, bool bStrict) noexcept {
    for (int s = SquareOf(0, 6); s < SquareOf(0, 7); ++s)
        if (node.m_board[s] == WHITE_PAWN && IsSafeWhitePromotion(node, s)) return true;
    // In check the race from the sixth rank is left out, and the answer no longer depends on
    // bStrict.
    if (node.IsWhiteInCheck()) return HasPromotableWhitePawn(node);
    return SixthRankPromotionRace(node, bStrict);
}

bool IsLoneQueenWithoutPromotion(TChessboard& node) noexcept {
    if (node.m_nWhiteQueens != 1 || WhiteOfficers(node) != 1) return false;
    // The counts above are cheap and come first, since this test may have to make moves.
    if (HasWhitePromotionInSight(node, true)) return false;
    if (node.BlackKingEdgeDistance() != 0) return false;
    // Fails as soon as Black has more or fewer officers than at the root, and also without search
    // data to compare with.
    return node.m_pSearchData && BlackOfficers(node) == ThreadState(node).m_nRootBlackOfficers;
}

bool ShouldKeepKingWithinExtEdge(TChessboard& node) noexcept {
    // Both totals include the kings: White with king, queen and two pawns has 1 + 2 + 1 = 4 men,
    // within the limit of 5 below.
    const int nMen = WhiteOfficers(node) + BlackOfficers(node) + node.m_nWhitePawns + node.m_nBlackPawns + 2;
    const int nWhiteMen = WhiteOfficers(node) + node.m_nWhitePawns + 1;
    int nStep = 3;
    if ((nMen <= 12 || nWhiteMen <= 5) && CountWhitePiecesAroundBlackKing(node) < 3) {
        // A queen or rook makes the step 2; with neither, a promotion in sight does. Step 2 opens
        // the group of conditions that follows, where one hit is enough. If none hits, the count
        // of open squares further down still decides.
        if (node.m_nWhiteQueens + node.m_nWhiteRooks > 0) nStep = 2;
        else nStep = HasWhitePromotionInSight(node, true) ? 2 : 3;
    }
    if (nStep == 2) {
        if (WhiteMaterial(node) > BlackMaterial(node) || node.m_nBlackQueens == 0 ||
            CountLiftedBlackKingFlights(node) < 2 || CountBlackKingRing2FreeSquares(node, false) < 4 ||
            BlackMenNextToBlackKing(node) > 1)
            return true;
    }
    // The count is made only with at most two White officers and no queen or rook among them.
    if (WhiteOfficers(node) + 1 > 3 || node.m_nWhiteQueens + node.m_nWhiteRooks > 0) return false;
    int nFree = 0;
    // Counts the squares within three steps that White does not attack, the king's own square
    // included and those of other Black men left out. In a corner the box keeps 4 x 4 = 16 squares
    // and 7 open ones are enough; elsewhere on the edge it takes 9.
    for (int f = node.m_cBlackKingFile - 3; f <= node.m_cBlackKingFile + 3; ++f)
        for (int r = node.m_cBlackKingRank - 3; r <= node.m_cBlackKingRank + 3; ++r) {
            if (!OnBoard(f, r)) continue;
            const std::uint8_t c = node.m_board[SquareOf(f, r)];
            if (IsBlackMan(c) && c != BLACK_KING) continue;
            if (!IsAttackedByWhite(node, f, r)) ++nFree;
        }
    if (IsBlackKingInCorner(node)) return nFree >= 7;
    if (node.BlackKingEdgeDistance() != 0) return false;
    return nFree >= 9;
}

bool SetInclCornerIfQuadrantClosed(TChessboard& node) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    if (kf == 3 || kf == 4 || kr == 3) return false;
    const bool bLowFiles = kf < 3, bLowRanks = kr < 3;
    // The three squares form the inner corner of the king's quadrant. A king on b2 has low file
    // and low rank, which gives d3, c4 and d4, and one of them left open is enough to fail.
    const int aSquares[3][2] = {{bLowFiles ? 3 : 4, bLowRanks ? 2 : 5},
                                {bLowFiles ? 2 : 5, bLowRanks ? 3 : 4},
                                {bLowFiles ? 3 : 4, bLowRanks ? 3 : 4}};
    for (const auto& sq : aSquares) {
        const int f = sq[0], r = sq[1];
        bool bClosed = IsSquareAttackedByWhitePawn(node, f, r);
        // A Black pawn stopped head-on by a White pawn closes the square as well, provided it has
        // no White man to capture and no Black man stands beside it.
        if (!bClosed && IsBlackPawn(node.m_board[SquareOf(f, r)]) && r > 0 &&
            node.m_board[SquareOf(f, r - 1)] == WHITE_PAWN) {
            bClosed = true;
            for (int df : {-1, 1}) {
                if (!OnBoard(f + df, r)) continue;
                if (IsWhiteMan(node.m_board[SquareOf(f + df, r - 1)])) bClosed = false;
                if (IsBlackMan(node.m_board[SquareOf(f + df, r)])) bClosed = false;
            }
        }
        if (!bClosed) return false;
    }
    // The mark for the thread is a side effect; the answer is the same without search data.
    if (node.m_pSearchData) ThreadState(node).m_bEdgeCorner = 1;
    return true;
}

std::uint8_t SumDLFUFigureValueNear(const TChessboard& node, int nSq) noexcept {
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK) || !node.m_pSearchData) return 0;
    const TDLFUList& list = ThreadState(node).m_DLFU;
    std::uint8_t nSum = 0;
    // The thread's list supplies the number of entries, the node's own array their squares. An
    // entry with no valid square is passed over. Eight entries worth at most 10 make 80, so the
    // byte cannot overflow.
    for (int i = 0; i < std::min<int>(list.m_ucCount, 8); ++i) {
        const std::uint8_t s = node.DLFUSquares[i];
        if (s & 0x80 || s >= 64) continue;
        // Standing next to the listed square is not enough: the man on nSq must also attack it, so
        // a rook diagonally beside it adds nothing.
        if (KingDistance(s, nSq) > 1 || !PieceAttacksSquare(node, nSq, s)) continue;
        switch (PieceKind(node.m_board[s])) {
        case FIG_KING: nSum = std::uint8_t(nSum + 10); break;
        case FIG_PAWN: nSum = std::uint8_t(nSum + 1); break;
        case FIG_BISHOP: case FIG_KNIGHT: nSum = std::uint8_t(nSum + 3); break;
        case FIG_ROOK: nSum = std::uint8_t(nSum + 5); break;
        case FIG_QUEEN: nSum = std::uint8_t(nSum + 9); break;
        default: break;
        }
    }
    return nSum;
}

std::uint8_t CountWhiteGuardsOfBlackKingZone(const TChessboard& node) noexcept {
    // With one bit per square, a piece that covers several squares of the ring counts once: a
    // queen covering four and a knight covering one make 2, and a White king within two steps
    // raises that to 3.
    std::uint64_t uGuards = 0;  // the squares of the guards (no allocation in the search)
    std::array<std::uint8_t, kAttackerListCapacity> list{};
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = node.m_cBlackKingFile + df, r = node.m_cBlackKingRank + dr;
            if ((!df && !dr) || !OnBoard(f, r)) continue;
            const int n = ListWhiteAttackersNoKing(node, f, r, list.data());
            for (int i = 0; i < n; ++i) {
                // The mask strips the marks that an entry may carry beside its square; left in,
                // they could push the shift past bit 63.
                const int s = list[std::size_t(i)] & ATTACKER_SQUARE_MASK;
                if (node.m_board[s] != WHITE_PAWN) uGuards |= std::uint64_t{1} << s;
            }
        }
    int nCount = std::popcount(uGuards);
    if (KingDistance(SquareOf(node.m_cWhiteKingFile, node.m_cWhiteKingRank), BlackKingSquare(node)) <= 2) ++nCount;
    return std::uint8_t(nCount);
}

bool IsBlackKingCutOffByWhiteRook(const TChessboard& node) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    // An even move count means that Black is to move.
    const bool bBlackToMove = (node.m_nMoves & 1) == 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (c != WHITE_ROOK && c != WHITE_QUEEN) continue;
        const int f = FileOf(s), r = RankOf(s);
        const bool bSafe = !IsAttackedByBlack(node, f, r);
        // A rook or queen right beside the king on its file or rank counts even when attacked, as
        // long as White is to move. With Black to move it must stand unattacked, because Black
        // could take it.
        if ((f == kf || r == kr) && KingDistance(s, BlackKingSquare(node)) == 1 && (!bBlackToMove || bSafe)) return true;
        if (!bSafe) continue;
        auto FreeRun = [&](int nLine, int nFrom, int nKing, bool bFile) {
            // The line has to be open to one step past the king, where the king could otherwise
            // cross. Rook d1 against king e5 needs d2 to d6 empty. At the end of the board the
            // king's own coordinate is the target, and a piece already on the target has nothing
            // to check.
            int nTarget = nFrom < nKing ? nKing + 1 : nKing - 1;
            if (nTarget < 0 || nTarget > 7) nTarget = nKing;
            const int nStep = nTarget > nFrom ? 1 : -1;
            for (int x = nFrom + nStep; nTarget != nFrom && x != nTarget + nStep; x += nStep)
                if (node.m_board[bFile ? SquareOf(nLine, x) : SquareOf(x, nLine)] != EMPTY) return false;
            return true;
        };
        if (std::abs(f - kf) == 1 && FreeRun(f, r, kr, true)) return true;
        if (std::abs(r - kr) == 1 && FreeRun(r, f, kf, false)) return true;
    }
    return false;
}

std::uint8_t CountWhitePiecesWithin4OfBlackKing(const TChessboard& node) noexcept {
    return CountWhitePiecesInBlackKingBox(node, 4);
}

bool HasWhiteMoveThreateningMateInOne(TChessboard& node) noexcept {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        // Checking moves are passed over, so a hit is a quiet move with a mate threat behind it.
        // The child is prepared afresh for each move, and moves that cannot be made are skipped.
        if (!child.IsBlackInCheck() && ThreatensMateInOne(child)) return true;
    }
    return false;
}

namespace {

// Generates the moves of this one man and filters them for legality; the filter is not called for
// an empty list.
[[nodiscard]] bool BlackManHasLegalMove(TChessboard& node, int nSq) noexcept {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackManMoves(node, nSq, aMoves);
    return n && FilterLegalBlackMoves(node, aMoves, n);
}

// A man whose only legal move goes onto a listed square whose Black man cannot move and that Black
// guards would only set that man free: it does not count as mobile.
[[nodiscard]] bool OnlyFreesGuardedFigure(TChessboard& node, const TMove* pMoves, std::uint8_t n) noexcept {
    // Expects a list already filtered for legality, with the man's single move at index 0. Without
    // the guard flag the question does not arise, and the thread's list is not read.
    if (n != 1 || !(node.Heur & SH_DONTLETFIGUREUNBLOCK)) return false;
    const int nTo = pMoves[0].m_to;
    const int nCount = std::min<int>(ThreadState(node).m_DLFU.m_ucCount, 8);
    bool bListed = false;
    for (int i = 0; i < nCount && !bListed; ++i) bListed = node.DLFUSquares[i] == nTo;
    // The listed man has to be stuck and guarded by something other than the king; if one of these
    // fails, the move onto it counts as real mobility.
    return bListed && IsBlackMan(node.m_board[nTo]) && !BlackManHasLegalMove(node, nTo) &&
           IsAttackedByBlackExceptKing(node, FileOf(nTo), RankOf(nTo));
}

std::uint8_t CountMobileWhiteMenAt(TChessboard& node) noexcept {
    const TChessboard* pParent = node.m_pParent;
    // When the pass was made out of check, the White man that gave the check counts as mobile
    // without a look at its moves. The check square is taken from the parent.
    const bool bAfterCheckedPass =
        node.m_lastMove.IsPass() && node.m_lastMove.m_from < 64 && pParent && pParent->IsBlackInCheck();
    const bool bListed = ThreadState(node).m_DLFU.m_ucCount > 0;
    TMove aMoves[kMaxMovesPerNode];
    std::uint8_t nCount = 0;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhiteMan(node.m_board[s])) continue;
        if (bAfterCheckedPass && pParent->m_cBlackKingCheck == s) {
            ++nCount;
            continue;
        }
        // A White man right below a Black pawn that stands next to a guarded figure is not
        // counted, whatever moves it has. The rank limit keeps s + 8 on the board.
        if (bListed && RankOf(s) < 6 && node.m_board[s + 8] == BLACK_PAWN && IsSquareNextToDLFUFigure(node, s + 8))
            continue;
        // The count is replaced by the number of legal moves, so a pinned man without a legal move
        // falls out here.
        std::uint8_t n = GenerateWhiteManMoves(node, s, aMoves);
        n = n ? FilterLegalWhiteMoves(node, aMoves, n) : 0;
        if (n == 0 || OnlyFreesGuardedFigure(node, aMoves, n)) continue;
        ++nCount;
    }
    return nCount;
}

std::uint8_t CountAfterBlackPass(TChessboard& node) noexcept {
    if (node.WhiteToMove()) return CountMobileWhiteMenAt(node);
    // Black in check cannot pass: the White men of the node as it stands are counted.
    if (node.IsBlackInCheck()) return CountMobileWhiteMenAt(node);
    // The child is the same position with White to move, which is what the count of White's moves
    // needs.
    TChessboard& child = PrepareChild(node);
    MakeBlackPassChild(node, child);
    return CountMobileWhiteMenAt(child);
}

}  // namespace

std::uint8_t CountMobileWhiteMenAfterBlackPass(TChessboard& node) noexcept { return CountAfterBlackPass(node); }

std::uint8_t CountMobileWhiteMen(TChessboard& node) noexcept {
    if (node.WhiteToMove() && node.IsWhiteInCheck()) {
        TMove aMoves[kMaxMovesPerNode];
        // In check only king moves are tried, and if none is legal the answer is 0. The first one
        // that can be made stands for all: the count is taken after it and a Black pass, and the
        // others are not compared with it.
        std::uint8_t n = GenerateWhiteKingMoves(node, node.m_cWhiteKingFile, node.m_cWhiteKingRank, aMoves);
        n = n ? FilterLegalWhiteMoves(node, aMoves, n) : 0;
        if (n == 0) return 0;
        for (std::uint8_t i = 0; i < n; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            if (MakeWhiteMove(child, m)) return CountAfterBlackPass(child);
        }
    }
    // Reached when White is not in check or Black is to move, and also when no listed king move
    // could be made.
    return CountAfterBlackPass(node);
}

bool IsWhiteHeavyPieceNearBlackKing(const TChessboard& node) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int nKing = SquareOf(kf, kr);
    // Along one line of the piece (its file when bFile) towards the ring square of that line.
    auto LineNear = [&](int f, int r, bool bFile) {
        // Within two steps along the line the piece counts as near whatever stands between. From
        // farther off, the squares before the target must be empty: rook d1 against king e8 has
        // target index 6 and needs d2 to d6 empty, while d7 itself may be occupied.
        const int nOwn = bFile ? r : f, nKingCoord = bFile ? kr : kf;
        if (std::abs(nOwn - nKingCoord) <= 2) return true;
        const int nTarget = nOwn < nKingCoord ? nKingCoord - 1 : nKingCoord + 1;
        const int nStep = nTarget > nOwn ? 1 : -1;
        for (int x = nOwn + nStep; x != nTarget; x += nStep)
            if (node.m_board[bFile ? SquareOf(f, x) : SquareOf(x, r)] != EMPTY) return false;
        return true;
    };
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (c != WHITE_ROOK && c != WHITE_QUEEN) continue;
        const int f = FileOf(s), r = RankOf(s);
        if (std::abs(f - kf) <= 1 && LineNear(f, r, true)) return true;
        if (std::abs(r - kr) <= 1 && LineNear(f, r, false)) return true;
        if (c != WHITE_QUEEN) continue;
        if (KingDistance(s, nKing) <= 2) return true;
        // The diagonal towards the king reaches a square next to it only when the two offsets
        // differ by at most 2. A queen on a1 and a king on e7 have the offsets 4 and 6, and the
        // walk gets beside the king on f6.
        if (std::abs(std::abs(f - kf) - std::abs(r - kr)) > 2 || f == kf || r == kr) continue;
        const int df = kf > f ? 1 : -1, dr = kr > r ? 1 : -1;
        for (int x = f + df, y = r + dr; OnBoard(x, y); x += df, y += dr) {
            // Nearness is tested before emptiness, so an occupied square next to the king still
            // counts as reached.
            if (KingDistance(SquareOf(x, y), nKing) <= 1) return true;
            if (node.m_board[SquareOf(x, y)] != EMPTY) break;
        }
    }
    return false;
}

bool RemoveKingAreaMenFromDLFU(TChessboard& node) noexcept {
    TSearchStatePlain& td = ThreadState(node);
    TDLFUList& list = td.m_DLFU;
    if (td.m_nKingAreaRemovals == 0 || list.m_ucCount == 0) return false;
    bool bRemoved = false;
    for (int k = 0; k < std::min<int>(td.m_nKingAreaRemovals, 8); ++k) {
        const std::uint8_t sq = td.m_aucKingAreaRemovals[std::size_t(k)];
        for (int i = 0; i < list.m_ucCount; ++i) {
            if (list.m_aucSquares[std::size_t(i)] != sq) continue;
            // The full length is noted once, before the first removal. Removing A from A, B, C
            // swaps it with the last entry: C, B, A with a count of 2 and a held count of 3, so
            // the removed entry stays in the array behind the shortened count.
            if (!bRemoved) list.m_ucHeldCount = list.m_ucCount;
            bRemoved = true;
            const std::size_t nLast = std::size_t(list.m_ucCount - 1);
            // The node's copy moves with the list so that an entry stays at one index in all.
            std::swap(list.m_aucSquares[std::size_t(i)], list.m_aucSquares[nLast]);
            std::swap(list.m_aucOrigins[std::size_t(i)], list.m_aucOrigins[nLast]);
            std::swap(node.DLFUSquares[std::size_t(i)], node.DLFUSquares[nLast]);
            --list.m_ucCount;
            break;
        }
    }
    // The requests are used up even if no listed man matched, so a second call finds nothing to
    // do.
    td.m_nKingAreaRemovals = 0;
    td.m_aucKingAreaRemovals.fill(255);
    // A list that has become empty reports false although men were taken from it.
    return bRemoved && list.m_ucCount > 0;
}

bool DropMinorPiecesFromDLFU(TChessboard& node) noexcept {
    TSearchStatePlain& td = ThreadState(node);
    TDLFUList& list = td.m_DLFU;
    if (list.m_ucCount <= 1) return false;
    if (node.m_pProblem && node.m_pProblem->m_bLaterPositionRun) return false;
    // The squares kept, by value (ascending, each once) without an allocation in the search.
    std::array<bool, 256> abKeep{};
    int nMinors = 0;
    bool bQueen = false;
    // Nothing is written in this loop. An entry that is no square, such as 255, reads as empty and
    // is kept, which is why the table has 256 places and not 64.
    for (int i = 0; i < std::min<int>(list.m_ucCount, 8); ++i) {
        const std::uint8_t sq = list.m_aucSquares[std::size_t(i)];
        const std::uint8_t c = sq < 64 ? node.m_board[sq] : EMPTY;
        if (c == BLACK_BISHOP || c == BLACK_KNIGHT) {
            ++nMinors;
            continue;
        }
        if (c == BLACK_QUEEN) bQueen = true;
        abKeep[sq] = true;
    }
    // Bishops and knights are dropped only while a Black queen is on the list; otherwise the list
    // stays as it was.
    if (!bQueen || nMinors == 0) return false;
    list.m_ucHeldCount = list.m_ucCount;
    list.m_aucSquares.fill(255);
    list.m_aucOrigins.fill(255);
    std::fill(std::begin(node.DLFUSquares), std::end(node.DLFUSquares), std::uint8_t(255));
    std::size_t i = 0;
    // Going through the values in order sorts the kept squares and merges duplicates. A queen on
    // 60, a knight on 57 and a rook on 52 leave 52 and 60, with a count of 2 and a held count of
    // 3. The origins become the present squares, so the former home squares are lost.
    for (int nSq = 0; nSq < 256; ++nSq) {
        if (!abKeep[std::size_t(nSq)]) continue;
        const auto sq = std::uint8_t(nSq);
        list.m_aucSquares[i] = sq;
        list.m_aucOrigins[i] = sq;
        node.DLFUSquares[i] = sq;
        ++i;
    }
    list.m_ucCount = std::uint8_t(i);
    list.m_ucOfficers = 0;
    return true;
}

namespace {

// The tests A to F under which the strict edge form gets its exceptions, in that order.
bool StrictEdgeNeedsExceptions(TChessboard& node) {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int nKing = SquareOf(kf, kr);
    const int nWhiteKing = SquareOf(node.m_cWhiteKingFile, node.m_cWhiteKingRank);
    const bool bEdge = node.BlackKingEdgeDistance() == 0;
    const bool bLoneQueen = node.m_nWhiteQueens == 1 && WhiteOfficers(node) == 1;
    // A: a lone queen against two Black officers, the kings two apart, a king with a flight that
    // leads nowhere.
    if (bLoneQueen && BlackOfficers(node) >= 2 && KingDistance(nKing, nWhiteKing) == 2 && bEdge &&
        BlackKingHasFlightSquare(node, kf, kr) && !HasBlackKingTwoStepEscape(node))
        return true;
    // B and D: the king's own men nearly fill its ring.
    const int nNext = SquaresNextToBlackKing(node), nBlack = BlackMenNextToBlackKing(node);
    // All squares of the ring but one hold Black men: for a king in the corner that is 3 - 1 = 2
    // of them, on the edge 5 - 1 = 4.
    if (nBlack == nNext - 1) return true;
    // C: a queen with support and safe checks.
    const int nQueen = LowestSquareOf(node, WHITE_QUEEN);
    if (node.m_nWhiteQueens > 0 && CountWhiteGuardsOfBlackKingZone(node) >= 2 && nQueen < 64 &&
        HasSafeMove4(node, nQueen) >= 2)
        return true;
    // With at most three officers on both sides together, two squares of the ring may be without a
    // Black man.
    if (WhiteOfficers(node) + BlackOfficers(node) <= 3 && nBlack == nNext - 2) return true;
    // E: only a rook beside the king can move, and a lone queen with few helpers has a safe check.
    if (node.m_nWhiteQueens == 1 && nQueen < 64) {
        TSquareList mobile;
        // Index 0 of the list is read only once its length is known to be 1.
        if (ListMobileBlackMen(node, &mobile) == 1 && node.m_board[mobile.m_squares[0]] == BLACK_ROOK &&
            KingDistance(mobile.m_squares[0], nKing) <= 1 && CountMobileWhiteMen(node) <= 2 &&
            HasSafeMove2InSearch(node, nQueen))
            return true;
    }
    // F: two rooks bear on a king without flights crowded by its own men that cannot move.
    return bEdge && CountLiftedBlackKingFlights(node) == 0 && node.m_nWhiteRooks == 2 && WhiteOfficers(node) >= 3 &&
           IsWhiteHeavyPieceNearBlackKing(node) && CountBlackMenNearBlackKing5x5(node) >= 7 &&
           !BlackHasMoveAfterWhitePass(node);
}

}  // namespace

// Takes at most one step per call and returns true if it took one. ucResult is written only in
// that case, so on false the caller's value stands. The order matters: while the conditions for E1
// hold, E2 and E3 are not reached.
bool RelaxStrictEdgeForm(TChessboard& node, bool bDLFUPutBack, std::uint8_t& ucResult) {
    TSearchStatePlain& td = ThreadState(node);
    // E1: the guard list is lifted for one pass while the strict form holds a lone officer.
    if (td.m_bStrictKingOnEdge && (node.Heur & SH_DONTLETFIGUREUNBLOCK) && !bDLFUPutBack && WhiteOfficers(node) == 1 &&
        td.m_DLFU.m_ucCount >= 3) {
        // Only the node's flag goes; the list stays in the thread data, and m_bRestoreDLFU records
        // that the flag was lifted.
        node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
        td.m_bRestoreDLFU = 1;
        // For that pass a reply next to a guarded man is answered with the list on first.
        if (td.m_bKingOnEdgeRetry) td.m_bDLFURelaxed = 1;
        node.HeurParams = ComputeHeurParams(node);
        ucResult = 1;
        return true;
    }
    // E2: the strict form allows exceptions when the position shows it too tight.
    if (td.m_bStrictKingOnEdge && !td.m_bAlmostStrictKingOnEdge && StrictEdgeNeedsExceptions(node)) {
        // Setting this flag closes the branch for later calls while it stays set, so that they can
        // move on to the next step.
        td.m_bAlmostStrictKingOnEdge = 1;
        node.HeurParams = ComputeHeurParams(node);
        ucResult = 1;
        return true;
    }
    // E3: the plain form, or the surround in its place.
    if (td.m_bStrictKingOnEdge && node.BlackKingEdgeDistance() == 0) {
        // From here on every path returns true, and the strict form is already off when the
        // parameters are recomputed.
        td.m_bStrictKingOnEdge = 0;
        ucResult = 1;
        if (td.m_nRootBlackPieceMoves <= 1) {
            node.HeurParams = ComputeHeurParams(node);
            return true;
        }
        if (!(node.m_shPositionTraits & 0x2) && node.m_nWhiteRooks + node.m_nWhiteQueens == 2 &&
            node.m_nWhiteBishops > 0 && !BlackKingHasFlightSquare(node, node.m_cBlackKingFile, node.m_cBlackKingRank)) {
            ReplaceEdgeBySurround(node);
            return true;
        }
        // A net that is not tight keeps the plain edge form. A tight one goes over to the
        // surround, at once unless White's men beside the king are queens and knights alone, with
        // at least one of each.
        if (!IsBlackKingFlightNetTight(node)) {
            node.HeurParams = ComputeHeurParams(node);
            return true;
        }
        if (node.m_nWhiteBishops > 0 || node.m_nWhitePawns > 0 || node.m_nWhiteRooks > 0 || node.m_nWhiteQueens == 0 ||
            node.m_nWhiteKnights == 0) {
            ReplaceEdgeBySurround(node);
            return true;
        }
        // Queens and knights only: the surround takes over when the edge goes.
        td.m_bEdgeToAssertBKS = 1;
        const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
        bool bCorner = IsBlackKingInCorner(node);
        // A king on the edge has one distance of 0, so a maximum of 1 puts it right beside a
        // corner. A king on b8 has the distances 1 and 0, its corner is a8, and a Black man there
        // makes the case count as a corner.
        if (!bCorner && std::max(kEdgeDistance[kf], kEdgeDistance[kr]) == 1) {
            const int cf = kf < 4 ? 0 : 7, cr = kr < 4 ? 0 : 7;
            bCorner = IsBlackMan(node.m_board[SquareOf(cf, cr)]);
        }
        td.m_bEdgeCorner = bCorner ? 1 : 0;
        node.HeurParams = ComputeHeurParams(node);
        return true;
    }
    return false;
}

std::uint8_t RemoveEdgeHeuristic(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    // The edge flag goes first, and every path below recomputes the parameters before it returns.
    node.Heur &= ~SH_KEEPKINGONTHEEDGE;
    // Set by RelaxStrictEdgeForm in its queens and knights case: the surround follows directly,
    // without the choice below.
    if (td.m_bEdgeToAssertBKS) {
        node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
        node.HeurParams = ComputeHeurParams(node);
        return 1;
    }
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int d = std::min(kEdgeDistance[kf], kEdgeDistance[kr]);
    const bool bFew = (node.m_shPositionTraits & 0x2) != 0;
    // Two or more steps from the edge goes straight to the last block (Z); nearer kings take X,
    // which then runs on into that block. An edge king facing no White officers takes Y unless a
    // promotion is in sight, and Y returns on its own.
    enum { X, Y, Z } eNext = d >= 2 ? Z : X;
    if (d == 0 && WhiteOfficers(node) == 0) eNext = HasWhitePromotionInSight(node, false) ? X : Y;
    if (eNext == Y) {
        if (CountLiftedBlackKingFlights(node) <= 1 && node.m_nWhitePawns > 0) {
            int nLow = std::max(0, kr - 3);
            // A king on rank index 5 would start the box at 5 - 3 = 2; it is widened to 1 so that
            // White pawns still on their starting rank are counted too.
            if (nLow == 2) nLow = 1;
            int nPawns = 0;
            for (int f = std::max(0, kf - 3); f <= std::min(7, kf + 3); ++f)
                for (int r = nLow; r <= std::min(7, kr + 3); ++r)
                    if (node.m_board[SquareOf(f, r)] == WHITE_PAWN) ++nPawns;
            // Five White pawns within the box can stand in for the missing officers, so the
            // surround is put on.
            if (nPawns >= 5) {
                node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
                node.HeurParams = ComputeHeurParams(node);
                return 1;
            }
        }
        return ReturnTheSet(node);
    }
    if (eNext == X) {
        bool bV = false;
        // With trait bit 0x2 clear the extended-edge test decides. With it set, a queen, a rook or
        // a promotion in sight is enough, except when both sides have both queen and rook.
        if (!bFew) {
            if (ShouldKeepKingWithinExtEdge(node)) AddExtendedEdge(node);
        } else {
            bV = node.m_nWhiteQueens + node.m_nWhiteRooks > 0 || HasWhitePromotionInSight(node, true);
        }
        if (bV && !(node.m_nWhiteQueens && node.m_nWhiteRooks && node.m_nBlackRooks && node.m_nBlackQueens))
            AddExtendedEdge(node);
    }
    // Z
    const int nFlights = CountLiftedBlackKingFlights(node);
    const int nOfficers = WhiteOfficers(node);
    const int nMenBesideKings = nOfficers + BlackOfficers(node) + node.m_nWhitePawns + node.m_nBlackPawns;
    if (!(node.Heur & SH_KEEPKINGWITHINEXTEDGE) && nOfficers >= 2 && nFlights <= 2 && nMenBesideKings >= 3) {
        const bool bKingsNear =
            KingDistance(SquareOf(node.m_cWhiteKingFile, node.m_cWhiteKingRank), SquareOf(kf, kr)) <= 2;
        // Three officers, or two with a queen or rook among them, are enough. Two minor pieces
        // need their king within two steps of Black's, and two knights need a White pawn as well.
        if (nOfficers > 2 || node.m_nWhiteQueens || node.m_nWhiteRooks ||
            (bKingsNear && (node.m_nWhiteKnights != 2 || node.m_nWhitePawns > 0)))
            node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    }
    // The last two tests catch what is left: near the edge the extended edge steps in where no
    // surround was set, and a king with at most one flight gets the surround where no extended
    // edge was.
    if (bFew && d <= 1 && !(node.Heur & SH_ASSERTBLACKKINGSURROUNDED)) AddExtendedEdge(node);
    if (!(node.Heur & SH_KEEPKINGWITHINEXTEDGE) && nFlights <= 1) node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    // If neither replacement was set and no other flag is on, this returns 0.
    return ReturnTheSet(node);
}

}  // namespace tarnwick
