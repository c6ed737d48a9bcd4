/*
 * Extends a list of White candidate moves with special kinds: queen promotions, slider moves
 * behind a White man that masks the Black king, check evasions, and pawn moves that prepare a
 * checking promotion. Each adder takes the list and its count, appends moves the caller's list
 * lacks and returns the new count, so calls can be chained; the caller must provide the room.
 * CanStopBlackPromotion stands apart and answers whether one White man guards a promotion square.
 * Trials lift men from the node itself and put them back before returning, so a new exit path must
 * restore it too.
 */
#include "engine/patterns/candidate_lists.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/safe_moves.h"

namespace tarnwick {

using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using geom::SharesLine;

namespace {

// A pinned White pawn may only move along its pin line.
bool PawnMoveKeepsPin(const TChessboard& b, int s, int t) noexcept {
    const int W = b.WhiteKingSquare();
    if (!SharesLine(W, s) || !IsPinnedToWhiteKing(b, FileOf(s), RankOf(s))) return true;
    // The target must lie on the same ray from the king. With the king on e4 and a pinned pawn on
    // f5, taking on g6 keeps the step of 9 and is allowed, while the push to f6 shares no line
    // with e4 and is refused.
    return SharesLine(W, t) && geom::StepTowards(W, t) == geom::StepTowards(W, s);
}

bool ContainsMove(const TMove* pList, int n, const TMove& m) noexcept {
    for (int i = 0; i < n; ++i)
        if (IsSameMove(pList[i], m)) return true;
    return false;
}

// Used for capture targets, where the king must not count as a man to take.
inline bool IsBlackNonKing(std::uint8_t c) noexcept { return IsBlackMan(c) && c != BLACK_KING; }

// The man on nFrom attacks nTarget by its move pattern (lines need the squares between empty).
bool PieceAttacksSquare(const std::uint8_t* pBoard, int nTarget, int nFrom) noexcept {
    const std::uint8_t c = pBoard[nFrom];
    if (!c || nFrom == nTarget) return false;
    const int df = FileOf(nTarget) - FileOf(nFrom), dr = RankOf(nTarget) - RankOf(nFrom);
    switch (PieceKind(c)) {
    case FIG_KING: return KingDistance(nTarget, nFrom) <= 1;
    case FIG_PAWN: return (df == 1 || df == -1) && dr == (IsWhiteMan(c) ? 1 : -1);
    // Among whole-number offsets only 1 and 2 have squares that add up to 5, so this is exactly
    // the knight's jump.
    case FIG_KNIGHT: return df * df + dr * dr == 5;
    case FIG_BISHOP: return SharesDiagonal(nFrom, nTarget) && geom::IsClear(pBoard, nFrom, nTarget);
    case FIG_ROOK: return SharesFileOrRank(nFrom, nTarget) && geom::IsClear(pBoard, nFrom, nTarget);
    case FIG_QUEEN: return SharesLine(nFrom, nTarget) && geom::IsClear(pBoard, nFrom, nTarget);
    default: return false;
    }
}

// Takes the man on nSq off the board and out of its counter (the caller restores the node).
void LiftWithCounter(TChessboard& b, int nSq) noexcept {
    // The code is read before the square is cleared, because the counter update needs to know
    // which man left.
    const std::uint8_t c = b.m_board[nSq];
    b.m_board[nSq] = EMPTY;
    b.UncountPiece(nSq, c);
}

// T on the eighth rank: a piece promoted there (with the caller's men lifted) would check the
// Black king along a free line, no Black man but the king could take it, and next to the king a
// White man covers it. The men are lifted from the board for the Black attackers, with their
// counters for the White cover; nLift[0..1] name them (-1: none).
bool IsCheckingPromotionSquare(TChessboard& b, int T, const int (&aLift)[2]) noexcept {
    const int K = b.BlackKingSquare();
    // Only checks along a line are considered. From the eighth rank that means the king stands on
    // the same rank, on T's file or on a diagonal through T.
    if (!(RankOf(K) == 7 || FileOf(K) == FileOf(T) || SharesDiagonal(K, T)) || K == T) return false;
    const TChessboard saved = b;
    for (int s : aLift)
        if (s >= 0) b.m_board[s] = EMPTY;
    bool bResult = geom::IsClear(b.m_board, T, K);
    std::uint8_t ucEntry = 0;
    if (bResult) bResult = !FindBlackAttackerNoKing(b, FileOf(T), RankOf(T), &ucEntry);
    if (bResult && KingDistance(T, K) == 1) {
        // The cover test starts again from the whole node. Lifting from the board emptied above
        // would read EMPTY as the man's code and leave the real counter untouched.
        b = saved;
        for (int s : aLift)
            if (s >= 0) LiftWithCounter(b, s);
        bResult = FindWhiteAttackerPinMarked(b, FileOf(T), RankOf(T), &ucEntry);
    }
    b = saved;
    return bResult;
}

}  // namespace

bool IsBlackQueenBoxedIn(const TChessboard& b, int q) noexcept {
    // Any other man answers false, so a caller can pass the square of whatever attacker it found.
    if (b.m_board[q] != BLACK_QUEEN) return false;
    int nMoves = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            for (int f = FileOf(q) + df, r = RankOf(q) + dr; IsFileRankOnBoard(f, r); f += df, r += dr) {
                const std::uint8_t c = b.m_board[SquareOf(f, r)];
                if (!c) {
                    ++nMoves;
                    continue;
                }
                if (IsWhiteMan(c)) ++nMoves;
                break;
            }
        }
    // Squares are counted by movement alone, without regard to pins or check. One empty square on
    // one line and a White man to take on another make 2 and still count as boxed in; a third
    // makes the answer false.
    return nMoves <= 2;
}

