/*
 * Looks for White moves that bring about the sea snake pattern and leaves them, with the pattern,
 * in the thread data for root move ordering. ApplySeaSnakeKeyMoveSearch drives it:
 * FindSeaSnakeKeyMove tries the node's own moves, and if that fails SelectSeaSnakeFirstMove
 * repeats the same search after a lead-in move and Black's single defence. Both depend on one walk
 * of Black's replies, which counts those that hold out against short mates. Trial moves are made
 * on copies of the node, so it is never taken back move by move. The key-move counter in the
 * thread data is the shared result, so PutSeaSnakeKeyMovesFirst has an effect only after a search
 * has filled it.
 */
#include "engine/heuristics/seasnake/sea_snake_key_move.h"

#include <algorithm>
#include <vector>

#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/heuristics/positions/black_to_move_copy.h"
#include "engine/heuristics/probes/holding_probes.h"
#include "engine/heuristics/seasnake/sea_snake_detection.h"
#include "engine/heuristics/seasnake/sea_snake_probes.h"
#include "engine/heuristics/seasnake/tracked_men.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/node_black_men.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// A node without a problem attached counts as not stopped.
[[nodiscard]] bool IsStopRequestedForAllThreads(const TChessboard& node) noexcept {
    return node.m_pProblem && node.m_pProblem->Run().m_RunControl.IsStopRequestedForAll();
}

// The mask keeps only the square number of m_from, so moves that differ just in its higher bits
// compare equal.
[[nodiscard]] bool SameMove(const TMove& a, const TMove& b) noexcept {
    return (a.m_from & 63) == (b.m_from & 63) && a.m_to == b.m_to && a.PromotionKind() == b.PromotionKind();
}

// Moves ordered as a set of first moves: from, to, promotion.
[[nodiscard]] bool MoveKeyLess(const TMove& a, const TMove& b) noexcept {
    // Uses the same masked fields as SameMove, so two moves rank as equivalent here exactly when
    // SameMove holds.
    if ((a.m_from & 63) != (b.m_from & 63)) return (a.m_from & 63) < (b.m_from & 63);
    if (a.m_to != b.m_to) return a.m_to < b.m_to;
    return a.PromotionKind() < b.PromotionKind();
}

template <std::size_t N>
[[nodiscard]] bool SameSquareSet(const TSquareListN<N>& a, const TSquareListN<N>& b) noexcept {
    // With equal sizes, containment in one direction is enough, provided the lists do not repeat a
    // square.
    if (a.Size() != b.Size()) return false;
    for (std::size_t i = 0; i < a.Size(); ++i)
        if (!b.Contains(a.m_squares[i])) return false;
    return true;
}

[[nodiscard]] bool SameDuties(const TGuardDutiesMap& a, const TGuardDutiesMap& b) noexcept {
    // The size checks here and on the inner maps keep the second iterator from running past its
    // end, as the loops test only the first one. Walking in step relies on both maps iterating in
    // the same key order.
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.size() != ib->second.size()) return false;
        for (auto ja = ia->second.begin(), jb = ib->second.begin(); ja != ia->second.end(); ++ja, ++jb)
            if (ja->first != jb->first || !SameSquareSet(ja->second, jb->second)) return false;
    }
    return true;
}

// The short mate ladder after a Black move: mate in one with one ply left, in two with two or
// three, in three (capped at five plies) with more.
[[nodiscard]] bool IsMatedByLadder(TChessboard& child) {
    if (child.m_nMoves <= 1) return IsWhiteMateInOne(child);
    if (child.m_nMoves <= 3) return IsMateInTwo(child);
    return IsMateInThree(child);
}

// How hard a reply is tested before it counts as a defence. All forms need it to survive the mate
// ladder; Ladder also rejects a reply that leaves the moved man hanging, and Deep also rejects one
// refuted by the two longer mate searches.
enum class EDefenceForm : std::uint8_t { Ladder, Deep, Shallow };

// The common walk of Black's replies: 0, 1 or 2 as ClassifyBlackDefences; the ladder form answers
// 1 only with one defence and 0 otherwise.
std::uint8_t WalkBlackDefences(TChessboard& node, TMove& out, EDefenceForm eForm) {
    TMove aMoves[kMaxMovesPerNode];
    const bool bInCheck = node.IsBlackInCheck();
    const std::uint8_t n = GenerateBlackReplyList(node, aMoves);
    int nDefences = 0;
    bool bMade = false;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        // One hopeless reply ends the walk with 0, even if a defence was already counted and
        // written to out.
        if (v == MAKE_HOPELESS) return 0;
        bMade = true;
        if (IsWhiteMateInOne(child)) continue;
        bool bDefence = false;
        if (eForm == EDefenceForm::Ladder)
            bDefence = !IsMatedByLadder(child) && !IsLastMovedPieceHanging(child);
        else if (eForm == EDefenceForm::Shallow)
            bDefence = !IsMatedByLadder(child);
        else
            bDefence = !IsMatedByLadder(child) && !PlainMateCheckDeep(child) && !FindForcingMateLine(child);
        if (!bDefence) continue;
        // The second defence settles the answer, but out still holds the first one. Callers may
        // therefore read out only when the result is 1.
        if (++nDefences > 1) return 0;
        out = aMoves[i];
    }
    if (nDefences == 1) return 1;
    if (eForm == EDefenceForm::Ladder) return 0;
    // Without any defence, a checkmated Black gives 2 although no reply was made, while a
    // stalemate gives 0: no check and no move made.
    return (bInCheck || bMade) ? 2 : 0;
}

