/*
 * Decides whether a line may be searched without Black's bishop, lifts the bishop off and puts it
 * back, and checks a mate found that way against the possible bishop squares. The mode lives in
 * the node's m_ucLineState, while the lifted bishop's square is kept only by the caller, who must
 * hand it back to end the mode. Installed callbacks supply four of the admission tests. Those
 * callbacks and the switch counter are shared by all threads and are therefore atomic.
 */
#include "engine/search/modes/one_colour_mode.h"

#include <atomic>

#include "core/heuristic_flags.h"
#include "core/attacks.h"
#include "core/movegen.h"
#include "core/types.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

std::atomic<bool (*)(const TChessboard&, int)> g_fnPawnsFixed{nullptr};
std::atomic<bool (*)(const TChessboard&, int)> g_fnSquareNearKing{nullptr};
std::atomic<bool (*)(const TChessboard&)> g_fnKnightsApproach{nullptr};
std::atomic<bool (*)(const TChessboard&)> g_fnKnightsNear{nullptr};
std::atomic<std::uint64_t> g_nSwitches{0};

// Gives 0 for dark and 1 for light: square 0 has file and rank 0 and is dark, square 7 has the sum
// 7 and is light.
[[nodiscard]] int SquareColour(int s) noexcept { return (FileOf(s) + RankOf(s)) & 1; }

[[nodiscard]] int FindBlackBishop(const TChessboard& node) noexcept {
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == BLACK_BISHOP) return s;
    return -1;
}

}  // namespace

void SetOneColourAdmissionHooks(const TOneColourAdmissionHooks& hooks) noexcept {
    g_fnPawnsFixed.store(hooks.fnAreBlackPawnsFixedOnColour, std::memory_order_release);
    g_fnSquareNearKing.store(hooks.fnTestSquareNearBlackKing, std::memory_order_release);
    g_fnKnightsApproach.store(hooks.fnCanWhiteKnightsApproachBlackKing, std::memory_order_release);
    g_fnKnightsNear.store(hooks.fnAreWhiteKnightsNearBlackKing, std::memory_order_release);
}

TOneColourAdmissionHooks GetOneColourAdmissionHooks() noexcept {
    TOneColourAdmissionHooks h;
    h.fnAreBlackPawnsFixedOnColour = g_fnPawnsFixed.load(std::memory_order_acquire);
    h.fnTestSquareNearBlackKing = g_fnSquareNearKing.load(std::memory_order_acquire);
    h.fnCanWhiteKnightsApproachBlackKing = g_fnKnightsApproach.load(std::memory_order_acquire);
    h.fnAreWhiteKnightsNearBlackKing = g_fnKnightsNear.load(std::memory_order_acquire);
    return h;
}

// Plain field tests come first and reject most of the material cases before any move generation or
// callback runs. A node already in a one-colour state yields 0, so a bishop cannot be lifted
// twice.
std::uint8_t OneColourModeFor(TChessboard& node, bool bStartNodeAllowed) noexcept {
    const TOneColourAdmissionHooks h = GetOneColourAdmissionHooks();
    if (!h.fnAreBlackPawnsFixedOnColour || !h.fnTestSquareNearBlackKing || !h.fnCanWhiteKnightsApproachBlackKing ||
        !h.fnAreWhiteKnightsNearBlackKing)
        return 0;
    if (!(node.Heur & SH_ONECOLORPLAYPOSSIBLE) || !node.m_bWhitePieceSquaresValid || node.OneColorPlayState() != 0)
        return 0;
    if (node.IsSearchRoot() && !bStartNodeAllowed) return 0;
    if (node.m_nMoves <= 12) return 0;
    if (node.m_nWhiteQueens || node.m_nBlackQueens || node.m_nWhiteRooks || node.m_nBlackRooks || node.m_nBlackKnights)
        return 0;
    if (node.m_nWhiteBishops != 1 || node.m_nBlackBishops != 1 || node.IsWhiteInCheck()) return 0;
    const int w = node.m_whiteBishopSquares[0];
    const int g = SquareColour(w);
    const int s = FindBlackBishop(node);
    if (s < 0 || SquareColour(s) == g) return 0;
    // A guarded bishop has to stay where it is, so it may not be taken off the board.
    if (node.Heur & SH_DONTLETFIGUREUNBLOCK)
        for (const std::uint8_t d : node.DLFUSquares)
            if (d == s) return 0;
    // Mobility is asked for only when Black has pawns: the bishop then needs at least five
    // generated moves.
    if (node.m_nBlackPawns) {
        TMove aMoves[kMoveListCapacity + 1];
        if (GenerateBlackManMoves(node, s, aMoves) < 5) return 0;
    }
    if (!h.fnTestSquareNearBlackKing(node, s)) return 0;
    if (SquareColour(node.WhiteKingSquare()) != g) return 0;
    if (!h.fnCanWhiteKnightsApproachBlackKing(node)) return 0;
    if (!h.fnAreBlackPawnsFixedOnColour(node, g)) return 0;
    if (node.m_nWhiteKnights) {
        // Knights change colour with every jump: in the mode they stand still, so they must
        // already stand on the colour and near enough to work.
        const int nKnights = node.m_nWhiteKnights < 2 ? node.m_nWhiteKnights : 2;
        for (int k = 0; k < nKnights; ++k)
            if (SquareColour(node.m_whiteKnightSquares[k]) != g) return 0;
        if (!h.fnAreWhiteKnightsNearBlackKing(node)) return 0;
    }
    return g == 0 ? 2 : 1;
}

