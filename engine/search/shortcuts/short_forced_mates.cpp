/*
 * Finds short forced mates for White by sending a node to a search that fits its remaining plies.
 * The Within functions choose by plies and cap longer nodes on a copy; the searches below them ask
 * the register of short results first and search only when it has no answer. One family hands over
 * to full-width searches, the other tries only forcing first moves and stores the mates it proves.
 * In that second family a false from the search means that no mate was found among the moves
 * tried, not that none exists.
 */
#include "engine/search/shortcuts/short_forced_mates.h"

#include <algorithm>
#include <cstdlib>

#include "core/checking_moves.h"
#include "core/king_zone_reach.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/node_small_tests.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/shortcuts/node_mate_tests.h"

namespace tarnwick {

namespace {

// The king-step distance, the larger of the file and rank differences: squares 4 and 27 differ by
// 1 file and 3 ranks, so 3.
int Distance(int nA, int nB) noexcept {
    return std::max(std::abs((nA & 7) - (nB & 7)), std::abs((nA >> 3) - (nB >> 3)));
}

bool IsCornerSquare(int nSq) noexcept { return nSq == 0 || nSq == 7 || nSq == 56 || nSq == 63; }

// The register's answer within min(plies, nCap): 1 mate, 0 no mate, -1 unknown.
int LookUp(TChessboard& node, int nCap) { return LookUpShortSearchResult(node, std::min<int>(node.m_nMoves, nCap)); }

// The search run on a copy whose plies are capped (the parent kept, so the line reads the same).
template <class F>
bool OnCappedCopy(TChessboard& node, int nCap, F&& fnSearch) {
    // The cap goes on a copy, so the caller's node keeps its own ply count after the search.
    TChessboard copy = node;
    copy.m_nMoves = std::uint16_t(nCap);
    return fnSearch(copy);
}

bool ListHasMove(const TMove* pList, int n, const TMove& m) noexcept {
    for (int i = 0; i < n; ++i)
        if (IsSameMove(pList[i], m)) return true;
    return false;
}

// Every made Black reply allows mate in one (a hopeless reply fails; none made: only a mate).
bool AllLegalRepliesMatedAtOnce(TChessboard& child, const TMove* pReplies, std::uint8_t n) {
    return EveryMadeBlackReply(child, pReplies, n, [](TChessboard& reply, const TMove&) { return IsWhiteMateInOne(reply); });
}

// The second stage of the mate in three: a check leaving Black at most two legal replies, each
// mated at once.
bool AnsweredByCheck(TChessboard& g) {
    // With one ply left there is no room for a check, a reply and the mating move.
    if (g.m_nMoves <= 1) return false;
    TMove aChecks[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckingMoves(g, aChecks);
    TChessboard child;
    TMove aLegal[kMaxMovesPerNode];
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, g);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m) || !child.IsBlackInCheck()) continue;
        const std::uint8_t k = GenerateLegalBlackMoves(child, aLegal);
        if (k == 0) return true;  // mate (in check)
        // Three or more legal replies drop the check unsearched, which keeps this stage narrow.
        if (k > 2) continue;
        if (AllLegalRepliesMatedAtOnce(child, aLegal, k)) return true;
    }
    return false;
}

// The forcing first moves; bSecondStage lets a reply be answered by AnsweredByCheck. On a mate
// *pLonger tells whether the second stage was needed.
bool ForcingMoveSearch(TChessboard& node, bool bSecondStage, bool* pLonger) {
    TMove aFirst[kMaxMovesPerNode];
    const std::uint8_t nFirst = GenerateForcingFirstMoves(node, aFirst);
    TChessboard child;
    TMove aReplies[kMaxMovesPerNode];
    for (std::uint8_t i = 0; i < nFirst; ++i) {
        CopyChild(child, node);
        TMove m = aFirst[i];
        if (!MakeWhiteMove(child, m)) continue;
        const std::uint8_t n = GenerateBlackReplyList(child, aReplies);
        // Reset for each first move, so that a move which failed after needing the second stage
        // does not mark a later one as longer.
        bool bLonger = false;
        const bool bHolds = EveryMadeBlackReply(child, aReplies, n, [&](TChessboard& reply, const TMove&) {
            // Mate in one is asked first, so the second stage is entered, and the mate marked
            // longer, only for a reply that needs it.
            if (IsWhiteMateInOne(reply)) return true;
            if (bSecondStage && AnsweredByCheck(reply)) {
                bLonger = true;
                return true;
            }
            return false;
        });
        // The first move that holds ends the search, so a shorter mate by a later move in the list
        // is not looked for.
        if (!bHolds) continue;
        *pLonger = bLonger;
        return true;
    }
    return false;
}

}  // namespace

// ---- full-width first moves -----------------------------------------------------------------------

bool FindShortForcedMateCached(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    // An answer of 0 or 1 from the register settles the question; only -1 goes on to the search.
    if (const int r = LookUp(node, 5); r >= 0) return r == 1;
    return FindShortForcedMateNoLookup(node);
}

bool FindShortForcedMateCachedDeep(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    if (const int r = LookUp(node, 9); r >= 0) return r == 1;
    return FindShortForcedMateDeepNoLookup(node);
}

bool FindShortForcedMateWithin(TChessboard& node, int nCap) {
    const int p = node.m_nMoves;
    if (p <= 1) return IsWhiteMateInOne(node);
    if (p <= 3) return IsMateInTwo(node);
    if (p <= 5) return FindShortForcedMateCached(node);
    // nCap matters only above 5 plies, and any value below 9 acts as 5. A node with 12 plies is
    // searched as 9 with nCap 9 and as 5 with nCap 8.
    if (nCap >= 9) {
        if (p <= 9) return FindShortForcedMateCachedDeep(node);
        return OnCappedCopy(node, 9, [](TChessboard& c) { return FindShortForcedMateCachedDeep(c); });
    }
    return OnCappedCopy(node, 5, [](TChessboard& c) { return FindShortForcedMateCached(c); });
}

