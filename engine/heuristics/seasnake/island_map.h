// The White king's island under the sea snake: for every square whether the king may stand there
// with Black to move and every Black reply held.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Values of the island map.
inline constexpr std::int8_t ISLAND_UNCLASSIFIED = -2;
inline constexpr std::int8_t ISLAND_PAWN_GUARDED = -1;  // attacked only by Black pawns the king can take
inline constexpr std::int8_t ISLAND_CLOSED = 0;
inline constexpr std::int8_t ISLAND_OPEN = 1;
inline constexpr std::int8_t ISLAND_OPEN_OFF_ROUTE = 2;  // open, but off a tempo route

struct TIslandMap {
    std::array<std::int8_t, 64> Squares;
    std::array<std::uint8_t, 64> Route{};
    std::int8_t RouteLength = 0;     // negative: the route search found none
    std::uint8_t MarkedCount = 0;    // blocked White pawns
    std::array<std::uint8_t, 8> MarkedSquares{};
    std::uint16_t m_usWord = 0;

    TIslandMap() { Squares.fill(ISLAND_UNCLASSIFIED); }
    [[nodiscard]] bool IsOpen(int nSq) const noexcept { return Squares[std::size_t(nSq)] >= ISLAND_OPEN; }
};

// Whether the Black pawn on (f, r) may make the move in direction nDf (-1 capture toward the lower
// file, 0 push, +1 capture toward the higher file) without exposing its king: off every line with
// the king, moving along its line to the king, or standing on the board's edge where nothing can
// stand behind it (unless the king shares that edge line on the edge), and otherwise not pinned.
[[nodiscard]] bool IsBlackPawnMoveFreeOfPin(const TChessboard& node, int f, int r, int nDf) noexcept;

}  // namespace tarnwick

#include <functional>
#include <map>

#include "core/types.h"
#include "engine/state/sea_snake_record.h"
#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

// With the White king put on (f, r) (a man there taken off) and Black to move (White to move:
// after a pass), every Black reply is held: the make-move refuses it, White then mates in one, or
// the continuation test of eTest says White keeps control (the destinations of the king moves that
// keep it go into pKingSteps when given). Not examined: moves of the shuttling piece, Black king moves
// while White's pawn pair flanks it; a move of one of the thread's listed frozen men ends the test
// with true. Black pawn moves are all examined, so the island can only come out smaller than with
// a finer pawn filter. The node is left as it was found.
// The reply test comes in four strengths; the island builds choose among A to C by the worst
// refutation kind of the pattern's frozen men (see IslandReplyTestForLevel). A: a forcing win after
// every reply (the nested form while the shuttling piece is not found). B: a forcing win while the
// piece is not found, else a White move Black cannot escape (the full continuation test). C: the
// full continuation test while the piece is not found, else the short one. D, the strongest, asked
// by the nested forcing wins about a checking pawn's square: the probe-backed forcing win while the
// piece is not found, else the nested one.
enum class TIslandReplyTest : std::uint8_t { A, B, C, D };

// The worst refutation kind (the thread's sea-snake level, read as signed) to the reply test: 0
// gives C, 1 or a negative value B, 2 or more A.
[[nodiscard]] constexpr TIslandReplyTest IslandReplyTestForLevel(std::int8_t cLevel) noexcept {
    return cLevel == 0 ? TIslandReplyTest::C : (cLevel < 0 || cLevel == 1) ? TIslandReplyTest::B : TIslandReplyTest::A;
}

[[nodiscard]] bool AreBlackRepliesHeldWithKingOn(TChessboard& node, int f, int r, const TSeaSnakeState& record,
                                                 TSquareList* pKingSteps,
                                                 TIslandReplyTest eTest = TIslandReplyTest::A);

// Whether the White king can stand on (f, r) with Black to move (White to move: after a pass)
// and every reply held. A square Black attacks is never usable; pbPawnGuarded then tells whether
// it would be once the king took the Black pawns that attack it (they may capture free of a pin,
// their squares are safe and usable, and without them the square is).
[[nodiscard]] bool CanWhiteKingReachSquare(TChessboard& node, int f, int r, const TSeaSnakeState& record,
                                           TSquareList* pKingSteps, bool* pbPawnGuarded,
                                           TIslandReplyTest eTest = TIslandReplyTest::A);

// Milliseconds for the step search's time check; tests inject their own.
using TTickClock = std::function<std::uint64_t()>;

// The island map of the record: the target open, the two squares of the shuttling piece closed,
// every other square classified (-1 pawn-guarded); conditional squares open once a king step of
// theirs leads to the target, and go with their king steps into openedSquares (the island's route
// cache). The king's tempo step is searched (see SearchTempoStep) and written to
// record.m_IslandStep (255 none): with a cache over the stored entry, without one over this map.
// When no step is found and the problem tracks men, RefineIslandMap's map is returned instead.
// The node is left as it was found.
[[nodiscard]] TIslandMap BuildIslandMap(TChessboard& node, TSeaSnakeState& record,
                                        std::map<std::uint8_t, TSquareList>& openedSquares, TAnalysisCache* pCache,
                                        const TTickClock& clock, TIslandReplyTest eTest = TIslandReplyTest::A);

// The second build: the squares the tracked men stand on now are open (the pendulum squares and
// the target too) and not classified; the cache entry is overwritten. It never refines again.
[[nodiscard]] TIslandMap RefineIslandMap(TChessboard& node, TSeaSnakeState& record,
                                         std::map<std::uint8_t, TSquareList>& openedSquares, TAnalysisCache* pCache,
                                         const TTickClock& clock, TIslandReplyTest eTest = TIslandReplyTest::A);

struct TIslandStepView;
// The turn-back square of an island: the tempo step search from the target, one depth after the
// other up to min(plies / 2 + 1, 32) - 1, giving up after a depth that took 500 ms from depth 16
// on; 255 when none is found.
[[nodiscard]] std::uint8_t SearchTempoStep(const TChessboard& node, int nTarget, const TIslandStepView& view,
                                           const TTickClock& clock);

}  // namespace tarnwick
