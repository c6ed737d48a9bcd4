#include "ui/model/texts.h"

#include "problem/text_utils.h"

namespace tarnwick::ui {
namespace {

using enum TText;

constexpr std::array<TTextRow, std::size_t(Count)> kTexts{{
    {Information, L"Informacja", L"Information", L"Інформація"},
    {Question, L"Pytanie", L"Question", L"Питання"},
    {Warning, L"Ostrzeżenie", L"Warning", L"Попередження"},
    {Error, L"Błąd", L"Error", L"Помилка"},
    {ErrorOccurred, L"Wystąpił błąd", L"An error occurred", L"Сталася помилка"},
    {NavigationCaption, L"Nawigacja między problemami", L"Navigation between problems", L"Навігація між задачами"},
    {MenuFile, L"&Plik", L"&File", L"&Файл"},
    {MenuPosition, L"P&ozycja", L"P&osition", L"П&озиція"},
    {MenuSolve, L"&Rozwiązywanie", L"&Solve", L"&Розв'язування"},
    {MenuProblem, L"P&roblem", L"P&roblem", L"З&адача"},
    {MenuOptions, L"&Opcje", L"O&ptions", L"&Опції"},
    {MenuLanguage, L"Język", L"Language", L"Мова"},
    {FileOpen, L"Otwórz...", L"Open...", L"Відкрити..."},
    {FileOpenSample, L"Otwórz przykładowe problemy", L"Open sample problems", L"Відкрити приклади задач"},
    {FileSave, L"Zapisz", L"Save", L"Зберегти"},
    {FileSaveAs, L"Zapisz jako...", L"Save as...", L"Зберегти як..."},
    {FileReload, L"Wczytaj ponownie", L"Reload", L"Перезавантажити"},
    {FileQuit, L"Zakończ", L"Exit", L"Вихід"},
    {Copy, L"Kopiuj", L"Copy", L"Копіювати"},
    {CopyNoVariants, L"Kopiuj bez wariantów", L"Copy without variants", L"Копіювати без варіантів"},
    {CopyNoVariantsNoTags, L"Kopiuj bez wariantów i tagów", L"Copy without variants or tags",
     L"Копіювати без варіантів і тегів"},
    {CopyFen, L"Kopiuj kod FEN pozycji", L"Copy FEN code of position", L"Копіювати код FEN позиції"},
    {CopyFullFen, L"Kopiuj pełny kod FEN pozycji", L"Copy full FEN code of position",
     L"Копіювати повний код FEN позиції"},
    {CopyMovesFull, L"Kopiuj ruchy - pełna notacja", L"Copy moves - full notation", L"Копіювати ходи - повна нотація"},
    {CopyMovesShort, L"Kopiuj ruchy - skrócona notacja", L"Copy moves - short notation",
     L"Копіювати ходи - скорочена нотація"},
    {Paste, L"Wklej (pozycja/FEN/ruchy)", L"Paste (position/FEN/moves)", L"Вставити (позиція/FEN/ходи)"},
    {PasteMirror, L"Wklej jako lustrzane odbicie", L"Paste as mirror", L"Вставити як дзеркало"},
    {PositionSetting, L"Tryb ustawiania pozycji", L"Position setting mode", L"Режим встановлення позиції"},
    {SwapColours, L"Zamień białe i czarne", L"Swap White and Black", L"Поміняти білі та чорні"},
    {Rotate90, L"Obróć o 90 stopni", L"Rotate by 90 degrees", L"Повернути на 90 градусів"},
    {ShiftLeft, L"Przesuń w lewo", L"Shift left", L"Зсунути вліво"},
    {ShiftRight, L"Przesuń w prawo", L"Shift right", L"Зсунути вправо"},
    {ShiftUp, L"Przesuń w górę", L"Shift up", L"Зсунути вгору"},
    {ShiftDown, L"Przesuń w dół", L"Shift down", L"Зсунути вниз"},
    {UndoEdit, L"Cofnij ostatnią zmianę", L"Undo last change", L"Скасувати останню зміну"},
    {RedoEdit, L"Przywróć ostatnią zmianę", L"Redo last change", L"Повторити останню зміну"},
    {StipulationPlus1, L"Zwiększ liczbę ruchów", L"Increase number of moves", L"Збільшити кількість ходів"},
    {StipulationMinus1, L"Zmniejsz liczbę ruchów", L"Decrease number of moves", L"Зменшити кількість ходів"},
    {RotateView, L"Obróć szachownicę", L"Rotate chessboard view", L"Повернути шахівницю"},
    {SolveStart, L"Szukaj mata", L"Search for mate", L"Шукати мат"},
    {SolveAll, L"Szukaj wszystkich rozwiązań", L"Search for all solutions", L"Шукати всі розв'язки"},
    {SolveStop, L"Zatrzymaj", L"Stop", L"Зупинити"},
    {TakeBack, L"Cofnij ruch", L"Move back", L"Хід назад"},
    {RedoMove, L"Powtórz ruch", L"Redo move", L"Повторити хід"},
    {NextProblem, L"Następny problem", L"Next problem", L"Наступна задача"},
    {PreviousProblem, L"Poprzedni problem", L"Previous problem", L"Попередня задача"},
    {FirstProblem, L"Pierwszy problem", L"First problem", L"Перша задача"},
    {LastProblem, L"Ostatni problem", L"Last problem", L"Остання задача"},
    {HistoryBack, L"Wstecz", L"Back", L"Назад"},
    {HistoryForward, L"Dalej", L"Forward", L"Вперед"},
    {NewProblem, L"Nowy problem", L"New problem", L"Нова задача"},
    {LanguagePolish, L"Polski", L"Polish", L"Польська"},
    {LanguageEnglish, L"Angielski", L"English", L"Англійська"},
    {LanguageUkrainian, L"Ukraiński", L"Ukrainian", L"Українська"},
    {OpenReadmeMenu, L"&Otwórz readme.txt", L"&Open readme.txt", L"&Відкрити readme.txt"},
    {OpenManualMenu, L"Otwórz &podręcznik (szybki start)", L"Open &manual (quick start)",
     L"Відкрити &посібник (швидкий старт)"},
    {HelpFileMissing, L"Nie można otworzyć pliku ", L"Cannot open file ", L"Не вдається відкрити файл "},
    {PositionDetails, L"Szczegóły pozycji", L"Position details", L"Деталі позиції"},
    {LastMoveNoDetails, L"Ostatni ruch - szczegóły niedostępne", L"Last move - details unavailable",
     L"Останній хід - деталі недоступні"},
    {PositionInfoMenu, L"&Informacja o pozycji", L"&Information about position", L"&Інформація про позицію"},
    {NextOfTypeMenu, L"Następna pozycja tego typu", L"Next position of this type", L"Наступна позиція цього типу"},
    {PreviousOfTypeMenu, L"Poprzednia pozycja tego typu", L"Previous position of this type",
     L"Попередня позиція цього типу"},
    {PasteByIndexMenu, L"Wklej pozycję tego typu wg indeksu", L"Paste position of this type by index",
     L"Вставити позицію цього типу за індексом"},
    {LongestMateNextMenu, L"Pokaż max #n dla pozycji tego typu + następna pozycja",
     L"Show &max #n for positions of this type + next position",
     L"Показати макс. #n для позицій цього типу + наступна позиція"},
    {LongestMatePreviousMenu, L"Pokaż max #n dla pozycji tego typu - poprzednia pozycja",
     L"Show max #n for positions of this type - previous position",
     L"Показати макс. #n для позицій цього типу - попередня позиція"},
    {OnlyAtStartPosition, L"Ta funkcja jest dostępna tylko na startowej szachownicy problemu.",
     L"This functionality is available only at the starting position of a problem.",
     L"Ця функція доступна лише на початковій позиції проблеми."},
    {NoMorePositionsRestart, L"Nie ma więcej takich pozycji. Czy zacząć poszukiwanie od początku?",
     L"No more such positions. Restart search from beginning?", L"Більше таких позицій немає. Почати пошук з початку?"},
    {MovesMadeSoFar, L"Dotychczasowe ruchy", L"Moves made so far", L"Зроблені ходи"},
    {PositionSettingMode, L"Tryb ustawiania pozycji", L"Position setting mode", L"Режим встановлення позиції"},
    {PositionSettingHelp,
     L"Przeciągnij bierki poza szachownicę, aby je usunąć (albo kliknij je prawym przyciskiem).\n\n"
     L"Aby postawić bierkę, przeciągnij ją z prostokąta powyżej albo kliknij ją, a potem pole.\n\n"
     L"Każdą zmianę można cofnąć (Ctrl+Z) i przywrócić (Ctrl+Y).",
     L"Drag pieces off the board to remove them (or use the right mouse button).\n\n"
     L"To place a piece, drag it onto the board from the rectangle above, or click it and then the square.\n\n"
     L"Every change can be undone (Ctrl+Z) or redone (Ctrl+Y).",
     L"Перетягніть фігури за межі дошки, щоб прибрати їх (або скористайтеся правою кнопкою миші).\n\n"
     L"Щоб поставити фігуру, перетягніть її з прямокутника вгорі або клацніть її, а потім поле.\n\n"
     L"Кожну зміну можна скасувати (Ctrl+Z) або повторити (Ctrl+Y)."},
    {Initialization, L"Inicjalizacja... ", L"Initialization... ", L"Ініціалізація... "},
    {AnalysisPendingModify, L"Trwa analiza - zmiana pozycji nie jest możliwa",
     L"Analysis pending - position modification is not possible", L"Триває аналіз - зміна позиції неможлива"},
    {AnalysisPendingPaste, L"Trwa analiza - nie można zmienić pozycji",
     L"Analysis pending - position cannot be modified", L"Триває аналіз - позицію не можна змінити"},
    {StartPositionOperation,
     L"Operacja zostanie wykonana na pozycji wyjściowej problemu. Czy chcesz kontynuować?",
     L"Operation will be performed on a starting position of the problem. Do you want to continue?",
     L"Операцію буде виконано над початковою позицією задачі. Бажаєте продовжити?"},
    {SearchPendingStop, L"Trwa poszukiwanie mata. Czy chcesz je przerwać?",
     L"Search for mate pending. Do you want to stop this task?", L"Триває пошук мату. Бажаєте його зупинити?"},
    {LastProblemNew, L"To jest ostatni problem.\nCzy chcesz utworzyć nowy?",
     L"This is the last problem.\nDo you want to create a new one?", L"Це остання задача.\nБажаєте створити нову?"},
    {NoMoreMovesStipulation, L"Nie można wykonać więcej ruchów z powodu warunku #%d",
     L"No more moves can be made because of stipulation #%d", L"Більше ходів зробити не можна через умову #%d"},
    {InvalidPosition, L"Niepoprawna pozycja: ", L"Invalid position: ", L"Неправильна позиція: "},
    {BlackKingInCheck, L"Niepoprawna pozycja: czarny król nie może być szachowany w pozycji wyjściowej.",
     L"Invalid position: Black king cannot be checked in starting position.",
     L"Неправильна позиція: чорному королю не можна давати шах у початковій позиції."},
    {IllegalMove, L"Niedozwolony ruch", L"Illegal move", L"Неприпустимий хід"},
    {OperationFailed, L"Operacja nie powiodła się", L"Operation failed", L"Операція не вдалася"},
    {OperationFailedColon, L"Operacja nie powiodła się:\n", L"Operation failed:\n", L"Операція не вдалася:\n"},
    {PasteError, L"Błąd wklejania danych ze schowka", L"Error pasting data from clipboard",
     L"Помилка вставлення даних із буфера обміну"},
    {NotStartPosition, L"Bieżąca pozycja nie jest pozycją wyjściową problemu.\nCzy chcesz kontynuować?",
     L"Current position is not a starting position of the problem.\nDo you want to continue?",
     L"Поточна позиція не є початковою позицією задачі.\nБажаєте продовжити?"},
    {CastlingNote,
     L"Uwaga: program nie uwzględnia dodatkowych informacji o roszadzie ani biciu w przelocie (problemy są "
     L"rozwiązywane w standardowy sposób: wszystkie dostępne roszady są możliwe; bicie w przelocie nie jest "
     L"możliwe w pierwszym ruchu)",
     L"Note: Program does not consider additional information about castling or en passant (problems are solved "
     L"in a standard way: all available castlings are treated as possible; en passant is not possible in the "
     L"first move)",
     L"Увага: програма не враховує додаткову інформацію про рокіровку чи взяття на проході (задачі "
     L"розв'язуються стандартно: усі доступні рокіровки вважаються можливими; взяття на проході неможливе "
     L"першим ходом)"},
    {SolutionsSoFar, L"Dotychczas znalezione rozwiązania: ", L"Solutions found so far: ", L"Знайдені розв'язки: "},
    {NoSolution, L"brak rozwiązania", L"no solution", L"немає розв'язку"},
    {SearchStopped, L"Poszukiwanie przerwane", L"Search stopped", L"Пошук зупинено"},
    {SearchFailed, L"Poszukiwanie zakończone błędem: ", L"Search failed: ", L"Пошук завершився помилкою: "},
    {Solving, L"Szukanie mata...", L"Searching for mate...", L"Пошук мату..."},
    {NotDirectmate, L"To nie jest problem mata w n ruchach", L"This is not a mate in n problem",
     L"Це не задача на мат в n ходів"},
    {Stalemate, L"Pat", L"Stalemate", L"Пат"},
    {NoTray, L"Obszar powiadomień systemu nie jest dostępny", L"The system tray is not available",
     L"Область сповіщень системи недоступна"},
    {ErrorSaving, L"Błąd zapisu pliku", L"Error saving to file", L"Помилка збереження у файл"},
    {SecondInstanceNote,
     L"Uwaga:\nTo nie jest pierwsza uruchomiona kopia programu, więc pliki .lichess zostaną otwarte tylko do "
     L"odczytu.\n\nNależy też szczególnie uważać przy zapisie plików problemów (.cp) - choć kopie programu ostrzegają "
     L"i proponują synchronizację/ponowne wczytanie",
     L"Note:\nSince it is not the first running instance of the program, it will be opened in read-only mode for "
     L".lichess files.\n\nAlso particular care should be taken while saving problem files (.cp) - although program "
     L"instances warn and suggest sychronization/reload",
     L"Увага:\nЦе не перша запущена копія програми, тому файли .lichess буде відкрито лише для читання.\n\n"
     L"Також слід бути особливо уважним під час збереження файлів задач (.cp) - хоча копії програми попереджають "
     L"і пропонують синхронізацію/перезавантаження"},
    {SecondInstanceStatus, L"To nie jest pierwsza uruchomiona kopia programu",
     L"This is not the first running instance of the program", L"Це не перша запущена копія програми"},
    {MenuTrayRestore, L"Przywróć okno", L"Restore window", L"Відновити вікно"},
    {UnableToSetTrayIcon, L"Nie można umieścić ikony w obszarze powiadomień", L"Unable to Set Tray Icon",
     L"Не вдалося розмістити значок в області сповіщень"},
    {ImageNotRecognised, L"Obraz nie został poprawnie rozpoznany", L"Image was not recognized properly",
     L"Зображення не розпізнано належним чином"},
    {ImageTooLarge, L"Obraz jest zbyt duży (największy bok: 8192 piksele)",
     L"The image is too large (at most 8192 pixels a side)", L"Зображення завелике (найбільше 8192 пікселі по стороні)"},
    {NewInstance, L"Wyświetl pozycję w nowej kopii programu", L"Display position in new instance of program",
     L"Показати позицію в новій копії програми"},
    {ReadsDifferentlyAlone,
     L"Bieżąca pozycja traktowana niezależnie może być interpretowana inaczej niż pozycja oryginalna/wyjściowa "
     L"(kwestie roszady i/lub bicia w przelocie)\nCzy chcesz kontynuować?",
     L"Current position treated independently can be interpreted in another way than the original/starting "
     L"position (castling and/or en-passant issues)\nDo you want to continue?",
     L"Поточна позиція, розглянута окремо, може тлумачитися інакше, ніж оригінальна/початкова позиція "
     L"(питання рокіровки та/або взяття на проході)\nБажаєте продовжити?"},
    {SolvePause, L"Wstrzymaj", L"Pause", L"Призупинити"},
    {SolvePauseThread, L"Wstrzymaj wybrany wątek", L"Pause selected thread", L"Призупинити вибраний потік"},
    {SolveResume, L"Wznów", L"Resume", L"Відновити"},
    {SearchPaused, L"Poszukiwanie wstrzymane", L"Search paused", L"Пошук призупинено"},
    {RefutationsFound, L"Obrony: ", L"Refutations: ", L"Спростування: "},
    {MatesWhateverBlackDoes, L"Mat niezależnie od obrony czarnych", L"White mates whatever Black does",
     L"Мат за будь-якого захисту чорних"},
    {DefenceUndecided, L"Obrona nierozstrzygnięta", L"Defence undecided", L"Захист не визначено"},
    {NoPliesLeft, L"Brak ruchów do końca warunku", L"No moves left within the stipulation",
     L"Немає ходів до кінця умови"},
    {SolutionPending, L"Poszukiwanie rozwiązania bieżącego problemu trwa",
     L"Search for solution of the current problem is pending", L"Пошук розв'язку поточної задачі триває"},
    {RegressionTest, L"Test regresyjny", L"Regression test", L"Регресійний тест"},
    {QuickRegressionTest, L"Szybki test regresyjny", L"Quick regression test", L"Швидкий регресійний тест"},
    {RegressionQuestion,
     L"Testy regresyjne zwykle trwają długo (i zwykle wymagają sporo danych wstępnie obliczonych na dysku)\n\n"
     L"Wyniki testów zostaną zapisane w pliku RegressionTest.log\n\n"
     L"Czy rozwiązać także pozycje lustrzane (poza pozycjami z możliwością roszady)?",
     L"Regression tests are usually a time-consuming operation (moreover it usually requires quite many "
     L"precalculated/Nalimov data on disk)\n\nTest results will be written to file RegressionTest.log\n\n"
     L"Do you want also to solve all mirror positions (except for positions with castling possibilities) ?",
     L"Регресійні тести зазвичай тривають довго (і зазвичай потребують чимало попередньо обчислених даних на "
     L"диску)\n\nРезультати тестів буде записано у файл RegressionTest.log\n\n"
     L"Розв'язати також дзеркальні позиції (крім позицій з можливістю рокіровки)?"},
    {SolvingIsPending, L"Trwa rozwiązywanie.", L"Solving is pending.", L"Триває розв'язування."},
    {RegressionFinished, L"Test regresyjny zakończony", L"Regression test finished", L"Регресійний тест завершено"},
    {OptionsCaption, L"Opcje", L"Options", L"Параметри"},
    {MenuOptionsDialog, L"Opcje...", L"Options...", L"Параметри..."},
    {OptPrecalcRatio, L"Niepoprawna informacja w polu z ilością pamięci dla danych prekalkulowanych.",
     L"Improper value in field with memory ratio for precalculated data.",
     L"Неправильне значення в полі з коефіцієнтом пам’яті для попередньо обчислених даних."},
    {OptTempRatio, L"Niepoprawna informacja w polu z ilością pamięci dla rejestru tymczasowego.",
     L"Improper value in field with memory ratio for temporary data.",
     L"Невірне значення в полі з коефіцієнтом пам'яті для тимчасових даних."},
    {OptSchedulerLevels, L"Niepoprawna wartość ilości poziomów schedulera (min=0, max=",
     L"Invalid number of scheduler levels (min=0, max=", L"Недійсне значення для кількості рівнів планувальника (min=0, max ="},
    {OptOnlineLevels, L"Niepoprawna wartość ilości poziomów analizy pobierania rozwiązań z lichess.org (min=-1, max=",
     L"Invalid number of levels of analysis with solutions dowanloaded from lichess.org (min=-1, max=",
     L"Недійсне значення для кількості рівнів аналізу завантаження рішення з lichess.org (min=-1, max ="},
    {OptLevelsAdjusted, L"Improper value in multithreading levels option: value truncated/adjusted",
     L"Improper value in multithreading levels option: value truncated/adjusted",
     L"Improper value in multithreading levels option: value truncated/adjusted"},
    {OptTooManyThreads, L"Zbyt duża ilość wątków i/lub poziomów multithreadingu.",
     L"Too many threads and/or multithreading levels.", L"Забагато потоків і/або рівнів багатопоточності."},
    {OptManualControlNote,
     L"Ręczne sterowanie silnikiem (dostępne z menu kontekstowego w pasku postępu) powinno być używane bardzo "
     L"ostrożnie, w przeciwnym razie może skutkować opuszczeniem rozwiązań lub uzyskaniem rozwiązań omyłkowych.",
     L"Note that manual engine control (reachable from context menu in progress info area) should be used very "
     L"carefully, otherwise can result in skipping solutions or false positives.",
     L"Ручне керування двигуном (доступне з контекстного меню в області прогресу) слід використовувати дуже "
     L"обережно, інакше можна пропустити розв'язки або отримати хибні."},
    {OptAutoSave, L"Nieprawidłowe wartości dla opcji autozapisu danych", L"Invalid settings for auto save",
     L"Недійсні налаштування для автоматичного збереження"},
    {OptLogWithScheduler,
     L"Włączone jest pełne logowanie analizy. Zalecane jest wyłączenie schedulera dla czytelności/linearności zapisów w logu.",
     L"Full analysis logging is on. It is highly recommended to switch off scheduler for readability/linearity of log records.",
     L"Увімкнено повний журнал аналізу. Рекомендується вимкнути планувальник для читабельності/лінійності записів журналу."},
    {OptCustomSchedulerOff, L"Uwaga: Ponieważ SchedulerLevels=0, Custom scheduler nie będzie aktywny",
     L"Note: Due to SchedulerLevels=0, Custom scheduler will be off",
     L"Примітка: Оскільки SchedulerLevels=0, індивідуальний планувальник не буде активним"},
    {OptThreadsNotSaved, L"Uwaga: Zmiana w ustawieniach ilości wątków nie zostanie zapisana",
     L"Note that thread settings will not be saved", L"Зауважте, що налаштування потоку не будуть збережені"},
    {OptSaveSettings, L"&Zapamiętaj ustawienia", L"&Save settings", L"Збережіть налаштування"},
    {AboutMenu, L"&O programie", L"&About", L"&Про програму"},
    {AnalysisSettingsMenu, L"Ustawienia bieżącej analizy", L"Settings of current analysis", L"Налаштування поточного аналізу"},
    {AnalysisSettingsCaption, L"Main settings of current analysis", L"Main settings of current analysis",
     L"Main settings of current analysis"},
    {LoadTmpReg, L"Wczytaj dane tymczasowe z pliku...", L"Load temporary data from file...",
     L"Завантажити тимчасові дані з файлу..."},
    {SaveTmpReg, L"Zapisz dane tymczasowe do pliku...", L"Save temporary data to file...",
     L"Зберегти тимчасові дані у файл..."},
    {AnalysisIsPending, L"Trwa analiza.", L"Analysis is pending.", L"Триває аналіз."},
    {SaveTmpRegPending, L"Trwa analiza. Zatrzymaj ją lub wstrzymaj przed zapisem danych tymczasowych",
     L"Analysis pending. Stop it or pause it before trying to save temporary data",
     L"Триває аналіз. Зупиніть або призупиніть його перед збереженням тимчасових даних"},
    {FileExistsOverwrite, L"Plik już istnieje. Czy chcesz go nadpisać?", L"The file already exists. Do you want to overwrite it?",
     L"Файл уже існує. Перезаписати його?"},
    {LoadingFile, L"Wczytywanie pliku...", L"Loading file...", L"Завантаження файлу..."},
    {InvalidValue, L"Niepoprawna wartość", L"Invalid value", L"Недійсне значення"},
    {ExpectedMaxFileSize, L"Maksymalny rozmiar pliku:", L"Excpected max.file size:", L"Макс.розмір файлу:"},
    {CompressData, L"Kompresja danych", L"Compress data", L"Стиснення даних"},
}};

constexpr bool RowsInIdOrder() {
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        if (std::size_t(kTexts[i].m_eId) != i) return false;
    return true;
}
static_assert(RowsInIdOrder(), "text rows must follow the order of TText");

}  // namespace

const std::array<TTextRow, std::size_t(TText::Count)>& TextTable() noexcept { return kTexts; }

std::wstring Text(TText eId, int nLanguage) {
    const TTextRow& row = kTexts[std::size_t(eId)];
    return SelectLangText(nLanguage, row.m_sPolish, row.m_sEnglish, row.m_sUkrainian);
}

std::wstring Text(TText eId) { return Text(eId, GetLanguageIndex()); }

}  // namespace tarnwick::ui