// ---- forcing first moves ----------------------------------------------------------------------------

std::uint8_t GenerateForcingFirstMoves(TChessboard& b, TMove* pOut) {
    std::uint8_t n = GenerateWhiteCheckingMoves(b, pOut);
    // King moves join the list only when the kings are at most three steps apart.
    if (Distance(b.WhiteKingSquare(), b.BlackKingSquare()) <= 3) n = AddKingMovesToDistanceTwo(b, pOut, n);
    // The captures of Black officers that watch the Black king's zone, not yet listed.
    TMove aCaptures[kMaxMovesPerNode];
    std::uint8_t nCaptures = 0;
    for (int s = 0; s < 64; ++s)
        if (IsWhiteMan(b.m_board[s])) nCaptures = std::uint8_t(nCaptures + GenerateWhitePieceCaptures(b, s, aCaptures + nCaptures));
    nCaptures = KeepOfficerCaptures(b, aCaptures, nCaptures);
    // The count is fixed before captures are appended, so each capture is compared with the checks
    // and king moves but not with other captures.
    const std::uint8_t nBeforeCaptures = n;
    for (std::uint8_t i = 0; i < nCaptures; ++i)
        if (!ListHasMove(pOut, nBeforeCaptures, aCaptures[i])) pOut[n++] = aCaptures[i];
    return n;
}

bool FindMateInTwoBySingleReplyCheck(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    // A mate in two takes three plies (White, Black, White), so a shorter node can only be asked
    // for mate in one.
    if (node.m_nMoves < 3) return IsWhiteMateInOne(node);
    if (const int r = LookUp(node, 3); r >= 0) return r == 1;
    TMove aChecks[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckingMoves(node, aChecks);
    TChessboard child, reply;
    TMove aLegal[kMaxMovesPerNode];
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m)) continue;
        const std::uint8_t k = GenerateLegalBlackMoves(child, aLegal);
        if (k == 0) {
            if (child.IsBlackInCheck()) return true;
            continue;
        }
        if (k >= 2) continue;
        const TMove& only = aLegal[0];
        const bool bKingMove = child.m_board[only.m_from] == BLACK_KING;
        // Only a quiet reply is followed: a move onto an occupied square is passed over, and so is
        // a king move that does not end in a corner. A king going to square 7 is searched, one
        // going to square 6 is not.
        if (child.m_board[only.m_to] != EMPTY || (bKingMove && !IsCornerSquare(only.m_to))) continue;
        CopyChild(reply, child);
        TMove r = only;
        const std::int8_t v = MakeBlackMove(reply, r, 0);
        // If the only reply is refused while Black is in check, Black has no way out and the check
        // counts as mate.
        const bool bMated = (v == MAKE_DONE && IsWhiteMateInOne(reply)) || (v == MAKE_REFUSED && child.IsBlackInCheck());
        if (!bMated) continue;
        StoreShortSearchResult(node, 3, true);
        return true;
    }
    // Nothing is stored on failure, since the checks skipped above may still lead to mate.
    return false;
}

bool FindMateInTwoByForcingMove(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    if (node.m_nMoves < 3) return IsWhiteMateInOne(node);
    if (const int r = LookUp(node, 3); r >= 0) return r == 1;
    bool bLonger = false;
    if (!ForcingMoveSearch(node, false, &bLonger)) return false;
    // Only a success is stored: the forcing list leaves out quiet first moves, so its failure
    // cannot prove that there is no mate.
    StoreShortSearchResult(node, 3, true);
    return true;
}

bool FindMateInThreeByForcingMove(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    if (node.m_nMoves < 3) return IsWhiteMateInOne(node);
    if (const int r = LookUp(node, 5); r >= 0) return r == 1;
    bool bLonger = false;
    // The second stage needs five plies: first move, reply, check, reply, mate. With 3 or 4 plies
    // this finds only mates in two.
    if (!ForcingMoveSearch(node, node.m_nMoves >= 5, &bLonger)) return false;
    // The stored length follows the line found: 3 when each reply allowed mate in one, 5 when at
    // least one had to be answered by a further check.
    StoreShortSearchResult(node, bLonger ? 5 : 3, true);
    return true;
}

bool FindMateBySingleReplyCheckWithin(TChessboard& node) {
    const int p = node.m_nMoves;
    if (p <= 1) return IsWhiteMateInOne(node);
    if (p <= 3) return FindMateInTwoBySingleReplyCheck(node);
    // More than three plies would not help a mate in two, so a node with 8 plies is asked as one
    // with 3.
    return OnCappedCopy(node, 3, [](TChessboard& c) { return FindMateInTwoBySingleReplyCheck(c); });
}

bool FindMateByForcingMoveWithin(TChessboard& node) {
    const int p = node.m_nMoves;
    if (p <= 1) return IsWhiteMateInOne(node);
    // With White in check the forcing-move list is not used; the general mate tests take over,
    // with the same limits of 3 and 5 plies.
    if (node.IsWhiteInCheck()) {
        if (p <= 3) return IsMateInTwo(node);
        if (p <= 5) return IsMateInThree(node);
        return OnCappedCopy(node, 5, [](TChessboard& c) { return IsMateInThree(c); });
    }
    if (p <= 3) return FindMateInTwoByForcingMove(node);
    if (p <= 5) return FindMateInThreeByForcingMove(node);
    return OnCappedCopy(node, 5, [](TChessboard& c) { return FindMateInThreeByForcingMove(c); });
}

}  // namespace tarnwick
