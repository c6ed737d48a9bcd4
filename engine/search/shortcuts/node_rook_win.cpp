/*
 * Decides by forcing play whether White, holding a queen, can win Black's last rook or mate within
 * a given number of moves, and gives quicker verdicts on single positions for such searches. The
 * White side (SearchRookWin) and the Black side (DoAllRepliesLoseRook) call each other, with n
 * dropping by one per Black reply until a static test at n <= 1. EvaluateBlackReply filters out
 * replies that already spoil the win. Moves are made on child copies whose parent links the
 * repetition test walks; several helpers lift a man off the caller's own board for an attack test
 * and must put it back before returning.
 */
#include "engine/search/shortcuts/node_rook_win.h"

#include "core/board_queries.h"

#include <algorithm>
#include <cstring>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/heuristic_hooks.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/node_scoring.h"
#include "engine/search/node/node_white_men.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

[[nodiscard]] int FirstOnBoard(const TChessboard& b, std::uint8_t ucCode) noexcept {
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == ucCode) return s;
    return -1;
}

// The cached queen square counts only while m_bWhitePieceSquaresValid is set; otherwise the board
// is scanned. Gives -1 without a queen, so callers check the count before using the result as an
// index.
[[nodiscard]] int FirstWhiteQueen(const TChessboard& b) noexcept {
    if (!b.m_nWhiteQueens) return -1;
    if (b.m_bWhitePieceSquaresValid) return b.m_whiteQueenSquare;
    return FirstOnBoard(b, WHITE_QUEEN);
}

// A pause, switch or stop aimed at this thread (or at all) ends the search.
[[nodiscard]] bool IsRunInterrupted(const TChessboard& b) noexcept {
    if (!b.m_pProblem) return false;
    const TRunStateValue run = b.m_pProblem->GetRunState();
    if (run.m_eState == RunState::Run) return false;
    // Without search data the caller counts as thread 0, so a request aimed at another thread does
    // not end its search.
    const std::int32_t nThread = b.m_pSearchData ? ThreadState(b).m_nThreadNumber : 0;
    return run.Concerns(nThread);
}

// White can take the man on nSq at once: with the king when it stands next to it and Black does
// not defend it (king lifted), else with another man; with White in check from elsewhere only the
// king counts.
[[nodiscard]] bool CanWhiteTakeAtOnce(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int nKing = b.WhiteKingSquare();
    if (KingDistance(nKing, nSq) == 1) {
        // With the king still on its square, a Black slider attacking through that square would
        // seem blocked, and the king would appear able to take a man that is in fact defended.
        b.m_board[nKing] = EMPTY;
        const bool bDefended = IsAttackedByBlack(b, f, r);
        b.m_board[nKing] = WHITE_KING;
        if (!bDefended) return true;
    }
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != nSq) return false;
    std::uint8_t ucEntry = 0;
    return FindWhiteAttackerNoKing(b, f, r, &ucEntry);
}

// Black's castling state of a position as the repetition test compares it.
[[nodiscard]] unsigned BlackCastlingState(const TChessboard& b, const TChessboard* pInitial) noexcept {
    // King and rooks count as unmoved when they stand on their home square both now and in the
    // initial position and no move on the line ended there: a man that left and came back must
    // have landed on it. The result is 2 for the rook on 56 plus 1 for the rook on 63, so 3 means
    // both.
    if (b.m_board[60] != BLACK_KING || pInitial->m_board[60] != BLACK_KING) return 0;
    unsigned n = 0;
    for (const TChessboard* p = &b; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == 60) return 0;
    auto rookState = [&](int nRook) {
        if (b.m_board[nRook] != BLACK_ROOK || pInitial->m_board[nRook] != BLACK_ROOK) return false;
        for (const TChessboard* p = &b; p->m_pParent; p = p->m_pParent)
            if (p->m_lastMove.m_to == nRook) return false;
        return true;
    };
    if (rookState(56)) n += 2;
    if (rookState(63)) n += 1;
    return n;
}

// A pawn move or a capture, after which no earlier position can recur. It reads the parent's
// board, since the child's already shows the move made; callers must therefore check m_pParent
// first.
[[nodiscard]] bool IsIrreversibleMove(const TChessboard& b) noexcept {
    const TChessboard* pParent = b.m_pParent;
    const TMove& m = b.m_lastMove;
    if (m.IsPass()) return false;
    return PieceKind(pParent->m_board[m.m_from]) == FIG_PAWN || pParent->m_board[m.m_to] != EMPTY;
}

