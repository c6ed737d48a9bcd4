// Make-move into a copied node: the only way a search advances a position. There is no unmake.
//
// Contract: the caller writes a byte copy of the parent into the child's slot (the parent's
// thread node stack at the parent's m_nMoves, or any other storage that outlives the child's
// use), sets the child's m_pParent to the parent, and calls the make-move on the child with a
// move that is pseudo-legal in the parent (as the generators produce it; castling as the king's
// move two files sideways from e1 / e8). Every other field is still the parent's.
//
// On success the child is the complete position after the move, every derived field updated,
// m_nMoves one lower, the side that moved not in check. On refusal (0) the child is half-made and
// must be discarded; the caller's move may already have its fourth byte overwritten (1 after an
// en-passant capture, else 0).
//
// The special-heuristic rules woven into both make-moves are called through g_heuristicHooks
// (core/heuristic_hooks.h) and only while the node's heuristics are active: with Heur == 0 a
// make-move is plain chess.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Results of MakeBlackMove.
inline constexpr std::int8_t MAKE_REFUSED = 0;
inline constexpr std::int8_t MAKE_DONE = 1;
inline constexpr std::int8_t MAKE_HOPELESS = -1;  // 255: made, but no mate can be proved below it

// White's move. 0 refused (illegal: the White king left in check, a castling rook that is not its
// root self or that a move of the line reached; or forbidden by an active heuristic), 1 made.
std::uint8_t MakeWhiteMove(TChessboard& child, TMove& move) noexcept;
// The same for a move whose legality the caller has judged on the parent's board by the make-
// move's own tests (TWhiteMoveChecks): a step of the king onto a square of uSafeKingSteps is
// not tested for the king's safety again. Every other move is made as MakeWhiteMove makes it.
std::uint8_t MakeWhiteMoveKnowingSafeKingSteps(TChessboard& child, TMove& move, std::uint64_t uSafeKingSteps) noexcept;

// A White pass: written as the White king's square twice, m_nMoves one lower, the Black king's
// check byte as in the parent. Always made; the caller decides whether White may pass.
bool MakeWhitePass(TChessboard& child) noexcept;

// Black's move (from == to: a pass). 0 refused, 1 made, -1 (255) made but hopeless for White
// under the active heuristics (the child is then complete and valid, as on 1). With
// ucLegal != 0 the caller vouches that the move does not leave the Black king in check and the
// king-safety tests are skipped.
std::int8_t MakeBlackMove(TChessboard& child, TMove& move, std::uint8_t ucLegal) noexcept;

// What a generated move would give, found without making it: the ordering of the searches asks
// this of every move of a list and makes only the moves it searches. Exactly what the make-move
// would answer (made and the other king in check, made without check, refused) wherever the
// answer is given; not judged are the moves whose make-move reads more than the two squares of
// the move (castling, en passant, a Black capture of a White piece, which updates White's cached
// squares first), and every move under active heuristics or a one-colour mode (their hooks may
// refuse): those the caller makes. The board is the same on return as on entry.
// Black's piece counters after White takes the man c (the marked pawn is not counted).
inline void UncountTakenBlackMan(TChessboard& b, TPieceCode c) noexcept {
    switch (c) {
    case BLACK_PAWN: --b.m_nBlackPawns; break;
    case BLACK_BISHOP: --b.m_nBlackBishops; break;
    case BLACK_ROOK: --b.m_nBlackRooks; break;
    case BLACK_QUEEN: --b.m_nBlackQueens; break;
    case BLACK_KNIGHT: --b.m_nBlackKnights; break;
    default: break;
    }
}

// Plays the White man on nFrom onto nTo as ucPlaced (the man himself, or the piece a pawn
// promotes to), taking whatever stands there, asks fn() of that board and takes the move back:
// the board, the counters and White's cached squares are as they were on return. The answer of
// a test that looks one White move ahead without making it in a child.
template <class F>
[[nodiscard]] inline bool WithWhiteManPlayed(TChessboard& b, int nFrom, int nTo, TPieceCode ucPlaced, F&& fn) {
    const std::uint8_t ucMover = b.m_board[nFrom], ucTaken = b.m_board[nTo];
    b.m_board[nFrom] = EMPTY;
    b.UncountPiece(nFrom, ucMover);
    if (ucTaken != EMPTY) {
        b.m_board[nTo] = EMPTY;
        b.UncountPiece(nTo, ucTaken);
    }
    b.PlacePiece(nTo, ucPlaced);
    const bool bResult = fn();
    b.m_board[nTo] = EMPTY;
    b.UncountPiece(nTo, ucPlaced);
    b.PlacePiece(nFrom, ucMover);
    if (ucTaken != EMPTY) b.PlacePiece(nTo, ucTaken);
    return bResult;
}

