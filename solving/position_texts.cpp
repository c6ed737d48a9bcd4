#include "solving/position_texts.h"

#include <algorithm>
#include <set>

#include "core/attackers.h"
#include "core/mate_tests.h"
#include "engine/search/stores/node_register_analyses.h"
#include "platform/text.h"
#include "problem/text_utils.h"
#include "solving/user_moves.h"

namespace tarnwick {

int GetMateQuality(const TChessboard& node) {
    if (node.WhiteToMove() || !IsCheckmated(node)) return -1;
    TChessboard b = PlainCopy(node);
    const int nKing = b.BlackKingSquare();
    std::set<int> setGuards;
    {
        // The field is looked at with the Black king lifted off the board.
        TTemporaryPieceRemoval lifted(b, nKing);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(nKing) + df, r = RankOf(nKing) + dr;
                if (!IsFileRankOnBoard(f, r)) continue;
                const bool bOwnSquare = df == 0 && dr == 0;
                if (!bOwnSquare && IsBlackMan(b.m_board[SquareOf(f, r)])) continue;
                std::uint8_t aList[32];
                const std::uint8_t n = ListWhiteAttackersPinMarked(b, f, r, aList);
                if (!bOwnSquare && n > 1) return 0;   // a square covered twice: no pure mate
                for (std::uint8_t i = 0; i < n; ++i) setGuards.insert(aList[i] & 63);
            }
    }
    int nWhiteMen = 0;
    for (int sq = 0; sq < 64; ++sq) nWhiteMen += IsWhiteMan(b.m_board[sq]) ? 1 : 0;
    if (int(setGuards.size()) == nWhiteMen) return 2;
    if (b.m_cBlackKingCheck == CHECK_DOUBLE) return 1;
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = b.m_board[sq];
        if (!IsWhiteMan(c) || setGuards.contains(sq)) continue;
        const std::uint8_t ucKind = c & FIG_KIND_MASK;
        if (ucKind == FIG_KING || ucKind == FIG_PAWN || ucKind == FIG_KNIGHT) return 1;
        // A line piece that guards nothing takes part only by a pin, and only when the pin is
        // needed: without it, Black would have a defence.
        if (FindBlackManPinnedBy(b, sq) == 0) return 1;
        TChessboard without = b;
        without.m_board[sq] = EMPTY;
        if (!without.UpdateFromBoard(false) || IsCheckmated(without)) return 1;
    }
    return 2;
}

std::wstring MateQualitySuffix(int nQuality) {
    if (nQuality == 1) return SelectLangText(L" mat wzorowy", L" model mate", L" зразковий мат");
    if (nQuality == 2) return SelectLangText(L" mat idealny", L" ideal mate", L" ідеальний мат");
    return {};
}

std::wstring DefencesText(const TChessboard& node) {
    if (node.m_nMoves != 0) return {};
    std::wstring s = SelectLangText(L"Ostatni ruch, brak mata. ", L"Last move, no mate. ", L"Останній хід, мату немає. ");
    if (!node.IsBlackInCheck()) return s;
    const std::vector<TMove> vReplies = GuiLegalMoves([&] {
        TChessboard b = node;
        b.m_nMoves = 2;   // Black to move, for the generation
        return b;
    }());
    s += vReplies.size() == 1 ? SelectLangText(L"Obrona: ", L"Defence: ", L"Захист: ")
                              : SelectLangText(L"Obrony: ", L"Defences: ", L"Захисти: ");
    for (std::size_t i = 0; i < vReplies.size(); ++i) {
        if (i) s += L", ";
        s += platform::Utf8ToWide(GuiMoveText(node, vReplies[i]));
    }
    return s;
}

std::wstring StatusAfterWhiteMove(const TChessboard& node) {
    if (IsStalemated(node)) return SelectLangText(L"Pat", L"Stalemate", L"Пат");
    if (const int nQuality = GetMateQuality(node); nQuality >= 0) return MateQualitySuffix(nQuality);
    return DefencesText(node);
}

std::wstring StatusAfterBlackMove(const TChessboard& node) {
    if (node.m_nMoves == 0 || !node.WhiteToMove()) return {};
    TChessboard b = PlainCopy(node);
    if (IsWhiteMateInOne(b)) return SelectLangText(L"#1 w bieżącej pozycji", L"#1 in current position", L"#1 у поточній позиції");
    return {};
}

std::string ElapsedTimeSuffix(std::uint64_t nMilliseconds) {
    const std::uint64_t s = nMilliseconds / 1000, r = nMilliseconds % 1000;
    const int nDigits = s == 0 ? 3 : s < 60 ? 2 : s < 600 ? 1 : 0;
    std::uint64_t f = r;
    for (int i = nDigits; i < 3; ++i) f /= 10;
    std::string sText = " (" + std::to_string(s);
    if (f != 0) {
        std::string sFraction = std::to_string(f);
        sText += "." + std::string(std::size_t(nDigits) - std::min(sFraction.size(), std::size_t(nDigits)), '0') + sFraction;
    }
    return sText + " sec.)";
}

}  // namespace tarnwick