// The reply's position repeats one 4, 6, 8 ... plies up within the stipulation.
[[nodiscard]] bool RepeatsEarlierPosition(const TChessboard& b) noexcept {
    const TChessboard* pInitial = b.m_pSearchData && ThreadState(b).m_pInitialNode ? ThreadState(b).m_pInitialNode : b.RootNode();
    const int nMax = b.m_pProblem ? b.m_pProblem->m_nPlies : 599;
    const TChessboard* p = &b;
    // These two plies are stepped over without a comparison, so the first position compared below
    // lies four plies up. A missing parent or an irreversible move ends the walk at once.
    for (int i = 0; i < 2; ++i) {
        if (!p->m_pParent || IsIrreversibleMove(*p)) return false;
        p = p->m_pParent;
    }
    const unsigned nState = BlackCastlingState(b, pInitial);
    for (;;) {
        for (int i = 0; i < 2; ++i) {
            if (!p->m_pParent || IsIrreversibleMove(*p)) return false;
            p = p->m_pParent;
        }
        // The nearest equal position decides: it counts only if its plies remaining are non-zero
        // and within the problem's length, and the walk does not go on to older ones.
        if (std::memcmp(p->m_board, b.m_board, 64) == 0 && BlackCastlingState(*p, pInitial) == nState)
            return p->m_nMoves != 0 && p->m_nMoves <= nMax;
    }
}

// Mate within the plies left, limited to two moves, the first a check when two are needed. With
// more than three plies remaining a copy set to three is searched, so the node keeps its own
// count.
[[nodiscard]] bool MatesInTwoWithCheckFirst(TChessboard& b) noexcept {
    if (b.m_nMoves <= 1) return IsWhiteMateInOne(b);
    if (b.m_nMoves <= 3) return IsMateInTwoWithCastling(b);
    TChessboard copy = b;
    copy.m_nMoves = 3;
    return IsMateInTwoWithCastling(copy);
}

// Black has a checking move after which White can no longer mate, or cannot take the checker.
[[nodiscard]] bool HasBlackEscapeByCheck(TChessboard& b) noexcept {
    TMove a[kListSize];
    const std::uint8_t n = GenerateBlackReplyList(b, a);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, b);
        TMove m = a[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED || !child.IsWhiteInCheck()) continue;
        if (v == MAKE_HOPELESS || !CanWhiteCaptureChecker(child)) return true;
    }
    return false;
}

// Yes-or-no form of FindWhiteCaptureOn; the attacker buffer it fills is dropped.
[[nodiscard]] bool CanWhiteCaptureOnSquare(TChessboard& b, int nSq) noexcept {
    std::uint8_t aBuffer[kAttackerListCapacity + 3];
    return FindWhiteCaptureOn(b, FileOf(nSq), RankOf(nSq), aBuffer);
}

// True when White wins the rook or mates within n moves. False may also mean that the run was
// interrupted, so it is no proof that the rook holds. *pMove is written only when a first move was
// searched, not by the static answer at n <= 1.
bool SearchRookWin(TChessboard& node, int n, TMove* pMove) noexcept {
    if (!node.m_nWhiteQueens || IsRunInterrupted(node)) return false;
    if (n <= 1) {
        // The static end of the recursion: a Black queen or a second rook fails, no rook left is
        // already a win, and a single rook must be capturable now unless White mates in one.
        if (node.m_nBlackQueens || node.m_nBlackRooks > 1) return false;
        if (node.m_nBlackRooks == 0) return true;
        const int nRook = FirstOnBoard(node, BLACK_ROOK);
        return CanWhiteCaptureOn(node, FileOf(nRook), RankOf(nRook)) || IsWhiteMateInOne(node);
    }
    TMove a[kListSize];
    std::uint8_t nMoves = GenerateWhiteMoveList(node, a);
    if (n >= 4) nMoves = ScoreWhiteMovesByThreat(node, a, nMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < nMoves; ++i) {
        CopyChild(child, node);
        TMove m = a[i];
        if (!MakeWhiteMove(child, m)) continue;
        bool bWin = false;
        // The node's board is read because in the child the capturing man already stands there.
        // Taking the rook wins at once only if a queen remains: two suffice, while a single one
        // must not be open to capture. Otherwise the move can still succeed through the forcing
        // test below.
        if (node.m_board[m.m_to] == BLACK_ROOK) {
            if (child.m_nWhiteQueens >= 2) bWin = true;
            else if (child.m_nWhiteQueens == 1) bWin = !CanBlackTakeOnSquare(child, FirstOnBoard(child, WHITE_QUEEN));
        }
        // Only forcing moves are followed: a check, or a quiet move that threatens mate in one
        // should Black pass. The recursion comes last because the other two tests spare it for the
        // remaining moves.
        if (!bWin && (child.IsBlackInCheck() || PassAndTestMateInOne(child)) && DoAllRepliesLoseRook(child, n)) bWin = true;
        if (bWin) {
            if (pMove) *pMove = a[i];
            return true;
        }
    }
    return false;
}

}  // namespace

