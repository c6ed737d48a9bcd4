#include "problem/impossible_position.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "core/chessboard.h"
#include "core/types.h"
#include "platform/text.h"
#include "problem/text_utils.h"

namespace tarnwick {

namespace {

// A side's pawns: more than eight is said as such, not as promoted men beyond its missing pawns.
[[nodiscard]] int PawnsOf(const TChessboard& node, std::uint8_t ucColour) noexcept {
    return int(std::count_if(std::begin(node.m_board), std::end(node.m_board),
                             [&](std::uint8_t c) { return (c & ucColour) && PieceKind(c) == FIG_PAWN; }));
}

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

// The position before the other side's last move, as a retraction of it leaves the board: the
// king on nKing must have stood out of check there. Squares a retraction empties or fills are
// set on a copy; a capture is undone with a man of the king's side on the square the mover
// reached (such a man never checks its own king and can only block a line, so its kind does not
// matter).
class TLastMoveRetraction {
public:
    TLastMoveRetraction(const TChessboard& node, int nKing, std::uint8_t ucEnemy) noexcept
        : m_node(node), m_nKing(nKing), m_ucEnemy(ucEnemy), m_ucOwn(ucEnemy == FIG_WHITE ? FIG_BLACK : FIG_WHITE) {}

    // Some last move of the other side (a man's step, a capture, a promotion, en passant or
    // castling) leaves the king in the check it stands in.
    [[nodiscard]] bool AnyMoveGivesTheCheck() noexcept {
        for (int t = 0; t < 64; ++t) {
            const std::uint8_t c = m_node.m_board[t];
            if (!(c & m_ucEnemy)) continue;
            if (PieceKind(c) == FIG_PAWN ? PawnCame(t) : PieceCame(t, PieceKind(c))) return true;
        }
        return false;
    }

private:
    [[nodiscard]] bool IsEmpty(int sq) const noexcept { return m_node.m_board[sq] == EMPTY; }
    // The other side's pawns move up the board for White, down for Black; ranks are counted from
    // that side's first rank (0) to its last (7).
    [[nodiscard]] int Forward() const noexcept { return m_ucEnemy == FIG_WHITE ? 8 : -8; }
    [[nodiscard]] int RelativeRank(int sq) const noexcept { return m_ucEnemy == FIG_WHITE ? sq >> 3 : 7 - (sq >> 3); }

    // The retraction of the man on t back to f (f empty now): t emptied or, for a capture,
    // refilled; then the king's check is looked for. Further squares are set by the caller.
    [[nodiscard]] bool KingSafeBefore(int t, int f, std::uint8_t ucBefore, bool bCapture,
                                      std::initializer_list<std::pair<int, std::uint8_t>> aMore = {}) noexcept {
        TChessboard before = m_node;
        before.m_board[t] = bCapture ? std::uint8_t(m_ucOwn | FIG_KNIGHT) : EMPTY;
        before.m_board[f] = ucBefore;
        for (const auto& [sq, uc] : aMore) before.m_board[sq] = uc;
        std::array<TChecker, 4> a{};
        return FindCheckers(before, m_nKing, m_ucEnemy, a) == 0;
    }

    [[nodiscard]] bool PieceCame(int t, std::uint8_t ucKind) noexcept {
        const std::uint8_t ucMan = m_node.m_board[t];
        const int tf = t & 7, tr = t >> 3;
        // A step or a slide from an empty square, with or without a capture: with one the king is
        // shielded at least as well, so only that form is tried.
        const auto fnFrom = [&](int f) { return IsEmpty(f) && KingSafeBefore(t, f, ucMan, true); };
        if (ucKind == FIG_KNIGHT) {
            for (const auto& d : kKnightSteps)
                if (OnBoard(tf + d[0], tr + d[1]) && fnFrom((tr + d[1]) * 8 + tf + d[0])) return true;
        } else {
            for (int i = 0; i < int(kLines.size()); ++i) {
                const std::uint8_t ucLineBit = i < 4 ? FIG_ROOK : FIG_BISHOP;
                if (ucKind != FIG_KING && !(ucKind & ucLineBit)) continue;
                for (int ff = tf + kLines[std::size_t(i)][0], rr = tr + kLines[std::size_t(i)][1]; OnBoard(ff, rr);
                     ff += kLines[std::size_t(i)][0], rr += kLines[std::size_t(i)][1]) {
                    if (!IsEmpty(rr * 8 + ff)) break;
                    if (fnFrom(rr * 8 + ff)) return true;
                    if (ucKind == FIG_KING) break;
                }
            }
        }
        if (ucKind == FIG_KING && CastlingCame(t)) return true;
        // A promotion: the pawn came from the rank before the last, straight or taking.
        if (ucKind != FIG_KING && RelativeRank(t) == 7) {
            const std::uint8_t ucPawn = std::uint8_t(m_ucEnemy | FIG_PAWN);
            const int f = t - Forward();
            if (IsEmpty(f) && KingSafeBefore(t, f, ucPawn, false)) return true;
            for (const int df : {-1, 1})
                if (OnBoard(tf + df, f >> 3) && IsEmpty(f + df) && KingSafeBefore(t, f + df, ucPawn, true)) return true;
        }
        return false;
    }

