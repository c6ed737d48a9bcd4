#include "ui/model/analysis_switch.h"

#include <bit>
#include <string>

#include "core/types.h"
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

TSteeringTarget SteeringTargetOfRow(std::uint16_t nPliesLeft, std::uint16_t nPly, std::int16_t nThread,
                                    bool bHasRow) noexcept {
    if (!bHasRow) return {};
    // The node that chose the row's move had one ply more; the searches reorder White's moves.
    int nDepth = int(nPliesLeft) + 1;
    int nFromRoot = int(nPly);
    if ((nDepth & 1) == 0) {
        ++nDepth;
        --nFromRoot;
    }
    // The root's moves are those of the thread the panel peeks at (a root row carries the
    // run's own number, not a first-move worker's); a deeper row names the thread that searched
    // it, when the report said which.
    TSteeringTarget t;
    if (nFromRoot <= 0) return t;
    t.m_nDepth = nDepth;
    t.m_bPeeked = nThread == 0;
    t.m_nSelector = nThread;
    return t;
}

std::optional<TMove> ReadEnteredMove(const TChessboard* pNode, std::string_view sText, std::string* pError) {
    const auto Refuse = [pError](std::string sWhy) -> std::optional<TMove> {
        if (pError) *pError = std::move(sWhy);
        return std::nullopt;
    };
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t nFirst = sText.find_first_not_of(kBlanks);
    if (nFirst == std::string_view::npos) return Refuse("Empty string");
    sText = sText.substr(nFirst, sText.find_last_not_of(kBlanks) - nFirst + 1);
    if (sText.size() > 1023) return Refuse("Improper string length");
    // Castling may be written with letters O; the legal moves of node are the moves of the side
    // moving there, so a typed castling is that side's, Black's at a Black row.
    std::string s(sText);
    if (s == "O-O" || s == "o-o" || s == "O-O-O" || s == "o-o-o")
        for (char& c : s)
            if (c != '-') c = '0';
    // Only long notation names the move to switch to: a short text (Nf3, Kxf3), even one that
    // fits a single legal move, is refused, so the run never goes on with a move guessed from it.
    try {
        if (pNode) return ParseTypedMove(*pNode, s);
        TMove move = MakeMove(0, 0);
        ParseMoveDescription(move, s, true);
        return move;
    } catch (const ChessException& e) {
        return Refuse(e.GetText());
    }
}

std::wstring EnteredMoveError(const TChessboard* pNode, std::string_view sText) {
    std::string sWhy;
    if (ReadEnteredMove(pNode, sText, &sWhy)) return {};
    if (sWhy.empty() || sWhy == "Illegal move") return Text(TText::IllegalMove);
    return platform::Utf8ToWide(sWhy);
}

}  // namespace tarnwick::ui
