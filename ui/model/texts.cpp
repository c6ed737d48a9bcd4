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
    {MenuView, L"&Widok", L"&View", L"&Вигляд"},
    {MenuOptions, L"Op&cje", L"O&ptions", L"О&пції"},
    {MenuLanguage, L"&Language/Język/Mова", L"&Language/Język/Mова", L"&Language/Język/Mова"},
    {KindMate, L"Dwu-, trzy-/wielochodówka", L"Two-,Three-/Moremover", L"Дво-, три-/багатоходівка"},
    {KindSelfmate, L"Samomat", L"Selfmate", L"Обернений мат"},
    {MenuPriority, L"Priory&tet", L"Priori&ty", L"Пріори&тет"},
    {PriorityHigh, L"&Wysoki", L"&High", L"&Високий"},
    {PriorityAboveNormal, L"&Powyżej normalnego", L"&Above normal", L"В&ище звичайного"},
    {PriorityNormal, L"&Normalny", L"&Normal", L"&Звичайний"},
    {PriorityBelowNormal, L"Poniże&j normalnego (zalecany)", L"&Below normal (recommended)", L"Ни&жче звичайного (рекомендовано)"},
    {PriorityLow, L"N&iski", L"&Low", L"&Низький"},
    {FileOpenDefault, L"Otwórz domyślny plik (myChessProblems.cp)", L"Open default file (myChessProblems.cp)",
     L"Відкрити типовий файл (myChessProblems.cp)"},
    {ClearTmpRegMenu, L"Wyczyść rejestr tymczasowy bieżącego problemu", L"Clear temporary register of current problem",
     L"Очистити тимчасовий реєстр поточної задачі"},
    {ClearTmpRegPending, L"Trwa analiza. Czy na pewno usunąć dane tymczasowe z pamięci?",
     L"Analysis pending. Are you sure you want to delete temporary data from memory?",
     L"Триває аналіз. Ви впевнені, що хочете видалити тимчасові дані з пам'яті?"},
    {PositionIdMenu, L"Pokaż i&d bieżącej pozycji i skopiuj go do schowka",
     L"Display &id of current position and copy it to clipboard", L"Показати &id поточної позиції та скопіювати його"},
    {PositionIdAsFileName, L"\n Id (jako unikalna nazwa pliku): ", L"\n Id (as a unique file name): ",
     L"\n Id (as a unique file name): "},
    {PositionIdFen, L"\n FEN code: ", L"\n FEN code: ", L"\n FEN code: "},
    {CopyVariantsShort, L"Kopiuj warianty - skrócona notacja", L"Copy variants - short notation",
     L"Копіювати варіанти - скорочена нотація"},
    {CopyVariantsFull, L"Kopiuj warianty - pełna notacja", L"Copy variants - full notation",
     L"Копіювати варіанти - повна нотація"},
    {IncludeCommentsQuestion, L"Czy dołączyć komentarze?", L"Do you want to include comments?",
     L"Бажаєте включити коментарі?"},
    {MateDoubtfulMenu, L"Czy mat jest wątpliwy?", L"Is mate doubtful?", L"Чи мат сумнівний?"},
    {ThreadsHelpMenu, L"&Wątki...", L"&Threads...", L"По&токи..."},
    {MainVariantRunMenu, L"Rozwiąż i pokaż cały &wariant główny", L"Solve and show whole main &variant",
     L"Розв'язати й показати весь головний &варіант"},
    {CommentLastMoveMenu, L"Dodaj/edytuj &komentarz do ostatniego ruchu", L"Add/edit &comment to last move",
     L"Додати/змінити &коментар до останнього ходу"},
    {EnlargePanelMenu, L"&Powiększ/zmniejsz obszar informacji o postępie", L"&Enlarge/minimize progress information area",
     L"&Збільшити/зменшити область інформації про перебіг"},
    {CopyRowPositionMenu, L"Kopiuj pozycję do schowka", L"Copy position to clipboard", L"Копіювати позицію в буфер обміну"},
    {CopyRowFenMenu, L"Kopiuj FEN pozycji do schowka", L"Copy FEN of the position to clipboard",
     L"Копіювати FEN позиції в буфер обміну"},
    {NewProblemNoStipulationMenu, L"&Bonus dla trzecioklasistów :)", L"&Bonus dla trzecioklasistów :)",
     L"&Bonus dla trzecioklasistów :)"},
    {FenUnavailable, L"Kod FEN jest niedostępny", L"FEN code is unavailable", L"Код FEN недоступний"},
    {ThreadsHelpText,
     L"Kliknij u dołu przycisku z ikoną wątków, aby zmniejszyć liczbę wątków silnika, lub u góry, aby ją "
     L"zwiększyć.\n\nW oknie Opcje można zmienić także liczbę poziomów wielowątkowości (domyślnie równolegle "
     L"analizowane są tylko różne możliwości pierwszego ruchu, chyba że procesor ma co najmniej 6 rdzeni - wtedy "
     L"domyślnie wybierane są dwa poziomy wielowątkowości). Liczba wątków dotyczy analizy pierwszego ruchu; "
     L"priorytet procesu zmienia menu Priorytet.",
     L"Click the button with the thread icon at its bottom to decrease number of engine threads or at its top in "
     L"order to increase number of engine threads.\n\nOpen Options dialog box to be able to change also number of "
     L"levels of multithreading (by default only various possibilities of the first move are analyzed in parallel, "
     L"unless your processor has at least 6 cores - in such case two levels of multithreading are selected by "
     L"default)",
     L"Клацніть кнопку зі значком потоків унизу, щоб зменшити кількість потоків рушія, або вгорі, щоб її "
     L"збільшити.\n\nУ вікні Опції можна змінити також кількість рівнів багатопотоковості (типово паралельно "
     L"аналізуються лише різні можливості першого ходу, якщо процесор не має щонайменше 6 ядер - тоді типово "
     L"вибираються два рівні багатопотоковості)"},
    {OpenLinkMenu, L"Otwórz stronę w domyślnej przeglądarce", L"Open page in default browser",
     L"Відкрити сторінку в типовому браузері"},
    {CopyLinkMenu, L"Kopiuj adres do schowka", L"Copy address to clipboard", L"Копіювати адресу"},
    {EditDescriptionMenu, L"Edytuj opis problemu...", L"Edit problem description...", L"Редагувати опис задачі..."},
    {FileNew, L"&Nowy plik", L"&New file", L"&Новий файл"},
    {FileOpen, L"Otwórz...", L"Open...", L"Відкрити..."},
    {FileOpenSample, L"Otwórz przykładowe problemy", L"Open sample problems", L"Відкрити приклади задач"},
    {FileSave, L"Zapisz", L"Save", L"Зберегти"},
    {FileSaveAs, L"Zapisz jako...", L"Save as...", L"Зберегти як..."},
    {FileAppendProblems, L"&Dołącz problemy z innego pliku .cp...", L"&Append problems from another .cp file...",
     L"&Додати задачі з іншого файлу .cp..."},
    {FileRemoveProblems, L"&Usuń problemy, które są w innym pliku .cp...",
     L"&Remove problems that are present in another .cp file...", L"&Видалити задачі, наявні в іншому файлі .cp..."},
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
    {FindInProblemDatabase, L"Znajdź pozycję w bazie PDB (w domyślnej przeglądarce)", L"Find position in PDB database (in default browser)", L"Знайти позицію в базі PDB (у браузері за замовчуванням)"},
    {FindInOtherProblemDatabase, L"Znajdź pozycję w bazie Yacpdb (w domyślnej przeglądarce)",
     L"Find position in Yacpdb database (in default browser)", L"Знайти позицію в базі Yacpdb (у браузері за замовчуванням)"},
    {AddTag, L"Dodaj tag do problemu...", L"Add tag to the problem...", L"Додати тег до проблеми..."},
    {RemoveTag, L"Usuń tag z bieżącego problemu...", L"Remove tag from current problem...", L"Видалити тег з поточної проблеми..."},
    {AppendTags, L"Dołącz zestaw tagów z innego pliku .cp...", L"Append set of tags from other .cp file...", L"Додати набір тегів з іншого файлу .cp..."},
    {CheckFens, L"Sprawdź, czy kody FEN z wybranego pliku (dowolny format tekstowy) są w bieżącym pliku...", L"Check if FEN codes from selected file (any text format) exist in the current file...", L"Перевірити, чи коди FEN з вибраного файлу (будь-який текстовий формат) є в поточному файлі..."},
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
    {LanguagePolish, L"&Polski", L"&Polski", L"&Polski"},
    {LanguageEnglish, L"&English", L"&English", L"&English"},
    {LanguageUkrainian, L"Українськ&а", L"Українськ&а", L"Українськ&а"},
    {OpenReadmeMenu, L"Otwórz &readme.txt", L"&Open readme.txt", L"&Відкрити readme.txt"},
    {OpenManualMenu, L"Otwórz podręcz&nik (szybki start)", L"Open &manual (quick start)",
     L"Відкрити посіб&ник (швидкий старт)"},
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
    {StipulationToolUnavailable,
     L"Narzędzie do zmiany warunku (długości analizy) jest obecnie niedostępne.\n\nPrzełącz na tryb ustawiania pozycji "
     L"(narzędzie 'ręka' w prawym dolnym rogu szachownicy - jest dostępne, gdy nie trwa analiza pozycji)",
     L"Tool to change stipulation (length of analysis) is currently unavailable.\n\nSwitch to position setting mode "
     L"(tool 'hand' in right bottom of chessboard - it is available when position analysis is not pending)",
     L"Інструмент зміни умови (довжини аналізу) зараз недоступний.\n\nПерейдіть у режим встановлення позиції "
     L"(інструмент 'рука' у правому нижньому куті шахівниці - він доступний, коли аналіз позиції не триває)"},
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
    {SideToMoveNote,
     L"Uwaga: program nie uwzględnia strony na posunięciu podanej w FEN (w problemach ruch mają białe: wklejona "
     L"pozycja została przyjęta z ruchem białych)",
     L"Note: Program does not consider the side to move given in FEN (problems are White to move: the pasted "
     L"position is taken with White to move)",
     L"Увага: програма не враховує сторону, що ходить, указану у FEN (у задачах хід білих: вставлену позицію "
     L"прийнято з ходом білих)"},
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
    {SecondInstanceStatus, L"UWAGA: To nie jest pierwsza uruchomiona kopia programu.",
     L"WARNING: This is not the first instance of the program running.", L"УВАГА: Це не перша запущена копія програми."},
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
    {RefutationsFound, L"Mat w zadanej liczbie posunięć odparty przez: ", L"Mate in the requested stipulation was refuted with: ",
     L"Мат у заданій кількості ходів спростовано ходом: "},
    {MatesWhateverBlackDoes, L"Nie znaleziono obrony przed matem. Najlepiej wygląda: ",
     L"Not found any defence against mate. The best looks: ", L"Не знайдено захисту від мату. Найкраще виглядає: "},
    {OnlyReply, L"Jedyna odpowiedź: ", L"The only reply: ", L"Єдина відповідь: "},
    {EquivalentMoves, L"\nRównoważne posunięcia: ", L"\nEquivalent moves: ", L"\nРівноцінні ходи: "},
    {DefenceUndecided, L"Obrona nierozstrzygnięta", L"Defence undecided", L"Захист не визначено"},
    {NoPliesLeft, L"Brak ruchów do końca warunku", L"No moves left within the stipulation",
     L"Немає ходів до кінця умови"},
    {SolutionPending, L"Poszukiwanie rozwiązania bieżącego problemu trwa",
     L"Search for solution of the current problem is pending", L"Пошук розв'язку поточної задачі триває"},
    {ToolUnavailableWhileSolving, L"Narzędzie jest niedostępne, gdy program analizuje pozycję",
     L"The tool is unavailable when engine is analysing a position", L"Інструмент недоступний, коли програма аналізує позицію"},
    {EditCurrentPositionQuestion,
     L"Czy na pewno chcesz zacząć edytować bieżącą pozycję?\n(wszystkie dotychczasowe ruchy zostaną w takim przypadku utracone)",
     L"Do you really want to start editting current position?\n(all the moves made so far will be lost in such case)",
     L"Ви справді хочете почати редагувати поточну позицію?\n(усі зроблені досі ходи буде в такому разі втрачено)"},
    {NoTextInClipboard, L"Brak danych tekstowych w schowku", L"No text data in clipboard", L"У буфері обміну немає текстових даних"},
    {RemovingTemporaryData, L"Usuwanie danych tymczasowych z pamięci...", L"Removing temporary data from memory...",
     L"Видалення тимчасових даних з пам'яті..."},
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
    {OptThreadsNotSaved,
     L"Uwaga: liczba wątków nie zostanie zapisana (plik ustawień jej nie przechowuje): każdy start bierze ją z komputera, "
     L"jeden wątek na rdzeń fizyczny, a na komputerze z 8 lub więcej rdzeniami ich pierwiastek kwadratowy, co najmniej 4, "
     L"na dwóch poziomach. Pozostałe ustawienia zostały zapisane.",
     L"Note that the thread count will not be saved (the options file does not keep it): each start takes it from the "
     L"machine, one thread per physical core, or on a machine of 8 cores or more their square root, at least 4, over two "
     L"levels. The other settings were saved.",
     L"Зауважте, що кількість потоків не буде збережена (файл налаштувань її не зберігає): кожен запуск бере її з "
     L"комп'ютера, один потік на фізичне ядро, а на комп'ютері з 8 або більше ядрами їх квадратний корінь, щонайменше 4, "
     L"на двох рівнях. Інші налаштування збережено."},
    {OptSaveFailed, L"Nie udało się zapisać ustawień w pliku options.ini: ustawienia obowiązują do zamknięcia programu.",
     L"The settings could not be saved to options.ini: they hold until the program is closed.",
     L"Не вдалося зберегти налаштування у файлі options.ini: вони діють до закриття програми."},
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
    {SolveBruteForce, L"Rozwiąż metodą brute force (gdy nie oczekuje się rozwiązania)", L"Solve in brute force (when expected no solution)",
     L"Розв'язати методом brute force (коли розв'язок не очікується)"},
    {SolveHybridBruteForce, L"Rozwiąż hybrydowo brute force (gdy oczekuje się 1 rozwiązania)",
     L"Solve in hybrid brute force (when 1 solution expected)", L"Розв'язати гібридним brute force (коли очікується 1 розв'язок)"},
    // These two questions exist in English only.
    {BruteForceQuestion, L"Brute force run is a run without any heuristics and with many settings overridden for optimized search to exclude existence of any solutions.\n\nDo you want to continue?", L"Brute force run is a run without any heuristics and with many settings overridden for optimized search to exclude existence of any solutions.\n\nDo you want to continue?", L"Brute force run is a run without any heuristics and with many settings overridden for optimized search to exclude existence of any solutions.\n\nDo you want to continue?"},
    {HybridBruteForceQuestion, L"Hybrid brute force run consists of two phases:\n* a standard run with heuristics to find one solution\n* a brute force run to make sure that no other solutions exist.\n\nNote that in the second phase (brute force run) many settings are overridden (number of threads, scheduler, MTL, safe mode, LFQM depth).\n\n* Select 'Yes' to proceed with standard heuristics for the first stage\n* Select 'No' to display heuristics selection window (for the first stage of hybrid brute force)", L"Hybrid brute force run consists of two phases:\n* a standard run with heuristics to find one solution\n* a brute force run to make sure that no other solutions exist.\n\nNote that in the second phase (brute force run) many settings are overridden (number of threads, scheduler, MTL, safe mode, LFQM depth).\n\n* Select 'Yes' to proceed with standard heuristics for the first stage\n* Select 'No' to display heuristics selection window (for the first stage of hybrid brute force)", L"Hybrid brute force run consists of two phases:\n* a standard run with heuristics to find one solution\n* a brute force run to make sure that no other solutions exist.\n\nNote that in the second phase (brute force run) many settings are overridden (number of threads, scheduler, MTL, safe mode, LFQM depth).\n\n* Select 'Yes' to proceed with standard heuristics for the first stage\n* Select 'No' to display heuristics selection window (for the first stage of hybrid brute force)"},
    {VerifyTableMenu, L"Sprawdź poprawność wygenerowanych danych prekalkulowanych (Nalimov) dla tego typu pozycji",
     L"Verify correctness of generated precalculated data (Nalimov) for this position type",
     L"Перевірити правильність згенерованих попередньо розрахованих даних (Nalimov) для цього типу позиції"},
    {VerifyPartialTableMenu, L"Sprawdź poprawność częściowo wygenerowanych danych prekalkulowanych dla tego typu pozycji",
     L"Verify correctness of partially generated precalculated data for this position type",
     L"Перевірити правильність частково згенерованих попередньо розрахованих даних для цього типу позиції"},
    {TablesOnDiskMenu, L"Sprawdź pliki danych prekalkulowanych (rejestr globalny) na dysku",
     L"Verify files of precalulcated data (global register) on disk",
     L"Перевірити файли попередньо розрахованих даних (глобальний реєстр) на диску"},
    {TablesOnDiskResumeMenu, L"Sprawdź pliki danych prekalkulowanych na dysku - wznów od bieżącego typu pozycji",
     L"Verify files of precalulcated data on disk - resume from cur.pos.type",
     L"Перевірити файли попередньо розрахованих даних на диску - продовжити з поточного типу позиції"},
    {GenerateTablesMenu, L"&Prekalkuluj dane (Nalimov) dla tego typu pozycji",
     L"&Precalculate data (Nalimov tablebases) for this position type",
     L"Попередньо ро&зрахувати дані (Nalimov) для цього типу позиції"},
    {NoTablesOfType, L"Brak informacji o pozycjach tego typu", L"No information about positions of this type",
     L"Інформації про цей вид позиції немає"},
    // English in every language.
    {RepairQuestion, L"Should program try to fix data, in case an error is encountered?\n\nNote: select CANCEL to ask later",
     L"Should program try to fix data, in case an error is encountered?\n\nNote: select CANCEL to ask later",
     L"Should program try to fix data, in case an error is encountered?\n\nNote: select CANCEL to ask later"},
    {TryFixQuestion, L"Error encountered. Try fix?", L"Error encountered. Try fix?", L"Error encountered. Try fix?"},
    {SecondPassQuestion, L"Unempty log file %ls already exists\nApply second-pass fixes to data?",
     L"Unempty log file %ls already exists\nApply second-pass fixes to data?",
     L"Unempty log file %ls already exists\nApply second-pass fixes to data?"},
    {CheckFailedReason, L"Check failed because of the following reason:\n", L"Check failed because of the following reason:\n",
     L"Check failed because of the following reason:\n"},
    {Cancelled, L"Cancelled", L"Cancelled", L"Cancelled"},
    {VerificationComplete, L"Complete (%llu fault(s) found, %llu fixable, %llu fixed)",
     L"Complete (%llu fault(s) found, %llu fixable, %llu fixed)", L"Complete (%llu fault(s) found, %llu fixable, %llu fixed)"},
    {TablesVerifyQuestion,
     L"Czy sprawdzić poprawność danych?\n\n(znacznie spowolni to działanie - w razie wykrycia błędów powstaną logi błędów)",
     L"Should correctness of data be verified?\n\n(it would slow down significantly - in case of error detection, error logs will be created)",
     L"Чи перевіряти правильність даних?\n\n(це значно сповільнить роботу - у разі виявлення помилок буде створено журнали помилок)"},
    {MaxMatePartial, L"Max. mate in the partially generated file is #", L"Max. mate in the partially generated file is #",
     L"Max. mate in the partially generated file is #"},
    {GenerationDone, L"Dane prekalkulowane gotowe: ", L"Precalculated data ready: ", L"Попередньо розраховані дані готові: "},
    {GenerationFailed, L"Nie utworzono danych prekalkulowanych: ", L"Precalculated data not made: ",
     L"Попередньо розраховані дані не створено: "},
    {TableJobRunning, L"Trwa praca z danymi prekalkulowanymi...", L"Working on precalculated data...",
     L"Триває робота з попередньо розрахованими даними..."},
    {FindMenu, L"Znajdź problem...", L"Find problem...", L"Знайти задачу..."},
    {FindNextMenu, L"Znajdź następny", L"Find next", L"Знайти наступний"},
    {FindPreviousMenu, L"Znajdź poprzedni", L"Find previous", L"Знайти попередній"},
    {FindSimilarMenu, L"Znajdź podobne pozycje", L"Find similar positions", L"Знайти схожі позиції"},
    {FindCaption, L"Znajdź", L"Find", L"Знайти"},
    {HeuristicSearchQuestion, L"Wybrane są heurystyki - poszukiwanie może być czasochłonne. Czy kontynuować?",
     L"Search by heuristics is selected - such search may be time-consuming. Do you want to continue?",
     L"Вибрано пошук за евристичними методами - такий пошук може зайняти багато часу. Ви хочете продовжити?"},
    {SolveWithHeuristicsMenu, L"Wybierz &heurystyki i znajdź rozwiązanie", L"Select &heuristics and find solution",
     L"Вибрати &евристики і знайти розв'язок"},
    {SolveAllWithHeuristicsMenu, L"Wybierz heurystyki i znajdź wszystkie rozwią&zania",
     L"Select &heuristics and find all solutions", L"Вибрати евристики і знайти всі ро&зв'язки"},
    {HeuristicsCaption, L"Heurystyki", L"Heuristics", L"Евристики"},
    {SortIndicationsMenu, L"Wskazówki &sortowania...", L"Sort &indications...", L"Вказівки &сортування..."},
    {SkipMoveMenu, L"Pomiń analizę bieżącego ruchu i przejdź do &następnego",
     L"Skip analysis of current move and go to the &next one", L"Пропустити аналіз поточного ходу і перейти до &наступного"},
    {SwapWithNextMenu, L"Zamień kolejność analizy z następnym ruchem", L"Swap order of analysis with the next move",
     L"Поміняти порядок аналізу з наступним ходом"},
    {MoveToEndMenu, L"Przesuń bieżący ruch na koniec analizy", L"Shift current move to be analyzed as the last one",
     L"Перемістити поточний хід в кінець аналізу"},
    {SkipToNextMenu, L"Przejdź do analizy następnego ruchu", L"Skip to analysis of next move",
     L"Перейти до аналізу наступного ходу"},
    {SkipFiveMovesMenu, L"Pomiń 5 ruchów analizy", L"Skip 5 moves of analysis", L"Пропустити 5 ходів аналізу"},
    {GoToMoveMenu, L"Przejdź do...", L"Skip to...", L"Перейти до..."},
    {EnterMoveCaption, L"Wprowadź ruch", L"Enter move", L"Введіть хід"},
    {TableStatusMenu, L"Pokaż bieżący stan globalnego rejestru (dane prekalkulowane w pamięci)",
     L"Display current status of global register (precalculated data in memory)",
     L"Показати поточний стан глобального реєстру (попередньо обчислені дані в пам'яті)"},
    {VariantMenuWord, L"Wariant ", L"Variant ", L"Варіант "},
    {VariantMenuEtc, L" itd.", L" e.t.c.", L" і т.д."},
    {BranchMarkerTip, L"Kliknij prawym przyciskiem, aby wyświetlić menu z wariantami/rozgałęzieniami",
     L"Right click to display context menu with variants/branches",
     L"Клацніть правою кнопкою, щоб відкрити меню з варіантами/розгалуженнями"},
    {MoveCellTip,
     L"Prawy przycisk myszy: dodaj komentarz do ruchu (tylko gdy ruch należy już do wariantu). Lewy przycisk myszy: "
     L"wykonaj ten ruch na szachownicy.",
     L"Press the right mouse button to add a comment to the move (available only if the move is already a part of a "
     L"variant). Press the left mouse button to make this move on the chessboard.",
     L"Права кнопка миші: додати коментар до ходу (лише якщо хід уже належить до варіанта). Ліва кнопка миші: "
     L"зробити цей хід на шахівниці."},
    {CommentMoveMenu, L"Dodaj/edytuj komentarz do tego ruchu", L"Add/edit comment to this move",
     L"Додати/змінити коментар до цього ходу"},
    {CommentsOnlyInVariants, L"Możliwe jest dodawanie komentarzy tylko do ruchów będących częścią wariantu.",
     L"You can add comments only to moves that belong to a variant",
     L"Ви можете додавати коментарі лише до ходів, які належать до варіанта"},
    {MainVariantMarkTip, L"Oznacz jako wariant główny (prawy klawisz: menu kontekstowe)",
     L"Mark as main variant (right click: display context menu)",
     L"Позначити як основний варіант (права кнопка: контекстне меню)"},
    {SaveAsMainVariantMenu, L"Zapisz jako wariant główny", L"Save as main variant",
     L"Зберегти як основний варіант"},
    {ShowMainVariantMenu, L"Pokaż wariant główny", L"Show main variant", L"Показати основний варіант"},
    {SaveVariantAsMenu, L"Zapisz wariant jako...", L"Save variant as...", L"Зберегти варіант як..."},
    {ShowVariantMenu, L"Pokaż wariant...", L"Show variant...", L"Показати варіант..."},
    {RemoveVariantMenu, L"Usuń wariant...", L"Remove variant...", L"Видалити варіант..."},
    {RenameVariantMenu, L"Zmień nazwę tego wariantu...", L"Rename this variant...", L"Перейменувати цей варіант..."},
    {AnimateMainVariantMenu, L"Animuj wariant główny (ruch po ruchu)", L"Animate main variant (move by move)",
     L"Анімувати основний варіант (хід за ходом)"},
    {AnimateVariantMenu, L"Animuj wariant...", L"Animate variant...", L"Анімувати варіант..."},
    {StopAnimatingVariantMenu, L"Zatrzymaj animację wariantu", L"Stop animating variant", L"Зупинити анімацію варіанта"},
    {OnlyReplyNotDefence, L"Jedyna odpowiedź (nie jest obroną przed matem) : ",
     L"The only reply (not a defence against mate) : ", L"Єдина відповідь (не захист від мату) : "},
    {OnlyShortMateReplyNotDefence, L"Jedyna odpowiedź zapobiegająca szybkiemu matowi (nie jest obroną przed matem) : ",
     L"The only reply that prevents short mate (not a defence against mate) : ",
     L"Єдина відповідь, що запобігає швидкому мату (не захист від мату) : "},
    {OnlyShortMateReply, L"Jedyna odpowiedź zapobiegająca szybkiemu matowi: ", L"The only reply that prevents short mate: ",
     L"Єдина відповідь, що запобігає швидкому мату: "},
    {DefenceMayBeIncorrect,
     L"Brak danych w rejestrze tymczasowym.\n\nPrzedstawiona obrona czarnych może być nieprawidłowa.",
     L"No data in temporary register.\n\nDefence by black that will be presented may be incorrect.",
     L"Немає даних у тимчасовому реєстрі.\n\nПредставлений захист чорних може бути неправильним."},
    {StoppedByUser, L" (przerwane przez użytkownika)", L" (stopped by user)", L" (зупинено користувачем)"},
    {AnalysisStoppedByUser, L"Analiza przerwana przez użytkownika", L"Analysis stopped by user", L"Аналіз зупинено користувачем"},
    {NoValidMoveFound, L"Nie znaleziono prawidłowego posunięcia", L"No valid move found", L"Не знайдено допустимого ходу"},
    // The engine's own question, in English in every language.
    {EngineWantsThreads, L"Engine wants to force a different number of threads (%d). Do you accept it?",
     L"Engine wants to force a different number of threads (%d). Do you accept it?",
     L"Engine wants to force a different number of threads (%d). Do you accept it?"},
    {RemainingMovesTip, L"Zaznacz, aby wyświetlać pozostałą ilość ruchów",
     L"Check this box to display remaining number of moves (instead of ordinal numbering)",
     L"Позначте, щоб показувати кількість ходів, що залишилися (замість порядкової нумерації)"},
    // The running search's clock and node count on the progress panel.
    {PanelSeconds, L"s", L"s", L"с"},
    {PanelNodes, L"węzłów", L"nodes", L"вузлів"},
    {LanguageDuringRegression, L"Nie można zmienić języka w trakcie testu regresyjnego.",
     L"Language cannot be changed during regression test.", L"Мову не можна змінити під час регресійного тесту."},
    {SaveTmpRegDefaultMenu, L"Zapisz rejestr tymczasowy bieżącego problemu", L"Save temporary register of current problem",
     L"Зберегти тимчасовий реєстр поточної задачі"},
    {LoadTmpRegDefaultMenu, L"Wczytaj rejestr tymczasowy bieżącego problemu z domyślnego pliku",
     L"Read temporary register of current problem from default file",
     L"Прочитати тимчасовий реєстр поточної задачі з типового файлу"},
    {StipulationPlus10, L"Zwiększ ilość ruchów (#n) o 10\tPrawy klawisz na strzałce w górę",
     L"Increase stipulation (#n) by 10\tRight click arrow up", L"Збільшити кількість ходів (#n) на 10\tПравий клік на стрілці вгору"},
    {StipulationMinus10, L"Zmniejsz ilość ruchów (#n) o 10\tPrawy klawisz na strzałce w dół",
     L"Decrease stipulation (#n) by 10\tRight click arrow down", L"Зменшити кількість ходів (#n) на 10\tПравий клік на стрілці вниз"},
    {SelectProblemNumberMenu, L"Wybierz numer problemu...", L"Select problem number...", L"Вибрати номер задачі..."},
    {SelectProblemFromListMenu, L"Wybierz problem z listy...", L"Select problem from list...", L"Вибрати задачу зі списку..."},
    {AffinityMenu, L"Przypisanie do proc&esorów", L"Processor &affinity", L"Прив'язка до &процесорів"},
    {ScalingWarning,
     L"Wygląda na to, że włączone jest niestandardowe skalowanie ekranu (niestandardowe powiększenie wyświetlanych "
     L"elementów na stosunkowo małych monitorach o dużej rozdzielczości, aby były lepiej widoczne).\n\nNiestandardowe "
     L"skalowanie może czasem powodować problemy z wyświetlaniem w tym programie. Jeśli takie problemy wystąpią, zalecane "
     L"jest przełączenie na skalowanie standardowe lub wyłączenie skalowania (zmniejszenie do 100%) w ustawieniach "
     L"ekranu.\n\nWybierz 'Nie', aby ten komunikat nie był więcej wyświetlany.",
     L"It looks like non-standard display scaling is on (it is a non-standard enlargement of displayed elements on "
     L"relatively small monitors with high resolution to make them more visible).\n\nNon-standard scaling can "
     L"occasionally cause display problems in this program. If you experience such problems, it is recommended to "
     L"switch to standard scaling or set scaling off (reduce to 100%) in display settings.\n\nSelect 'No' to prevent "
     L"displaying this message again.",
     L"Схоже, увімкнено нестандартне масштабування екрана (нестандартне збільшення елементів на відносно малих "
     L"моніторах з високою роздільністю, щоб їх було краще видно).\n\nНестандартне масштабування іноді може "
     L"спричиняти проблеми з відображенням у цій програмі. Якщо вони виникнуть, рекомендується перейти на стандартне "
     L"масштабування або вимкнути його (зменшити до 100%) у налаштуваннях екрана.\n\nВиберіть 'Ні', щоб це "
     L"повідомлення більше не показувалося."},
    {ProblemsInThisFile, L"Liczba problemów szachowych w tym pliku: ", L"Number of chess problems in this file: ",
     L"Кількість шахових задач у цьому файлі: "},
    {NoMateInPosition, L"Brak mata w tej pozycji", L"No mate in this position", L"Немає мату в цій позиції"},
    {MateInCurrentPosition, L"#%d w bieżącej pozycji", L"#%d in current position", L"#%d у поточній позиції"},
    {TempRegMateInPosition, L"Rejestr tymcz.: #%d (lub mniej) w bieżącej pozycji",
     L"Temp.reg.: #%d (or less) in the current position", L"Тимч. реєстр: #%d (або менше) у поточній позиції"},
    {TempRegNoMateInPosition, L"Rejestr tymcz.: brak mata w bieżącej pozycji przy zadanym warunku (#%d)",
     L"Temp.reg.: no mate in the current position with the given stipulaton (#%d)",
     L"Тимч. реєстр: немає мату в поточній позиції за заданою умовою (#%d)"},
    {MirrorCastlingNote, L"Uwaga: w pozycji lustrzanej zmieniły się możliwości roszady",
     L"Note: in the mirror position possibilities of castling are changed",
     L"Увага: у дзеркальній позиції змінилися можливості рокірування"},
    {VariantsNotMirrored, L"Niektóre warianty tej pozycji nie zostały poprawnie odwrócone (roszada)",
     L"Some variants that position contains were not rotated properly (castling)",
     L"Деякі варіанти цієї позиції не було правильно віддзеркалено (рокірування)"},
    {MenuHelp, L"Po&moc", L"&Help", L"&Довідка"},
    {MenuVariant, L"War&ianty", L"Var&iant", L"Вар&іант"},
    {AffinityChangedOutside, L"Ustawienia zostały zmienione poza programem.\nPonów próbę zmiany ustawień.",
     L"Settings were changed outside the program.\nRetry the attempt to change settings.",
     L"Налаштування було змінено поза програмою.\nПовторіть спробу змінити налаштування."},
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

