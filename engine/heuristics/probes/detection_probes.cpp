/*
 * Tries sets of heuristics on a position by asking a short reply probe whether Black finds a
 * defence, and cuts the guarded-square list down to entries that pass. A trial puts its flags,
 * line state and parameters on the node, lets the position choose a depth if none is given, then
 * restores what it changed. Answers go into a per-thread cache keyed by flags and parameters
 * alone, so it has to be reset before another position is probed. The guarded squares live both in
 * the node and in the thread state, so both copies, the count and HeurParams must change together.
 * A few static position tests stand apart from the probes.
 */
#include "engine/heuristics/probes/detection_probes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <type_traits>

#include "core/attackers.h"
#include "core/evasions.h"
#include "core/predicates.h"
#include "core/attacks.h"
#include "core/pins.h"
#include "core/safe_moves.h"
#include "engine/heuristics/positions/black_escapes.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/heuristics/positions/white_king_march.h"
#include "core/heuristic_flags.h"
#include "core/position_tests.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/node_checks.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/search/shortcuts/reply_probe_driver.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

// Asks whether White still mates once a far-advanced Black pawn is taken off the board. The pawn
// must be the only one on Black's last rank before promotion and more than two king steps from its
// king.
bool IsMateWithoutPromotingBlackPawn(TChessboard& node) {
    if (node.m_nMoves <= 13) return false;
    int p = 0;
    while (p < 64 && node.m_board[p] != BLACK_PAWN) ++p;
    if (p == 64 || RankOf(p) != 1 || KingDistance(p, node.BlackKingSquare()) <= 2) return false;
    // The scan above runs upwards from square 0, so p is the lowest pawn and only the rest of its
    // rank needs checking. Pawns on 10 and 13 fail here; pawns on 10 and 37 pass.
    for (int s = p + 1; s < 16; ++s)
        if (node.m_board[s] == BLACK_PAWN) return false;
    // The test runs on a copy: the node keeps its pawn, counters and flags.
    TChessboard copy = node;
    copy.m_board[p] = EMPTY;
    // Lifting the pawn may open a line to the Black king or leave a board the update rejects;
    // neither gets a mate check.
    if (!copy.UpdateFromBoard(false) || copy.IsBlackInCheck()) return false;
    return PlainMateCheck(copy);
}

// True when Black has no safe move and at least three pawns can step forward, each onto a square a
// White bishop attacks and no Black man can retake on. One pawn that breaks the pattern ends the
// test with false.
bool AreBlackPawnPushesCoveredByBishops(TChessboard& node) {
    if (node.m_nMoves < 16 || node.m_nWhiteBishops == 0 || node.m_nBlackPawns < 3) return false;
    if (HasBlackManSafeMove(node)) return false;
    const int K = node.BlackKingSquare();
    // Pinned to the king on a rank or a diagonal (a pin on its own file leaves its push).
    auto pinnedOffFile = [&](int s) { return FileOf(s) != FileOf(K) && IsPinnedToBlackKing(node, FileOf(s), RankOf(s)); };
    int nCovered = 0;
    // Starting at 8 keeps r at 1 or more, so the rank r - 1 read below is always on the board.
    for (int s = 8; s < 64; ++s) {
        if (node.m_board[s] != BLACK_PAWN) continue;
        const int f = FileOf(s), r = RankOf(s);
        // A White man diagonally ahead gives the pawn a capture, so pushes are no longer its only
        // moves. This comes before the blocked and pinned test, so even a blocked pawn can fail
        // the position.
        for (const int df : {-1, 1})
            if (f + df >= 0 && f + df <= 7 && IsWhiteMan(node.m_board[SquareOf(f + df, r - 1)])) return false;
        const int below = s - 8;
        // A blocked or pinned pawn has no push to judge: it neither fails the position nor counts
        // towards the three.
        if (node.m_board[below] != EMPTY || pinnedOffFile(s)) continue;
        bool bFree = false;
        // After the push, a pawn beside the starting square attacks the arrival square and could
        // retake the bishop, unless it is pinned itself.
        for (const int df : {-1, 1})
            if (f + df >= 0 && f + df <= 7 && node.m_board[SquareOf(f + df, r)] == BLACK_PAWN && !pinnedOffFile(SquareOf(f + df, r)))
                bFree = true;
        // The pawn's own square is treated as empty, since the push vacates it and may open a line
        // for a Black piece behind.
        if (!bFree) bFree = CanBlackCaptureWithManRemoved(node, FileOf(below), RankOf(below), s);
        if (!bFree) {
            std::uint8_t aList[kAttackerListCapacity];
            const std::uint8_t n = ListWhiteAttackersNoKing(node, FileOf(below), RankOf(below), aList);
            bool bBishop = false;
            // List entries carry flag bits above the square number, so they are masked before
            // indexing the board.
            for (std::uint8_t i = 0; i < n; ++i) bBishop |= node.m_board[aList[i] & ATTACKER_SQUARE_MASK] == WHITE_BISHOP;
            bFree = !bBishop;
        }
        if (bFree) return false;
        ++nCovered;
    }
    return nCovered > 2;
}

