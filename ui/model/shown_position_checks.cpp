#include "ui/model/shown_position_checks.h"

#include <cstdio>

namespace tarnwick::ui {

std::string FormatRegisterElementCount(std::uint32_t nElements) {
    constexpr double kKilo = 1024.0, kMega = 1024.0 * 1024.0, kGiga = 1024.0 * 1024.0 * 1024.0;
    const double n = nElements;
    char sz[32] = {};
    if (nElements == 0) return {};
    if (nElements < 950)
        std::snprintf(sz, sizeof sz, "%u", unsigned(nElements));
    else if (n < 10 * kKilo)
        std::snprintf(sz, sizeof sz, "%0.1fk", double(float((n + 50) / kKilo)));
    else if (n < 950 * kKilo)
        std::snprintf(sz, sizeof sz, "%uk", unsigned(nElements / 1024));
    else if (n < 10 * kMega)
        std::snprintf(sz, sizeof sz, "%0.1fM", double(float((n + 50000) / kMega)));
    else if (n < 950 * kMega)
        std::snprintf(sz, sizeof sz, "%uM", unsigned(nElements / (1024u * 1024u)));
    else
        std::snprintf(sz, sizeof sz, "%0.1fG", double(float(n / kGiga)));
    return sz;
}

bool HasValidDerivedFields(const TChessboard& node) noexcept {
    for (const std::uint8_t n : {node.m_nWhiteQueens, node.m_nBlackQueens, node.m_nWhiteRooks, node.m_nBlackRooks,
                                 node.m_nWhiteBishops, node.m_nBlackBishops, node.m_nWhiteKnights, node.m_nBlackKnights})
        if (n > 64) return false;
    for (const std::int8_t c : {node.m_cWhiteKingFile, node.m_cWhiteKingRank, node.m_cBlackKingFile, node.m_cBlackKingRank})
        if (c < 0 || c >= 8) return false;
    for (const std::uint8_t c : {node.m_cWhiteKingCheck, node.m_cBlackKingCheck})
        if (c != 255 && c > 64) return false;
    return node.m_bWhitePieceSquaresValid <= 1;
}

}  // namespace tarnwick::ui
