// Attacker lists and exchange tests: which men of one side can capture on a square (with marks
// for pinned men and for men standing behind another of their side), the first such man, and a
// cheapest-first exchange evaluation over two lists, and whether a checking or standing man can be
// taken. Buffers are the caller's: 35 entries hold every man of one side.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Attacker entry: square in bits 0-5, + ATTACKER_PINNED when the man is pinned for this capture,
// + ATTACKER_XRAY when it stands behind another man of its side on the same line. Below 64: direct.
inline constexpr std::uint8_t ATTACKER_PINNED = 64;
inline constexpr std::uint8_t ATTACKER_XRAY = 128;
inline constexpr std::uint8_t ATTACKER_SQUARE_MASK = 63;
inline constexpr std::size_t kAttackerListCapacity = 35;

// List members: number of entries written into pList. See attackers.cpp for the scanning order.
std::uint8_t ListWhiteAttackersXray(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListBlackAttackersXray(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListWhiteAttackersNoKingXray(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListBlackAttackersNoKingXray(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListWhiteAttackersPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListBlackAttackersXrayUnpinned(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListWhiteAttackers(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListBlackAttackers(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListWhiteAttackersNoKing(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListBlackAttackersNoKing(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;

// First-found members: true and *pEntry written at the first qualifying man, else false and
// *pEntry untouched. The content of (f, r) is not looked at; en passant is not considered.
[[nodiscard]] bool FindWhiteAttackerNoKing(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept;
[[nodiscard]] bool FindBlackAttackerNoKing(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept;
[[nodiscard]] bool FindWhiteAttacker(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept;
[[nodiscard]] bool FindBlackAttacker(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept;
[[nodiscard]] bool FindWhiteAttackerPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept;
[[nodiscard]] bool FindBlackAttackerNoKingPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept;
// FindBlackAttackerNoKing with the board byte of nSq emptied for the test (nothing else changes).
[[nodiscard]] bool FindBlackAttackerWithSquareEmptied(TChessboard& b, int f, int r, std::uint8_t* pEntry,
                                                      int nSq) noexcept;

// Compacts an attacker list to the entries whose square holds a White rook, keeping their order;
// returns the new count.
std::uint8_t KeepWhiteRookSquares(const TChessboard& b, std::uint8_t* pList, int nCount) noexcept;

// The direct entry whose man (read on pBoard) is worth least, earliest on a tie; 255 when none.
[[nodiscard]] std::uint8_t PickLeastValuablePiece(const std::uint8_t* pBoard, int nCount,
                                                  const std::uint8_t* pList) noexcept;
[[nodiscard]] bool HasListedPieceBelowValue(const std::uint8_t* pBoard, int nCount, const std::uint8_t* pList,
                                            unsigned nValue) noexcept;

// One cheapest-first exchange on a square. The caller fills both lists (for example the attacking
// side's ListBlackAttackersXray and the defending side's ListWhiteAttackersXray); they are consumed.
struct TExchangeLists {
    const std::uint8_t* m_pBoard = nullptr;
    std::uint8_t m_attacking[kAttackerListCapacity]{};
    std::uint8_t m_nAttacking = 0;
    std::uint8_t m_defending[kAttackerListCapacity]{};
    std::uint8_t m_nDefending = 0;

    // Value of the defending man taken out, 0 when none may be taken (a king may not recapture
    // while the attacking list is not empty).
    unsigned TakeCheapestDefender() noexcept;
    // Net gain of the attacking side, 0 or more, capturing a man worth nValue.
    unsigned EvaluateCapture(unsigned nValue) noexcept;
};

// The square of the only Black man able to capture on nSq when it is an undefended Black pawn,
// else 0.
[[nodiscard]] std::uint8_t FindLoneUndefendedBlackPawnAttacker(const TChessboard& b, int nSq) noexcept;
// After a Black capture: the square of a White man that the capture left without its only guard
// while Black attacks it, else 255. Needs the parent node.
[[nodiscard]] std::uint8_t EvaluateLastBlackCapture(const TChessboard& b) noexcept;
// The same test for one square q on the node before Black's capture (the captured man on q).
[[nodiscard]] std::uint8_t FindWhiteManLeftUnguarded(const TChessboard& b, int nSq) noexcept;
// For the man on nSq (either colour): the squares of the White men it attacks or protects, + 64
// when the man is pinned and the capture leaves the pin line (never for a king). Returns the count.
std::uint8_t ListWhiteMenAttackedFrom(const TChessboard& b, int nSq, std::uint8_t* pList) noexcept;

// Capture tests built on the attacker lists.
// White, in single check by the man that made the last move, can take it.
[[nodiscard]] bool CanWhiteCaptureChecker(TChessboard& b) noexcept;
// Black can take the White man giving check from (f, r).
[[nodiscard]] bool CanBlackTakeChecker(TChessboard& b, int f, int r) noexcept;
// White can take on (f, r) (or move there when empty) with a man Black cannot take back at once.
[[nodiscard]] bool CanWhiteCaptureOn(TChessboard& b, int f, int r) noexcept;
// The same question with the rules of the candidate builders; on true pBuffer[0] is the square
// of the capturing man. pBuffer is also the working list: room for 35 + 3 entries.
[[nodiscard]] bool FindWhiteCaptureOn(TChessboard& b, int f, int r, std::uint8_t* pBuffer) noexcept;

}  // namespace tarnwick
