// The capture-knight probe: a small alternating mate search that the scorer of White's lists runs
// at the root of a rook-against-knight ending while SH_CAPTUREKNIGHT is on, with growing depths,
// to find a White first move that mates quickly. The first move it proves only orders the list
// (it sorts first); the search still proves every key.
//
// The probe keeps what it stores in a register of its own: the problem's temporary register is
// never cleared or resized while other threads may search with it, and the probe's own entries,
// found under its shortened depths, never mix with the search's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/chessboard.h"
#include "core/scoring_helpers.h"
#include "core/types.h"

namespace tarnwick {

class TAggregatedTemporaryChessboardRegister;

// One run of the probe at a root: its register and the plies of the depth being probed.
class TCaptureKnightProbe {
public:
    explicit TCaptureKnightProbe(std::uint32_t nHashSize = 0x4000);
    ~TCaptureKnightProbe();
    TCaptureKnightProbe(const TCaptureKnightProbe&) = delete;
    TCaptureKnightProbe& operator=(const TCaptureKnightProbe&) = delete;

    // White to move, nPlies odd: 1 mate found (the first move of the proof in *pMate when the move
    // loop found it), 0 none (also after a stop), 0xFD / 0xFF a doubtful answer of the register.
    std::uint8_t CaptureKnightProbeWhite(TChessboard& node, std::uint16_t nPlies, TMove* pMate, bool bProve, TProbeTreeNode* pTree);
    // Black to move, nPlies even: every reply is refuted within nPlies.
    bool CaptureKnightProbeBlack(TChessboard& node, std::uint16_t nPlies, bool bProve, TProbeTreeNode* pTree);
    // Stores a proved mate (1) or a no-mate (0xFF) of the node into the probe's register.
    void StoreCaptureKnightProbeResult(TChessboard& node, std::uint16_t nPlies, std::uint8_t ucResult);

    // Iterative deepening from the root: depths 1, 3, 5, ... up to half the root's plies; between
    // depths the probe's register is emptied. On success the first move is in *pMate and the
    // proof tree, when sLogFile is not empty, is appended to that file. True on success.
    bool Run(TChessboard& root, TMove* pMate, const std::string& sLogFile);

    [[nodiscard]] TAggregatedTemporaryChessboardRegister& Register() noexcept { return *m_pRegister; }

private:
    std::unique_ptr<TAggregatedTemporaryChessboardRegister> m_pRegister;
    std::uint32_t m_nHashSize;
    std::uint16_t m_nProbeBase = 0;  // root plies minus the depth being probed
};

// The name of the probe's log file for a problem: "P" + the problem's number + ".log".
[[nodiscard]] std::string CaptureKnightProbeLogName(std::int32_t nProblemId);

// The probe at the root of a solve: under SH_CAPTUREKNIGHT, with a Black knight, no Black pawn
// and one White officer, at a root the tables do not cover and unless the thread holds the probe
// off (m_bNoRootProbe), the iterative probe runs and appends its proof to "P<n>.log" in the
// working folder. True with the proof's first move in *pMove. Whatever orders the root's first
// moves calls it once per solving pass, so the probe runs at every thread count and length.
bool RunRootCaptureKnightProbe(TChessboard& root, TMove* pMove);

}  // namespace tarnwick
