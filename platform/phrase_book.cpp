#include "platform/phrase_book.h"

#include <algorithm>

#include "platform/text.h"

namespace tarnwick::platform {

TPhraseBook::TPhraseBook(std::initializer_list<std::span<const TPhrase>> aTables) {
    for (const std::span<const TPhrase> spTable : aTables)
        for (const TPhrase& phrase : spTable) m_vLongestFirst.push_back(&phrase);
    std::stable_sort(m_vLongestFirst.begin(), m_vLongestFirst.end(), [](const TPhrase* a, const TPhrase* b) {
        return a->m_sEnglish.size() > b->m_sEnglish.size();
    });
}

void TPhraseBook::AppendTranslated(std::wstring& sOut, std::wstring_view sEnglish, int nLanguage) const {
    if (nLanguage != 0 && nLanguage != 2) {
        sOut += sEnglish;
        return;
    }
    std::size_t i = 0;
    while (i < sEnglish.size()) {
        const TPhrase* pFound = nullptr;
        for (const TPhrase* p : m_vLongestFirst)
            if (sEnglish.compare(i, p->m_sEnglish.size(), p->m_sEnglish) == 0) {
                pFound = p;
                break;
            }
        if (pFound) {
            sOut += nLanguage == 0 ? pFound->m_sPolish : pFound->m_sUkrainian;
            i += pFound->m_sEnglish.size();
        } else {
            sOut += sEnglish[i++];
        }
    }
}

std::wstring TPhraseBook::Translate(std::wstring_view sEnglish, int nLanguage) const {
    std::wstring s;
    AppendTranslated(s, sEnglish, nLanguage);
    return s;
}

namespace {

constexpr TPhrase kFileErrorPhrases[] = {
    {L"it is a folder, not a file", L"jest to folder, nie plik", L"це тека, а не файл"},
    {L"it is a pipe (FIFO), not a regular file", L"jest to potok (FIFO), nie zwykły plik",
     L"це канал (FIFO), а не звичайний файл"},
    {L"it is a device, not a regular file", L"jest to urządzenie, nie zwykły plik", L"це пристрій, а не звичайний файл"},
    {L"it is a socket, not a regular file", L"jest to gniazdo, nie zwykły plik", L"це сокет, а не звичайний файл"},
    {L"it is not a regular file", L"nie jest to zwykły plik", L"це не звичайний файл"},
    {L"it is a symbolic link, which is not followed", L"jest to dowiązanie symboliczne, za którym program nie podąża",
     L"це символічне посилання, за яким програма не переходить"},
    {L"Cannot write ", L"Nie można zapisać ", L"Не вдалося записати "},
    {L"Cannot keep the single-instance lock: ", L"Nie można utrzymać blokady jednej instancji programu: ",
     L"Не вдалося утримати блокування єдиного примірника програми: "},
    {L"cannot write (", L"nie można zapisać (", L"не вдалося записати ("},
    {L"the text was not complete", L"tekst nie był kompletny", L"текст був неповним"},
    {L"reading was stopped", L"odczyt został zatrzymany", L"читання зупинено"},
    {L"the file is larger than ", L"plik jest większy niż ", L"файл більший за "},
    {L"it is larger than ", L"jest większy niż ", L"він більший за "},
    {L" is longer than ", L" jest dłuższy niż ", L" довший за "},
    {L" bytes", L" bajtów", L" байтів"},
    {L"not enough memory to read ", L"za mało pamięci, by odczytać ", L"недостатньо пам'яті, щоб прочитати "},
    {L"no file was prepared", L"nie przygotowano pliku", L"файл не підготовлено"},
    {L"nothing was written", L"nic nie zostało zapisane", L"нічого не записано"},
    {L"the file ended early", L"plik skończył się przedwcześnie", L"файл закінчився передчасно"},
    {L"the file changed since it was looked at", L"plik zmienił się od chwili, gdy był sprawdzany",
     L"файл змінився відтоді, як його перевіряли"},
    {L"cannot keep a backup (", L"nie można zachować kopii zapasowej (", L"не вдалося зберегти резервну копію ("},
    {L"cannot make its temporary file (", L"nie można utworzyć jego pliku tymczasowego (",
     L"не вдалося створити його тимчасовий файл ("},
    {L"cannot put the new file in its place (", L"nie można umieścić nowego pliku na jego miejscu (",
     L"не вдалося поставити новий файл на його місце ("},
    {L" (over the system's limit on the size of a file)", L" (ponad systemowy limit rozmiaru pliku)",
     L" (понад системне обмеження розміру файлу)"},
    {L"the file is not open", L"plik nie jest otwarty", L"файл не відкрито"},
    {L"an earlier write failed", L"wcześniejszy zapis się nie powiódł", L"попередній запис не вдався"},
    {L"no runtime folder ($XDG_RUNTIME_DIR) and no home folder",
     L"brak folderu uruchomieniowego ($XDG_RUNTIME_DIR) i folderu domowego",
     L"немає теки виконання ($XDG_RUNTIME_DIR) і домашньої теки"},
    {L"no data folder ($XDG_DATA_HOME) and no home folder", L"brak folderu danych ($XDG_DATA_HOME) i folderu domowego",
     L"немає теки даних ($XDG_DATA_HOME) і домашньої теки"},
    {L"cannot make ", L"nie można utworzyć ", L"не вдалося створити "},
    {L" is not a folder of this user's own that only this user may write to",
     L" nie jest własnym folderem tego użytkownika, do którego tylko on może zapisywać",
     L" не є власною текою цього користувача, до якої може записувати лише він"},
};

}  // namespace

std::span<const TPhrase> FileErrorPhrases() noexcept { return kFileErrorPhrases; }

std::wstring FileErrorText(std::string_view sEnglish, int nLanguage) {
    static const TPhraseBook s_book({kFileErrorPhrases});
    return s_book.Translate(Utf8ToWide(sEnglish), nLanguage);
}

}  // namespace tarnwick::platform
