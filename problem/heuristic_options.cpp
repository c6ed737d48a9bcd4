#include "problem/heuristic_options.h"

#include <string>

#include <cctype>

#include "core/chessboard.h"
#include "core/heuristic_flags.h"
#include "problem/chess_problem.h"
#include "problem/lexer.h"

namespace tarnwick {

namespace {
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

const std::array<std::string_view, 32>& SpecialHeuristicNames() noexcept {
    static constexpr std::array<std::string_view, 32> s_aNames = {
        "SH_AREKINGSNEAR", "SH_SWEEPINGWHITEROOK", "SH_KEEPKINGONTHEEDGE", "SH_ONECOLORPLAYPOSSIBLE",
        "SH_ZUGZWANGTRIANGLES", "SH_DONTLEAVEMAINDIAGONAL", "SH_KEEPKINGWITHINEXTEDGE", "SH_DONTLETFIGUREUNBLOCK",
        "...", "SH_FINDFORCEDMATE", "SH_DONTRECEDEBLACKKING", "SH_DONTLETPROMOTEDQUEENMOVE",
        "SH_KEYLINE", "SH_KEYDIAGONAL", "SH_SAVEQUEEN/ROOK", "SH_DONTLOSEANYFIGURES",
        "SH_DONTLETBLACKQUEENCHECKTWICE", "SH_USEBLOCKBLACKPAWNSLEVEL", "SH_KEYSQUARE", "SH_ASSERTBLACKKINGSURROUNDED",
        "SH_SINGLEQUEENMATE", "SH_3MOVESTOMATE", "SH_KEYWHITEFIGURE", "SH_CAPTUREKNIGHT",
        "SH_SKIPWORSTWHITEMOVES", "SH_DONTLETPROMOTEDFIGUREMOVE", "SH_KEEPKINGNEARCORNER", "SH_SEASNAKE",
        "...", "...", "SH_REDUCTIONTOGLOBREGPOS", "SH_ZUGZWANG"};
    return s_aNames;
}

std::string_view GetSpecialHeuristicName(std::uint32_t nBit) noexcept {
    for (int i = 0; i < 32; ++i)
        if (nBit == (1u << i)) return SpecialHeuristicNames()[std::size_t(i)];
    return "...";
}

std::string SpecialHeuristicsText(std::uint32_t uHeur, std::uint8_t ucEdgeForm) {
    if (uHeur == 0) return "none";
    std::string s;
    for (std::uint32_t nBit = 0; nBit < 32; ++nBit) {
        if (!(uHeur & (1u << nBit))) continue;
        std::string sName(GetSpecialHeuristicName(1u << nBit));
        // The strict form restricts far more than the plain one: a reader must see which ran.
        if ((1u << nBit) == SH_KEEPKINGONTHEEDGE && ucEdgeForm != 0)
            sName = ucEdgeForm == 2 ? "SH_DONTLETKINGMOVE(excptns)" : "SH_DONTLETKINGMOVE";
        s += (s.empty() ? "" : " ") + sName;
    }
    return s;
}

std::optional<std::uint32_t> FindSpecialHeuristicBit(std::string_view sName) noexcept {
    for (int i = 0; i < 32; ++i)
        if (EqualsNoCase(SpecialHeuristicNames()[std::size_t(i)], sName)) return 1u << i;
    return std::nullopt;
}

void ValidateHeuristicOption(std::uint32_t nBit, const std::string& sText) {
    if (nBit != SH_DONTLETFIGUREUNBLOCK || EqualsNoCase(sText, "OFF")) return;
    TSquareList list;
    ParseSetOfSquares(list, sText);
    if (list.Size() > kMaxGuardedSquares)
        throw "Error in ParseSetOfSquares: " + sText + " (" + std::to_string(list.Size()) + " squares, at most " +
            std::to_string(kMaxGuardedSquares) + ")";
}

void ApplyHeuristicOptions(const TChessProblem& problem, TChessboard& node, const THeuristicOptionServices& sv) {
    if (problem.m_mapHeuristicOptions.empty()) return;
    auto recompute = [&] {
        if (sv.fnComputeHeurParams) node.HeurParams = sv.fnComputeHeurParams(node);
    };
    for (const auto& [nBit, sText] : problem.m_mapHeuristicOptions) {
        if (EqualsNoCase(sText, "OFF")) {
            node.Heur &= ~nBit;
            recompute();
            continue;
        }
        node.Heur |= nBit;
        recompute();
        std::uint32_t nExcluded = 0;
        if (nBit == SH_KEEPKINGONTHEEDGE) nExcluded = SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
        if (nBit == SH_KEEPKINGWITHINEXTEDGE) nExcluded = SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED;
        if (nBit == SH_ASSERTBLACKKINGSURROUNDED) nExcluded = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE;
        if (nExcluded) {
            node.Heur &= ~nExcluded;
            recompute();
        }
        if (nBit == SH_DONTLETFIGUREUNBLOCK) {
            TSquareList list;
            ParseSetOfSquares(list, sText);
            // The thread's list holds 8 squares: a longer set is refused, never cut silently.
            if (list.Size() > kMaxGuardedSquares) throw "Error in ParseSetOfSquares: " + sText;
            if (problem.m_bMirrored || sv.m_bMirroredPass)
                for (std::size_t i = 0; i < list.Size(); ++i) {
                    const std::uint8_t s = list.m_squares[i];
                    list.m_squares[i] = std::uint8_t((s & 0xF8) - (s & 7) + 7);
                }
            if (node.m_ucSearchType < 2 && sv.fnApplyDontLetFigureUnblock) {
                node.Heur |= SH_DONTLETFIGUREUNBLOCK;
                sv.fnApplyDontLetFigureUnblock(node, list);
            }
        }
    }
    recompute();
}

std::string GetNextToken(std::string_view sText, const char*& pCursor) {
    const char* pBegin = sText.data();
    const char* pEnd = pBegin + sText.size();
    if (!pCursor) {
        if (pBegin == pEnd) {
            pCursor = pEnd;
            return {};
        }
        if (*pBegin != ' ') {
            const char* p = pBegin;
            while (p < pEnd && *p != ' ') ++p;
            pCursor = p;
            return std::string(pBegin, p);
        }
        pCursor = pBegin;
    }
    while (pCursor + 1 < pEnd && pCursor[1] == ' ') ++pCursor;
    if (pCursor >= pEnd || pCursor + 1 >= pEnd) {
        pCursor = pEnd;
        return {};
    }
    const char* pStart = pCursor + 1;
    const char* p = pStart;
    while (p < pEnd && *p != ' ') ++p;
    pCursor = p;
    return std::string(pStart, p);
}

}  // namespace tarnwick
