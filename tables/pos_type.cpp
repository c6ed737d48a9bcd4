#include "tables/pos_type.h"

#include <array>
#include <stdexcept>

namespace tarnwick::tables {
namespace {

// Counters in key order: Q R B N P q r b n p.
std::array<std::uint8_t, 10> Counters(const TChessboard& b) noexcept {
    return {b.m_nWhiteQueens, b.m_nWhiteRooks, b.m_nWhiteBishops, b.m_nWhiteKnights, b.m_nWhitePawns,
            b.m_nBlackQueens, b.m_nBlackRooks, b.m_nBlackBishops, b.m_nBlackKnights, b.m_nBlackPawns};
}

}  // namespace

std::uint64_t GetPosTypeKey(const TChessboard& node) noexcept {
    const auto a = Counters(node);
    std::uint32_t nMen = 0;
    for (auto n : a) nMen += n;
    if (nMen > kMostTableMen) return 0;
    std::uint64_t nKey = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        for (std::uint8_t i = 0; i < a[k]; ++i) nKey = nKey * 16 + (k + 1);
    return nKey * 2;
}

std::optional<std::string> PosTypeFromKey(std::uint64_t nKey) {
    if (nKey & 1) return std::nullopt;  // odd keys name custom types, which have no layout here
    std::string s;
    for (std::uint64_t n = nKey >> 1; n != 0; n >>= 4) {
        const std::uint64_t d = n & 15;
        if (d == 0 || d > 10 || s.size() == kMostTableMen) return std::nullopt;
        s.insert(s.begin(), kKindLetters[std::size_t(d - 1)]);
    }
    if (s.empty()) return std::nullopt;
    return s;
}

std::optional<std::string> CanonicalPosType(std::string_view sPosType) {
    std::array<std::size_t, 10> an{};
    std::size_t nMen = 0;
    for (char ch : sPosType) {
        const auto nPos = kKindLetters.substr(0, 10).find(ch);
        if (nPos == std::string_view::npos) return std::nullopt;
        ++an[nPos];
        ++nMen;
    }
    if (nMen == 0 || nMen > kMostTableMen) return std::nullopt;
    std::string s;
    for (std::size_t k = 0; k < 10; ++k) s.append(an[k], kKindLetters[k]);
    return s;
}

std::optional<std::uint64_t> KeyFromPosType(std::string_view sPosType) {
    const auto oCanonical = CanonicalPosType(sPosType);
    if (!oCanonical) return std::nullopt;
    std::uint64_t nKey = 0;
    for (char ch : *oCanonical) nKey = nKey * 16 + (kKindLetters.find(ch) + 1);
    return nKey * 2;
}

void InitForGenerator(TChessboard& node, std::string_view sPosType) {
    std::uint8_t* apCounters[10] = {&node.m_nWhiteQueens, &node.m_nWhiteRooks,   &node.m_nWhiteBishops,
                                    &node.m_nWhiteKnights, &node.m_nWhitePawns,  &node.m_nBlackQueens,
                                    &node.m_nBlackRooks,  &node.m_nBlackBishops, &node.m_nBlackKnights,
                                    &node.m_nBlackPawns};
    for (auto* p : apCounters) *p = 0;
    for (char ch : sPosType) {
        const auto nPos = kKindLetters.substr(0, 10).find(ch);
        if (nPos == std::string_view::npos) throw std::invalid_argument("Error in InitForGenerator");
        ++*apCounters[nPos];
    }
}

std::string PromotionPawnBoardFault(const std::uint8_t* pBoard) {
    int nMarkers = 0, nWhiteKings = 0, nBlackKings = 0;
    for (int nSq = 0; nSq < 64; ++nSq) {
        const std::uint8_t c = pBoard[nSq];
        const int nRank = nSq / 8;
        if (c == WHITE_PAWN && nRank == 0) return "White pawn cannot be located on first line";
        if (c == BLACK_PAWN && nRank == 7) return "Black pawn cannot be located on 8th line";
        if ((c == WHITE_PAWN && nRank == 7) || (c == BLACK_PAWN && nRank == 0)) ++nMarkers;
        if (c == WHITE_KING) ++nWhiteKings;
        if (c == BLACK_KING) ++nBlackKings;
    }
    if (nMarkers != 1) return "Improper number of pawns on promotion square";
    if (nWhiteKings != 1 || nBlackKings != 1) return "Improper number of kings";
    return {};
}

bool HasPawnOnEdgeRank(const std::uint8_t* pBoard) noexcept {
    for (int nSq = 0; nSq < 64; ++nSq)
        if ((pBoard[nSq] == WHITE_PAWN || pBoard[nSq] == BLACK_PAWN) && (nSq < 8 || nSq >= 56)) return true;
    return false;
}

std::string PosTypeToFileName(std::string_view sPosType) {
    std::string s;
    for (char ch : sPosType) {
        s += ch;
        if (ch >= 'a' && ch <= 'z') s += '_';
    }
    return s;
}

}  // namespace tarnwick::tables
