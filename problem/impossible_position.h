// Positions that no game can reach, found by what the board alone proves: more than eight pawns
// of a side, more promoted men than its missing pawns could have become, and checks that no last move of the other side can
// have given. Such a position is still solved as given; the programs only say that it cannot
// arise. Only plain proofs count: one move is taken back, every way it could have been made; a
// position only a longer retrograde analysis refutes passes.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

struct TChessboard;

enum class TImpossibility : std::uint8_t {
    None,
    WhiteTooManyPawns,      // more than eight White pawns
    BlackTooManyPawns,
    WhitePromotedMen,       // White's pieces beyond the set, plus its pawns, exceed eight
    BlackPromotedMen,
    TripleCheck,            // three or more men check the king of the side to move
    DoubleCheckNoMoveGives  // two men check it, and no last move of the other side leaves both
};

// The first reason the node's board cannot arise in a game (the side to move's king is the one a
// check is looked for on), or None.
[[nodiscard]] TImpossibility FindImpossibility(const TChessboard& node) noexcept;

// "the position cannot arise in a game: <why>; it is solved as given" in the language
// (0 Polish, 2 Ukrainian, else English), as UTF-8. Empty for None.
[[nodiscard]] std::string ImpossibilityNote(TImpossibility e, int nLanguage);

}  // namespace tarnwick