// The moves of the node's White side: every evasion, or every man's moves in square order.
int WhiteMovesOf(TChessboard& node, TMove* pOut) { return GenerateWhiteMoveList(node, pOut); }

// What one kept candidate leaves behind.
struct TKeptPattern {
    TSeaSnakeDetection m_detection;
    // Stays at -1 until a candidate with a pin is kept, so that even a prefix of 0 beats a kept
    // pattern without one.
    int m_nBestPrefix = -1;
};

// The pattern after the White move made on child (Black to move): read after a Black pass.
TSeaSnakeDetection DetectAfterWhiteMove(TChessboard& child) {
    // The pass hands the move back to White, so the detector sees White to move here just as it
    // does after a real Black reply.
    TChessboard pass;
    MakeBlackPassChild(child, pass);
    return DetectSeaSnake(pass);
}

}  // namespace

bool HasBlackMateOrEscapeMove(TChessboard& node) {
    const THeurRestoreScope saved(node);
    // Cleared before the children are copied from the node, and after the scope object has saved
    // the values it has to restore.
    node.Heur = 0;
    node.HeurParams = 0;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aMoves);
    TChessboard child, grand;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return true;
        // A Black move that gives no check cannot be mate, so it needs no evasion test.
        if (!child.IsWhiteInCheck()) continue;
        TMove aEvasions[kMaxMovesPerNode];
        const std::uint8_t nEvasions = GenerateWhiteCheckEvasions(child, aEvasions);
        bool bEscaped = false;
        for (std::uint8_t k = 0; k < nEvasions && !bEscaped; ++k) {
            CopyChild(grand, child);
            TMove e = aEvasions[k];
            bEscaped = MakeWhiteMove(grand, e) != 0;
        }
        // An empty evasion list also ends here: nothing set bEscaped, so the check is mate.
        if (!bEscaped) return true;
    }
    return false;
}

std::uint8_t ClassifyBlackDefences(TChessboard& node, TMove& out, bool bDeep) {
    return WalkBlackDefences(node, out, bDeep ? EDefenceForm::Deep : EDefenceForm::Shallow);
}

bool FindSingleLadderDefence(TChessboard& node, TMove& out) {
    return WalkBlackDefences(node, out, EDefenceForm::Ladder) == 1;
}

// pOut needs room for as many moves as the node can generate. A stop request ends the loop early
// and returns the moves found up to then.
int ListSeaSnakeLeadInMoves(TChessboard& node, TMove* pOut) {
    TMove aMoves[kMaxMovesPerNode];
    const int n = WhiteMovesOf(node, aMoves);
    int nOut = 0;
    TChessboard child, grand;
    for (int i = 0; i < n; ++i) {
        if (IsStopRequestedForAllThreads(node)) break;
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove defence{};
        if (!FindSingleLadderDefence(child, defence)) continue;
        // The defence search hands back only the move, so it is made again here to count Black's
        // mobile men in the position after it.
        CopyChild(grand, child);
        if (MakeBlackMove(grand, defence, 0) <= 0) continue;
        if (CountMobileBlackMen(grand) == 1) pOut[nOut++] = aMoves[i];
    }
    return nOut;
}