std::uint8_t AddWhitePromotions(TChessboard& b, std::uint8_t nCount, TMove* pList) noexcept {
    // Against two checkers only a king move helps, so no promotion can be legal.
    if (b.m_cWhiteKingCheck == CHECK_DOUBLE) return nCount;
    const bool bInCheck = b.IsWhiteInCheck();
    const int nChecker = b.m_cWhiteKingCheck;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    TMove aCollected[24];
    int nCollected = 0;
    for (int s = 48; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s);
        // -1 marks a target that is not available. The file tests prevent a wrap round the edge:
        // from a7, 48 + 7 would give 55, which is h7.
        const int aTargets[3] = {!b.m_board[s + 8] ? s + 8 : -1, f > 0 && IsBlackNonKing(b.m_board[s + 7]) ? s + 7 : -1,
                                 f < 7 && IsBlackNonKing(b.m_board[s + 9]) ? s + 9 : -1};
        for (int T : aTargets) {
            if (T < 0 || !PawnMoveKeepsPin(b, s, T)) continue;
            if (bInCheck && T != nChecker) {
                const int cf = FileOf(nChecker);
                const bool bBetween = RankOf(nChecker) == 7 && kr == 7 &&
                                      ((kf < FileOf(T) && FileOf(T) < cf) || (cf < FileOf(T) && FileOf(T) < kf));
                if (!bBetween) continue;
            }
            std::uint8_t aAttackers[kAttackerListCapacity];
            // A promotion is dropped when one of the Black men listed against T is a boxed-in
            // queen; other attackers do not rule it out.
            const int nAttackers = ListBlackAttackersNoKing(b, FileOf(T), RankOf(T), aAttackers);
            bool bRefused = false;
            for (int i = 0; i < nAttackers && !bRefused; ++i)
                bRefused = IsBlackQueenBoxedIn(b, aAttackers[i] & ATTACKER_SQUARE_MASK);
            // Eight pawns with three targets each need at most 24 slots.
            if (!bRefused && nCollected < 24) aCollected[nCollected++] = MakeMove(s, T, FIG_QUEEN);
        }
    }
    // nCount grows within this loop, so the duplicate test also covers the moves just added.
    for (int i = 0; i < nCollected; ++i)
        if (!ContainsMove(pList, nCount, aCollected[i])) pList[nCount++] = aCollected[i];
    return nCount;
}

