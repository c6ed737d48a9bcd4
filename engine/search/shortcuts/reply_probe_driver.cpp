/*
 * Decides whether and how deep to probe a White-to-move node for a Black defence, then calls the
 * installed probe at growing even depths until one gives a non-zero result. TryReplyMateProbe
 * makes its refusals first, takes the last depth from ReplyProbeLastDepth and passes it to
 * ReplyMateProbeDeepening. The probe function sits in one atomic pointer shared by the threads;
 * the nesting count, the probe root and the chosen depth live in the thread's search state. Until
 * the hook is set, both entry points answer PROBE_NO_DEFENCE.
 */
#include "engine/search/shortcuts/reply_probe_driver.h"

#include <algorithm>
#include <atomic>

#include "core/heuristic_flags.h"
#include "core/mate_tests.h"
#include "core/types.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_probe.h"

namespace tarnwick {

namespace {

std::atomic<TReplyProbeWhiteFn> g_fnProbeWhite{nullptr};

// The probe nesting count of the thread, raised for the deepening's lifetime.
class TProbeNesting {
public:
    TProbeNesting(TChessboard& node, TSearchStatePlain& td) noexcept : m_td(td) {
        // An inner deepening finds the count above 0 and so keeps the outermost node as the root.
        if (m_td.m_nReplyProbeNesting == 0) m_td.m_pReplyProbeRoot = &node;
        ++m_td.m_nReplyProbeNesting;
    }
    ~TProbeNesting() { --m_td.m_nReplyProbeNesting; }
    TProbeNesting(const TProbeNesting&) = delete;
    TProbeNesting& operator=(const TProbeNesting&) = delete;

private:
    TSearchStatePlain& m_td;
};

// White mates in at most two moves (the node's plies permitting).
bool HasShortMate(TChessboard& node) {
    if (node.m_nMoves <= 1) return IsWhiteMateInOne(node);
    if (node.m_nMoves <= 3) return IsMateInTwo(node);
    TChessboard copy = node;
    copy.m_nMoves = 3;
    return IsMateInTwo(copy);
}

// Within the last nine moves a promotion, or the capture of a bishop, rook, queen or knight.
bool MaterialChangedRecently(const TChessboard& node) noexcept {
    const TChessboard* p = &node;
    // m_lastMove led from the parent to p, so the captured man is read from the parent's board. A
    // pass still uses up one of the nine steps.
    for (int i = 0; i < 9 && p->m_pParent; ++i, p = p->m_pParent) {
        const TMove& m = p->m_lastMove;
        if (m.IsPass()) continue;
        if (m.PromotionKind() != 0) return true;
        if ((p->m_pParent->m_board[m.m_to & 63] & FIG_KIND_MASK) >= FIG_BISHOP) return true;
    }
    return false;
}

int CountMen(const TChessboard& b) noexcept {
    int n = 0;
    for (int s = 0; s < 64; ++s) n += b.m_board[s] != EMPTY;
    return n;
}

}  // namespace

void SetReplyMateProbeWhite(TReplyProbeWhiteFn fn) noexcept { g_fnProbeWhite.store(fn, std::memory_order_release); }
TReplyProbeWhiteFn ReplyMateProbeWhiteHook() noexcept { return g_fnProbeWhite.load(std::memory_order_acquire); }

TReplyProbeResult ReplyMateProbeDeepening(TChessboard& node, std::uint16_t nFirst, std::uint16_t nLast,
                                          bool bTestMateFirst) {
    const TReplyProbeWhiteFn fn = ReplyMateProbeWhiteHook();
    if (!fn || !node.m_pSearchData) return PROBE_NO_DEFENCE;
    TSearchStatePlain& td = ThreadState(node);
    if (td.m_nQuickerMateNesting) return PROBE_NO_DEFENCE;
    if (bTestMateFirst && IsWhiteMateInOne(node)) return PROBE_NO_DEFENCE;
    // Placed after the refusals, so a refused call leaves the count alone; the destructor lowers
    // it again on each return below.
    TProbeNesting nesting(node, td);
    // nFirst 2 and nLast 6 probe 2, 4 and 6; nLast 0 or 1 probes nothing. The 32-bit counter
    // cannot wrap when nLast is near 65535.
    for (std::uint32_t d = nFirst; d <= nLast; d += 2) {
        if (d == 6 && HasShortMate(node)) return PROBE_NO_DEFENCE;
        const TReplyProbeResult r = fn(node, std::uint16_t(d));
        if (r != PROBE_NO_DEFENCE) return r;
    }
    return PROBE_NO_DEFENCE;
}

std::uint16_t ReplyProbeLastDepth(const TChessboard& node, bool bBestDefence) noexcept {
    const int a = node.m_nRootMoves, h = node.m_nMoves;
    int c = a >= 15 ? 2 : 1;
    const int b = a >= 21 ? std::min((a - 15) / 2, 51) : 0;
    const int nOfficers = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights +
                          node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    const bool bRecent = nOfficers <= 1 && node.m_pParent && MaterialChangedRecently(node);
    // With a = 25, b is 5 and c is 2, so a node with fewer than 15 plies drops to c = 1, unless
    // material changed recently and it has at least 7.
    if (h < a - 2 * std::max(b, c) && (!bRecent || h < 7)) c = 1;
    int l = std::min(h - 1, 2 * c);
    if (a > 30) {
        if (h == a - 2) l += 4;
        else if (h >= a - 6 || bRecent) l += 2;
    }
    // Only 8 passes this test: a = 40, h = 38 gives 4, then 4 more. Two pawns one step from
    // promotion cut it to 6.
    if (l > 6 && CountMen(node) <= 7) {
        int nRunners = 0;
        for (int s = 48; s < 64; ++s) nRunners += node.m_board[s] == WHITE_PAWN;
        for (int s = 0; s < 16; ++s) nRunners += node.m_board[s] == BLACK_PAWN;
        if (nRunners >= 2) l = 6;
    }
    if (bBestDefence && l > 4) l = 4;
    // A node with 0 plies gives l = -1, which the cast alone would turn into 65535.
    return std::uint16_t(std::max(l, 0));
}

TReplyProbeResult TryReplyMateProbe(TChessboard& node) {
    if (!node.m_pSearchData || !ReplyMateProbeWhiteHook()) return PROBE_NO_DEFENCE;
    TSearchStatePlain& td = ThreadState(node);
    if (node.m_nRootMoves < 12 || node.m_nMoves < 10) return PROBE_NO_DEFENCE;
    if (td.m_nQuickerMateNesting || td.m_nReplyProbeNesting) return PROBE_NO_DEFENCE;
    if ((node.Heur & SH_ONECOLORPLAYPOSSIBLE) && (node.OneColorPlayState() == 1 || node.OneColorPlayState() == 2))
        return PROBE_NO_DEFENCE;
    if (IsWhiteMateInOne(node)) return PROBE_NO_DEFENCE;
    // A loaded table answers the position exactly; the search asks it itself.
    if (ProbeTablesForWhite(node, node.m_nMoves) >= 0) return PROBE_NO_DEFENCE;
    const std::uint16_t l = ReplyProbeLastDepth(node, td.m_nBestDefencePly != 0);
    td.m_shReplyProbeDepth = l;
    // Mate in one was ruled out above, so the deepening need not test it again.
    return ReplyMateProbeDeepening(node, 2, l, false);
}

}  // namespace tarnwick
