/*
 * Decides whether White's first rook can win a Black pawn, at once or after one rook move. The
 * pawn must be undefended, and either its capture lets no other Black pawn through or a small
 * threat search shows that the capture wins anyway. That search lists White moves that threaten
 * mate, then looks for Black replies that stop it; passes hand the move over where a test needs
 * the other side to play. Trial children sit in the slots after their node, so the next trial from
 * the same node overwrites the last.
 */
#include "engine/ordering/trial/candidate_sweeping_rook.h"

#include <array>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/board_queries.h"
#include "engine/patterns/candidate_lists.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/node/black_safe_capture.h"
#include "engine/search/node/capture_tests.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/move_lists.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/search/node/node_threat.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// The mask drops FIG_MARKED, so a marked pawn code still counts as a pawn.
[[nodiscard]] bool IsBlackPawnOn(const TChessboard& b, int s) noexcept {
    return s >= 0 && s < 64 && (b.m_board[s] & ~FIG_MARKED) == BLACK_PAWN;
}

// The first Black pawn from a1 other than nSkip (255 none), -1 when none.
[[nodiscard]] int FirstBlackPawnExcept(const TChessboard& b, int nSkip) noexcept {
    // Squares rise rank by rank from White's side, so the first hit is the Black pawn nearest to
    // promotion, with the lower file winning a tie.
    for (int s = 0; s < 64; ++s)
        if (s != nSkip && IsBlackPawnOn(b, s)) return s;
    return -1;
}

// The squares strictly between two squares of one line are empty.
[[nodiscard]] bool IsLineOpen(const TChessboard& b, int a, int z) noexcept {
    // Both squares must share a rank, file or diagonal, because the walk ends only when it meets
    // z. From a1 to a4 it tests a2 and a3; neighbouring squares give true without a test.
    const int sx = Sign(FileOf(z) - FileOf(a)), sy = Sign(RankOf(z) - RankOf(a));
    for (int x = FileOf(a) + sx, y = RankOf(a) + sy; x != FileOf(z) || y != RankOf(z); x += sx, y += sy)
        if (b.m_board[SquareOf(x, y)] != EMPTY) return false;
    return true;
}

// Kings are left out of the sum. A queen, a rook and two pawns make 9 + 5 + 2 = 16.
[[nodiscard]] int MaterialOf(const TChessboard& b, bool bWhite) noexcept {
    return bWhite ? 9 * b.m_nWhiteQueens + 5 * b.m_nWhiteRooks + 3 * (b.m_nWhiteBishops + b.m_nWhiteKnights) + b.m_nWhitePawns
                  : 9 * b.m_nBlackQueens + 5 * b.m_nBlackRooks + 3 * (b.m_nBlackBishops + b.m_nBlackKnights) + b.m_nBlackPawns;
}

// Taking the Black pawn on p may let another Black pawn through.
[[nodiscard]] bool IsPawnDangerousToTake(const TChessboard& b, int p) noexcept {
    const int x = FileOf(p), r = RankOf(p);
    const int F = FirstBlackPawnExcept(b, p);
    // Another pawn below square 16 is one step from promotion, so the rook has no time to take p.
    if (F >= 0 && F < 16) return true;
    // Asks whether the next pawn after F is also below square 24. F is at least 16 by now, so a
    // yes means two Black pawns on the third rank.
    auto NextAfterFLow = [&]() {
        if (F < 0) return false;
        for (int s = F + 1; s < 64; ++s)
            if (IsBlackPawnOn(b, s)) return s < 24;
        return false;
    };
    for (const int d : {-1, 1}) {
        if (x + d < 0 || x + d > 7) continue;
        // A third-rank pawn on a neighbouring file is a danger when no White man holds the square
        // in front of it, and it is either defended or one of two pawns that far down.
        const int nThird = 16 + x + d, nSecond = 8 + x + d;
        if (IsBlackPawnOn(b, nThird) && !IsWhiteMan(b.m_board[nSecond]) &&
            (IsAttackedByBlack(b, FileOf(nThird), 2) || NextAfterFLow()))
            return true;
    }
    // From here on the question is whether the rook, once on p, has a clear way along that rank to
    // the Black king's file. If p is already on that file, nothing more is asked.
    if (x == b.m_cBlackKingFile) return false;
    const int sx = Sign(b.m_cBlackKingFile - x);
    int nMen = 0, nLast = -1;
    // Counts the men strictly between p's file and the king's file. With p on file 1 and the king
    // on file 6, files 2 to 5 are looked at.
    for (int f = x + sx; f != b.m_cBlackKingFile; f += sx) {
        const int s = SquareOf(f, r);
        if (b.m_board[s] != EMPTY) {
            ++nMen;
            nLast = s;
        }
    }
    if (nMen == 0) return false;
    // A single undefended Black man is not treated as a barrier. Anything more leaves the decision
    // to the break test for p's file.
    if (nMen == 1 && IsBlackMan(b.m_board[nLast]) && !IsAttackedByBlack(b, FileOf(nLast), RankOf(nLast))) return false;
    return HasBlackPawnBreakThreat(b, x);
}

