/*
 * Searches for a mate by letting a White node and a Black node call each other: White needs one
 * move that mates, Black one reply that escapes. The thread's state holds up to four target
 * squares, the index of the current one and a flag that is nonzero while none is chosen. Once
 * every Black pawn is frozen, the squares are packed, the flag is cleared and the same node is
 * searched again for each target. HeurParams must be recomputed after a change of target or flag,
 * before any node is searched or looked up. Every verdict reached after a stop is void, so callers
 * test the interrupted flag before using a result.
 */
#include "engine/heuristics/probes/single_queen_mate_probe.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "engine/patterns/frozen_men.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_probe.h"
#include "engine/search/run/progress.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// Doubtful travels up the tree separately from no mate, so a line the probe merely broke off is
// never stored as a refutation.
constexpr std::uint8_t kMate = 1, kNoMate = 0, kDoubtful = 255;

// The mask keeps the index inside the four entries; an entry of 255 means there is no target.
[[nodiscard]] std::uint8_t CurrentTarget(const TSearchStatePlain& td) noexcept {
    return td.m_aucQueenMateSquares[std::size_t(td.m_ucQueenMateIndex & 3)];
}

// Goes back to the state before any choice. The parameters come last because they are computed
// from the thread fields set above them.
void ResetTargets(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    td.m_aucQueenMateSquares = {255, 255, 255, 255};
    td.m_ucQueenMateIndex = 0;
    td.m_ucQueenMateState = 1;
    node.HeurParams = ComputeHeurParams(node);
}

// With several queens the one on the lowest square is returned, and the callers then generate
// moves for that queen alone.
[[nodiscard]] int FindWhiteQueen(const TChessboard& b) noexcept {
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_QUEEN) return s;
    return -1;
}

// Lowest score first, with equal scores left in generator order. White's scores are signed, so
// -128 leads; Black's use the full byte, where 254 is held as -2 and would wrongly lead if
// compared as signed.
void SortByScore(TMove* pMoves, int nCount, bool bUnsigned) {
    std::stable_sort(pMoves, pMoves + nCount, [bUnsigned](const TMove& a, const TMove& b) {
        return bUnsigned ? std::uint8_t(a.m_score) < std::uint8_t(b.m_score) : a.m_score < b.m_score;
    });
}

// The corner (a1, a8, h8, h1) nearest to the Black king whose 5 by 5 box gives the king no free
// square next to it and holds no square Black can take on; -1 when every corner is rejected.
int ReferenceCorner(TChessboard& node) {
    constexpr int kCorners[4] = {0, 56, 63, 7};
    const int K = node.BlackKingSquare();
    int nBest = -1, nBestDistance = 99;
    for (const int c : kCorners) {
        const int cf = FileOf(c), cr = RankOf(c);
        bool bRejected = false;
        for (int df = -2; df <= 2 && !bRejected; ++df)
            for (int dr = -2; dr <= 2 && !bRejected; ++dr) {
                // The board edge cuts the box down to nine squares: for a1 only files a to c and
                // ranks 1 to 3 remain.
                const int f = cf + df, r = cr + dr;
                if (f < 0 || f > 7 || r < 0 || r > 7) continue;
                const int s = f + 8 * r;
                // Distance 0 passes too, so a king standing inside the box without being in check
                // also rejects the corner.
                if (KingDistance(s, K) <= 1 && !IsAttackedByWhite(node, f, r)) bRejected = true;
                std::uint8_t ucEntry = 0;
                if (FindBlackAttackerNoKing(node, f, r, &ucEntry)) bRejected = true;
            }
        if (bRejected) continue;
        const int d = KingDistance(c, K);
        // The strict comparison leaves a tie with the corner listed first.
        if (d < nBestDistance) {
            nBestDistance = d;
            nBest = c;
        }
    }
    return nBest;
}

}  // namespace

