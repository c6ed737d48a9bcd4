#include "ui/model/heuristics_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "core/heuristic_flags.h"
#include "engine/search/heur_params.h"
#include "engine/search/search_thread_data.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/heuristic_options.h"
#include "problem/options.h"

namespace tarnwick::ui {

namespace {

const wchar_t* L3(int n, const wchar_t* szPolish, const wchar_t* szEnglish, const wchar_t* szUkrainian) {
    return n == 0 ? szPolish : n == 2 ? szUkrainian : szEnglish;
}

std::wstring Trim(const std::wstring& s) {
    const auto b = s.find_first_not_of(L" \t");
    if (b == std::wstring::npos) return {};
    return s.substr(b, s.find_last_not_of(L" \t") - b + 1);
}

std::wstring SquareText(std::uint8_t n) {
    if (n > 63) return {};
    return std::wstring{wchar_t(L'a' + n % 8), wchar_t(L'1' + n / 8)};
}

// Bits the dialog never changes, and those it shows as detected only.
constexpr std::uint32_t kUntouched = SH_ZUGZWANGTRIANGLES | SH_USEBLOCKBLACKPAWNSLEVEL | SH_KEYSQUARE | 0x100u |
                                     0x10000000u | 0x20000000u;
constexpr std::uint32_t kShownOnly =
    SH_KEYWHITEFIGURE | SH_DONTLETFIGUREUNBLOCK | SH_SEASNAKE | SH_ZUGZWANG | SH_KEEPKINGNEARCORNER;

}  // namespace

const std::vector<THeuristicBox>& HeuristicBoxes() {
    static const std::vector<THeuristicBox> v = [] {
        std::vector<THeuristicBox> a;
        for (int b = 0; b < 32; ++b) {
            const std::uint32_t nBit = 1u << b;
            if (nBit & kUntouched) continue;
            const std::string_view sName = GetSpecialHeuristicName(nBit);
            if (sName.empty() || sName.front() == '.') continue;
            a.push_back({nBit, platform::Utf8ToWide(std::string(sName)), (nBit & kShownOnly) == 0});
        }
        return a;
    }();
    return v;
}

std::optional<std::uint8_t> ReadSquareText(const std::wstring& sIn, bool bAllowEmpty) {
    std::wstring s = Trim(sIn);
    if (s.size() == 3) s = s.substr(1);
    if (s.empty()) return bAllowEmpty ? std::optional<std::uint8_t>(255) : std::nullopt;
    if (s.size() != 2) return std::nullopt;
    const int f = std::towupper(s[0]) - L'A', r = s[1] - L'1';
    if (f < 0 || f > 7 || r < 0 || r > 7) return std::nullopt;
    return std::uint8_t(f + 8 * r);
}

THeuristicsFields FillHeuristicsFields(const TChessboard& node) {
    THeuristicsFields f;
    f.m_nHeur = node.Heur;
    const TChessProblem* p = node.m_pProblem;
    if (p) {
        f.m_sQuickModeNote = p->m_bSafeMode == 0 ? L"> Quick Mode implicit heuristics ON (see Options)"
                             : Options().m_bQuickMode ? L"> Safe Mode forced by engine"
                                                      : L"> Safe Mode (Quick Mode heuristics is OFF)";
        if ((node.Heur & SH_KEYLINE) && p->m_nKeyLineFile < 8) f.m_sKeyLine = std::wstring(1, wchar_t(L'A' + p->m_nKeyLineFile));
        if ((node.Heur & SH_KEYDIAGONAL) && p->m_nKeyDiagonal >= 0) {
            f.m_sKeyDiagonal1 = SquareText(std::uint8_t(p->m_nKeyDiagonal & 0xFF));
            f.m_sKeyDiagonal2 = SquareText(std::uint8_t((p->m_nKeyDiagonal >> 8) & 0xFF));
        }
        if (p->m_nLFQMDepth >= 0) f.m_sQuickerMateDepth = std::to_wstring(p->m_nLFQMDepth / 2 + 1);
    }
    if (node.m_pSearchData) {
        const TSearchStatePlain& t = ThreadState(node);
        f.m_sMainDiagonalSquare = SquareText(t.m_ucMainDiagonalSquare);
        f.m_nFFMLevel = std::clamp<int>(t.FFMPassLevel, 2, 9);
        f.m_sFFMRelax = std::to_wstring(t.m_ucFFMDepth);
        f.m_nVerify = t.VerifyHeuristics;
        f.m_bRelaxHeuristics = t.m_bRelaxHeuristics != 0;
        f.m_bFallback = t.m_bHeuristicsFallback != 0;
        f.m_bRunPassWithoutHeuristics = t.m_bSecondPass != 0;
    }
    return f;
}

std::optional<std::wstring> ReadHeuristicsFields(const THeuristicsFields& f, TChessboard& node, int nL,
                                                 std::vector<std::wstring>* pvNotes) {
    TChessProblem* p = node.m_pProblem;
    // Only the editable bits come from the boxes; the others keep the node's values.
    std::uint32_t nEditable = 0;
    for (const THeuristicBox& b : HeuristicBoxes())
        if (b.m_bEditable) nEditable |= b.m_nBit;
    std::uint32_t nHeur = (node.Heur & ~nEditable) | (f.m_nHeur & nEditable);

    // The Black man kept on a long diagonal: empty, or a Black man on a1-h8 or a8-h1.
    const std::optional<std::uint8_t> oDiagonalMan = ReadSquareText(f.m_sMainDiagonalSquare, true);
    if (!oDiagonalMan)
        return std::wstring(L3(nL, L"Niepoprawna figura (", L"Invalid piece (", L"Недійсна фігура (")) +
               L"Black figure not let leave main diagonal)";
    if (*oDiagonalMan != 255) {
        const int s = *oDiagonalMan, fl = s % 8, r = s / 8;
        if ((fl != r && fl != 7 - r) || !IsBlackMan(node.m_board[s]))
            return std::wstring(L3(nL, L"Nieprawidłowe położenie (Black figure not let leave main diagonal)",
                                   L"Improper field (Black figure not let leave main diagonal)",
                                   L"Недійсна позиція (Black figure not let leave main diagonal)"));
    }
    std::uint8_t ucKeyLine = 255;
    if (nHeur & SH_KEYLINE) {
        const std::wstring s = Trim(f.m_sKeyLine);
        if (s.size() != 1 || std::towupper(s[0]) < L'A' || std::towupper(s[0]) > L'H')
            return std::wstring(L3(nL, L"Niepoprawna Key line", L"Invalid field Key line", L"Недійсне поле 'Key line'"));
        ucKeyLine = std::uint8_t(std::towupper(s[0]) - L'A');
    }
    std::int16_t nKeyDiagonal = -1;
    if (nHeur & SH_KEYDIAGONAL) {
        const auto a = ReadSquareText(f.m_sKeyDiagonal1, false), b = ReadSquareText(f.m_sKeyDiagonal2, false);
        if (!a)
            return std::wstring(L3(nL, L"Niepoprawna figura (", L"Invalid piece (", L"Недійсна фігура (")) +
                   L"Key diagonal - field 1)";
        if (!b)
            return std::wstring(L3(nL, L"Niepoprawna figura (", L"Invalid piece (", L"Недійсна фігура (")) +
                   L"Key diagonal - field 2)";
        if (std::abs(*a % 8 - *b % 8) != std::abs(*a / 8 - *b / 8))
            return std::wstring(L3(nL, L"Niepoprawna Key diagonal", L"Invalid field Key diagonal", L"Недійсне поле 'Key diagonal'"));
        nKeyDiagonal = std::int16_t(*a | (*b << 8));
    }
    // The forced-mate pass: its level and how often it may relax (digits only; level + count <= 9).
    int nFFMDepth = 0;
    const int nLevel = std::clamp(f.m_nFFMLevel, 2, 9);
    if (nHeur & SH_FINDFORCEDMATE) {
        const std::wstring& s = f.m_sFFMRelax;
        if (s.empty() || !std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) || s.size() > 3)
            return std::wstring(L3(nL, L"Niepoprawna zawartość pola z ilością rozluźniania heurystyk FFM (FindForcedMate)",
                                   L"Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)",
                                   L"Неправильний вміст поля з кількістю послаблення евристики FFM (FindForcedMate)"));
        nFFMDepth = std::stoi(s);
        if (nFFMDepth + nLevel > 9)
            return std::wstring(L3(nL, L"Zbyt duża ilość rozluźnień heurystyk FFM (max = ",
                                   L"Number of heuristics relaxations for FFM is too large (max = ",
                                   L"Занадто багато послаблення евристики FFM (макс= ")) +
                   std::to_wstring(9 - nLevel) + L" => #5)";
        if (nFFMDepth != 0 && !f.m_bRelaxHeuristics && pvNotes)
            pvNotes->push_back(std::wstring(L3(nL, L"Uwaga: rozluźnianie heurystyk wyłączone, więc ustawienie dla FFM (",
                                               L"Note: relaxation of heuristics is off, so setting for FFM (",
                                               L"Примітка: послаблення евристики вимкнено, тому налаштування для FFM (")) +
                               std::to_wstring(nFFMDepth) +
                               L3(nL, L" raz(y)) nie będzie uwzględnione", L" time(s)) will be ignored",
                                  L" разів) не будуть включені"));
    }
    std::int16_t nLFQM = -1;
    {
        const std::wstring s = Trim(f.m_sQuickerMateDepth);
        if (!s.empty()) {
            int n = 0;
            bool bDigits = s.size() <= 3;
            for (wchar_t c : s) bDigits = bDigits && c >= L'0' && c <= L'9';
            if (bDigits) n = std::stoi(s);
            if (!bDigits || n < 1 || n > 16) return std::wstring(L"Value of depth for quicker mate is out of range.");
            nLFQM = std::int16_t(2 * n - 1);
        }
    }

