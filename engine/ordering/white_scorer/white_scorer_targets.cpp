/*
 * Answers yes/no and distance questions about one chess position for White: what can be won, which
 * pawn gets through, how far a king or bishop has to travel. Scans of the board and attacker lists
 * do the cheap part; where legality or an exchange matters, a trial move is played on the node
 * that PrepareChild returns and the result is judged there. Some tests also lift or move a man on
 * the caller's own board before asking about attacks, so the order of those writes matters.
 * Squares are numbered rank by rank from 0, so adding or subtracting 8 moves one rank. Failure
 * values differ between functions (255, 0, -1, 127) and callers must test for the right one.
 */
#include "engine/ordering/white_scorer/white_scorer_targets.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "engine/patterns/man_route.h"
#include "core/material_gain.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "engine/ordering/white_scorer/score_white_moves_risk.h"
#include "engine/search/node/bishop_knight_walks.h"
#include "engine/search/node/man_route_search.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// A Black pawn stands beside (f, r) on its rank.
[[nodiscard]] int BlackPawnBeside(const TChessboard& b, int f, int r) noexcept {
    // The lower file is looked at first, so with Black pawns on both sides the one on f - 1 is
    // reported.
    for (const int x : {f - 1, f + 1})
        if (OnBoard(x, r) && b.m_board[SquareOf(x, r)] == BLACK_PAWN) return SquareOf(x, r);
    return -1;
}

// White to move: some seventh-rank pawn promotes now by a legal move.
[[nodiscard]] bool CanWhitePromoteNow(TChessboard& node) {
    TMove aMoves[int(kMaxMovesPerNode) + 8];
    const int n = GenerateWhiteMoveList(node, aMoves);
    for (int i = 0; i < n; ++i) {
        // Promotions are picked from the full move list by their promotion kind; whether one is
        // legal is settled by MakeWhiteMove accepting it.
        if (aMoves[i].PromotionKind() == 0) continue;
        TChessboard& next = PrepareChild(node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(next, m)) return true;
    }
    return false;
}

[[nodiscard]] bool IsBlackOfficerCode(std::uint8_t c) noexcept {
    return c == BLACK_QUEEN || c == BLACK_ROOK || c == BLACK_BISHOP || c == BLACK_KNIGHT;
}

// The capture from nFrom onto nTo leaves White more at risk than it takes (the move is played on
// the next node; a refused move loses).
[[nodiscard]] bool DoesCaptureLoseMaterial(TChessboard& node, int nFrom, int nTo) {
    // With no moves left at this node the capture counts as losing before a child is prepared, so
    // callers then report no win.
    if (node.m_nMoves <= 0) return true;
    TChessboard& child = PrepareChild(node);
    // A pawn capturing on the last rank is tried as a queen promotion; other promotion pieces are
    // not considered.
    const int nPromotion = node.m_board[nFrom] == WHITE_PAWN && RankOf(nTo) == 7 ? FIG_QUEEN : 0;
    TMove move = MakeMove(nFrom, nTo, nPromotion);
    // The captured man is read from the parent, where it still stands on nTo.
    const int nTaken = PieceValueTable[PieceKind(node.m_board[nTo])];
    if (!MakeWhiteMove(child, move)) return true;
    // The comparison is strict, so an even trade passes: taking a man worth 3 with 3 at risk
    // afterwards is no loss, with 4 at risk it is.
    return MaterialAtRiskAfterMove(child, true) > nTaken;
}