bool AreBlackPawnsFrozen(const TChessboard& node) noexcept {
    for (int s = 0; s < 64; ++s) {
        if ((node.m_board[s] & ~FIG_MARKED) != BLACK_PAWN) continue;
        // Any man in front blocks the pawn, whatever its colour.
        if (s >= 8 && node.m_board[s - 8] == 0) return false;
        const int f = FileOf(s), r = RankOf(s);
        // The file tests stop a capture from wrapping round the board edge. A pawn on the second
        // rank is left out because it would capture onto the first, where no White pawn can stand.
        if (r >= 2 && ((f > 0 && node.m_board[s - 9] == WHITE_PAWN) || (f < 7 && node.m_board[s - 7] == WHITE_PAWN))) return false;
    }
    return true;
}

bool OrderSingleQueenMateWhiteMoves(TChessboard& node, int nCount, TMove* pMoves, std::uint8_t ucTarget) {
    const TSearchStatePlain& td = ThreadState(node);
    if (node.m_nWhiteQueens != 1) {
        if (node.m_nWhitePawns == 0) return false;
        for (int i = 0; i < nCount; ++i) {
            const int from = pMoves[i].m_from & 63, to = pMoves[i].m_to & 63;
            // Without exactly one queen, pawn moves come first and double steps lead them: e2 to
            // e4 is 16 squares on and scores 0, a single step (8) or a capture (7 or 9) scores 1,
            // and other men score 32.
            if (node.m_board[from] == WHITE_PAWN)
                pMoves[i].m_score = std::int8_t(to - from < 15 ? 1 : 0);
            else
                pMoves[i].m_score = 32;
        }
        SortByScore(pMoves, nCount, false);
        return false;
    }
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    // With no target, a move is rated by the king's flight squares after it: the flight farthest
    // from the reference corner gives the score, and the smallest score is tried first.
    if (td.m_ucQueenMateState != 0 || ucTarget >= 64) {
        const int nCorner = ReferenceCorner(node);
        TChessboard child;
        for (int i = 0; i < nCount; ++i) {
            CopyChild(child, node);
            TMove m = pMoves[i];
            if (MakeWhiteMove(child, m) == 0) {
                pMoves[i].m_score = 127;
                continue;
            }
            const int to = m.m_to & 63;
            if (child.m_board[to] == WHITE_QUEEN && KingDistance(to, child.BlackKingSquare()) == 1) {
                // A queen next to the king is worth trying early only if another White man covers
                // her, so she is lifted before the square is tested. Uncovered, the move goes
                // almost to the end, ahead only of the refused ones at 127.
                const TTemporaryPieceRemoval lifted(child, to);
                if (!IsAttackedByWhite(child, FileOf(to), RankOf(to))) {
                    pMoves[i].m_score = 126;
                    continue;
                }
            }
            constexpr int kSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
            int nBest = -1;
            for (const auto& d : kSteps) {
                const int f = child.m_cBlackKingFile + d[0], r = child.m_cBlackKingRank + d[1];
                if (f < 0 || f > 7 || r < 0 || r > 7 || IsAttackedByWhite(child, f, r)) continue;
                // Files and ranks are added: from a1, a flight on c2 counts 2 + 1 = 3 and one on
                // b1 counts 1, so the move scores 3. When no corner qualified, every flight counts
                // 0 and the generator's order decides.
                const int v = nCorner < 0 ? 0 : std::abs(f - FileOf(nCorner)) + std::abs(r - RankOf(nCorner));
                nBest = std::max(nBest, v);
            }
            // No flight at all gives -128, which puts mates, but stalemates as well, at the front;
            // the search tells them apart.
            pMoves[i].m_score = std::int8_t(nBest < 0 ? -128 : nBest);
        }
        SortByScore(pMoves, nCount, false);
        return false;
    }
    // A target chosen: drive the king towards it from the side away from it.
    const int tf = FileOf(ucTarget), tr = RankOf(ucTarget);
    // The aim square is the king's neighbour on the side away from the target: with the king on e5
    // and the target h8, both signs are -1 and the aim is d4. On an edge the aim is clamped back
    // onto the board, and the flags remember it.
    const int sx = (kf > tf) - (kf < tf), sy = (kr > tr) - (kr < tr);
    int af = kf + sx, ar = kr + sy;
    const bool bFileClamped = af < 0 || af > 7, bRankClamped = ar < 0 || ar > 7;
    af = std::clamp(af, 0, 7);
    ar = std::clamp(ar, 0, 7);
    // Both signs are zero only when the king stands on the target. A true result leaves the moves
    // unscored and unsorted.
    if (sx == 0 && sy == 0 && IsWhiteMateInOne(node)) return true;
    bool bAimAttacked = false;
    if (const int q = FindWhiteQueen(node); q >= 0) {
        // The queen is lifted so that only the cover of other White men counts for the aim square.
        const TTemporaryPieceRemoval lifted(node, q);
        bAimAttacked = IsAttackedByWhite(node, af, ar);
    }
    const int nFileDist = std::abs(kf - tf), nRankDist = std::abs(kr - tr);
    // The axis with more ground still to cover weighs double; on a tie it is the file.
    const int wf = nRankDist <= nFileDist ? 2 : 1, wr = nFileDist < nRankDist ? 2 : 1;
    for (int i = 0; i < nCount; ++i) {
        const int f = FileOf(pMoves[i].m_to & 63), r = RankOf(pMoves[i].m_to & 63);
        // With the king on e5, target h8 and aim d4, a queen move to c3 scores 4 + 1 + 2 = 7. The
        // move to d4 itself scores 0, raised to 30 if nothing else covers d4, so c3 then goes
        // first.
        int s = 4 * std::max(std::abs(f - af), std::abs(r - ar)) + wr * std::abs(r - ar) + wf * std::abs(f - af);
        if (s == 0 && !bAimAttacked) s = 30;
        // Landing on the wrong side of the king costs 15, or 1 on an axis where king and target
        // are already level. A king on the edge has no square beyond it, so its own file is then
        // exempt.
        if (!bFileClamped || f != kf) {
            const int g = (f > kf) - (f < kf);
            if (g != sx) s += sx != 0 ? 15 : 1;
        }
        if (!bRankClamped || r != kr) {
            const int g = (r > kr) - (r < kr);
            if (g != sy) s += sy != 0 ? 15 : 1;
        }
        // Sharing the king's file or rank costs extra: in the same example d5 scores 5, plus 15
        // for not being below the king and 15 for standing on its rank, 35 in all.
        if ((f == kf && !bFileClamped) || (r == kr && !bRankClamped)) s += 15;
        pMoves[i].m_score = std::int8_t(std::min(s, 127));
    }
    SortByScore(pMoves, nCount, false);
    return false;
}

