#include "ui/model/tooltips.h"

namespace tarnwick::ui {
namespace {

using enum TTip;

constexpr std::array<TTipRow, std::size_t(Count)> kTips{{
    {Stipulation, L"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość ruchów (w trybie ustawiania pozycji)",
     L"Click at the top/bottom to increase/decrease number of moves (stipulation) in pos.setting mode",
     L"Клацніть угорі/внизу, щоб збільшити/зменшити кількість ходів (умову) в режимі встановлення позиції"},
    {TakeBack, L"Cofnij ostatni ruch (prawy klawisz: kilka ruchów)", L"Move back (right click: move back a few moves)",
     L"Хід назад (права кнопка: кілька ходів назад)"},
    {Redo, L"Ponów wykonanie ruchu (prawy klawisz: kilka ruchów)", L"Redo move (right click: redo a few moves)",
     L"Повторити хід (права кнопка: кілька ходів)"},
    {Save, L"Zapisz zmiany do pliku", L"Save changes to file", L"Зберегти зміни у файл"},
    {PositionSetting, L"Zacznij/zakończ ustawianie pozycji", L"Start/stop position setting",
     L"Почати/закінчити встановлення позиції"},
    {Description, L"Zmiana opisu (można tworzyć linki do Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, np. Y123)",
     L"Change description. You can use links to Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, e.g. Y123",
     L"Змінити опис. Можна використовувати посилання на Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, напр. Y123"},
    {ProblemNumber, L"Kliknij, aby wybrać inny problem (prawy klawisz: lista z opisem problemu)",
     L"Click to select another problem (right click: list with problem descriptions)",
     L"Клацніть, щоб вибрати іншу проблему (права кнопка: список з описами проблем)"},
    {Start, L"Start/stop (prawy klawisz: wszystkie rozwiązania/pauza; +Ctrl: okno wyboru heurystyk; lewy górny róg: "
            L"odpowiedź zapisana w bazie rozwiązanych problemów)",
     L"Start/stop (right click: find all solutions/pause; +Ctrl: display heuristics selection dialog; top-left corner: "
     L"the answer stored in the solved-problems database)",
     L"Старт/стоп (права кнопка: усі розв'язки/пауза; +Ctrl: вікно вибору евристик; лівий верхній кут: відповідь, "
     L"збережена в базі розв'язаних проблем)"},
    {Previous, L"Poprzedni problem", L"Previous problem", L"Попередня проблема"},
    {Next, L"Następny problem", L"Next problem", L"Наступна проблема"},
    {AddTag, L"Tagi", L"Click to add a tag to the problem", L"Клацніть, щоб додати тег до проблеми"},
    {Options, L"Opcje programu", L"Program options", L"Параметри програми"},
    {RegisterSize, L"Ilość pozycji w rejestrze tymczasowym (mat/brak mata/mat wątpliwy/mat nie jest wątpliwy)",
     L"Number of positions in temporary register (either checkmate or not, mate doubtful or not doubtful)",
     L"Кількість позицій у тимчасовому реєстрі (мат чи ні, мат сумнівний чи ні)"},
    {PeekedThread, L"Kliknij u dołu/u góry, aby zmienić podglądany wątek (A = losowo informacja z różnych wątków)",
     L"Click at the bottom/top of the icon to change thread to peek (A = info from various threads)",
     L"Клацніть унизу/угорі значка, щоб змінити потік, за яким стежите (A = інформація з різних потоків)"},
    {ThreadCount, L"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość wątków (dotyczy tylko analizy pierwszego ruchu)",
     L"Click at the bottom/top of icon to decrease/increase number of engine threads (applies to 1st move)",
     L"Клацніть унизу/угорі значка, щоб зменшити/збільшити кількість потоків рушія (стосується лише першого ходу)"},
    {PanelSize, L"Kliknij, aby zmienić rozmiar panelu postępu", L"Click to change size of progress information area",
     L"Клацніть, щоб змінити розмір області інформації про перебіг"},
}};

constexpr bool InIdOrder() {
    for (std::size_t i = 0; i < kTips.size(); ++i)
        if (std::size_t(kTips[i].m_eTip) != i) return false;
    return true;
}
static_assert(InIdOrder(), "tooltip rows must follow the order of TTip");

}  // namespace

const std::array<TTipRow, std::size_t(TTip::Count)>& TipTable() noexcept { return kTips; }

std::wstring TipText(TTip eTip, int nLanguage) {
    const TTipRow& row = kTips[std::size_t(eTip)];
    if (nLanguage == 0) return std::wstring(row.m_sBody);
    const std::wstring_view sTitle = nLanguage == 2 ? row.m_sUkrainianTitle : row.m_sEnglishTitle;
    return std::wstring(sTitle) + L"\n" + std::wstring(row.m_sBody);
}

std::wstring TagTipText(const std::set<std::wstring>& setTags, int nLanguage) {
    std::wstring sBody = nLanguage == 0 ? L"Tagi" : nLanguage == 2 ? L"Теги" : L"Tags";
    const wchar_t* szSeparator = L": ";
    for (const std::wstring& sTag : setTags) {
        sBody += szSeparator;
        sBody += sTag;
        szSeparator = L", ";
    }
    if (nLanguage == 0) return sBody;
    const TTipRow& row = kTips[std::size_t(TTip::AddTag)];
    return std::wstring(nLanguage == 2 ? row.m_sUkrainianTitle : row.m_sEnglishTitle) + L"\n" + sBody;
}

}  // namespace tarnwick::ui
