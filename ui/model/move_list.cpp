#include "ui/model/move_list.h"

#include "problem/chess_problem.h"
#include "problem/variant_commands.h"
#include "solving/notation.h"
#include "solving/user_moves.h"

namespace tarnwick::ui {

namespace {

TForwardList ForwardListOf(const TShownLine& line) {
    TForwardList v;
    v.reserve(line.RedoList().size());
    for (const TRedoEntry& e : line.RedoList()) v.push_back({e.m_move, e.m_sText});
    return v;
}

std::wstring CommentAt(const TVariant* pVariant, std::size_t j) {
    if (!pVariant || j >= pVariant->GetMoves().size()) return {};
    return pVariant->GetMoves()[j].m_sComment;
}

}  // namespace

TVariantMatch MatchShownLineWithVariants(const TChessProblem& problem, const TShownLine& line, int nLanguage) {
    TVariantMatch m;
    const TForwardList forward = ForwardListOf(line);
    m.m_pMain = problem.FindMainVariant(nLanguage);
    m.m_nMain = GetMainVariantMatchLength(problem, line.Shown(), forward, nLanguage);
    m.m_nAny = GetVariantMatchLength(problem, line.Shown(), forward, &m.m_pBest);
    return m;
}

std::uint32_t MoveCellColour(bool bPlayed, std::size_t j, const TVariantMatch& match) noexcept {
    if (bPlayed) return j < match.m_nMain ? 0x004000 : j < match.m_nAny ? 0x000040 : 0x000000;
    return j < match.m_nMain ? 0xA6F0A6 : j < match.m_nAny ? 0xA6A6F0 : 0xBABABA;
}

std::vector<TMoveListCell> BuildMoveListCells(const TChessProblem* pProblem, const TShownLine& line, int nLanguage,
                                              bool bSearchRunning) {
    const TVariantMatch match = pProblem ? MatchShownLineWithVariants(*pProblem, line, nLanguage) : TVariantMatch{};
    std::vector<TMoveListCell> v;
    const std::size_t nPlayed = line.Texts().size();
    for (std::size_t j = 0; j < nPlayed; ++j) {
        TMoveListCell cell;
        cell.m_bPlayed = true;
        cell.m_sText = line.Texts()[j];
        const TChessboard& after = line.Node(j + 1);
        const bool bLast = j + 1 == nPlayed;
        if (bLast && !bSearchRunning && IsCheckmated(after)) cell.m_sText += "x";
        else if (const int n = GetCheckKind(after); n > 0) cell.m_sText += n == 2 ? "++" : "+";
        else if (bLast && !after.WhiteToMove() && IsStalemated(after)) cell.m_sText += "=";
        cell.m_nColour = MoveCellColour(true, j, match);
        if (j < match.m_nMain) cell.m_sComment = CommentAt(match.m_pMain, j);
        if (cell.m_sComment.empty() && j < match.m_nAny) cell.m_sComment = CommentAt(match.m_pBest, j);
        v.push_back(std::move(cell));
    }
    std::size_t j = nPlayed;
    for (auto it = line.RedoList().rbegin(); it != line.RedoList().rend(); ++it, ++j) {
        TMoveListCell cell;
        cell.m_sText = it->m_sText;
        cell.m_nColour = MoveCellColour(false, j, match);
        v.push_back(std::move(cell));
    }
    return v;
}

}  // namespace tarnwick::ui
