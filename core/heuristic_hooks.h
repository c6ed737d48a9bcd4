// Calls from the make-moves into subsystems above the core: the special-heuristic rules woven
// into MakeWhiteMove / MakeBlackMove, the precalculated-data flag, and the thread's search data.
//
// The core may not link against the engine, so these go through one table of function pointers.
// Every entry is null until its owner installs it at start-up (before any search thread runs; the
// table is read-only afterwards). The make-moves call an entry only on the path that needs it:
//   - heuristic refusals, verdicts and heuristic-state upkeep only while the node's Heur (or the
//     one-colour state) says that heuristic is active, so a plain search (Heur == 0) is exact
//     chess: no material rule ever refuses a move or decides a node on its own;
//   - thread-data upkeep (per-ply words, capture log, probe bookkeeping) only when the node has
//     search data (m_pSearchData != nullptr);
//   - the precalculated-data flag only after captures and promotions.
// A null entry is inert: the move is made as plain chess.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/heuristic_flags.h"
#include "core/types.h"

namespace tarnwick {

// Bits of TChessboard::m_usNodeFlags written by the make-moves besides the NODE_FLAG_* bits of
// core/chessboard.h.
inline constexpr std::uint16_t NODE_FLAG_PROMOTED_BLACK_MASK = 0x0003;  // promoted Black men 0-3 (3: no longer counted)
inline constexpr std::uint16_t NODE_FLAG_WRONG_BISHOP = 0x0800;         // White's bishop misses the promotion square

// Capture counters in TChessboard::m_ucLineState.
inline constexpr std::uint8_t LINE_STATE_BLACK_CAPTURES_MASK = 0x0C;  // Black's capture counter << 2
inline constexpr std::uint8_t LINE_STATE_WHITE_CAPTURES_MASK = 0x30;  // White's capture counter << 4

// Bits of TChessboard::m_shPositionTraits the make-moves keep.
inline constexpr std::uint16_t TRAIT_BLACK_KING_UNHEMMED = 0x0008;

// Results of the hooks that may decide a move.
enum class THookVerdict : std::uint8_t { Go, Refuse, Hopeless };

struct THeuristicHooks {
    // --- thread search data (used only when the node has search data) ---
    // Where the thread's per-ply words lie: nPlyWords 16-bit words from byte nPlyWordsOffset of
    // the node's search data. Every node a make-move makes clears its word, at m_nMoves modulo
    // nPlyWords; with nPlyWords 0 no word is written. A location rather than a call: the
    // make-moves write it at every move.
    std::uint32_t nPlyWordsOffset = 0;
    std::uint32_t nPlyWords = 0;
    // Logs a capture of the line at nIndex (0-2) of the side's capture log.
    void (*fnLogCapture)(TChessboard& node, bool bByWhite, unsigned nIndex, TPieceCode ucCaptured,
                         TSquare ucSquare) = nullptr;

    // The square is among the men the single-queen-mate mode keeps in place (thread data; asked
    // only while SH_SINGLEQUEENMATE is active): White's king may not step from it.
    bool (*fnIsFrozenMan)(const TChessboard& node, TSquare ucSquare) = nullptr;
    // The separated Black bishop's fence (the blocked Black pawns round it) and region (the
    // squares it reaches, its own included), kept in the thread's search data for one-colour
    // state 3. False when the node has no search data or no region was found.
    bool (*fnSeparatedBishopSquares)(const TChessboard& node, const TSquareList** ppWall,
                                     const TSquareList64** ppRegion) = nullptr;

    // --- MakeWhiteMove ---
    // One-colour modes (first step; called while OneColorPlayState != 0). Refuse or Go.
    THookVerdict (*fnWhiteOneColorStep)(TChessboard& child, const TMove& move) = nullptr;
    // Promotion upkeep of the position traits, right after the promoted man is placed.
    void (*fnWhitePromotionTraitsStep)(TChessboard& child, const TMove& move) = nullptr;
    // After a capture (counter lowered, capture logged; while Heur != 0): promoted-men count,
    // bare Black king material rule, wrong-coloured bishop flag. Refuse or Go.
    THookVerdict (*fnWhiteCaptureStep)(TChessboard& child, const TMove& move, TPieceCode ucCaptured) = nullptr;
    // A captured man's guard slot was freed (SH_DONTLETFIGUREUNBLOCK) while SH_KEYSQUARE is
    // active: the key-square rule for a taken Black rook or queen next to the key square.
    void (*fnWhiteKeySquareStep)(TChessboard& child, const TMove& move, TPieceCode ucCaptured) = nullptr;
    // After a capture once the move is stored, m_nMoves lowered and the precalculated-data flag
    // updated (while Heur != 0): knights-only material rule, automatic relaxation. Refuse or Go.
    THookVerdict (*fnWhiteAfterCaptureStep)(TChessboard& child, const TMove& move, TPieceCode ucCaptured) = nullptr;
    // After the step above let a capture through (while Heur != 0): the automatic relaxation of
    // the king-confinement heuristics.
    void (*fnWhiteAutoRelaxStep)(TChessboard& child, const TMove& move, TPieceCode ucCaptured) = nullptr;
    // After a promotion once the move is stored (while Heur != 0): the checking-queen relaxation.
    void (*fnWhitePromotionStoredStep)(TChessboard& child, const TMove& move) = nullptr;