// A copy of the node in the next slot after a pass of the side to move (Black in check cannot pass:
// then null); White's pass is always made.
[[nodiscard]] TChessboard* PassCopy(TChessboard& node) noexcept {
    if (node.WhiteToMove()) {
        // The copy is only good until the next child is prepared from this node, so callers must
        // finish with it first.
        TChessboard& c = PrepareChild(node);
        (void)MakeWhitePass(c);
        return &c;
    }
    if (node.IsBlackInCheck()) return nullptr;
    TChessboard& c = node.m_pSearchData->StackNode(node.m_nMoves);
    MakeBlackPassChild(node, c);
    return &c;
}

// White to move on w: the move m threatens a mate Black cannot stop.
[[nodiscard]] bool PassesThreatTest(TChessboard& w, const TMove& m) {
    TChessboard& c = PrepareChild(w);
    TMove made = m;
    if (!MakeWhiteMove(c, made)) return false;
    // The cheaper refusals come in turn: each Black reply must allow mate in one, and then Black
    // must have no way to bring a man to bear on the landing square X without being mated.
    if (!AllBlackRepliesAllowMateInOne(c)) return false;
    const int X = m.m_to & 63;
    if (CanBlackReachSquareUnmated(c, X)) return false;
    // Without check the threat is tested by letting Black pass, which also records the mating
    // move. The next line takes the mate square from that record, so the order of the two must
    // stay.
    if (!c.IsBlackInCheck() ? !ThreatensMateAfterBlackPass(c) : !AllBlackRepliesAllowMateInOne(c)) return false;
    return !CanBlackCoverMateSquare(c, ThreadState(c).m_RecordedMatingMove.m_to & 63, X);
}

// The capture of the dangerous pawn on p by the first rook is sound: it mates, or the rook there
// starts a threat Black cannot meet.
[[nodiscard]] bool IsCaptureVerified(TChessboard& node, int p) {
    // With Black to move and in check the capture is accepted without a trial, and PassCopy below
    // therefore cannot return null.
    if (!node.WhiteToMove() && node.IsBlackInCheck()) return true;
    if (node.IsWhiteInCheck()) return false;
    const int R = node.m_whiteRookSquares[0];
    if (R > 63 || node.m_board[R] != WHITE_ROOK) return false;
    const std::uint8_t ucTaken = node.m_board[p];
    // The capture is put on the board by hand: only two squares and the first rook slot change,
    // while the piece counts stay as they were. There must be no return between here and the
    // restoring lines at the end, or the caller's node would keep the rook on p.
    node.m_board[p] = WHITE_ROOK;
    node.m_board[R] = EMPTY;
    node.m_whiteRookSquares[0] = std::uint8_t(p);
    bool bAccepted = false;
    const int k = node.BlackKingSquare();
    // A rook on the king's rank or file with empty squares between gives check, so the capture is
    // judged by Black's defences to that check. Otherwise it is judged by the threats White has
    // next.
    const bool bLine = FileOf(p) == FileOf(k) || RankOf(p) == RankOf(k);
    if (bLine && IsLineOpen(node, p, k)) {
        TChessboard* pPos = &node;
        // Black has to be on move to answer the check, so with White to move a White pass is made
        // first.
        if (node.WhiteToMove()) pPos = PassCopy(node);
        const std::uint8_t ucCheck = pPos->m_cBlackKingCheck;
        // No move was made that could have set the checking square, so p is written in for the
        // defence test. The old value goes back afterwards because pPos may be the caller's own
        // node.
        pPos->m_cBlackKingCheck = std::uint8_t(p);
        bAccepted = !CanBlackDefendCheck(*pPos);
        pPos->m_cBlackKingCheck = ucCheck;
    } else {
        // Listing threats needs White on move, hence a Black pass when it is Black's turn.
        TChessboard* pPos = node.WhiteToMove() ? &node : PassCopy(node);
        if (pPos) {
            TMove aThreats[kMoveListCapacity];
            const int n = ListWhiteThreatMoves(*pPos, aThreats);
            for (int i = 0; i < n && !bAccepted; ++i) {
                const int X = aThreats[i].m_to & 63;
                // A threat is worthless if Black can safely take the man that makes it, so such
                // moves are dropped before the dearer mate tests.
                if (CanBlackTakeOnSquareSafely(*pPos, FileOf(X), RankOf(X))) continue;
                bAccepted = PassesThreatTest(*pPos, aThreats[i]);
            }
        }
    }
    node.m_whiteRookSquares[0] = std::uint8_t(R);
    node.m_board[R] = WHITE_ROOK;
    node.m_board[p] = ucTaken;
    return bAccepted;
}

