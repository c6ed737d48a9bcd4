// Small node predicates of the searches and the node check: none searches or allocates, and all
// but EnPassantGivesDiscoveredCheck (which lifts pawns and puts them back) only read the node.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White's en-passant capture (from the fifth rank to the sixth) uncovers a White slider on the
// Black king: along a diagonal through the taken pawn, along the fifth rank through both pawns,
// or along a line through the vacated square.
[[nodiscard]] bool EnPassantGivesDiscoveredCheck(TChessboard& node, const TMove& move) noexcept;
// From nSq along its rank towards the Black king's file: the first man, when it is a Black man
// other than the king, on the king's file or a diagonal of it (not on its rank), and pinned to
// the king; its square, else 0.
[[nodiscard]] int FindPinnedBlackPieceOnRank(const TChessboard& node, int nSq) noexcept;
// A White rook or queen shares exactly one of rank and file with the square, with at most one man
// between them.
[[nodiscard]] bool IsSquareOnWhiteRookLine(const TChessboard& node, int nFile, int nRank) noexcept;
// The first diagonal neighbour of nSq, in the order (-1,-1) (-1,+1) (+1,-1) (+1,+1), that stands
// next to the Black king; 255 when none.
[[nodiscard]] int FindDiagonalNeighbourNextToBlackKing(const TChessboard& node, int nSq) noexcept;
// Black has a piece besides king and pawns that did not just arise by promotion (a single one
// counts at the root whatever its origin).
[[nodiscard]] bool HasBlackPieceNotJustPromoted(const TChessboard& node) noexcept;
// The FindForcedMate heuristic runs at pass level 4 or above.
[[nodiscard]] bool IsDeepFFMPass(const TChessboard& node) noexcept;
// Black's pieces number the guard list's count plus one, and every one not on a guarded square is
// a rook next to the Black king.
[[nodiscard]] bool IsFreeBlackOfficerRookByKing(const TChessboard& node) noexcept;
// After White's move: it took a man, within king distance 3 of the Black king, and Black cannot
// take the capturing man at once.
[[nodiscard]] bool IsSafeCaptureNearBlackKing(TChessboard& node) noexcept;

// ---- detection tests of the special heuristics (run once on the root) -------------------------
// Black pawns on the rank indices 1 to k (the 2nd to the (k + 1)th rank), all files.
[[nodiscard]] int CountBlackPawnsOnLowRanks(const TChessboard& node, int k) noexcept;
// The region of the Black bishop on (f, r): grown over its diagonal neighbours that are empty
// with all four orthogonal neighbours empty, closed only by Black pawns that stand on a White pawn
// and can neither take nor be supported sideways. True when the region is closed; pBorder gets
// the closing pawns, pRegion the region's squares, aPath the current chain (depth nDepth).
[[nodiscard]] bool FindSeparatedBishopRegion(const std::uint8_t* pBoard, int f, int r, std::uint8_t* aPath, int nDepth,
                                             TSquareList& border, TSquareList64& region) noexcept;
// Two root patterns in which the forced-mate passes use their custom depth (the custom flag set,
// the custom count taken from m_ucFFMDepth): a Black king kept on the edge near the White king by
// at most two White officers (count raised to 3 against many low Black pawns under a promoted-man
// rule); or Black's queen checks limited with three pawns on the 2nd rank, White having no safe
// promotion of its own, the Black king at most one flight and White's queen (if any) stuck.
// nBlackRootMaterial is Black's material at the root.
void DecideCustomFFMDepth(TChessboard& node, int nBlackRootMaterial);

}  // namespace tarnwick
