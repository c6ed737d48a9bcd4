// The special-heuristic set of a node (TChessboard::Heur): one bit per heuristic. The bit values
// are a persistent format (register keys, problem files, logs): never renumber them. The names
// the files and logs use are kept beside the problem-file reader (problem/heuristic_options.h);
// 0x100, 0x10000000 and 0x20000000 stand for no heuristic.
#pragma once

#include <cstdint>

namespace tarnwick {

using TSpecialHeuristicFlags = std::uint32_t;

inline constexpr TSpecialHeuristicFlags SH_AREKINGSNEAR = 0x1;
inline constexpr TSpecialHeuristicFlags SH_SWEEPINGWHITEROOK = 0x2;
inline constexpr TSpecialHeuristicFlags SH_KEEPKINGONTHEEDGE = 0x4;
inline constexpr TSpecialHeuristicFlags SH_ONECOLORPLAYPOSSIBLE = 0x8;
inline constexpr TSpecialHeuristicFlags SH_ZUGZWANGTRIANGLES = 0x10;
inline constexpr TSpecialHeuristicFlags SH_DONTLEAVEMAINDIAGONAL = 0x20;
inline constexpr TSpecialHeuristicFlags SH_KEEPKINGWITHINEXTEDGE = 0x40;
inline constexpr TSpecialHeuristicFlags SH_DONTLETFIGUREUNBLOCK = 0x80;
inline constexpr TSpecialHeuristicFlags SH_FINDFORCEDMATE = 0x200;
inline constexpr TSpecialHeuristicFlags SH_DONTRECEDEBLACKKING = 0x400;
inline constexpr TSpecialHeuristicFlags SH_DONTLETPROMOTEDQUEENMOVE = 0x800;
inline constexpr TSpecialHeuristicFlags SH_KEYLINE = 0x1000;
inline constexpr TSpecialHeuristicFlags SH_KEYDIAGONAL = 0x2000;
inline constexpr TSpecialHeuristicFlags SH_SAVEQUEENROOK = 0x4000;  // written "SH_SAVEQUEEN/ROOK"
inline constexpr TSpecialHeuristicFlags SH_DONTLOSEANYFIGURES = 0x8000;
inline constexpr TSpecialHeuristicFlags SH_DONTLETBLACKQUEENCHECKTWICE = 0x10000;
inline constexpr TSpecialHeuristicFlags SH_USEBLOCKBLACKPAWNSLEVEL = 0x20000;
inline constexpr TSpecialHeuristicFlags SH_KEYSQUARE = 0x40000;
inline constexpr TSpecialHeuristicFlags SH_ASSERTBLACKKINGSURROUNDED = 0x80000;
inline constexpr TSpecialHeuristicFlags SH_SINGLEQUEENMATE = 0x100000;
inline constexpr TSpecialHeuristicFlags SH_3MOVESTOMATE = 0x200000;
inline constexpr TSpecialHeuristicFlags SH_KEYWHITEFIGURE = 0x400000;
inline constexpr TSpecialHeuristicFlags SH_CAPTUREKNIGHT = 0x800000;
inline constexpr TSpecialHeuristicFlags SH_SKIPWORSTWHITEMOVES = 0x1000000;
inline constexpr TSpecialHeuristicFlags SH_DONTLETPROMOTEDFIGUREMOVE = 0x2000000;
inline constexpr TSpecialHeuristicFlags SH_KEEPKINGNEARCORNER = 0x4000000;
inline constexpr TSpecialHeuristicFlags SH_SEASNAKE = 0x8000000;
inline constexpr TSpecialHeuristicFlags SH_REDUCTIONTOGLOBREGPOS = 0x40000000;
inline constexpr TSpecialHeuristicFlags SH_ZUGZWANG = 0x80000000;

// The 29 named bits together; a bit outside this mask names no heuristic.
inline constexpr TSpecialHeuristicFlags SH_NAMED_BITS = ~(0x100u | 0x10000000u | 0x20000000u);

}  // namespace tarnwick
