// The material and figure rules of the special-heuristics detection: the summary of the root's
// material the rules share, and the rules that keep White's queen or rook, freeze promoted Black
// men, keep the Black king from receding and tidy the set before the search. Every rule only
// chooses heuristics; none decides anything about the solution.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The root's material as the rules see it. "Adjusted" counts leave out a White queen that Black
// wins at once; the node's counters keep it.
struct TDetectionMaterial {
    int m_nQueens = 0;         // White queens, adjusted
    int m_nHeavy = 0;          // White queens and rooks, adjusted
    int m_nOfficers = 0;       // White queens, rooks, bishops and knights, adjusted
    int m_nWhiteMaterial = 0;  // 9 per queen, 5 per rook, 3 per minor piece, 1 per pawn
    int m_nBlackMaterial = 0;
    int m_nLiftedFlights = 0;  // the Black king's flights with the king off its square
    int m_nBlackMobileMen = 0; // Black men with a legal move (after a White pass at White to move)
    bool m_bPromotionThreat = false;
    bool m_bSubStepUnhemmed = false;  // the few-men sub-step ran and found the Black king unhemmed
};

[[nodiscard]] TDetectionMaterial SummariseDetectionMaterial(TChessboard& node);

// The Black men (king and pawns included) with at least one legal move; at White to move after a
// White pass, the man that checked White before the pass counting at once.
[[nodiscard]] int CountBlackMobileMen(TChessboard& node);

// Black pieces other than pawns (the king included) have a legal move after which White has no
// mate in one; at White to move after a White pass.
[[nodiscard]] bool HasBlackPieceMoveAvoidingMateInOne(TChessboard& node);

// Black pawns on the first three ranks (bThirdRank) or on the first two.
[[nodiscard]] int CountAdvancedBlackPawns(const TChessboard& node, bool bThirdRank) noexcept;

// The guarded Black figures of one kind still shut in: the per-kind counters of the node check.
[[nodiscard]] int CountImmobileListedBlackMen(TChessboard& node, std::uint8_t ucMan);

// White has exactly one queen and one knight and nothing else but its king, and at most two Black
// men stand next to the Black king.
[[nodiscard]] bool IsQueenKnightAgainstLooseKing(const TChessboard& node) noexcept;

// A White knight or bishop on the first rank has a Black pawn in front of it on the second rank
// with no Black pawn beside that pawn, and the first man above the pawn is a Black rook or queen.
[[nodiscard]] bool IsWhiteMinorBlockedUnderBlackHeavyPiece(const TChessboard& node) noexcept;

// The early rules every root gets. The main diagonal: a cornered Black king whose only man
// escaping mate in one is a bishop or queen on a long diagonal between it and a White bishop,
// every White capture of that man illegal or stalemating: SH_DONTLEAVEMAINDIAGONAL with the
// man's square. Returns the single-queen-mate result: Black has only pawns besides its king,
// White a lone (adjusted) queen or a promotion in reserve, and a queen mate square lies far from
// the White king.
// *pSoleEscaper gets the square of the only Black man escaping mate in one when the main-diagonal
// test found exactly one (255 otherwise).
bool ApplyEarlyRules(TChessboard& node, const TDetectionMaterial& m, std::uint8_t* pSoleEscaper);

// White has one queen and nothing else, Black pawns and a rook with its king on the edge, and a
// bishop, or (no bishop) two knights with more than 50 plies left: the position may reduce to a
// precalculated one.
[[nodiscard]] bool IsReductionToGlobalRegisterPosition(const TChessboard& node) noexcept;

// The rules of the main branch that run before the Black king's confinement is chosen: the guard
// list asked for before the search, keeping a lone queen or a lone rook, the promoted-man rules
// and the receding king.
void ApplyMaterialAndFigureRules(TChessboard& node, const TDetectionMaterial& m);

// The edge choices confirmed by probes (phase three): a lone Black queen facing minor pieces
// sets the C parameter; the strict and almost-strict edge stand only on their probes, and an
// edge no probe confirms becomes the extended edge (no D parameter); without a confinement,
// three officers against a king with few flights surround it. bLoneHeavy: the lone heavy piece
// racing a pawn was found.
void ApplyEdgeProbeRules(TChessboard& node, const TDetectionMaterial& m, bool bLoneHeavy);

// White's rook sweeps the first rank behind Black's pawns while White's other line pieces pin
// immobile Black men and Black has at most one piece with a safe move.
[[nodiscard]] bool IsSweepingWhiteRookPosition(TChessboard& node);

// The adjustments made once the confinement is chosen (White to move with moves to try): the
// figure rules reconciled, the promoted-man rules narrowed, the extended edge made strict when
// the king is boxed in, and the near-corner rule.
void ApplyClosingFigureAdjustments(TChessboard& node, const TDetectionMaterial& m);

}  // namespace tarnwick