// Looks around the Black king for a square watched by exactly one White man, x-ray attackers
// included, where Black can win that man. The first hit in the fixed order replaces the list's
// contents; without a hit the list is left as it was.
bool FindCapturableSoleGuard(TChessboard& node, TSquareList& list) noexcept {
    static constexpr int kOrder[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    const int K = node.BlackKingSquare();
    // Without a problem attached, the root's move count stands in for the search length.
    const std::uint16_t nPlies = node.m_pProblem ? std::uint16_t(node.m_pProblem->m_nSearchPlies) : node.m_nRootMoves;
    for (const auto& d : kOrder) {
        const int f = FileOf(K) + d[0], r = RankOf(K) + d[1];
        if (f < 0 || f > 7 || r < 0 || r > 7) continue;
        std::uint8_t aWhite[kAttackerListCapacity];
        if (ListWhiteAttackersXray(node, f, r, aWhite) != 1) continue;
        const int s = aWhite[0] & ATTACKER_SQUARE_MASK;
        std::uint8_t aBlack[kAttackerListCapacity];
        const std::uint8_t nBlack = ListBlackAttackersXray(node, FileOf(s), RankOf(s), aBlack);
        int nPlain = 0;
        // Entries below 64 carry no flag bits; only these count as plain attackers.
        for (std::uint8_t i = 0; i < nBlack; ++i) nPlain += aBlack[i] < 64;
        const bool bNext = KingDistance(s, K) == 1;
        const bool bDefended = IsAttackedByWhite(node, FileOf(s), RankOf(s));
        // Next to the king, an undefended guard can be taken by the king itself. A defended one
        // there needs two plain attackers, while a guard farther off needs just one, defended or
        // not.
        const bool bWinnable = (bNext && !bDefended) || (bNext && bDefended && nPlain > 1) || (!bNext && nPlain >= 1);
        if (!bWinnable) continue;
        // A queen that can move away safely is not won, so the search goes on with the next
        // square.
        if (node.m_board[s] == WHITE_QUEEN && HasSafeMove2(node, s, nPlies)) continue;
        list.Clear();
        list.Add(std::uint8_t(s));
        return true;
    }
    return false;
}

namespace {

// The deepest answer known for one pair of flags and parameters; m_bEscaped means that Black found
// a defence, or at least that the probe did not rule one out.
struct TProbeCacheEntry {
    std::uint32_t m_uHeur = 0;
    std::uint32_t m_uParams = 0;
    int m_nDepth = 0;
    bool m_bEscaped = false;
};

// One detection runs on one thread at a time; each thread keeps its own answers, as many as a
// detection asks for (the sets it tries), in room of its own: no allocation, and no destructor
// the C library would register on the thread's first probe with one (its failure deep in a
// search ends the process). A full cache keeps no more answers.
struct TProbeCache {
    std::array<TProbeCacheEntry, 64> m_aEntries{};
    std::size_t m_nCount = 0;
};
thread_local TProbeCache t_probeCache;
static_assert(std::is_trivially_destructible_v<TProbeCache>);

// Depth is not compared here: the caller decides whether the stored answer is deep enough. The
// pointer leads into this thread's cache, and null means the pair is unknown.
[[nodiscard]] TProbeCacheEntry* FindProbeEntry(const TChessboard& node) noexcept {
    for (std::size_t i = 0; i < t_probeCache.m_nCount; ++i) {
        TProbeCacheEntry& e = t_probeCache.m_aEntries[i];
        if (e.m_uHeur == node.Heur && e.m_uParams == node.HeurParams) return &e;
    }
    return nullptr;
}

[[nodiscard]] int WhitePieces(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

// A promoted Black queen is what White must fear: no Black rook or queen can move, and a Black
// pawn on the second rank with its square ahead empty reaches a promotion square White does not
// cover once the pawn is gone.
[[nodiscard]] bool IsBlackPromotionAhead(TChessboard& node) {
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if ((c == BLACK_ROOK || c == BLACK_QUEEN) && BlackManHasLegalMove(node, FileOf(s), RankOf(s))) return false;
    }
    for (int f = 0; f < 8; ++f) {
        const int p = SquareOf(f, 1);
        if (node.m_board[p] != BLACK_PAWN || node.m_board[SquareOf(f, 0)] != EMPTY) continue;
        // The pawn's square is emptied for the test because a White rook behind the pawn on its
        // file covers the promotion square only once the pawn has left.
        if (!IsAttackedByWhiteWithSquareEmptied(node, f, 0, p)) return true;
    }
    return false;
}

}  // namespace

// Dropping the count is enough, as entries beyond it are never read and are overwritten when
// reused. Only the calling thread's cache is cleared.
void ResetDetectionProbeCache() noexcept { t_probeCache.m_nCount = 0; }

// Picks the depth by the first rule that fits, so the order of the tests matters. It reads
// node.Heur and the thread's edge strictness, which must already hold the trial's values. With 26
// moves left, one White rook, no Black officers and eight or more units, the depth is 10 if no
// Black piece escapes mate in one, otherwise 8.
int ChooseHeuristicsProbeDepth(TChessboard& node) {
    const int r = node.m_nMoves;
    const int nWhitePieces = WhitePieces(node);
    const int nBlackPieces = BlackOfficers(node);
    const bool bWhiteHeavy = node.m_nWhiteQueens + node.m_nWhiteRooks > 0;
    // The leading 2 stands for the kings. The two runners needed below are counted together, so
    // two of one colour also qualify.
    const bool bBlackHeavy = node.m_nBlackQueens + node.m_nBlackRooks > 0;
    // Pawns of both sides one step from promotion in a small position: a race, searched short.
    const int nUnits = 2 + nWhitePieces + nBlackPieces + node.m_nWhitePawns + node.m_nBlackPawns;
    if (nUnits < 8) {
        int nRunners = 0;
        for (int f = 0; f < 8; ++f)
            nRunners += (node.m_board[SquareOf(f, 6)] == WHITE_PAWN) + (node.m_board[SquareOf(f, 1)] == BLACK_PAWN);
        if (nRunners >= 2) return r < 25 ? 4 : 6;
    }
    if (r >= 25 && nWhitePieces <= 2 && CountBlackPiecesEscapingMateInOne(node) <= (bWhiteHeavy ? 0 : 1)) return 10;
    // The 1 is White's king: at most two further White men pass, provided Black has no queen or
    // rook.
    if (r > 28 && ((1 + nWhitePieces + node.m_nWhitePawns <= 3 && !bBlackHeavy) ||
                   ((node.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && !bWhiteHeavy && IsBlackPromotionAhead(node))))
        return 10;
    if (r >= 25 && nWhitePieces <= 1 && nBlackPieces == 0) return 8;
    // Few moves left, a White queen or an escaping Black piece keep the probe at 4. It rises to 6
    // only for the strict, not almost-strict, edge with a Black queen present and the kings apart.
    if (r < 23 || node.m_nWhiteQueens > 0 || (nBlackPieces > 0 && HasBlackPieceEscapingMateInOne(node))) {
        if (r > 18 && (node.Heur & SH_KEEPKINGONTHEEDGE) && node.m_pSearchData && ThreadState(node).m_bStrictKingOnEdge &&
            !ThreadState(node).m_bAlmostStrictKingOnEdge &&
            BlackKingHasFlightSquare(node, node.m_cBlackKingFile, node.m_cBlackKingRank) && nWhitePieces <= 2 &&
            node.m_nBlackQueens > 0 && KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) > 2)
            return 6;
        return 4;
    }
    return 6;
}

// True means the probe found no Black defence. False also covers the case where no probe could
// run, so it does not prove an escape.
bool ProbeHeuristicsCached(TChessboard& node, int nDepth) {
    if (!node.m_pSearchData || !ReplyMateProbeWhiteHook()) return false;
    const int nChosen = nDepth > 0 ? nDepth : ChooseHeuristicsProbeDepth(node);
    // A deeper answer serves a shallower question, not the reverse: an entry of depth 6 answers a
    // request for 4, but a request for 8 probes again and overwrites it.
    if (const TProbeCacheEntry* p = FindProbeEntry(node); p && p->m_nDepth >= nChosen) return !p->m_bEscaped;
    const bool bEscaped = ReplyMateProbeDeepening(node, 2, std::uint16_t(nChosen), true) != PROBE_NO_DEFENCE;
    TProbeCacheEntry* p = FindProbeEntry(node);
    if (!p) {
        if (t_probeCache.m_nCount == t_probeCache.m_aEntries.size()) return !bEscaped;
        p = &t_probeCache.m_aEntries[t_probeCache.m_nCount++];
        *p = TProbeCacheEntry{node.Heur, node.HeurParams, 0, false};
    }
    if (p->m_nDepth < nChosen) {
        p->m_nDepth = nChosen;
        p->m_bEscaped = bEscaped;
    }
    return !bEscaped;
}

namespace {

// The probe under Heur = uTrial, the one-colour state off and the problem in safe mode; all put
// back afterwards.
bool ProbeUnder(TChessboard& node, std::uint32_t uTrial, int nDepth) {
    if (!node.m_pSearchData || !ReplyMateProbeWhiteHook()) return false;
    const std::uint32_t uSavedHeur = node.Heur, uSavedParams = node.HeurParams;
    const std::uint8_t ucLineState = node.m_ucLineState;
    node.Heur = uTrial;
    node.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
    // Recomputed only after flags and line state are set, so that the parameters, half of the
    // cache key, belong to the trial.
    node.HeurParams = ComputeHeurParams(node);
    std::uint8_t ucSafeMode = 0;
    if (node.m_pProblem) {
        // The flag belongs to the problem rather than the node, so it is read and written
        // atomically; the old value is put back rather than cleared, in case safe mode was already
        // on.
        std::atomic_ref<std::uint8_t> safe(node.m_pProblem->m_bSafeMode);
        ucSafeMode = safe.load();
        safe.store(1);
    }
    const bool bHeld = ProbeHeuristicsCached(node, nDepth);
    if (node.m_pProblem) std::atomic_ref<std::uint8_t>(node.m_pProblem->m_bSafeMode).store(ucSafeMode);
    node.Heur = uSavedHeur;
    node.m_ucLineState = ucLineState;
    node.HeurParams = uSavedParams;
    return bHeld;
}

}  // namespace

// uHeur replaces the node's flags instead of adding to them. The one flag carried over is
// SH_KEYWHITEFIGURE, when the trial keeps the king on the edge, except at a search root with the
// sweeping rook.
bool ProbeWithHeuristics(TChessboard& node, std::uint32_t uHeur, int nDepth) {
    if (!node.m_pSearchData || !ReplyMateProbeWhiteHook()) return false;
    std::uint32_t uTrial = uHeur;
    if ((uHeur & SH_KEEPKINGONTHEEDGE) && (node.Heur & SH_KEYWHITEFIGURE) &&
        (!node.IsSearchRoot() || !IsSweepingWhiteRookPosition(node)))
        uTrial |= SH_KEYWHITEFIGURE;
    return ProbeUnder(node, uTrial, nDepth);
}

namespace {

// Sets the thread's edge strictness for one probe and puts it back.
class TEdgeStrictness {
public:
    TEdgeStrictness(TChessboard& node, bool bStrict, bool bAlmostStrict) noexcept
        : m_td(ThreadState(node)), m_bStrict(m_td.m_bStrictKingOnEdge), m_bAlmost(m_td.m_bAlmostStrictKingOnEdge) {
        m_td.m_bStrictKingOnEdge = bStrict ? 1 : 0;
        m_td.m_bAlmostStrictKingOnEdge = bAlmostStrict ? 1 : 0;
    }
    ~TEdgeStrictness() {
        m_td.m_bStrictKingOnEdge = m_bStrict;
        m_td.m_bAlmostStrictKingOnEdge = m_bAlmost;
    }
    // A copy would restore the old values a second time, possibly in the middle of another probe.
    TEdgeStrictness(const TEdgeStrictness&) = delete;
    TEdgeStrictness& operator=(const TEdgeStrictness&) = delete;

private:
    // Must stay declared before the saved values: members are initialised in declaration order,
    // and those read through this reference.
    TSearchStatePlain& m_td;
    std::uint8_t m_bStrict, m_bAlmost;
};

}  // namespace

bool ProbeKeepKingOnEdge(TChessboard& node, bool bStrict, bool bAlmostStrict, bool bPromotedQueen) {
    if (!node.m_pSearchData) return false;
    // The guard has to be a named object, so that it lives until the probe in the return statement
    // has finished.
    const TEdgeStrictness strictness(node, bStrict, bAlmostStrict);
    return ProbeWithHeuristics(node, SH_KEEPKINGONTHEEDGE | (bPromotedQueen ? SH_DONTLETPROMOTEDQUEENMOVE : 0u));
}

bool ProbeStrictKeepKingOnEdge(TChessboard& node) {
    if (!node.m_pSearchData) return false;
    const TEdgeStrictness strictness(node, true, true);
    // Calls ProbeUnder directly, so SH_KEYWHITEFIGURE is never added and the depth is fixed at 6.
    return ProbeUnder(node, SH_KEEPKINGONTHEEDGE, 6);
}

// Removes guarded squares whose probe fails or that prove redundant, and returns how many went. An
// nIndex of 255 walks the whole list; any other value judges that entry alone, and one past the
// end removes nothing.
int PruneDLFUSquaresByProbe(TChessboard& node, int nIndex) {
    if (!node.m_pSearchData) return 0;
    TSearchStatePlain& td = ThreadState(node);
    std::uint32_t uProbe = SH_DONTLETFIGUREUNBLOCK;
    // The edge joins the trial only when Black has more than twice White's material and White has
    // at most two officers, none of them a queen or rook. With 6 for White, Black needs at least
    // 13.
    if (BlackMaterial(node) > 2 * WhiteMaterial(node) && (node.Heur & SH_KEEPKINGONTHEEDGE) && td.m_bStrictKingOnEdge &&
        WhiteOfficers(node) <= 2 && node.m_nWhiteQueens + node.m_nWhiteRooks == 0)
        uProbe |= SH_KEEPKINGONTHEEDGE;
    if (td.m_DLFU.m_ucCount == 0) return 0;
    int nRemoved = 0;
    unsigned i = nIndex == 255 ? 0u : unsigned(nIndex);
    // Each entry is probed alone: the list narrowed to it, then put back as it was.
    const auto probeEntry = [&](unsigned nEntry) {
        // A single entry is already alone, so nothing needs narrowing or restoring.
        if (td.m_DLFU.m_ucCount == 1) return ProbeWithHeuristics(node, uProbe);
        std::uint8_t aNode[8];
        std::copy(node.DLFUSquares, node.DLFUSquares + 8, aNode);
        const auto aSquares = td.m_DLFU.m_aucSquares;
        const std::uint8_t ucCount = td.m_DLFU.m_ucCount;
        const std::uint8_t ucSquare = aSquares[nEntry];
        std::fill(node.DLFUSquares, node.DLFUSquares + 8, std::uint8_t(255));
        td.m_DLFU.m_aucSquares.fill(255);
        node.DLFUSquares[0] = ucSquare;
        td.m_DLFU.m_aucSquares[0] = ucSquare;
        td.m_DLFU.m_ucCount = 1;
        node.HeurParams = ComputeHeurParams(node);
        const bool bHeld = ProbeWithHeuristics(node, uProbe);
        std::copy(aNode, aNode + 8, node.DLFUSquares);
        td.m_DLFU.m_aucSquares = aSquares;
        td.m_DLFU.m_ucCount = ucCount;
        // The parameters were computed for the narrowed list and have to match the full one again
        // before the next entry is judged.
        node.HeurParams = ComputeHeurParams(node);
        return bHeld;
    };
    // A lone extra rook the strict edge already holds: the king's free inner neighbours are
    // exactly its flights, so guarding the rook adds nothing.
    const auto isRedundantExtraRook = [&](unsigned nEntry) {
        const std::uint8_t ucSquare = td.m_DLFU.m_aucSquares[nEntry];
        if (ucSquare > 63 || td.m_ExtraDLFU.Size() != 1 || !td.m_ExtraDLFU.Contains(ucSquare) ||
            node.m_board[ucSquare] != BLACK_ROOK || td.m_DLFU.m_ucCount < 2 || td.m_DLFU.m_ucCount != BlackOfficers(node) ||
            !(node.Heur & SH_KEEPKINGONTHEEDGE) || !td.m_bStrictKingOnEdge)
            return false;
        const int K = node.BlackKingSquare();
        // With the king lifted, squares behind it on a White line count as attacked. It stays
        // lifted through the flight count in the return statement, so both numbers are taken on
        // the same board.
        const TTemporaryPieceRemoval lifted(node, K);
        int nFree = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(K) + df, r = RankOf(K) + dr;
                // Border squares are skipped. For a king on square 4 the candidates are 11, 12 and
                // 13: if two are free and the flight count is 2, the rook is redundant; a further
                // flight along the edge makes it 3 and the rook stays.
                if ((df == 0 && dr == 0) || f < 1 || f > 6 || r < 1 || r > 6) continue;
                if (!IsBlackMan(node.m_board[SquareOf(f, r)]) && !IsAttackedByWhite(node, f, r)) ++nFree;
            }
        return nFree == CountBlackKingFlightSquares(node);
    };
    while (i < td.m_DLFU.m_ucCount) {
        if (probeEntry(i) && !isRedundantExtraRook(i)) {
            if (nIndex != 255) break;
            ++i;
            continue;
        }
        // i does not advance after a removal, so the entry that takes over the slot is judged
        // next.
        RemoveDLFUSquare(node, i);
        const unsigned nFreed = td.m_DLFU.m_ucCount;
        // The vacated slot is set to 255 in every array, so no stale square is left beyond the
        // count.
        td.m_DLFU.m_aucSquares[nFreed] = 255;
        td.m_DLFU.m_aucOrigins[nFreed] = 255;
        node.DLFUSquares[nFreed] = 255;
        ++nRemoved;
        // The flag must not outlive the last guarded square.
        if (td.m_DLFU.m_ucCount == 0) node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
        if (nIndex != 255) break;
    }
    node.HeurParams = ComputeHeurParams(node);
    return nRemoved;
}

