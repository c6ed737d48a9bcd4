/*
 * Classifies the squares the White king could use and then looks for his tempo step among them. A
 * build asks CanWhiteKingReachSquare about each square not settled beforehand; that in turn puts
 * the king there and tries Black's replies. Squares held only through certain king steps wait
 * until one of those steps connects with the target. The step found goes into record.m_IslandStep,
 * and a value of 255 there is what sends BuildIslandMap into a second build when men are tracked.
 * The square tests edit the caller's node in place, so each edit has to be undone before they
 * return.
 */
#include "engine/heuristics/seasnake/island_map.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/movegen.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/node_restore.h"
#include "core/pins.h"
#include "engine/heuristics/seasnake/island_candidates.h"
#include "engine/heuristics/seasnake/island_king_path.h"
#include "engine/heuristics/seasnake/island_king_square.h"
#include "engine/heuristics/seasnake/pawn_reply_filter.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/heuristics/seasnake/tracked_men.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

// Settles what it can by geometry and asks IsPinnedToBlackKing last. With the king on file 4, rank
// 6 and the pawn on file 2, rank 4, dx and dy are both -2: a capture with nDf -1 stays on the
// diagonal and is free, while nDf +1 goes on to the pin test.
bool IsBlackPawnMoveFreeOfPin(const TChessboard& node, int f, int r, int nDf) noexcept {
    const int dx = f - node.m_cBlackKingFile;
    const int dy = r - node.m_cBlackKingRank;
    const bool bLined = dx == 0 || dy == 0 || dx == dy || dx == -dy;
    if (!bLined) return true;
    // Moving along the line to the king keeps the line shut.
    if ((nDf == 0 && dx == 0) || (nDf < 0 && dx == dy) || (nDf > 0 && dx == -dy)) return true;
    const bool bEdgeFile = f == 0 || f == 7;
    const bool bEdgeRank = r == 0 || r == 7;
    // A pinning man must stand beyond the pawn as seen from the king. With the pawn on file 0,
    // rank 3 and the king on file 3, rank 3, the line ends at the pawn; with the king on file 0,
    // rank 6 it runs on down the file, so the pin test is still needed.
    if (bEdgeFile || bEdgeRank) {
        const bool bKingOnEdgeLine = node.BlackKingEdgeDistance() == 0 &&
                                     ((bEdgeFile && dx == 0) || (bEdgeRank && dy == 0));
        if (!bKingOnEdgeLine) return true;
    }
    return !IsPinnedToBlackKing(node, f, r);
}

}  // namespace tarnwick