    // Everything checked: the root, its search data and its problem.
    node.Heur = nHeur;
    if (node.m_pSearchData) {
        TSearchStatePlain& t = ThreadState(node);
        t.m_ucMainDiagonalSquare = *oDiagonalMan;
        if (nHeur & SH_FINDFORCEDMATE) {
            t.FFMPassLevel = std::uint8_t(nLevel);
            t.m_ucFFMStartPassLevel = std::uint8_t(nLevel);
            t.m_ucFFMDepth = std::uint8_t(nFFMDepth);
        }
        t.VerifyHeuristics = std::int8_t(std::clamp(f.m_nVerify, -1, 1));
        t.m_bRelaxHeuristics = f.m_bRelaxHeuristics ? 1 : 0;
        t.m_bHeuristicsFallback = f.m_bFallback ? 1 : 0;
        t.m_bSecondPass = f.m_bRunPassWithoutHeuristics ? 1 : 0;
    }
    if (p) {
        p->m_nKeyLineFile = ucKeyLine;
        p->m_nKeyDiagonal = nKeyDiagonal;
        p->m_nLFQMDepth = nLFQM;
    }
    node.HeurParams = node.m_pSearchData ? ComputeHeurParams(node) : 0;
    if (node.Heur == 0) node.m_ucSearchType = 2;
    return std::nullopt;
}

}  // namespace tarnwick::ui
