#include "solving/solved_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "engine/search/main/find_mate.h"
#include "online/lichess_file.h"
#include "platform/log.h"
#include "solving/user_moves.h"
#include "problem/chess_problem.h"
#include "registers/temporary/chessboard_register.h"

namespace tarnwick {

namespace {

constexpr std::uint32_t kThisVersion = 991;

std::uint32_t Le32(const std::uint8_t* p) noexcept {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The record of the board, read from its file (none when the board does not name the position).
std::unique_ptr<TChessboardRegister<bool>> RecordOf(const TChessboard& root) {
    if (!BoardIdentifiesPosition(root)) return nullptr;
    auto pRecord = std::make_unique<TChessboardRegister<bool>>();
    std::array<std::uint8_t, 64> aBoard{};
    std::memcpy(aBoard.data(), root.m_board, 64);
    pRecord->SetPosition(TBoardBytes(aBoard), false);
    if (pRecord->FoundSolutionFile().empty()) return nullptr;
    return pRecord;
}

// Whether the record's answer holds what can be seen without a search: every key a legal move
// of the root, no key twice, and a recorded "none" with no move that mates at once. Counts the
// keys that mate at once.
bool CheckStoredAnswer(const TChessboard& root, TStoredAnswer& answer, std::string& sWhy) {
    TChessboard board = root;
    board.m_pParent = nullptr;
    const std::vector<TMove> vLegal = CollectLegalMoves(board);
    auto fnMates = [&](const TMove& m) {
        TChessboard child;
        return MakeGuiMove(board, m, child) && IsCheckmated(child);
    };
    std::vector<bool> vSeen(vLegal.size(), false);
    for (const TMove& key : answer.m_vKeys) {
        const auto it = std::find_if(vLegal.begin(), vLegal.end(), [&](const TMove& m) { return IsSameMove(m, key); });
        if (it == vLegal.end()) {
            sWhy = "its key " + MoveToLongAlgebraic(key) + " is no legal move of the position";
            return false;
        }
        if (vSeen[std::size_t(it - vLegal.begin())]) {
            sWhy = "it names the key " + MoveToLongAlgebraic(key) + " twice";
            return false;
        }
        vSeen[std::size_t(it - vLegal.begin())] = true;
        if (fnMates(*it)) ++answer.m_nConfirmedKeys;
    }
    if (answer.m_vKeys.empty() && root.m_nMoves >= 1)
        for (const TMove& m : vLegal)
            if (fnMates(m)) {
                sWhy = "it says no solution, yet " + MoveToLongAlgebraic(m) + " mates at once";
                return false;
            }
    return true;
}

std::optional<TStoredAnswer> StoredAnswerOf(const TChessboard& root, int nPlies, bool bAllSolutions, std::string* psRefused);

}  // namespace

std::optional<TStoredAnswer> StoredAnswerFor(const TChessboard& root, int nPlies, bool bAllSolutions,
                                             std::string* psRefused) {
    std::optional<TStoredAnswer> answer = StoredAnswerOf(root, nPlies, bAllSolutions, psRefused);
    if (!answer) return answer;
    std::string sWhy;
    if (!CheckStoredAnswer(root, *answer, sWhy)) {
        if (psRefused) *psRefused = "the solved-problem record was refused (" + sWhy + "): the problem is searched";
        return std::nullopt;
    }
    return answer;
}

namespace {

std::optional<TStoredAnswer> StoredAnswerOf(const TChessboard& root, int nPlies, bool bAllSolutions, std::string* psRefused) {
    const std::unique_ptr<TChessboardRegister<bool>> pRecord = RecordOf(root);
    if (!pRecord) return std::nullopt;
    if (const std::string& sWhy = pRecord->FoundSolutionFileProblem(); !sWhy.empty()) {
        if (psRefused)
            *psRefused = pRecord->FoundSolutionFile().string() + " was refused (" + sWhy + "): the problem is searched";
        return std::nullopt;
    }
    const TFoundSolutionHeader& h = pRecord->FoundSolution();
    const int nRecordedPlies = std::int16_t(std::uint16_t(h[0] | h[1] << 8));
    TStoredAnswer answer;
    // The all-solutions part counts only while byte 3 marks it as found for the plies field.
    if (h[3] == 1 && nRecordedPlies == nPlies) {
        for (const std::uint32_t n : pRecord->FoundSolutionMoves()) {
            const TMove m = std::bit_cast<TMove>(n);
            answer.m_vKeys.push_back(TMove{m.m_from, m.m_to, std::uint8_t(m.m_promotion & MOVE_PROMOTION_MASK), 0});
        }
        answer.m_bAllSolutions = true;
        answer.m_nDate = Le32(h.data() + 28);
        answer.m_nTime = Le32(h.data() + 32);
        answer.m_nVersion = Le32(h.data() + 40);
        return answer;
    }
    // A single key never answers for every key.
    if (bAllSolutions || h[2] != 1) return std::nullopt;
    const bool bKey = Le32(h.data() + 20) == 1;
    if (bKey ? nPlies < nRecordedPlies : nPlies > nRecordedPlies) return std::nullopt;
    if (bKey) {
        const std::array<std::uint8_t, 4> aMove{h[24], h[25], std::uint8_t(h[26] & 0x1F), 0};
        answer.m_vKeys.push_back(std::bit_cast<TMove>(aMove));
    }
    answer.m_nDate = Le32(h.data() + 4);
    answer.m_nTime = Le32(h.data() + 8);
    answer.m_nVersion = Le32(h.data() + 16);
    return answer;
}

}  // namespace

bool RecordFinishedRun(const TChessProblem& problem, int nPlies, bool bAllSolutions, const TSolveOutcome& outcome,
                       std::string* psNote) {
    if (nPlies <= 12) return false;
    // Only proofs: a complete run's keys (or its exhaustive "none"), or the key of a stopped
    // single-solution run.
    const bool bProved = outcome.m_eCompletion == TSearchCompletion::Complete ||
                         (outcome.m_eCompletion == TSearchCompletion::Stopped && !bAllSolutions && !outcome.m_vKeys.empty());
    const TChessboard* pRoot = problem.GetPosition();
    if (!bProved || !pRoot) return false;
    std::error_code ec;
    const std::filesystem::path folder = TChessboardRegister<bool>::DatabaseFolder();
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    // Read, merged and written under the folder's lock, as every writer of the folder does.
    const TDatabaseWriteLock lock(folder);
    if (!lock.Held()) {
        platform::WriteLog("Solved-problem record not written: %s", lock.Error());
        return false;
    }
    const std::unique_ptr<TChessboardRegister<bool>> pRecord = RecordOf(*pRoot);
    if (!pRecord) return false;
    // A refused record is kept under a name of its own before it is written anew; what is no
    // regular file is not written over. Said with the run's result, as the command line says it.
    bool bWrite = true;
    if (const std::string sNote = RefusedDatabaseFileNote(pRecord->FoundSolutionFile(), pRecord->FoundSolutionFileProblem(), bWrite);
        !sNote.empty()) {
        platform::WriteLog("Solved-problem record: %s", sNote);
        if (psNote) *psNote = sNote;
    }
    if (!bWrite) return false;
    const std::uint32_t nMs = std::uint32_t(std::lround(std::clamp(outcome.m_fSeconds * 1000.0, 0.0, 4.0e9)));
    if (bAllSolutions) {
        std::vector<std::uint32_t> vMoves;
        for (const TMove& m : outcome.m_vKeys)
            vMoves.push_back(std::bit_cast<std::uint32_t>(TMove{m.m_from, m.m_to, m.PromotionKind(), 0}));
        pRecord->RecordSolutionMoves(vMoves, std::uint16_t(nPlies), nMs);
    } else if (outcome.m_vKeys.empty()) {
        pRecord->RecordKeyMove(nullptr, std::uint16_t(nPlies), nMs);
    } else {
        const auto aKey = std::bit_cast<std::array<std::uint8_t, 4>>(outcome.m_vKeys.front());
        pRecord->RecordKeyMove(aKey.data(), std::uint16_t(nPlies), nMs);
    }
    return std::filesystem::exists(pRecord->FoundSolutionFile(), ec);
}

namespace {

constexpr int kLeastStoredDefencePlies = 13;

bool StorableDefenceNode(const TChessboard& node) {
    return node.m_nMoves >= kLeastStoredDefencePlies && node.m_nMoves % 2 == 0 && BoardIdentifiesPosition(node);
}

// The board's 64 bytes (a board bytes view is taken of it while it lives).
std::array<std::uint8_t, 64> BoardArrayOf(const TChessboard& node) {
    std::array<std::uint8_t, 64> aBoard{};
    std::memcpy(aBoard.data(), node.m_board, 64);
    return aBoard;
}

}  // namespace

std::optional<TStoredDefence> StoredDefenceFor(const TChessboard& start, const TChessboard& node) {
    if (!StorableDefenceNode(node)) return std::nullopt;
    const std::unique_ptr<TChessboardRegister<bool>> pRecord = RecordOf(start);
    if (!pRecord) return std::nullopt;
    std::uint32_t nParam = 0;
    const std::array<std::uint8_t, 64> aBoard = BoardArrayOf(node);
    const std::uint8_t ucStored = pRecord->FindDefence(std::uint16_t(node.m_nMoves), TBoardBytes(aBoard), &nParam);
    if (ucStored == 254) return std::nullopt;
    const TMove stored = std::bit_cast<TMove>(nParam);
    TChessboard board = node;
    board.m_pParent = nullptr;
    for (const TMove& m : CollectLegalMoves(board))
        if (IsSameMove(m, stored)) return TStoredDefence{ucStored != 0, m};
    return std::nullopt;
}

namespace {

// One result of a position of the problem's line in the problem's file: a file that could not be
// read is not written over with this one record. bDefence: Black to move (InsertDefence).
bool RecordPositionResult(const TChessboard& start, const TChessboard& node, bool bDefence, bool bResult,
                          const TMove& move, const char* szWhat) {
    std::error_code ec;
    const std::filesystem::path folder = TChessboardRegister<bool>::DatabaseFolder();
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    const TDatabaseWriteLock lock(folder);
    if (!lock.Held()) {
        platform::WriteLog(std::string(szWhat) + " not written: " + std::string(lock.Error()));
        return false;
    }
    const std::unique_ptr<TChessboardRegister<bool>> pRecord = RecordOf(start);
    if (!pRecord || !pRecord->SolvedFileProblem().empty()) return false;
    const std::uint32_t nParam = std::bit_cast<std::uint32_t>(TMove{move.m_from, move.m_to, move.PromotionKind(), 0});
    const std::array<std::uint8_t, 64> aBoard = BoardArrayOf(node);
    const std::uint16_t nPlies = std::uint16_t(node.m_nMoves);
    try {
        if (bDefence)
            pRecord->InsertDefence(nPlies, TBoardBytes(aBoard), bResult, &nParam, true);
        else
            pRecord->Insert(nPlies, TBoardBytes(aBoard), bResult, &nParam, true);
    } catch (const std::exception& e) {
        platform::WriteLog(std::string(szWhat) + " not written: " + std::string(e.what()));
        return false;
    }
    const std::uint8_t ucFound = bDefence ? pRecord->FindDefence(nPlies, TBoardBytes(aBoard))
                                          : pRecord->Find(nPlies, TBoardBytes(aBoard));
    return ucFound == (bResult ? 1 : 0) && std::filesystem::exists(pRecord->SolvedFile(), ec);
}

}  // namespace

bool RecordDefenceRun(const TChessboard& start, const TChessboard& node, const TStoredDefence& defence) {
    if (!StorableDefenceNode(node)) return false;
    return RecordPositionResult(start, node, true, defence.m_bRefuted, defence.m_move, "Stored defence");
}

bool RecordLaterPositionRun(const TChessboard& start, const TChessboard& node, const std::vector<TMove>& vKeys) {
    if (node.m_nMoves <= 12 || node.m_nMoves % 2 == 0 || !BoardIdentifiesPosition(node)) return false;
    return RecordPositionResult(start, node, false, !vKeys.empty(), vKeys.empty() ? TMove{} : vKeys.front(),
                                "Later position's result");
}

std::string StoredAnswerSuffix(const TStoredAnswer& answer) {
    if (answer.m_nDate == 0) return {};
    char sz[64];
    std::snprintf(sz, sizeof sz, " (%u-%02u-%02u, %02u:%02u", answer.m_nDate / 10000, answer.m_nDate / 100 % 100,
                  answer.m_nDate % 100, answer.m_nTime / 10000, answer.m_nTime / 100 % 100);
    std::string s = sz;
    if (answer.m_nVersion != kThisVersion) s += ", version: " + std::to_string(answer.m_nVersion);
    return s + ")";
}

}  // namespace tarnwick
