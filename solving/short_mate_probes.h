// Short-mate probes around a best defence: the one Black reply that escapes every quick mate
// White has, when exactly one does. The probes are exact mates within a few moves on plain
// copies (no heuristics, no register), so a reply named here really is the only one not mated
// that fast.
#pragma once

#include <optional>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

class TReplyMates;

// Black to move at node. A reply is mated quickly when White then mates in one, or (with more
// than 3 plies left after it) in two, or (more than 5) within three moves, or (more than 7)
// within four. Exactly one reply escaping: that reply; none or several: nothing.
[[nodiscard]] std::optional<TMove> FindOnlyReplyAvoidingShortMate(const TChessboard& node);
// The same answer from what a run knows of the replies of its node, and its searches for what it
// does not know yet (exact, as the checks are; stoppable). *pbUndecided (may be null) is set when
// a stop or a failed search left the answer open: it is then none.
[[nodiscard]] std::optional<TMove> FindOnlyReplyAvoidingShortMate(TReplyMates& mates, bool* pbUndecided = nullptr);

// White to move at node: White mates within five moves (within the plies left when fewer): some
// White move after which every Black reply is mated within four. A move that stalemates does not
// count; one that mates at once does.
[[nodiscard]] bool IsWhiteMateInFive(const TChessboard& node);

// White to move at node: White mates within nMoves (1 to 5, and at most the plies left), found by
// the quick exact checks (mate in one, in two, the plain checks of three and four moves, and
// IsWhiteMateInFive). True is a proof; false for nMoves above 5.
[[nodiscard]] bool IsQuickMateWithin(const TChessboard& node, int nMoves);

}  // namespace tarnwick
