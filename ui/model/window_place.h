// The main window's place between starts: its frame's left and top, its size and whether it was
// maximised, kept in a file of the program's own in the user's state folder when the window
// closes and taken back by the next start. The user's options file is neither read nor written
// for it. A size and place are taken back only where they lie on a screen of the present desktop
// (a screen unplugged since, a smaller one); the maximised state always.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "ui/model/board_geometry.h"

namespace tarnwick::ui {

struct TWindowPlace {
    TRect m_normal;           // the frame's left and top, the window's width and height when not maximised
    bool m_bMaximized = false;
    friend bool operator==(const TWindowPlace&, const TWindowPlace&) = default;
};

// "window.ini" in the user's state folder; empty when no folder is known (no home).
[[nodiscard]] std::filesystem::path WindowPlaceFile();

// The place the file keeps, nullopt when it keeps none (no file, a file of another kind, a key
// missing, a value that is no whole number, a size that is no size). Nothing is said: a place
// that cannot be read is the first start's.
[[nodiscard]] std::optional<TWindowPlace> ReadWindowPlace(const std::filesystem::path& placeFile);
// Writes the file whole (through a temporary and a rename, its folder made when missing): false
// with the reason in sError when it could not be written.
bool WriteWindowPlace(const std::filesystem::path& placeFile, const TWindowPlace& place, std::string& sError);
// Whether a normal window's rectangle lies wholly on one of the screens' free areas.
[[nodiscard]] bool LiesOnAScreen(const TRect& rect, std::span<const TRect> spScreens) noexcept;

}  // namespace tarnwick::ui
