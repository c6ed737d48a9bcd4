// What one trial of a White candidate learned about Black's replies. The caller makes a record
// per candidate, hands it to the trial (engine/ordering) together with the candidate move, reads
// it, and destroys it; the first-move preparation and the scorers of White's moves read it.
// A survivor is a Black reply after which the trial's probe found no mate.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Boards of the forced lines one move deeper (sweeping-rook trial with forced lines only).
using TForcedLineBoards = std::vector<std::array<std::uint8_t, 64>>;

struct TWhiteMoveTrialRecord {
    TMove m_Move{};                          // the candidate (caller)
    std::uint8_t m_bCallerFlag = 0;          // caller's flag for this candidate
    std::uint8_t m_ucCallerPawnSquare = 255; // caller's promoting pawn, 255 none
    std::uint16_t m_usCallerValue = 0;       // caller's value; the trial does not read it

    TChessboard* m_pChild = nullptr;         // the node-stack slot after the candidate
    std::uint8_t m_bGivesCheck = 0;
    std::uint8_t m_bMates = 0;               // Black has no legal reply and is in check
    std::uint8_t m_bDiscoveredCheck = 0;     // check by another man, or a double check
    std::uint8_t m_bMaterialLoss = 0;
    std::uint8_t m_bLossCompensated = 0;
    std::uint8_t m_bRefuted = 0;             // a reply refused by the heuristics, or a table refutation (+96)
    std::uint8_t m_bRejectedByNodeCheck = 0; // a reply repeated or failed the node check (+48)
    std::uint8_t m_bRepetition = 0;          // the position after the candidate repeats (127)
    std::uint8_t m_bPromotionHolds = 0;
    std::uint8_t m_bKingShuffle = 0;
    TMove m_LastSurvivor{};
    std::uint8_t m_ucLegalReplies = 0;       // replies the make-move accepted (a 255 answer too)
    std::uint8_t m_ucSurvivorPromotions = 0;
    std::uint8_t m_ucSafeSurvivorPromotions = 0;
    std::uint8_t m_ucSurvivorPawnMoves = 0;
    std::uint8_t m_ucSurvivorKingMoves = 0;
    std::uint8_t m_ucSurvivorKingToEdge = 0; // king survivors to the edge from a square that is no corner
    std::uint8_t m_ucSurvivorRecaptures = 0; // survivors that took the moved man
    std::uint8_t m_ucFarRecaptures = 0;      // replies taking the moved man away from the Black king
    std::uint16_t m_usRejectCount = 0;
    std::uint8_t m_ucSurvivorPawnUnblocks = 0;
    std::uint8_t m_ucDLFUEscapes = 0;
    std::uint8_t m_ucRookSweepMates = 0;
    std::uint8_t m_ucSurvivorsOnRookRank = 0;
    std::uint8_t m_bSurvivorChecksNotByPawn = 0;
    std::uint8_t m_bSurvivorChecks = 0;
    std::uint8_t m_bCheckerSafe = 0;
    std::uint8_t m_ucSafeSurvivorMoves = 0;
    std::uint8_t m_bZugzwangCandidate = 0;
    std::uint8_t m_ucSingleSurvivorDLFU = 0;
    TSquareList m_ZugzwangPawnSquares{};
    std::uint8_t m_ucOfficerCaptures = 0;
    std::uint8_t m_ucUnpinnedWhitePieces = 0;
    std::uint8_t m_bCallerPawnTaken = 0;
    std::uint8_t m_bCallerPawnStopped = 0;
    std::uint8_t m_bCheckingQueenTrapped = 0;
    std::int16_t m_sMinKingZonePressure = 32767;   // left at 32767 by the trial: no caller reads it
    std::int16_t m_sMinRecapturePressure = 32767;  // over survivors that took the moved man; not at the root
    std::unique_ptr<TForcedLineBoards> m_pForcedLines;  // owned; created by the trial on first use
    std::uint8_t m_bMateKnown = 0;           // a reply position was found mated in a register

    TWhiteMoveTrialRecord() = default;
    // Every field cleared, the move set, both pressure minima 32767; the caller's pawn square
    // starts at 255 (no pawn), as the callers fill it.
    explicit TWhiteMoveTrialRecord(const TMove& move) : m_Move(move) { m_ucCallerPawnSquare = 255; }
    TWhiteMoveTrialRecord(const TWhiteMoveTrialRecord&) = delete;
    TWhiteMoveTrialRecord& operator=(const TWhiteMoveTrialRecord&) = delete;
    TWhiteMoveTrialRecord(TWhiteMoveTrialRecord&&) noexcept = default;
    TWhiteMoveTrialRecord& operator=(TWhiteMoveTrialRecord&&) noexcept = default;

    // Back to a fresh record for a second trial of the same move (the caller's fields kept).
    void ResetForRetry() {
        TWhiteMoveTrialRecord fresh(m_Move);
        fresh.m_bCallerFlag = m_bCallerFlag;
        fresh.m_ucCallerPawnSquare = m_ucCallerPawnSquare;
        fresh.m_usCallerValue = m_usCallerValue;
        *this = std::move(fresh);
    }
};

}  // namespace tarnwick
