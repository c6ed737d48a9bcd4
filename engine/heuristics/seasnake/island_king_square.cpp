/*
 * Judges by short searches whether White keeps its grip after a Black reply or Black slips out.
 * The White-to-move tests look for a short mate first, then for captures, and then play each White
 * move and pass the child to a Black-to-move test that goes through the replies. They rely on
 * m_nMoves, m_lastMove and m_pParent of the node passed in, since these set the mate depth and
 * tell whether the reply captured. Variants share one body, chosen by an enum or a template flag.
 * The test of a checking pawn leads back into the island map through CanWhiteKingReachSquare.
 */
#include "engine/heuristics/seasnake/island_king_square.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/node_restore.h"
#include "engine/heuristics/positions/black_escapes.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/heuristics/positions/sea_snake_zugzwang.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/register_mate_searches.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/short_forced_mates.h"

namespace tarnwick {

namespace {

// Colour is not looked at, so a caller that needs a Black or a White officer has to test that
// itself.
[[nodiscard]] bool IsOfficer(std::uint8_t c) noexcept {
    const int k = PieceKind(c);
    return c != EMPTY && k != FIG_KING && k != FIG_PAWN;
}

// White to move: a mate within the plies left, looked for as deep as nine plies.
[[nodiscard]] bool IsShortMateAnswer(TChessboard& node, bool bLookup) {
    // Without lookup the plies left choose the search: up to 3 a mate in two, up to 5 the next
    // test, below 10 the deep one.
    const int p = node.m_nMoves;
    if (p <= 1) return IsWhiteMateInOne(node);
    if (bLookup) return FindShortForcedMateWithin(node, 9);
    if (p <= 3) return IsMateInTwoNoLookup(node);
    if (p <= 5) return FindShortForcedMateNoLookup(node);
    if (p < 10) return FindShortForcedMateDeepNoLookup(node);
    // With ten plies or more the search runs on a stack copy cut to 9, so a node with 12 plies
    // keeps its 12. This branch needs the thread's search data.
    TChessboard& copy = node.m_pSearchData->StackNode(node.m_nMoves);
    copy = node;
    copy.m_nMoves = 9;
    return FindShortForcedMateDeepNoLookup(copy);
}

// The capturing man on nTo is safe: the Black king does not stand next to it undefended, and no
// other Black man attacks it.
[[nodiscard]] bool IsCapturerSafe(const TChessboard& node, int nTo) noexcept {
    std::uint8_t e = 0;
    if (KingDistance(nTo, node.BlackKingSquare()) == 1 && !IsAttackedByWhite(node, FileOf(nTo), RankOf(nTo))) return false;
    return !FindBlackAttackerNoKing(node, FileOf(nTo), RankOf(nTo), &e);
}

}  // namespace

bool IsCheckingPawnTakenByKing(TChessboard& reply, const TMove& move, const TSeaSnakeState& record,
                               TSquareList* pKingSteps, TIslandReplyTest eTest) {
    // A pawn that promoted with its move is no longer a BLACK_PAWN on nTo, so the test below turns
    // it away.
    const int nTo = move.m_to & 63;
    // The king's square test passes and lets Black reply: it needs three plies below this one.
    if (reply.m_nMoves < 4 || !reply.IsWhiteInCheck() || reply.m_board[nTo] != BLACK_PAWN) return false;
    if (IsAttackedByBlack(reply, FileOf(nTo), RankOf(nTo))) return false;
    // Puts the node back on every way out; it has to exist before the pawn is taken off.
    const TNodeRestore restore(reply);
    // The pawn leaves both the piece count and the board, so the king's test sees the square as it
    // is after the king has captured there.
    reply.UncountPiece(nTo, BLACK_PAWN);
    reply.m_board[nTo] = EMPTY;
    const TSeaSnakeState& threadRecord = reply.m_pSearchData ? ThreadState(reply).m_SeaSnake : record;
    return CanWhiteKingReachSquare(reply, FileOf(nTo), RankOf(nTo), threadRecord, pKingSteps, nullptr, eTest);
}

namespace {

// The three forms of the forcing win. The nested ones judge a checking pawn's square by the
// strongest island test (D) instead of A; the probe-backed one also counts a reply to the capture
// of a Black piece as answered when White mates within four moves after it (register-backed).
enum class TForcingWinForm : std::uint8_t { Plain, Nested, Probe };

// The forcing win needs a White capture of a Black piece (or a checking capture) after which every
// Black reply is answered: the capture is what takes Black's last spare resource away.
bool HasAnsweredCapture(TChessboard& node, const TSeaSnakeState& record, TSquareList* pKingSteps, TForcingWinForm eForm) {
    // The form decides only how a checking pawn's square is judged here and, further down, whether
    // the mate in four is tried.
    const TIslandReplyTest ePawnTest = eForm == TForcingWinForm::Plain ? TIslandReplyTest::A : TIslandReplyTest::D;
    TMove aCaptures[kMaxCapturesPerMan];
    TMove aReplies[kMaxMovesPerNode];
    for (int s = 0; s < 64; ++s) {
        if (!IsWhiteMan(node.m_board[s])) continue;
        const std::uint8_t nCaptures = GenerateWhitePieceCaptures(node, s, aCaptures);
        for (std::uint8_t i = 0; i < nCaptures; ++i) {
            // Read from the node before the move, because afterwards the capturing man stands on
            // that square.
            const std::uint8_t ucTaken = node.m_board[aCaptures[i].m_to];
            TChessboard& child = PrepareChild(node);
            TMove m = aCaptures[i];
            if (MakeWhiteMove(child, m) == 0) continue;
            // A checking capture may take a pawn or leave the capturer hanging. A quiet one must
            // win an officer and keep the capturer.
            if (!child.IsBlackInCheck() && (!IsOfficer(ucTaken) || !IsCapturerSafe(child, m.m_to))) continue;
            const std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
            bool bFailed = false, bAnswered = false, bMade = false;
            for (std::uint8_t j = 0; j < nReplies && !bFailed; ++j) {
                // Taken from child, before the reply fills the square.
                const bool bQuiet = child.m_board[aReplies[j].m_to] == EMPTY;
                TChessboard& reply = PrepareChild(child);
                TMove r = aReplies[j];
                const std::int8_t v = MakeBlackMove(reply, r, 0);
                if (v == MAKE_REFUSED) continue;
                // Such a pawn check is passed over before bMade is set, so it counts neither as a
                // reply made nor as one answered.
                if (v != MAKE_HOPELESS && child.m_board[aReplies[j].m_from] == BLACK_PAWN &&
                    IsCheckingPawnTakenByKing(reply, r, record, pKingSteps, ePawnTest))
                    continue;
                bMade = true;
                if (v == MAKE_HOPELESS) {
                    bFailed = true;
                } else if (IsShortMateAnswer(reply, false) ||
                           (bQuiet && IsOfficer(ucTaken) && AreAllBlackRepliesMatedQuickly(child, record)) ||
                           (eForm == TForcingWinForm::Probe && IsOfficer(ucTaken) && IsMateInFourWithRegister(reply))) {
                    bAnswered = true;
                } else {
                    bFailed = true;
                }
            }
            // At least one reply must have been answered, or none made while Black is in check. If
            // one reply is refused, one is a pawn check the king can take and one is mated, the
            // capture wins; with just the first two it wins only when it gave check. Stalemate
            // therefore does not count.
            if (!bFailed && (bAnswered || (!bMade && child.IsBlackInCheck()))) return true;
        }
    }
    return false;
}

// pKingSteps is filled by the loop of step 4 and by the king's test of a checking pawn's square. A
// win by mate or by the capture of an officer can return true with the list empty or incomplete.
bool HasWhiteForcingWinT(TChessboard& node, int nExcluded, TSquareList* pKingSteps, const TSeaSnakeState& record,
                         TForcingWinForm eForm) {
    // 1. A short mate.
    if (IsShortMateAnswer(node, true)) return true;
    // 2. A capture of a Black piece every reply of which White answers.
    if (HasAnsweredCapture(node, record, pKingSteps, eForm)) return true;
    // 3. After a Black capture nothing but those.
    const TChessboard* pParent = node.m_pParent;
    // The parent still shows the board before the reply, so a man on the reply's target square
    // there means that the reply captured.
    if (pParent && !node.m_lastMove.IsPass() && pParent->m_board[node.m_lastMove.m_to] != EMPTY) return false;
    // 4. A White move after which Black cannot escape a short mate.
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    bool bWon = false;
    for (std::uint8_t i = 0; i < n; ++i) {
        const std::uint8_t ucTaken = node.m_board[aMoves[i].m_to];
        const bool bKing = aMoves[i].m_from == node.WhiteKingSquare();
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        // This win returns at once, even while king steps are being collected.
        if (IsOfficer(ucTaken) && IsBlackMan(ucTaken) && AreAllBlackRepliesMatedQuickly(child, record)) return true;
        if (CanBlackEscapeShortMate(child, nExcluded)) continue;
        // Without a list the first winning move settles the answer; with one the loop goes on, so
        // that every winning king move is recorded.
        if (!pKingSteps) return true;
        if (bKing) pKingSteps->Add(m.m_to);
        bWon = true;
    }
    return bWon;
}

}  // namespace

bool HasWhiteForcingWin(TChessboard& node, int nExcluded, TSquareList* pKingSteps, const TSeaSnakeState& record) {
    return HasWhiteForcingWinT(node, nExcluded, pKingSteps, record, TForcingWinForm::Plain);
}

bool HasWhiteForcingWinNested(TChessboard& node, int nExcluded, TSquareList* pKingSteps, const TSeaSnakeState& record) {
    return HasWhiteForcingWinT(node, nExcluded, pKingSteps, record, TForcingWinForm::Nested);
}

bool HasWhiteForcingWinWithProbe(TChessboard& node, int nExcluded, TSquareList* pKingSteps,
                                 const TSeaSnakeState& record) {
    return HasWhiteForcingWinT(node, nExcluded, pKingSteps, record, TForcingWinForm::Probe);
}

namespace {

template <bool bShort>
bool CanBlackEscapeAfterWhiteMoveT(TChessboard& node, int nExcluded) {
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    // The low byte of the excluded form is the target square: e7-e5 is 52 x 256 + 36 = 13348, and
    // 13348 & 255 gives 36.
    const int nExcludedTo = nExcluded & 255;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (ExcludedMove(aReplies[i]) == nExcluded) continue;
        TChessboard& child = PrepareChild(node);
        TMove m = aReplies[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        // With no ply left White cannot mate any more, so the reply counts as an escape.
        if (v == MAKE_HOPELESS || child.m_nMoves < 1) return true;
        if (IsWhiteMateInOne(child)) continue;
        // The short form stops here for a reply that gives no check; a checking one still goes to
        // the mate in two.
        if (bShort && !child.IsWhiteInCheck()) return true;
        if (IsMateInTwoCapped(child)) continue;
        // Without a mate in two a reply to any other square escapes at once. One that lands on the
        // excluded move's square escapes only with at most one ply left, or when the piece test
        // for its depth finds a move that avoids the mate.
        if (m.m_to != nExcludedTo || child.m_nMoves <= 1) return true;
        if (child.m_nMoves == 3 ? HasBlackPieceMoveAvoidingMateInOne(child) : HasBlackPieceMoveAvoidingMateInTwo(child) != 0)
            return true;
    }
    return false;
}

template <bool bShort>
bool IsReplyHeldByWhiteMoveT(TChessboard& node, int nReply, TSquareList* pKingSteps, const TSeaSnakeState& record) {
    if (node.m_nMoves < 1) return false;
    if (bShort ? IsMateInTwoCapped(node) : FindShortForcedMateWithin(node, 9)) return true;
    const TChessboard* pParent = node.m_pParent;
    if (pParent && !node.m_lastMove.IsPass() && pParent->m_board[node.m_lastMove.m_to & 63] != EMPTY) return false;
    // Handing over the pair lets the man that shuttles between these two squares be passed over
    // even when the sea snake flag is off.
    const std::uint8_t aPair[2] = {record.m_FirstSquare, record.m_SecondSquare};
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    bool bHeld = false;
    for (std::uint8_t i = 0; i < n; ++i) {
        const std::uint8_t ucTaken = node.m_board[aMoves[i].m_to];
        const bool bKing = aMoves[i].m_from == node.WhiteKingSquare();
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        if (IsOfficer(ucTaken) && IsBlackMan(ucTaken) && AreAllBlackRepliesMatedQuickly(child, record, aPair)) return true;
        // The same bShort goes down, so the short form is short both in its own mate test and in
        // the test of Black's escapes.
        if (CanBlackEscapeAfterWhiteMoveT<bShort>(child, nReply)) continue;
        if (!pKingSteps) return true;
        bHeld = true;
        if (bKing) pKingSteps->Add(m.m_to);
    }
    return bHeld;
}

}  // namespace

bool IsReplyHeldByWhiteMove(TChessboard& node, int nReply, TSquareList* pKingSteps, const TSeaSnakeState& record) {
    return IsReplyHeldByWhiteMoveT<false>(node, nReply, pKingSteps, record);
}

bool IsReplyHeldByWhiteMoveShort(TChessboard& node, int nReply, TSquareList* pKingSteps, const TSeaSnakeState& record) {
    return IsReplyHeldByWhiteMoveT<true>(node, nReply, pKingSteps, record);
}

bool CanBlackEscapeAfterWhiteMove(TChessboard& node, int nExcluded) {
    return CanBlackEscapeAfterWhiteMoveT<false>(node, nExcluded);
}

bool CanBlackEscapeAfterWhiteMoveShort(TChessboard& node, int nExcluded) {
    return CanBlackEscapeAfterWhiteMoveT<true>(node, nExcluded);
}

// A reply is no escape in two cases: White mates in one, or White mates within the capped depth,
// the reply lands on the excluded move's square and no Black piece avoids the mate. With e7-e5
// excluded, a knight move f7-e5 is not skipped but falls under the second case.
bool CanBlackEscapeShortMate(TChessboard& node, int nExcluded) {
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    const int nExcludedTo = nExcluded & 255;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (ExcludedMove(aReplies[i]) == nExcluded) continue;
        TChessboard& child = PrepareChild(node);
        TMove m = aReplies[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return true;
        if (IsWhiteMateInOne(child)) continue;
        const int p = child.m_nMoves;
        bool bMate = false;
        if (p <= 1) {
            // The mate in one has just failed and there is no ply for more.
            bMate = false;
        } else if (p <= 3) {
            bMate = IsMateInTwo(child);
        } else if (p <= 5) {
            bMate = IsMateInThree(child);
        } else {
            // Longer nodes are cut to 5 plies on a copy, enough for a mate in three; child keeps
            // its own count, which p holds for the tests below.
            TChessboard& copy = PrepareChild(child);
            copy = child;
            copy.m_nMoves = 5;
            bMate = IsMateInThree(copy);
        }
        if (!bMate) return true;
        if (m.m_to != nExcludedTo) return true;
        if (p == 1) return true;
        if (p == 3 ? HasBlackPieceMoveAvoidingMateInOne(child) : CountBlackPiecesAvoidingMateInTwo(child) > 0) return true;
    }
    return false;
}

bool AreAllBlackRepliesMatedQuickly(TChessboard& node, const TSeaSnakeState& record, const std::uint8_t* pPair) {
    // -1 matches no from-square, so nobody is exempt unless a square is found. With the flag on
    // pPair is ignored; otherwise its first square counts if a Black man stands there, else its
    // second.
    int nExempt = -1;
    if (node.Heur & SH_SEASNAKE) {
        const std::uint8_t s = FindSeaSnakePieceSquare(node, record);
        if (s < 64) nExempt = s;
    } else if (pPair) {
        nExempt = pPair[0] < 64 && IsBlackMan(node.m_board[pPair[0]]) ? pPair[0] : pPair[1];
    }
    // The answer is also true when no reply can be made, whether or not Black is in check.
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& r = aReplies[i];
        // Only the exempt piece's moves to empty squares are passed over; its captures must be
        // mated like any other reply.
        if (r.m_from == nExempt && node.m_board[r.m_to] == EMPTY) continue;
        TChessboard& child = PrepareChild(node);
        TMove m = r;
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        if (IsBlackPawn(node.m_board[r.m_from]) && node.m_board[r.m_to] == EMPTY && m.PromotionKind() == 0) {
            // Any White man lower on the pawn's file will do, not just one directly in front. The
            // danger test needs the child, since it reads the pawn's move from m_lastMove.
            bool bWhiteBelow = false;
            for (int y = RankOf(r.m_to) - 1; y >= 0 && !bWhiteBelow; --y)
                bWhiteBelow = IsWhiteMan(node.m_board[SquareOf(FileOf(r.m_to), y)]);
            if (bWhiteBelow && !IsBlackPawnStepDangerous(child)) continue;
        }
        bool bMate = false;
        if (child.m_nMoves <= 1) {
            bMate = IsWhiteMateInOne(child);
        } else if (child.m_nMoves <= 3) {
            bMate = IsMateInTwo(child);
        } else {
            // Cut to 3 plies on a copy, which is a mate in two, however many plies the child has
            // left.
            TChessboard& copy = PrepareChild(child);
            copy = child;
            copy.m_nMoves = 3;
            copy.m_pParent = child.m_pParent;
            bMate = IsMateInTwo(copy);
        }
        if (!bMate) return false;
    }
    return true;
}