bool CanWhiteWinRookInMoves(TChessboard& node, int n) noexcept { return SearchRookWin(node, n, nullptr); }

bool FindMoveWinningRook(TChessboard& node, int n, TMove* pMove) noexcept { return SearchRookWin(node, n, pMove); }

// Black to move. True when each reply made still lets White win the rook in n - 1 moves. For n =
// 2, a reply must pass EvaluateBlackReply and then leave a rook capture or mate in one.
bool DoAllRepliesLoseRook(TChessboard& node, int n) noexcept {
    TMove a[kListSize];
    std::uint8_t nReplies = GenerateBlackReplyList(node, a);
    if (n > 2) {
        const std::uint8_t r = SortBlackRepliesByThreat(node, nReplies, a);
        // 255 is the sorter's signal that some reply is hopeless for White or was rejected by its
        // rater, not a count.
        if (r == 255) return false;
        nReplies = r;  // the made replies come first
    }
    // No reply is checkmate when Black is in check, a success for White; otherwise it is stalemate
    // and the win is gone.
    if (nReplies == 0) return node.IsBlackInCheck();
    return EveryMadeBlackReply(node, a, nReplies, [n](TChessboard& child, const TMove&) {
        // Above two moves the sorter has already run its rater over the replies, so this filter is
        // applied only where sorting was skipped.
        if (n <= 2 && EvaluateBlackReply(child)) return false;
        return CanWhiteWinRookInMoves(child, n - 1);
    });
}

// Tries lengths from 1 upwards, so the first hit is the shortest win; 0 means none within nMax. A
// result of 1 comes from the static test, which names no move, so *pMove is then an empty TMove.
int FindQuickestRookWin(TChessboard& node, TMove* pMove, int nMax) noexcept {
    for (int i = 1; i <= nMax; ++i) {
        TMove m{};
        if (FindMoveWinningRook(node, i, &m)) {
            if (pMove) *pMove = m;
            return i;
        }
    }
    return 0;
}

// White to move after a Black reply; true means the reply is good enough for Black to drop the
// line. The board is edited during some tests but restored.
bool EvaluateBlackReply(TChessboard& b) noexcept {
    const TMove& last = b.m_lastMove;
    const std::uint8_t ucMoved = b.m_board[last.m_to];
    const bool bStrictEdge = (b.Heur & SH_KEEPKINGONTHEEDGE) && b.m_pSearchData && ThreadState(b).m_bStrictKingOnEdge;
    if (bStrictEdge && ucMoved == BLACK_KING && !last.IsPass() && !IsWhiteMateInOne(b)) return true;
    if (last.PromotionKind() == FIG_QUEEN && !CanWhiteCaptureOnSquare(b, last.m_to) && !IsWhiteMateInOne(b)) return true;
    if (b.IsWhiteInCheck()) {
        if (b.m_cWhiteKingCheck == CHECK_DOUBLE) return true;
        if (ucMoved == BLACK_ROOK) {
            if (b.m_cWhiteKingCheck == last.m_to) {
                if (!CanWhiteTakeAtOnce(b, last.m_to)) return true;
            } else {
                // The rook moved and another man gives the check. Taking the rook with anything
                // but the king would leave that check standing, so bDefended starts as true and is
                // cleared only when the king is adjacent and the rook unprotected.
                const int nKing = b.WhiteKingSquare();
                bool bDefended = true;
                if (KingDistance(nKing, last.m_to) == 1) {
                    b.m_board[nKing] = EMPTY;
                    bDefended = IsAttackedByBlack(b, FileOf(last.m_to), RankOf(last.m_to));
                    b.m_board[nKing] = WHITE_KING;
                }
                if (bDefended) return true;
            }
        }
    }
    if (!b.m_nWhiteQueens) return true;
    // With the kings more than three apart, Black's heavy men are judged by count: two or more
    // refute, and a single one refutes unless White can take it immediately.
    if (KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) > 3) {
        const int nHeavy = b.m_nBlackRooks + b.m_nBlackQueens;
        if (nHeavy >= 2) return true;
        if (nHeavy == 1) {
            int s = FirstOnBoard(b, BLACK_ROOK);
            if (s < 0) s = FirstOnBoard(b, BLACK_QUEEN);
            if (s >= 0 && !CanWhiteTakeAtOnce(b, s)) return true;
        }
    }
    return RepeatsEarlierPosition(b);
}