int OrderSingleQueenMateBlackMoves(TChessboard& node, int nCount, TMove* pMoves, std::uint8_t ucTarget) {
    if (node.m_nWhiteQueens != 1 && node.m_nWhitePawns == 0) return -1;
    const TSearchStatePlain& td = ThreadState(node);
    const int K = node.BlackKingSquare();
    TChessboard child;
    int nMade = 0;
    for (int i = 0; i < nCount; ++i) {
        CopyChild(child, node);
        TMove m = pMoves[i];
        // The move is made before its kind is judged, so a piece move that is refused does not end
        // the probe; only one that can really be played does.
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_HOPELESS) return -1;
        if (v == MAKE_REFUSED) {
            // Read as unsigned, 255 sorts behind every made move, whose scores stop at 254. The
            // first nMade entries are therefore exactly the made ones, and the caller searches no
            // others.
            pMoves[i].m_score = std::int8_t(255);
            continue;
        }
        if (FindRepeatedAncestor(child, node.m_nRootMoves) != nullptr) return -1;
        const int from = pMoves[i].m_from & 63;
        const bool bKing = from == K;
        const bool bPawn = (node.m_board[from] & ~FIG_MARKED) == BLACK_PAWN;
        // Once a target is chosen the pawns were frozen, so a pawn move that is still possible
        // breaks the plan just as a piece move does.
        if (!bKing && !(bPawn && td.m_ucQueenMateState != 0)) return -1;
        const int to = pMoves[i].m_to & 63;
        int v2 = 0;
        if (ucTarget < 64) {
            const int I = std::abs(RankOf(to) - RankOf(ucTarget)), J = std::abs(FileOf(to) - FileOf(ucTarget));
            // Farther from the target means a lower score and an earlier try: for target h8, e5
            // gives 8 * 6 + 3 = 51 and scores 203, while g7 gives 17 and scores 237. Without a
            // target all made moves tie at 254.
            v2 = 8 * (I + J) + (I >= J ? I : J);
        }
        pMoves[i].m_score = std::int8_t(std::uint8_t(std::max(0, 254 - v2)));
        ++nMade;
    }
    SortByScore(pMoves, nCount, true);
    return nMade;
}

