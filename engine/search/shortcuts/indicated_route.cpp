/*
 * Looks for White moves that force a stored target position, or a quicker mate, within a few
 * plies. Each indication entry supplies a target board and a square list; the comparisons first
 * reject targets whose officers or misplaced men put them out of range. White's moves are then
 * sorted by how well they suit the target, and an AND/OR search needs one working White move but
 * an answer to every Black reply. Moves that hold are gathered in one set over all entries and
 * copied out. The search makes its children from the node, which must therefore carry search data.
 */
#include "engine/search/shortcuts/indicated_route.h"

#include <algorithm>
#include <cstring>

#include "core/attacks.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/all_replies_mated.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

[[nodiscard]] bool IsListed(const TSquareList& list, int nSq) noexcept {
    for (std::size_t i = 0; i < list.m_count; ++i)
        if (list.m_squares[i] == nSq) return true;
    return false;
}

// Officers (queens, rooks, bishops, knights) the target has beyond the node's, by kind.
[[nodiscard]] std::uint8_t OfficerExcess(int q, int r, int b, int n, int tq, int tr, int tb, int tn) noexcept {
    return std::uint8_t(std::max(0, tq - q) + std::max(0, tr - r) + std::max(0, tb - b) + std::max(0, tn - n));
}

}  // namespace

// Mutually recursive with BlackPawnCanReachSquare: this half ends the walk on arrival, the other
// takes one step. Each step goes down a rank, so the recursion always ends.
bool BlackPawnPathLeadsTo(const std::uint8_t* pBoard, int f, int r, int nFrom) noexcept {
    return nFrom == SquareOf(f, r) || BlackPawnCanReachSquare(pBoard, f, r, nFrom);
}

// Tries the push, then both captures, from nFrom. For a pawn on e7 and the target d5 over empty
// squares, e7 pushes to e6, which is one rank above d5 on a neighbouring file, so the answer is
// true. A double step needs no case of its own because it is two single pushes.
bool BlackPawnCanReachSquare(const std::uint8_t* pBoard, int f, int r, int nFrom) noexcept {
    const int sf = FileOf(nFrom), sr = RankOf(nFrom);
    if (sr <= r) return false;
    // The last capture must not depend on the square's contents: callers pass the target board,
    // where the White pawn in question is already gone.
    if (sr == r + 1 && Abs(sf - f) == 1) return true;
    // Here sr is at least 1, so the square below is on the board.
    const std::uint8_t ucBelow = pBoard[nFrom - 8];
    if ((ucBelow == EMPTY || IsBlackPawn(ucBelow)) && BlackPawnPathLeadsTo(pBoard, f, r, nFrom - 8)) return true;
    if (sf > 0 && IsWhiteMan(pBoard[nFrom - 9]) && BlackPawnPathLeadsTo(pBoard, f, r, nFrom - 9)) return true;
    // From the h-file, nFrom - 7 would wrap round to the a-file of the same rank (55 to 48). The
    // sf > 0 test guards the other edge.
    if (sf == 7) return false;
    return IsWhiteMan(pBoard[nFrom - 7]) && BlackPawnPathLeadsTo(pBoard, f, r, nFrom - 7);
}

// Only squares holding a White man in the node are examined; a White man present in the target
// alone shows up at most through the officer count. The out list is appended to, not cleared, so
// it should come in empty, and it is untouched when the excess is not 0.
std::uint8_t CompareWhiteMenWithTarget(const TChessboard& node, const TChessboard& target, const TSquareList& list,
                                       TSquareList& out) noexcept {
    const std::uint8_t ucExcess =
        OfficerExcess(node.m_nWhiteQueens, node.m_nWhiteRooks, node.m_nWhiteBishops, node.m_nWhiteKnights,
                      target.m_nWhiteQueens, target.m_nWhiteRooks, target.m_nWhiteBishops, target.m_nWhiteKnights);
    if (ucExcess != 0) return ucExcess;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int s = SquareOf(f, r);
            const std::uint8_t c = node.m_board[s];
            if (!IsWhiteMan(c) || target.m_board[s] == c) continue;
            bool bExcused = false;
            if (c == WHITE_PAWN) {
                // A Black pawn may have taken it on its way down.
                if (list.m_count != 0) {
                    // Listed squares are taken as the capturer's starting points. They are not
                    // used up, so one square may excuse several White pawns.
                    for (std::size_t i = 0; i < list.m_count && !bExcused; ++i)
                        bExcused = BlackPawnCanReachSquare(target.m_board, f, r, list.m_squares[i]);
                } else {
                    for (int p = 0; p < 64 && !bExcused; ++p)
                        bExcused = IsBlackPawn(node.m_board[p]) && BlackPawnCanReachSquare(target.m_board, f, r, p);
                }
            }
            if (!bExcused) out.Add(std::uint8_t(s));
        }
    return 0;
}