inline constexpr std::int8_t MOVE_GIVES_CHECK = 1;
inline constexpr std::int8_t MOVE_GIVES_NO_CHECK = 0;
inline constexpr std::int8_t MOVE_IS_REFUSED = -1;
inline constexpr std::int8_t MOVE_NOT_JUDGED = -2;
[[nodiscard]] std::int8_t WhiteMoveCheckVerdict(TChessboard& b, const TMove& move) noexcept;
[[nodiscard]] std::int8_t BlackMoveCheckVerdict(TChessboard& b, const TMove& move) noexcept;

// WhiteMoveCheckVerdict for every move of one node's list: the lines that decide which moves
// check the Black king and which a pin forbids are worked out once for the node, so that a
// quiet move of a rook, bishop, knight, queen or pawn is judged from a few set tests. King
// moves and promotions are judged as WhiteMoveCheckVerdict judges them, and so is every move
// while White is in check (the lines are not read then); under an active heuristic or a
// one-colour mode every move is MOVE_NOT_JUDGED. The board must stay as it was when the object
// was made.
class TWhiteMoveChecks {
public:
    explicit TWhiteMoveChecks(TChessboard& b) noexcept;
    [[nodiscard]] std::int8_t Verdict(const TMove& move) noexcept;
    // The squares next to the White king onto which Verdict judged a king step legal.
    [[nodiscard]] std::uint64_t SafeKingSteps() const noexcept { return m_uSafeKingSteps; }

private:
    TChessboard& m_b;
    bool m_bUsable = false;
    bool m_bInCheck = false;  // White in check: every move goes to WhiteMoveCheckVerdict
    bool m_bKingStepsRead = false;
    std::uint64_t m_uKingStepAttacks = 0;  // read at the first king step of the list
    std::uint64_t m_uSafeKingSteps = 0;    // the king steps judged legal so far
    [[nodiscard]] std::uint64_t BlackAttacksNextToKing() noexcept;
    [[nodiscard]] std::int8_t KingStepVerdict(const TMove& move) noexcept;
    [[nodiscard]] std::int8_t InCheckVerdict(const TMove& move) noexcept;
    std::uint64_t m_uKnightChecks = 0;  // a knight here checks
    std::uint64_t m_uPawnChecks = 0;    // a pawn here checks
    std::uint64_t m_uLineChecks = 0;    // a rook or queen here checks (file and rank rays of the king)
    std::uint64_t m_uDiagonalChecks = 0;  // a bishop or queen here checks
    std::uint64_t m_uDiscoverers = 0;   // the man here uncovers a White slider when he leaves the ray
    std::uint64_t m_uPinned = 0;        // the man here may move only along the ray to his king
};

// The window's make-moves: the same bookkeeping of the node without the engine's verdicts on the
// line (what the user plays, replays or reads on the board is chess, not the search's view of
// it). Same calling convention as above; true made, false refused (never "hopeless").
//   MakeWhiteMoveForGui    no one-colour bishop lift at the root (state 3), no frozen-man rule
//                          of the single-queen mate, no material refusal
//   MakeBlackMoveForGui    no "hopeless" verdicts, the king's safety always tested; the flag is
//                          not used
//   MakeBlackMoveForReplay MakeBlackMoveForGui leaving the register marks alone
bool MakeWhiteMoveForGui(TChessboard& child, TMove& move) noexcept;
bool MakeBlackMoveForGui(TChessboard& child, TMove& move, std::uint8_t ucFlag) noexcept;
bool MakeBlackMoveForReplay(TChessboard& child, TMove& move, std::uint8_t ucFlag) noexcept;

}  // namespace tarnwick
