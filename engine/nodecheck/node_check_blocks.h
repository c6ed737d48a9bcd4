// The heuristic blocks of the node check, one family per source file, and the small node tests
// they share. Each block sees the node after a Black reply (White to move) and ends in one of
// three ways: it lets the check go on, it rejects the node (the line becomes doubtful), or it
// proves a quick White mate and ends the whole check with a pass. None of them leaves the board
// changed; men lifted for a test are put back before it returns.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/king_zone_reach.h"
#include "core/predicates.h"
#include "core/types.h"

namespace tarnwick {

enum class TBlockOutcome : std::uint8_t {
    Go,      // no verdict: the next block runs
    Reject,  // the node breaks the heuristic
    Pass,    // White mates at once: the check passes the node without running the later blocks
};

// ---- SH_SAVEQUEEN/ROOK ------------------------------------------------------------------------
// White must not lose its queen (its rook when it has no queen) to the reply, unless White mates
// at once. With the guard's ply limit set, a loss is tolerated once the quick mate probes fail;
// the parent drops the heuristic when a small-material mate answers the loss. A loss White
// answers at once marks pReply (may be null; mark 0x20) so that the make-move records it in the
// child's flag word; a running grace (flag 0x20) is checked against the thread's ply limit.
[[nodiscard]] TBlockOutcome CheckSaveQueenRookBlock(TChessboard& node, TMove* pReply = nullptr);
// White (to move) has an immediate answer to the loss on the last move's square: a recapture,
// or Black is left with at most one move.
[[nodiscard]] bool IsPieceLossAnswered(TChessboard& node);

// ---- Unstoppable promotion (the ply limit of a tolerated loss) --------------------------------
inline constexpr std::uint8_t kNoPromotion = 255;
// White moves until a White pawn promotes where Black cannot stop it (1 to 3), or kNoPromotion.
// With Black to move Black passes first (or makes its first accepted evasion; none at all gives 1).
// bAllowCaptures lets a pawn reach its path by a capture Black cannot take back.
[[nodiscard]] std::uint8_t CountMovesToUnstoppablePromotion(TChessboard& node, bool bAllowCaptures);
// As above after the White king takes back on nSq (Black without pieces, or its only piece on nSq).
[[nodiscard]] std::uint8_t CountMovesToPromotionAfterKingRecapture(TChessboard& node, int nSq);
// White to move, a White pawn on p on the sixth rank: every advance leaves Black a way to stop it.
[[nodiscard]] bool CanSixthRankPawnBeStopped(TChessboard& b, int p);
// Black to move, a White pawn just arrived on s on the seventh rank: Black can stop it.
[[nodiscard]] bool CanBlackStopSeventhRankPawn(TChessboard& b, int s);
// White to move: after every White move Black can take on t.
[[nodiscard]] bool EveryWhiteMoveLeavesSquareTakeable(TChessboard& b, int t);
// Black to move: a Black check after which Black takes on t or gets there whatever White does.
[[nodiscard]] bool CanBlackReachSquareWithCheck(TChessboard& b, int t);
// Some Black man can get to d (a man on d, not a pawn, that can move counts).
[[nodiscard]] bool CanSomeBlackManReachSquare(TChessboard& b, int d);

// White will promote and Black cannot stop it: a safe promotion now, a sixth-rank pawn that gets
// through (with White to move), a threat after every Black reply (with Black to move), or, against
// a Black king without pieces, a pawn outside the king's square with its way clear.
[[nodiscard]] bool CanWhitePromoteUnstoppably(TChessboard& node);
// The same without the bare-king form: the prospects that count as won material for the edge
// rules' capture count.
[[nodiscard]] bool HasWhitePromotionProspects(TChessboard& node);
// The Black man on nSq has a legal move.
[[nodiscard]] bool HasLegalBlackMoveFrom(TChessboard& b, int nSq);

// ---- Material gain near the Black king ---------------------------------------------------------
// White to move: after a White pass some Black piece (not king, not pawn) has a legal move.
[[nodiscard]] bool HasMovableBlackPiece(const TChessboard& b);
// A capture search of nPlies: White wins material (balance e, in pawns) and keeps at least two
// after Black's best capture, at a node where fnSuccess holds; Black's every reply is answered.
using TMaterialGainTest = bool (*)(TChessboard& node);
[[nodiscard]] bool SearchMaterialGain(TChessboard& node, int nPlies, int e, TMaterialGainTest fnSuccess);
// With five plies or more: White wins material within three plies and ends with three men around
// the Black king's zone while Black's pieces cannot move.
[[nodiscard]] bool CanWinMaterialAndCageKing(TChessboard& node);

// ---- SH_DONTLETFIGUREUNBLOCK ------------------------------------------------------------------
// The guarded Black men stay shut in. bDoubtful is set (never cleared) when a mate probe cannot
// tell; pReply (may be null) gets mark 0x80 when White must answer by shutting the man in again.
[[nodiscard]] TBlockOutcome CheckUnblockBlock(TChessboard& node, TMove* pReply, bool& bDoubtful);
// The number of pieces (queens, rooks, bishops, knights) White has won since the start position;
// 0 without a problem record.
[[nodiscard]] int CountWonPieces(const TChessboard& node) noexcept;

// ---- SH_DONTLETPROMOTEDQUEENMOVE and SH_DONTLETPROMOTEDFIGUREMOVE ----------------------------
// After a Black promotion in the line the new piece (a queen; for the second block any promoted
// piece) may not move freely: White attacks it on its new square (under the strict list the reply
// is marked 0x80: White has to take it), mates at once or soon, or the node is rejected.
[[nodiscard]] TBlockOutcome CheckPromotedQueenBlock(TChessboard& node, TMove* pReply);
[[nodiscard]] TBlockOutcome CheckPromotedFigureBlock(TChessboard& node, TMove* pReply);
// Some White line piece bears on nSq through exactly one man, a White one, that can leave the line.
[[nodiscard]] bool CanWhiteUncoverLineToSquare(TChessboard& b, int nSq) noexcept;
// One of White's last nWhiteMoves moves promoted a pawn to a queen (White has a queen).
[[nodiscard]] bool WasWhiteQueenPromotedRecently(const TChessboard& b, int nWhiteMoves) noexcept;
// The captures on nSq of the side's men (none while that side is in check from elsewhere), a man
// pinned off its line left out, a pawn reaching the last rank as a knight. Returns the count.
[[nodiscard]] std::uint8_t GenerateWhiteCapturesOnSquare(const TChessboard& b, int nSq, TMove* pOut) noexcept;
[[nodiscard]] std::uint8_t GenerateBlackCapturesOnSquare(const TChessboard& b, int nSq, TMove* pOut) noexcept;
// White to move with a pawn on the seventh rank and more than two plies left: some capture on nSq
// leaves White a safe promotion after every Black capture back on nSq (an answer the heuristics
// reject fails the capture). Makes moves on copies; the node is unchanged.
[[nodiscard]] bool CanForcePromotionVia(TChessboard& b, int nSq);

// ---- SH_DONTLOSEANYFIGURES ------------------------------------------------------------------------
// Flag-word bit set on the node after White's answer to a marked reply that took a White piece:
// from then on only a Black king without a flight square keeps the line.
inline constexpr std::uint16_t NODE_FLAG_PIECE_LOSS_ANSWERED = 0x2000;
// The reply took a White piece (a pawn by the option): an exchange, a quick mate, or a boxed king
// with force left (the reply is marked 0x80) keeps the line; else the node is rejected.
[[nodiscard]] TBlockOutcome CheckKeepFiguresBlock(TChessboard& node, TMove* pReply);

// LookForQuickerMate<N> with the Black king held on the edge for the probe when it stands on the
// edge or on b2, b7, g2, g7 (the plain edge form, inner corners included, without its relaxations);
// Heur, HeurParams, the edge options and the node's grace bit are as before afterwards.
template <int N>
[[nodiscard]] bool LookForQuickerMateWithEdgeHeuristic(TChessboard& b);

// ---- SH_AREKINGSNEAR and SH_KEEPKINGNEARCORNER -------------------------------------------------
[[nodiscard]] TBlockOutcome CheckKingsNearBlock(TChessboard& node);
[[nodiscard]] TBlockOutcome CheckKingNearCornerBlock(TChessboard& node);

// ---- SH_KEEPKINGONTHEEDGE and SH_KEEPKINGWITHINEXTEDGE -------------------------------------------
// The Black king stays on the edge (the strict form: it does not move, its root square aside);
// the extended edge allows one step inside. An excuse (a trade, won material, a grace period)
// keeps the node; otherwise a short forced mate passes it or it is rejected. pReply (may be null)
// gets mark 0x20 when a violation opens the grace period of option "D".
[[nodiscard]] TBlockOutcome CheckKingOnEdgeBlock(TChessboard& node, TMove* pReply);
[[nodiscard]] TBlockOutcome CheckExtendedEdgeBlock(TChessboard& node, TMove* pReply);
// Free squares next to the Black king that White does not attack (the king on its square),
// counted up to two.
[[nodiscard]] int CountBlackKingFlightsUpToTwo(const TChessboard& b) noexcept;
// The node's last move was a straight Black pawn advance the edge rule need not judge: a White
// pawn takes it on its way (no Black pawn can take back), a man blocks its file for good, the
// White king reaches its promotion square in time, or a White man comes up beside it and White
// mates at once or by a check after which every reply is mated within two moves.
[[nodiscard]] bool IsBlackPawnAdvanceHarmless(TChessboard& b);
// A Black piece (not king, not pawn) made the node's last move while every other Black piece is
// shut in by Black men on its neighbouring squares (or there is none): only the mover shuffles.
[[nodiscard]] bool IsBlockadeAfterBlackPieceMove(TChessboard& b) noexcept;
// Free squares two steps from the Black king (lifted) that White does not attack and that the king
// reaches through one of its flights; each counted once.
[[nodiscard]] int CountBlackKingSecondStepSquares(TChessboard& b) noexcept;
// A White knight, a bishop on the Black king's file or rank, or a rook on one of its diagonals
// stands on an open line to the king with a White slider of that line's kind behind it: moving
// it away gives a discovered check.
[[nodiscard]] bool HasWhiteDiscoveredCheckBattery(const TChessboard& b) noexcept;

// ---- the pattern blocks --------------------------------------------------------------------------
// SH_SEASNAKE: inside a quicker-mate probe the node passes at once; a Black queen landing where
// White does not attack it must be met by a quick mate.
[[nodiscard]] TBlockOutcome CheckSeaSnakeBlock(TChessboard& node);
// SH_SWEEPINGWHITEROOK: a Black bishop moving onto the squares of the other colour than its king's,
// off the diagonals of its root square and out of White's reach, must be met by mate in two; a
// bishop that was a pawn at the root always.
[[nodiscard]] TBlockOutcome CheckSweepingRookBlock(TChessboard& node);
// SH_KEYWHITEFIGURE: a Black man stepping into the line between the recorded key figure and the
// Black king must be one the figure can take, or a quick mate by checks must follow; a move onto
// the figure's square must be met by mate at once.
[[nodiscard]] TBlockOutcome CheckKeyFigureBlock(TChessboard& node);
// SH_DONTLEAVEMAINDIAGONAL (with the strict edge form only): the White bishop of the root square
// stays on a diagonal of the Black king unless the reply can be punished or a mate in two by
// checks follows; a Black capture of a White bishop on those diagonals must be met by a quick mate.
[[nodiscard]] TBlockOutcome CheckMainDiagonalBlock(TChessboard& node);
// SH_ONECOLORPLAYPOSSIBLE: a piece Black promoted on the first rank leaving it breaks one-colour
// play unless White mates at once.
[[nodiscard]] TBlockOutcome CheckOneColourBlock(TChessboard& node);
// SH_ASSERTBLACKKINGSURROUNDED, strict form ("AssertBKS(strict)"): a Black king with more than two
// flights is rejected unless White mates in one. The normal form gives no verdict here.
[[nodiscard]] TBlockOutcome CheckSurroundedKingBlock(TChessboard& node);
// Pass on a mate within three plies (two White moves, the plies left capped at 3), else reject.
[[nodiscard]] TBlockOutcome TwoMoveLadderVerdict(TChessboard& node);
// Some White move leaves the Black king no flight back towards the centre (a square next to it
// on files and ranks 2 to 7, free of Black men and of White attack).
[[nodiscard]] bool CanWhiteSealKingFromCentre(TChessboard& b);
// A mate in one, or within three plies by a first move that checks (castling included).
[[nodiscard]] bool CastleTwoLadder(TChessboard& b);
// The normal (non-strict) form of the surrounded-king block: a Black king with more escape
// squares than White's force allows is rejected unless one of the excuses holds (a loss White
// answers, a safe promotion, a queen that wins a guard, a check White meets keeping its pawn's
// threat, ...). The excuses whose tests this system does not have are not applied: such nodes
// are rejected (doubtful), never lost.
[[nodiscard]] TBlockOutcome NormalSurroundedKingBlock(TChessboard& node);

// ---- pre-tests of the surround, key-figure and reduction blocks ---------------------------------
// The kings three squares apart: a White king step (to a square two from the Black king, free of
// White men and of Black attack with the king lifted) after which the Black king has no flight
// (one, unless it has just come from a square White then attacks) and Black no checking move.
[[nodiscard]] bool CanWhiteKingStepToBoxBlackKing(TChessboard& b) noexcept;
// The White man on a takes on t, the Black man on c takes back (pawns promote to queens): 1 when
// White is then left without mate in one, when the capture is impossible or refused, or when the
// recapture is rejected by the heuristics; 0 when the recapture is illegal or White mates after it.
[[nodiscard]] std::uint8_t DoesExchangeOnSquareFailToMate(TChessboard& b, int a, int t, int c);
// A White check (no mate-in-one test first) leaving Black no defence or a single one, then a chain
// of any checks with single defences, mates within min(plies, nLimit) plies.
[[nodiscard]] bool HasMateByChecksWithSingleDefences(TChessboard& b, int nLimit);
// A Black pawn stands on one of the squares next to the Black king.
[[nodiscard]] bool IsBlackPawnNextToBlackKing(const TChessboard& b) noexcept;

// ---- checks and their answers ---------------------------------------------------------------------
// Up to two White checks (written to pOut) whose checking man Black cannot take: a discovered
// check whose discovering man the Black king cannot take either, a direct check not taken with
// the moved man lifted; while White is in check, evasions that give check. Returns 0, 1 or 2.
[[nodiscard]] std::uint8_t FindSafeWhiteChecks(TChessboard& b, TMove* pOut);
// The Black moves onto the squares strictly between nFrom and nTo (a line), square by square from
// nFrom; a pawn reaching the first rank four times (queen, rook, bishop, knight). Returns the count.
std::uint8_t GenerateBlackInterpositions(const TChessboard& b, int nFrom, int nTo, TMove* pOut) noexcept;
// White's one safe check leaves Black at most one defence (a flight of the lifted king that was
// not a White man's square, or one interposition); the check is written to out.
[[nodiscard]] bool IsCheckWithAtMostOneDefence(TChessboard& b, TMove& out);
// That check, Black's single defence, and the Black king left at most one flight: White then mates
// at once (one ply left) or by a forcing mate in two.
[[nodiscard]] bool FindForcedCheckLineToMate(TChessboard& b);
// The eighth-rank square of file f is safe from Black men other than the king: none takes there,
// or the single taker (men behind it counted as takers) is won back by the White king or another
// White man (only by the king when White is in check from elsewhere).
[[nodiscard]] bool IsBackRankSquareSafe(TChessboard& b, int f) noexcept;
// The same with the square q emptied for the test.
[[nodiscard]] bool IsBackRankSquareSafeWithSquareEmptied(TChessboard& b, int f, int q) noexcept;
// White has a double check after which the lifted Black king keeps at most two flights (false
// while White is in double check or has no queen, rook or bishop).
[[nodiscard]] bool HasDoubleCheckLeavingFewFlights(TChessboard& b);

// ---- king-region tests of the surround block ---------------------------------------------------
// The kings on one diagonal with only empty squares between and a White bishop or queen first
// beyond the Black king: the White king's steps (not along that diagonal) to squares without a
// White man that Black does not attack with the White king lifted. Returns how many were written.
int ListWhiteKingStepsInDiagonalOpposition(TChessboard& b, int* pOut) noexcept;
// Over the squares next to the Black king: the Black men other than pawns and the king that
// attack each, summed.
[[nodiscard]] int CountBlackPieceGuardsNearKing(const TChessboard& b) noexcept;
// A Black man first on a line from the Black king that a White queen takes along a free line,
// unpinned, without Black taking back (White not in check); in single check, the checker taken
// that way by a queen that sees the Black king. The square, or 255.
[[nodiscard]] int FindSafeQueenCaptureNearKing(TChessboard& b) noexcept;
// White's captures of the man on nSq (only the king's, when White is in check from elsewhere); a
// pawn taking onto the eighth rank promotes to a knight. Returns the count written.
int GenerateWhiteCapturesOfMan(TChessboard& b, int nSq, TMove* pOut) noexcept;
// White, in check from nChecker, takes the checker with a pawn on its seventh rank left and every
// Black reply leaves a promotion threat.
[[nodiscard]] bool CanCaptureCheckerKeepingPromotionThreat(TChessboard& b, int nChecker);
// The White men that take the Black man on (f, r) without Black taking back (the king only when
// White is in check from elsewhere; en passant after a double step). Returns the count written;
// pOut has room for the attacker list and two more.
int ListSafeWhiteTakers(TChessboard& b, int f, int r, std::uint8_t* pOut) noexcept;
// Black's last move took a White man that stood near the Black king, and White takes back safely
// with a man of a matching kind (or a pawn on the seventh rank).
[[nodiscard]] bool HasMatchingWhiteRecapture(TChessboard& b) noexcept;
// White has a queen it promoted on the move before the last, or a safe promotion now.
[[nodiscard]] bool CanWhitePromoteSafelyOrJustPromoted(TChessboard& b) noexcept;

// White queens and rooks, and White bishops and knights, that bear on the zone.
[[nodiscard]] int CountHeavyPiecesNearBlackKing(const TChessboard& b) noexcept;
[[nodiscard]] int CountMinorPiecesNearBlackKing(const TChessboard& b) noexcept;
// White queens bearing on the zone by the queen rule (the cached queen alone while the cache is valid).
[[nodiscard]] int CountWhiteQueensNearBlackKingZone(const TChessboard& b) noexcept;
// In the endings of a lone White queen (or one pawn) against a Black queen and pawn: the Black
// king has at most one flight, or two with the kings close and White not in check. Other
// material: true.
[[nodiscard]] bool IsBlackKingBoxedIn(TChessboard& b) noexcept;
// A legal check of the queen on q from a square next to the Black king that another White man
// guards and no Black man but the king attacks; the form over every White queen (the cached one
// alone while the cache is valid).
[[nodiscard]] bool QueenHasGuardedContactCheck(TChessboard& b, int q) noexcept;
[[nodiscard]] bool WhiteQueenHasGuardedContactCheck(TChessboard& b) noexcept;

// ---- shared node tests --------------------------------------------------------------------------
// White to move: some White pawn on the seventh rank promotes on a square Black cannot take back
// (the push onto an empty square, or a capture of a Black man diagonally ahead). White in check:
// only a capture of the checking man counts, none under a double check. A square the Black king
// or another Black man can take on still counts when a second unpinned White pawn guards it and,
// with that pawn lifted, Black has fewer than two takers. A pawn pinned across its move does not
// count.
[[nodiscard]] bool HasSafeWhitePromotion(TChessboard& node) noexcept;
// The plain form: a White pawn on the seventh rank can move to the eighth, straight or by taking,
// onto a square away from the Black king that no other Black man attacks with the pawn lifted
// (pins, of either side, are not looked at). The board is as it was on return.
[[nodiscard]] bool HasWhitePawnWithSafePromotion(TChessboard& node) noexcept;
// White has pawns and at least two pieces, and either Black has only its king and some White pawn
// is within the White moves left of promotion, or Black has one man besides its king and some
// White move takes it leaving that situation.
[[nodiscard]] bool CanWhiteWinPawnRace(TChessboard& node) noexcept;
// Black queens, rooks, bishops and knights.
[[nodiscard]] int CountBlackPieces(const TChessboard& b) noexcept;
// The man that stood, in the parent, on the target square of the node's last move (what the move
// captured); EMPTY without a parent, after a pass or for a quiet move.
[[nodiscard]] std::uint8_t CapturedByLastMove(const TChessboard& node) noexcept;

}  // namespace tarnwick
