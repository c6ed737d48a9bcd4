#pragma once
// UTF-16 text as other programs write it (what editors save as "Unicode"): the readers of problem
// files and of settings files take it in its UTF-8 form, byte-order mark or not, and a settings
// file read so is written back in UTF-16 with its mark.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::platform {

// The byte-order mark a text starts with: FF FE little-endian, FE FF big-endian. A UTF-32 mark
// (FF FE 00 00, 00 00 FE FF) is no UTF-16 mark: HasUtf32Mark says it.
enum class TUtf16Mark : std::uint8_t { None, Little, Big };
[[nodiscard]] TUtf16Mark Utf16MarkOf(std::string_view sText) noexcept;
[[nodiscard]] bool HasUtf32Mark(std::string_view sText) noexcept;

// A text without a mark whose bytes are plainly UTF-16 (what a script's "UTF-16" writes): a zero
// byte beside nearly every other one over the start of the text, on the side of the byte order.
// True for little-endian, false for big-endian; none for any other text. Only the text's first
// kUnmarkedUtf16LookedBytes are looked at.
inline constexpr std::size_t kUnmarkedUtf16LookedBytes = 64 * 1024;
[[nodiscard]] std::optional<bool> UnmarkedUtf16Order(std::string_view sText) noexcept;

// The UTF-8 form of UTF-16 text (no mark) whose bytes come in the order bLittle says; an odd last
// byte is no part of a character and is not read. Half a character (a surrogate without its other
// half) is written as the three bytes its code would have in UTF-8: that is not UTF-8, so a reader
// can name the text that holds it. With bAskStop a long text asks the read stop
// (IsReadStopRequested) as it goes and throws the narrow string "reading was stopped" when it is
// raised (a settings file, read whole or not at all, is not asked).
[[nodiscard]] std::string Utf16ToUtf8(std::string_view sUtf16, bool bLittle, bool bAskStop = true);
// The UTF-16 form (no mark) of UTF-8 text; nothing when the text is not UTF-8.
[[nodiscard]] std::optional<std::string> Utf8ToUtf16(std::string_view sUtf8, bool bLittle);

}  // namespace tarnwick::platform
