#include "ui/model/edit_history.h"

#include <cstring>
#include <cwctype>

namespace tarnwick::ui {


TPositionSnapshot TPositionSnapshot::Of(const TChessProblem& problem, bool bWithFileData) {
    TPositionSnapshot s;
    s.m_nPlies = std::uint16_t(((problem.m_nPlies + 1) / 2) * 2 - 1);
    if (const TChessboard* p = problem.GetPosition()) std::memcpy(s.m_aBoard.data(), p->m_board, 64);
    s.m_sDescription = problem.m_sDescription;
    s.m_mapVariants = problem.m_mapVariants;
    s.m_setTags = problem.m_setTags;
    if (bWithFileData) s.m_pFileData = std::make_shared<const TProblemFileData>(TProblemFileData::Of(problem));
    s.m_nKind = problem.m_nKind;
    return s;
}

bool AreVariantMapsEqual(const TVariantMap& a, const TVariantMap& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia->first != ib->first || !ia->second.IsEqual(ib->second)) return false;
    return true;
}

bool TagSetsDiffer(const std::set<std::wstring>& a, const std::set<std::wstring>& b) { return a != b; }

void TEditHistory::Push(const TChessProblem& problem) {
    m_dRedo.clear();
    m_dUndo.push_back(TPositionSnapshot::Of(problem));
}

void TEditHistory::Push(TPositionSnapshot before) {
    m_dRedo.clear();
    m_dUndo.push_back(std::move(before));
}

void TEditHistory::DropLast() {
    if (!m_dUndo.empty()) m_dUndo.pop_back();
}

void TEditHistory::Clear() noexcept {
    m_dUndo.clear();
    m_dRedo.clear();
}

namespace {

bool DiffersOnlyInTexts(const TPositionSnapshot& s, const TChessProblem& problem) {
    const TChessboard* p = problem.GetPosition();
    if (!p) return false;
    if (s.m_nPlies / 2 + 1 != (problem.m_nPlies + 1) / 2) return false;
    if (std::memcmp(s.m_aBoard.data(), p->m_board, 64) != 0) return false;
    if (!AreVariantMapsEqual(s.m_mapVariants, problem.m_mapVariants)) return false;
    return s.m_sDescription != problem.m_sDescription || TagSetsDiffer(s.m_setTags, problem.m_setTags);
}

}  // namespace

bool TEditHistory::UndoTopDiffersOnlyInTexts(const TChessProblem& problem) const {
    return !m_dUndo.empty() && DiffersOnlyInTexts(m_dUndo.back(), problem);
}

bool TEditHistory::RedoTopDiffersOnlyInTexts(const TChessProblem& problem) const {
    return !m_dRedo.empty() && DiffersOnlyInTexts(m_dRedo.back(), problem);
}

void RestoreSnapshot(TChessProblem& problem, const TPositionSnapshot& s) {
    if (TChessboard* p = problem.GetPosition()) {
        std::memcpy(p->m_board, s.m_aBoard.data(), 64);
        problem.SetPlies(std::uint16_t(s.m_nPlies | 1));
        (void)p->UpdateFromBoard(true);
    }
    problem.m_sDescription = s.m_sDescription;
    problem.m_setTags = s.m_setTags;
    problem.m_mapVariants = s.m_mapVariants;
    // A paste's step: the paste may have made the problem a mate in n as well.
    if (s.m_pFileData) {
        s.m_pFileData->ApplyTo(problem);
        problem.m_nKind = s.m_nKind;
    }
}

namespace {

// Restores only the texts (a search of the problem runs: its board and stipulation stay).
void RestoreTexts(TChessProblem& problem, const TPositionSnapshot& s) {
    problem.m_sDescription = s.m_sDescription;
    problem.m_setTags = s.m_setTags;
}

}  // namespace

bool TEditHistory::Undo(TChessProblem& problem, bool bSolving) {
    if (m_dUndo.empty()) return false;
    if (bSolving && !UndoTopDiffersOnlyInTexts(problem)) return false;
    // A step with its file data hands the present data to the other side, so that redo drops
    // them again.
    m_dRedo.push_back(TPositionSnapshot::Of(problem, m_dUndo.back().m_pFileData != nullptr));
    if (bSolving)
        RestoreTexts(problem, m_dUndo.back());
    else
        RestoreSnapshot(problem, m_dUndo.back());
    m_dUndo.pop_back();
    return true;
}