namespace {

// Follows the man on nSq: if the reply moves it, the capture is tested on its new square. Having
// no reply counts as lost only when it is mate.
bool IsBlackManLostAfterAnyReply(TChessboard& b, int nSq) noexcept {
    TMove a[kListSize];
    const std::uint8_t n = GenerateBlackReplyList(b, a);
    if (n == 0) return b.IsBlackInCheck();
    return EveryMadeBlackReply(b, a, n, [nSq](TChessboard& child, const TMove& m) {
        const int s = m.m_from == nSq ? m.m_to : nSq;
        return CanWhiteCaptureOn(child, FileOf(s), RankOf(s));
    });
}

// Meant for a check with no king flight and a checker that cannot be taken. A legal reply then has
// to step between checker and king, where the checker already attacks it, so a White attacker is
// not tested for in general.
bool DoAllBlackMovesHangHeavyPiece(TChessboard& b) noexcept {
    TMove a[kListSize];
    const std::uint8_t n = GenerateLegalBlackMoves(b, a);
    const int nKing = b.BlackKingSquare();
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& m = a[i];
        const std::uint8_t c = b.m_board[m.m_from];
        if ((c & 0x88) != 0x88) return false;
        const int tf = FileOf(m.m_to), tr = RankOf(m.m_to);
        // The mover is lifted because it cannot defend its own target square, and its leaving may
        // open a line for a man behind it.
        b.m_board[m.m_from] = EMPTY;
        const bool bDefended = IsAttackedByBlackExceptKing(b, tf, tr);
        b.m_board[m.m_from] = c;
        if (bDefended) return false;
        // Next to its king the interposed man can be retaken by that king, so White needs a second
        // attacker, counting those lined up behind the first.
        if (KingDistance(m.m_to, nKing) == 1) {
            std::uint8_t aList[kAttackerListCapacity];
            if (ListWhiteAttackersXray(b, tf, tr, aList) < 2) return false;
        }
    }
    return true;
}