std::uint8_t ProbeSingleQueenMateBlack(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    const std::uint8_t t = CurrentTarget(td);
    TMove aMoves[kMaxMovesPerNode];
    int n = GenerateBlackReplyList(node, aMoves);
    // With fewer than four plies left, the generated list is used as it is, so Black may then move
    // any man.
    if (node.m_nMoves >= 4) {
        n = OrderSingleQueenMateBlackMoves(node, n, aMoves, t);
        if (n < 0) return kNoMate;
    }
    int nMade = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_HOPELESS) return kNoMate;
        if (v == MAKE_REFUSED) continue;
        ++nMade;
        // The king needs one Black move for each step. With five plies left Black has 5 / 2 = 2
        // moves, so a king three steps from the target cannot get there and the line is given up
        // as doubtful.
        if (!(t == 255 && td.m_ucQueenMateState != 0) && t < 64 &&
            KingDistance(child.BlackKingSquare(), t) > child.m_nMoves / 2)
            return kDoubtful;
        const std::uint8_t r = ProbeSingleQueenMate(child);
        // The first reply that is not a proven mate settles the node, and its verdict, no mate or
        // doubtful, is passed up unchanged.
        if (r != kMate) return r;
    }
    if (nMade > 0) return kMate;
    // Without a playable reply this is mate if Black is in check, otherwise stalemate, which
    // counts as no mate.
    return node.IsBlackInCheck() ? kMate : kNoMate;
}

