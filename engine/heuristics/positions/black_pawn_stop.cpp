/*
 * Walks a Black pawn down its file without moving it on the board, and at each step judges the two
 * capture squares, then the square in front, until something decides whether it is stopped.
 * Captures are followed by a nested walk from the capture square, and White pawns already relied
 * on are gathered in one shared list so that none is counted twice as a guard. At the promotion
 * square a White rook move may still hold the pawn, provided the zugzwang search finds that Black
 * stays short of useful moves. That search plays White move, Black reply and a further White move
 * on local board copies, each linked to its parent.
 */
#include "engine/heuristics/positions/black_pawn_stop.h"

#include <array>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "engine/patterns/hemmed_in.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/square_lines.h"
#include "engine/heuristics/positions/black_escapes.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

using lines::Collinear;
using lines::SharesLineOrSquare;

// The White pawn on nPawn, pinned to its king, would leave the pin line by taking on nTarget.
[[nodiscard]] bool WhitePawnPinnedFor(const TChessboard& b, int nPawn, int nTarget) noexcept {
    // With the king on e1 and the pawn on f2 pinned along the diagonal, taking on g3 stays on the
    // line and gives false, while taking on e3 leaves it and gives true.
    const int k = SquareOf(b.m_cWhiteKingFile, b.m_cWhiteKingRank);
    return SharesLineOrSquare(nPawn, k) && IsPinnedToWhiteKing(b, FileOf(nPawn), RankOf(nPawn)) && !Collinear(k, nPawn, nTarget);
}

// Stopped and Free end the walk with true and false. Done and NextSide both let the loop go on to
// the next capture square, and ToFront leaves the loop for the square in front.
enum class TSideVerdict { Done, Stopped, Free, NextSide, ToFront };

// The outcome for a capture square whose White pawn cannot be relied on (rule for pinned or guarded
// capture squares): the other side's White pawn may still take over.
TSideVerdict OtherSideOrFree(const TChessboard& node, int a, int f, bool bLeft) {
    // The left square is examined first, so a White pawn on the right still has its turn, whereas
    // from the right the left one has already been looked at. The file bounds keep rook pawns on
    // the board.
    if (bLeft) return a < 7 && node.m_board[SquareOf(a + 1, f)] == WHITE_PAWN ? TSideVerdict::NextSide : TSideVerdict::Free;
    return a > 0 && node.m_board[SquareOf(a - 1, f)] == WHITE_PAWN ? TSideVerdict::ToFront : TSideVerdict::Free;
}