// The cheapest unpinned White attacker wins the Black piece on nSq.
[[nodiscard]] bool CheapestAttackerWins(TChessboard& node, int nSq) {
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackersXray(node, FileOf(nSq), RankOf(nSq), aList);
    // Under this flag a rook is the sole kind of capturer accepted, yet the other direct attackers
    // still count in nDirect below.
    const bool bRooksOnly = (node.Heur & SH_SWEEPINGWHITEROOK) != 0;
    int nBest = -1, nBestValue = 99, nDirect = 0;
    for (int i = 0; i < n; ++i) {
        // Men that reach the square only through another man cannot capture now, so they are
        // neither candidates nor counted.
        if (aList[i] & ATTACKER_XRAY) continue;
        const int a = aList[i] & ATTACKER_SQUARE_MASK;
        ++nDirect;
        if (bRooksOnly && node.m_board[a] != WHITE_ROOK) continue;
        const int v = PieceValueTable[PieceKind(node.m_board[a])];
        if (v < nBestValue) {
            nBest = a;
            nBestValue = v;
        }
    }
    // A pinned cheapest attacker ends the test; the next cheapest is not tried in its place.
    if (nBest < 0 || IsWhiteManPinned(node, FileOf(nBest), RankOf(nBest))) return false;
    // Recapture matters here when the attacker is worth at least as much as its target. A cheaper
    // attacker goes straight to the trial capture.
    if (nBestValue >= PieceValueTable[PieceKind(node.m_board[nSq])]) {
        const bool bOnly = nDirect == 1;
        std::uint8_t ucEntry = 0;
        bool bRetake = false;
        if (bOnly) {
            const std::uint8_t ucMan = node.m_board[nBest];
            // A sole attacker is taken off its square for the query, because its departure can
            // open a line for a Black recapture.
            node.m_board[nBest] = EMPTY;
            bRetake = FindBlackAttackerNoKing(node, FileOf(nSq), RankOf(nSq), &ucEntry);
            node.m_board[nBest] = ucMan;
            // The query leaves the Black king out, so it is added by distance. This is done just
            // for a sole attacker, since with a second direct attacker the king would be stepping
            // onto a guarded square.
            bRetake = bRetake || KingDistance(node.BlackKingSquare(), nSq) == 1;
        } else {
            bRetake = FindBlackAttackerNoKing(node, FileOf(nSq), RankOf(nSq), &ucEntry);
        }
        if (bRetake) return false;
    }
    return !DoesCaptureLoseMaterial(node, nBest, nSq);
}

// The White king on nSq would set a low Black pawn free: a pawn on the second or third rank with
// nothing but the White king below it, whose stop square White covers now and no longer with the
// king moved there (nor, for a third-rank pawn, the square below that).
[[nodiscard]] bool CanBlackPawnBreakThrough(TChessboard& node, int nSq) noexcept {
    if (node.m_nBlackPawns == 0) return false;
    const int wk = node.WhiteKingSquare();
    // Squares 8 to 23 are the second and third ranks, so p - 8 stays on the board.
    for (int p = 8; p < 24; ++p) {
        if (node.m_board[p] != BLACK_PAWN) continue;
        bool bOpen = true;
        for (int q = p - 8; q >= 0 && bOpen; q -= 8) bOpen = node.m_board[q] == EMPTY || node.m_board[q] == WHITE_KING;
        const int s = p - 8;
        // A stop square that White does not cover even now is skipped, because the king move would
        // not be what frees that pawn.
        if (!bOpen || !IsAttackedByWhite(node, FileOf(s), RankOf(s))) continue;
        const std::uint8_t ucThere = node.m_board[nSq];
        // The king cannot be set on another man, but its present square is allowed and then tests
        // the position as it stands.
        if (nSq != wk && ucThere != EMPTY) continue;
        // The old square is cleared before the new one is filled; with nSq equal to wk the reverse
        // order would wipe the king off the board.
        node.m_board[wk] = EMPTY;
        node.m_board[nSq] = WHITE_KING;
        // The king's place is kept both on the board and in these two fields, so both are changed
        // for the query and both are put back.
        node.m_cWhiteKingFile = std::int8_t(FileOf(nSq));
        node.m_cWhiteKingRank = std::int8_t(RankOf(nSq));
        bool bHeld = IsAttackedByWhite(node, FileOf(s), RankOf(s));
        // A third-rank pawn has two squares to cross before promoting, and cover on either one
        // holds it. For a pawn on 20 these are 12 and 4.
        if (!bHeld && RankOf(p) == 2) bHeld = IsAttackedByWhite(node, FileOf(s), RankOf(s) - 1);
        node.m_board[nSq] = ucThere;
        node.m_board[wk] = WHITE_KING;
        node.m_cWhiteKingFile = std::int8_t(FileOf(wk));
        node.m_cWhiteKingRank = std::int8_t(RankOf(wk));
        if (!bHeld) return true;
    }
    return false;
}

}  // namespace