std::uint8_t AddWhiteRookLineMoves(TChessboard& b, std::uint8_t nCount, TMove* pList) noexcept {
    if (b.IsWhiteInCheck()) return nCount;
    // The duplicate test below looks only at the moves the caller brought. A slider has one line
    // to the king and meets each square on it once, so the moves added here do not repeat one
    // another.
    const std::uint8_t nFirst = nCount;
    const int K = b.BlackKingSquare();
    int aSliders[16];
    int nSliders = 0;
    auto collect = [&](std::uint8_t ucCode, const std::uint8_t* pSlots, int nCached) {
        // With a valid cache at most two rooks, two bishops and one queen are read from it.
        // Otherwise the board is scanned, and the three kinds share the 16 slots.
        if (b.m_bWhitePieceSquaresValid) {
            for (int i = 0; i < nCached && nSliders < 16; ++i) aSliders[nSliders++] = pSlots[i];
            return;
        }
        for (int s = 0; s < 64 && nSliders < 16; ++s)
            if (b.m_board[s] == ucCode) aSliders[nSliders++] = s;
    };
    collect(WHITE_ROOK, b.m_whiteRookSquares, b.m_nWhiteRooks < 2 ? b.m_nWhiteRooks : 2);
    collect(WHITE_BISHOP, b.m_whiteBishopSquares, b.m_nWhiteBishops < 2 ? b.m_nWhiteBishops : 2);
    collect(WHITE_QUEEN, &b.m_whiteQueenSquare, b.m_nWhiteQueens ? 1 : 0);
    for (int i = 0; i < nSliders; ++i) {
        const int m = aSliders[i];
        const std::uint8_t c = b.m_board[m];
        const bool bLine = IsWhiteLineSlider(c) && SharesFileOrRank(m, K);
        const bool bDiagonal = IsWhiteDiagonalSlider(c) && SharesDiagonal(m, K);
        if (!bLine && !bDiagonal) continue;
        const int nStep = geom::StepTowards(m, K);
        int l = -1, nBetween = 0;
        for (int q = m + nStep; q != K; q += nStep)
            if (b.m_board[q]) {
                ++nBetween;
                l = q;
            }
        // Exactly one man may stand between, and l is then that man. With none between, l is still
        // -1, and the count test must come first so that the board is not read with it.
        if (nBetween != 1 || !IsWhiteMan(b.m_board[l]) || IsSafeCheck(b, m)) continue;
        const int ndf = Sign(FileOf(l) - FileOf(K)), ndr = Sign(RankOf(l) - RankOf(K));
        // The walk starts behind l and runs away from the king, over the slider's own square and
        // on to the first man. With the king on e8, l on e5 and the slider on e3 it tries e4, e2
        // and e1, so the slider stays behind l and bears on the king once l moves off.
        for (int f = FileOf(l) + ndf, r = RankOf(l) + ndr; IsFileRankOnBoard(f, r); f += ndf, r += ndr) {
            const int Q = SquareOf(f, r);
            if (Q == m) continue;
            if (b.m_board[Q]) break;
            if (!IsSafeCheck(b, Q)) continue;
            const TMove mv = MakeMove(m, Q);
            if (!ContainsMove(pList, nFirst, mv)) pList[nCount++] = mv;
        }
    }
    return nCount;
}

bool IsSafePromotionCheck(TChessboard& b, int a, int bb, int c, int d) noexcept {
    const int s = SquareOf(a, bb), T = SquareOf(c, d);
    // In check, taking the checking man is the one answer accepted here; a promotion that merely
    // blocks is refused.
    if (b.IsWhiteInCheck() && T != b.m_cWhiteKingCheck) return false;
    if (!PawnMoveKeepsPin(b, s, T)) return false;
    const int K = b.BlackKingSquare();
    if (!SharesLine(T, K)) return false;
    const std::uint8_t ucPawn = b.m_board[s];
    // The pawn itself can mask the check: with the king on e6, e7 to e8 has a clear line only once
    // e7 is empty. The counters are not touched, so putting the man back on s restores the node.
    b.m_board[s] = EMPTY;
    std::uint8_t ucEntry = 0;
    bool bResult = geom::IsClear(b.m_board, T, K) && !FindBlackAttackerNoKing(b, c, d, &ucEntry);
    // Next to the king the new piece needs a White man covering it, or the king takes it.
    if (bResult) bResult = KingDistance(T, K) != 1 || IsAttackedByWhite(b, c, d);
    b.m_board[s] = ucPawn;
    return bResult;
}

