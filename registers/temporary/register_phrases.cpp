#include "registers/temporary/register_phrases.h"

#include "platform/phrase_book.h"
#include "platform/text.h"
#include "registers/temporary/chessboard_register.h"

namespace tarnwick {

namespace {

using platform::TPhrase;

constexpr TPhrase kRegisterPhrases[] = {
    // why a file is no place for a register
    {L"it is the problem file open in the window", L"jest to plik problemów otwarty w oknie",
     L"це файл проблем, відкритий у вікні"},
    {L"it is a link to a file that does not exist", L"jest to dowiązanie do pliku, który nie istnieje",
     L"це посилання на файл, якого не існує"},
    {L"it cannot be read (", L"nie można go odczytać (", L"його не вдалося прочитати ("},
    {L"it is empty, not a register file", L"jest pusty, nie jest plikiem rejestru", L"він порожній, це не файл реєстру"},
    {L"it is not a register file", L"nie jest plikiem rejestru", L"це не файл реєстру"},
    {L"the name ends in a slash: a folder, not a file", L"nazwa kończy się ukośnikiem: to folder, nie plik",
     L"назва закінчується скісною рискою: це тека, а не файл"},
    {L"it lies on a read-only file system", L"leży w systemie plików tylko do odczytu",
     L"він лежить у файловій системі лише для читання"},
    {L"it is read-only", L"jest tylko do odczytu", L"він лише для читання"},
    {L"it was replaced while the register was made", L"został zastąpiony podczas tworzenia rejestru",
     L"його замінено під час створення реєстру"},
    // why a save over a register file left it as it was
    {L"its results cannot be counted (", L"nie można policzyć jego wyników (", L"його результати не вдалося полічити ("},
    {L"it is damaged, no load takes it (", L"jest uszkodzony, żadne wczytanie go nie przyjmuje (",
     L"його пошкоджено, жодне завантаження його не приймає ("},
    {L": it is left as it was", L": pozostaje taki, jaki był", L": він залишається таким, яким був"},
    {L"the writing was stopped", L"zapis został zatrzymany", L"запис зупинено"},
    {L"the count was stopped", L"liczenie zostało zatrzymane", L"підрахунок зупинено"},
    {L"the file does not fit in memory", L"plik nie mieści się w pamięci", L"файл не вміщується в пам'яті"},
    {L"the unpacked file does not fit in memory", L"rozpakowany plik nie mieści się w pamięci",
     L"розпакований файл не вміщується в пам'яті"},
    {L"the files do not fit in memory together", L"pliki nie mieszczą się razem w pamięci",
     L"файли разом не вміщуються в пам'яті"},
    {L"the register written cannot be read back (", L"zapisanego rejestru nie można odczytać z powrotem (",
     L"записаний реєстр не вдалося прочитати назад ("},
    {L"the register written does not read back (", L"zapisany rejestr nie odczytuje się z powrotem (",
     L"записаний реєстр не читається назад ("},
    {L"it holds ", L"zawiera on wyników: ", L"він містить результатів: "},
    {L" results and this save would lose ", L", a ten zapis utraciłby z nich ", L", а цей запис втратив би з них "},
    {L" of them", L"", L""},
    {L"no room for them beside the register's results", L"brak na nie miejsca obok wyników rejestru",
     L"для них немає місця поряд із результатами реєстру"},
    {L"the register's results of their positions say otherwise", L"wyniki rejestru dla ich pozycji mówią co innego",
     L"результати реєстру для їхніх позицій кажуть інше"},
    {L"cannot write the records", L"nie można zapisać rekordów", L"не вдалося записати записи"},
    // a read of a register file refused
    {L"Error - data file is empty.", L"Błąd - plik danych jest pusty.", L"Помилка - файл даних порожній."},
    {L"Error reading file in TAggregatedTemporaryChessboardRegister::Load",
     L"Błąd odczytu pliku w TAggregatedTemporaryChessboardRegister::Load",
     L"Помилка читання файлу в TAggregatedTemporaryChessboardRegister::Load"},
    {L"Error reading file", L"Błąd odczytu pliku", L"Помилка читання файлу"},
    {L"An error occurred during LZ4 decompression.", L"Wystąpił błąd podczas dekompresji LZ4.",
     L"Під час розпакування LZ4 сталася помилка."},
    {L"The register file is damaged.", L"Plik rejestru jest uszkodzony.", L"Файл реєстру пошкоджено."},
    {L"Error allocating memory", L"Błąd przydziału pamięci", L"Помилка виділення пам'яті"},
    {L"Not enough memory.", L"Za mało pamięci.", L"Недостатньо пам'яті."},
    {L"no register", L"brak rejestru", L"немає реєстру"},
    {L"fewer than four bytes", L"mniej niż cztery bajty", L"менше ніж чотири байти"},
    {L"a packed container inside a packed container", L"spakowany kontener wewnątrz spakowanego kontenera",
     L"запакований контейнер усередині запакованого контейнера"},
    {L"the start of the file is damaged", L"początek pliku jest uszkodzony", L"початок файлу пошкоджено"},
    {L"the file is cut short or damaged: its check is missing",
     L"plik jest ucięty lub uszkodzony: brak jego sumy kontrolnej",
     L"файл обрізаний або пошкоджений: його контрольної суми немає"},
    {L"the file is cut short or damaged: its packed data does not unpack",
     L"plik jest ucięty lub uszkodzony: jego spakowanych danych nie da się rozpakować",
     L"файл обрізаний або пошкоджений: його запаковані дані не вдається розпакувати"},
    {L"its check does not match its contents", L"jego suma kontrolna nie zgadza się z zawartością",
     L"його контрольна сума не відповідає вмісту"},
    {L"a record of zeros and nothing else", L"rekord z samych zer i nic więcej", L"запис із самих нулів і нічого більше"},
    {L"file cut inside a header", L"plik ucięty wewnątrz nagłówka", L"файл обрізано всередині заголовка"},
    {L"file cut inside an item", L"plik ucięty wewnątrz elementu", L"файл обрізано всередині елемента"},
    {L"item without a result", L"element bez wyniku", L"елемент без результату"},
    {L"the item", L"element", L"елемент"},
    {L" at byte ", L" w bajcie ", L" у байті "},
    {L" says mate within ", L" podaje mat w ", L" вказує мат за "},
    {L" and no mate within ", L" i brak mata w ", L" і відсутність мату за "},
    {L" has a count no search stores (", L" ma liczbę, której żadne szukanie nie zapisuje (",
     L" має кількість, якої жоден пошук не записує ("},
    {L" is out of the order the program writes", L" jest poza kolejnością, w jakiej program zapisuje",
     L" порушує порядок, у якому програма записує"},
    {L"invalid board", L"niepoprawna szachownica", L"неправильна шахівниця"},
    {L" plies", L" półruchów", L" півходів"},
    {L" ply", L" półruch", L" півхід"},
    // a solved-problems file refused, and what its write did with it
    {L" was refused (", L" został odrzucony (", L" відхилено ("},
    {L"): it is written anew", L"): zostaje zapisany od nowa", L"): його записано наново"},
    {L", the refused file kept as ", L", odrzucony plik zachowano jako ", L", відхилений файл збережено як "},
    {L", and no copy of it could be kept (", L", a jego kopii nie udało się zachować (", L", а його копію не вдалося зберегти ("},
    {L"): nothing is written over it", L"): nic nie zostaje na nim zapisane", L"): поверх нього нічого не записано"},
    {L": nothing is written over it", L": nic nie zostaje na nim zapisane", L": поверх нього нічого не записано"},
    {L"): the problem is searched", L"): problem jest rozwiązywany szukaniem", L"): задачу розв'язується пошуком"},
    {L"the solved-problem record was refused (", L"zapis rozwiązanego problemu został odrzucony (",
     L"запис розв'язаної задачі відхилено ("},
    {L"its check's tag is damaged", L"znacznik jego sumy kontrolnej jest uszkodzony", L"мітку його контрольної суми пошкоджено"},
    {L"it is shorter than its header", L"jest krótszy niż jego nagłówek", L"він коротший за свій заголовок"},
    {L"it holds fewer moves than its count", L"zawiera mniej ruchów, niż podaje jego licznik",
     L"він містить менше ходів, ніж указує його лічильник"},
    {L"it is cut inside a record", L"jest ucięty wewnątrz rekordu", L"його обрізано всередині запису"},
    {L"the file could not be read", L"nie można było odczytać pliku", L"файл не вдалося прочитати"},
    {L"the file cannot be read: ", L"nie można odczytać pliku: ", L"файл не вдалося прочитати: "},
};

const platform::TPhraseBook& Book() {
    static const platform::TPhraseBook s_book({kRegisterPhrases, platform::FileErrorPhrases()});
    return s_book;
}

}  // namespace

std::wstring RegisterReasonText(std::string_view sEnglish, int nLanguage) {
    return Book().Translate(platform::Utf8ToWide(sEnglish), nLanguage);
}

std::string RegisterReasonInRegisterLanguage(std::string_view sEnglish) {
    const TUiLanguage eLanguage = TChessboardRegister<bool>::Language();
    if (eLanguage == TUiLanguage::English) return std::string(sEnglish);
    return platform::WideToUtf8(RegisterReasonText(sEnglish, eLanguage == TUiLanguage::Polish ? 0 : 2));
}

}  // namespace tarnwick
