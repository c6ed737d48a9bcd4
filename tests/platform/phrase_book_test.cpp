// The phrase book: English texts of the lower layers put into Polish or Ukrainian phrase by
// phrase, what stands between the phrases kept as it is.
#include <gtest/gtest.h>

#include <array>

#include "platform/phrase_book.h"

namespace tarnwick::platform {
namespace {

constexpr std::array<TPhrase, 3> kPhrases{{
    {L"cannot write ", L"nie można zapisać ", L"не вдалося записати "},
    {L"cannot write the records", L"nie można zapisać rekordów", L"не вдалося записати записи"},
    {L" bytes", L" bajtów", L" байтів"},
}};
constexpr std::array<TPhrase, 1> kMore{{{L"the file is larger than ", L"plik jest większy niż ", L"файл більший за "}}};

TEST(PhraseBook, EachPhraseIsTakenWholeAndTheRestStaysAsItIs) {
    const TPhraseBook book({kPhrases, kMore});
    struct TCase {
        const wchar_t* m_szEnglish;
        int m_nLanguage;
        const wchar_t* m_szExpected;
    };
    for (const TCase& c : {
             // The longer of two phrases that start alike is taken whole, wherever it stands in the table.
             TCase{L"cannot write the records (No space left on device)", 0,
                   L"nie można zapisać rekordów (No space left on device)"},
             TCase{L"cannot write /tmp/a bytes.txt", 2, L"не вдалося записати /tmp/a байтів.txt"},
             // The phrases of every table given, a number between them kept.
             TCase{L"the file is larger than 4096 bytes", 0, L"plik jest większy niż 4096 bajtów"},
             TCase{L"the file is larger than 4096 bytes", 2, L"файл більший за 4096 байтів"},
             // English, and any index that is no language, as it is.
             TCase{L"the file is larger than 4096 bytes", 1, L"the file is larger than 4096 bytes"},
             TCase{L"the file is larger than 4096 bytes", 7, L"the file is larger than 4096 bytes"},
             TCase{L"nothing known here", 0, L"nothing known here"},
             TCase{L"", 0, L""},
         })
        EXPECT_EQ(book.Translate(c.m_szEnglish, c.m_nLanguage), c.m_szExpected) << c.m_nLanguage;
}

// A failure the file layer reports, as the window's status line says it at start.
TEST(PhraseBook, AFileFailureReadsInTheLanguage) {
    EXPECT_EQ(FileErrorText("Cannot keep the single-instance lock: no runtime folder ($XDG_RUNTIME_DIR) and no home folder", 0),
              L"Nie można utrzymać blokady jednej instancji programu: brak folderu uruchomieniowego ($XDG_RUNTIME_DIR) i "
              L"folderu domowego");
    EXPECT_EQ(FileErrorText("Cannot write /var/log/x.log: it is a pipe (FIFO), not a regular file", 2),
              L"Не вдалося записати /var/log/x.log: це канал (FIFO), а не звичайний файл");
}

}  // namespace
}  // namespace tarnwick::platform