std::uint8_t AddWhiteCheckEvasions(TChessboard& b, std::uint8_t nCount, TMove* pList) noexcept {
    TMove aEvasions[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckEvasions(b, aEvasions);
    const std::uint8_t nFirst = nCount;
    TChessboard child, pass;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (ContainsMove(pList, nFirst, aEvasions[i])) continue;
        child = b;
        child.m_pParent = &b;
        TMove m = aEvasions[i];
        if (!MakeWhiteMove(child, m)) continue;
        // An evasion that gives check is kept at once, without looking for a threat behind it.
        if (child.IsBlackInCheck()) {
            pList[nCount++] = m;
            continue;
        }
        // Letting Black pass shows what the evasion threatens. The move is kept if a pawn on the
        // seventh rank could then promote with a check that holds.
        MakeBlackPassChild(child, pass);
        bool bFound = false;
        for (int s = 48; s < 56 && !bFound; ++s) {
            if (pass.m_board[s] != WHITE_PAWN) continue;
            const int f = FileOf(s);
            if (!pass.m_board[s + 8]) bFound = IsSafePromotionCheck(pass, f, 6, f, 7);
            if (!bFound && f > 0 && IsBlackNonKing(pass.m_board[s + 7])) bFound = IsSafePromotionCheck(pass, f, 6, f - 1, 7);
            if (!bFound && f < 7 && IsBlackNonKing(pass.m_board[s + 9])) bFound = IsSafePromotionCheck(pass, f, 6, f + 1, 7);
        }
        if (bFound) pList[nCount++] = m;
    }
    return nCount;
}

std::uint8_t AddSixthRankPawnMoves(TChessboard& b, std::uint8_t nCount, TMove* pList) noexcept {
    const std::uint8_t nFirst = nCount;
    const bool bInCheck = b.IsWhiteInCheck();
    const int K = b.BlackKingSquare();
    auto append = [&](int s, int t) {
        const TMove mv = MakeMove(s, t);
        if (!ContainsMove(pList, nFirst, mv) && !ContainsMove(pList + nFirst, nCount - nFirst, mv)) pList[nCount++] = mv;
    };
    // The arrival square t is not taken by a Black man (pawn lifted from the board) and, next to the
    // Black king, a White man covers it (pawn lifted with its counter).
    auto arrivalHolds = [&](int s, int t) {
        const TChessboard saved = b;
        std::uint8_t ucEntry = 0;
        // The pawn leaves its square before the attackers are sought, since it may have been
        // closing a line to t.
        b.m_board[s] = EMPTY;
        bool bOk = !FindBlackAttackerNoKing(b, FileOf(t), RankOf(t), &ucEntry);
        if (bOk && KingDistance(t, K) == 1) {
            b = saved;
            LiftWithCounter(b, s);
            bOk = FindWhiteAttackerPinMarked(b, FileOf(t), RankOf(t), &ucEntry);
        }
        b = saved;
        return bOk;
    };
    for (int s = 40; s < 48; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int j = FileOf(s);
        // 1. The push.
        if (!b.m_board[s + 8] && !bInCheck && PawnMoveKeepsPin(b, s, s + 8) && arrivalHolds(s, s + 8)) {
            // These are the squares the pawn could promote on from s + 8. One checking promotion
            // among them is enough, and the break keeps the push from being tested further.
            const int aFollow[3] = {!b.m_board[s + 16] ? s + 16 : -1,
                                    j > 0 && IsBlackNonKing(b.m_board[s + 15]) ? s + 15 : -1,
                                    j < 7 && IsBlackNonKing(b.m_board[s + 17]) ? s + 17 : -1};
            for (int T : aFollow)
                if (T >= 0 && IsCheckingPromotionSquare(b, T, {s, -1})) {
                    append(s, s + 8);
                    break;
                }
        }
        // 2-3. The captures towards the lower and the higher file.
        for (int nSide : {-1, 1}) {
            if ((nSide < 0 && j == 0) || (nSide > 0 && j == 7)) continue;
            const int t = s + 8 + nSide;
            if (!IsBlackNonKing(b.m_board[t]) || !PawnMoveKeepsPin(b, s, t)) continue;
            // In check a capture is still tried if it takes the checking man, while the push above
            // is left out altogether.
            if (bInCheck && t != b.m_cWhiteKingCheck) continue;
            if (!arrivalHolds(s, t)) continue;
            const int nF = FileOf(t);
            // The follow-ups are counted from t. For e6 takes d7, s is 44 and t is 51, giving d8
            // (59), c8 (58) and e8 (60). Both s and t are lifted in the trial, because the pawn
            // will have left both by then.
            const int aFollow[3] = {!b.m_board[t + 8] ? t + 8 : -1,
                                    nF > 0 && IsBlackNonKing(b.m_board[t + 7]) ? t + 7 : -1,
                                    nF < 7 && IsBlackNonKing(b.m_board[t + 9]) ? t + 9 : -1};
            // In both directions: straight ahead, then the lower file, then the higher one.
            for (int T : aFollow)
                if (T >= 0 && IsCheckingPromotionSquare(b, T, {s, t})) {
                    append(s, t);
                    break;
                }
        }
    }
    return nCount;
}

