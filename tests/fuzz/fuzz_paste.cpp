// Pasted problem and award texts on any bytes, read as the window's paste reads them after the
// FEN and the position identifier: the text as a problem, and when that fails, as an award
// heading. A paste that fails leaves the problem as it was (board, plies, tags, variants, sort
// indications, description); one that is taken, with a start position the window keeps, reads
// back from what a save writes of it as the same problem.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/chessboard.h"
#include "core/types.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/paste.h"
#include "problem/problem_file.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"
#include "tests/fuzz/fuzz_support.h"

using namespace tarnwick;

namespace {

// A problem with something of everything a paste replaces or keeps.
const char* const kProblem = "7 #2 StopOnDual\n//#TAGS\n//#old tag\n//!VARIANTS\n//!{Main} Qa7-f2 Kc1-b1 Qf2-b2\n"
                             "//!ENDVARIANTS\n//@SortIndications: 1.Qa7-f2\n{\n\tDescription: kept\n"
                             "\tW: Ke1, Qa7\n\tB: Kc1\n}\n";

// What the window takes of a paste: a position White can start from, Black's king not in check.
bool IsStartTheWindowKeeps(const TChessboard& node) {
    TChessboard check = node;
    try {
        (void)check.UpdateFromBoard(true);
    } catch (const ChessException&) {
        return false;
    }
    return check.WhiteToMove() && !check.IsBlackInCheck();
}

void CheckUnchanged(const TChessProblem& before, const TChessProblem& after, const char* szWhat) {
    std::string sField;
    fuzz::Check(IsSameProblemRecord(before, after, &sField) && before.m_sDescription == after.m_sDescription,
                std::string(szWhat) + " changed the problem's " + (sField.empty() ? "description" : sField));
}

void CheckReadsBack(const TChessProblem& problem, const char* szWhat) {
    if (!IsStartTheWindowKeeps(*problem.GetPosition())) return;
    const std::string sText = "UTF-8\n" + ProblemToFileText(problem, true);
    TProblemMap map;
    try {
        ReadProblemText(sText, map, false);
    } catch (const std::string& s) {
        fuzz::Fail(std::string(szWhat) + " does not read back: " + s + "\n" + sText);
    } catch (const ChessException& e) {
        fuzz::Fail(std::string(szWhat) + " does not read back: " + e.GetText() + "\n" + sText);
    }
    fuzz::Check(map.size() == 1 && map.begin()->second, std::string(szWhat) + " reads back as another count of problems");
    std::string sField;
    fuzz::Check(IsSameProblemRecord(problem, *map.begin()->second, &sField),
                std::string(szWhat) + " reads back with another " + sField + "\n" + sText);
}

// Whether fn went through: a refusal a paste may throw is a paste that failed.
template <typename Fn>
bool Taken(Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::string&) {
    } catch (const std::wstring&) {
    } catch (const ChessException&) {
    }
    return false;
}

void CheckPaste(const std::string& sText) {
    // Two reads of the same text: one to paste over, one to compare with.
    const std::unique_ptr<TChessProblem> pOriginal = ProblemFromText(kProblem);
    const std::unique_ptr<TChessProblem> pProblem = ProblemFromText(kProblem);
    TChessProblem& problem = *pProblem;
    TChessboard& node = *problem.GetPosition();

    if (Taken([&] {
            // As the window pastes it: past what a file holds above a problem, and its number.
            const std::wstring sDescription = ParsePastedProblemText(node, std::string(PastedProblemStart(sText)));
            if (!sDescription.empty()) problem.m_sDescription = sDescription;
        })) {
        CheckReadsBack(problem, "a pasted problem");
        return;
    }
    CheckUnchanged(*pOriginal, problem, "a problem text that failed");

    // The award reading takes the same text as the clipboard's Unicode text.
    const std::optional<std::wstring> osWide = platform::TryUtf8ToWide(sText);
    if (!osWide) return;
    TAwardInfo info;
    try {
        info = ParseAwardText(*osWide);
    } catch (const std::string& s) {
        fuzz::Fail("an award text is refused: " + s);
    } catch (const ChessException& e) {
        fuzz::Fail(std::string("an award text is refused: ") + e.GetText());
    }
    if (!info.m_bRecognized) return;
    if (Taken([&] { ApplyAwardInfo(node, info); }))
        CheckReadsBack(problem, "an award");
    else
        CheckUnchanged(*pOriginal, problem, "an award that failed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    if (nSize > 1 << 14) return 0;
    static const bool bInit = [] {
        SetLanguageIndex(kLanguageEnglish);
        return true;
    }();
    (void)bInit;
    const std::string sText(reinterpret_cast<const char*>(pData), nSize);
    if (sText.find('\0') != std::string::npos) return 0;   // clipboard text ends at a zero
    CheckPaste(sText);
    TagIndex().clear();
    return 0;
}