// In check, the candidates are officers next to the king, taken by the king, and then the checking
// man. Otherwise every Black officer is tried until one can be won.
bool CanWhiteWinBlackPiece(TChessboard& node) {
    if (node.IsWhiteInCheck()) {
        const int wk = node.WhiteKingSquare();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = FileOf(wk) + dx, y = RankOf(wk) + dy;
                if ((dx == 0 && dy == 0) || !OnBoard(x, y) || !IsBlackOfficerCode(node.m_board[SquareOf(x, y)])) continue;
                // The king is lifted so that a Black line piece aiming through its square is seen
                // to cover the square behind it.
                node.m_board[wk] = EMPTY;
                const bool bCovered = IsAttackedByBlack(node, x, y);
                node.m_board[wk] = WHITE_KING;
                if (!bCovered && !DoesCaptureLoseMaterial(node, wk, SquareOf(x, y))) return true;
            }
        // Values from 64 up are not squares, so this also guards the board lookup that follows.
        if (node.m_cWhiteKingCheck >= 64) return false;
        // The checker may be a pawn, unlike the targets in the scan below, which are officers.
        return IsBlackMan(node.m_board[node.m_cWhiteKingCheck]) && CheapestAttackerWins(node, node.m_cWhiteKingCheck);
    }
    for (int q = 0; q < 64; ++q)
        if (IsBlackOfficerCode(node.m_board[q]) && CheapestAttackerWins(node, q)) return true;
    return false;
}

std::uint8_t MeasureBlackKingBishopDistance(TChessboard& node, int nBishop, int nQueen) {
    // The cached square when it still holds the queen, else the first White queen.
    if (nQueen < 0 || nQueen >= 64 || node.m_board[nQueen] != WHITE_QUEEN) {
        nQueen = -1;
        for (int sq = 0; sq < 64 && nQueen < 0; ++sq)
            if (node.m_board[sq] == WHITE_QUEEN) nQueen = sq;
    }
    // The removal lives until the function returns, so every fill below runs on a board without
    // that queen.
    std::optional<TTemporaryPieceRemoval> lifted;
    if (nQueen >= 0) lifted.emplace(node, nQueen);
    const int bk = node.BlackKingSquare();
    // A bishop never changes square colour, so king neighbours of the other colour are skipped as
    // starting points.
    const int nColour = (FileOf(nBishop) + RankOf(nBishop)) & 1;
    std::uint8_t ucBest = 255;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(bk) + df, r = RankOf(bk) + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7 || ((f + r) & 1) != nColour) continue;
            const int c = SquareOf(f, r);
            if (IsBlackMan(node.m_board[c])) continue;
            TSquareDistances map;
            map.fill(-1);
            map[std::size_t(c)] = 0;
            TSquareList64 frontier;
            frontier.Clear();
            (void)frontier.Add(std::uint8_t(c));
            FillBlackBishopDistances(node, map, frontier, nBishop);
            // A bishop square still at -1 after the fill becomes 255 in the cast, so an unreached
            // start never beats a real distance.
            ucBest = std::min(ucBest, std::uint8_t(map[std::size_t(nBishop)]));
        }
    return ucBest;
}

