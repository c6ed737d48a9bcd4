#include "engine/state/heur_params.h"

#include "core/heuristic_hooks.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// Men of the root board that the DLFU list counts: Black men other than pawns (the king
// included), and Black pawns as well when the pawn flag is set.
[[nodiscard]] bool IsCountedDLFUMan(std::uint8_t c, bool bPawns) noexcept {
    if (!IsBlackMan(c)) return false;
    return bPawns || !IsBlackPawn(c);
}

[[nodiscard]] std::uint32_t DLFUBlock(const TChessboard& node, const TSearchStatePlain& td) noexcept {
    const TChessboard* pRoot = td.m_pInitialNode ? td.m_pInitialNode : &node;
    if (node.m_pProblem && node.m_pProblem->m_bLaterPositionRun) pRoot = node.RootNode();
    const bool bPawns = td.m_DLFU.m_bPawns != 0;
    const std::uint32_t N = std::uint32_t(pRoot->m_nBlackQueens) + pRoot->m_nBlackRooks + pRoot->m_nBlackBishops +
                            pRoot->m_nBlackKnights + (bPawns ? pRoot->m_nBlackPawns : 0u);
    const bool bRoot = td.m_DLFU.m_bRoot != 0;
    std::uint32_t D = bRoot ? (1u << ((N + 1) & 31)) : 0u;
    std::uint32_t F = 0, B = 0;
    const int nCount = td.m_DLFU.m_ucCount > 8 ? 8 : td.m_DLFU.m_ucCount;
    for (int i = 0; i < nCount; ++i) {
        const std::uint8_t g = bRoot ? td.m_DLFU.m_aucSquares[std::size_t(i)] : td.m_DLFU.m_aucOrigins[std::size_t(i)];
        std::uint32_t n = 0;
        if (g < 64 && IsCountedDLFUMan(pRoot->m_board[g], bPawns)) {
            for (int sq = 0; sq < g; ++sq)
                if (IsCountedDLFUMan(pRoot->m_board[sq], bPawns)) ++n;
        } else {
            n = N + 1;
        }
        D |= 1u << (n & 31);
        if (!bRoot && td.m_DLFU.m_aucSquares[std::size_t(i)] != td.m_DLFU.m_aucOrigins[std::size_t(i)]) {
            F = F * 64u + std::uint32_t(std::int32_t(std::int8_t(td.m_DLFU.m_aucSquares[std::size_t(i)])));
            B += 6;
        }
    }
    D += td.m_DLFU.m_bEff != 0 ? 1u : 0u;
    if (!bRoot) D = B == 0 ? D * 2u + 1u : (D << ((B + 1) & 31)) + F;
    return D;
}

}  // namespace

std::uint32_t ComputeHeurParams(const TChessboard& node) noexcept {
    const std::uint32_t uHeur = node.Heur;
    if (uHeur == 0) return 0;
    static const TSearchStatePlain kDefaults{};
    const TSearchStatePlain& td = node.m_pSearchData ? ThreadState(node) : kDefaults;
    const std::uint32_t uFlags = node.m_usNodeFlags;

    std::uint32_t acc = 0;
    const std::uint32_t D = (uHeur & SH_DONTLETFIGUREUNBLOCK) ? DLFUBlock(node, td) : 0u;
    acc = D * 2u + (td.m_bDLFUDynamic != 0 ? 1u : 0u);
    if (uHeur & SH_KEYWHITEFIGURE) acc = acc * 64u + std::uint32_t(std::int32_t(std::int8_t(td.m_cKeyFigureSquare)));

    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (!(uHeur & bit)) continue;
        switch (bit) {
        case SH_KEEPKINGONTHEEDGE:
            acc = (acc << 4) | ((td.m_bStrictKingOnEdge && !(uFlags & 0x8000)) ? 8u : 0u) |
                  (td.m_bAlmostStrictKingOnEdge ? 4u : 0u) | ((uFlags & 0x100) ? 2u : 0u) | (td.m_bEdgeCorner ? 1u : 0u);
            break;
        case SH_ONECOLORPLAYPOSSIBLE:
            acc = (acc << 2) | (node.m_ucLineState & 3u);
            break;
        case SH_ZUGZWANGTRIANGLES:
            acc = ((acc << 6) + std::uint32_t(std::int32_t(std::int8_t(td.m_aucZugzwangTriangle[3])))) << 6;
            acc += std::uint32_t(std::int32_t(std::int8_t(td.m_aucZugzwangTriangle[4])));
            break;
        case SH_KEEPKINGWITHINEXTEDGE:
            acc = (acc << 4) | (td.m_ucExtEdgeC ? 8u : 0u) | (td.m_bEdgeCorner ? 4u : 0u) |
                  (td.m_bExtEdgeStrict ? 2u : 0u) | ((uFlags & 0x100) ? 1u : 0u);
            break;
        case SH_SAVEQUEENROOK:
            acc = (acc << 2) | (td.m_bSaveQueenRookOption ? 2u : 0u) | ((uFlags & 0x20) ? 1u : 0u);
            break;
        case SH_DONTLOSEANYFIGURES:
            acc = (acc << 2) + td.m_ucDontLosePawnMode;
            break;
        case SH_ASSERTBLACKKINGSURROUNDED:
            acc = (acc << 1) | (td.m_bStrictAssertBKS ? 1u : 0u);
            break;
        case SH_CAPTUREKNIGHT:
            acc = (acc << 1) | (td.m_bCaptureKnightOption ? 1u : 0u);
            break;
        case SH_SKIPWORSTWHITEMOVES:
            acc = (acc << 1) + 1u;
            break;
        case SH_KEEPKINGNEARCORNER: {
            const int v = td.m_cNearCornerLimit;
            const std::int8_t t = std::int8_t(v >= 0 ? v + 1 : v + 2);
            acc = (acc << 3) + std::uint32_t(std::int32_t(t));
            break;
        }
        default:
            break;
        }
    }

    if (uHeur & SH_FINDFORCEDMATE) {
        const std::uint32_t P = td.FFMPassLevel;
        const std::uint32_t V = std::uint32_t(std::int32_t(td.VerifyHeuristics));
        const std::uint32_t R = td.m_bFFMPreliminary;
        if (!td.m_bFFMCustom)
            acc = ((acc * 8u + P) * 8u + V) * 2u - 28u + R;
        else
            acc = (acc * 8u + P) * 16u - 18u + R;
    }
    if (uHeur & SH_SINGLEQUEENMATE) acc = acc * 4u + td.m_ucQueenMateIndex;
    return acc;
}

void ClearKeyFigureAndForcedMateHeuristics(TChessboard& node) noexcept {
    for (const std::uint32_t uBit : {SH_KEYWHITEFIGURE, SH_FINDFORCEDMATE}) {
        if (!(node.Heur & uBit)) continue;
        node.Heur &= ~uBit;
        node.HeurParams = ComputeHeurParams(node);
    }
}

}  // namespace tarnwick
