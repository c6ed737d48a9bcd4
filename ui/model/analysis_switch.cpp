#include "ui/model/analysis_switch.h"

#include <bit>

#include "platform/text.h"
#include "solving/notation.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

TSwitchRequest MakeAnalysisSwitch(int nDepth, std::int32_t nSelector, std::uint8_t nMode, std::int8_t nCount,
                                  TMove move) noexcept {
    TSwitchRequest req;
    req.m_nThread = nSelector;
    req.m_nPly = std::int16_t(nDepth);
    req.m_nMode = nMode;
    const bool bMoveGiven = nCount <= 0;
    req.m_nArgument = bMoveGiven ? 0 : std::uint8_t(nCount);
    req.m_nMove = bMoveGiven ? std::bit_cast<std::uint32_t>(move) : 0;
    return req;
}

std::optional<TMove> ReadEnteredMove(const TChessboard& node, std::string_view sText) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t nFirst = sText.find_first_not_of(kBlanks);
    if (nFirst == std::string_view::npos) return std::nullopt;
    sText = sText.substr(nFirst, sText.find_last_not_of(kBlanks) - nFirst + 1);
    if (sText.size() > 1023) return std::nullopt;
    // The legal moves of node are the moves of the side moving there, so a typed castling is
    // that side's, Black's at a Black row.
    return ReadMoveText(node, sText);
}

std::wstring EnteredMoveError(const TChessboard& node, std::string_view sText) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t nFirst = sText.find_first_not_of(kBlanks);
    sText = nFirst == std::string_view::npos ? std::string_view() : sText.substr(nFirst, sText.find_last_not_of(kBlanks) - nFirst + 1);
    try {
        TMove move{};
        ParseMoveDescription(move, sText, node.WhiteToMove());
    } catch (const ChessException& e) {
        return platform::Utf8ToWide(e.GetText());
    } catch (const std::string& s) {
        return platform::Utf8ToWide(s);
    } catch (...) {
    }
    return Text(TText::IllegalMove);
}

}  // namespace tarnwick::ui