// A breadth-first search runs outward from the Black king until the queue is empty, and the value
// found on the White king's square is the answer.
std::uint8_t GetWhiteKingApproachDistance(TChessboard& node) {
    const int bk = node.BlackKingSquare(), wk = node.WhiteKingSquare();
    const int nMode = node.OneColorPlayState();
    std::array<std::uint8_t, 64> aDist;
    aDist.fill(255);
    std::array<std::uint8_t, 64> aQueue{};
    int nHead = 0, nTail = 0;
    aDist[std::size_t(bk)] = 0;
    aQueue[std::size_t(nTail++)] = std::uint8_t(bk);
    // The White king is lifted so that its own square can be entered by the search and does not
    // shield squares behind it.
    node.m_board[wk] = EMPTY;
    while (nHead < nTail) {
        const int s = aQueue[std::size_t(nHead++)];
        // Only the Black king's square and squares Black's other men leave alone are expanded.
        if (s != bk && IsAttackedByBlackExceptKing(node, FileOf(s), RankOf(s))) continue;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = FileOf(s) + dx, y = RankOf(s) + dy;
                if ((dx == 0 && dy == 0) || !OnBoard(x, y)) continue;
                const int q = SquareOf(x, y);
                if (aDist[std::size_t(q)] != 255 || IsWhiteMan(node.m_board[q])) continue;
                // The colour, flight and pawn tests apply beyond the Black king's neighbouring
                // squares. The White king's own square is not exempt, so a king on the excluded
                // colour gives 255.
                if (KingDistance(q, bk) > 1 && (nMode == 1 || nMode == 2)) {
                    // Mode 1 drops squares whose file plus rank is even, such as 0 + 0, and mode 2
                    // drops the odd ones.
                    if (((x + y) & 1) == (nMode == 1 ? 0 : 1)) continue;
                    // A White king there would take the Black king's last flight.
                    node.m_board[q] = WHITE_KING;
                    node.m_cWhiteKingFile = std::int8_t(x);
                    node.m_cWhiteKingRank = std::int8_t(y);
                    const bool bLastFlight = CountBlackKingFlightSquares(node) == 0;
                    node.m_cWhiteKingFile = std::int8_t(FileOf(wk));
                    node.m_cWhiteKingRank = std::int8_t(RankOf(wk));
                    node.m_board[q] = EMPTY;
                    if (bLastFlight) continue;
                    // CanBlackPawnBreakThrough expects the king on wk and leaves it there, so it
                    // is set down before the call and lifted again after; left standing, it would
                    // make wk look blocked.
                    node.m_board[wk] = WHITE_KING;
                    const bool bBreak = CanBlackPawnBreakThrough(node, q);
                    node.m_board[wk] = EMPTY;
                    if (bBreak) continue;
                }
                // The distance is given before the attack test, which comes when the square leaves
                // the queue. A White king standing on an attacked square can therefore still be
                // reached.
                aDist[std::size_t(q)] = std::uint8_t(aDist[std::size_t(s)] + 1);
                aQueue[std::size_t(nTail++)] = std::uint8_t(q);
            }
    }
    node.m_board[wk] = WHITE_KING;
    const int d = aDist[std::size_t(wk)];
    // Two steps are taken off because the count starts on the Black king's own square: kings two
    // squares apart give 0, a path of three gives 1. No path gives 255.
    return d == 255 || d < 2 ? 255 : std::uint8_t(d - 2);
}

void ListRammedBlackPawns(const TChessboard& node, TSquareList& out) noexcept {
    out.Clear();
    if (node.m_nBlackPawns == 0 || node.m_nWhitePawns == 0) return;
    // Starting at 16 keeps sq - 16 on the board. A pawn on 35 is listed with a White pawn on 27,
    // or on 19 with 27 empty, provided no Black man protects it.
    for (int sq = 16; sq < 56; ++sq) {
        if (node.m_board[sq] != BLACK_PAWN || IsAttackedByBlack(node, FileOf(sq), RankOf(sq))) continue;
        const bool bRammed = node.m_board[sq - 8] == WHITE_PAWN ||
                             (node.m_board[sq - 8] == EMPTY && node.m_board[sq - 16] == WHITE_PAWN);
        if (bRammed) (void)out.Add(std::uint8_t(sq));
    }
}

std::uint8_t FindSeventhRankPromotionAttacker(TChessboard& node) noexcept {
    for (int p = 48; p < 56; ++p) {
        if (node.m_board[p] != WHITE_PAWN || node.m_board[p + 8] != EMPTY || BreaksWhitePin(node, p, p + 8)) continue;
        std::uint8_t aList[kAttackerListCapacity];
        const int n = ListBlackAttackers(node, FileOf(p), 7, aList);
        // The first pawn that is free to advance decides the answer. No attacker, or more than
        // one, on its promotion square gives 255 and later pawns are not looked at.
        if (n != 1) return 255;
        const int a = aList[0] & ATTACKER_SQUARE_MASK;
        return a < 64 && !CanWhiteTakeOn(node, a) ? std::uint8_t(a) : 255;
    }
    return 255;
}

std::uint8_t FindPromotingPawnSquare(TChessboard& node) noexcept {
    for (int p = 48; p < 56; ++p)
        if (node.m_board[p] == WHITE_PAWN && DoesSeventhRankPawnPromote(node, p)) return std::uint8_t(p);
    // Zero can mean none here, since a real answer lies between 48 and 55.
    return 0;
}