// The Black pawn is imagined on (a, f + 1), though it still stands on (a, b), and X is one of the
// squares it attacks from there. A White pawn on X in turn attacks (a, f + 1): with the Black pawn
// on e6, the White pawn on d5 can take it.
TSideVerdict ExamineCaptureSquare(TChessboard& node, int a, int b, int f, int xf, bool bFirst, const TSquareList& guards,
                                  TSquareList& stopPawns, std::uint8_t ucPendulum, bool bAfterPass) {
    const int X = SquareOf(xf, f);
    const int nPawn = SquareOf(a, b);
    const std::uint8_t c = node.m_board[X];
    const bool bLeft = xf < a;
    // A White piece on X can be taken, which gives the pawn a way out unless it is pinned to its
    // king and the capture would leave the pin line.
    if (IsWhiteMan(c) && c != WHITE_PAWN && c != WHITE_KING) {
        const int k = node.BlackKingSquare();
        const bool bPinned = SharesLineOrSquare(nPawn, k) && IsPinnedToBlackKing(node, a, b) && !Collinear(k, nPawn, X);
        return bPinned ? TSideVerdict::Done : TSideVerdict::Free;
    }
    // An empty square, a Black man or the White king offers no capture. After a pass a White pawn
    // on the first step is passed over too; a White piece there has already been judged above.
    if (c != WHITE_PAWN || (bFirst && bAfterPass)) return TSideVerdict::Done;
    // This looks for a pawn that could retake on X. Listing it spends it, so a later step cannot
    // rely on the same pawn again.
    const std::uint8_t g = FindWhitePawnGuardingSquare(node, xf, f, stopPawns);
    if (g != 255) {
        stopPawns.Add(g);
        return TSideVerdict::Done;
    }
    bool bBlackPawnAbove = false;
    for (int r = f + 1; r <= 6; ++r) bBlackPawnAbove |= node.m_board[SquareOf(xf, r)] == BLACK_PAWN;
    // The White pawn on X is free to take the Black pawn on (a, f + 1): it holds back no Black
    // pawn on its own file, has no guard duty, and Black does not cover the square.
    if (!bBlackPawnAbove && !guards.Contains(std::uint8_t(X)) && !IsAttackedByBlack(node, a, f + 1)) {
        stopPawns.Add(std::uint8_t(X));
        return TSideVerdict::Stopped;
    }
    // The nested walk supposes that Black has taken on X and runs on from there. Its stop pawns go
    // into a separate list because the capture is only a supposition. Each such walk starts on a
    // lower rank, so the nesting ends.
    TSquareList fresh;
    std::uint8_t ucScratch = 255;
    if (HasWalledInWhiteAttacker(node, xf, f) ||
        IsBlackPawnStopped(node, xf, f, guards, fresh, &ucScratch, ucPendulum, false))
        return TSideVerdict::Done;
    // A pinned White pawn, or one that must keep guarding, cannot take on (a, f + 1), so it is no
    // help here.
    if (WhitePawnPinnedFor(node, X, SquareOf(a, f + 1)) || guards.Contains(std::uint8_t(X)))
        return OtherSideOrFree(node, a, f, bLeft);
    // Nothing stands on the capture square's file but empty squares, the White king and Black pawns
    // below it: a Black pawn above it leaves the same way out as a pin.
    for (int r = 0; r < 8; ++r) {
        if (r == f) continue;
        const std::uint8_t m = node.m_board[SquareOf(xf, r)];
        if (m == EMPTY || m == WHITE_KING || (m == BLACK_PAWN && r < f)) continue;
        if (m == BLACK_PAWN) return OtherSideOrFree(node, a, f, bLeft);
        // The first other man met from the first rank upward ends the scan with the pawn counted
        // as stopped. With f = 3, a White rook on rank index 0 is met before a Black pawn on index
        // 5, so that pawn is not considered.
        break;
    }
    stopPawns.Add(std::uint8_t(X));
    return TSideVerdict::Stopped;
}

// The White rooks that could cover the promotion square F: cached squares when valid, else a scan.
int CollectWhiteRooks(const TChessboard& node, std::array<int, 10>& aRooks) {
    int n = 0;
    // The cached path reads at most two squares; the scan may return up to ten, which is the room
    // in aRooks.
    if (node.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < std::min<int>(node.m_nWhiteRooks, 2); ++i) aRooks[std::size_t(n++)] = node.m_whiteRookSquares[i];
        return n;
    }
    for (int s = 0; s < 64 && n < 10; ++s)
        if (node.m_board[s] == WHITE_ROOK) aRooks[std::size_t(n++)] = s;
    return n;
}

}  // namespace

bool HasWalledInWhiteAttacker(TChessboard& node, int f, int r) noexcept {
    std::array<std::uint8_t, kAttackerListCapacity> list{};
    const int n = ListWhiteAttackersXray(node, f, r, list.data());
    for (int i = 0; i < n; ++i) {
        const std::uint8_t e = list[std::size_t(i)];
        // Each entry packs the attacker's square together with flag bits, so the mask is needed
        // before it can index the board.
        if (e & ATTACKER_PINNED) continue;
        const int s = e & ATTACKER_SQUARE_MASK;
        const std::uint8_t c = node.m_board[s];
        if (c == WHITE_KING || c == WHITE_PAWN) continue;
        if (IsWhitePieceWalledIn(node, s)) return true;
    }
    return false;
}

std::uint8_t FindWhitePawnGuardingSquare(const TChessboard& node, int f, int r, const TSquareList& list) noexcept {
    if (r <= 0) return 255;
    for (const int g : {f - 1, f + 1}) {
        if (g < 0 || g > 7) continue;
        const int s = SquareOf(g, r - 1);
        // Pawns in the list are already spent on another task and are passed over, which lets the
        // right-hand pawn be found when the left one is taken.
        if (node.m_board[s] == WHITE_PAWN && !list.Contains(std::uint8_t(s))) return std::uint8_t(s);
    }
    return 255;
}

