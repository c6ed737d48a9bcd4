// Move texts of the window: the short notation of copied moves and solutions, and the reading of
// moves typed or pasted as text (long notation such as Ng1-f3, e7-e8Q, 0-0, or short notation such
// as Nf3, Nbd2, exd5, e8Q), always against the legal moves of the position.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Short notation of the move that led to the node, judged against its parent: piece letter (none
// for a pawn), the from file (the rank when they share the file) when one other man of the same
// kind could make the same move, the whole from square when several could, ":" for a capture (a pawn capture without disambiguation writes its file instead:
// ed5), the target and the promotion letter; "0-0" / "0-0-0". A node without parent: "".
[[nodiscard]] std::string MoveToShortNotation(const TChessboard& node);

// 0 no check, 1 check, 2 double check of the side to move.
[[nodiscard]] int GetCheckKind(const TChessboard& node) noexcept;

// Reads one move typed for the side to move at node, in long or short notation, with trailing
// check and mate signs allowed. nullopt when the text names no legal move (a promotion must
// name its piece, an ambiguous short text names no move).
[[nodiscard]] std::optional<TMove> ReadMoveText(const TChessboard& node, std::string_view sText);

// Reads a move typed in long notation (Ng1-f3, Ng1xf3, e7-e8Q, 0-0) for the side to move at
// node and checks it there. Throws ChessException: "Empty string"; "Improper move description"
// (a capture sign first, a piece letter that is not the mover, a target held by the mover's own
// man); "Short notation not supported." (Nxf3, exd5, e2e4); "Illegal move"; or the reader's own
// "Improper string length" / "Improper full description of move" (a castling with a check sign).
[[nodiscard]] TMove ParseTypedMove(const TChessboard& node, std::string_view sText);

// Reads a list of moves separated by blanks ("1. e4 e5 2. Nf3", move numbers with points are
// skipped) and plays them in turn from node. All the moves, or an empty list when some token is
// not a legal move there (or the stipulation leaves no ply for it).
[[nodiscard]] std::vector<TMove> ParseMoveList(const TChessboard& node, std::string_view sText);

// A move list read as far as it goes: the moves played, and where and why it stopped.
enum class TMoveListFailure { None, NotAMove, NoPliesLeft };
struct TMoveListRead {
    std::vector<TMove> m_vMoves;                         // played in turn from the node
    TMoveListFailure m_eFailure = TMoveListFailure::None;
    std::string m_sFailedToken;                          // the move text that could not be played
};
[[nodiscard]] TMoveListRead ReadMoveList(const TChessboard& node, std::string_view sText);

}  // namespace tarnwick
