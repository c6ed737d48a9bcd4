// Hand-made knowledge about a few known problems, keyed by the piece placement of their FEN:
// heuristics to force or drop (with a quicker-mate depth), the known key moves and solution
// lines, and move hints for positions of one long solution. The solution tables only order the
// search; nothing in them is taken as proved.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/chessboard.h"

namespace tarnwick {

// The keywords of a position's preset, in ascending byte order; empty without a preset.
[[nodiscard]] std::vector<std::string> PredefinedHeuristicKeywords(std::string_view sPlacement);
// The known solution lines of a position (empty for a key whose line is not carried).
[[nodiscard]] std::vector<std::string> KnownSolutionLines(const std::string& sPlacement);
// The lines as the variant reader takes them: the move numbers ("1.", "2.", ...) left out.
[[nodiscard]] std::vector<std::string> KnownSolutionLinesForVariants(const std::string& sPlacement);
// Whether the placement is a key of the known-solutions table.
[[nodiscard]] bool HasKnownSolutionEntry(std::string_view sPlacement);
// The move hints of a problem: {placement of a position of its solution, move text}, in
// ascending order of the placement.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> PositionHints(const std::string& sPlacement);
// The placement is a key of any of the three tables.
[[nodiscard]] bool IsBuiltInPosition(const std::string& sPlacement);
// Sizes of the three tables (keys), and the positions of the hints table.
[[nodiscard]] std::size_t PredefinedHeuristicsCount() noexcept;
// The placements (board part of a FEN) that have preset heuristics, in table order.
[[nodiscard]] std::vector<std::string> PredefinedHeuristicPlacements();
[[nodiscard]] std::size_t KnownSolutionsCount() noexcept;
[[nodiscard]] std::size_t PositionHintsCount() noexcept;

// Applies the root's preset keywords to the node (Heur, the guard list, the strict switches)
// and its problem (safe mode, quicker-mate depth). A malformed keyword stops the application
// (what came before stays applied) and its text goes to the notification; the solve goes on.
void ApplyPredefinedAdditionalHeuristics(TChessboard& node);
// The same for a list of keywords, in its order.
void ApplyPresetKeywords(TChessboard& node, const std::vector<std::string>& vKeywords);
// Applies one keyword; throws the text of a malformed square list.
void ApplyPredefinedKeyword(TChessboard& node, const std::string& sKeyword);

// Where the texts of a failed preset go (the command line logs them); null: nowhere.
using TPresetNotification = void (*)(const std::string& sText);
void SetPresetNotification(TPresetNotification fn) noexcept;

}  // namespace tarnwick
