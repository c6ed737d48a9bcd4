// The writer keeps every one-line field on its line, whoever put a line break into it: the file
// and the problem text of the clipboard read back whole, the break read as a blank.
#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/paste.h"
#include "problem/problem_file.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"
#include "problem/variant.h"

namespace tarnwick {
namespace {

TEST(OneLineText, EachLineBreakBecomesOneBlank) {
    const struct {
        const wchar_t* m_szIn;
        const wchar_t* m_szOut;
    } aRows[] = {
        {L"a\nb", L"a b"},          {L"a\rb", L"a b"},     {L"a\r\nb", L"a b"},
        {L"a\n\rb", L"a  b"},       {L"a\r\r\nb", L"a  b"}, {L"\r\nab\n", L" ab "},
        {L"tab\tand\u2028kept", L"tab\tand\u2028kept"},
    };
    for (const auto& row : aRows) EXPECT_EQ(OneLineText(row.m_szIn), row.m_szOut) << platform::WideToUtf8(row.m_szIn);
}

// A problem whose one-line fields hold the break in the middle.
std::unique_ptr<TChessProblem> ProblemWithBreaks(const std::wstring& sBreak) {
    auto p = std::make_unique<TChessProblem>();
    p->m_nId = 3;
    bool b1 = false, b2 = false;
    EXPECT_TRUE(ParseFEN(*p->m_pPosition, "4k3/8/8/8/8/8/4P3/4K3", b1, b2));
    p->SetPlies(3);
    p->m_sDescription = L"line1" + sBreak + L"line2";
    p->m_setTags = {L"multi" + sBreak + L"line tag"};
    TVariant v;
    ParseVariantLine(v, L"{x} e2-e4 e8-d7[good]", false);
    v.SetName(L"Київ" + sBreak + L"Var");
    v.GetMoves()[1].m_sComment = L"first" + sBreak + L"second";
    p->m_mapVariants[v.GetName()] = v;
    return p;
}

TEST(OneLineFields, TheWriterNeverBreaksAFieldAndTheTextsReadBack) {
    SetLanguageIndex(kLanguageEnglish);
    for (const wchar_t* szBreak : {L"\n", L"\r", L"\r\n"}) {
        SCOPED_TRACE(platform::WideToUtf8(szBreak) == "\n" ? "LF" : platform::WideToUtf8(szBreak) == "\r" ? "CR" : "CR LF");
        TProblemMap mapIn;
        mapIn[3] = ProblemWithBreaks(szBreak);
        const TChessProblem* pProblem = mapIn[3].get();
        auto expectBlanks = [](const std::wstring& sDescription, const std::set<std::wstring>& setTags,
                               const TVariantMap& mapVariants) {
            EXPECT_EQ(sDescription, L"line1 line2");
            EXPECT_EQ(setTags, (std::set<std::wstring>{L"multi line tag"}));
            ASSERT_EQ(mapVariants.size(), 1u);
            EXPECT_EQ(mapVariants.begin()->first, L"Київ Var");
            ASSERT_EQ(mapVariants.begin()->second.GetMoves().size(), 2u);
            EXPECT_EQ(mapVariants.begin()->second.GetMoves()[1].m_sComment, L"first second");
        };

        // The file.
        const std::string sFile = ProblemFileText(mapIn);
        TProblemMap map;
        TProblemReadReport report;
        ASSERT_NO_THROW(ReadProblemText(sFile, map, false, &report)) << sFile;
        EXPECT_TRUE(report.m_vSkipped.empty()) << sFile;
        ASSERT_EQ(map.size(), 1u) << sFile;
        const TChessProblem& read = *map.at(3);
        expectBlanks(read.m_sDescription, read.m_setTags, read.m_mapVariants);
        EXPECT_EQ(GetFENString(*read.GetPosition(), true), "4k3/8/8/8/8/8/4P3/4K3");

        // The problem text of a copy, pasted back.
        TChessProblem pasted;
        const std::wstring sText = ProblemToText(*pProblem, *pProblem->GetPosition(), true, 0, true);
        std::wstring sDescription;
        ASSERT_NO_THROW(sDescription = ParsePastedProblemText(*pasted.m_pPosition, platform::WideToUtf8(sText)))
            << platform::WideToUtf8(sText);
        expectBlanks(sDescription, pasted.m_setTags, pasted.m_mapVariants);
    }
    TagIndex().clear();
}

}  // namespace
}  // namespace tarnwick