std::uint8_t CompareBlackMenWithTarget(const TChessboard& node, const TChessboard& target, const TSquareList& list,
                                       TSquareList& out) noexcept {
    const std::uint8_t ucExcess =
        OfficerExcess(node.m_nBlackQueens, node.m_nBlackRooks, node.m_nBlackBishops, node.m_nBlackKnights,
                      target.m_nBlackQueens, target.m_nBlackRooks, target.m_nBlackBishops, target.m_nBlackKnights);
    if (ucExcess != 0) return ucExcess;
    // A working copy, since squares are struck off as they excuse pawns and the caller's list must
    // stay whole for later comparisons.
    TSquareList work = list;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int s = SquareOf(f, r);
            const std::uint8_t c = node.m_board[s];
            if (!IsBlackMan(c) || target.m_board[s] == c) continue;
            bool bExcused = false;
            if (IsBlackPawn(c)) {
                // One listed square excuses one pawn.
                for (std::size_t i = 0; i < work.m_count; ++i) {
                    // The path runs from the listed square down to the node's pawn, so the pawn
                    // may have advanced from there. With only e7 listed, no pawn on it, and e5 and
                    // e6 empty in the target, pawns on e5 and e6 compete: e5 is scanned first and
                    // takes e7, and e6 is reported.
                    const int d = work.m_squares[i];
                    if (IsBlackPawn(node.m_board[d]) || !BlackPawnCanReachSquare(target.m_board, f, r, d)) continue;
                    std::copy(work.m_squares.begin() + std::ptrdiff_t(i) + 1, work.m_squares.begin() + work.m_count,
                              work.m_squares.begin() + std::ptrdiff_t(i));
                    --work.m_count;
                    bExcused = true;
                    break;
                }
            }
            if (!bExcused) out.Add(std::uint8_t(s));
        }
    return 0;
}

// Officers and kings must agree exactly; the side to move is not compared.
bool MatchesTargetPosition(const TChessboard& node, const TChessboard& target, const TSquareList& list) noexcept {
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s], t = target.m_board[s];
        if (c == t) continue;
        auto IsPawnOrEmpty = [](std::uint8_t x) { return x == EMPTY || PieceKind(x) == FIG_PAWN; };
        if (!IsPawnOrEmpty(c) || !IsPawnOrEmpty(t)) return false;
        // The target wants a White pawn on the square the last move left, so that move led away
        // from the target.
        if (c == EMPTY && t == WHITE_PAWN && s == node.m_lastMove.m_from) return false;
        if (list.m_count != 0) {
            // With a list, only a Black pawn of the target on an unlisted square counts against
            // the match; other pawn differences pass. Without one, a difference must lie at least
            // three king steps from the Black king.
            if (IsBlackPawn(t) && !IsListed(list, s)) return false;
        } else if (KingDistance(s, node.BlackKingSquare()) < 3) {
            return false;
        }
    }
    return true;
}

void ScoreMovesTowardTarget(TChessboard& node, TMove* pMoves, std::uint8_t nCount, const TChessboard& target,
                            const TSquareList& list) {
    for (std::uint8_t i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = pMoves[i];
        if (!MakeWhiteMove(child, m)) {
            // Refused moves stay in the array and merely sort to the end, so callers must still
            // check MakeWhiteMove.
            pMoves[i].m_score = SCORE_EXCLUDED;
            continue;
        }
        const int t = pMoves[i].m_to;
        int nScore = IsAttackedByBlack(child, FileOf(t), RankOf(t)) && !IsAttackedByWhite(child, FileOf(t), RankOf(t)) ? 10 : 0;
        if (child.IsBlackInCheck()) nScore -= 5;
        // Replaces the earlier score rather than adding to it: -128 is the lowest int8 value, so
        // no move sorts ahead of a match.
        if (MatchesTargetPosition(child, target, list)) nScore = -128;
        pMoves[i].m_score = std::int8_t(nScore);
    }
    std::sort(pMoves, pMoves + nCount, [](const TMove& a, const TMove& b) { return a.m_score < b.m_score; });
}