bool DoAllBlackRepliesAllowPromotion(TChessboard& child) {
    // Two moves are played below child, the reply and then the promotion, so with one or none left
    // the answer is no.
    if (child.m_nMoves <= 1) return false;
    TMove aReplies[int(kMaxMovesPerNode) + 8];
    const int n = GenerateBlackReplyList(child, aReplies);
    bool bMade = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& next = PrepareChild(child);
        TMove m = aReplies[i];
        const std::int8_t r = MakeBlackMove(next, m, 0);
        // Refused replies are skipped and do not count as made, while a hopeless result ends the
        // test with no.
        if (r == MAKE_REFUSED) continue;
        if (r == MAKE_HOPELESS) return false;
        bMade = true;
        if (!CanWhitePromoteNow(next)) return false;
    }
    // If no reply could be made, check decides: a mated Black counts as yes, a stalemated one as
    // no.
    return bMade || child.IsBlackInCheck();
}

int RateWhiteCapturesOnList(TChessboard& node, const TSquareList& list) noexcept {
    int nResult = 0;
    for (const std::uint8_t s : list) {
        if (!CanWhiteCaptureOn(node, FileOf(s), RankOf(s))) continue;
        // Inner means off the border of the board: 27 is inner, while 8, 15 and 60 are not. A
        // border capture returns 2 at once; an inner one sets 1 and the search goes on.
        const bool bInner = s >= 9 && s <= 54 && FileOf(s) != 0 && FileOf(s) != 7;
        if (!bInner) return 2;
        nResult = 1;
    }
    return nResult;
}

bool IsSquareDefendedByOtherWhiteMan(const TChessboard& node, int nSq, int nFrom) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackersXray(node, FileOf(nSq), RankOf(nSq), aList);
    if (n == 0) return false;
    // With two or more entries at least one is not the man on nFrom. Men attacking through another
    // man count as defenders here.
    if (n >= 2) return true;
    return (aList[0] & ATTACKER_SQUARE_MASK) != nFrom;
}

bool DidCaptureFreeWhitePawnPath(TChessboard& child) {
    const TChessboard* pParent = child.m_pParent;
    // The test compares two positions, so a child without a parent gives false.
    if (!pParent || child.m_nWhitePawns == 0) return false;
    const TChessboard& node = *pParent;
    const int d = child.m_lastMove.m_to & 63, nMoverFrom = child.m_lastMove.m_from & 63;
    const bool bPawnMoved = node.m_board[nMoverFrom] == WHITE_PAWN;
    for (int sq = 8; sq < 56; ++sq) {
        if (child.m_board[sq] != WHITE_PAWN) continue;
        const bool bMover = bPawnMoved && sq == d;
        // Obstacles are judged on the parent's board, so a pawn that made the capture is measured
        // from the square it left.
        const int p = bMover ? nMoverFrom : sq;
        const int f = FileOf(p);
        // bAllowed records that the man on d was an obstacle, bBlocked that something else was.
        // Each way of setting bAllowed needs a Black man on d in the parent, so a move to an empty
        // square gives false.
        bool bAllowed = false, bBlocked = false;
        for (int y = RankOf(p) + 1; y < 8 && !bBlocked; ++y) {
            const int q = SquareOf(f, y);
            const std::uint8_t c = node.m_board[q];
            // Black men and White pawns stand in the way; other White men do not, as they can move
            // off. With a pawn on 36, a Black man taken on 52 is allowed, but a second one on 60
            // still blocks.
            if (IsBlackMan(c) || c == WHITE_PAWN) {
                if (q == d && IsBlackMan(c)) bAllowed = true; else bBlocked = true;
                continue;
            }
            const int nBeside = BlackPawnBeside(node, f, y);
            if (nBeside >= 0) {
                if (nBeside == d) bAllowed = true; else bBlocked = true;
                continue;
            }
            std::uint8_t aList[kAttackerListCapacity];
            const int n = ListBlackAttackers(node, f, y, aList);
            if (n == 0) continue;
            // An attacked path square is forgiven only if its single attacker is the man captured
            // on d.
            if (n == 1 && (aList[0] & ATTACKER_SQUARE_MASK) == d) bAllowed = true; else bBlocked = true;
        }
        if (bBlocked || !bAllowed) continue;
        if (!bMover) return true;
        // A capturing pawn has changed files, so its new path from d must also be clear, this time
        // on the child's board.
        bool bClear = true;
        for (int y = RankOf(d) + 1; y < 8 && bClear; ++y) {
            const int q = SquareOf(FileOf(d), y);
            const std::uint8_t c = child.m_board[q];
            bClear = !IsBlackMan(c) && c != WHITE_PAWN && BlackPawnBeside(child, FileOf(d), y) < 0 &&
                     !IsAttackedByBlack(child, FileOf(d), y);
        }
        if (bClear) return true;
    }
    return false;
}