namespace tarnwick {

namespace {

// Moves the White king to q (taking a Black pawn there off the board).
void PutWhiteKingOn(TChessboard& node, int q) noexcept {
    const int nKing = node.WhiteKingSquare();
    // Going on with the king already on q would uncount and lift the king himself.
    if (nKing == q) return;
    if (node.m_board[q] != EMPTY) node.UncountPiece(q, node.m_board[q]);
    node.m_board[q] = EMPTY;
    node.m_board[nKing] = EMPTY;
    node.PlacePiece(q, WHITE_KING);
}

// The king is lifted because he would shield the squares behind him: with a rook on 0 and the king
// on 3, square 4 must count as attacked, since he would still be in the rook's line there. Only
// the board cell changes, and it is refilled before the return.
[[nodiscard]] bool IsAttackedWithKingLifted(TChessboard& node, int f, int r) noexcept {
    const int nKing = node.WhiteKingSquare();
    node.m_board[nKing] = EMPTY;
    const bool b = IsAttackedByBlack(node, f, r);
    node.m_board[nKing] = WHITE_KING;
    return b;
}

}  // namespace

// Edits the node itself to place the king, then plays the replies that count on child boards and
// stops at the first one that is not held. If no reply is left to examine, the answer is true.
bool AreBlackRepliesHeldWithKingOn(TChessboard& node, int f, int r, const TSeaSnakeState& record, TSquareList* pKingSteps,
                                   TIslandReplyTest eTest) {
    if (node.WhiteToMove()) {
        TChessboard& pass = PrepareChild(node);
        (void)MakeWhitePass(pass);
        return AreBlackRepliesHeldWithKingOn(pass, f, r, record, pKingSteps, eTest);
    }
    const bool bPawnPair = IsPawnPairFlankingBlackKing(node);
    const TNodeRestore restore(node);
    const int q = f + 8 * r;
    // HeurParams is computed from the node, so the flag has to be cleared first. Both changes are
    // undone with the restore.
    if ((node.Heur & SH_DONTLETFIGUREUNBLOCK) &&
        std::find(std::begin(node.DLFUSquares), std::end(node.DLFUSquares), std::uint8_t(q)) != std::end(node.DLFUSquares)) {
        node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
        node.HeurParams = ComputeHeurParams(node);
    }
    PutWhiteKingOn(node, q);
    std::uint8_t aCheckers[kAttackerListCapacity];
    // Moving the king can open a line for a White man behind him, so the checker of the Black king
    // is looked up again before the replies are generated.
    if (ListWhiteAttackersPinMarked(node, node.m_cBlackKingFile, node.m_cBlackKingRank, aCheckers) > 0)
        node.m_cBlackKingCheck = aCheckers[0] & ATTACKER_SQUARE_MASK;
    const std::uint8_t nMan = FindSeaSnakePieceSquare(node, record);
    const TSquareList& listed = ThreadState(node).m_SeaSnakeListedMen;
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    std::uint8_t ucPiecesActive = 255;  // AssessBlackPieces of the node, asked at the first pawn move
    for (std::uint8_t i = 0; i < n; ++i) {
        const int nFrom = aReplies[i].m_from;
        // The shuttling piece may swing, and with White's pawn pair beside it the Black king may
        // walk: the pattern counts on both.
        if (nFrom == nMan) continue;
        if (bPawnPair && nFrom == node.BlackKingSquare()) continue;
        // A pawn move counts only where it can matter: it could take a White man and it gives an
        // idle Black piece a check.
        if (IsBlackPawn(node.m_board[nFrom])) {
            // The answer belongs to the node and not to the single reply, so one call serves the
            // whole loop.
            if (ucPiecesActive == 255) ucPiecesActive = AssessBlackPieces(node) ? 1 : 0;
            if (!IsBlackPawnReplyExamined(node, aReplies[i], ucPiecesActive != 0)) continue;
        }
        // The place of this test matters: moves of the shuttling piece and filtered pawn moves are
        // passed over before they could end the loop with true, and an earlier reply that was not
        // held has already returned false.
        if (listed.Contains(std::uint8_t(nFrom))) return true;
        TChessboard& child = PrepareChild(node);
        TMove reply = aReplies[i];
        const std::int8_t v = MakeBlackMove(child, reply, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        // A reply that allows mate in one adds nothing to pKingSteps, so it does not make the
        // square conditional.
        if (IsWhiteMateInOne(child)) continue;
        const int nReply = ExcludedMove(aReplies[i]);
        bool bHeld = false;
        switch (eTest) {
        case TIslandReplyTest::A:
            bHeld = nMan > 63 ? HasWhiteForcingWinNested(child, nReply, pKingSteps, record)
                              : HasWhiteForcingWin(child, nReply, pKingSteps, record);
            break;
        case TIslandReplyTest::B:
            bHeld = nMan > 63 ? HasWhiteForcingWin(child, nReply, pKingSteps, record)
                              : IsReplyHeldByWhiteMove(child, nReply, pKingSteps, record);
            break;
        case TIslandReplyTest::C:
            bHeld = nMan > 63 ? IsReplyHeldByWhiteMove(child, nReply, pKingSteps, record)
                              : IsReplyHeldByWhiteMoveShort(child, nReply, pKingSteps, record);
            break;
        case TIslandReplyTest::D:
            bHeld = nMan > 63 ? HasWhiteForcingWinWithProbe(child, nReply, pKingSteps, record)
                              : HasWhiteForcingWinNested(child, nReply, pKingSteps, record);
            break;
        }
        if (!bHeld) return false;
    }
    return true;
}

// An unattacked square gets the verdict of AreBlackRepliesHeldWithKingOn. For an attacked one the
// return value is false on every path, and the remaining work serves pbPawnGuarded alone.
bool CanWhiteKingReachSquare(TChessboard& node, int f, int r, const TSeaSnakeState& record, TSquareList* pKingSteps,
                             bool* pbPawnGuarded, TIslandReplyTest eTest) {
    if (node.WhiteToMove()) {
        TChessboard& pass = PrepareChild(node);
        (void)MakeWhitePass(pass);
        return CanWhiteKingReachSquare(pass, f, r, record, pKingSteps, pbPawnGuarded, eTest);
    }
    if (pbPawnGuarded) *pbPawnGuarded = false;
    const int q = f + 8 * r;
    const std::uint8_t uc = node.m_board[q];
    // Besides an empty square, the king's own and a Black pawn's, the second pendulum square
    // passes while the recorded man stands on it; PutWhiteKingOn then takes that man off.
    if (uc != EMPTY && uc != WHITE_KING && !IsBlackPawn(uc) && !(q == record.m_SecondSquare && uc == record.m_ManCode))
        return false;
    if (!IsAttackedWithKingLifted(node, f, r))
        return AreBlackRepliesHeldWithKingOn(node, f, r, record, pKingSteps, eTest);

    // Attacked: closed. Only whether the king could clear the square of its pawn guards is left.
    if (!pbPawnGuarded || node.m_nBlackPawns == 0 || r >= 6) return false;
    // Black pawns capture down the board, so at most two can guard the square, from the
    // neighbouring files one rank up. For file 4, rank 3 these are squares 35 and 37.
    int aGuards[2];
    int nGuards = 0;
    bool bAnyFree = false;
    for (const int df : {-1, 1}) {
        const int gf = f + df;
        if (gf < 0 || gf > 7 || !IsBlackPawn(node.m_board[gf + 8 * (r + 1)])) continue;
        aGuards[nGuards++] = gf + 8 * (r + 1);
        // -df points from the guard back to the square: a guard on f - 1 captures toward the
        // higher file. One guard free to capture is enough to go on, yet both are lifted below.
        if (IsBlackPawnMoveFreeOfPin(node, gf, r + 1, -df)) bAnyFree = true;
    }
    if (!bAnyFree) return false;
    const TNodeRestore restore(node);
    std::uint8_t aSaved[2];
    // Lift fills aSaved, so it must run before PutBack. Both touch board cells only; the piece
    // counts go on including the lifted pawns.
    auto Lift = [&] {
        for (int i = 0; i < nGuards; ++i) {
            aSaved[i] = node.m_board[aGuards[i]];
            node.m_board[aGuards[i]] = EMPTY;
        }
    };
    auto PutBack = [&] {
        for (int i = 0; i < nGuards; ++i) node.m_board[aGuards[i]] = aSaved[i];
    };
    Lift();
    const bool bStill = IsAttackedByBlack(node, f, r);
    PutBack();
    // Some other Black man covers the square as well, so taking the pawns would not open it.
    if (bStill) return false;
    for (int i = 0; i < nGuards; ++i) {
        const int g = aGuards[i];
        // The guards stand on the board again here, because the king would have to take each on
        // its own square. The recursion climbs one rank at a time and the test for r >= 6 ends it.
        if (IsAttackedByBlack(node, g & 7, g >> 3)) return false;
        TSquareList steps;
        bool bFlag = false;
        if (!CanWhiteKingReachSquare(node, g & 7, g >> 3, record, &steps, &bFlag, eTest)) return false;
    }
    // The question is put once more with the guards gone. Its steps and flag are dropped, and the
    // yes or no reaches the caller through pbPawnGuarded, not through the return value.
    Lift();
    TSquareList steps;
    bool bFlag = false;
    *pbPawnGuarded = CanWhiteKingReachSquare(node, f, r, record, &steps, &bFlag, eTest);
    PutBack();
    return false;
}

namespace {

// One build of the island. The refinement opens the squares the tracked men stand on without
// classifying them (the pendulum squares too), overwrites a stored entry and never refines again.
TIslandMap BuildIslandMapOnce(TChessboard& node, TSeaSnakeState& record,
                              std::map<std::uint8_t, TSquareList>& openedSquares, TAnalysisCache* pCache,
                              const TTickClock& clock, TIslandReplyTest eTest, bool bRefine) {
    TIslandMap map;
    map.Squares.fill(ISLAND_PAWN_GUARDED);
    const std::uint8_t nTarget = record.m_TargetSquare;
    if (nTarget < 64) map.Squares[nTarget] = ISLAND_OPEN;
    // Written after the target, so a pendulum square that is also the target ends up closed.
    if (record.m_FirstSquare < 64) map.Squares[record.m_FirstSquare] = ISLAND_CLOSED;
    if (record.m_SecondSquare < 64) map.Squares[record.m_SecondSquare] = ISLAND_CLOSED;
    map.RouteLength = 0;
    map.MarkedCount = 0;

    TSquareList tracked;
    if (bRefine) CollectTrackedMenSquares(node, tracked);
    std::map<std::uint8_t, TSquareList> pending;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int s = f + 8 * r;
            // Tested ahead of the skip below, so that a tracked man's square is opened even if it
            // was set closed above. In a first build the list is empty and this does nothing.
            if (tracked.Contains(std::uint8_t(s))) {
                map.Squares[std::size_t(s)] = ISLAND_OPEN;
                continue;
            }
            if (s == nTarget || s == record.m_FirstSquare || s == record.m_SecondSquare) continue;
            TSquareList steps;
            bool bGuarded = false;
            const bool bReach = CanWhiteKingReachSquare(node, f, r, record, &steps, &bGuarded, eTest);
            std::int8_t v = bReach ? ISLAND_OPEN : ISLAND_CLOSED;
            if (!bReach && bGuarded) v = ISLAND_PAWN_GUARDED;
            if (bReach && steps.m_count > 0) {
                // Listed steps mean that holding some reply depends on where the king goes next,
                // so the square counts as closed until the loop below finds a step that leads on.
                v = ISLAND_CLOSED;
                pending[std::uint8_t(s)] = steps;
            }
            map.Squares[std::size_t(s)] = v;
        }

    // Conditional squares open once one of their king steps leads on to the target.
    for (bool bOpened = true; bOpened;) {
        // A pass opens at most one square and the scan then starts over, because a newly open
        // square can complete the path of one passed over before. If the path for 18 runs through
        // 27, opening 27 lets a later pass open 18.
        bOpened = false;
        for (auto it = pending.begin(); it != pending.end() && !bOpened; ++it)
            for (const std::uint8_t step : it->second) {
                std::uint8_t nFirst = 255;
                // With no target on the board the path test is skipped and the first listed step
                // opens the square.
                if (nTarget < 64 && WhiteKingPathLength(node, step, nTarget, map.Squares, nFirst) < 0) continue;
                map.Squares[it->first] = ISLAND_OPEN;
                openedSquares[it->first] = it->second;
                pending.erase(it);
                bOpened = true;
                break;
            }
    }

    // Cleared up front, so that the returns below that skip the search report no step rather than
    // one from an earlier build.
    record.m_IslandStep = 255;
    if (!pCache) {
        // No cache to store in (an island built below the root for the cache that called): the
        // tempo step is searched over this map, its distances and its route cache.
        if (nTarget > 63) return map;
        TIslandTables tables = BuildIslandTables(map.Squares, nTarget, &openedSquares);
        // The view holds pointers into tables and openedSquares, so both have to outlive the
        // search.
        const TIslandStepView view{&tables.m_aIsland, &tables.m_aDistance, &openedSquares};
        record.m_IslandStep = SearchTempoStep(node, nTarget, view, clock);
        return map;
    }
    // CanWhiteKingBeCaughtOnAnIsland fills its key in the same way, with the squares in the order
    // first, second, target. A change to the layout has to be made in both places.
    TSeaSnakeSquares key;
    key.m_aSquare[0] = record.m_FirstSquare;
    key.m_aSquare[1] = record.m_SecondSquare;
    key.m_aSquare[2] = nTarget;
    key.m_nFlag = 1;
    key.m_nPieceCode = record.m_ManCode;
    TAnalysisMap analysis;
    analysis.m_routes = openedSquares;
    if (bRefine)
        pCache->StoreUnchecked(node, map.Squares, record.m_FirstSquare, record.m_SecondSquare, nTarget, analysis, &key);
    else
        pCache->Store(node, map.Squares, record.m_FirstSquare, record.m_SecondSquare, nTarget, analysis, &key);
    // The search reads the stored entry, whose m_aValues take the place of the distances built by
    // hand in the branch above. Holding pEntry to the end keeps the view's pointers good.
    const TAnalysisEntryPtr pEntry = pCache->Find(node, record.m_FirstSquare, record.m_SecondSquare, &key);
    if (!pEntry || nTarget > 63) return map;
    const TIslandStepView view{&pEntry->m_aIsland, &pEntry->m_aValues, &pEntry->m_analysis.m_routes};
    record.m_IslandStep = SearchTempoStep(node, nTarget, view, clock);
    return map;
}

bool HasTrackedMen(const TChessboard& node) noexcept {
    // A node without a problem counts as tracking no men.
    return node.m_pProblem && !node.m_pProblem->m_TrackedMen.empty();
}

}  // namespace

TIslandMap BuildIslandMap(TChessboard& node, TSeaSnakeState& record, std::map<std::uint8_t, TSquareList>& openedSquares,
                          TAnalysisCache* pCache, const TTickClock& clock, TIslandReplyTest eTest) {
    TIslandMap map = BuildIslandMapOnce(node, record, openedSquares, pCache, clock, eTest, false);
    // 255 also stands when the target is off the board or the cache gave no entry, and the second
    // build runs then too. Both builds write into the same openedSquares, so the first one's
    // entries are still there when the second adds its own.
    if (record.m_IslandStep == 255 && HasTrackedMen(node))
        return RefineIslandMap(node, record, openedSquares, pCache, clock, eTest);
    return map;
}

TIslandMap RefineIslandMap(TChessboard& node, TSeaSnakeState& record, std::map<std::uint8_t, TSquareList>& openedSquares,
                           TAnalysisCache* pCache, const TTickClock& clock, TIslandReplyTest eTest) {
    // Without tracked men a direct call is an ordinary build and stores its map in the ordinary
    // way.
    return BuildIslandMapOnce(node, record, openedSquares, pCache, clock, eTest, HasTrackedMen(node));
}

std::uint8_t SearchTempoStep(const TChessboard& node, int nTarget, const TIslandStepView& view, const TTickClock& clock) {
    // The nearest triangle from the target outward. It only orders White's moves, so a slow depth
    // ends the search rather than the run.
    std::uint8_t nStep = 255;
    // With 10 plies left the bound is 10 / 2 + 1 = 6, so depths 1 to 5 are tried. With 0 or 1 it
    // is 1, the loop does not run and the result is 255.
    const int nDepths = std::min(int(node.m_nMoves) / 2 + 1, 32);
    for (int d = 1; d < nDepths; ++d) {
        // An empty clock reads 0 at both ends, which switches the time limit off.
        const std::uint64_t uStart = clock ? clock() : 0;
        nStep = FindIslandNeighbourStep(node, d, nTarget, view, TSquareList64{}, nTarget, nullptr);
        const std::uint64_t uEnd = clock ? clock() : 0;
        if (nStep != 255) break;
        // Comes after the test of nStep, so a slow depth that found a step still delivers it.
        if (d >= 16 && uEnd - uStart >= 500) break;
    }
    return nStep;
}

}  // namespace tarnwick