// King moves must allow mate in one, and moves by men with both 0x88 bits set must allow a capture
// on the target square; a legal move by any other man fails the test.
bool AreAllCornerKingRepliesAnswered(TChessboard& b) noexcept {
    TMove a[kListSize];
    const std::uint8_t n = GenerateLegalBlackMoves(b, a);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        const std::uint8_t c = b.m_board[a[i].m_from];
        CopyChild(child, b);
        TMove m = a[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        if (c == BLACK_KING) {
            if (!IsWhiteMateInOne(child)) return false;
        } else if ((c & 0x88) == 0x88) {
            if (!CanWhiteCaptureOn(child, FileOf(m.m_to), RankOf(m.m_to))) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Counts neighbouring squares without a Black man that White does not attack, including captures
// of unprotected White men. The king is lifted so that a slider's line runs on behind it: with the
// king on e4 and a rook on e1, e5 is covered too.
int CountBlackKingFlights(TChessboard& b) noexcept {
    const int nKing = b.BlackKingSquare();
    const int kf = FileOf(nKing), kr = RankOf(nKing);
    b.m_board[nKing] = EMPTY;
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((!df && !dr) || !IsFileRankOnBoard(kf + df, kr + dr)) continue;
            if (!IsBlackMan(b.m_board[SquareOf(kf + df, kr + dr)]) && !IsAttackedByWhite(b, kf + df, kr + dr)) ++n;
        }
    b.m_board[nKing] = BLACK_KING;
    return n;
}

}  // namespace

// Black to move. Without a Black rook, a secure queen and no promotion threat suffice. Failing
// that, White must be giving check, and the answer comes from mate, a cornered king, forced
// interpositions or a rook that falls whatever Black plays.
bool IsWinningQueenPosition(TChessboard& b) noexcept {
    if (!b.m_nBlackRooks) {
        bool bQueenSafe = b.m_nWhiteQueens >= 2;
        if (!bQueenSafe && b.m_nWhiteQueens == 1) bQueenSafe = !CanBlackTakeOnSquare(b, FirstWhiteQueen(b));
        if (bQueenSafe && GetBlackPromotionThreat(b) == 0) return true;
    }
    if (!b.IsBlackInCheck()) return false;
    if (!CanBlackDefendCheck(b)) return true;
    const int nKing = b.BlackKingSquare();
    const std::uint8_t ucChecker = b.m_cBlackKingCheck;
    if (CountBlackKingFlights(b) > 0) {
        const bool bCorner = (FileOf(nKing) == 0 || FileOf(nKing) == 7) && (RankOf(nKing) == 0 || RankOf(nKing) == 7);
        if (bCorner && KingDistance(nKing, b.WhiteKingSquare()) == 2 && AreAllCornerKingRepliesAnswered(b)) return true;
    } else if (ucChecker < 64 && !CanBlackTakeOnSquare(b, ucChecker) && DoAllBlackMovesHangHeavyPiece(b)) {
        return true;
    }
    // A checker that can be taken ends the matter before the attacked rook is considered.
    if (ucChecker < 64 && CanBlackTakeOnSquare(b, ucChecker)) return false;
    const int nRook = FirstOnBoard(b, BLACK_ROOK);
    if (nRook >= 0 && IsAttackedByWhite(b, FileOf(nRook), RankOf(nRook))) return IsBlackManLostAfterAnyReply(b, nRook);
    return false;
}

// White has just moved quietly to the thread's key square. True when no Black reply upsets this:
// other men's replies must allow a short mate or the capture of a lone rook.
bool IsKeySquareMoveDecisive(TChessboard& b) noexcept {
    const int nKey = b.m_pSearchData ? ThreadState(b).m_cKeySquare : -1;
    if (nKey < 0 || b.m_lastMove.m_to != nKey || b.IsBlackInCheck()) return false;
    TMove a[kListSize];
    const std::uint8_t n = GenerateBlackReplyList(b, a);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        const std::uint8_t c = b.m_board[a[i].m_from];
        CopyChild(child, b);
        TMove m = a[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        if (IsBlackPawn(c) && !m.IsPass()) {
            // A pawn capturing on the key square refutes. Other pawn moves are accepted untested
            // unless they reach rank index 0, where White must be able to take the promoted man.
            if (m.m_to == nKey) return false;
            if (RankOf(m.m_to) != 0) continue;
            if (!CanWhiteCaptureOnSquare(child, m.m_to)) return false;
            continue;
        }
        if (IsWhiteMateInOne(child) || MatesInTwoWithCheckFirst(child)) continue;
        if (child.m_nBlackRooks != 1 || child.m_nBlackQueens != 0) return false;
        if (!CanWhiteCaptureOnSquare(child, FirstOnBoard(child, BLACK_ROOK))) return false;
    }
    return true;
}

// True when an unpinned Black pawn can advance without capturing to a square from which it attacks
// nSq. For nSq = 27 (d4), pawns on c6 or e6 qualify by a single step to c5 or e5. Squares from 40
// up are excluded, as the pawn would have to start on the last rank.
bool CanBlackPawnStepToAttack(const TChessboard& b, int nSq) noexcept {
    if (nSq >= 40) return false;
    const int f = FileOf(nSq), r = RankOf(nSq);
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7 || r + 2 > 7) continue;
        if (IsBlackPawn(b.m_board[SquareOf(pf, r + 2)]) && b.m_board[SquareOf(pf, r + 1)] == EMPTY &&
            !BreaksBlackPin(b, SquareOf(pf, r + 2), SquareOf(pf, r + 1)))
            return true;
    }
    // Only a target on rank index 3 can be attacked after a double step, from index 6 to 4; the
    // square passed over must be empty as well.
    if (r == 3) {
        for (int df : {-1, 1}) {
            const int pf = f + df;
            if (pf < 0 || pf > 7) continue;
            if (b.m_board[SquareOf(pf, 6)] == BLACK_PAWN && b.m_board[SquareOf(pf, 5)] == EMPTY &&
                b.m_board[SquareOf(pf, 4)] == EMPTY && !BreaksBlackPin(b, SquareOf(pf, 6), SquareOf(pf, 4)))
                return true;
        }
    }
    return false;
}