// The danger test reads the board alone and runs first; the threat search is spent only on pawns
// that fail it.
[[nodiscard]] bool IsTakeable(TChessboard& node, int p) {
    return !IsPawnDangerousToTake(node, p) || IsCaptureVerified(node, p);
}

// Black's moves that bring a man to bear on nSq (pinned men left out but the king and pawns that
// keep to their pin line).
std::uint8_t ListBlackMovesBearingOn(TChessboard& node, int nSq, TMove* pOut) {
    int n = 0;
    const int k = node.BlackKingSquare();
    // The loop stops while there is still room for a full man's moves, so pOut cannot overflow,
    // but men on the higher squares may then be left out.
    for (int s = 0; s < 64 && n + int(kMaxMovesPerNode) <= kMoveListCapacity; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsBlackMan(c) || s == nSq) continue;
        if (c != BLACK_KING && IsBlackManPinned(node, FileOf(s), RankOf(s))) {
            bool bKeeps = false;
            if ((c & ~FIG_MARKED) == BLACK_PAWN) {
                // A pawn pinned on its king's file may still step straight down, since it stays
                // between king and attacker.
                if (FileOf(s) == FileOf(k) && s >= 8 && node.m_board[s - 8] == EMPTY) bKeeps = true;
                if (RankOf(s) == RankOf(k) - 1 && Abs(FileOf(s) - FileOf(k)) == 1) {
                    const int nOut = FileOf(s) + Sign(FileOf(s) - FileOf(k));
                    bKeeps = nOut < 0 || nOut > 7 || IsWhiteMan(node.m_board[SquareOf(nOut, RankOf(s))]);
                }
            }
            if (!bKeeps) continue;
        }
        n += GenerateBlackMovesTowardSquare(node, s, nSq, pOut + n);
    }
    return std::uint8_t(n);
}

}  // namespace

bool HasBlackPawnBreakThreat(const TChessboard& node, int nFile) noexcept {
    int F = FirstBlackPawnExcept(node, 255);
    // Only the lowest pawn can be passed over here. If the next one found stands on nFile as well,
    // it is used.
    if (F >= 0 && FileOf(F) == nFile) F = FirstBlackPawnExcept(node, F);
    // The pawn that counts must stand on the third rank or lower, that is below square 24.
    if (F < 0 || F >= 24) return false;
    for (int i = 0; i < 8; ++i) {
        // For each first-rank square, looks for a Black pawn two ranks up on a neighbouring file.
        // For d1 (i = 3) these are squares 18 and 20, c3 and e3.
        const bool bBeside = (i > 0 && IsBlackPawnOn(node, 16 + i - 1)) || (i < 7 && IsBlackPawnOn(node, 16 + i + 1));
        std::uint8_t ucEntry = 0;
        if (bBeside && FindBlackAttackerNoKing(node, i, 0, &ucEntry)) return true;
    }
    return false;
}

