// The per-node test of the active special heuristics: after a Black reply (White to move), does
// the position still keep every heuristic in force, and can White still hope to mate in the moves
// left?
//
// A rejection only narrows what White aims for: it makes the line doubtful (verdict 1), never
// lost. The one definite verdict (2) is White being checkmated by the reply. The material and
// king-distance rules at the end are estimates, not proofs, so they reject with verdict 1 and keep
// their code for the moves log. Every call is counted per thread so that tests can see which
// searches ask.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

enum TSpecialHeuristicsVerdict : std::uint8_t {
    SHV_PASS = 0,
    SHV_REJECT = 1,
    SHV_IMPOSSIBLE = 2,
    SHV_DOUBTFUL = 0xFF,
};

// The node after a Black reply (White to move); pReply is the reply's record in the caller's list
// (may be null). Both forms run the same blocks with the same effects; the second also stores the
// reason of each rejection (a heuristic's bit, or a rule code from -2 to -13) in the thread's
// m_nDoubtfulReason, which the moves log prints. Nodes without search data are judged the same,
// without the nesting counter and the reason.
template <bool bRecordReason>
[[nodiscard]] TSpecialHeuristicsVerdict CheckSpecialHeuristicsT(TChessboard& node, TMove* pReply);

[[nodiscard]] inline TSpecialHeuristicsVerdict CheckSpecialHeuristics(TChessboard& node, TMove* pReply = nullptr) {
    return CheckSpecialHeuristicsT<false>(node, pReply);
}
[[nodiscard]] inline TSpecialHeuristicsVerdict CheckSpecialHeuristicsWithReason(TChessboard& node,
                                                                               TMove* pReply = nullptr) {
    return CheckSpecialHeuristicsT<true>(node, pReply);
}

// Puts the check (the form without the reason) into the search's node-check hook, for the
// searches of the heuristics family that may not include this folder. Repeat calls change nothing.
void InstallNodeCheck() noexcept;

// Calls of the node check (either form) made on this thread so far.
[[nodiscard]] std::uint64_t NodeChecksOnThisThread() noexcept;
// Calls on every thread (the searches run on threads of their own) while counting is on; off by
// default, so that the searches share no counter.
void SetNodeCheckCounting(bool bOn) noexcept;
[[nodiscard]] std::uint64_t NodeChecksCounted() noexcept;
// Of those, the calls on a node of search type 2 (the passes that decide without the heuristics):
// the check must never be asked there, so this stays 0.
[[nodiscard]] std::uint64_t NodeChecksCountedInSearchType2() noexcept;

// The make-move steps the node check owns (installed at start-up into the core's hook table): a
// marked Black king move turns the reply's grace mark into the node's grace bit (flag word
// 0x100), recomputes HeurParams and sets the thread's last ply of the grace.
// It also installs the key-square steps (InstallKeySquareMakeMoveSteps).
void InstallNodeCheckMakeMoveSteps() noexcept;
// While SH_KEYSQUARE is active: a Black rook or queen that leaves a square next to the thread's
// key square, or a guarded one White takes there, ends the heuristic in the child (its Heur bit,
// the flag-word mark 0x4000, HeurParams recomputed).
void InstallKeySquareMakeMoveSteps() noexcept;
// The step itself (Black king just moved with the mark; the plies not yet lowered).
void SetGraceOnMarkedKingMove(TChessboard& b);

// A White move just made on c (Black to move): may it be searched under c's special heuristics?
// SH_SWEEPINGWHITEROOK keeps the rook safe and behind the Black pawns (a capture that cannot be
// taken back while the king has a flight switches it off in c); SH_ASSERTBLACKKINGSURROUNDED
// allows the Black king only the flights White can still cover; a bishop under
// SH_DONTLEAVEMAINDIAGONAL (strict edge form) may not leave the Black king's diagonals; after a
// reply the node check marked (MOVE_MARK_WHITE), the strict promoted-man option asks for the
// guarded men back on their squares and a promoted piece the reply moved taken, and
// SH_DONTLOSEANYFIGURES notes a White piece that reply took (flag word 0x2000).
[[nodiscard]] bool IsWhiteMoveAdmittedByHeuristics(TChessboard& c);

