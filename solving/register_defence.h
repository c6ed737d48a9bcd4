// What the solved problem's temporary register proves about the replies of a position with
// Black to move, and the best-defence answers built on it. Only the register's main store is
// read (results proved without special heuristics), and only its mates count: a "no mate" there
// is never taken as a refutation, so every answer below is either proved or left undecided.
#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

// Per legal reply: the least mate (plies, White to move after it) the register proves within
// the plies left, 0 when it proves none. Read on the thread that owns the register, so that a
// run may use it after the register is gone.
struct TRegisterReplies {
    std::vector<TMove> m_vReplies;
    std::vector<int> m_vMatePlies;
};
[[nodiscard]] TRegisterReplies ReadRegisterReplies(const TChessboard& node,
                                                   const TAggregatedTemporaryChessboardRegister& reg);

// The register proves White's mate within the plies left after move.
[[nodiscard]] bool IsMateKnownAfterBlackMove(const TRegisterReplies& known, const TMove& move) noexcept;

// Black to move at node with P plies (P > 2). True when every legal reply is proved mated within
// P - 1 plies: by the register, or by an exact short mate (one to three moves on a plain copy).
// False when some reply is not proved (the search decides then).
[[nodiscard]] bool AreAllRepliesProvedMated(const TChessboard& node, const TRegisterReplies& known);

// A defence to show when White is known to mate but no best defence was found (the search for
// it was stopped or failed): the legal replies are struck out stage by stage when White is proved
// to mate after them within 1, 3, 5, ... up to min(P - 1, 13) plies, then when the register
// proves the mate; the first reply left is the answer. Nothing is struck out on a guess: a stage
// that cannot decide a reply (stopped) keeps it.
struct TEliminatedDefence {
    std::optional<TMove> m_move;     // none when Black has no legal move
    bool m_bRegisterSilent = false;  // the register stage ran and proved nothing
};
[[nodiscard]] TEliminatedDefence FindDefenceByElimination(const TChessboard& node, const TRegisterReplies* pKnown,
                                                          const std::atomic<bool>* pStop);

}  // namespace tarnwick
