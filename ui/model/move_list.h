// The cells of the move list: the moves played from the start position, then those that can be
// played again, each with its text and marks, its colour by how far the line follows the
// problem's variants, and the variant comment of a played move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/model/shown_line.h"

namespace tarnwick {
class TChessProblem;
class TVariant;
}  // namespace tarnwick

namespace tarnwick::ui {

// How many leading plies of the shown line (the moves played, then the redo list from its next
// move on) agree with the main variant, and the most with any variant (the first such variant in
// name order).
struct TVariantMatch {
    std::size_t m_nMain = 0;
    std::size_t m_nAny = 0;
    const TVariant* m_pMain = nullptr;
    const TVariant* m_pBest = nullptr;
};
[[nodiscard]] TVariantMatch MatchShownLineWithVariants(const TChessProblem& problem, const TShownLine& line, int nLanguage);

// Colours (0xRRGGBB) of the cell of ply j: played moves dark green along the main variant, dark
// blue along another, black past every variant; moves to replay in the light forms and grey.
[[nodiscard]] std::uint32_t MoveCellColour(bool bPlayed, std::size_t j, const TVariantMatch& match) noexcept;

struct TMoveListCell {
    std::string m_sText;        // with "x", "++", "+" or "=" after a played move
    bool m_bPlayed = false;
    std::uint32_t m_nColour = 0;
    std::wstring m_sComment;    // the variant's comment on a played move, empty when none
};

// The cells in ply order from the start position. Without a problem nothing matches. "x" (mate)
// is written only after the last played move and not while a search runs; "=" only after the last
// played move when Black is stalemated.
[[nodiscard]] std::vector<TMoveListCell> BuildMoveListCells(const TChessProblem* pProblem, const TShownLine& line,
                                                            int nLanguage, bool bSearchRunning);

}  // namespace tarnwick::ui