std::uint8_t FindTakeablePawnAbove(TChessboard& node, int nSq) {
    int p = -1;
    // Only the first man above nSq matters, because the rook cannot pass it. Reaching the last
    // rank means no pawn was found, and 0 is free to say so because no square lies below square 0.
    for (int s = nSq + 8; s < 64; s += 8) {
        if (s > 55) return 0;
        if (node.m_board[s] != EMPTY) {
            p = s;
            break;
        }
    }
    // Anything but an undefended Black pawn as the first man ends the search with 0.
    if (p < 0 || !IsBlackPawnOn(node, p) || node.m_nWhiteRooks == 0 || IsAttackedByBlack(node, FileOf(p), RankOf(p)))
        return 0;
    return IsTakeable(node, p) ? std::uint8_t(p) : 0;
}

bool CanBlackDefendSquare(TChessboard& node, int a) {
    const int nLastTo = node.m_lastMove.m_to & 63;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsBlackMan(c) || s == a) continue;
        const int nKind = PieceKind(c);
        TMove aMoves[kMaxMovesPerNode];
        const int n = GenerateBlackManMoves(node, s, aMoves);
        // Geometry is checked first and only moves that may end up guarding a are made on the
        // stack, where the real attack test follows.
        for (int i = 0; i < n; ++i) {
            const int t = aMoves[i].m_to & 63;
            bool bTry = false;
            if (nKind == FIG_KING) {
                bTry = KingDistance(a, nLastTo) == 1;
            } else if (nKind == FIG_PAWN) {
                // Black pawns take downward, so a pawn guards a from one rank above on a
                // neighbouring file: for d4 it must land on c5 or e5.
                bTry = RankOf(t) == RankOf(a) + 1 && Abs(FileOf(t) - FileOf(a)) == 1;
            } else if (nKind == FIG_KNIGHT) {
                const int dx = Abs(FileOf(a) - FileOf(nLastTo)), dy = Abs(RankOf(a) - RankOf(nLastTo));
                bTry = (dx == 1 && dy == 2) || (dx == 2 && dy == 1);
            } else {
                // Tests whether a man of this kind on q would look along an open line at a. The
                // board is the one before the move.
                auto OnKindLine = [&](int q) {
                    const int dx = Abs(FileOf(a) - FileOf(q)), dy = Abs(RankOf(a) - RankOf(q));
                    const bool bDiag = dx == dy && dx != 0, bStraight = (dx == 0) != (dy == 0);
                    const bool bKind = nKind == FIG_BISHOP ? bDiag : nKind == FIG_ROOK ? bStraight : (bDiag || bStraight);
                    return bKind && IsLineOpen(node, q, a);
                };
                // A bishop or rook that already looks at a has all its moves tried, since it may
                // keep the line while moving along it. The child position then shows whether it
                // did.
                bTry = OnKindLine(t) || ((nKind == FIG_BISHOP || nKind == FIG_ROOK) && OnKindLine(s));
            }
            if (!bTry) continue;
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            const std::int8_t v = MakeBlackMove(child, m, 0);
            // MAKE_HOPELESS settles the question for Black at once, while MAKE_REFUSED merely
            // drops this move.
            if (v == MAKE_HOPELESS) return true;
            if (v == MAKE_REFUSED) continue;
            // Guarding a is not enough: the man that moved must not be lost, and White must have
            // no mate in two by checks in the new position.
            if (IsAttackedByBlack(child, FileOf(a), RankOf(a)) && !IsQuietMoveEnPrise(child) && !IsMateInTwoByCheck(child))
                return true;
        }
    }
    return false;
}