// Holds only with one White queen, one Black rook and the kings exactly two apart. The validity
// flag is required because m_whiteQueenSquare is read directly below. Black must have a pawn step
// hitting the key square, but neither a saving check nor a capture of the queen, and White no
// threat of mate in one.
bool ShouldExtendKeySquareSearch(TChessboard& b) noexcept {
    if (b.IsBlackInCheck() || b.m_nWhiteQueens != 1 || b.m_nBlackRooks != 1) return false;
    if (KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) != 2 || !b.m_bWhitePieceSquaresValid) return false;
    const int nKey = b.m_pSearchData ? ThreadState(b).m_cKeySquare : -1;
    if (nKey < 0 || HasBlackEscapeByCheck(b)) return false;
    if (CanBlackTakeOnSquare(b, b.m_whiteQueenSquare)) return false;
    return CanBlackPawnStepToAttack(b, nKey) && !PassAndTestMateInOne(b);
}

// Scores replies so that the most troublesome for White, those with the lowest scores, come first,
// and returns how many could be made. On 255 it stops early, leaving the list unsorted and only
// partly scored.
std::uint8_t SortBlackRepliesByThreat(TChessboard& node, std::uint8_t nCount, TMove* pMoves,
                                      TBlackReplyRater fnRate) noexcept {
    std::uint8_t nMade = 0;
    TChessboard child;
    const int nEdgeBefore = node.BlackKingEdgeDistance();
    for (std::uint8_t i = 0; i < nCount; ++i) {
        CopyChild(child, node);
        TMove m = pMoves[i];
        const std::uint8_t ucMover = node.m_board[m.m_from];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) {
            pMoves[i].m_score = SCORE_EXCLUDED;
            continue;
        }
        if (v == MAKE_HOPELESS) return 255;
        ++nMade;
        if (fnRate(child)) return 255;
        if (child.IsWhiteInCheck() && !CanWhiteMeetCheck(child)) {
            // The lowest value the score can hold, so a check White cannot meet is examined first.
            pMoves[i].m_score = -128;
            continue;
        }
        int nScore = 0;
        if (child.IsWhiteInCheck()) nScore -= 1;
        nScore -= PieceValueTable[PieceKind(node.m_board[m.m_to])];
        if (m.PromotionKind()) nScore -= m.PromotionKind() == FIG_QUEEN ? 2 : 1;
        // A king leaving the edge is pulled forward strongly: from edge distance 1 to 2 gives 8 *
        // (1 - 2) = -8, while a step back towards the edge adds 8.
        if (ucMover == BLACK_KING && !m.IsPass()) nScore += 8 * (nEdgeBefore - child.BlackKingEdgeDistance());
        const std::uint8_t ucNow = child.m_board[m.m_to];
        if (!m.IsPass() && (ucNow == BLACK_BISHOP || ucNow == BLACK_ROOK || ucNow == BLACK_QUEEN || ucNow == BLACK_KNIGHT)) {
            // A piece that White can simply take is a lesser threat and moves slightly back.
            if (CanWhitePawnCaptureOn(child, m.m_to) || CanWhiteCaptureOnSquare(child, m.m_to)) nScore += 1;
        }
        pMoves[i].m_score = std::int8_t(nScore);
    }
    // The stable sort keeps replies with equal scores in generation order.
    std::stable_sort(pMoves, pMoves + nCount, [](const TMove& a, const TMove& b) { return a.m_score < b.m_score; });
    return nMade;
}

}  // namespace tarnwick