    // The king on g1 / c1 (g8 / c8) with its rook beside it on f1 / d1 came from e1 with the rook
    // from the corner.
    [[nodiscard]] bool CastlingCame(int t) noexcept {
        const int nBase = m_ucEnemy == FIG_WHITE ? 0 : 56;
        const std::uint8_t ucRook = std::uint8_t(m_ucEnemy | FIG_ROOK);
        const int nKingFrom = nBase + 4;
        if (t == nBase + 6 && m_node.m_board[nBase + 5] == ucRook && IsEmpty(nKingFrom) && IsEmpty(nBase + 7))
            return KingSafeBefore(t, nKingFrom, m_node.m_board[t], false, {{nBase + 5, EMPTY}, {nBase + 7, ucRook}});
        if (t == nBase + 2 && m_node.m_board[nBase + 3] == ucRook && IsEmpty(nKingFrom) && IsEmpty(nBase + 1) &&
            IsEmpty(nBase))
            return KingSafeBefore(t, nKingFrom, m_node.m_board[t], false, {{nBase + 3, EMPTY}, {nBase, ucRook}});
        return false;
    }

    [[nodiscard]] bool PawnCame(int t) noexcept {
        const std::uint8_t ucPawn = m_node.m_board[t];
        const int nRank = RelativeRank(t);
        if (nRank < 2 || nRank > 6) return false;   // on the rank it starts from it has not moved
        const int f = t - Forward();
        if (IsEmpty(f) && KingSafeBefore(t, f, ucPawn, false)) return true;
        if (nRank == 3 && IsEmpty(f) && IsEmpty(f - Forward()) && KingSafeBefore(t, f - Forward(), ucPawn, false))
            return true;
        const int tf = t & 7;
        for (const int df : {-1, 1}) {
            if (tf + df < 0 || tf + df > 7 || !IsEmpty(f + df)) continue;
            if (KingSafeBefore(t, f + df, ucPawn, true)) return true;
            // En passant: the other side's pawn stood beside the capturing one and had just passed t.
            if (nRank == 5 && IsEmpty(f) && IsEmpty(t + Forward()) &&
                KingSafeBefore(t, f + df, ucPawn, false, {{f, std::uint8_t(m_ucOwn | FIG_PAWN)}}))
                return true;
        }
        return false;
    }

    const TChessboard& m_node;
    int m_nKing;
    std::uint8_t m_ucEnemy, m_ucOwn;
};

// A double check is given by one move that checks and uncovers another check (or, by en passant
// and castling, uncovers two lines): whether it can arise is what a retraction of the other
// side's last move says. Three checkers no move gives at all.
[[nodiscard]] TImpossibility ImpossibleCheck(const TChessboard& node) noexcept {
    const std::uint8_t ucOwn = node.WhiteToMove() ? FIG_WHITE : FIG_BLACK;
    const std::uint8_t ucEnemy = ucOwn == FIG_WHITE ? FIG_BLACK : FIG_WHITE;
    const auto* it = std::find(std::begin(node.m_board), std::end(node.m_board), std::uint8_t(ucOwn | FIG_KING));
    if (it == std::end(node.m_board)) return TImpossibility::None;
    const int nKing = int(it - std::begin(node.m_board));
    std::array<TChecker, 4> a{};
    const int n = FindCheckers(node, nKing, ucEnemy, a);
    if (n >= 3) return TImpossibility::TripleCheck;
    if (n < 2) return TImpossibility::None;
    return TLastMoveRetraction(node, nKing, ucEnemy).AnyMoveGivesTheCheck() ? TImpossibility::None
                                                                           : TImpossibility::DoubleCheckNoMoveGives;
}

}  // namespace

TImpossibility FindImpossibility(const TChessboard& node) noexcept {
    if (PawnsOf(node, FIG_WHITE) > 8) return TImpossibility::WhiteTooManyPawns;
    if (PawnsOf(node, FIG_BLACK) > 8) return TImpossibility::BlackTooManyPawns;
    if (TooManyPromotedMen(node, FIG_WHITE)) return TImpossibility::WhitePromotedMen;
    if (TooManyPromotedMen(node, FIG_BLACK)) return TImpossibility::BlackPromotedMen;
    return ImpossibleCheck(node);
}

std::string ImpossibilityNote(TImpossibility e, int nLanguage) {
    std::wstring sWhy;
    switch (e) {
    case TImpossibility::None: return {};
    case TImpossibility::WhiteTooManyPawns:
    case TImpossibility::BlackTooManyPawns: {
        const bool bWhite = e == TImpossibility::WhiteTooManyPawns;
        sWhy = SelectLangText(nLanguage, bWhite ? L"białe mają" : L"czarne mają", bWhite ? L"White has" : L"Black has",
                              bWhite ? L"білі мають" : L"чорні мають") +
               SelectLangText(nLanguage, L" więcej niż osiem pionków", L" more than eight pawns", L" більше восьми пішаків");
        break;
    }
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
    case TImpossibility::DoubleCheckNoMoveGives:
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
