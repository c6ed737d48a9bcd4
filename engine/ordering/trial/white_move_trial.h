// The White move trial: one White candidate is played into the next node of the thread's node
// stack, answered with every legal Black reply, and each reply probed with short mate searches
// and the registers. The score counts the replies that White cannot answer with a quick mate
// (the survivors); the record keeps counters about the replies. Scorers and the first-move
// preparation order White's candidates by both. The trial only orders: nothing it returns is
// a proof, and a candidate that can mate is never dropped because of it.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "engine/state/white_move_trial_record.h"

namespace tarnwick {

// The five forms of the trial. They differ only in their mate tests (the sweeping-rook forms use
// tests that record the mating move) and in a few extras:
//   Plain                 the scorer's first site; retries as itself
//   PlainEntry            the scorer's second site: every safe survivor counted; retries as Plain
//   SweepingRook          the first site under the sweeping-rook heuristic; may collect forced lines
//   SweepingRookEntry     its second site: safe survivors counted; retries as SweepingRook
//   SinglePosition        the first-move preparation; no checking-reply watch; retries as itself
enum class TTrialKind : std::uint8_t { Plain, PlainEntry, SweepingRook, SweepingRookEntry, SinglePosition };

// Scores (read as unsigned 16-bit; -1 is 0xFFFF).
inline constexpr std::uint16_t kTrialRefused = 0xFFFF;    // the make-move refused the candidate
inline constexpr std::uint16_t kTrialRepetition = 127;    // the position after it repeats
inline constexpr std::uint16_t kTrialMarkedPosition = 32; // single survivor into a marked position
inline constexpr std::uint16_t kTrialNodeCheckExit = 48;  // added: a reply repeated or failed the node check
inline constexpr std::uint16_t kTrialRefutedExit = 96;    // added: a reply refused, or a table refutes it

// node: White to move, in the thread's node stack (or the root) with search data. The record
// holds the candidate (m_Move); the trial fills the rest. The node's board is as it was on return.
template <TTrialKind eKind>
[[nodiscard]] std::uint16_t WhiteMoveTrial(TChessboard& node, TWhiteMoveTrialRecord& record, bool bShallow,
                                           bool bCountUnpinnedPieces, bool bCollectForcedLines,
                                           bool bWatchCheckingReplies);

extern template std::uint16_t WhiteMoveTrial<TTrialKind::Plain>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);
extern template std::uint16_t WhiteMoveTrial<TTrialKind::PlainEntry>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);
extern template std::uint16_t WhiteMoveTrial<TTrialKind::SweepingRook>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);
extern template std::uint16_t WhiteMoveTrial<TTrialKind::SweepingRookEntry>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);
extern template std::uint16_t WhiteMoveTrial<TTrialKind::SinglePosition>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);

// Turns a fresh copy of its parent (parent pointer set) into a White pass: refused (false, the
// copy untouched) when White is in check in the parent.
[[nodiscard]] bool MakeWhiteNullMove(TChessboard& child) noexcept;

// The precalculated tables as the trial reads them: for a reply position (White to move), the
// signed length v in plies of White's mate, 0 for a position White cannot win, -1 when the table
// has no entry. InstallMoveOrdering installs the reader of the verified tables a solve enabled;
// without a reader no table is asked.
using TTrialTableReader = std::int16_t (*)(const TChessboard& reply);
void SetTrialTableReader(TTrialTableReader fnReader) noexcept;

// Forced lines one move deeper after the position of node (White to move): for each White move
// against which Black has exactly one reply that escapes the probe (a mate in one with
// bMateInOneOnly, else a mate in two within the plies), the board after that reply, appended.
void CollectForcedLines(TChessboard& node, TForcedLineBoards& lines, bool bMateInOneOnly);

// Nothing narrows Black's play at the node: no special heuristic is active, no one-colour play
// (which keeps a Black bishop off the board) and no Black pawn is marked as blocked. Only a mate
// proved at such a node may be remembered as proven for the register's main store.
[[nodiscard]] bool IsPlainChessNode(const TChessboard& node) noexcept;

// White rooks, bishops and knights not pinned to the White king.
[[nodiscard]] int CountUnpinnedWhitePieces(const TChessboard& node) noexcept;

// The first White pawn of the seventh rank (a7 to h7) that promotes safely now, by the push or a
// capture; 255 when none.
[[nodiscard]] std::uint8_t FindPromotingWhitePawn(TChessboard& node) noexcept;

// A square that holds, or is about to receive, a White man (b: Black to move) is safe from Black:
// in a check by another man, the Black king is not next to it or White covers it with the king's
// square emptied; otherwise the Black king is not next to it unless White covers it, and no other
// Black man can take there.
[[nodiscard]] bool IsSafeSquareForWhite(TChessboard& b, int nSq) noexcept;

// White officers (queens, rooks, bishops, knights) on the board.
[[nodiscard]] int CountWhiteOfficers(const TChessboard& node) noexcept;

// Installs the move ordering's services into the search (the first-move trial). Call once at
// start-up, after InstallSearchEngine; further calls do nothing.
void InstallMoveOrdering();

}  // namespace tarnwick
