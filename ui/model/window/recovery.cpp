// TWindowModel: the unsaved problems a quit by a stop signal keeps, and their offer at the next
// start.
#include <cstring>
#include <mutex>

#include "problem/problem_file.h"
#include "problem/problem_file_data.h"
#include "ui/model/window/internal.h"
#include "ui/model/window_model.h"

namespace tarnwick::ui {

std::filesystem::path TWindowModel::KeepUnsavedForNextStart(std::string& sError) {
    if (m_autoSave.m_folder.empty()) return {};
    // What an open editor holds is part of the problem, as Enter would keep it.
    if (IsDescriptionEditOpen()) EndDescriptionEditing(false);
    if (IsMoveCommentEditOpen()) EndMoveCommentEditing(false);
    if (!IsCollectionUnsaved()) return {};
    ProblemCollection& coll = OpenCollection();
    MainWindowState& state = WindowState();
    const TChessProblem* p = CurrentProblem();
    const bool bModified = IsCurrentProblemModified();
    const bool bOwnProblem = p && (state.m_bCurrentIsNew || state.m_nPlaceholderProblem == p->m_nId);
    std::string sText;
    std::size_t nProblems = 0;
    {
        std::lock_guard lock(coll.Mutex());
        // A new problem the user has not touched stays out, as a save leaves it out.
        TProblemMap held;
        if (bOwnProblem && !bModified) held.insert(coll.Problems().extract(p->m_nId));
        sText = ProblemFileText(coll.Problems(), true, coll.UnreadProblems());
        nProblems = coll.Problems().size();
        coll.Problems().merge(held);
    }
    // Only the shown problem can hold changes the file lacks, unless the file no longer holds
    // the window's problems or the problem is one the file never had: then the set is the file.
    const bool bWhole = coll.DiffersFromFile() || bOwnProblem || coll.Path().empty();
    // How many of them changed is known while the file still holds the others as they are: only
    // the shown problem then differs. A file that differs, or none, leaves it unknown.
    const bool bOnlyShownChanged = !coll.DiffersFromFile() && !coll.Path().empty();
    const int nChanged = bOnlyShownChanged ? 1 : -1;
    if (!WriteUnsavedSet(m_autoSave.m_folder, coll.Path(), sText, int(std::max<std::size_t>(1, nProblems)), nChanged,
                         p ? p->m_nId : -1, bWhole, sError))
        return {};
    return UnsavedSetProblemsOfThisProcess(m_autoSave.m_folder);
}

bool TWindowModel::OfferUnsavedSet() {
    if (m_autoSave.m_folder.empty()) return false;
    const std::optional<TUnsavedSet> set = FindUnsavedSet(m_autoSave.m_folder);
    if (!set) return false;
    if (platform::AskUser(UnsavedSetQuestion(*set), Text(TText::Question), TPromptButtons::YesNo,
                          TPromptIcon::Question) != TPromptAnswer::Yes) {
        // A No the quit gave in the user's place keeps the set for the next start.
        if (!m_bQuittingWithoutAsking) RemoveUnsavedSet(*set);
        return false;
    }
    if (m_bQuittingWithoutAsking) return false;
    OpenUnsavedSet(*set);
    return true;
}

void TWindowModel::OpenUnsavedSet(const TUnsavedSet& set) {
    ProblemCollection& coll = OpenCollection();
    bool bOpened = false;
    // The usual case: the file as it is now, with the shown problem's changes put on its problem
    // as an edit (Ctrl+Z shows the problem as the file holds it).
    if (!set.m_bWhole && !set.m_sFile.empty()) {
        TProblemMap kept;
        try {
            ReadProblemFile(set.m_problems.wstring(), kept, false, false);
        } catch (...) {
            kept.clear();
        }
        const auto itKept = kept.find(set.m_nCurrent);
        OpenProblemFile(&set.m_sFile, false);
        if (itKept != kept.end() && coll.Path() == set.m_sFile && coll.Find(set.m_nCurrent) &&
            GoToProblem(set.m_nCurrent, true, true)) {
            const TChessProblem& q = *itKept->second;
            bOpened = TransformPosition([&q](TChessProblem& p) {
                p.m_nKind = q.m_nKind;
                p.SetPlies(q.m_nPlies);
                p.m_sDescription = q.m_sDescription;
                p.m_setTags = q.m_setTags;
                p.m_mapVariants = q.m_mapVariants;
                TProblemFileData::Of(q).ApplyTo(p);
                p.m_FileSortIndications = q.m_FileSortIndications;
                if (p.m_pPosition && q.m_pPosition) std::memcpy(p.m_pPosition->m_board, q.m_pPosition->m_board, 64);
            });
            WindowState().m_setEditingTags = q.m_setTags;
        }
    }
    // Otherwise the kept problems are the file's problems, unsaved: a save writes them all (and
    // asks first when the file now holds something the window did not read).
    if (!bOpened) {
        const std::wstring sKept = set.m_problems.wstring();
        OpenProblemFile(&sKept, false);
        if (coll.Path() != sKept) return;   // could not be read: the set stays for a later start
        coll.SetFileName(set.m_sFile);
        coll.SetDiffersFromFile(true);
        SetWindowTitle(ProgramTitle() + (set.m_sFile.empty() ? std::wstring() : L" - " + set.m_sFile));
        if (coll.Find(set.m_nCurrent)) (void)GoToProblem(set.m_nCurrent, true, true);
    }
    RemoveUnsavedSet(set);
    SetStatus([set] { return UnsavedSetOpenedText(set); });
    UpdateMenuState();
    Repaint();
}

}  // namespace tarnwick::ui