bool CanStopBlackPromotion(TChessboard& b, int a) noexcept {
    const TChessboard saved = b;
    for (int c = 0; c < 64; ++c) {
        if (b.m_board[c] != BLACK_PAWN) continue;
        // Squares run upwards, so pawns on the second rank are met first. Reaching one beyond
        // square 15 means none of them gave a true answer.
        if (c > 15) return false;
        const int f = FileOf(c);
        int aTargets[3];
        int nTargets = 0;
        if (!b.m_board[c - 8]) aTargets[nTargets++] = c - 8;
        if (f > 0 && IsWhiteMan(b.m_board[c - 9])) aTargets[nTargets++] = c - 9;
        if (f < 7 && IsWhiteMan(b.m_board[c - 7])) aTargets[nTargets++] = c - 7;
        for (int k = 0; k < nTargets; ++k) {
            const int d = aTargets[k];
            std::uint8_t ucEntry = 0;
            // The pawn is lifted first, so a line that runs through its square to d is open for
            // the man on a.
            LiftWithCounter(b, c);
            // A man standing on d would be captured by the promotion, so it does not count as a
            // guard of that square.
            bool bGuards = d != a && PieceAttacksSquare(b.m_board, d, a);
            if (bGuards) {
                const std::uint8_t ucMan = b.m_board[a];
                b.m_board[a] = EMPTY;
                bGuards = !FindBlackAttacker(b, FileOf(d), RankOf(d), &ucEntry);
                if (bGuards && ucMan != WHITE_KING) b.UncountPiece(a, ucMan);
                // With the man on a lifted too, a White attacker found here would be a second
                // guard. The test holds only when the man on a is the sole one and no Black man,
                // king included, covers d.
                if (bGuards) bGuards = !FindWhiteAttacker(b, FileOf(d), RankOf(d), &ucEntry);
            }
            b = saved;
            if (!bGuards) continue;
            if (nTargets == 1) return true;
            // The pawn has other ways to promote, so each other target must be attacked by White
            // and have no Black support apart from the king. The node is whole again at this
            // point, so the man on a may itself be the attacker of those squares.
            bool bOthersCovered = true;
            for (int o = 0; o < nTargets && bOthersCovered; ++o) {
                const int d2 = aTargets[o];
                if (d2 == d) continue;
                if (!IsAttackedByWhite(b, FileOf(d2), RankOf(d2))) {
                    bOthersCovered = false;
                    break;
                }
                // Taking the pawn off the board opens lines behind it for Black's defenders; the
                // copy then restores the node for the next target.
                b.m_board[c] = EMPTY;
                bOthersCovered = !FindBlackAttackerNoKing(b, FileOf(d2), RankOf(d2), &ucEntry);
                b = saved;
            }
            if (bOthersCovered) return true;
            break;  // this pawn's later targets are not tried
        }
    }
    return false;
}

}  // namespace tarnwick
