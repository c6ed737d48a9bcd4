#include "problem/impossible_position.h"

#include <algorithm>
#include <array>

#include "core/chessboard.h"
#include "core/types.h"
#include "platform/text.h"
#include "problem/text_utils.h"

namespace tarnwick {

namespace {

// Each promoted man is a pawn gone from the board: the men beyond one queen, two rooks, two
// knights and one bishop of each square colour, added to the pawns, can be at most eight.
[[nodiscard]] bool TooManyPromotedMen(const TChessboard& node, std::uint8_t ucColour) noexcept {
    int nPawns = 0, nQueens = 0, nRooks = 0, nKnights = 0;
    std::array<int, 2> anBishops{};
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = node.m_board[sq];
        if (!(c & ucColour)) continue;
        switch (PieceKind(c)) {
        case FIG_PAWN: ++nPawns; break;
        case FIG_QUEEN: ++nQueens; break;
        case FIG_ROOK: ++nRooks; break;
        case FIG_KNIGHT: ++nKnights; break;
        case FIG_BISHOP: ++anBishops[std::size_t(((sq & 7) + (sq >> 3)) & 1)]; break;
        default: break;
        }
    }
    const int nPromoted = std::max(0, nQueens - 1) + std::max(0, nRooks - 2) + std::max(0, nKnights - 2) +
                          std::max(0, anBishops[0] - 1) + std::max(0, anBishops[1] - 1);
    return nPawns + nPromoted > 8;
}

struct TChecker {
    std::uint8_t m_ucKind = 0;
    int m_nDirection = -1;   // index into kLines for a line check, -1 for a knight or pawn
};

// The eight line directions as (file, rank) steps; direction i and i ^ 1 are opposite.
constexpr std::array<std::array<int, 2>, 8> kLines{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}};
constexpr std::array<std::array<int, 2>, 8> kKnightSteps{{{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}}};

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The men of colour ucEnemy that attack the king on nKing, at most four recorded.
int FindCheckers(const TChessboard& node, int nKing, std::uint8_t ucEnemy, std::array<TChecker, 4>& a) noexcept {
    int n = 0;
    const auto add = [&](std::uint8_t ucKind, int nDirection) {
        if (n < int(a.size())) a[std::size_t(n)] = {ucKind, nDirection};
        ++n;
    };
    const int f = nKing & 7, r = nKing >> 3;
    for (const auto& d : kKnightSteps)
        if (OnBoard(f + d[0], r + d[1]) && node.m_board[(r + d[1]) * 8 + f + d[0]] == (ucEnemy | FIG_KNIGHT))
            add(FIG_KNIGHT, -1);
    // A White pawn attacks the rank above it, a Black pawn the rank below.
    const int nPawnRank = ucEnemy == FIG_WHITE ? r - 1 : r + 1;
    for (const int df : {-1, 1})
        if (OnBoard(f + df, nPawnRank) && node.m_board[nPawnRank * 8 + f + df] == (ucEnemy | FIG_PAWN))
            add(FIG_PAWN, -1);
    for (int i = 0; i < int(kLines.size()); ++i) {
        const std::uint8_t ucLineBit = i < 4 ? FIG_ROOK : FIG_BISHOP;
        for (int ff = f + kLines[std::size_t(i)][0], rr = r + kLines[std::size_t(i)][1]; OnBoard(ff, rr);
             ff += kLines[std::size_t(i)][0], rr += kLines[std::size_t(i)][1]) {
            const std::uint8_t c = node.m_board[rr * 8 + ff];
            if (c == EMPTY) continue;
            if ((c & ucEnemy) && PieceKind(c) != FIG_KNIGHT && (PieceKind(c) & ucLineBit)) add(PieceKind(c), i);
            break;
        }
    }
    return n;
}

// In a double check one checker moved and the other was discovered (by that move, by the pawn an
// en-passant capture took, or by the king's move in castling): the discovered one stands on a
// line. A bishop leaving a bishop's line cannot reach a diagonal of the king, nor can a pawn's
// move; and a piece cannot pass from one side of the king to the other along the line it checks.
[[nodiscard]] TImpossibility ImpossibleCheck(const TChessboard& node) noexcept {
    const std::uint8_t ucOwn = node.WhiteToMove() ? FIG_WHITE : FIG_BLACK;
    const std::uint8_t ucEnemy = ucOwn == FIG_WHITE ? FIG_BLACK : FIG_WHITE;
    const auto* it = std::find(std::begin(node.m_board), std::end(node.m_board), std::uint8_t(ucOwn | FIG_KING));
    if (it == std::end(node.m_board)) return TImpossibility::None;
    std::array<TChecker, 4> a{};
    const int n = FindCheckers(node, int(it - std::begin(node.m_board)), ucEnemy, a);
    if (n >= 3) return TImpossibility::TripleCheck;
    if (n < 2) return TImpossibility::None;
    if (a[0].m_nDirection < 0 && a[1].m_nDirection < 0) return TImpossibility::DoubleCheckWithoutLine;
    if (a[0].m_ucKind == FIG_BISHOP && a[1].m_ucKind == FIG_BISHOP) return TImpossibility::DoubleCheckByBishops;
    if (a[0].m_nDirection >= 0 && a[1].m_nDirection == (a[0].m_nDirection ^ 1)) return TImpossibility::DoubleCheckAlongOneLine;
    return TImpossibility::None;
}

}  // namespace

TImpossibility FindImpossibility(const TChessboard& node) noexcept {
    if (TooManyPromotedMen(node, FIG_WHITE)) return TImpossibility::WhitePromotedMen;
    if (TooManyPromotedMen(node, FIG_BLACK)) return TImpossibility::BlackPromotedMen;
    return ImpossibleCheck(node);
}

std::string ImpossibilityNote(TImpossibility e, int nLanguage) {
    std::wstring sWhy;
    switch (e) {
    case TImpossibility::None: return {};
    case TImpossibility::WhitePromotedMen:
    case TImpossibility::BlackPromotedMen: {
        const bool bWhite = e == TImpossibility::WhitePromotedMen;
        sWhy = SelectLangText(nLanguage, bWhite ? L"białe" : L"czarne", bWhite ? L"White" : L"Black",
                              bWhite ? L"білі" : L"чорні") +
               SelectLangText(nLanguage, L" mają więcej figur z promocji, niż brakuje im pionków",
                              L" has more promoted men than it has pawns missing",
                              L" мають більше перетворених фігур, ніж їм бракує пішаків");
        break;
    }
    case TImpossibility::TripleCheck:
        sWhy = SelectLangText(nLanguage, L"król jest szachowany przez trzy bierki naraz",
                              L"the king is checked by three men at once",
                              L"королю оголошено шах трьома фігурами одночасно");
        break;
    case TImpossibility::DoubleCheckWithoutLine:
    case TImpossibility::DoubleCheckByBishops:
    case TImpossibility::DoubleCheckAlongOneLine:
        sWhy = SelectLangText(nLanguage, L"żaden ruch nie daje takiego podwójnego szacha",
                              L"no move gives the king's double check",
                              L"жоден хід не дає такого подвійного шаху");
        break;
    }
    return platform::WideToUtf8(SelectLangText(nLanguage, L"ta pozycja nie może powstać w partii: ",
                                               L"the position cannot arise in a game: ",
                                               L"ця позиція не може виникнути в партії: ") +
                                sWhy +
                                SelectLangText(nLanguage, L"; rozwiązywana jest taka, jaka jest",
                                               L"; it is solved as given", L"; її розв'язано такою, як є"));
}

}  // namespace tarnwick