bool IsBlackPawnStopped(TChessboard& node, int a, int b, const TSquareList& guards, TSquareList& stopPawns,
                        std::uint8_t* pucCoverRook, std::uint8_t ucPendulum, bool bAfterPass) {
    // The rook square is reset on entry, so it holds a real square only when the rook cover below
    // succeeds.
    if (pucCoverRook) *pucCoverRook = 255;
    // For a pawn on e4 the steps are e3, e2 and e1; the first verdict ends the walk. A nested walk
    // starts either on a lower rank or with one White pawn fewer, so the recursion is finite.
    for (int f = b - 1; f >= 0; --f) {
        const bool bFirst = f == b - 1;
        // A. The capture squares, left then right.
        for (const int xf : {a - 1, a + 1}) {
            if (xf < 0 || xf > 7) continue;
            const TSideVerdict v = ExamineCaptureSquare(node, a, b, f, xf, bFirst, guards, stopPawns, ucPendulum, bAfterPass);
            if (v == TSideVerdict::Stopped) return true;
            if (v == TSideVerdict::Free) return false;
            if (v == TSideVerdict::ToFront) break;
        }
        // C. The square in front.
        const int F = SquareOf(a, f);
        const std::uint8_t c = node.m_board[F];
        if (c == WHITE_PAWN) {
            stopPawns.Add(std::uint8_t(F));
            return true;
        }
        // Any other man in front blocks the pawn, Black's own included. The White king does not
        // count as a blocker, and the walk goes on through its square.
        if (c != EMPTY && c != WHITE_KING) return true;
        // 1. White pawns that take the Black pawn when it arrives on F.
        if (IsSquareAttackedByWhitePawn(node, a, f) && f >= 1) {
            int aCounting[2], nCounting = 0;
            for (const int g : {a - 1, a + 1}) {
                if (g < 0 || g > 7) continue;
                if (node.m_board[SquareOf(g, f - 1)] != WHITE_PAWN) continue;
                const bool bBlackBeside = node.m_board[SquareOf(g, f)] == BLACK_PAWN;
                const bool bWhiteBelow = f >= 2 && node.m_board[SquareOf(g, f - 2)] == WHITE_PAWN;
                // A White pawn directly below a Black one would let it through by capturing. With
                // the Black pawn arriving on e4, a White pawn on d3 facing a Black pawn on d4
                // counts only if another White pawn on d2 keeps the file shut.
                if (bBlackBeside && !bWhiteBelow) continue;
                aCounting[nCounting++] = SquareOf(g, f - 1);
            }
            // Two usable pawns are enough without further tests; the left one is listed, as it was
            // collected first.
            if (nCounting == 2) {
                stopPawns.Add(std::uint8_t(aCounting[0]));
                return true;
            }
            if (nCounting == 1) {
                const int P = aCounting[0];
                // A single pawn must be able to leave its file: it may not be pinned, and the
                // nearest Black pawn above it must still be stopped once it has gone.
                if (!IsPinnedToWhiteKing(node, FileOf(P), RankOf(P))) {
                    for (int r = f; r <= 6; ++r) {
                        const int s = SquareOf(FileOf(P), r);
                        if (node.m_board[s] != BLACK_PAWN) continue;
                        // The trial edits the caller's node, so the whole board is saved and put
                        // back before the result is read. Only the board is restored: pawns the
                        // nested walk added to stopPawns stay listed.
                        const TChessboard before = node;
                        node.m_board[P] = EMPTY;
                        std::uint8_t ucScratch = 255;
                        const bool bStopped =
                            IsBlackPawnStopped(node, FileOf(s), r, guards, stopPawns, &ucScratch, ucPendulum, bAfterPass);
                        node = before;
                        if (bStopped) {
                            stopPawns.Add(std::uint8_t(P));
                            return true;
                        }
                        break;
                    }
                }
            }
        }
        // 2. A White rook covers the promotion square while Black stays in zugzwang.
        if (ucPendulum < 64 && f == 0 && !IsAttackedByBlack(node, a, 0) && !IsWhiteMan(c)) {
            std::array<int, 10> aRooks{};
            const int nRooks = CollectWhiteRooks(node, aRooks);
            for (int i = 0; i < nRooks; ++i) {
                const int R = aRooks[std::size_t(i)];
                // The rook must reach F in one move, along the first rank or down the pawn's file,
                // with nothing in between. The pawn still stands on its starting square, so it
                // blocks a rook behind it.
                if (RankOf(R) != 0 && FileOf(R) != a) continue;
                if (R == F || !geom::IsClear(node.m_board, R, F)) continue;
                if (IsWhiteMoveKeepingZugzwang(node, R, F, ucPendulum)) {
                    if (pucCoverRook) *pucCoverRook = std::uint8_t(R);
                    return true;
                }
            }
        }
        if (f == 0) return false;
    }
    // Reached only when the pawn starts on the first rank and the loop never runs.
    return false;
}