// The counter is zeroed first and raised only at the very end, so every early return leaves no key
// moves behind. Moves in vKept share a pattern with equal frozen pieces, guards and duties; a
// candidate with a different one is either dropped or replaces the whole list.
bool FindSeaSnakeKeyMove(TChessboard& node, int nCount, const TMove* pMoves) {
    TSearchStatePlain& td = ThreadState(node);
    td.m_nSeaSnakeKeyMoves = 0;
    // 1. The gate: the candidate's own tests that need no pattern yet.
    if (node.m_nMoves <= 14) return false;
    // The sum is 0 when neither side has a bishop, knight or pawn, that is, with only kings,
    // queens and rooks on the board.
    if (node.m_nWhiteBishops + node.m_nWhiteKnights + node.m_nWhitePawns + node.m_nBlackBishops + node.m_nBlackKnights +
            node.m_nBlackPawns ==
        0)
        return false;
    if (HasRunawayBlackPawn(node)) return false;
    std::uint8_t ucNoted = 255;
    if (FindMobileBlackOfficer(node, &ucNoted) == 0 || IsWhiteKingHuntedByChecks(node)) return false;

    // 2. The guard list's rule stays out of the trial moves.
    const THeurRestoreScope saved(node);
    if (node.Heur & SH_DONTLETFIGUREUNBLOCK) {
        // The parameters are derived from the flags, so they are recomputed after the flag is
        // cleared and before any child is copied.
        node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
        node.HeurParams = ComputeHeurParams(node);
    }

    std::vector<TMove> vKept;
    TKeptPattern kept;
    const int nKing = node.WhiteKingSquare();
    TChessboard child, grand;
    for (int i = 0; i < nCount; ++i) {
        // 3.
        if (IsStopRequestedForAllThreads(node)) break;
        const TMove& move = pMoves[i];
        // 4. Taking back White's previous quiet move after a quiet Black move.
        if (node.m_pParent && node.m_pParent->m_pParent) {
            const TChessboard& parent = *node.m_pParent;
            const TMove& prev = parent.m_lastMove;
            // Whether a move captured is read from the board before it, because afterwards the
            // moved man itself stands on the target square. For example, after a quiet a1-a2 and a
            // quiet Black move, a2-a1 is skipped.
            const bool bQuietBlack = node.m_lastMove.IsPass() || parent.m_board[node.m_lastMove.m_to] == EMPTY;
            const bool bQuietWhite =
                prev.IsPass() || (parent.m_pParent && parent.m_pParent->m_board[prev.m_to] == EMPTY);
            if (bQuietBlack && bQuietWhite && (prev.m_from & 63) == move.m_to && prev.m_to == (move.m_from & 63) &&
                prev.PromotionKind() == 0)
                continue;
        }
        // 5.
        CopyChild(child, node);
        TMove m = move;
        if (!MakeWhiteMove(child, m) || HasBlackMateOrEscapeMove(child)) continue;
        // 6. and 7.
        TSeaSnakeDetection d;
        const TChessboard* pPatternNode = &child;
        // A side in check cannot pass, so then d keeps its default state and the pattern is sought
        // after Black's reply instead.
        if (!child.IsBlackInCheck()) d = DetectAfterWhiteMove(child);
        if (d.m_record.IsVoid()) {
            if (!PassAndTestMateInOne(child)) continue;
            TMove defence{};
            // Both 0 and 2 reject the move: the pattern is read only after a single good reply.
            // With 16 or more plies left on child the deep form is used, with 15 the shallow one.
            if (ClassifyBlackDefences(child, defence, child.m_nMoves > 15) != 1) continue;
            CopyChild(grand, child);
            if (MakeBlackMove(grand, defence, 0) != MAKE_DONE) continue;
            d = DetectSeaSnake(grand);
            if (d.m_record.IsVoid()) continue;
            // The keeper's square below has to be followed on the board the pattern was read from.
            pPatternNode = &grand;
        }
        // 8. Against what was kept so far.
        bool bClear = false;
        int nPrefix = -1;
        if (!vKept.empty()) {
            // A square above 63 means that the pattern has no pinned rook.
            if (d.m_record.m_PinnedRookSquare > 63) {
                const TSeaSnakeDetection& k = kept.m_detection;
                const bool bSame = SameSquareSet(d.m_lists.m_frozenPieces, k.m_lists.m_frozenPieces) &&
                                   SameSquareSet(d.m_lists.m_refutations.m_guards, k.m_lists.m_refutations.m_guards) &&
                                   SameDuties(d.m_duties, k.m_duties);
                if (!bSame) {
                    const TMove smallest = *std::min_element(vKept.begin(), vKept.end(), MoveKeyLess);
                    // Of two different patterns, the one whose move lands nearer the White king's
                    // present square loses; an equal or greater distance wins. With the king on e1
                    // and a kept move to e4 (distance 3), a move to g2 (distance 2) is dropped.
                    // Taking the smallest kept move makes the comparison independent of the order
                    // of trial.
                    if (KingDistance(nKing, move.m_to) < KingDistance(nKing, smallest.m_to)) continue;
                    bClear = true;
                }
            }
        }
        if (d.m_record.m_PinnedRookSquare < 64) {
            // The bishop that keeps the pin, followed down the line; a square moved onto drops it.
            const std::uint8_t ucKeeper = TrackSquareAlongLine(*pPatternNode, d.m_record.m_KeeperSquare);
            if (ucKeeper > 63) continue;
            nPrefix = 0;
            for (const TSeaSnakeRouteItem& item : d.m_route) {
                // An item without bishop squares sets no condition and counts as met. With squares
                // {}, {c3}, {d4} and the keeper on c3 the prefix is 2.
                if (item.m_bishopSquares.m_count != 0 && !item.m_bishopSquares.Contains(ucKeeper)) break;
                ++nPrefix;
            }
            if (!vKept.empty()) {
                // Only a strictly longer prefix replaces what is kept, so on a tie the earlier
                // candidate stays.
                if (nPrefix <= kept.m_nBestPrefix) continue;
                bClear = true;
            }
        }
        // 10. Keeping the candidate.
        if (bClear) vKept.clear();
        if (nPrefix >= 0) kept.m_nBestPrefix = nPrefix;
        if (std::none_of(vKept.begin(), vKept.end(), [&](const TMove& k) { return SameMove(k, move); }))
            vKept.push_back(move);
        // Moved from last, since d is not read again in this round.
        kept.m_detection = std::move(d);
    }
    if (vKept.empty()) return false;

    // 11. The kept pattern goes into the thread data; the moves, in set order, go first at the root.
    StoreSeaSnakeDetection(node, kept.m_detection);
    std::sort(vKept.begin(), vKept.end(), MoveKeyLess);
    // If more moves were kept than the array holds, those last in set order are dropped.
    const std::size_t nKeep = std::min(vKept.size(), td.m_aSeaSnakeKeyMoves.size());
    std::copy(vKept.begin(), vKept.begin() + std::ptrdiff_t(nKeep), td.m_aSeaSnakeKeyMoves.begin());
    td.m_nSeaSnakeKeyMoves = std::uint8_t(nKeep);
    return true;
}