std::wstring RegressionCountsText(int nPassed, int nFailed, int nNotSolved, int nNotChecked, int nNotRun, int nLanguage) {
    const auto n = [](int i) { return std::to_wstring(i); };
    const auto L = [nLanguage](const std::wstring& sPolish, const std::wstring& sEnglish, const std::wstring& sUkrainian) {
        return SelectLangText(nLanguage, sPolish, sEnglish, sUkrainian);
    };
    std::wstring s = L(L"zaliczone: " + n(nPassed) + L", niezaliczone: " + n(nFailed),
                       n(nPassed) + L" passed, " + n(nFailed) + L" failed",
                       L"пройдено: " + n(nPassed) + L", не пройдено: " + n(nFailed));
    if (nNotSolved > 0)
        s += L(L", nierozwiązane: " + n(nNotSolved), L", " + n(nNotSolved) + L" not solved",
               L", не розв'язано: " + n(nNotSolved));
    if (nNotChecked > 0)
        s += L(L", bez oczekiwanego wyniku: " + n(nNotChecked), L", " + n(nNotChecked) + L" without an expected result",
               L", без очікуваного результату: " + n(nNotChecked));
    // Passes a stop left out, as the command line's regress counts its problems not run.
    if (nNotRun > 0)
        s += L(L", nieuruchomione: " + n(nNotRun), L", " + n(nNotRun) + L" not run", L", не запущено: " + n(nNotRun));
    return s;
}

}  // namespace tarnwick::ui