std::uint8_t FindMateWithQueenMateSquares(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    TSearchState& state = node.m_pSearchData->m_State;
    // Targets not chosen yet: with every Black pawn frozen choose them here and start at the
    // first (the repetition below takes the others); otherwise one round without a target.
    if (td.m_ucQueenMateState != 0 && AreBlackPawnsFrozen(node)) {
        const std::uint32_t uPacked = PackSingleQueenMateSquares(node);
        if (uPacked == 255) {
            ResetTargets(node);
            return kNoMate;
        }
        for (int i = 0; i < 4; ++i) td.m_aucQueenMateSquares[std::size_t(i)] = std::uint8_t(uPacked >> (8 * i));
        // The flag has to be cleared before the call below, or the same branch would be entered
        // again without end.
        td.m_ucQueenMateState = 0;
        td.m_ucQueenMateIndex = 0;
        const std::uint8_t r = FindMateWithQueenMateSquares(node);
        ResetTargets(node);
        return r;
    }
    if (node.m_nMoves <= 1) {
        if (node.m_pProblem) {
            node.m_pProblem->Run().m_nNodeCounter.fetch_add(1, std::memory_order_relaxed);
            node.m_pProblem->Run().m_nAnalysisCounter.fetch_add(1, std::memory_order_relaxed);
        }
        return IsWhiteMateInOne(node) ? kMate : kNoMate;
    }
    if (node.m_nWhiteQueens == 0 && node.m_nWhitePawns == 0) return kDoubtful;
    if (node.m_nMoves % 16 == 9) {
        if (const TProgressLineCallback fn = ProgressLineCallback.load(std::memory_order_acquire)) {
            fn(&node, nullptr);
            td.m_nLastProgressTick = platform::GetTickCount64();
        }
    }
    const bool bFirstOnly = node.m_pProblem && (node.m_pProblem->m_nEngineMode & ENGINE_ONE_SOLUTION) &&
                            !(node.m_pProblem->m_nEngineMode & ENGINE_ALL_SOLUTIONS);
    // From here on every way out goes through Restore, because the loop overwrites both values for
    // each target.
    const std::uint8_t ucIndexIn = td.m_ucQueenMateIndex;
    const std::uint32_t uParamsIn = node.HeurParams;
    auto Restore = [&] {
        td.m_ucQueenMateIndex = ucIndexIn;
        node.HeurParams = uParamsIn;
    };
    auto IsRootMate = [&state](const TMove& m) {
        return std::any_of(state.m_RootMates.m_moves.begin(), state.m_RootMates.m_moves.end(),
                           [&m](const TMove& x) { return IsSameMove(x, m); });
    };
    bool bDoubtful = false;
    // Starts at the caller's index and ends after the fourth entry or before the first empty one.
    // With no target chosen, it runs one round only.
    for (int k = ucIndexIn & 3;; ++k) {
        // The inner nodes read the target from the thread's index; the register keys carry it.
        td.m_ucQueenMateIndex = std::uint8_t(k);
        node.HeurParams = ComputeHeurParams(node);
        TMove aMoves[kMaxMovesPerNode];
        int n = 0;
        if (const int q = FindWhiteQueen(node); q >= 0)
            n = GenerateWhiteManMoves(node, q, aMoves);
        else
            n = GenerateWhiteMoveList(node, aMoves);
        // A king already on the target mated at once is found by the move loop itself, with
        // its move: only the order is taken here.
        (void)OrderSingleQueenMateWhiteMoves(node, n, aMoves, CurrentTarget(td));
        for (int i = 0; i < n; ++i) {
            if (IsRootMate(aMoves[i])) continue;
            if (PollRunStop(node)) {
                Restore();
                return kNoMate;
            }
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            if (MakeWhiteMove(child, m) == 0) continue;
            const std::uint8_t r = ProbeSingleQueenMateBlack(child);
            if (td.m_bSearchInterrupted) {
                Restore();
                return kNoMate;
            }
            if (r == kMate) {
                StoreShortSearchResult(node, node.m_nMoves, true);
                AddMoveIfAbsent(state.m_RootMates, aMoves[i]);
                if (bFirstOnly) {
                    Restore();
                    return kMate;
                }
            } else if (r == kDoubtful) {
                bDoubtful = true;
            }
        }
        // Targets fill the array from the front, so a 255 in the next entry ends the list.
        if (td.m_ucQueenMateState != 0 || k >= 3 || td.m_aucQueenMateSquares[std::size_t(k + 1)] == 255) break;
    }
    Restore();
    // The list may already have held moves when this was called; they too make the answer a mate.
    if (!state.m_RootMates.m_moves.empty()) return kMate;
    return bDoubtful ? kDoubtful : kNoMate;
}

