// Does White keep control after a Black reply when its king stands on an island square? The short
// searches the island map and the sea snake's reply test rest on: a forcing win for White after the
// reply, Black's escape from a short mate, and the quick tests of Black's replies and pawn steps.
// Judgements for the heuristics: a square they call held only shapes the king's island, it never
// proves a mate. Moves are made on the thread's node stack; the node is left as it was found.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

// A Black move as the searches exclude it: from-square x 256 + to-square.
[[nodiscard]] constexpr int ExcludedMove(const TMove& move) noexcept { return move.m_from * 256 + move.m_to; }

// White to move after a Black reply (nExcluded): White mates shortly, wins a Black piece with a
// capture that every reply answers, or has a move after which Black cannot escape a short mate.
// After the capture a pawn's check on a square no other Black man defends needs no answer when the
// White king could take the pawn there, the square being one it can hold (CanWhiteKingReachSquare
// of the thread's record).
// pKingSteps, when given, collects the destinations of winning White king moves (the search goes
// on after the first win then).
[[nodiscard]] bool HasWhiteForcingWin(TChessboard& node, int nExcluded, TSquareList* pKingSteps,
                                      const TSeaSnakeState& record);
// The nested form: the checking pawn's square is judged by the strongest island test
// (TIslandReplyTest::D), whose reply test asks the nested and probe-backed forms in turn.
[[nodiscard]] bool HasWhiteForcingWinNested(TChessboard& node, int nExcluded, TSquareList* pKingSteps,
                                            const TSeaSnakeState& record);
// The probe-backed form: the nested one in which a reply to the capture of a Black piece also
// counts as answered when White mates within four moves after it (IsMateInFourWithRegister).
[[nodiscard]] bool HasWhiteForcingWinWithProbe(TChessboard& node, int nExcluded, TSquareList* pKingSteps,
                                               const TSeaSnakeState& record);

// After the Black reply move (reply: the node it led to, White to move): it was a pawn's check
// from a square no other Black man defends, and the White king may take the pawn there, the
// square being one it can hold (CanWhiteKingReachSquare with the island test eTest, of the
// thread's record, or of record without search data; the destinations of its winning king moves go
// into pKingSteps). Needs four plies left in reply. The node is left as it was found.
[[nodiscard]] bool IsCheckingPawnTakenByKing(TChessboard& reply, const TMove& move, const TSeaSnakeState& record,
                                             TSquareList* pKingSteps, TIslandReplyTest eTest = TIslandReplyTest::A);

// The continuation tests of the island's reply test, White to move after the Black reply
// nReply (excluded-move form): White mates shortly (the full form: the short forced-mate ladder up
// to nine plies; the short form: within two), or, unless the reply captured, takes a Black piece
// after which every reply is mated quickly, or has a move after which Black has no escape. With
// pKingSteps every such king move's destination is collected.
[[nodiscard]] bool IsReplyHeldByWhiteMove(TChessboard& node, int nReply, TSquareList* pKingSteps,
                                          const TSeaSnakeState& record);
[[nodiscard]] bool IsReplyHeldByWhiteMoveShort(TChessboard& node, int nReply, TSquareList* pKingSteps,
                                               const TSeaSnakeState& record);

// Black to move after a White move: a Black move other than nExcluded escapes: it is hopeless for
// White, or White neither mates in one nor (the full form) mates in two after it, or White mates
// in two but the move lands elsewhere than the excluded one, or a Black piece still avoids the
// mate. The short form counts every quiet reply White cannot mate in one as an escape.
[[nodiscard]] bool CanBlackEscapeAfterWhiteMove(TChessboard& node, int nExcluded);
[[nodiscard]] bool CanBlackEscapeAfterWhiteMoveShort(TChessboard& node, int nExcluded);

// Black to move: some Black move other than nExcluded escapes a short mate (made but hopeless for
// White, not mated within three, or mated but landing elsewhere than the excluded move, or landing
// there while a Black piece still avoids the mate).
[[nodiscard]] bool CanBlackEscapeShortMate(TChessboard& node, int nExcluded);

// Black to move: every reply is mated within two (one at one ply). Moves of the shuttling piece to
// empty squares (with the sea snake on; else the man on the first square of pPair, or its second)
// are passed over, and so are harmless pawn steps in front of a White man.
[[nodiscard]] bool AreAllBlackRepliesMatedQuickly(TChessboard& node, const TSeaSnakeState& record,
                                                  const std::uint8_t* pPair = nullptr);

// After a Black pawn move: the pawn threatens a White officer or can break through next to one.
[[nodiscard]] bool IsBlackPawnStepDangerous(TChessboard& node);

// Black pawns (but the one on nLeftOut) with a push or a capture free of a pin; a push onto a
// square of the shuttling piece does not count while the sea snake is on.
[[nodiscard]] std::uint8_t CountMobileBlackPawns(const TChessboard& node, int nLeftOut);

// Whether Black contests the file above (nFile, nRank): a Black man on it above the next square,
// or a square attacked by a Black man that is neither one of the thread's frozen Black pieces nor
// on nLeftOut (the Black king counts only where White does not cover the square).
[[nodiscard]] bool IsFileAboveContestedByBlack(const TChessboard& node, int nFile, int nRank, int nLeftOut);

}  // namespace tarnwick
