// Plain mate checks: can White, to move, force mate within five plies (three White moves), or
// within seven? Fixed-depth searches over every White move and every Black reply, without the
// special-heuristics node check and the quicker-mate probes; the refusals of the make-moves under
// active heuristics still apply.
//
// Results are shared between the threads of a problem through its temporary register: a call
// looks its board up in the main store first and stores what its own search found. What goes
// where (the register's contract): a result found with no special heuristic active is plain
// chess and goes to the main store; a result found under heuristics (Heur != 0), mate or no mate,
// goes only to the sub-register of the node's heuristic key, so that a later pass without them
// never trusts it. Look-ups read the main store only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// White to move. With 1 ply left: mate in one; with 3: mate within 3 plies; with 5 or more:
// mate within 5 plies. False also when the search could not decide.
[[nodiscard]] bool PlainMateCheck(TChessboard& node);
// White to move. Below 7 plies as PlainMateCheck; with 7 or more: mate within 7 plies.
[[nodiscard]] bool PlainMateCheckDeep(TChessboard& node);

// White to move: White mates within at most three plies (every White move, every Black reply,
// then a mate in one), without the register.
[[nodiscard]] bool IsMateInTwoPlain(TChessboard& node) noexcept;

// A bound on the plain mate checks of the calling thread while it lives: every White move they
// try counts one, and once the limit is reached they answer as undecided (false, nothing
// stored), as they do at once when a stop concerns the node's thread while the bound lives.
// Scopes nest; the inner one bounds while it lives. Without one the checks are unchanged.
class TPlainMateCheckBudget {
public:
    explicit TPlainMateCheckBudget(std::uint64_t nLimit) noexcept;
    ~TPlainMateCheckBudget();
    TPlainMateCheckBudget(const TPlainMateCheckBudget&) = delete;
    TPlainMateCheckBudget& operator=(const TPlainMateCheckBudget&) = delete;
    // White moves tried so far (the one refused past the limit not counted).
    [[nodiscard]] std::uint64_t Used() const noexcept { return m_nUsed; }
    [[nodiscard]] bool Spent() const noexcept { return m_bSpent; }
    // False once the limit is reached: the move is not to be tried.
    [[nodiscard]] bool Take() noexcept;

private:
    std::uint64_t m_nLimit;
    std::uint64_t m_nUsed = 0;
    bool m_bSpent = false;
    TPlainMateCheckBudget* m_pOuter;
};

}  // namespace tarnwick