int SwitchOnOneColourMode(TChessboard& node, bool bStartNodeAllowed) noexcept {
    const std::uint8_t ucMode = OneColourModeFor(node, bStartNodeAllowed);
    if (ucMode == 0) return -1;
    // The search cannot fail here, because admission has already found the bishop. The square must
    // be fetched before the lift, since afterwards no Black bishop is left on the board.
    const int s = FindBlackBishop(node);
    LiftBishopForOneColourMode(node, s, ucMode);
    // Only switches made through the admission tests are counted, not direct calls of
    // LiftBishopForOneColourMode.
    g_nSwitches.fetch_add(1, std::memory_order_relaxed);
    return s;
}

void LiftBishopForOneColourMode(TChessboard& node, int nSquare, std::uint8_t ucMode) noexcept {
    node.m_ucLineState = std::uint8_t((node.m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | ucMode);
    // HeurParams is computed with the mode set but the bishop still on its square;
    // SwitchOffOneColourMode likewise computes it after the bishop is back.
    node.HeurParams = ComputeHeurParams(node);
    node.m_board[nSquare] = EMPTY;
    node.UncountPiece(nSquare, BLACK_BISHOP);
}

void SwitchOffOneColourMode(TChessboard& node, int nSquare) noexcept {
    node.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
    // With a square of -1, or one that is occupied by now, no bishop is placed, yet the mode still
    // ends.
    if (nSquare >= 0 && nSquare < 64 && node.m_board[nSquare] == EMPTY) node.PlacePiece(nSquare, BLACK_BISHOP);
    node.HeurParams = ComputeHeurParams(node);
}

bool MatesForEveryBishopSquare(TChessboard& node) {
    const std::uint8_t ucMode = node.OneColorPlayState();
    if (ucMode != 1 && ucMode != 2) return false;
    // Each i covers a pair of neighbouring squares and the parity term picks one of them, flipping
    // on every rank. In mode 1, i = 0 gives square 0 and i = 4 gives square 9, both dark; in mode
    // 2, i = 0 gives square 1.
    for (int i = 0; i < 32; ++i) {
        // The i-th square of the colour the bishop stands on (mode 1: dark, mode 2: light).
        const int s = 2 * i + ((ucMode & 1) ^ ((i / 4) & 1) ^ 1);
        if (node.m_board[s] != EMPTY) continue;
        TChessboard copy = node;
        copy.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
        copy.HeurParams = ComputeHeurParams(copy);
        copy.m_lastMove = MakeMove(s, s);
        copy.PlacePiece(s, BLACK_BISHOP);
        if (!IsAttackedByBlack(copy, copy.m_cWhiteKingFile, copy.m_cWhiteKingRank)) copy.m_cWhiteKingCheck = 255;
        // The quicker-mate probe is tried first and the full search runs only when the probe is
        // not allowed or finds nothing. One bishop square without a mate settles the answer as
        // false.
        const bool bMate = (copy.m_nMoves >= 3 && !(copy.Heur & SH_ZUGZWANGTRIANGLES) && LookForQuickerMateAuto(copy)) ||
                           FindMate(copy, true) == RESULT_MATE;
        if (!bMate) return false;
    }
    return true;
}

// On success the pointers lead into the node's thread data, not to copies, so they show later
// changes of it. On false both outputs are left untouched.
bool SeparatedBishopSquares(const TChessboard& node, const TSquareList** ppWall, const TSquareList64** ppRegion) noexcept {
    if (!node.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(node);
    if (td.m_separatedBishopRegion.m_count == 0) return false;
    *ppWall = &td.m_separatedBishopWall;
    *ppRegion = &td.m_separatedBishopRegion;
    return true;
}

std::uint64_t OneColourSwitchCount() noexcept { return g_nSwitches.load(std::memory_order_relaxed); }

}  // namespace tarnwick
