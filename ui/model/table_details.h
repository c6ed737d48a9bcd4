// Move values of the shown position from the endgame tables: for every legal move of the side to
// move, how many moves White needs to mate after it, "no mate", or not available, grouped by that
// value for the "Position details" tab.
#pragma once

#include <cstdint>
#include <memory>

#include "core/chessboard.h"
#include "tables/global_register.h"
#include "ui/model/position_details.h"

namespace tarnwick::ui {

// Key of a move that leaves no mate for either side (also stalemate).
inline constexpr std::int16_t kDetailsNoMate = 32767;

// The value of a White-to-move position: plies of White's mate (2n - 1), 0 for no mate, -1 when
// no verified table of its material is at hand or its line still holds a castling right or an
// open en-passant capture (the tables know neither).
[[nodiscard]] int GetPrecalculatedValue(const TChessboard& node, tables::TGlobalRegisterMap& map);

// Fills map (key from White's side: n White mates in n moves, -n White is mated in n, 32767 no
// mate, -32768 not available) and returns 1 when every needed look-up was made, 0 otherwise
// (also for a position with fewer than 2 plies left, which gets no entries). Where White cannot
// mate, Black's own mates are read from the tables on the colour-swapped board (-n); a position
// the tables cannot answer that way gives 32767 with the result 0. Without a table, a bare White
// king and two knights against a bare king are judged by their material alone.
std::uint8_t AnalyseMovesWithPrecalculatedData(const TChessboard& node, tables::TGlobalRegisterMap& map, TDetailsMap& out);

// Every verified table the program makes can answer the window: up to five men besides the kings.
// A table too large for the memory budget is read from disk by the map, as the search reads it.
inline constexpr int kDisplayMaxMen = 5;

// The register of the shown position's material, when a verified table of at most nMaxMen men
// besides the kings is there.
[[nodiscard]] std::shared_ptr<const tables::TGlobalRegister> DisplayRegister(const TChessboard& node,
                                                                             tables::TGlobalRegisterMap& map,
                                                                             int nMaxMen = kDisplayMaxMen);

// The cells of a table-valued map as the details tab paints them; bComplete is the result above.
[[nodiscard]] std::vector<TDetailsCell> LayOutTableDetails(const TDetailsMap& map, const TChessboard& node, bool bComplete);

}  // namespace tarnwick::ui