std::uint8_t ProbeSingleQueenMate(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    // The precalculated tables: their verdict holds for the whole position (they give none where
    // castling or en passant is open). Not at the root, whose mating moves are wanted, and not in
    // a run of the best defence.
    if (node.m_pParent && !node.IsSearchRoot() && TableProbesEnabled(node) &&
        !(node.m_pProblem && node.m_pProblem->m_bDefenceRun)) {
        // Any answer other than 1 or 0 leaves the position to the search below.
        const int v = ProbeTablesForWhite(node, node.m_nMoves);
        if (v == 1) return kMate;
        if (v == 0) {
            // A quicker-mate probe accepts a mate a few moves longer.
            if (td.m_nQuickerMateNesting && td.m_nQuickerMateExtraMoves > 0 &&
                ProbeTablesForWhite(node, node.m_nMoves + 2 * td.m_nQuickerMateExtraMoves) == 1) {
                td.m_bQuickerMateLonger = 1;
                return kMate;
            }
            return kNoMate;
        }
    }
    // Choosing the targets: with every Black pawn frozen, try each packed square in turn.
    if (td.m_ucQueenMateState != 0) {
        if (node.m_pParent) {
            const int nLast = node.m_lastMove.m_to & 63;
            const std::uint8_t c = node.m_board[nLast];
            // Before a target is chosen, a Black piece on the arrival square of the last move ends
            // the line. This also catches a pawn that has just promoted.
            if (c == BLACK_QUEEN || c == BLACK_ROOK || c == BLACK_BISHOP || c == BLACK_KNIGHT) return kNoMate;
        }
        if (AreBlackPawnsFrozen(node)) {
            const std::uint32_t uPacked = PackSingleQueenMateSquares(node);
            if (uPacked == 255) {
                ResetTargets(node);
                return kNoMate;
            }
            for (int i = 0; i < 4; ++i) td.m_aucQueenMateSquares[std::size_t(i)] = std::uint8_t(uPacked >> (8 * i));
            // Clearing the flag lets the recursive calls on this same node pass over this block
            // and search with the target at the index set in the loop.
            td.m_ucQueenMateState = 0;
            bool bDoubtful = false;
            for (int i = 0; i < 4 && td.m_aucQueenMateSquares[std::size_t(i)] != 255; ++i) {
                td.m_ucQueenMateIndex = std::uint8_t(i);
                node.HeurParams = ComputeHeurParams(node);
                const std::uint8_t r = ProbeSingleQueenMate(node);
                if (r == kMate) {
                    ResetTargets(node);
                    return kMate;
                }
                if (r == kDoubtful) bDoubtful = true;
                if (td.m_bSearchInterrupted) break;
            }
            // Also reached when a stop breaks the loop; the value returned then means nothing, and
            // the caller sees the interrupted flag.
            ResetTargets(node);
            return bDoubtful ? kDoubtful : kNoMate;
        }
    }
    // The register.
    if (!node.IsSearchRoot() && node.m_nMoves > 2) {
        const int r = LookUpShortSearchResult(node, node.m_nMoves);
        if (r == 1) return kMate;
        if (r == 0) return kNoMate;
    }
    if (node.m_nMoves <= 1) {
        if (node.m_pProblem) {
            node.m_pProblem->Run().m_nNodeCounter.fetch_add(1, std::memory_order_relaxed);
            node.m_pProblem->Run().m_nAnalysisCounter.fetch_add(1, std::memory_order_relaxed);
        }
        return IsWhiteMateInOne(node) ? kMate : kNoMate;
    }
    if (node.m_nWhiteQueens == 0 && node.m_nWhitePawns == 0) return kDoubtful;
    if (node.m_nMoves % 16 == 9) {
        if (const TProgressLineCallback fn = ProgressLineCallback.load(std::memory_order_acquire)) {
            fn(&node, nullptr);
            td.m_nLastProgressTick = platform::GetTickCount64();
        }
    }

    TMove aMoves[kMaxMovesPerNode];
    int n = 0;
    if (const int q = FindWhiteQueen(node); q >= 0)
        n = GenerateWhiteManMoves(node, q, aMoves);
    else
        n = GenerateWhiteMoveList(node, aMoves);
    const std::uint8_t t = CurrentTarget(td);
    // The king already stands on the target and is mated at once, so no move needs to be searched.
    if (OrderSingleQueenMateWhiteMoves(node, n, aMoves, t)) return kMate;

    bool bDoubtful = false;
    for (int i = 0; i < n; ++i) {
        if (PollRunStop(node)) return kNoMate;
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        const std::uint8_t r = ProbeSingleQueenMateBlack(child);
        // This test must come before the verdict is used: a stop deeper down comes back as no
        // mate, and going on could store that as a real result.
        if (td.m_bSearchInterrupted) return kNoMate;
        if (r == kMate) {
            StoreShortSearchResult(node, node.m_nMoves, true);
            if (node.IsSearchRoot()) AddMoveIfAbsent(node.m_pSearchData->m_State.m_RootMates, aMoves[i]);
            return kMate;
        }
        if (r == kDoubtful) bDoubtful = true;
    }
    // One doubtful move is enough to withhold the no-mate verdict, and nothing is stored.
    if (bDoubtful) return kDoubtful;
    // Only queen moves were tried: "no mate" is the heuristic's own verdict and is stored only
    // under its key, never as a plain answer.
    if (node.Heur & SH_SINGLEQUEENMATE) StoreShortSearchResult(node, node.m_nMoves, false);
    return kNoMate;
}

}  // namespace tarnwick
