// What the solved problem's temporary register proves about the replies of a position with
// Black to move, and the best-defence answers built on it. The register is asked through the
// engine's own node analyses (IsMateKnownToTemporaryRegister, FindWhiteMoveMatingByRegisters,
// AreAllBlackRepliesMatedByRegisters), so the window and the searches read it by one rule. Only
// mates count as proofs here: every answer below is either proved or left undecided.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "problem/chess_problem.h"
#include "solving/longest_defence.h"

namespace tarnwick {

class TReplyMates;

// The node as the register analyses take it for the solved problem `subject`: a plain copy
// (no heuristics, no search data) that reads subject's register, with the root plies of the
// problem whose line it lies on (nRootPlies; 0 keeps the node's own).
[[nodiscard]] TChessboard RegisterAnalysisNode(const TChessboard& node, TChessProblem& subject, int nRootPlies = 0) noexcept;

// Black to move at node: Black's move is made (the engine's make-move) and the register knows
// White's mate in the position after it. A move refused, or after which White can no longer
// mate, is false.
[[nodiscard]] bool IsMateKnownAfterBlackMove(TChessboard& node, const TMove& move);

// What the register proves at a position with Black to move, read once when a run starts,
// before its search (the run's own problem has a register of its own).
struct TRegisterReplies {
    std::vector<TMove> m_vReplies;          // Black's legal replies
    std::vector<char> m_vMateKnown;         // IsMateKnownAfterBlackMove for each reply
    std::vector<char> m_vRegisterMating;    // a White move mates by the registers after the reply
    // AreAllBlackRepliesMatedByRegisters at the position within its plies - 1: 1 every reply
    // proved mated, 0 some reply is not mated (or Black is stalemated), 255 undecided.
    std::uint8_t m_ucAllMated = 255;
};

// Reads the answers for node (Black to move) from subject's register. The White moves that mate
// by the registers are looked for only with more than 11 plies left, where the best defence
// asks for them.
[[nodiscard]] TRegisterReplies ReadRegisterReplies(const TChessboard& node, TChessProblem& subject);

// The register proves White's mate after move (as read by ReadRegisterReplies).
[[nodiscard]] bool IsMateKnownAfterBlackMove(const TRegisterReplies& known, const TMove& move) noexcept;

// Black to move at node with P plies (P > 2). True when every legal reply is proved mated within
// P - 1 plies: by the register (every reply at once, or the reply's own position, or a White move
// after it that mates by the registers), or by an exact short mate (one to three moves on a
// plain copy). False when some reply is not proved (the search decides then).
// With pMates (what the run knows of node's replies) the short mates come from it and its
// searches, which its stop ends (then false).
[[nodiscard]] bool AreAllRepliesProvedMated(const TChessboard& node, const TRegisterReplies& known,
                                            TReplyMates* pMates = nullptr);

// The best defence as the solved problem's register knows it, for node (Black to move, P plies;
// a register-analysis node of the solved problem) without the defence search. Each reply's mate
// length is bounded by the register (mate within m plies, or no mate within the plies left), or
// for short or unknown ones by the quick exact checks (mate in one, two, three) and a White move
// that mates by the registers; a bound is then lowered two plies at a time while such a move
// mates within two plies less. The replies of the longest bound A are the longest defences only
// once each is proved not mated within A - 2 plies (by the register, the quick checks, or an exact
// search of at most 13 plies, 11 with more than twelve men); a reply mated sooner after all takes
// the shorter bound, and the longest are looked for again. So the answer is the search's own: the
// same replies, in the order of Black's legal moves. Answers: 0 the mate is refuted (m_vMoves every
// refutation, in generation order); 1 White mates after every reply (m_vMoves the longest defences,
// mated in exactly m_nMatePlies plies); 0xFE undecided (too few plies, a reply rejected or not
// identified by its board, a length nothing bounds, or a proof out of reach or stopped).
struct TRegisterDefence {
    std::uint8_t m_ucAnswer = 0xFE;
    std::vector<TMove> m_vMoves;
    int m_nMatePlies = 0;
    int m_nLegalReplies = 0;
};
// pNodes (may be null) counts the nodes of its searches; pMates (may be null) is what the run knows
// of the node's replies: the searches are its own then (one register for them all, and each proof
// kept for the steps after).
[[nodiscard]] TRegisterDefence FindBestDefenceByTempRegister(const TChessboard& node, const std::atomic<bool>* pStop,
                                                             std::atomic<std::uint64_t>* pNodes = nullptr,
                                                             TReplyMates* pMates = nullptr);

// The best defence of position (Black to move) as the register of `subject` answers it, where
// the register is asked: more than 11 plies left. subject is the problem whose solves filled the
// register (the position's own problem when nothing else was solved); nRootPlies the root plies
// of the line the position lies on (0: its own). None when too few plies are left, the answer is
// undecided or the analysis fails: the search decides then.
[[nodiscard]] std::optional<TRegisterDefence> BestDefenceFromRegister(const TChessboard& position,
                                                                      TChessProblem& subject, int nRootPlies,
                                                                      const std::atomic<bool>* pStop,
                                                                      std::atomic<std::uint64_t>* pNodes = nullptr,
                                                                      TReplyMates* pMates = nullptr);

// The register's answer of a lost position (m_ucAnswer 1) as the longest defences a report
// names, as the search's would stand: every reply mated, the longest in their order, and the one
// reply that escapes every short mate (from pMates, the node's replies, as the search's answer
// finds it; null: not looked for). *pbUndecided (may be null) is set when a stop or a failed search
// left that reply open.
[[nodiscard]] TLongestDefence LongestDefenceOfRegister(const TRegisterDefence& d, TReplyMates* pMates,
                                                       bool* pbUndecided = nullptr);

// A defence to show when White is known to mate but no best defence was found (the search for
// it was stopped or failed): the legal replies are struck out stage by stage when White is proved
// to mate after them within 1, 3, 5, ... up to min(P - 1, 13) plies, then when the register
// proves the mate; the first reply left is the answer. Nothing is struck out on a guess: a stage
// that cannot decide a reply (stopped) keeps it.
struct TEliminatedDefence {
    std::optional<TMove> m_move;     // none when Black has no legal move
    bool m_bRegisterSilent = false;  // the register stage ran and proved nothing
};
// pNodes (may be null) counts the nodes of its searches.
[[nodiscard]] TEliminatedDefence FindDefenceByElimination(const TChessboard& node, const TRegisterReplies* pKnown,
                                                          const std::atomic<bool>* pStop,
                                                          std::atomic<std::uint64_t>* pNodes = nullptr);

}  // namespace tarnwick