// ---- the pieces of the check, open to tests ----------------------------------------------------
// White is in check and has no legal move.
[[nodiscard]] bool IsWhiteCheckmated(TChessboard& node) noexcept;
// The material and king-distance rules: the code of the first rule that holds (-2 to -13), or 0.
// They do not look at Heur nor at the gate that decides whether they run.
[[nodiscard]] int FindMateUnlikelyRule(TChessboard& node) noexcept;

// The three-moves-to-mate block: few White moves left and a Black king with too much room for
// the White force. Rejects only; the frame stores the reason.
[[nodiscard]] bool RejectsByThreeMovesToMate(TChessboard& node) noexcept;
// The fewest moves a White pawn needs to promote (two more behind a Black pawn on its file that
// no Black pawn on a neighbouring file can clear); 0xFFFF without White pawns.
[[nodiscard]] std::uint16_t FindWhitePawnCandidate(const TChessboard& b) noexcept;

// SH_REDUCTIONTOGLOBREGPOS / SH_ZUGZWANGTRIANGLES: with few officers, at most one White knight and
// no Black pawn next to the Black king, the position with Black's far pawns taken off is known to
// the endgame tables as not mated in time. The node is as before afterwards.
[[nodiscard]] bool RejectsByTableReduction(TChessboard& node);

// The last move took a rook or queen (either colour) along the problem's key file, or a bishop or
// queen along its key diagonal (both of its squares on the diagonal).
[[nodiscard]] bool BreaksKeyLine(const TChessboard& node) noexcept;
[[nodiscard]] bool BreaksKeyDiagonal(const TChessboard& node) noexcept;

// The Black queen checks White again (White was in check from the queen's former square two plies
// up), from far or along the edge, and White cannot win it: the line of queen checks is given up.
[[nodiscard]] bool BreaksQueenCheckLimit(const TChessboard& node) noexcept;
// Black king h7 / a7 held by a White queen on f7 / c7 and a pawn on g7 / b7 with the White king near.
[[nodiscard]] bool IsCornerQueenPawnPattern(const TChessboard& node) noexcept;
// Four queen checks in a row, the current one included.
[[nodiscard]] bool IsBlackQueenCheckingRepeatedly(const TChessboard& node) noexcept;
// White wins the man that just moved: a pawn takes it, a cheaper man takes it, or the exchange on
// its square goes White's way.
[[nodiscard]] bool CanWhiteWinLastMovedMan(const TChessboard& node) noexcept;

// The lone Black knight (no Black pawn, White with one piece at most) stands far from both kings
// and off the edge, and the White king is three or more squares from it: White is not winning it.
[[nodiscard]] bool LeavesBlackKnightAlone(const TChessboard& node) noexcept;

// Helpers of the rules (boxes centred on the Black king, clipped to the board).
// Black knights, bishops, rooks and queens on the squares next to the Black king.
[[nodiscard]] std::uint8_t CountBlackOfficersNextToBlackKing(const TChessboard& b) noexcept;
// Every Black officer has each of its neighbouring squares in its own directions (a knight: its
// jump targets) on the board filled by a Black man other than the king; true without officers.
[[nodiscard]] bool AreBlackOfficersBlockedByOwnMen(const TChessboard& b) noexcept;
// The first Black rook (from a1) can check the White king with one move: it is not next to the
// Black king, not attacked by White, not on a diagonal through the Black king, and a clear move
// along its lines brings it onto a clear line to the White king.
[[nodiscard]] bool CanBlackRookCheckWhiteKing(const TChessboard& b) noexcept;
// White pawns within nRadius + 1 files of the Black king, on the ranks from the king's rank
// - nRadius - 1 (the second rank at the lowest) up to + nRadius + 1.
[[nodiscard]] std::uint8_t CountWhitePawnsAroundBlackKing(const TChessboard& b, int nRadius) noexcept;
// Black pawns within nRadius + 1 files and ranks of the Black king.
[[nodiscard]] std::uint8_t CountBlackPawnsAroundBlackKing(const TChessboard& b, int nRadius) noexcept;
// A White pawn that can reach the eighth rank in nMoves moves: on one of the nMoves ranks just
// below it, or from five moves on also on its second rank (the double step).
[[nodiscard]] bool HasWhitePawnWithinPromotionReach(const TChessboard& b, int nMoves) noexcept;

}  // namespace tarnwick
