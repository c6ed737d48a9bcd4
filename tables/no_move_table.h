// The no-move table of the scorer of White's lists: the king-and-pawn against king table's values
// under the fixed name the scorer's probe reads (relative to the working folder). The probe
// lifts White's rook and Black's frozen pawns and reads the king-and-pawn mates of Black's king
// moves there; any table of that material serves, so the file is the verified one, packed.
#pragma once

#include <string>

#include "tables/global_register.h"
#include "tables/table_files.h"

namespace tarnwick::tables {

inline constexpr const char* kNoMoveTableName = "CustomPrecalc/P_no_move.precalc.lz4";

// Writes kNoMoveTableName under folders.m_base from the map's verified "P" table: packed under a
// temporary name, read back and compared value by value, then renamed (an older file is
// replaced only by a good one). False with sError when the table is not at hand or a step fails;
// nothing is left behind then.
[[nodiscard]] bool WriteNoMoveTable(TGlobalRegisterMap& map, std::string& sError);

}  // namespace tarnwick::tables