std::uint8_t ListWhiteThreatMoves(TChessboard& node, TMove* pOut) {
    TMove aMoves[kMoveListCapacity];
    const int nMoves = GenerateWhiteMoveList(node, aMoves, kMoveListCapacity);
    const bool bWhiteAhead = MaterialOf(node, false) < MaterialOf(node, true);
    // Some Black queen White can take at once.
    auto BlackQueenTakeable = [&]() {
        for (int s = 0; s < 64; ++s) {
            if (node.m_board[s] != BLACK_QUEEN) continue;
            bool bByKing = false;
            if (KingDistance(s, node.WhiteKingSquare()) == 1) {
                // The White king is lifted so that he does not hide a Black line running through
                // his own square to the queen. The guard object puts him back when the block ends.
                const TTemporaryPieceRemoval lifted(node, node.WhiteKingSquare());
                bByKing = !IsAttackedByBlack(node, FileOf(s), RankOf(s));
            }
            if (bByKing) return true;
            std::uint8_t ucEntry = 0;
            // While White is in check, only a capture by the king counts as taking the queen at
            // once.
            if (!node.IsWhiteInCheck() && FindWhiteAttackerNoKing(node, FileOf(s), RankOf(s), &ucEntry)) return true;
        }
        return false;
    };
    int n = 0;
    for (int i = 0; i < nMoves; ++i) {
        // Read before the trial, since the captured man is needed later for both the capture test
        // and its value.
        const std::uint8_t ucTaken = node.m_board[aMoves[i].m_to & 63];
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        const int nTo = aMoves[i].m_to & 63;
        const bool bCapture = !aMoves[i].IsPass() && ucTaken != EMPTY;
        bool g = false;
        // The depth of the mate test depends on the move. Checks are tested for mate in one, as
        // are captures of a cheap man while a Black queen could be taken instead. Other moves get
        // the mate-in-two test if the moved man is safe, and mate in one if not.
        if (child.IsBlackInCheck()) {
            g = ThreatensMateInOne(child);
        } else if (bCapture && node.m_nWhiteRooks + node.m_nWhiteQueens != 0 &&
                   node.m_nBlackBishops + node.m_nBlackKnights + node.m_nBlackRooks + node.m_nBlackQueens <= 4 &&
                   PieceValue(ucTaken) <= 3 && node.m_nBlackQueens != 0 && BlackQueenTakeable()) {
            g = ThreatensMateInOne(child);
        } else {
            g = IsMovedManSafe(child, nTo) ? ThreatensMateInTwo(child) : ThreatensMateInOne(child);
        }
        // Second chance for moves that threaten no mate, open only when White is ahead in material
        // and enough plies remain.
        if (!g && child.m_nMoves > 2 && bWhiteAhead) {
            int k = 0;
            {
                // With the king lifted, squares behind him on an attacker's line are seen as
                // attacked and do not count as flights.
                const TTemporaryPieceRemoval lifted(child, child.BlackKingSquare());
                k = CountBlackKingFlightSquares(child);
            }
            const int c = bCapture && (PieceKind(ucTaken) != FIG_PAWN || CanStopBlackPromotion(node, nTo)) ? 1 : 0;
            // Since c is 0 or 1, a quiet move passes only with no flight left and a counted
            // capture with at most one. No White heavy piece may be threatened, and Black must
            // have a legal move exactly when a flight exists.
            g = c >= k && FindThreatenedWhiteHeavyPiece(child) == 255 && BlackHasLegalMove(child) == (k != 0);
        }
        if (g) pOut[n++] = aMoves[i];
    }
    return std::uint8_t(n);
}

bool CanBlackReachSquareUnmated(TChessboard& node, int nSq) {
    TChessboard* pPos = &node;
    if (node.WhiteToMove()) {
        // White cannot pass while in check, so the question is answered with no.
        if (node.IsWhiteInCheck()) return false;
        pPos = PassCopy(node);
    }
    TMove aMoves[kMoveListCapacity];
    const int n = ListBlackMovesBearingOn(*pPos, nSq, aMoves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(*pPos);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_HOPELESS) return true;
        // One move that is made and does not allow mate in one is enough.
        if (v != MAKE_REFUSED && !IsWhiteMateInOne(child)) return true;
    }
    return false;
}

bool ThreatensMateAfterBlackPass(TChessboard& node) {
    if (node.IsBlackInCheck()) return false;
    TChessboard* pPass = PassCopy(node);
    return pPass && FindMateInOneMove(*pPass);
}

