#include "engine/search/run/moves_logger.h"

#include <map>
#include <mutex>

#include "core/chessboard_id.h"
#include "core/types.h"
#include "engine/state/heuristic_texts.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "problem/heuristic_options.h"

namespace tarnwick {

namespace {

// One lock for every line of every thread, including the opening of a file.
std::mutex& LogLock() {
    static std::mutex s_lock;
    return s_lock;
}

// The open file of each thread data (under LogLock). A thread data's entry lives from its first
// move line until the logged search that owns it closes it.
std::map<const TSearchThreadData*, std::FILE*>& OpenFiles() {
    static std::map<const TSearchThreadData*, std::FILE*> s_files;
    return s_files;
}

[[nodiscard]] std::FILE* FileOf(const TSearchThreadData& data) {
    const auto it = OpenFiles().find(&data);
    return it == OpenFiles().end() ? nullptr : it->second;
}

// Plies at the root minus remaining plies minus one, in 16 bits: the root itself wraps to 65535.
[[nodiscard]] unsigned DepthIndex(const TChessboard& node) noexcept {
    return std::uint16_t(node.m_nRootMoves - node.m_nMoves - 1);
}

// The common gate: logging on for the thread, no probe or node check running, a node within
// the stack. True when a line may be written.
[[nodiscard]] bool GateOpen(const TChessboard& node) noexcept {
    if (!node.m_pSearchData) return false;
    const TSearchStatePlain& td = node.m_pSearchData->m_State.m_Plain;
    return td.m_bMovesLogOn && td.m_nQuickerMateNesting == 0 && td.m_nSpecialHeuristicsCheckNesting == 0;
}

void WriteIndent(std::FILE* pFile, unsigned d) {
    for (unsigned i = 0; i <= d; ++i) std::fputc('\t', pFile);
}

// Opening under the lock (the caller holds it).
void OpenLocked(TSearchThreadData& data) {
    TSearchStatePlain& td = data.m_State.m_Plain;
    std::FILE* pOld = FileOf(data);
    if (pOld && td.m_nMovesLogThread == td.m_nThreadNumber) return;
    const TChessboard* pRoot = td.m_pRootNode;
    const std::int32_t nId = pRoot && pRoot->m_pProblem ? pRoot->m_pProblem->m_nId : 0;
    td.m_nMovesLogThread = td.m_nThreadNumber;
    std::FILE* pFile = std::fopen(MovesLogFileName(nId, td.m_nThreadNumber).c_str(), "a");
    // A file open under another number belongs to the thread data this one was cloned from.
    if (!pFile) {
        OpenFiles().erase(&data);
        return;
    }
    OpenFiles()[&data] = pFile;
    std::fputs("----------------------------------------------------\n", pFile);
    if (pOld) std::fputs("NextMultithreadingLevel analysis...\n", pFile);
}

}  // namespace

std::string MovesLogFileName(std::int32_t nProblemId, std::int32_t nThread) {
    return "MovesLogger_problem" + std::to_string(nProblemId) + "_thread" + std::to_string(nThread) + ".log";
}

void OpenMovesLogger(TSearchThreadData& data) {
    const std::lock_guard<std::mutex> lock(LogLock());
    OpenLocked(data);
}

void CloseMovesLogger(TSearchThreadData& data) noexcept {
    const std::lock_guard<std::mutex> lock(LogLock());
    const auto it = OpenFiles().find(&data);
    if (it == OpenFiles().end()) return;
    std::fclose(it->second);
    OpenFiles().erase(it);
}

std::FILE* MovesLogFile(const TSearchThreadData& data) noexcept {
    const std::lock_guard<std::mutex> lock(LogLock());
    return FileOf(data);
}

void LogMove(const TChessboard& node) {
    if (!GateOpen(node)) return;
    const std::lock_guard<std::mutex> lock(LogLock());
    const unsigned d = DepthIndex(node);
    if (d > 600) return;
    TSearchThreadData& data = *node.m_pSearchData;
    const TSearchStatePlain& td = data.m_State.m_Plain;
    if (!FileOf(data) || td.m_nMovesLogThread != td.m_nThreadNumber) OpenLocked(data);
    std::FILE* pFile = FileOf(data);
    if (!pFile) return;

    const TMove& m = node.m_lastMove;
    std::uint8_t ucMover = node.m_board[m.m_to & 63];
    bool bCapture = false;
    if (const TChessboard* pParent = node.m_pParent) {
        ucMover = pParent->m_board[m.m_from & 63];
        if (!m.IsPass()) {
            bCapture = pParent->m_board[m.m_to & 63] != EMPTY;
            const std::uint8_t ucNow = node.m_board[m.m_to & 63];
            if ((ucNow & FIG_KIND_MASK) == FIG_PAWN && (m.m_from & 7) != (m.m_to & 7) && pParent->m_board[m.m_to & 63] == EMPTY)
                bCapture = true;  // en passant
        }
    }
    char szNumber[32];
    const unsigned nMoveNumber = d / 2 + 1;
    if (d % 2 == 0)
        std::snprintf(szNumber, sizeof szNumber, "%u.", nMoveNumber);
    else
        std::snprintf(szNumber, sizeof szNumber, "%u ... ", nMoveNumber);
    const std::string sMove = MoveToText(m, ucMover, bCapture);
    std::string sId;
    try {
        TChessboardId id;
        id.SetBoard(node.m_board);
        sId = ToAlphanum6(id);
    } catch (const std::string&) {
        sId = "?";
    }
    WriteIndent(pFile, d);
    if (d == 0) {
        std::string sPass;
        if (node.m_ucSearchType == 1) {
            char sz[64];
            std::snprintf(sz, sizeof sz, "1%c Heur=%d HeurParams=%d ", char('a' + td.m_ucRelaxStep), int(node.Heur),
                          int(node.HeurParams));
            sPass = sz + FormatSpecialHeuristics(node, true);
        } else {
            sPass = std::to_string(node.m_ucSearchType);
        }
        std::fprintf(pFile, "%s%s %s Pass %s\n", szNumber, sMove.c_str(), sId.c_str(), sPass.c_str());
    } else {
        std::fprintf(pFile, "%s%s %s\n", szNumber, sMove.c_str(), sId.c_str());
    }
}

void LogText(const TChessboard& node, const char* szText) {
    if (!GateOpen(node)) return;
    const std::lock_guard<std::mutex> lock(LogLock());
    const unsigned d = DepthIndex(node);
    if (d > 600) return;
    std::FILE* pFile = FileOf(*node.m_pSearchData);
    if (!pFile) return;
    WriteIndent(pFile, d);
    std::fprintf(pFile, "%s\n", szText);
}

void LogResult(const TChessboard& node, std::uint8_t ucResult) {
    if (!GateOpen(node)) return;
    const std::lock_guard<std::mutex> lock(LogLock());
    const unsigned d = DepthIndex(node);
    if (d > 600) return;
    std::FILE* pFile = FileOf(*node.m_pSearchData);
    if (!pFile) return;
    const int nMoveNumber = int(d / 2 + 1);
    const char* szMark = d % 2 == 0 ? "." : " ...";
    WriteIndent(pFile, d);
    switch (ucResult) {
    case 0: std::fprintf(pFile, "%d%sno mate\n", nMoveNumber, szMark); break;
    case 1: std::fprintf(pFile, "%d%smate\n", nMoveNumber, szMark); break;
    case 0xFC: std::fprintf(pFile, "%d%send of FindForcedMate depth\n", nMoveNumber, szMark); break;
    case 0xFD: std::fprintf(pFile, "%d%sposition repetition\n", nMoveNumber, szMark); break;
    case 0xFF: {
        char szHead[48];
        std::snprintf(szHead, sizeof szHead, "%d%sdoubtful", nMoveNumber, szMark);
        const std::int32_t nReason = node.m_pSearchData->m_State.m_Plain.m_nDoubtfulReason;
        if (nReason == 0 || nReason == -1)
            std::fprintf(pFile, "%s (%d (temp.reg.))\n", szHead, int(nReason));
        else if (nReason >= -32 && nReason <= -2)
            std::fprintf(pFile, "%s/impossible (%d)\n", szHead, int(nReason));
        else
            std::fprintf(pFile, "%s (%s)\n", szHead, std::string(GetSpecialHeuristicName(std::uint32_t(nReason))).c_str());
        break;
    }
    default: std::fprintf(pFile, "%d%sresult error\n", nMoveNumber, szMark); break;
    }
}

}  // namespace tarnwick