TWhiteKingRoute GetWhiteKingRouteToBlackKing(TChessboard& node) {
    TWhiteKingRoute out;
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    // Without the flag the mode is 0 and neither square colour is closed.
    const int nMode = (node.Heur & SH_ONECOLORPLAYPOSSIBLE) ? node.OneColorPlayState() : 0;
    std::array<std::uint8_t, 64> aMap{};
    node.m_board[wk] = EMPTY;
    for (int q = 0; q < 64; ++q) {
        const int x = FileOf(q), y = RankOf(q);
        bool bOpen = !IsWhiteMan(node.m_board[q]) || q == wk;
        // The Black king's square is the target of the route, so it is exempt from the attack and
        // colour tests.
        if (bOpen && q != bk && IsAttackedByBlackExceptKing(node, x, y)) bOpen = false;
        if (bOpen && q != bk && ((nMode == 1 && ((x + y) & 1) == 0) || (nMode == 2 && ((x + y) & 1) == 1))) bOpen = false;
        aMap[std::size_t(q)] = bOpen ? 1 : ROUTE_CLOSED;
    }
    // The king goes back before the pawn test, which moves it from wk itself, and before the route
    // search that starts there.
    node.m_board[wk] = WHITE_KING;
    for (int q = 0; q < 64; ++q)
        if (aMap[std::size_t(q)] != ROUTE_CLOSED && KingDistance(q, bk) > 1 && CanBlackPawnBreakThrough(node, q))
            aMap[std::size_t(q)] = ROUTE_CLOSED;
    std::array<std::uint8_t, kRoutePathCapacity> aPath{};
    const std::uint8_t nLength =
        FindPieceRouteInSearch(node, FileOf(wk), RankOf(wk), FileOf(bk), RankOf(bk), aMap.data(), aPath.data());
    // The path includes the starting square, so entry 1 is the first step and a length of 5 means
    // 4 steps. Without a usable path the default result is returned.
    if (nLength == ROUTE_NONE || nLength < 2) return out;
    out.m_ucFirstStep = aPath[1];
    out.m_ucLength = std::uint8_t(nLength - 1);
    return out;
}

bool CanWhiteCaptureOnColour(TChessboard& node) noexcept {
    const int nMode = node.OneColorPlayState();
    if (nMode != 1 && nMode != 2) return false;
    for (int q = 0; q < 64; ++q) {
        const std::uint8_t c = node.m_board[q];
        if (!IsBlackMan(c) || c == BLACK_KING) continue;
        const int x = FileOf(q), y = RankOf(q);
        // Mode 1 keeps men on squares with an odd file plus rank, mode 2 those with an even one.
        if ((nMode == 1 && ((x + y) & 1) == 0) || (nMode == 2 && ((x + y) & 1) == 1)) continue;
        if (CanWhiteCaptureOn(node, x, y)) return true;
    }
    return false;
}