// Offers every Black officer, never the king, in ascending square order. A result of 255 means the
// square was not added and is not counted.
int AddBlackPiecesToDLFU(TChessboard& node) {
    int nAdded = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if ((c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) && AddDLFUSquare(node, s) != 255)
            ++nAdded;
    }
    return nAdded;
}

int AddBlackPawnsToDLFU(TChessboard& node) {
    int nAdded = 0;
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == BLACK_PAWN && AddDLFUSquare(node, s) != 255) ++nAdded;
    return nAdded;
}

// Takes the two sea-snake squares off the guard list. A given pSquares must point to two squares
// and takes precedence over the thread's own pair, which is used only while SH_SEASNAKE is set;
// with neither, nothing changes.
void RemoveSeaSnakeSquaresFromDLFU(TChessboard& node, const std::uint8_t* pSquares) {
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK) || !node.m_pSearchData) return;
    TSearchStatePlain& td = ThreadState(node);
    std::uint8_t aPair[2];
    if (pSquares) {
        aPair[0] = pSquares[0];
        aPair[1] = pSquares[1];
    } else if (node.Heur & SH_SEASNAKE) {
        aPair[0] = td.m_SeaSnake.m_SecondSquare;
        aPair[1] = td.m_SeaSnake.m_FirstSquare;
    } else {
        return;
    }
    for (unsigned i = 0; i < td.m_DLFU.m_ucCount;) {
        // The node's copy is read while the thread's count bounds the loop, which relies on the
        // two lists being in step.
        const std::uint8_t s = std::uint8_t(node.DLFUSquares[i]);
        if (s == aPair[0] || s == aPair[1]) RemoveDLFUSquare(node, i);
        else ++i;
    }
    if (td.m_DLFU.m_ucCount == 0) node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    node.HeurParams = ComputeHeurParams(node);
}

}  // namespace tarnwick