    // --- MakeBlackMove ---
    // A Black pawn move while SH_USEBLOCKBLACKPAWNSLEVEL is active: Refuse at the blocked ply.
    THookVerdict (*fnBlackPawnBlockStep)(TChessboard& child) = nullptr;
    // A Black promotion (thread data: the reply-takes-promoted-piece flag).
    void (*fnBlackPromotionStep)(TChessboard& child) = nullptr;
    // Capture of a White piece (bishop, rook, queen, knight): "SH_SAVEQUEEN/ROOK" marker and the
    // unhemmed-king trait.
    void (*fnBlackPieceCaptureStep)(TChessboard& child, const TMove& move, TPieceCode ucCaptured) = nullptr;
    // A Black king move, after the safety test (while SH_KEYWHITEFIGURE is active): the key-figure
    // test, which may switch the heuristic off.
    void (*fnBlackKeyFigureStep)(TChessboard& child, const TMove& move) = nullptr;
    // A Black king move, after the safety test and the key-figure test (while Heur != 0): the
    // king-and-pawn verdict. Go or Hopeless.
    THookVerdict (*fnBlackKingMoveStep)(TChessboard& child, const TMove& move) = nullptr;
    // A Black king move the node check marked (MOVE_MARK_BLACK: it opened a grace period of the
    // king-edge heuristics), after the safety test, while Heur != 0 and the node has search data:
    // the grace turns into the node's own flag bit, carried down the line.
    void (*fnBlackMarkedKingMoveStep)(TChessboard& child) = nullptr;
    // A Black capture of a White rook or queen the node check marked (MOVE_MARK_BLACK: the loss
    // was tolerated), while SH_SAVEQUEEN/ROOK is active and the node has search data: the grace
    // (or the loss accepted for good) turns into the node's flag bit.
    void (*fnBlackMarkedCaptureStep)(TChessboard& child) = nullptr;
    // After the move is stored and m_nMoves lowered, while SH_KEYSQUARE is active.
    void (*fnBlackKeySquareStep)(TChessboard& child, const TMove& move) = nullptr;
    // Material verdicts after captures, promotions and watched material (while Heur != 0). Go or
    // Hopeless.
    THookVerdict (*fnBlackMaterialStep)(TChessboard& child, const TMove& move, TPieceCode ucCaptured) = nullptr;
    // Single-queen-mate activation (node has search data, more than 9 plies, search type 1, White
    // has no pawn and no rook and one queen, and a capture or promotion just happened).
    void (*fnBlackSingleQueenMateStep)(TChessboard& child) = nullptr;

    // --- both sides ---
    // Recomputes bit 11 of m_shPositionTraits after a capture or a promotion.
    void (*fnUpdatePrecalculatedDataFlag)(TChessboard& child) = nullptr;

    // --- the problem record ---
    // The problem's run searches a later position of the game: its root has real moves behind
    // it, which the move-origin walk (TChessboard::CameFromBlackPawn) may look through. Null: no
    // run is a later-position run.
    bool (*fnIsLaterPositionRun)(const TChessProblem& problem) = nullptr;
};

// The table the make-moves read. Written only at start-up by the subsystems that own the rules.
inline THeuristicHooks g_heuristicHooks{};

// Clears the per-ply word of a node just made (see nPlyWordsOffset).
inline void ClearPlyWord(TChessboard& node) noexcept {
    const THeuristicHooks& hooks = g_heuristicHooks;
    if (node.m_pSearchData && hooks.nPlyWords) {
        auto* pWords = reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(node.m_pSearchData) + hooks.nPlyWordsOffset);
        // The words cover every ply a search reaches; the division (slow) only past them.
        std::uint32_t n = node.m_nMoves;
        if (n >= hooks.nPlyWords) n %= hooks.nPlyWords;
        pWords[n] = 0;
    }
}

}  // namespace tarnwick
