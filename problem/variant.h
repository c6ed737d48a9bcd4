#pragma once
// Variants: named lines of play from a problem's start position, each move with its text
// and an optional comment, as kept in a problem and written in problem files.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace tarnwick {

struct TVariantMove {
    TMove m_Move{};           // only from, to and the promotion kind carry meaning
    std::string m_sText;      // narrow move text, e.g. Qa1-h8, e7:d8Q, 0-0
    std::wstring m_sComment;  // empty when there is none

    // Equal from, to, promotion kind and comment; the texts are not compared.
    [[nodiscard]] bool IsEqual(const TVariantMove& other) const noexcept;
};

class TVariant {
public:
    TVariant() = default;
    explicit TVariant(std::wstring sName) : m_sName(std::move(sName)) {}

    [[nodiscard]] const std::wstring& GetName() const noexcept { return m_sName; }
    void SetName(std::wstring sName) { m_sName = std::move(sName); }
    [[nodiscard]] std::vector<TVariantMove>& GetMoves() noexcept { return m_vMoves; }
    [[nodiscard]] const std::vector<TVariantMove>& GetMoves() const noexcept { return m_vMoves; }

    // Equal names, counts and moves by TVariantMove::IsEqual.
    [[nodiscard]] bool IsEqual(const TVariant& other) const noexcept;
    // Equal counts, move texts and comments (names only when asked); move bytes ignored.
    [[nodiscard]] bool IsSameContent(const TVariant& other, bool bCompareNames) const noexcept;
    // Left-right mirror of every move (a<->h). A castling move cannot be mirrored: it and
    // every later move are removed and the result is false.
    bool MirrorFiles();

    friend bool operator==(const TVariant& a, const TVariant& b) {
        return a.IsEqual(b) && a.IsSameContent(b, false);
    }

private:
    std::wstring m_sName;
    std::vector<TVariantMove> m_vMoves;
};

// Names compared unit by unit as unsigned values, shorter first on a common prefix.
struct TVariantNameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const noexcept {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return std::uint32_t(a[i]) < std::uint32_t(b[i]);
        return a.size() < b.size();
    }
};
using TVariantMap = std::map<std::wstring, TVariant, TVariantNameLess>;

// Main variant names by UI language: 0 Polish, 1 English, 2 Ukrainian.
inline const std::array<std::wstring, 3> MainVariantNames = {L"Wariant g\u0142\u00f3wny", L"Main variant",
                                                            L"\u041e\u0441\u043d\u043e\u0432\u043d\u0438\u0439 "
                                                            L"\u0432\u0430\u0440\u0456\u0430\u043d\u0442"};
[[nodiscard]] const std::wstring& MainVariantName(int nLanguage) noexcept;

// Tokenizer of a variant line: skips to the first ASCII letter or digit (false at the end of
// the text or at a line feed), takes the token up to a blank or "[", and the comment between
// "[" and "]". nPos is advanced.
bool ReadVariantToken(std::wstring_view sLine, std::size_t& nPos, std::wstring& sToken, std::wstring& sComment);

// Reads "{name} move[comment] move ..." into out (replaced only on success). Moves are parsed
// alternately for White and Black; trailing "+" and "x" are dropped from the texts. Errors of
// the move parser propagate (ChessException, narrow strings). With bTranslateMainName a name
// equal to any main variant name becomes that of nLanguage.
void ParseVariantLine(TVariant& out, std::wstring_view sLine, bool bTranslateMainName, int nLanguage = 1);

// Mirrors every variant; goes on after a failure; false when any failed.
bool MirrorAllVariants(TVariantMap& mapVariants);

// The first of "name (2)", "name (3)", ... that no variant of the map has ("(2)" ... for a
// variant without a name).
[[nodiscard]] std::wstring FreeVariantName(const TVariantMap& mapVariants, const std::wstring& sName);

// Renames the main variant, named sFrom, to sTo. A variant the user gave the name sTo moves to a
// free name first, so that the main variant stays the main one and neither line is lost. Returns
// that free name (empty when no variant had to move).
std::wstring MoveMainVariantName(TVariantMap& mapVariants, const std::wstring& sFrom, const std::wstring& sTo);

// Gives the main variant the name of nLanguage (see the file reader).
void RenameMainVariantForLanguage(TVariantMap& mapVariants, int nLanguage);

// Per problem id, the moves taken back that can be played forward again; the last entry
// is the next move forward. Opening a file empties the whole map.
struct TForwardMove {
    TMove m_Move{};
    std::string m_sText;
};
using TForwardList = std::vector<TForwardMove>;
[[nodiscard]] std::map<std::int32_t, TForwardList>& ForwardMoveLists();

// Flags of VariantToText.
inline constexpr std::uint8_t VARIANT_NAME_OMIT = 0x80;  // write no "{name}"
// Text of one variant: "{name}" (the main variant of the window's language in English when
// nNameFlags is non-zero; a variant the user named with another language's main name keeps it),
// then the moves separated by blanks, with "[comment]" after a move when bComments (or
// "(comment)" with move numbers).
[[nodiscard]] std::wstring VariantToText(const TVariant& variant, bool bComments, std::uint8_t nNameFlags,
                                         bool bNumbers);

}  // namespace tarnwick
