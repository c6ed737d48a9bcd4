// The tooltips of the window's painted controls. The body is always the Polish text; in English
// and Ukrainian a title line in that language comes first.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace tarnwick::ui {

enum class TTip : std::uint8_t {
    Stipulation, TakeBack, Redo, Save, PositionSetting, Description, ProblemNumber, Start, Previous, Next, AddTag, Options,
    RegisterSize, PeekedThread, ThreadCount, PanelSize, Count
};

struct TTipRow {
    TTip m_eTip;
    std::wstring_view m_sBody;        // Polish, every language
    std::wstring_view m_sEnglishTitle;
    std::wstring_view m_sUkrainianTitle;
};

[[nodiscard]] const std::array<TTipRow, std::size_t(TTip::Count)>& TipTable() noexcept;
// The tooltip text in a language: the body alone in Polish, else the title, a line break, the body.
[[nodiscard]] std::wstring TipText(TTip eTip, int nLanguage);
// The tag button's tooltip: its title, then "Tags" in the language and, when there are any, ": "
// and the problem's tags joined by ", " (in Polish the body alone).
[[nodiscard]] std::wstring TagTipText(const std::set<std::wstring>& setTags, int nLanguage);

}  // namespace tarnwick::ui