bool CanBlackCoverMateSquare(TChessboard& node, int nMate, int nThreat) {
    TMove aReplies[kMoveListCapacity];
    const int n = GenerateBlackReplyList(node, aReplies, kMoveListCapacity);
    for (int i = 0; i < n; ++i) {
        // The first reply landing on nThreat ends the search, so the answer depends on the order
        // in which the replies are generated.
        if ((aReplies[i].m_to & 63) == nThreat) return false;
        TChessboard& child = PrepareChild(node);
        TMove m = aReplies[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        std::uint8_t ucEntry = 0;
        // The king is left out as a guard of nMate, so a reply that brings only the king next to
        // it does not count here.
        if (v == MAKE_HOPELESS || FindBlackAttackerNoKing(child, FileOf(nMate), RankOf(nMate), &ucEntry)) return true;
        // The second step below needs a White pass, which is not possible in check.
        if (child.IsWhiteInCheck()) continue;
        TChessboard* pPass = PassCopy(child);
        TMove aToward[kMaxMovesPerNode];
        // After the White pass Black is on move again, so this asks whether the man that just
        // moved could bear on nMate with one further move.
        if (GenerateBlackMovesTowardSquare(*pPass, aReplies[i].m_to & 63, nMate, aToward) != 0) return true;
    }
    return false;
}

int FindLastMovedBlackOfficer(const TChessboard& node) noexcept {
    const TChessboard* p = &node;
    // Remaining plies fall on the way down, so the comparison stops the climb through the parents
    // at the root, whose own last move is not looked at.
    for (int i = 0; i < 9 && p && p->m_nMoves < node.m_nRootMoves; ++i, p = p->m_pParent) {
        const int t = p->m_lastMove.m_to & 63;
        const std::uint8_t c = p->m_board[t];
        // The latest officer move decides alone. If that man has since moved on or been taken, the
        // result is -1 and older moves are not tried.
        if (IsBlackMan(c) && c > BLACK_PAWN && c != BLACK_KING && PieceKind(c) != FIG_PAWN)
            return node.m_board[t] == c ? t : -1;
    }
    return -1;
}

int CountBlackPawnMovesFrom(const TChessboard& node, int f, int r) noexcept {
    const int s = SquareOf(f, r);
    if (!IsBlackPawnOn(node, s) || r == 0) return 0;
    const bool bPinned = IsPinnedToBlackKing(node, f, r);
    const int kf = node.m_cBlackKingFile;
    // A step or capture from the second rank promotes and so counts as four moves. A pawn on d2
    // with d1 empty and a White man on c1 gives 4 + 4 = 8.
    const int nPer = r == 1 ? 4 : 1;
    int n = 0;
    if (node.m_board[s - 8] == EMPTY && (!bPinned || f == kf)) {
        n += nPer;
        // Reached only when the square in front is empty, as the double step from the seventh rank
        // needs both squares free.
        if (r == 6 && node.m_board[s - 16] == EMPTY) ++n;
    }
    for (const int d : {-1, 1}) {
        if (f + d < 0 || f + d > 7 || bPinned) continue;
        if (IsWhiteMan(node.m_board[s - 8 + d])) n += nPer;
    }
    return n;
}

int CountBlackPawnMoves(TChessboard& node) noexcept {
    if (!node.IsBlackInCheck()) {
        int n = 0;
        for (int s = 8; s < 64; ++s)
            if (IsBlackPawnOn(node, s)) n += CountBlackPawnMovesFrom(node, FileOf(s), RankOf(s));
        return n;
    }
    // In double check only the king can move, so no pawn move is left.
    if (node.m_cBlackKingCheck == 64) return 0;
    TMove aMoves[kMaxMovesPerNode];
    std::uint8_t n = GenerateBlackCheckEvasions(node, aMoves);
    // The evasions must be filtered first, or moves of pinned pawns would be counted.
    n = FilterLegalBlackMoves(node, aMoves, n);
    int nPawn = 0;
    for (int i = 0; i < n; ++i) nPawn += IsBlackPawnOn(node, aMoves[i].m_from & 63);
    return nPawn;
}

bool IsBlackOfficerEnPrise(const TChessboard& node) noexcept {
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsBlackMan(c) || c == BLACK_KING || PieceKind(c) == FIG_PAWN) continue;
        const int f = FileOf(s), r = RankOf(s);
        // A defended man is won only by a cheaper attacker, so pawns are asked first and the queen
        // gets a wider test below.
        if (IsAttackedByBlack(node, f, r)) {
            if (IsSquareAttackedByWhitePawn(node, f, r)) return true;
            if (c == BLACK_QUEEN) {
                std::uint8_t aList[kAttackerListCapacity];
                const int n = ListWhiteAttackersXray(node, f, r, aList);
                // List entries hold more than the square, so the mask is needed before the board
                // is read.
                for (int i = 0; i < n; ++i)
                    if (PieceValue(node.m_board[aList[i] & ATTACKER_SQUARE_MASK]) < 6) return true;
            }
        } else {
            std::uint8_t ucEntry = 0;
            if (FindWhiteAttacker(node, f, r, &ucEntry)) return true;
        }
    }
    return false;
}

