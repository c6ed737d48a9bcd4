#pragma once
// Private-profile ini files ("options.ini", the autosave companion).
//
// The file is lines of "[section]" and "key=value", each ending in "\r\n", "\n" or a lone "\r";
// names match without regard to case,
// blanks around names and values do not count, and a value in matching quotes ("..." or
// '...') reads without them. Lines starting with ';' are comments. When a section or a
// key appears twice, the first one counts. The file is read as UTF-8 (a byte-order mark
// is allowed); a file that is not valid UTF-8 is read in the ANSI code page
// (Windows-1250), the form older Windows copies of it were written in; a file that starts with a
// UTF-16 mark (what an editor saves as "Unicode") is read in its UTF-8 form, as problem files are,
// and written back in UTF-16 with its mark. A file whose text holds a zero byte is no settings
// file: it reads as absent and no write goes into it.
//
// A write changes one line (or adds one key line, or a section at the end) and keeps
// every other byte of the file as it was, comments and line ends included. It writes a
// temporary file beside the old one and renames it over, so a crash leaves either the old
// file or the new one. Writes of one process are serialised.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::platform {

// Settings files are a few kilobytes: a larger one is no settings file, and reads as absent.
inline constexpr std::size_t kMaxIniFileBytes = std::size_t(4) << 20;

// The key's integer: after leading blanks, an optional sign and the decimal digits up to
// the first non-digit (" 12abc" gives 12, "-3" gives -3). A missing file, section or key,
// or a value without digits, gives nDefault. Values beyond the int range saturate.
[[nodiscard]] int ReadIniInt(const std::filesystem::path& path, std::wstring_view sSection,
                             std::wstring_view sKey, int nDefault);

// The key's value, at most nMaxChars characters of it; sDefault when the file, section
// or key is missing. A key present with an empty value gives the empty text.
[[nodiscard]] std::wstring ReadIniString(const std::filesystem::path& path, std::wstring_view sSection,
                                         std::wstring_view sKey, std::wstring_view sDefault = {},
                                         std::size_t nMaxChars = SIZE_MAX);
// The key's value, or nullopt when the file, section or key is missing.
[[nodiscard]] std::optional<std::wstring> FindIniValue(const std::filesystem::path& path,
                                                       std::wstring_view sSection, std::wstring_view sKey);

// The key's value with the line it stands on (from 1, the line after a byte-order mark being 1).
struct TIniValueAt {
    std::wstring m_sValue;
    int m_nLine = 0;
};
[[nodiscard]] std::optional<TIniValueAt> FindIniValueAt(const std::filesystem::path& path, std::wstring_view sSection,
                                                        std::wstring_view sKey);

// The key lines no read of sSection takes: those before the file's first section line (a file
// without one holds only such lines), and those of a second section of that name (the first one
// counts). In the order of the file.
struct TIniLineNotRead {
    std::wstring m_sKey;
    int m_nLine = 0;
    bool m_bRepeatedSection = false;  // in a second section of the name, not before every section
};
[[nodiscard]] std::vector<TIniLineNotRead> IniKeyLinesNotRead(const std::filesystem::path& path,
                                                              std::wstring_view sSection);

// The text of a settings file's bytes as the reader takes it: UTF-16 with a mark in its UTF-8 form,
// any other bytes as they are (a UTF-8 mark stays).
[[nodiscard]] std::string IniFileText(std::string sBytes);
// Why a text holding a zero byte is not read (English).
inline constexpr std::string_view kIniZeroByteReason = "it holds a zero byte: it is no options file";

// Why a file cannot be read as a settings file; None when it can be read, and when nothing of
// that name exists (no file: the defaults, without a word).
enum class TIniFileFault : std::uint8_t { None, Folder, Pipe, Device, Socket, TooLarge, NoPermission, ZeroByte, Other };
// The fault, with the reader's own words for it in *psText when given (English).
[[nodiscard]] TIniFileFault FindIniFileFault(const std::filesystem::path& path, std::string* psText = nullptr);

// Sets the key to the value, creating the file, section or key as needed; a value with blanks
// at its ends or in quotes is written in quotes, so that it reads back as given. False, with
// the file unchanged, when it cannot be read or written, or when a name is empty or holds a
// line break, a name holds ']' (section) or '=' (key), or the value holds a line break;
// also when the file is in the ANSI code page and that lacks a character of the text, and
// whenever the file written would not read the value back as given.
bool WriteIniString(const std::filesystem::path& path, std::wstring_view sSection, std::wstring_view sKey,
                    std::wstring_view sValue);
// The same with the value written as decimal text ("%d").
bool WriteIniInt(const std::filesystem::path& path, std::wstring_view sSection, std::wstring_view sKey, int nValue);

// While alive, every read of path on this thread (ReadIniInt, ReadIniString, FindIniValue,
// FindIniValueAt, IniKeyLinesNotRead) takes the file as the first of them found it: it is read
// and split into lines once, so that a reader of many keys costs one reading of the file and
// every key comes from the same version of it. A write of path through WriteIniString makes the
// next read take the file anew. Scopes do not nest: an inner one leaves the outer one's file.
class TIniReadOnce {
public:
    explicit TIniReadOnce(const std::filesystem::path& path);
    TIniReadOnce(const TIniReadOnce&) = delete;
    TIniReadOnce& operator=(const TIniReadOnce&) = delete;
    ~TIniReadOnce();

private:
    std::shared_ptr<void> m_pState;  // the reading, when this scope is the thread's outermost
};

// The integer rule of ReadIniInt applied to a value text.
[[nodiscard]] int ParseIniInt(std::wstring_view sValue, int nDefault) noexcept;

}  // namespace tarnwick::platform
