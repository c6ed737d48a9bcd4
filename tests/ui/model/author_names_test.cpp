// Shortening authors' first names to initials for the description strip.
#include "ui/model/author_names.h"

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

TEST(AuthorNames, FirstNamesBecomeInitials) {
    const struct {
        const wchar_t* m_szIn;
        const wchar_t* m_szOut;
    } aRows[] = {
        {L"John Smith", L"J. Smith"},
        {L"John Smith, Adam Brown, Problem 1990", L"J. Smith, A. Brown, Problem 1990"},
        {L"Jan Maria Kowalski-Nowak", L"J. M. Kowalski-Nowak"},
        {L"Smith", L"Smith"},                    // one word
        {L"john smith", L"john smith"},          // no capitalised surname
        {L"Jo Smith", L"Jo Smith"},              // two letters are kept
        {L"John Smith jr", L"J. Smith jr"},      // words after the surname stay
        {L"John -Smith", L"John -Smith"},        // a leading hyphen is no surname: the first word is
        {L"Problem 1990, John Smith", L"Problem 1990, John Smith"},   // everything after a digit stays
        {L"Łukasz Żak", L"Ł. Żak"},
        {L"", L""},
    };
    for (const auto& row : aRows) EXPECT_EQ(AbbreviateAuthorList(row.m_szIn), row.m_szOut) << row.m_szIn;
}

}  // namespace
}  // namespace tarnwick::ui