int AnalyseSweepingRook(TChessboard& node) {
    if (node.m_nWhiteRooks == 0) return 0;
    if (!node.m_bWhitePieceSquaresValid) {
        std::uint8_t ucRook = 255;
        for (int s = 0; s < 64 && ucRook == 255; ++s)
            if (node.m_board[s] == WHITE_ROOK) ucRook = std::uint8_t(s);
        // Without a valid cache slot 0 may be stale, and the helpers below read the rook's square
        // from it. With no rook found it holds 255, which the next check turns away.
        node.m_whiteRookSquares[0] = ucRook;
    }
    const int R0 = node.m_whiteRookSquares[0];
    if (R0 > 63 || node.m_board[R0] != WHITE_ROOK) return 0;
    // The lowest Black pawn of each file, in the order found.
    std::array<int, 8> aPawns{};
    int n = 0;
    std::array<bool, 8> abFile{};
    // Going up the board makes aPawns ascending, so aPawns[0] is the pawn nearest to promotion.
    // Higher pawns on a file already seen are ignored.
    for (int s = 8; s < 56; ++s)
        if (IsBlackPawnOn(node, s) && !abFile[std::size_t(FileOf(s))]) {
            abFile[std::size_t(FileOf(s))] = true;
            aPawns[std::size_t(n++)] = s;
        }
    // A second entry below 16 means two pawns on the second rank, and one rook is not sent after
    // either.
    if (n == 0 || (n >= 2 && aPawns[1] < 16)) return 0;
    const int P0 = aPawns[0];
    auto Defended = [&](int p) { return IsAttackedByBlack(node, FileOf(p), RankOf(p)); };
    // Phase 1: the pawn on the rook's file.
    for (int i = 0; i < n; ++i) {
        const int o = aPawns[std::size_t(i)];
        if (FileOf(o) != FileOf(R0)) continue;
        // The lowest pawn itself is left to phase 2. Another pawn on the rook's file may be taken
        // first only while the lowest is not yet on the second rank.
        if (o != P0 && P0 >= 16 && !Defended(o) && IsTakeable(node, o)) {
            if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK)) return -o;
            TChessboard& child = PrepareChild(node);
            TMove m = MakeMove(R0, o);
            if (MakeWhiteMove(child, m)) {
                TMove aReplies[kMoveListCapacity];
                std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies, kMoveListCapacity);
                nReplies = FilterLegalBlackMoves(child, aReplies, nReplies);
                // With the heuristic flag set, the capture is tried and kept only if the scoring
                // of Black's legal replies does not come out below zero.
                if (ScoreBlackReplies<false, true, false>(child, nReplies, aReplies) >= 0) return -o;
            }
        }
        // There is one entry per file, so no other pawn can match. A refused capture falls through
        // to phase 2.
        break;
    }
    // Phase 2.
    for (int i = 0; i < n; ++i) {
        // With the lowest pawn on the second rank, no other pawn is considered.
        if (i > 0 && P0 < 16) return 0;
        const int t = aPawns[std::size_t(i)];
        if (Defended(t) || !IsTakeable(node, t)) continue;
        const int R = node.m_whiteRookSquares[0];
        if (FileOf(R) != FileOf(t) && RankOf(R) != RankOf(t)) {
            // C is the corner where the rook's rank meets the pawn's file. A rook on h4 going for
            // c6 turns on c4, so d4 to g4 and c5 must be empty.
            const int C = SquareOf(FileOf(t), RankOf(R));
            if (!IsLineOpen(node, C, t) || !IsLineOpen(node, C, R) || IsAttackedByBlack(node, FileOf(C), RankOf(C)) ||
                IsWhiteMan(node.m_board[C]))
                continue;
            const std::uint8_t q = FindTakeablePawnAbove(node, C);
            if (q == 0) continue;
            TChessboard& child = PrepareChild(node);
            TMove m = MakeMove(R, C);
            // The rook move earns a positive answer only if Black, now on move, cannot bring a
            // defender to t.
            if (MakeWhiteMove(child, m) && !CanBlackDefendSquare(child, t)) return q;
        } else if (const std::uint8_t q = FindTakeablePawnAbove(node, R); q != 0) {
            // The rook already shares a rank or file with t, so the pawn above the rook is
            // reported as a capture for now.
            return -int(q);
        }
    }
    return 0;
}

}  // namespace tarnwick
