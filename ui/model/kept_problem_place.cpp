#include "ui/model/kept_problem_place.h"

#include <array>
#include <cstring>

#include "core/fen.h"
#include "platform/text.h"
#include "problem/chess_problem.h"

namespace tarnwick::ui {
namespace {

using TBoard = std::array<std::uint8_t, 64>;

std::optional<TBoard> StartBoardOf(const TChessProblem& problem) {
    const TChessboard* pStart = problem.GetPosition();
    if (!pStart) return std::nullopt;
    TBoard a{};
    std::memcpy(a.data(), pStart->m_board, 64);
    return a;
}

// The start position the kept problem was read with, when the set holds its text.
std::optional<TBoard> ReadStartBoard(const TUnsavedSet& set) {
    if (!set.m_osReadText || set.m_osReadText->size() < 2) return std::nullopt;
    try {
        // The text without its number: any number reads it again.
        const std::unique_ptr<TChessProblem> p = ProblemFromText("\n1" + set.m_osReadText->substr(1));
        return p ? StartBoardOf(*p) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

// The problem of the kept number first, then the others in the file's order.
template <typename TFn>
std::optional<std::int32_t> FirstProblemWhere(const TUnsavedSet& set, const TProblemMap& file, TFn fnTest) {
    if (const auto it = file.find(set.m_nCurrent); it != file.end() && it->second && fnTest(*it->second)) return it->first;
    for (const auto& [nId, p] : file)
        if (nId != set.m_nCurrent && p && fnTest(*p)) return nId;
    return std::nullopt;
}

}  // namespace

TKeptProblemPlace FindKeptProblemPlace(const TUnsavedSet& set, const TProblemMap& file) {
    TKeptProblemPlace place;
    const bool bNumberThere = file.contains(set.m_nCurrent);
    if (set.m_sReadDigest.empty()) {
        place.m_eKind = TKeptProblemPlace::TKind::ByNumber;
        if (bNumberThere) place.m_onProblem = set.m_nCurrent;
        return place;
    }
    const std::optional<TBoard> oReadBoard = ReadStartBoard(set);
    // Only a problem of the same start position can hold the same text: the others are not
    // written out (a file of a million problems is looked through at once).
    place.m_onProblem = FirstProblemWhere(set, file, [&](const TChessProblem& p) {
        if (oReadBoard && StartBoardOf(p) != oReadBoard) return false;
        return KeptTextDigest(ProblemTextWithoutNumber(p)) == set.m_sReadDigest;
    });
    if (place.m_onProblem) {
        place.m_eKind = TKeptProblemPlace::TKind::Unchanged;
        return place;
    }
    if (oReadBoard)
        place.m_onSamePosition = FirstProblemWhere(set, file, [&](const TChessProblem& p) { return StartBoardOf(p) == oReadBoard; });
    if (bNumberThere && place.m_onSamePosition != set.m_nCurrent) place.m_onSameNumber = set.m_nCurrent;
    return place;
}

std::wstring KeptProblemName(const TChessProblem& problem) {
    std::wstring s;
    switch (problem.GetKind()) {
    case ProblemKind::Mate: s = L"#" + std::to_wstring(problem.GetMoveCount()); break;
    case ProblemKind::Selfmate: s = L"s#" + std::to_wstring(problem.GetMoveCount()); break;
    case ProblemKind::NoStipulation: break;
    }
    // One line of the description's start, enough to know the problem by.
    constexpr std::size_t kChars = 60;
    std::wstring sWhat = problem.m_sDescription.substr(0, problem.m_sDescription.find_first_of(L"\r\n"));
    if (sWhat.size() > kChars) sWhat = sWhat.substr(0, kChars) + L"\u2026";
    if (sWhat.empty() && problem.GetPosition()) sWhat = platform::Utf8ToWide(GetFENString(*problem.GetPosition(), true));
    return s.empty() ? sWhat : s + L" " + sWhat;
}

}  // namespace tarnwick::ui