bool SelectSeaSnakeFirstMove(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    TMove aLeads[kMaxMovesPerNode];
    const int nLeads = ListSeaSnakeLeadInMoves(node, aLeads);
    TChessboard child, grand;
    for (int i = 0; i < nLeads; ++i) {
        if (IsStopRequestedForAllThreads(node)) break;
        CopyChild(child, node);
        TMove m = aLeads[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove defence{};
        // The lead-in list carries only White's moves, so the defence has to be found again for
        // each of them.
        if (!FindSingleLadderDefence(child, defence)) continue;
        CopyChild(grand, child);
        if (MakeBlackMove(grand, defence, 0) <= 0) continue;
        TMove aMoves[kMaxMovesPerNode];
        const int n = WhiteMovesOf(grand, aMoves);
        if (FindSeaSnakeKeyMove(grand, n, aMoves)) {
            // The inner search has stored White's second moves, which belong to the position after
            // the reply. The lead-in move replaces them, while the stored pattern stays.
            td.m_aSeaSnakeKeyMoves[0] = aLeads[i];
            td.m_nSeaSnakeKeyMoves = 1;
            return true;
        }
    }
    // Needed when there are no lead-in moves or a stop comes at once: the inner search, which
    // would also clear the counter, has then not run.
    td.m_nSeaSnakeKeyMoves = 0;
    return false;
}

bool ApplySeaSnakeKeyMoveSearch(TChessboard& node) {
    // The null test comes first because the thread state is used further down. A node already
    // marked is not searched again.
    if (!node.m_pSearchData || (node.Heur & SH_SEASNAKE) || node.m_nMoves < 16) return false;
    bool bFound = false;
    if (node.m_nMoves >= 17) {
        TMove aMoves[kMaxMovesPerNode];
        // At most the first 64 generated moves are tried here.
        const int n = std::min(WhiteMovesOf(node, aMoves), 64);
        bFound = FindSeaSnakeKeyMove(node, n, aMoves);
    }
    if (!bFound) bFound = SelectSeaSnakeFirstMove(node);
    if (!bFound) return false;
    node.Heur |= SH_SEASNAKE;
    // Has to follow the new flag, as the parameters are computed from the node's flags.
    node.HeurParams = ComputeHeurParams(node);
    return true;
}

int PutSeaSnakeKeyMovesFirst(const TChessboard& node, TMove* pMoves, int nCount) noexcept {
    if (!node.m_pSearchData) return 0;
    const TSearchStatePlain& td = ThreadState(node);
    int k = 0;
    for (int c = 0; c < td.m_nSeaSnakeKeyMoves; ++c)
        for (int i = k; i < nCount; ++i)
            if (SameMove(pMoves[i], td.m_aSeaSnakeKeyMoves[std::size_t(c)])) {
                // Rotating, unlike swapping, keeps the remaining moves in their order. With the
                // list A B C D and the key moves D, B, the first step gives D A B C and the second
                // D B A C, and 2 is returned. A key move not in the list is passed over and leaves
                // k unchanged.
                std::rotate(pMoves + k, pMoves + i, pMoves + i + 1);
                ++k;
                break;
            }
    return k;
}

}  // namespace tarnwick
