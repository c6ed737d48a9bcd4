#include "engine/search/shortcuts/diagonal_rook_shortcut.h"

#include <cstdlib>
#include <utility>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kMinPlies = 21;
constexpr std::size_t kPatternPliesByte = 7;
constexpr std::size_t kPatternBoardByte = 8;

int WhiteQueenSquare(const TChessboard& node) noexcept {
    const int q = node.m_whiteQueenSquare;
    if (q < 64 && node.m_board[q] == WHITE_QUEEN) return q;
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == WHITE_QUEEN) return s;
    return 64;
}

// The node's plies moved to nPlies; its root moves by the same amount (no parent once the two
// meet), so that the depth rules below the copy see a problem of that length.
void Reroot(TChessboard& copy, int nPlies) noexcept {
    const int nShift = copy.m_nMoves - nPlies;
    copy.m_nMoves = std::uint16_t(nPlies);
    copy.m_nRootMoves = std::uint16_t(std::max(int(copy.m_nRootMoves) - nShift, nPlies));
    if (copy.m_nRootMoves == copy.m_nMoves) copy.m_pParent = nullptr;
}

}  // namespace

bool IsDiagonalRookShortcutPosition(TChessboard& node) noexcept {
    if (!node.m_pSearchData || !node.m_bWhitePieceSquaresValid || node.m_nWhiteQueens < 1 || node.m_nBlackRooks < 1)
        return false;
    if (node.m_ucSearchType == 2 || node.IsWhiteInCheck() || node.m_nMoves < kMinPlies || !node.WhiteToMove())
        return false;
    const TSearchStatePlain& td = ThreadState(node);
    if (td.m_bInPatternShortcut || td.m_nKeyWhiteFigurePending != -1) return false;
    // A man Black has just promoted must not stay out of White's reach.
    if (node.m_pParent && !node.m_lastMove.IsPass() && node.m_lastMove.PromotionKind() != 0) {
        const int t = node.m_lastMove.m_to;
        if (!CanWhiteCaptureOn(node, t & 7, t >> 3)) return false;
    }
    const int q = WhiteQueenSquare(node);
    if (q >= 64) return false;
    const int k = node.BlackKingSquare();
    const int dF = (k & 7) - (q & 7), dR = (k >> 3) - (q >> 3);
    if (dF == 0 || std::abs(dF) != std::abs(dR)) return false;
    const int sf = dF > 0 ? 1 : -1, sr = dR > 0 ? 1 : -1;
    int nNearest = 64;
    for (int f = (q & 7) + sf, r = (q >> 3) + sr; f + 8 * r != k; f += sf, r += sr) {
        const std::uint8_t c = node.m_board[f + 8 * r];
        if (c == EMPTY) continue;
        if (c != BLACK_ROOK) return false;
        nNearest = f + 8 * r;
    }
    if (nNearest >= 64) return false;
    if (std::abs((nNearest & 7) - (k & 7)) > 1 || std::abs((nNearest >> 3) - (k >> 3)) > 1) return false;
    const auto fnKeepsOut = SpecialHeuristicsHooks().fnKeepsDiagonalRookShortcutOut;
    return !(fnKeepsOut && fnKeepsOut(node));
}

template <int nReplyOrdering>
bool TryDiagonalRookShortcut(TChessboard& node, TMove* pOut) {
    static_assert(nReplyOrdering == 0 || nReplyOrdering == 2, "built: the plain and the light ordering");
    const TSpecialHeuristicsHooks& hooks = SpecialHeuristicsHooks();
    if (!hooks.fnSetupZugzwangPattern || !hooks.fnZugzwangTriangleMoves || !hooks.fnMatchesZugzwangPattern) return false;
    if (!IsDiagonalRookShortcutPosition(node)) return false;
    TSearchStatePlain& td = ThreadState(node);
    const int P = node.m_nMoves;
    const int q = WhiteQueenSquare(node);

    // The key-figure word and the block-pawns level are the shortcut's while its searches run;
    // SH_REDUCTIONTOGLOBREGPOS is off for the whole call.
    const THeurRestoreScope heur(node);
    node.Heur &= ~SH_REDUCTIONTOGLOBREGPOS;
    node.HeurParams = ComputeHeurParams(node);
    const std::uint32_t uHeur = node.Heur;
    const int c = DiagonalRookProbeLimit(P);

    // A search of the shortcut with the key-figure word and the block-pawns level set; false when
    // the run stopped it (nothing it left may be trusted).
    auto RunWithProbeWords = [&](TChessboard& n, int nPending, auto&& fnSearch) -> std::pair<bool, TSearchResult> {
        td.m_nKeyWhiteFigurePending = std::int16_t(nPending);
        n.Heur = uHeur | SH_USEBLOCKBLACKPAWNSLEVEL;
        n.HeurParams = ComputeHeurParams(n);
        const TSearchResult r = fnSearch(n);
        td.m_nKeyWhiteFigurePending = -1;
        return {!td.m_bSearchInterrupted && !PollRunStop(node), r};
    };

    // 1. How soon White mates when it may pass: d plies with Black to move.
    int d = 0;
    for (int i = 2; i <= c && d == 0; i += 2) {
        TChessboard& pass = node.m_pSearchData->StackNode(P);
        pass = node;
        pass.m_pParent = &node;
        (void)MakeWhitePass(pass);
        Reroot(pass, i);
        td.m_ashRepetitionPly[std::size_t(i)] = 0;
        const auto [bRan, r] = RunWithProbeWords(
            pass, i, [](TChessboard& n) { return FindMateBlackReplies<false, nReplyOrdering>(n); });
        if (!bRan) return false;
        if (r == RESULT_MATE) d = i;
    }
    if (d == 0) return false;

    // 2. A direct mate within d + 3 plies is the main search's to find.
    {
        TChessboard& direct = node.m_pSearchData->StackNode(d + 4);
        direct = node;
        Reroot(direct, d + 3);
        const auto [bRan, r] = RunWithProbeWords(
            direct, d + 3, [](TChessboard& n) { return FindMate<false, nReplyOrdering, false>(n, true); });
        if (!bRan || r == RESULT_MATE) return false;
    }
    node.Heur = uHeur;

    // 3. The pattern, then the search along it.
    // Whether or not the pattern is complete, the queen's square is the key square the scorers'
    // key-square rules steer by for the rest of the search.
    hooks.fnSetupZugzwangPattern(node, q);
    auto& pattern = td.m_ZugzwangPattern;
    node.m_shPositionTraits = std::uint16_t(node.m_shPositionTraits | 0x200);
    td.m_cKeySquare = std::int8_t(q);
    if (pattern[0] == 255) return false;
    pattern[kPatternPliesByte] = std::uint8_t(d + 1);
    std::copy(node.m_board, node.m_board + 64, pattern.begin() + kPatternBoardByte);
    td.m_bInPatternShortcut = 1;
    td.m_bZugzwangPattern = 1;
    node.Heur = uHeur | SH_ZUGZWANGTRIANGLES;
    node.HeurParams = ComputeHeurParams(node);
    const TSearchResult r = FindMate<false, nReplyOrdering, true>(node, true);
    td.m_bInPatternShortcut = 0;
    if (r == RESULT_MATE && !td.m_bSearchInterrupted) {
        if (pOut) *pOut = td.m_RecordedMatingMove;
        return true;
    }
    td.m_bZugzwangPattern = 0;
    return false;
}

template bool TryDiagonalRookShortcut<0>(TChessboard&, TMove*);
template bool TryDiagonalRookShortcut<2>(TChessboard&, TMove*);

}  // namespace tarnwick