// Looks at the pawn where it stands, then one step further. For a pawn that came to e5, officers
// on d4 and f4 are attacked now; those on d3 and f3 would be after e4, provided that e4 is empty
// and the White king does not hold it.
bool IsBlackPawnStepDangerous(TChessboard& node) {
    const int P = node.m_lastMove.m_to;
    if (!IsBlackPawn(node.m_board[P])) return false;
    const int f = FileOf(P), r = RankOf(P);
    for (const int df : {-1, 1})
        if (f + df >= 0 && f + df < 8 && r > 0 && IsWhiteMan(node.m_board[SquareOf(f + df, r - 1)]) &&
            IsOfficer(node.m_board[SquareOf(f + df, r - 1)]))
            return true;
    // A blocked pawn, or one whose next step would promote, has no further step to judge here.
    if (r <= 1 || node.m_board[P - 8] != EMPTY) return false;
    const int below = P - 8;
    if (!IsAttackedByBlack(node, f, r - 1)) {
        const int d = KingDistance(node.WhiteKingSquare(), below);
        // The king already stands on or next to the square in front, and no Black man covers it,
        // so the next step is not counted as a threat.
        if (d < 2) return false;
        if (d == 2) {
            TSquareList between;
            (void)GetKingStepSquaresBetween(below, node.WhiteKingSquare(), between);
            for (const std::uint8_t s : between) {
                // From two steps away the king needs a square on the way that Black does not
                // attack, and Black must have another mobile pawn besides this one.
                std::uint8_t aList[kAttackerListCapacity];
                if (ListBlackAttackers(node, FileOf(s), RankOf(s), aList) == 0 && CountMobileBlackPawns(node, P) != 0)
                    return false;
            }
        }
    }
    for (const int df : {-1, 1})
        if (f + df >= 0 && f + df < 8 && r >= 2 && IsWhiteMan(node.m_board[SquareOf(f + df, r - 2)]) &&
            IsOfficer(node.m_board[SquareOf(f + df, r - 2)]))
            return true;
    return false;
}

