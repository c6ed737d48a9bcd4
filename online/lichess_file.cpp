#include "online/lichess_file.h"

#include <algorithm>
#include <cstring>

#include "core/fen.h"
#include "core/legal_filters.h"
#include "core/movegen.h"

namespace tarnwick {

std::vector<std::uint8_t> EncodeLiChessRecord(const std::string& sQuery, const TablebaseAnswer& a) {
    std::vector<std::uint8_t> v;
    if (sQuery.size() >= 256 || a.m_vMoves.size() > 255) return v;
    const std::size_t L = sQuery.size(), n = a.m_vMoves.size();
    v.reserve(L + 8 + 8 * n);
    v.push_back(std::uint8_t(L));
    v.push_back(std::uint8_t(n));
    v.insert(v.end(), sQuery.begin(), sQuery.end());
    v.push_back(std::uint8_t(a.m_result));
    v.push_back(std::uint8_t(std::uint16_t(a.m_dtm) & 0xFF));
    v.push_back(std::uint8_t(std::uint16_t(a.m_dtm) >> 8));
    v.push_back(a.m_dtz);
    v.push_back(std::uint8_t(n));
    v.push_back(0);
    for (const TablebaseMove& m : a.m_vMoves) {
        v.push_back(m.m_from);
        v.push_back(m.m_to);
        v.push_back(m.m_promotion);
        v.push_back(0);
        v.push_back(std::uint8_t(m.m_result));
        v.push_back(std::uint8_t(std::uint16_t(m.m_dtm) & 0xFF));
        v.push_back(std::uint8_t(std::uint16_t(m.m_dtm) >> 8));
        v.push_back(m.m_dtz);
    }
    return v;
}

TLiChessDecodeResult DecodeLiChessRecords(std::span<const std::uint8_t> sp,
                                          const std::function<bool(const std::string&, const TablebaseAnswer&)>& fnRecord) {
    TLiChessDecodeResult r;
    auto I16 = [&](std::size_t k) { return std::int16_t(std::uint16_t(sp[k] | (sp[k + 1] << 8))); };
    std::size_t p = 0;
    while (p < sp.size()) {
        const auto Bad = [&] {
            r.m_bDamaged = true;
            r.m_nBadOffset = p;
            return r;
        };
        const std::size_t nLeft = sp.size() - p;
        if (nLeft < 2) return Bad();
        const std::size_t L = sp[p], nLow = sp[p + 1];
        if (nLeft < L + 8) return Bad();
        const std::int16_t nCount = I16(p + 6 + L);
        if (nCount < 0 || nCount > 255 || std::size_t(nCount) != nLow) return Bad();
        const std::size_t nSize = L + 8 + 8 * std::size_t(nCount);
        if (nLeft < nSize) return Bad();
        std::string sQuery(reinterpret_cast<const char*>(sp.data() + p + 2), L);
        TablebaseAnswer a;
        a.m_result = std::int8_t(sp[p + 2 + L]);
        a.m_dtm = I16(p + 3 + L);
        a.m_dtz = sp[p + 5 + L];
        a.m_vMoves.resize(std::size_t(nCount));
        for (std::size_t i = 0; i < std::size_t(nCount); ++i) {
            const std::size_t q = p + 8 + L + 8 * i;
            TablebaseMove& m = a.m_vMoves[i];
            m.m_from = sp[q];
            m.m_to = sp[q + 1];
            m.m_promotion = sp[q + 2];
            m.m_result = std::int8_t(sp[q + 4]);
            m.m_dtm = I16(q + 5);
            m.m_dtz = sp[q + 7];
        }
        if (!fnRecord(sQuery, a)) return Bad();
        ++r.m_nRecords;
        p += nSize;
    }
    return r;
}

std::vector<TMove> CollectLegalMoves(const TChessboard& node) {
    TChessboard b = node;
    b.Heur = 0;
    b.HeurParams = 0;
    b.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
    TMove a[kMaxMovesPerNode];
    std::uint8_t n = 0;
    if (b.WhiteToMove()) {
        n = GenerateWhiteMoveList(b, a);
        n = FilterLegalWhiteMoves(b, a, n);
    } else {
        n = GenerateLegalBlackMoves(b, a);
    }
    return std::vector<TMove>(a, a + n);
}

bool AreAnswerMovesLegal(const TablebaseAnswer& answer, const std::vector<TMove>& vLegal) {
    std::vector<bool> vSeen(vLegal.size(), false);
    for (const TablebaseMove& m : answer.m_vMoves) {
        const TMove move = MakeMove(m.m_from, m.m_to, m.m_promotion);
        const auto it = std::find_if(vLegal.begin(), vLegal.end(), [&](const TMove& l) { return IsSameMove(l, move); });
        if (it == vLegal.end()) return false;
        const std::size_t k = std::size_t(it - vLegal.begin());
        if (vSeen[k]) return false;
        vSeen[k] = true;
    }
    return true;
}

bool ReadQueryPosition(const std::string& sQuery, TChessboard& node) {
    std::string sFen = sQuery;
    std::replace(sFen.begin(), sFen.end(), '_', ' ');
    for (const char c : sFen)
        if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') return false;
    const std::vector<std::string_view> aFields = SplitFENFields(sFen);
    if (aFields.size() < 2 || (aFields[1] != "w" && aFields[1] != "b")) return false;
    bool bMismatch = false, bEnPassant = false;
    try {
        if (!ParseFEN(node, sFen, bMismatch, bEnPassant)) return false;
    } catch (...) {
        // ChessException for a readable FEN of an impossible position, a narrow text for an
        // unknown letter: either way the text is no position.
        return false;
    }
    node.m_pParent = nullptr;
    node.m_pProblem = nullptr;
    node.m_pSearchData = nullptr;
    node.m_lastMove = TMove{};
    node.m_nMoves = aFields[1] == "w" ? 1 : 2;
    node.m_nRootMoves = node.m_nMoves;
    // The side not to move may not stand in check.
    if (node.WhiteToMove() ? node.IsBlackInCheck() : node.IsWhiteInCheck()) return false;
    return true;
}

}  // namespace tarnwick
