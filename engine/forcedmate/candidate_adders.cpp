/*
 * Appends White moves to a caller's list when they keep up the pressure a forced mate needs:
 * checks, moves that leave Black one reply, captures near the Black king and moves that carry a
 * mate threat. The usual path is to generate candidates, drop those already listed, make each on
 * the node's child slot and ask a probe about the result. The next trial reuses that slot, so a
 * child must be judged before another move is tried from the same node. Adders take the current
 * count and return the new one, stopping when a write leaves it unchanged.
 */
#include "engine/forcedmate/candidate_adders.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "engine/forcedmate/threat_probes.h"
#include "engine/search/node/capture_tests.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/node/white_moves_to_square.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/search_thread_data.h"
#include "engine/state/run_poll.h"

namespace tarnwick {

namespace {

// The trial of one White move on the node's child slot; null when make-move refuses it.
TChessboard* TryWhiteMove(TChessboard& node, const TMove& candidate) {
    // The move is made from a local copy, so the caller's candidate stays as it was listed. The
    // returned pointer is the node's own child slot and holds this trial only until the next one
    // from the same node.
    TChessboard& child = PrepareChild(node);
    TMove move = candidate;
    if (!MakeWhiteMove(child, move)) return nullptr;
    return &child;
}

// The threat tests of one candidate search three and four White moves deep, and a node may have
// forty candidates: the stop is read before each one. A stopped thread (marked interrupted by
// the poll) leaves with the moves listed so far; its node's answer is no verdict.
[[nodiscard]] bool IsStopped(const TChessboard& node) noexcept { return node.m_pSearchData && PollRunStop(node); }

// Writes move at pList[n] when there is room: the new count, or n when the list is full.
[[nodiscard]] std::uint8_t Put(TMove* pList, std::uint8_t n, std::size_t nCapacity, const TMove& move) noexcept {
    // The count is a byte: at 255 one more entry would wrap it to 0, so the list counts as full
    // there even if the capacity is larger. Callers recognise a full list by getting the same n
    // back.
    if (n >= nCapacity || n >= 255) return n;
    pList[n] = move;
    return std::uint8_t(n + 1);
}

// The two probes of a threat level: the general one and the one for a clean capture.
template <int ThreatLevel>
bool GeneralThreat(TChessboard& child) {
    // The last branch takes whatever level is not named above it; the static_assert in
    // AddForcingWhiteMoves leaves only level 9 for it.
    if constexpr (ThreatLevel == 1) return ThreatensMateInThree(child);
    else if constexpr (ThreatLevel == 3) return ThreatensMateInOne(child);
    else if constexpr (ThreatLevel == 4) return ThreatensMateInTwoByCheck(child);
    else if constexpr (ThreatLevel == 5) return ThreatensMateInTwo(child);
    else if constexpr (ThreatLevel == 7) return ThreatensPlainMate(child);
    else if constexpr (ThreatLevel == 8) return ThreatensMate(child);
    else return ThreatensQuickerMate(child);
}
template <int ThreatLevel>
bool CleanCaptureThreat(TChessboard& child) {
    // A clean capture gets a different probe from other moves at the same level: at level 3 it may
    // threaten mate in two where the general probe asks for mate in one. Levels 1, 7, 8 and 9
    // share the last branch.
    if constexpr (ThreatLevel == 3) return ThreatensMateInTwo(child);
    else if constexpr (ThreatLevel == 4) return ThreatensMateInThree(child);
    else if constexpr (ThreatLevel == 5) return ThreatensPlainMate(child);
    else return ThreatensMate(child);
}

// The threat probe of the advancing-pawn test at a pass level.
template <int ThreatLevel>
bool PawnLevelThreat(TChessboard& child) {
    // Unlike the general probe, this one has a branch of its own for level 6, which the pawn adder
    // is instantiated with.
    if constexpr (ThreatLevel == 3) return ThreatensMateInOne(child);
    else if constexpr (ThreatLevel == 4) return ThreatensMateInTwoByCheck(child);
    else if constexpr (ThreatLevel == 5) return ThreatensMateInTwo(child);
    else if constexpr (ThreatLevel == 6) return ThreatensMateInThree(child);
    else if constexpr (ThreatLevel == 7) return ThreatensPlainMate(child);
    else if constexpr (ThreatLevel == 8) return ThreatensMate(child);
    else return ThreatensQuickerMate(child);
}

// Mate in one, two or three by the plies left, a mate longer than three moves never looked for.
bool ShortMate(TChessboard& pos) {
    // Mate in one is tried whatever the plies left. After that, 2 or 3 plies allow mate in two and
    // 4 or 5 allow mate in three.
    if (IsWhiteMateInOne(pos)) return true;
    const int p = pos.m_nMoves;
    if (p <= 1) return false;
    if (p <= 3) return IsMateInTwo(pos);
    if (p <= 5) return IsMateInThree(pos);
    // With more than 5 plies left, say 9, the position is copied to a stack slot and the copy is
    // limited to 5. The limit goes on the copy because the caller still searches pos at its full
    // depth afterwards. This path needs m_pSearchData to be set.
    TChessboard& capped = pos.m_pSearchData->StackNode(pos.m_nMoves);
    capped = pos;
    capped.m_nMoves = 5;
    capped.m_pParent = pos.m_pParent;
    return IsMateInThree(capped);
}

// The shared frame of the mate-threat adders: candidates of the White men that pass bWanted,
// tested on the child by bAccept; bListed compares with the entries present on entry.
template <bool bFirstOnly, typename FGen, typename FAccept>
std::uint8_t ThreatAdder(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity, bool bListed,
                         FGen&& generate, FAccept&& accept) {
    // With one ply left there is no room for a Black reply and a mating move after this one, so
    // the list is returned as it came.
    if (node.m_nMoves <= 1) return nCount;
    const std::uint8_t nEntry = nCount;
    std::uint8_t n = nCount;
    for (int sq = 0; sq < 64; ++sq) {
        TMove aMoves[kMaxMovesPerNode];
        const int k = generate(sq, aMoves);
        for (int i = 0; i < k; ++i) {
            // Only the nEntry entries present at the start are compared; moves added by this run
            // are not searched again.
            if (bListed && IsMoveListed(pList, nEntry, aMoves[i])) continue;
            TChessboard* pChild = TryWhiteMove(node, aMoves[i]);
            // The generator sees the node before the move and accept sees the child after it. A
            // refused move gives a null child, so that test must stand first.
            if (!pChild || !accept(*pChild, aMoves[i])) continue;
            const std::uint8_t nNew = Put(pList, n, nCapacity, aMoves[i]);
            if (nNew == n) return n;  // full
            n = nNew;
            if constexpr (bFirstOnly) return n;
        }
    }
    return n;
}

}  // namespace

// A candidate is admitted by the first test it passes: it gives check, or with bVerify it leaves
// Black exactly one legal move, or its threat probe succeeds. The probes come last, so checks
// never pay for them. With bFirstOnly the first admitted move ends the search.
template <int ThreatLevel, bool bVerify, bool bFirstOnly>
std::uint8_t AddForcingWhiteMoves(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    static_assert(ThreatLevel == 1 || ThreatLevel == 3 || ThreatLevel == 4 || ThreatLevel == 5 || ThreatLevel == 7 ||
                  ThreatLevel == 8 || ThreatLevel == 9);
    TMove aCandidates[kMaxMovesPerNode];
    const int nCandidates = GenerateWhiteMoveList(node, aCandidates);
    if (nCandidates == 0) return nCount;
    const std::uint8_t nEntry = nCount;
    std::uint8_t n = nCount;
    // Whether White could take a Black queen in the node: asked once, when needed.
    int nQueenTakeable = -1;
    for (int i = 0; i < nCandidates; ++i) {
        if (IsStopped(node)) return n;
        const TMove& cand = aCandidates[i];
        if (nEntry > 0 && IsMoveListed(pList, nEntry, cand)) continue;
        // Read from the node, where the taken man still stands. An en passant capture lands on an
        // empty square, so it reads as no capture here and goes to the general probe.
        const std::uint8_t ucCaptured = node.m_board[cand.m_to];
        TChessboard& child = PrepareChild(node);
        TMove made = cand;
        if (!MakeWhiteMove(child, made)) continue;
        bool bAccept = child.IsBlackInCheck();
        if (!bAccept && bVerify) bAccept = HasBlackExactlyOneLegalMove(child);
        // The battery-capture step (a capture that opens a White line piece onto the Black king),
        // the officer-capture step (it asks whether the taken man was immobile) and the squeeze
        // step (it asks for Black's safe moves) need tests of the node-test and trial families
        // that are not there yet; without them those candidates are admitted only by the steps
        // above or by a threat (fewer candidates, never a wrong one).
        if (!bAccept) {
            // A capture starts as clean only if White has a queen or rook and Black has at most
            // four officers. It loses that status if White could have taken a queen instead, or if
            // Black can recapture.
            bool bClean = ucCaptured != 0 && !made.IsPass() &&
                          (node.m_nWhiteQueens + node.m_nWhiteRooks) > 0 && BlackOfficers(node) <= 4;
            // Taking a man worth 3 or less is not clean when a Black queen could be taken in the
            // same node. The answer depends on the node alone, so -1 means not yet asked, and 0 or
            // 1 is kept for the remaining candidates.
            if (bClean && PieceValue(ucCaptured) <= 3 && node.m_nBlackQueens != 0) {
                if (nQueenTakeable < 0) {
                    nQueenTakeable = 0;
                    for (int sq = 0; sq < 64 && nQueenTakeable == 0; ++sq)
                        if (node.m_board[sq] == BLACK_QUEEN && CanWhiteTakeQueenOn(node, sq)) nQueenTakeable = 1;
                }
                if (nQueenTakeable == 1) bClean = false;
            }
            if (bClean && CanBlackRecaptureOn(child, cand.m_to)) bClean = false;
            bAccept = bClean ? CleanCaptureThreat<ThreatLevel>(child) : GeneralThreat<ThreatLevel>(child);
        }
        if (!bAccept) continue;
        const std::uint8_t nNew = Put(pList, n, nCapacity, made);
        if (nNew == n) return n;
        n = nNew;
        if constexpr (bFirstOnly) return n;
    }
    return n;
}

// The template bodies live in this source file, so other units can link only to the instantiations
// named here. A new level needs its own line as well as a place in the static_assert.
#define TARNWICK_FORCING(L)                                                                              \
    template std::uint8_t AddForcingWhiteMoves<L, false, false>(TChessboard&, std::uint8_t, TMove*, std::size_t); \
    template std::uint8_t AddForcingWhiteMoves<L, true, false>(TChessboard&, std::uint8_t, TMove*, std::size_t);  \
    template std::uint8_t AddForcingWhiteMoves<L, false, true>(TChessboard&, std::uint8_t, TMove*, std::size_t);  \
    template std::uint8_t AddForcingWhiteMoves<L, true, true>(TChessboard&, std::uint8_t, TMove*, std::size_t);
TARNWICK_FORCING(1)
TARNWICK_FORCING(3)
TARNWICK_FORCING(4)
TARNWICK_FORCING(5)
TARNWICK_FORCING(7)
TARNWICK_FORCING(8)
TARNWICK_FORCING(9)
#undef TARNWICK_FORCING

bool HasBlackSingleEscape(TChessboard& node, TMove* pOut) {
    // A reply counts as an escape when neither a short mate nor a forcing line is found against
    // it. A second escape ends the search at once. No escape at all also gives false, so a true
    // result means exactly one.
    TMove aReplies[kMaxMovesPerNode];
    const int nReplies = GenerateBlackReplyList(node, aReplies);
    int nEscapes = 0;
    for (int i = 0; i < nReplies; ++i) {
        TChessboard& pos = PrepareChild(node);
        TMove reply = aReplies[i];
        const std::int8_t r = MakeBlackMove(pos, reply, 0);
        if (r == MAKE_REFUSED) continue;
        // A hopeless result ends the whole test with false, while a refused move is just not a
        // legal reply and is passed over.
        if (r == MAKE_HOPELESS) return false;
        if (ShortMate(pos) || FindForcingMateLine(pos)) continue;
        if (++nEscapes > 1) return false;
        // Written at the first escape, before it is known whether a second exists, so the caller
        // may use pOut only when the result is true.
        if (pOut) *pOut = aReplies[i];
    }
    return nEscapes == 1;
}

// Admission needs both conditions: Black has a single escape from the move, and the move threatens
// mate. The entry stored is the last move recorded in the remade child.
std::uint8_t AddSingleEscapeMoves(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    TMove aCandidates[kMaxMovesPerNode];
    const int nCandidates = GenerateWhiteMoveList(node, aCandidates);
    const std::uint8_t nEntry = nCount;
    std::uint8_t n = nCount;
    for (int i = 0; i < nCandidates; ++i) {
        if (IsStopped(node)) return n;
        if (IsMoveListed(pList, nEntry, aCandidates[i])) continue;
        TChessboard* pChild = TryWhiteMove(node, aCandidates[i]);
        if (!pChild) continue;
        // The squeeze test that could also admit a move needs Black's safe-move test; without
        // it only the single-escape threat admits.
        TMove escape{};
        if (!HasBlackSingleEscape(*pChild, &escape)) continue;
        // The escape tests used the slots below the child; make the move again for the threat.
        pChild = TryWhiteMove(node, aCandidates[i]);
        if (!pChild || !ThreatensMate(*pChild)) continue;
        const std::uint8_t nNew = Put(pList, n, nCapacity, pChild->m_lastMove);
        if (nNew == n) return n;
        n = nNew;
    }
    return n;
}

template <bool bFirstOnly>
std::uint8_t AddMateThreatCaptures(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    return ThreatAdder<bFirstOnly>(
        node, nCount, pList, nCapacity, true,
        [&](int sq, TMove* p) { return IsWhiteMan(node.m_board[sq]) ? int(GenerateWhitePieceCaptures(node, sq, p)) : 0; },
        [](TChessboard& child, const TMove& m) {
            // Checking captures are left out. A piece landing where Black can take it is left out
            // too, but a pawn is exempt; a capture that promotes is tested as a piece, because the
            // child's board already holds the new man.
            if (child.IsBlackInCheck()) return false;
            if (child.m_board[m.m_to] != WHITE_PAWN && IsAttackedByBlack(child, m.m_to & 7, m.m_to >> 3)) return false;
            return ThreatensMateInOne(child);
        });
}

// Keeps pawn moves that land on an empty square, which includes pushes, promotions by a push and
// en passant. There is no test for check or for the pawn being taken; the mate-in-one probe alone
// decides.
template <bool bFirstOnly>
std::uint8_t AddMateThreatPawnMoves(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    return ThreatAdder<bFirstOnly>(
        node, nCount, pList, nCapacity, true,
        [&](int sq, TMove* p) {
            if (node.m_board[sq] != WHITE_PAWN) return 0;
            TMove a[kMaxMovesPerNode];
            const int k = GenerateWhiteManMoves(node, sq, a);
            int n = 0;
            for (int i = 0; i < k; ++i)
                if (node.m_board[a[i].m_to] == 0) p[n++] = a[i];
            return n;
        },
        [](TChessboard& child, const TMove&) { return ThreatensMateInOne(child); });
}

template <bool bFirstOnly>
std::uint8_t AddMateThreatBishopMoves(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    // The false argument turns off the comparison with the list, so a bishop move already present
    // can be written a second time.
    return ThreatAdder<bFirstOnly>(
        node, nCount, pList, nCapacity, false,
        [&](int sq, TMove* p) {
            if (node.m_board[sq] != WHITE_BISHOP) return 0;
            TMove a[kMaxMovesPerNode];
            const int k = GenerateWhiteManMoves(node, sq, a);
            int n = 0;
            for (int i = 0; i < k; ++i)
                if (node.m_board[a[i].m_to] == 0) p[n++] = a[i];
            return n;
        },
        [](TChessboard& child, const TMove& m) {
            if (child.IsBlackInCheck()) return false;
            if (IsAttackedByBlack(child, m.m_to & 7, m.m_to >> 3)) return false;
            return ThreatensMateInOne(child);
        });
}

template <bool bFirstOnly>
std::uint8_t AddQueenOrCheckerCaptures(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    // The checker's square, or -1 when there is no check or the check field holds no square, as in
    // double check. With -1 only captures of a queen pass the filter below.
    const int nChecker = node.IsWhiteInCheck() && node.m_cWhiteKingCheck < 64 ? node.m_cWhiteKingCheck : -1;
    return ThreatAdder<bFirstOnly>(
        node, nCount, pList, nCapacity, true,
        [&](int sq, TMove* p) {
            if (!IsWhiteMan(node.m_board[sq])) return 0;
            TMove a[kMaxMovesPerNode];
            const int k = GenerateWhitePieceCaptures(node, sq, a);
            int n = 0;
            for (int i = 0; i < k; ++i)
                if (node.m_board[a[i].m_to] == BLACK_QUEEN || a[i].m_to == nChecker) p[n++] = a[i];
            return n;
        },
        [](TChessboard& child, const TMove&) { return !child.IsBlackInCheck(); });
}

template std::uint8_t AddMateThreatCaptures<false>(TChessboard&, std::uint8_t, TMove*, std::size_t);
template std::uint8_t AddMateThreatCaptures<true>(TChessboard&, std::uint8_t, TMove*, std::size_t);
template std::uint8_t AddMateThreatPawnMoves<false>(TChessboard&, std::uint8_t, TMove*, std::size_t);
template std::uint8_t AddMateThreatPawnMoves<true>(TChessboard&, std::uint8_t, TMove*, std::size_t);
template std::uint8_t AddMateThreatBishopMoves<false>(TChessboard&, std::uint8_t, TMove*, std::size_t);
template std::uint8_t AddMateThreatBishopMoves<true>(TChessboard&, std::uint8_t, TMove*, std::size_t);
template std::uint8_t AddQueenOrCheckerCaptures<false>(TChessboard&, std::uint8_t, TMove*, std::size_t);
template std::uint8_t AddQueenOrCheckerCaptures<true>(TChessboard&, std::uint8_t, TMove*, std::size_t);

// Tells whether the Black man on (f, r) stands in, or can move in one step to, the three-by-three
// block around its king. It is a geometric test: it does not ask whether the landing square is
// free or the man is pinned.
bool CanBlackPieceReachKingZone(const TChessboard& node, int f, int r) noexcept {
    const std::uint8_t c = node.m_board[f + 8 * r];
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    // A knight three files and two ranks away lands one file and one rank from the king, inside
    // the block. At three and three no knight step is enough.
    if (c == BLACK_KNIGHT) return std::max(df, dr) <= 3 && std::min(df, dr) <= 2;
    if (c & 0x08) {
        if (df <= 1 && dr <= 1) return true;
        if (df <= 1) {
            const int s = kr > r ? 1 : -1;
            for (int y = r + s; y >= 0 && y < 8; y += s) {
                // The block is tested before the square's occupant, so a man on the block's edge
                // does not hide it. With the king on g8 and a rook on f4, f5 and f6 must be empty
                // but f7 need not be.
                if (std::abs(y - kr) <= 1) return true;
                // Leaves only the loop, not the function, so a man that also moves diagonally
                // still gets the diagonal test below.
                if (node.m_board[f + 8 * y] != 0) break;
            }
        } else if (dr <= 1) {
            const int s = kf > f ? 1 : -1;
            for (int x = f + s; x >= 0 && x < 8; x += s) {
                if (std::abs(x - kf) <= 1) return true;
                if (node.m_board[x + 8 * r] != 0) break;
            }
        }
    }
    if (c & 0x04) {
        // On the king's own file or rank, two squares away is the limit: from e6 a diagonal step
        // reaches d7 or f7 beside a king on e8. One step is enough, so no blocker can matter.
        if (f == kf) return dr <= 2;
        if (r == kr) return df <= 2;
        const int sf = kf > f ? 1 : -1, sr = kr > r ? 1 : -1;
        // Only the diagonal heading towards the king on both axes is walked.
        for (int x = f + sf, y = r + sr; x >= 0 && x < 8 && y >= 0 && y < 8; x += sf, y += sr) {
            if (std::abs(x - kf) <= 1 && std::abs(y - kr) <= 1) return true;
            if (node.m_board[x + 8 * y] != 0) return false;
        }
    }
    return false;
}

// Scans up to three squares around the Black king for men that can reach its zone and that Black
// does not defend, then lists White's pawn captures of them.
std::uint8_t AddPawnCapturesOfKingDefenders(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    std::uint8_t n = nCount;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            const int f = kf + dx, r = kr + dy;
            if ((dx == 0 && dy == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int sq = f + 8 * r;
            const std::uint8_t c = node.m_board[sq];
            // Men with the bit that marks line movement in the test above count up to three
            // squares from the king; the others only up to two.
            const bool bHeavy = IsBlackMan(c) && (c & 0x88) == 0x88;
            const bool bMinor = IsBlackMan(c) && c >= 0x84 && std::abs(dx) <= 2 && std::abs(dy) <= 2;
            if (!bHeavy && !bMinor) continue;
            // A man Black has just moved there is treated more strictly: at least 5 plies must
            // remain, and the capture must also threaten mate in three.
            const bool bRecent = node.m_pParent && node.m_lastMove.m_to == sq && !node.m_lastMove.IsPass();
            if (bRecent && node.m_nMoves < 5) continue;
            if (!CanBlackPieceReachKingZone(node, f, r)) continue;
            if (IsAttackedByBlack(node, f, r)) continue;
            // At most two pawns can capture on one square, each with at most four promotions, so 8
            // entries are the most needed.
            TMove aMoves[16];
            const int k = GenerateWhitePawnMovesOntoSquare(node, sq, aMoves);
            for (int i = 0; i < k; ++i) {
                if (bRecent) {
                    TChessboard* pChild = TryWhiteMove(node, aMoves[i]);
                    if (!pChild || !ThreatensMateInThree(*pChild)) continue;
                }
                if (IsMoveListed(pList, n, aMoves[i])) continue;
                const std::uint8_t nNew = Put(pList, n, nCapacity, aMoves[i]);
                if (nNew == n) return n;
                n = nNew;
            }
        }
    }
    return n;
}

std::uint8_t AddPawnCapturesOfLoneQueen(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    // Applies only when the queen is Black's one remaining heavy piece. The captures are listed
    // without being tried on the child slot, so no threat is asked of them.
    if (node.m_nBlackQueens != 1 || node.m_nBlackRooks != 0) return nCount;
    int nQueen = -1;
    for (int sq = 0; sq < 64 && nQueen < 0; ++sq)
        if (node.m_board[sq] == BLACK_QUEEN) nQueen = sq;
    if (nQueen < 0) return nCount;
    TMove aMoves[16];
    const int k = GenerateWhitePawnMovesOntoSquare(node, nQueen, aMoves);
    std::uint8_t n = nCount;
    for (int i = 0; i < k; ++i) {
        if (IsMoveListed(pList, nCount, aMoves[i])) continue;
        const std::uint8_t nNew = Put(pList, n, nCapacity, aMoves[i]);
        if (nNew == n) return n;
        n = nNew;
    }
    return n;
}

// True when White has, after each legal Black reply, at least one move that passes the level's
// probe. One reply without such a move settles it as false. If Black has no legal reply, nothing
// speaks against the move and the result is true.
template <int ThreatLevel>
bool AllBlackRepliesAllowThreat(TChessboard& node) {
    if (node.m_nMoves <= 2) return false;
    TMove aReplies[kMaxMovesPerNode];
    const int nReplies = GenerateBlackReplyList(node, aReplies);
    for (int i = 0; i < nReplies; ++i) {
        TChessboard& pos = PrepareChild(node);
        TMove reply = aReplies[i];
        const std::int8_t r = MakeBlackMove(pos, reply, 0);
        if (r == MAKE_REFUSED) continue;
        if (r == MAKE_HOPELESS) return false;
        TMove aWhite[kMaxMovesPerNode];
        const int nWhite = GenerateWhiteMoveList(pos, aWhite);
        bool bThreat = false;
        for (int j = 0; j < nWhite && !bThreat; ++j) {
            // The White move is tried on pos's child, one slot below the reply, so the reply's
            // position stays intact while White's moves are run through.
            TChessboard* pChild = TryWhiteMove(pos, aWhite[j]);
            bThreat = pChild && PawnLevelThreat<ThreatLevel>(*pChild);
        }
        if (!bThreat) return false;
    }
    return true;
}

template <int ThreatLevel>
std::uint8_t AddAdvancingPawnMoves(TChessboard& node, std::uint8_t nCount, TMove* pList, std::size_t nCapacity) {
    static_assert(ThreatLevel >= 3 && ThreatLevel <= 9);
    if (node.m_nMoves <= 3) return nCount;
    // Eight pawns with a push and two captures each make 24 entries at most.
    TMove aMoves[24];
    int nMoves = 0;
    const int wf = node.m_cWhiteKingFile, wr = node.m_cWhiteKingRank;
    // Squares 40 to 55 are the sixth and seventh ranks.
    for (int sq = 40; sq < 56; ++sq) {
        if (node.m_board[sq] != WHITE_PAWN) continue;
        const int f = sq & 7, r = sq >> 3;
        const bool bPinned = IsPinnedToWhiteKing(node, f, r);
        auto Consider = [&](int nTo, int nDir) {
            if (bPinned) {
                // Only a move that stays on the line through the White king.
                const bool bOnLine = nDir == 0 ? wf == f : (wf - f) == nDir * (wr - r);
                if (!bOnLine) return;
            }
            // From the seventh rank the pawn promotes at once and is entered with one promotion
            // kind. It must leave here, since nTo + 8 would be off the board.
            if (r == 6) {
                aMoves[nMoves++] = MakeMove(sq, nTo, 12);
                return;
            }
            // A sixth-rank pawn must be able to promote on its next step: going from 43 to 51,
            // square 59 has to be empty and guarded by no Black man other than the king.
            const int nAhead = nTo + 8;
            if (node.m_board[nAhead] != 0) return;
            const std::uint8_t ucPawn = node.m_board[sq];
            // The pawn is lifted so that lines through its square are open for the attack test.
            // The node itself is changed, so the pawn must be back before anything else reads the
            // board.
            node.m_board[sq] = 0;
            const bool bGuarded = IsAttackedByBlackExceptKing(node, nAhead & 7, nAhead >> 3);
            node.m_board[sq] = ucPawn;
            if (!bGuarded) aMoves[nMoves++] = MakeMove(sq, nTo, 0);
        };
        if (node.m_board[sq + 8] == 0) Consider(sq + 8, 0);
        if (f > 0 && IsBlackMan(node.m_board[sq + 7])) Consider(sq + 7, -1);
        if (f < 7 && IsBlackMan(node.m_board[sq + 9])) Consider(sq + 9, 1);
    }
    const std::uint8_t nEntry = nCount;
    std::uint8_t n = nCount;
    for (int i = 0; i < nMoves; ++i) {
        if (IsMoveListed(pList, nEntry, aMoves[i])) continue;
        TChessboard* pChild = TryWhiteMove(node, aMoves[i]);
        if (!pChild || !AllBlackRepliesAllowThreat<ThreatLevel>(*pChild)) continue;
        const std::uint8_t nNew = Put(pList, n, nCapacity, aMoves[i]);
        if (nNew == n) return n;
        n = nNew;
    }
    return n;
}

// Levels 3 to 9 are instantiated without a gap, matching the static_assert above. The reply test
// is exported along with the adder, so other units can call it directly.
#define TARNWICK_PAWNS(L)                                                                                   \
    template bool AllBlackRepliesAllowThreat<L>(TChessboard&);                                              \
    template std::uint8_t AddAdvancingPawnMoves<L>(TChessboard&, std::uint8_t, TMove*, std::size_t);
TARNWICK_PAWNS(3)
TARNWICK_PAWNS(4)
TARNWICK_PAWNS(5)
TARNWICK_PAWNS(6)
TARNWICK_PAWNS(7)
TARNWICK_PAWNS(8)
TARNWICK_PAWNS(9)
#undef TARNWICK_PAWNS

}  // namespace tarnwick
