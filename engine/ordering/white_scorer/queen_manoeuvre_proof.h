// The queen manoeuvre proof: in endings where White's queen must manoeuvre to hand the move back
// to Black and reach a known position, prove by search that White gets there (or takes Black's
// queen safely, or Black runs out of replies) whatever Black does, and keep the forcing line in a
// move tree that the caller reads.
#pragma once

#include <cstdint>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// One move of a proof and the moves that answer it. A White pass is recorded as an all-zero move.
struct TMoveTreeEntry {
    TMove m_Move{};
    std::vector<TMoveTreeEntry> m_Children;
};
using TMoveTreeLevel = std::vector<TMoveTreeEntry>;

// Appends an entry for the move and returns its (empty) child level. The reference holds until the
// next entry is appended to the same level.
TMoveTreeLevel& AppendMoveToTree(TMoveTreeLevel& level, const TMove& move);
// Removes the (last) entry of the move, with its whole subtree.
void RemoveMoveFromTree(TMoveTreeLevel& level, const TMove& move);

// nPlies: odd a White ply, even a Black ply. At White plies only the queen moves (after a probe of
// a pass while the line is forced and the queen is safe); at Black plies every legal reply must be
// answered: by a mate in one, by a mate in two with more than three plies left, or by the rest of
// the proof. True when the board equals the target's, the queen takes Black's queen safely, or
// Black has no legal reply. bKingLine stays set while Black answers with king moves; bForced
// while Black has a single legal reply. A reply the heuristics reject or the node check flags
// ends the proof with false. What stays in the tree after true is the proof.
[[nodiscard]] bool ProveQueenManoeuvre(TChessboard& node, std::uint8_t nPlies, TMoveTreeLevel& level,
                                       const TChessboard& target, bool bKingLine, bool bForced);
// The outer half, where Black answers with king moves only: at White plies the queen manoeuvre's own
// White side; at Black plies every legal king move must be answered (by a mate in one, by a mate in
// two with more than three plies left, or by ProveQueenManoeuvre), and a king on the last rank
// above a White pawn holds at once. The queen manoeuvre asks it after a White pass, with the board
// after the pass as the target.
[[nodiscard]] bool ProveReturnToPosition(TChessboard& node, std::uint8_t nPlies, TMoveTreeLevel& level,
                                         const TChessboard& target, bool bKingLine, bool bForced);

// The White queen on nQueen cannot be taken: with Black not in check (or checked by the queen)
// neither by the king (next to it, the square uncovered) nor by another man; with Black checked
// from elsewhere only the king could, next to it with the square uncovered once the king is lifted.
[[nodiscard]] bool IsWhiteQueenSafeOn(TChessboard& node, int nQueen) noexcept;

}  // namespace tarnwick