bool TEditHistory::Redo(TChessProblem& problem, bool bSolving) {
    if (m_dRedo.empty()) return false;
    if (bSolving && !RedoTopDiffersOnlyInTexts(problem)) return false;
    m_dUndo.push_back(TPositionSnapshot::Of(problem, m_dRedo.back().m_pFileData != nullptr));
    if (bSolving)
        RestoreTexts(problem, m_dRedo.back());
    else
        RestoreSnapshot(problem, m_dRedo.back());
    m_dRedo.pop_back();
    return true;
}

namespace {

void Rederive(TChessProblem& problem) {
    TChessboard* p = problem.GetPosition();
    if (!p) return;
    try {
        p->InitFromBoard(true);
    } catch (...) {
        // An invalid result stays on the board and is reported when the position is used.
    }
}

}  // namespace

std::wstring ShiftBoard(TChessProblem& problem, int nDelta) {
    TChessboard* p = problem.GetPosition();
    if (!p) return {};
    std::uint8_t a[64]{};
    const int nDf = nDelta == 1 ? 1 : nDelta == -1 ? -1 : 0;
    const int nDr = nDelta == 8 ? 1 : nDelta == -8 ? -1 : 0;
    std::wstring sDropped;
    for (int sq = 0; sq < 64; ++sq) {
        const int f = FileOf(sq) + nDf, r = RankOf(sq) + nDr;
        if (IsFileRankOnBoard(f, r))
            a[SquareOf(f, r)] = p->m_board[sq];
        else if (p->m_board[sq] != EMPTY)
            sDropped += (sDropped.empty() ? L"" : L", ") + std::wstring(1, wchar_t(LetterOfPieceCode[p->m_board[sq]])) +
                        wchar_t(L'a' + FileOf(sq)) + wchar_t(L'1' + RankOf(sq));
    }
    std::memcpy(p->m_board, a, 64);
    Rederive(problem);
    return sDropped;
}

std::wstring RotatedDescription(const std::wstring& sDescription) {
    static const std::wstring kPrefix = L"Rotated ";
    int nAngle = -2;   // no prefix
    if (sDescription.rfind(kPrefix, 0) == 0) {
        const std::size_t nDegree = sDescription.find(L'\u00B0', kPrefix.size());
        nAngle = -1;
        if (nDegree != std::wstring::npos && nDegree > kPrefix.size()) {
            const std::wstring sNumber = sDescription.substr(kPrefix.size(), nDegree - kPrefix.size());
            bool bDigits = sNumber.size() <= 6;
            for (wchar_t c : sNumber) bDigits = bDigits && std::iswdigit(c);
            if (bDigits) nAngle = std::stoi(sNumber);
        }
    }
    const std::size_t nColon = sDescription.find(L": ");
    if (nAngle >= 0 && nAngle % 90 == 0) {
        if (nColon == std::wstring::npos) return sDescription;
        if (nAngle == 270) return sDescription.substr(nColon + 2);
        return kPrefix + std::to_wstring(nAngle + 90) + L"\u00B0: " + sDescription.substr(nColon + 2);
    }
    return kPrefix + L"90\u00B0: " + sDescription;
}

void RotateBoard90(TChessProblem& problem) {
    TChessboard* p = problem.GetPosition();
    if (!p) return;
    std::uint8_t a[64]{};
    for (int sq = 0; sq < 64; ++sq) a[SquareOf(RankOf(sq), 7 - FileOf(sq))] = p->m_board[sq];
    std::memcpy(p->m_board, a, 64);
    problem.m_sDescription = RotatedDescription(problem.m_sDescription);
    Rederive(problem);
}

void ColourSwappedBoard(const std::uint8_t (&aIn)[64], std::uint8_t (&aOut)[64]) noexcept {
    for (int sq = 0; sq < 64; ++sq) {
        std::uint8_t c = aIn[sq];
        if (c == BLACK_PAWN_MARKED) c = BLACK_PAWN;
        if (c != EMPTY) c = std::uint8_t((c & FIG_KIND_MASK) | (IsWhiteMan(c) ? FIG_BLACK : FIG_WHITE));
        aOut[SquareOf(FileOf(sq), 7 - RankOf(sq))] = c;
    }
}

void SwapColours(TChessProblem& problem) {
    TChessboard* p = problem.GetPosition();
    if (!p) return;
    std::uint8_t a[64]{};
    ColourSwappedBoard(p->m_board, a);
    std::memcpy(p->m_board, a, 64);
    problem.m_sDescription = L"B&Wh.swapped: " + problem.m_sDescription;
    Rederive(problem);
}

}  // namespace tarnwick::ui