// nPlies must start at 1 or more. Its parity picks the side, and White's ply 1 does not recurse,
// so the Black branch is entered with 2 or more and the subtraction cannot wrap. The target is
// tested after White's moves only.
bool CanForceTargetPosition(TChessboard& node, std::uint16_t nPlies, const TChessboard& target,
                            const TSquareList& list) {
    TMove aMoves[kMaxMovesPerNode];
    if (nPlies & 1) {
        const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
        ScoreMovesTowardTarget(node, aMoves, n, target, list);
        for (std::uint8_t i = 0; i < n; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            if (!MakeWhiteMove(child, m)) continue;
            if (MatchesTargetPosition(child, target, list)) return true;
            // At the last ply a mate also counts: first an immediate one, then, if Black's king
            // has no flight square and two plies remain, one against all replies.
            if (nPlies == 1) {
                if (child.IsBlackInCheck() && !CanBlackDefendCheck(child)) return true;
                if (child.m_nMoves < 2 || BlackKingHasFlightSquare(child, child.m_cBlackKingFile, child.m_cBlackKingRank))
                    continue;
                if (AllRepliesMateInTwo(child)) return true;
            } else if (CanForceTargetPosition(child, std::uint16_t(nPlies - 1), target, list)) {
                return true;
            }
        }
        return false;
    }
    const std::uint8_t n = GenerateBlackReplyList(node, aMoves);
    bool bMade = false;
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        // A hopeless result ends the whole branch as a failure, whereas a refused move is no reply
        // at all and must not set bMade.
        if (v == MAKE_HOPELESS) return false;
        if (v == MAKE_REFUSED) continue;
        bMade = true;
        // Reads the parent's board, because the child's already holds the moved man. An en passant
        // capture lands on an empty square and so takes the non-capture path.
        const bool bCapture = !m.IsPass() && node.m_board[m.m_to] != EMPTY;
        if (bCapture) {
            // After a capture the target is no longer searched for; only a quicker mate answers
            // it.
            if (!LookForQuickerMateAuto(child)) return false;
            continue;
        }
        if (!CanForceTargetPosition(child, std::uint16_t(nPlies - 1), target, list) && !LookForQuickerMateAuto(child))
            return false;
    }
    // Without a reply Black is mated or stalemated; a stalemate forces nothing.
    return bMade || node.IsBlackInCheck();
}

bool FindMoveTowardIndicatedPosition(TChessboard& node, const TChessboard& target, const TSquareList& list,
                                     TMoveSet& found) {
    TSquareList whiteOut, blackOut;
    if (CompareWhiteMenWithTarget(node, target, list, whiteOut) != 0) return false;
    if (CompareBlackMenWithTarget(node, target, list, blackOut) != 0) return false;
    // One man out of place on each side is still accepted, two on the same side are not.
    if (whiteOut.m_count >= 2 || blackOut.m_count >= 2) return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    ScoreMovesTowardTarget(node, aMoves, n, target, list);
    // Stops at the first move that holds, so a call adds at most one move; the earlier sort makes
    // matching moves come first.
    auto TryMoves = [&](auto fnHolds) {
        for (std::uint8_t i = 0; i < n; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            if (!MakeWhiteMove(child, m)) continue;
            if (fnHolds(child)) {
                found.insert(aMoves[i]);
                return true;
            }
        }
        return false;
    };
    // The cheap pass: a direct match or two more plies. With no man out of place it is skipped and
    // the four-ply search runs at once.
    if (whiteOut.m_count + blackOut.m_count > 0 &&
        TryMoves([&](TChessboard& child) {
            return MatchesTargetPosition(child, target, list) || CanForceTargetPosition(child, 2, target, list);
        }))
        return true;
    return TryMoves([&](TChessboard& child) { return CanForceTargetPosition(child, 4, target, list); });
}

std::uint8_t ListMovesTowardIndicatedPositions(TChessboard& node, TMove* pOut) {
    const TChessProblem* pProblem = node.m_pProblem;
    if (node.m_nMoves <= 13 || !pProblem || !pProblem->m_pFirstMoveIndications) return 0;
    TMoveSet found;
    for (const auto& [key, entry] : *pProblem->m_pFirstMoveIndications) {
        TChessboard target;
        static_assert(sizeof(target) == sizeof(entry.m_aNode));
        // The entry stores a raw node image, and the size assertion keeps the copy within bounds.
        // The functions here read only the target's board and officer counts, so pointers in the
        // image are not followed.
        std::memcpy(static_cast<void*>(&target), entry.m_aNode.data(), sizeof target);
        (void)FindMoveTowardIndicatedPosition(node, target, entry.m_Squares, found);
    }
    // The set has already merged moves that several entries agree on; the limit keeps the writes
    // inside pOut.
    std::uint8_t n = 0;
    for (const TMove& m : found) {
        if (n == kMaxMovesPerNode) break;
        pOut[n++] = m;
    }
    if (node.m_nMoves < node.m_nRootMoves) {
        TIndicatedRouteCounts& counts = IndicatedRouteCounts();
        // Relaxed order suffices for independent tallies, but a reader running alongside may see
        // the two counters out of step.
        counts.m_nAskedBelowRoot.fetch_add(1, std::memory_order_relaxed);
        if (n > 0) counts.m_nFoundBelowRoot.fetch_add(1, std::memory_order_relaxed);
    }
    return n;
}

// One instance shared by all threads, built on first use; the language makes that initialisation
// thread-safe.
TIndicatedRouteCounts& IndicatedRouteCounts() noexcept {
    static TIndicatedRouteCounts counts;
    return counts;
}

}  // namespace tarnwick
