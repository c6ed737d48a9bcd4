// The cells of the move list: the moves played from the start position, then those that can be
// played again, each with its text and marks, its colour by how far the line follows the
// problem's variants, and the variant comment of a played move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Variants in name order.
using TVariantList = std::vector<const TVariant*>;

struct TMoveListCell {
    std::string m_sText;        // with "x", "++", "+" or "=" after a played move
    bool m_bPlayed = false;
    std::uint32_t m_nColour = 0;
    std::wstring m_sComment;    // the variant's comment on a played move, empty when none
    // A slot without a move: the line ends at the shown position and several variants go on from
    // it. It holds only the branch marker.
    bool m_bMarkerOnly = false;
    // Branch marker: some variants play another move than this one here (a played move), or
    // several variants go on from the shown position (the first move to replay, or the
    // marker-only slot).
    bool m_bBranch = false;
    // What the marker's menu offers: the variants that have a move at this ply and share the line
    // up to it.
    TVariantList m_vMenuVariants;
};

// The cells in ply order from the start position. Without a problem nothing matches. "x" (mate)
// is written only after the last played move and not while a search runs; "=" only after the last
// played move when Black is stalemated.
[[nodiscard]] std::vector<TMoveListCell> BuildMoveListCells(const TChessProblem* pProblem, const TShownLine& line,
                                                            int nLanguage, bool bSearchRunning);

// The number before the list's slot nSlot (slots count from the start position's first move;
// nOffset is 1 when Black moves first, whose slot 0 holds "..."): the move's ordinal, or with
// bRemaining the plies left after the slot's move, as the progress panel numbers the searched line.
[[nodiscard]] constexpr int MoveListNumber(int nSlot, int nOffset, int nStartPlies, bool bRemaining) noexcept {
    return bRemaining ? nStartPlies - (nSlot - nOffset) - 1 : nSlot / 2 + 1;
}

// The main-variant mark next to the list: nothing played yet, the moves played follow the main
// variant, or they leave it (or there is none).
enum class TMainVariantMark : std::uint8_t { AtStart, OnMainVariant, OffMainVariant };
[[nodiscard]] TMainVariantMark MainVariantMarkOf(const TChessProblem* pProblem, const TShownLine& line, int nLanguage);

// The menu of a branch marker. Its items are numbered from 1900 and never above 1999: first one per
// variant ("Variant name (12. Nf3 e.t.c.)"), then, when there is room for all of them, a separator
// and one per (move, variant) pair grouped by move ("12. Nf3 (name)"), the groups in the order of
// their joined names. A separator has an empty name; an item that names a variant only has an
// empty move text.
inline constexpr std::uint16_t kCmdVariantMenuFirst = 1900, kCmdVariantMenuLast = 1999;
struct TVariantMenuItem {
    std::uint16_t m_nId = 0;
    std::wstring m_sText;       // empty for the separator
    std::wstring m_sName;
    std::wstring m_sMoveText;   // "12. Nf3" or "12...Nf6"
};
[[nodiscard]] std::vector<TVariantMenuItem> BuildVariantsMenu(const TVariantList& vVariants, std::size_t nPly,
                                                              bool bStartWhiteToMove, int nLanguage);
// "n. move" for a White move, "n...move" for a Black one, ply nPly counted from the start position.
[[nodiscard]] std::wstring NumberedMoveText(std::size_t nPly, bool bStartWhiteToMove, const std::string& sMove);
// The ply a numbered move text names (nothing for a text without a leading move number, or one
// before the start position).
[[nodiscard]] std::optional<std::size_t> PlyOfNumberedMoveText(const std::wstring& sText, bool bStartWhiteToMove);

}  // namespace tarnwick::ui
