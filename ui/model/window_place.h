// The main window's place between starts: its frame's left and top, its size and whether it was
// maximised, kept in the options file's section "window" when the window closes and taken back by
// the next start. A size and place are taken back only where they lie on a screen of the present
// desktop (a screen unplugged since, a smaller one); the maximised state always.
#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "ui/model/board_geometry.h"

namespace tarnwick::ui {

struct TWindowPlace {
    TRect m_normal;           // the frame's left and top, the window's width and height when not maximised
    bool m_bMaximized = false;
    friend bool operator==(const TWindowPlace&, const TWindowPlace&) = default;
};

// The section and keys of the options file that keep it.
inline constexpr const wchar_t* kWindowPlaceSection = L"window";

// The place the file keeps, nullopt when it keeps none (no file, no section, a key missing, or a
// size that is no size). Nothing is said: a place that cannot be read is the first start's.
[[nodiscard]] std::optional<TWindowPlace> ReadWindowPlace(const std::filesystem::path& iniFile);
// Writes the place into the file (the other sections and keys stay as they are); false when the
// file could not be written.
bool WriteWindowPlace(const std::filesystem::path& iniFile, const TWindowPlace& place);
// Whether a normal window's rectangle lies wholly on one of the screens' free areas.
[[nodiscard]] bool LiesOnAScreen(const TRect& rect, std::span<const TRect> spScreens) noexcept;

}  // namespace tarnwick::ui