bool IsRookHoldingBlackPawns(const TChessboard& node, int* pnFiles) noexcept {
    if (node.m_nBlackPawns < 3 || node.m_nWhiteRooks == 0) return false;
    int nRook = -1;
    for (int q = 0; q < 64 && nRook < 0; ++q)
        if (node.m_board[q] == WHITE_ROOK) nRook = q;
    if (nRook < 0 || RankOf(nRook) != 0) return false;
    // Off-board squares read as empty, so the checks below can look past the edge files.
    const auto At = [&](int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8 ? node.m_board[SquareOf(f, r)] : std::uint8_t(EMPTY); };
    int aPawns[8], n = 0;
    // Scanning upward puts the lowest pawns first, so entries 0 and 1 are the two nearest to
    // promotion by rank.
    for (int q = 8; q < 56 && n < 8; ++q)
        if (node.m_board[q] == BLACK_PAWN) aPawns[n++] = q;
    if (n < 2 || RankOf(aPawns[0]) != 1) return false;
    const int P2 = aPawns[1];
    if (nRook == SquareOf(FileOf(aPawns[0]), 0)) {  // the rook on P1's promotion square
        if (RankOf(P2) != 1) return false;
    } else {
        if (RankOf(P2) > 2) return false;
        const int f2 = FileOf(P2), r2 = RankOf(P2);
        // The second pawn must have no White pawn straight below it and none it could capture
        // diagonally.
        if (At(f2, r2 - 1) == WHITE_PAWN || At(f2 - 1, r2 - 1) == WHITE_PAWN || At(f2 + 1, r2 - 1) == WHITE_PAWN) return false;
    }
    if (node.m_cWhiteKingRank >= node.m_cBlackKingRank) return false;
    // The file of two low pawns.
    int a = -1;
    for (int f = 0; f < 8 && a < 0; ++f) {
        if (At(f, 1) != BLACK_PAWN) continue;
        const bool bSecond = At(f, 2) == BLACK_PAWN || (At(f, 2) == EMPTY && At(f, 3) == BLACK_PAWN) ||
                             (At(f, 4) == BLACK_PAWN && (At(f, 5) == BLACK_PAWN || (At(f, 5) == EMPTY && At(f, 6) == BLACK_PAWN)));
        if (bSecond) a = f;
    }
    if (a < 0 || (At(a, 2) != BLACK_PAWN && At(a, 3) != BLACK_PAWN)) return false;
    // Files beside a held pawn: no Black pawn up to nTop, higher ones only blocked, no low White pawn.
    const auto NeighboursClear = [&](int f, int nTop) {
        for (const int x : {f - 1, f + 1}) {
            if (x < 0 || x > 7) continue;
            for (int y = 0; y < 8; ++y) {
                if (At(x, y) == BLACK_PAWN && (y <= nTop || At(x, y - 1) != WHITE_PAWN)) return false;
                if ((y == 1 || y == 2) && At(x, y) == WHITE_PAWN) return false;
            }
        }
        return true;
    };
    if (!NeighboursClear(a, 4)) return false;
    int Q = -1;
    // The second held pawn is the lowest one off file a that no White pawn blocks directly.
    for (int i = 0; i < n && Q < 0; ++i)
        if (FileOf(aPawns[i]) != a && node.m_board[aPawns[i] - 8] != WHITE_PAWN) Q = aPawns[i];
    if (Q < 0 || !NeighboursClear(FileOf(Q), RankOf(Q) + 1)) return false;
    // The two files are written on success alone; the caller may pass null, or else room for two
    // ints.
    if (pnFiles) {
        pnFiles[0] = a;
        pnFiles[1] = FileOf(Q);
    }
    return true;
}

int FindNearestLooseBlackPawn(const TChessboard& node, TSquareList64& list, int* pnBlackKingCode) noexcept {
    list.Clear();
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    // 127 is returned when no pawn qualifies, and pnBlackKingCode is then left unwritten.
    int nBest = 127;
    for (int p = 8; p < 56; ++p) {
        if (node.m_board[p] != BLACK_PAWN) continue;
        bool bProtected = false;
        // A pawn on rank index 6 has no rank above it where a Black pawn could stand. A protector
        // that is pinned against capturing on p does not count.
        if (RankOf(p) < 6)
            for (const int x : {FileOf(p) - 1, FileOf(p) + 1})
                if (OnBoard(x, RankOf(p) + 1) && node.m_board[SquareOf(x, RankOf(p) + 1)] == BLACK_PAWN &&
                    !BreaksBlackPin(node, SquareOf(x, RankOf(p) + 1), p))
                    bProtected = true;
        if (bProtected || KingDistance(bk, p) <= 1) continue;
        (void)list.Add(std::uint8_t(p));
        const int c = KingDistanceCode(wk, p);
        // A tie keeps the earlier, lower square, and the Black king's code always belongs to the
        // same pawn as the result.
        if (c < nBest) {
            nBest = c;
            if (pnBlackKingCode) *pnBlackKingCode = KingDistanceCode(bk, p);
        }
    }
    return nBest;
}

int FindFarthestUnprotectedWhitePawn(const TChessboard& node, TSquareList64& list) noexcept {
    list.Clear();
    const int wk = node.WhiteKingSquare();
    int nBest = -1;
    for (int p = 8; p < 56; ++p) {
        // Protection here means by a pawn; one guarded just by the king or a piece is still
        // listed. With none listed the result is -1.
        if (node.m_board[p] != WHITE_PAWN || IsSquareAttackedByWhitePawn(node, FileOf(p), RankOf(p))) continue;
        (void)list.Add(std::uint8_t(p));
        nBest = std::max(nBest, KingDistanceCode(wk, p));
    }
    return nBest;
}

}  // namespace tarnwick