bool IsWhiteMoveKeepingZugzwang(TChessboard& node, int nFrom, int nTo, std::uint8_t ucPendulum) {
    TChessboard child = node;
    // The copy brings along the node's own parent link, so it must be pointed at the position it
    // was made from.
    child.m_pParent = &node;
    TMove move = MakeMove(nFrom, nTo);
    if (!MakeWhiteMove(child, move)) return false;
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(child, aReplies);
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& m = aReplies[i];
        if (child.m_board[m.m_from] == BLACK_PAWN || m.m_from == ucPendulum) continue;
        TChessboard reply = child;
        reply.m_pParent = &child;
        TMove r = m;
        const std::int8_t v = MakeBlackMove(reply, r, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        // The capture test reads the board before the reply, since afterwards the moved man itself
        // stands on the target square.
        if (!m.IsPass() && child.m_board[m.m_to] != EMPTY) return false;
        TMove zugzwang{};
        // The search reads the reply from the board's last move, so it must be given the position
        // right after Black has moved.
        if (!FindWhiteZugzwangMove(reply, &zugzwang)) return false;
    }
    return true;
}

bool FindWhiteZugzwangMove(TChessboard& node, TMove* pMove) {
    // Black's last move is kept to recognise replies that undo it: after a king move g8 to h8, the
    // reply h8 to g8 is a shuffle back.
    const TMove previous = node.m_lastMove;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard child = node;
        child.m_pParent = &node;
        TMove m = aMoves[i];
        // The list is not filtered for legality, so moves that cannot be made are dropped here.
        if (!MakeWhiteMove(child, m)) continue;
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
        bool bHolds = true;
        for (std::uint8_t j = 0; j < nReplies && bHolds; ++j) {
            const TMove& r = aReplies[j];
            TChessboard reply = child;
            reply.m_pParent = &child;
            TMove rm = r;
            const std::int8_t v = MakeBlackMove(reply, rm, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) {
                bHolds = false;
                break;
            }
            // Black only shuffles back: nothing gained.
            if (r.m_from == previous.m_to && r.m_to == previous.m_from) continue;
            // A different man has stepped onto the square just left. With more than one move
            // remaining this is harmless if no Black piece then avoids mate; the sea-snake flag
            // asks for mate in two instead of mate in one. Otherwise the reply faces the ordinary
            // mate test below.
            if (r.m_to == previous.m_from && reply.m_nMoves > 1) {
                const int nAvoiding = (reply.Heur & SH_SEASNAKE) ? CountBlackPiecesAvoidingMateInTwo(reply)
                                                                 : (HasBlackPieceEscapingMateInOne(reply) ? 1 : 0);
                if (nAvoiding <= 0) continue;
            }
            bool bMated;
            if (reply.m_nMoves <= 1) {
                bMated = IsWhiteMateInOne(reply);
            } else {
                // The move limit is cut to at most 3 on a copy, so the deeper plain check still
                // sees the reply's own limit. It runs only when the mate-in-two test fails.
                TChessboard three = reply;
                if (three.m_nMoves > 3) three.m_nMoves = 3;
                bMated = IsMateInTwo(three) || PlainMateCheckDeep(reply);
            }
            if (!bMated) bHolds = false;
        }
        // The first move that survives every reply is taken, with no search for a better one. The
        // caller's move is left untouched when none is found.
        if (bHolds) {
            if (pMove) *pMove = aMoves[i];
            return true;
        }
    }
    return false;
}

}  // namespace tarnwick