std::uint8_t CountMobileBlackPawns(const TChessboard& node, int nLeftOut) {
    const TSeaSnakeState* pRecord = (node.Heur & SH_SEASNAKE) && node.m_pSearchData ? &ThreadState(node).m_SeaSnake : nullptr;
    std::uint8_t n = 0;
    // Starting at 8 keeps s - 8 on the board.
    for (int s = 8; s < 64; ++s) {
        if (s == nLeftOut || !IsBlackPawn(node.m_board[s])) continue;
        const int f = FileOf(s), r = RankOf(s);
        const int below = s - 8;
        // pRecord is null without the flag or without search data, and then no square is held
        // back. A pawn whose push is ruled out here can still be counted for a capture.
        const bool bOwnSquare = pRecord && (below == pRecord->m_FirstSquare || below == pRecord->m_SecondSquare);
        if (node.m_board[below] == EMPTY && !bOwnSquare && IsBlackPawnMoveFreeOfPin(node, f, r, 0)) {
            ++n;
            continue;
        }
        bool bCounted = false;
        for (const int df : {-1, 1}) {
            // One capture is enough, so a pawn adds at most 1 to the count.
            if (bCounted || f + df < 0 || f + df > 7) continue;
            const std::uint8_t c = node.m_board[SquareOf(f + df, r - 1)];
            if (IsWhiteMan(c) && IsBlackPawnMoveFreeOfPin(node, f, r, df)) bCounted = true;
        }
        if (bCounted) ++n;
    }
    return n;
}

bool IsFileAboveContestedByBlack(const TChessboard& node, int nFile, int nRank, int nLeftOut) {
    // Needs the thread's search data, since the frozen list is read before anything else.
    const TSquareList64& frozen = ThreadState(node).m_SeaSnakePieceList;
    for (int r = nRank + 1; r < 8; ++r) {
        const int s = nFile + 8 * r;
        // A Black man directly in front does not count by standing there, but attacks on that
        // square do. For nRank 3 occupants count from r = 5 and attackers from r = 4; for nRank 7
        // there is nothing above and the answer is false.
        if (r > nRank + 1 && IsBlackMan(node.m_board[s])) return true;
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t n = IsAttackedByWhite(node, nFile, r) ? ListBlackAttackersNoKing(node, nFile, r, aList)
                                                                 : ListBlackAttackers(node, nFile, r, aList);
        for (std::uint8_t i = 0; i < n; ++i) {
            // The list entries carry more than the square, so they are masked before being
            // compared.
            const std::uint8_t a = aList[i] & ATTACKER_SQUARE_MASK;
            if (!frozen.Contains(a) && a != nLeftOut) return true;
        }
    }
    return false;
}

}  // namespace tarnwick
