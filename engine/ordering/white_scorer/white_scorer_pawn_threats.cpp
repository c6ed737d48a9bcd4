// The scorer's facts and terms about Black's pawns as the danger: the threat lists and what White's
// king, knights and lone officer do about them.
#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_reach.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/node_restore.h"
#include "core/pins.h"
#include "engine/ordering/replies/pawn_threat_lists.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/ordering/white_scorer/white_scorer_officer_pawns.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_runs.h"
#include "engine/ordering/white_scorer/white_scorer_terms.h"
#include "engine/search/node/capture_tests.h"
#include "engine/search/node/king_route_searches.h"
#include "engine/search/node/line_attack_probes.h"
#include "core/line_tests.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Adds up the counters kept on the board, not the squares, so a test that clears only m_board
// leaves this number unchanged. The king and the pawns are not counted.
[[nodiscard]] int WhiteOfficers(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

// A White pawn on the file below the rank.
[[nodiscard]] bool HasWhitePawnOnFileBelow(const TChessboard& b, int f, int r) noexcept {
    // Rank r itself is left out, so a man standing on (f, r) does not matter and r = 0 gives
    // false.
    for (int y = 0; y < r; ++y)
        if (b.m_board[SquareOf(f, y)] == WHITE_PAWN) return true;
    return false;
}

// The comparison is strict: a pawn on nRank itself does not count, and an empty list gives false.
[[nodiscard]] bool HasLowerRankSquare(const TSquareList& list, int nRank) noexcept {
    for (const std::uint8_t s : list)
        if (RankOf(s) < nRank) return true;
    return false;
}

// Every square of the file below nSq is empty.
[[nodiscard]] bool IsFileBelowEmpty(const TChessboard& b, int nSq) noexcept {
    // The man on nSq is not looked at. On rank 0 the loop has nothing to visit and the answer is
    // true.
    for (int y = RankOf(nSq) - 1; y >= 0; --y)
        if (b.m_board[SquareOf(FileOf(nSq), y)] != EMPTY) return false;
    return true;
}

// With the man on nSq lifted, White attacks a square of the file below it.
[[nodiscard]] bool IsFileBelowAttacked(TChessboard& b, int nSq) noexcept {
    // Lifting the man lets a White rook or queen above it on the file see through to the squares
    // below. Only m_board changes, and the same man is put back before the return, since the
    // callers go on using this board.
    const std::uint8_t ucMan = b.m_board[nSq];
    b.m_board[nSq] = EMPTY;
    bool bAttacked = false;
    for (int y = RankOf(nSq) - 1; y >= 0 && !bAttacked; --y) bAttacked = IsAttackedByWhiteScan(b, FileOf(nSq), y);
    b.m_board[nSq] = ucMan;
    return bAttacked;
}

// Black can take a White officer at once: one beside the Black king that White does not cover, or
// one another Black man attacks; while the Black king is in check from elsewhere only the king may
// take, the covering tested with the king lifted.
[[nodiscard]] bool CanBlackCaptureWhiteOfficer(TChessboard& b) noexcept {
    const int bk = b.BlackKingSquare();
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = b.m_board[sq];
        if (c != WHITE_QUEEN && c != WHITE_ROOK && c != WHITE_BISHOP && c != WHITE_KNIGHT) continue;
        const int f = FileOf(sq), r = RankOf(sq);
        const bool bNext = KingDistance(bk, sq) == 1;
        // Being in check from elsewhere includes a double check: its marker 64 equals no square of
        // the loop, so then just king captures are considered.
        if (b.IsBlackInCheck() && b.m_cBlackKingCheck != sq) {
            if (!bNext) continue;
            // With the king left standing, a slider checking along the rank would seem to stop at
            // it. With a White rook on a5, the Black king on e5 and a White knight on f5, the rook
            // covers f5 once the king has left e5, so the king may not take.
            b.m_board[bk] = EMPTY;
            const bool bCovered = IsAttackedByWhiteScan(b, f, r);
            b.m_board[bk] = BLACK_KING;
            if (!bCovered) return true;
            continue;
        }
        // No lifting is needed here. Either there is no check, so no White line runs through the
        // king, or the officer is itself the checker and its own line cannot cover its own square.
        if (bNext && !IsAttackedByWhite(b, f, r)) return true;
        std::uint8_t ucEntry = 0;
        // Any hit by a Black man other than the king counts, even when White could recapture; the
        // value of the exchange is not weighed.
        if (FindBlackAttackerNoKing(b, f, r, &ucEntry)) return true;
    }
    return false;
}

// Black has a pawn move that neither exposes its king nor walks into White's cover.
[[nodiscard]] bool BlackHasSafePawnMove(TChessboard& b) noexcept {
    // Squares 8 to 55 are the ranks a pawn can stand on, which also keeps sq - 8 on the board.
    for (int sq = 8; sq < 56; ++sq) {
        if (b.m_board[sq] != BLACK_PAWN) continue;
        const int f = FileOf(sq), r = RankOf(sq), s = sq - 8;
        if (b.m_board[s] == EMPTY && !BreaksBlackPin(b, sq, s)) {
            // The pawn is lifted so that rooks and queens behind it on the file, of either colour,
            // count for the square it steps to. The step is safe when White does not attack that
            // square or Black covers it. A double step is not tried.
            b.m_board[sq] = EMPTY;
            const bool bSafe = !IsAttackedByWhiteScan(b, f, r - 1) || IsAttackedByBlack(b, f, r - 1);
            b.m_board[sq] = BLACK_PAWN;
            if (bSafe) return true;
        }
        // A capture of a White man needs no cover test; it is enough that it does not open a line
        // to the Black king.
        for (const int x : {f - 1, f + 1})
            if (OnBoard(x, r - 1) && IsWhiteMan(b.m_board[SquareOf(x, r - 1)]) && !BreaksBlackPin(b, sq, SquareOf(x, r - 1)))
                return true;
    }
    return false;
}

// With the man on nLifted taken off, White attacks no square of file f from rank 0 to nTop.
[[nodiscard]] bool IsFileFreeOfWhiteAttacks(TChessboard& b, int f, int nTop, int nLifted) noexcept {
    // The lifted man may stand on another file: the caller lifts a Black pawn about to capture
    // onto file f, so lines opened by its leaving are counted. The board is whole again on return.
    const std::uint8_t ucMan = b.m_board[nLifted];
    b.m_board[nLifted] = EMPTY;
    bool bAttacked = false;
    for (int y = 0; y <= nTop && !bAttacked; ++y) bAttacked = IsAttackedByWhiteScan(b, f, y);
    b.m_board[nLifted] = ucMan;
    return !bAttacked;
}

// The checker's square in the child; on a double check the target of the move that led there.
[[nodiscard]] int GetCheckingSquare(const TChessboard& child) noexcept {
    // The value 64 marks a double check and must be tested before the range below it, which names
    // a single checker's square. Anything else gives 255, which a caller has to rule out before
    // using the result as a board index.
    if (child.m_cBlackKingCheck == 64) return child.m_lastMove.m_to & 63;
    return child.m_cBlackKingCheck < 64 ? child.m_cBlackKingCheck : 255;
}

// The man on nSq bears on nTarget along its own lines (the squares between are not looked at).
[[nodiscard]] bool BearsOnSquare(std::uint8_t ucMan, int nSq, int nTarget) noexcept {
    // A knight's jump has legs 1 and 2, the one pair of whole numbers with product 2. When both
    // squares are the same, a rook, bishop or queen gives true and a knight false. Kings and pawns
    // give false.
    const int df = Abs(FileOf(nSq) - FileOf(nTarget)), dr = Abs(RankOf(nSq) - RankOf(nTarget));
    const std::uint8_t k = PieceKind(ucMan);
    const bool bStraight = df == 0 || dr == 0, bDiagonal = df == dr;
    if (k == FIG_KNIGHT) return df * dr == 2;
    if ((k == FIG_ROOK || k == FIG_QUEEN) && bStraight) return true;
    return (k == FIG_BISHOP || k == FIG_QUEEN) && bDiagonal;
}

// The White king's first step on its route from its square to next to nTarget; 255 when none.
// nForbidden (255 none) is kept closed.
[[nodiscard]] std::uint8_t FindWhiteKingFirstStep(TChessboard& node, int nTarget, int nForbidden) {
    TKingRoute route{};
    TRouteSafety safety;
    TRouteResults results;
    // Both tables start at 255 for each search, so nothing found for another target or another
    // closed square is carried over. The closed square is marked afterwards, or the fill would
    // wipe it out.
    safety.fill(255);
    results.fill(255);
    if (nForbidden != 255) safety[std::size_t(nForbidden)] = 1;
    const int wk = node.WhiteKingSquare();
    route[0] = std::uint8_t(wk);
    if (!FindWhiteKingRouteNear(node, 1, route, wk, nTarget, safety, results)) return 255;
    return route[1];
}

// A Black piece (not a pawn or the king) stands next to the square: 1, else -1.
[[nodiscard]] int IsNextToBlackPiece(const TChessboard& b, int nSq) noexcept {
    // Looks at the eight neighbours and skips those off the board. Since "no" is -1 and not 0,
    // callers must compare the result with zero rather than use it as a truth value.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = FileOf(nSq) + dx, y = RankOf(nSq) + dy;
            if ((dx == 0 && dy == 0) || !OnBoard(x, y)) continue;
            const std::uint8_t c = b.m_board[SquareOf(x, y)];
            if (c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) return 1;
        }
    return -1;
}

// A distance of two counts one more when every square a king passes between holds a White man or
// is attacked by Black.
[[nodiscard]] int AddBlockedPathStep(const TChessboard& b, int nDistance, int nFrom, int nTo) noexcept {
    if (nDistance != 2) return nDistance;
    TSquareList between;
    (void)GetKingStepSquaresBetween(nFrom, nTo, between);
    // One usable square in between is enough to keep the distance at two. If b1 and b2 both hold
    // White pawns, a king going from a1 to c1 is counted as three steps away.
    for (const std::uint8_t q : between)
        if (!IsWhiteMan(b.m_board[q]) && !IsAttackedByBlack(b, FileOf(q), RankOf(q))) return nDistance;
    return nDistance + 1;
}

// The Black king is next to the square, or two away with a way between that White does not cover.
[[nodiscard]] bool CanBlackKingReachSquareSoon(TChessboard& b, int nSq) noexcept {
    const int bk = b.BlackKingSquare();
    const int d = KingDistance(bk, nSq);
    // Standing on the square or beside it is enough, whether or not White covers the square
    // itself.
    if (d <= 1) return true;
    if (d != 2) return false;
    TSquareList between;
    (void)GetKingStepSquaresBetween(bk, nSq, between);
    // The king is lifted so that a White slider aimed at it also covers the squares behind it;
    // otherwise a step straight back along the line of a check would look open.
    b.m_board[bk] = EMPTY;
    bool bOpen = false;
    for (const std::uint8_t q : between) bOpen = bOpen || !IsAttackedByWhiteScan(b, FileOf(q), RankOf(q));
    b.m_board[bk] = BLACK_KING;
    return bOpen;
}

// The race measure of a king to a square: twice the longer leg plus the shorter one.
[[nodiscard]] int RaceMeasure(int k, int q) noexcept {
    // The shorter leg makes a diagonal way dearer than a straight one of the same king distance:
    // legs 3 and 1 give 2 * 3 + 1 = 7, legs 3 and 3 give 9. The result is a scale for comparing
    // two kings, not a number of moves.
    const int df = Abs(FileOf(k) - FileOf(q)), dr = Abs(RankOf(k) - RankOf(q));
    return 2 * std::max(df, dr) + std::min(df, dr);
}

}  // namespace

// Looks for one square in the given files, from rank 0 up to nTopRank, that White holds; the first
// one found settles it. A square attacked by a Black man other than the king is passed over, and
// for the rest the two kings' nearness decides how much White cover is needed. The box is clipped
// to the board, and an empty box gives false.
bool WhiteControlsSquareInBox(const TChessboard& node, int nFirstFile, int nLastFile, int nTopRank) noexcept {
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    for (int x = std::max(0, nFirstFile); x <= std::min(7, nLastFile); ++x)
        for (int y = 0; y <= std::min(7, nTopRank); ++y) {
            const int s = SquareOf(x, y);
            if (IsAttackedByBlackExceptKing(node, x, y)) continue;
            const bool bWhiteKingNext = KingDistance(wk, s) == 1;
            // The Black king beside the square can take a man that arrives there alone. White
            // therefore needs two attackers, counted through one another and at least one of them
            // unpinned, or its own king beside the square together with another attacker.
            if (KingDistance(bk, s) == 1) {
                if (!bWhiteKingNext) {
                    std::uint8_t aList[kAttackerListCapacity];
                    const int n = ListWhiteAttackersXray(node, x, y, aList);
                    bool bUnpinned = false;
                    for (int i = 0; i < n; ++i) {
                        const int a = aList[i] & ATTACKER_SQUARE_MASK;
                        if (!IsWhiteManPinned(node, FileOf(a), RankOf(a))) bUnpinned = true;
                    }
                    if (n >= 2 && bUnpinned) return true;
                } else if (IsAttackedByWhiteExceptKing(node, x, y)) {
                    return true;
                }
            } else if (bWhiteKingNext || IsAttackedByWhiteExceptKing(node, x, y)) {
                return true;
            }
        }
    return false;
}

// Fills the frame's pawn facts for the position before the move; the term functions below compare
// each child with them. The threat and watch lists come first, because the union, the dangerous
// pawns and the later ratings are built from them.
void PrepareWhiteScorerPawnThreats(TChessboard& node, TWhiteScorerFrame& frame) {
    const int nWhiteOfficers = WhiteOfficers(node);
    // The flags are cleared up front because with three or more officers the capture search is not
    // run, and they then have to read as zero.
    frame.m_aucPawnThreatCaptureFlags.fill(0);
    if (nWhiteOfficers <= 2)
        CanWhiteCaptureBlackPawnThreat(node, frame.m_PawnThreatList, frame.m_aucPawnThreatCaptureFlags.data(),
                                       frame.m_PawnWatchList);
    else
        ListBlackPawnThreats(node, frame.m_PawnThreatList, nullptr, frame.m_PawnWatchList);

    // The advanced pawn: does it outrun the king, and what holds its promotion square.
    const int A = frame.m_ucAdvancedBlackPawn;
    frame.m_bPawnOutsideKingSquare = false;
    frame.m_bAdvancedPawnStoppable = false;
    frame.m_bAdvancedPawnAttacked = false;
    if (A != 255) {
        // A White queen, rook or bishop rules the race out, but knights do not; the knight loop at
        // the end may take the flag back. The distance is a cheap first test: for a pawn on rank 3
        // the king must be more than 4 steps away before the race is worked out.
        if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops == 0 &&
            KingDistance(node.WhiteKingSquare(), A) > RankOf(A) + 1)
            frame.m_bPawnOutsideKingSquare = BlackPawnWinsRace(node, A);
        int nHolders = 0, nFirstHolder = 255;
        // Holders of the promotion square are counted just for a pawn one step from it. For a pawn
        // farther up the count stays 0, and only a blocked or pinned pawn is then called
        // stoppable.
        if (A < 16) {
            // The restore object puts the pawn back at the end of this block, before the tests
            // below need it. Inside the block it is gone, so a White rook above it on the file
            // counts as a holder.
            const TNodeRestore restore(node);
            node.UncountPiece(A, BLACK_PAWN);
            node.m_board[A] = EMPTY;
            std::uint8_t aList[kAttackerListCapacity];
            nHolders = ListWhiteAttackers(node, FileOf(A - 8), 0, aList);
            if (nHolders > 0) nFirstHolder = aList[0] & ATTACKER_SQUARE_MASK;
        }
        const int nStop = A - 8;
        if (nHolders >= 2 || node.m_board[nStop] != EMPTY || BreaksBlackPin(node, A, nStop)) {
            frame.m_bAdvancedPawnStoppable = true;
        } else if (nHolders == 1) {
            // A lone king cannot take on a square Black covers. With the White king on g1, the
            // pawn on h2 and a Black rook on h8, lifting the pawn shows the rook covering h1, so
            // the king does not hold the square.
            bool bKingHeldOff = false;
            if (node.m_board[nFirstHolder] == WHITE_KING) {
                node.m_board[A] = EMPTY;
                bKingHeldOff = IsAttackedByBlack(node, FileOf(nStop), 0);
                node.m_board[A] = BLACK_PAWN;
            }
            frame.m_bAdvancedPawnStoppable = !bKingHeldOff;
        }
        frame.m_bAdvancedPawnAttacked = IsAttackedByWhite(node, FileOf(A), RankOf(A));
    }

    // Both lists are merged once, so that the king-distance rating here and the one for each child
    // later look at the same set of pawns.
    frame.m_PawnThreatUnion = frame.m_PawnThreatList;
    frame.m_PawnThreatUnion.Union(frame.m_PawnWatchList);
    CollectDangerousBlackPawns(node, frame.m_PawnThreatUnion, frame.m_DangerousBlackPawns);
    if (frame.m_bOfficersVsPawns && nWhiteOfficers == 1 && node.m_nBlackPawns >= 2 &&
        CanKingAndOfficerStopTwoPawns(node, frame.m_DangerousBlackPawns))
        frame.m_bTwoPawnsStopped = true;

    // Which dangerous pawns the lone officer wins.
    if (A != 255) frame.m_aucPawnStopValue[std::size_t(A)] = 0;
    // When it is Black's turn White has lost the first of its moves, so the officer gets one ply
    // less to win the pawn.
    const int nPlies = node.WhiteToMove() ? 3 : 2;
    // The square is the lone officer's just when there is exactly one; with more officers, or with
    // 255, the dangerous pawns are rated 0.
    const int nOfficer = FindFirstWhitePiece(node);
    for (const std::uint8_t s : frame.m_DangerousBlackPawns)
        frame.m_aucPawnStopValue[s] =
            std::uint8_t(nWhiteOfficers == 1 && nOfficer != 255 ? RateOfficerAgainstPawn(node, s, nOfficer, nPlies) : 0);

    // With neither an advanced pawn nor a listed one there is nothing to rate, and the calls that
    // need a pawn are skipped.
    const bool bNoLists = frame.m_PawnThreatList.Size() == 0 && frame.m_PawnWatchList.Size() == 0;
    frame.m_bPawnsFarFromBlackKing = frame.m_bWhiteLocked == 0 && !(A == 255 && bNoLists) &&
                                     RateBlackKingDistanceToPawns(node, frame.m_PawnThreatUnion) != 0;
    // Zero can stand for "no such file", since file 0 has no file on its left and cannot lie
    // between two pawns.
    frame.m_nRookFileBetweenPawns =
        frame.m_bOfficersVsPawns ? FindRookFileBetweenSplitPawns(node, frame.m_PawnThreatUnion) : 0;

    // The White king's routes to the loose pawns of a locked position.
    frame.m_aucKingStepToPawn.fill(255);
    // 255 means no route. AddPawnRaceTerms reads both tables just for a locked position, the one
    // case in which they are filled below.
    frame.m_aucKingStepAvoidingBlocker.fill(255);
    if (frame.m_bWhiteLocked != 0) {
        ClassifyUndefendedBlackPawns(node, frame.m_BlockedLoosePawns, frame.m_FreeLoosePawns);
        frame.m_GuardedChainPawns.Clear();
        for (const TSquareList* pList : {&frame.m_BlockedLoosePawns, &frame.m_FreeLoosePawns})
            for (const std::uint8_t q : *pList) {
                // A pawn the king has no route to is skipped altogether, so it is not entered
                // among the guarded chain pawns either.
                const std::uint8_t F = FindWhiteKingFirstStep(node, q, 255);
                if (F >= 64) continue;
                frame.m_aucKingStepToPawn[q] = F;
                if (IsBlackPawnChainGuarded(node, q)) (void)frame.m_GuardedChainPawns.Add(q);
                // If the first step would capture another Black man, a second route is sought with
                // that square closed, so a way around the blocker can be rewarded as well. When
                // the man on the step is the target pawn itself, no detour is needed.
                if (IsBlackMan(node.m_board[F]) && F != q) frame.m_aucKingStepAvoidingBlocker[q] = FindWhiteKingFirstStep(node, q, F);
            }
    }

    if (frame.m_bOfficersVsPawns) {
        // AddAttackedBlackPawnTerms repeats this condition for the child. The two must agree, or
        // the counts before and after a move would cover different sets of pawns.
        const bool bUnion = frame.m_PawnWatchList.Size() != 0 && node.m_nWhiteQueens != 0;
        frame.m_nAttackedPawnsTotal =
            CountAttackedBlackPawns(node, frame.m_AttackedPawns, bUnion ? &frame.m_PawnThreatUnion : nullptr);
    }
    if (node.m_nWhiteKnights != 0 && node.m_nWhiteRooks + node.m_nWhiteQueens == 0 && !(A == 255 && bNoLists))
        for (int k = 0; k < 64; ++k) {
            if (node.m_board[k] != WHITE_KNIGHT) continue;
            const int nRating = RateWhiteKnightAgainstPawns(node, k, A, frame.m_PawnThreatList, frame.m_PawnWatchList);
            frame.m_aucKnightStopRating[std::size_t(k)] = std::uint8_t(nRating);
            // One knight with a rating is enough to say that the pawn is no longer free to run.
            // This has to come after the race test that set the flag.
            if (nRating != 0) frame.m_bPawnOutsideKingSquare = false;
        }
}

// Scores what a move does about the advanced Black pawn. Throughout these terms a lower score
// favours the move: losing control of the pawn adds, catching it subtracts. The child's board is
// altered for single tests and must be whole again after each of them.
void AddAdvancedPawnTerms(TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                          TWhiteMoveScore& s) {
    const int P = frame.m_ucAdvancedBlackPawn;
    if (P == 255 || frame.m_bWhiteLocked != 0) return;
    const int pf = FileOf(P), pr = RankOf(P), nStop = P - 8, nPromotion = SquareOf(pf, 0);
    // Outside the officers-against-pawns case a checking move is finished inside this branch; the
    // terms further down are not added to it.
    if (child.IsBlackInCheck() && !frame.m_bOfficersVsPawns) {
        // A check that also bears on the promotion square of a pawn nothing else catches.
        if (!frame.m_bAdvancedPawnUncatchable || pr != 1) return;
        const int X = GetCheckingSquare(child);
        if (X == 255) return;
        // In a double check Black can answer with the king alone, so the safety of one checker is
        // not asked.
        if (child.m_cBlackKingCheck != 64 && !IsMovedManSafe(child, X)) return;
        s.m_nFine -= 1;
        const std::uint8_t ucChecker = child.m_board[X];
        if (!BearsOnSquare(ucChecker, X, nPromotion)) return;
        // A knight jumps, and a checker already on the promotion square has no way to go, so
        // neither needs a walk along the line.
        bool bOpen = PieceKind(ucChecker) == FIG_KNIGHT || X == nPromotion;
        if (!bOpen) {
            const int bk = node.BlackKingSquare();
            const std::uint8_t ucKing = node.m_board[bk];
            // The king has to leave the line and the pawn vacates its square by promoting, so
            // neither counts as a blocker. A rook checking on g8 with the Black king on g5 and the
            // pawn on g2 thus bears on g1 if the rest of the file is empty.
            node.m_board[P] = EMPTY;
            node.m_board[bk] = EMPTY;
            bOpen = true;
            const int df = Sign(FileOf(nPromotion) - FileOf(X)), dr = Sign(RankOf(nPromotion) - RankOf(X));
            // The walk looks only at the squares strictly between. It is sure to arrive, because
            // BearsOnSquare has already shown that both squares share a rank, file or diagonal.
            for (int x = FileOf(X) + df, y = RankOf(X) + dr; (x != FileOf(nPromotion) || y != RankOf(nPromotion)) && bOpen;
                 x += df, y += dr)
                bOpen = node.m_board[SquareOf(x, y)] == EMPTY;
            node.m_board[bk] = ucKing;
            node.m_board[P] = BLACK_PAWN;
        }
        if (!bOpen) return;
        const bool bBlackBare = child.m_nBlackQueens + child.m_nBlackRooks + child.m_nBlackBishops + child.m_nBlackKnights == 0;
        // A Black side without officers has little besides the pawn, so holding it is worth twice
        // as much.
        s.m_nCoarse -= bBlackBare ? 4 : 2;
        return;
    }
    // The pawn has just been taken, so its ways to promote and the holders of its square no longer
    // matter.
    if ((move.m_to & 63) == P) return;
    // B1-B3: the pawn's ways to promote.
    if (!BreaksBlackPin(child, P, nStop)) {
        // a rates the first way found: 3 for a capture towards the lower file, 2 towards the
        // higher one or straight ahead, and 1 more when the pawn is a step from promotion.
        // Captures are tried first, and the straight advance is looked at just when none works.
        int a = 0;
        for (const int x : {pf - 1, pf + 1}) {
            if (a != 0 || x < 0 || x > 7) continue;
            const int c = SquareOf(x, pr - 1);
            if (!IsWhiteMan(child.m_board[c]) || BreaksBlackPin(child, P, c)) continue;
            // The pawn has to be free to run on after the capture: its new file, from the capture
            // square down to rank 0, must be out of White's reach with the pawn gone from its old
            // square.
            if (!IsWhiteSupportBelowSquareIntact(child, x, pr - 1) || !IsFileFreeOfWhiteAttacks(child, x, pr - 1, P)) continue;
            a = (x == pf - 1 ? 3 : 2) + (pr <= 1 ? 1 : 0);
        }
        if (a == 0 && child.m_board[nStop] == EMPTY) {
            // The pawn is lifted to open the file for sliders above it. One square on its way down
            // that White controls is enough to hold it; for a pawn on rank 1 that way is just the
            // promotion square.
            child.m_board[P] = EMPTY;
            const bool bHeld = WhiteControlsSquareInBox(child, pf, pf, pr - 1);
            child.m_board[P] = BLACK_PAWN;
            if (!bHeld && IsWhiteSupportBelowSquareIntact(child, pf, pr - 1)) a = 2 + (pr <= 1 ? 1 : 0);
        }
        if (a != 0) {
            if (a >= 3 && !child.IsBlackInCheck() && pr <= 1) s.m_nFine += 2;
            bool bApply = true;
            // When Black must first answer a check, the threat counts only if the pawn can survive
            // the pause: it is covered, White does not attack it, or another Black man can come to
            // its square.
            if (child.IsBlackInCheck())
                bApply = IsAttackedByBlack(child, pf, pr) || !IsAttackedByWhite(child, pf, pr) ||
                         CanAnotherBlackManReachSquare(child, pf, pr);
            // A far pawn is a small matter and a near one a large one. On rank 4 with a = 2 the
            // fine score rises by 4; on rank 1 a straight advance has a = 3 and the coarse score
            // rises by 3.
            if (bApply) (pr >= 3 ? s.m_nFine : s.m_nCoarse) += pr >= 3 ? 2 * a : a;
        }
    }
    // B4: the White king at the stop square of a pawn nothing else catches.
    if (frame.m_bAdvancedPawnUncatchable && KingDistance(child.WhiteKingSquare(), nStop) <= 1 &&
        !IsAttackedByBlack(child, FileOf(nStop), RankOf(nStop))) {
        // A White man diagonally in front of the pawn offers it a capture off the file, and a king
        // waiting at the stop square would then be passed by. In that case there is no reward.
        bool bFlank = false;
        for (const int x : {pf - 1, pf + 1})
            if (x >= 0 && x < 8 && IsWhiteMan(node.m_board[SquareOf(x, pr - 1)])) bFlank = true;
        if (!bFlank) s.m_nCoarse -= 3;
    }
    if (pr <= 1) {
        // B5: who holds the promotion square.
        int h = 0;
        // h is 1 when White holds the promotion square after the move. A blocked or pinned pawn is
        // held without counting attackers.
        if (child.m_board[nPromotion] != EMPTY || BreaksBlackPin(child, P, nStop)) {
            h = 1;
        } else {
            std::uint8_t aList[kAttackerListCapacity];
            child.m_board[P] = EMPTY;
            const int W = ListWhiteAttackers(child, pf, 0, aList);
            // This is the rule PrepareWhiteScorerPawnThreats applies to the node: a king alone
            // does not hold a square Black covers. The two must stay alike, as their results are
            // subtracted below.
            const bool bKingOnly = W == 1 && child.m_board[aList[0] & ATTACKER_SQUARE_MASK] == WHITE_KING &&
                                   IsAttackedByBlack(child, pf, 0);
            child.m_board[P] = BLACK_PAWN;
            if (W == 0 || bKingOnly) {
                h = 0;
            } else {
                std::uint8_t aSquares[kAttackerListCapacity];
                // The list entries carry more than the square, so they are masked down to plain
                // squares for the stalemate test.
                for (int i = 0; i < W; ++i) aSquares[i] = std::uint8_t(aList[i] & ATTACKER_SQUARE_MASK);
                if (IsPawnPushStalemate(child, pf, pr, aSquares, W)) {
                    h = 0;
                    // A stalemate makes the cover worthless, so h stays 0 and a restart is
                    // requested. The request is not repeated once the loop has been restarted, or
                    // it could go round without end.
                    if (!frame.m_bLoopRestarted) frame.m_bRestartRequested = true;
                } else {
                    h = 1;
                }
            }
        }
        // x is 1 when the move gains the hold, -1 when it gives it up and 0 when nothing changes.
        // With h = 0 and a pawn that was stoppable, x = -1 and the coarse score rises by 1.
        const int x = h - (frame.m_bAdvancedPawnStoppable ? 1 : 0);
        // Giving up the hold is forgiven when the move checks and the pawn is attacked, uncovered
        // and out of reach of Black's other men, since White can then take it next.
        const bool bSpared = x < 0 && child.IsBlackInCheck() && !IsAttackedByBlack(child, pf, pr) &&
                             IsAttackedByWhite(child, pf, pr) && !CanAnotherBlackManReachSquare(child, pf, pr);
        if (!bSpared) {
            s.m_nCoarse -= x;
            const bool bBlackBare = child.m_nBlackQueens + child.m_nBlackRooks + child.m_nBlackBishops + child.m_nBlackKnights == 0;
            if (bBlackBare && (WhiteOfficers(node) >= 2 || frame.m_ucLeadingWhitePawn != 255)) s.m_nFine -= 6 * x;
        }
        // B6: an attack on a held pawn far from its king.
        if (frame.m_bAdvancedPawnStoppable && !frame.m_bAdvancedPawnAttacked) {
            // Squares rise with the rank, so the scan upwards from P finds the lowest other Black
            // pawn behind it in square order. If that pawn stands below square 24, winning P would
            // leave another one close to promotion, and the reward is withheld.
            int nNext = -1;
            for (int sq = P + 1; sq < 56 && nNext < 0; ++sq)
                if (node.m_board[sq] == BLACK_PAWN) nNext = sq;
            if (!(nNext >= 0 && nNext < 24) && IsAttackedByWhite(child, pf, pr) &&
                KingDistance(child.BlackKingSquare(), P) >= 3 && !IsAttackedByBlackExceptKing(child, pf, pr) &&
                !CanAnotherBlackManReachSquare(child, pf, pr))
                s.m_nCoarse -= 2;
        }
    }
    // B7: the White king's walk towards the watched pawns.
    const int wk0 = node.WhiteKingSquare(), wk1 = child.WhiteKingSquare();
    // The distance is files plus ranks, so a diagonal king step can change it by 2. For a move
    // that leaves the king where it is, both distances agree and nothing is added.
    for (const std::uint8_t T : frame.m_PawnWatchList) {
        const int d0 = Abs(FileOf(wk0) - FileOf(T)) + Abs(RankOf(wk0) - RankOf(T));
        const int d1 = Abs(FileOf(wk1) - FileOf(T)) + Abs(RankOf(wk1) - RankOf(T));
        bool bCovered = false;
        // Only squares below 48 can have a Black pawn on the rank above that covers them.
        if (T < 48 && child.m_nBlackPawns != 0)
            for (const int x : {FileOf(T) - 1, FileOf(T) + 1})
                if (x >= 0 && x < 8 && child.m_board[SquareOf(x, RankOf(T) + 1)] == BLACK_PAWN &&
                    !BreaksBlackPin(child, SquareOf(x, RankOf(T) + 1), T))
                    bCovered = true;
        // Walking to a covered pawn earns half. Integer division drops a gain of 1 to 0, while a
        // diagonal step that gains 2 lowers the score by 1; towards an uncovered pawn the same
        // steps give 1 and 2.
        if (bCovered)
            s.m_nFine -= (d0 - d1) / 2;
        else
            s.m_nFine += d1 - d0;
    }
}

// Has two separate parts. In a locked position it scores just king moves, by their progress
// towards the loose pawns; otherwise it scores whether the move changes the Black king's being far
// from its pawns.
void AddPawnRaceTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                      TWhiteMoveScore& s) {
    const int from = s.m_nFrom, to = move.m_to & 63;
    const std::uint8_t ucMover = node.m_board[from];
    const bool bCapture = IsBlackMan(node.m_board[to]);
    if (frame.m_bWhiteLocked != 0) {
        if (ucMover != WHITE_KING) return;
        const int k = int(frame.m_FreeLoosePawns.Size() + frame.m_BlockedLoosePawns.Size());
        int tc = 0, tf = 0;
        // The two helpers also keep running totals, so that the walk's score can be withdrawn
        // further down.
        const auto Coarse = [&](int v) { s.m_nCoarse += v; tc += v; };
        const auto Fine = [&](int v) { s.m_nFine += v; tf += v; };
        if (bCapture) {
            // Taking a guarded chain pawn while another loose pawn remains to be had earns little;
            // any other capture by the king earns the full 6.
            Coarse(frame.m_GuardedChainPawns.Contains(std::uint8_t(to)) && k >= 2 ? -1 : -6);
        } else {
            const auto Walk = [&](const TSquareList& list, bool bBlocked) {
                bool bAny = false;
                for (const std::uint8_t q : list) {
                    const bool g = frame.m_GuardedChainPawns.Contains(q);
                    // Just the distance after the move gets the extra step for a blocked way. A
                    // king that stays two steps off but now has both ways closed goes from 2 to 3,
                    // which costs 2 * (3 - 2) = 2 for an unguarded pawn.
                    const int d1 = AddBlockedPathStep(child, KingDistance(to, q), to, q), d0 = KingDistance(from, q);
                    if (const std::uint8_t F = frame.m_aucKingStepToPawn[q]; F != 255) {
                        bAny = true;
                        // The exact first step of the found route earns a fixed reward. Another
                        // step is judged by distance alone: from 4 to 3 gives 2 * (3 - 4) = -2 for
                        // an unguarded pawn, half of the -4 for the right step.
                        if (F == to)
                            Coarse(g && k >= 2 ? -2 : -4);
                        else
                            Coarse(g && k >= 2 ? d1 - d0 : 2 * (d1 - d0));
                    }
                    if (const std::uint8_t F = frame.m_aucKingStepAvoidingBlocker[q]; F != 255) {
                        bAny = true;
                        // The detour step earns less than the direct one, since the way around is
                        // the second choice. A pawn can take part in both blocks, and their scores
                        // add up.
                        if (F == to)
                            Coarse(bBlocked ? (g && k >= 2 ? -1 : -2) : (g ? -1 : -2));
                        else if (g && k >= 2)
                            Fine(2 * (d1 - d0));
                        else
                            Coarse(d1 - d0);
                    }
                }
                return bAny;
            };
            // The blocked pawns are considered just when the king has no route to any free one, so
            // that they do not draw it away from an easier target.
            if (!Walk(frame.m_FreeLoosePawns, false)) (void)Walk(frame.m_BlockedLoosePawns, true);
        }
        if (IsNextToBlackPiece(node, to) > 0 && IsNextToBlackPiece(node, from) < 0) {
            s.m_nCoarse -= 1;
            // A coarse point is weighed as four fine ones. If the walk came out as a loss, it is
            // cancelled and just the reward for approaching the piece stays: tc = 1 and tf = -2
            // give 2, so both are withdrawn.
            if (tf + 4 * tc > 0) {
                s.m_nCoarse -= tc;
                s.m_nFine -= tf;
            }
        }
        return;
    }
    const int A = frame.m_ucAdvancedBlackPawn;
    if (A == 255 && frame.m_PawnThreatList.Size() == 0 && frame.m_PawnWatchList.Size() == 0) return;
    // B: the kings' race to the Black pawns.
    if (frame.m_bNoMoveProbeShape && frame.m_ucLeadingWhitePawn != 255) {
        // If the leading White pawn is the mover, its new rank counts. On rank 6 the left side is
        // 2, and with the Black king on rank 7 the test is 2 < 6, so the race is not scored.
        const int r = from == frame.m_ucLeadingWhitePawn ? RankOf(to) : RankOf(frame.m_ucLeadingWhitePawn);
        if (8 - r < node.m_cBlackKingRank - 1) return;
    }
    int a = RateBlackKingDistanceToPawns(child, frame.m_PawnThreatUnion) != 0 ? 1 : 0;
    // A king capture can remove the very pawn that made the Black king far. The advantage is kept
    // when that king cannot soon reach the square the White king left.
    if (a == 0 && frame.m_bPawnsFarFromBlackKing && ucMover == WHITE_KING && bCapture && !CanBlackKingReachSquareSoon(child, from))
        a = 1;
    // d is 1 when the move makes the Black king far from its pawns, -1 when it loses that, and 0
    // when nothing changes. It gives the terms below their sign.
    const int d = a - (frame.m_bPawnsFarFromBlackKing ? 1 : 0);
    if (d == 0) return;
    int q = A;
    if (q == 255) {
        // Without an advanced pawn the race is measured to the lowest listed pawn still standing
        // after the move; on equal ranks the first in the list is kept.
        for (const std::uint8_t sq : frame.m_PawnThreatUnion)
            if (child.m_board[sq] == BLACK_PAWN && (q == 255 || RankOf(sq) < RankOf(q))) q = sq;
        if (q == 255) return;
    }
    // The kings are taken from the position in which the Black king was not rated far: the one
    // before the move for a gain, the one after it for a loss.
    const TChessboard& kings = a == 1 ? node : child;
    // The closer the race, the more the change weighs. With d = 1, w = 10 and b = 9 give -8
    // coarse, w = 8 and b = 10 give -20 fine, and w = 4 and b = 10 only -4 fine. The split-pawn
    // case comes before the last two and gives 1.
    const int w = RaceMeasure(kings.WhiteKingSquare(), q), b = RaceMeasure(kings.BlackKingSquare(), q);
    if (w >= b)
        s.m_nCoarse -= 8 * d;
    else if (frame.m_nRookFileBetweenPawns != 0 && node.m_cWhiteKingRank < node.m_cBlackKingRank)
        s.m_nFine -= d;
    else if (w >= b - 3 || (bCapture && KingDistance(node.BlackKingSquare(), to) == 2))
        s.m_nFine -= 20 * d;
    else
        s.m_nFine -= 4 * d;
}

// Rates a knight move by its approach to the Black king and, when White has no rook or queen, by
// what the knight does about the pawns.
void AddKnightMoveTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, TWhiteMoveScore& s) {
    const int f = s.m_nFrom, t = s.m_nTo, bk = node.BlackKingSquare();
    const bool bHeavy = node.m_nWhiteRooks + node.m_nWhiteQueens != 0;
    // g is positive when the knight comes nearer. It is scaled up unless the move captures a pawn
    // from the threat list, so such a capture is hardly judged by where it leaves the knight.
    int g = KingDistance(f, bk) - KingDistance(t, bk);
    if (!(s.m_bCapture && frame.m_PawnThreatList.Contains(std::uint8_t(t)))) g *= bHeavy ? 8 : 7;
    const bool bNoLists = frame.m_PawnThreatList.Size() == 0 && frame.m_PawnWatchList.Size() == 0;
    bool bSignRule = true;
    // Without Black rooks and queens the full distance counts, provided there are no pawn threats
    // or White has a heavy piece. The exception is a threatened knight whose move leaves nothing
    // hanging: for it, as in the other positions, just the direction counts, so a gain of 2 gives
    // -1 and not -14.
    if (child.m_nBlackRooks + child.m_nBlackQueens == 0 && (bNoLists || bHeavy))
        bSignRule = f == frame.m_ucThreatenedHeavyPieceSquare && FindWhiteManEnPrise(child) == 255;
    if (bSignRule)
        s.m_nFine += g > 0 ? -1 : (g < 0 ? 1 : 0);
    else
        s.m_nFine -= g;
    // PrepareWhiteScorerPawnThreats rates the knights only without a White rook or queen, so the
    // comparison below has a basis just in that case.
    if (bHeavy) return;
    const int A = frame.m_ucAdvancedBlackPawn;
    if (A != 255 || !bNoLists)
        s.m_nFine += 3 * (int(frame.m_aucKnightStopRating[std::size_t(f)]) -
                          RateWhiteKnightAgainstPawns(child, t, A, frame.m_PawnThreatList, frame.m_PawnWatchList));
    // A distant knight is pulled towards a running pawn: each step nearer lowers the coarse score
    // by 1, each step away raises it. From a distance below 4 the pull is off.
    if (frame.m_bPawnOutsideKingSquare && A != 255 && KingDistance(f, A) >= 4)
        s.m_nCoarse += KingDistance(t, A) - KingDistance(f, A);
}

namespace {

// The squares and kinds of one White move the officers-against-pawns terms read.
struct TOfficersVsPawnsMove {
    int m_nFrom = 0, m_nTo = 0;
    bool m_bCapture = false, m_bKingMove = false, m_bRookMove = false, m_bTakesPawn = false;
    int m_nWhiteKing = 0, m_nChildWhiteKing = 0;
};

[[nodiscard]] TOfficersVsPawnsMove OfficersVsPawnsMove(const TChessboard& node, const TChessboard& child,
                                                       const TWhiteMoveScore& s) noexcept {
    TOfficersVsPawnsMove mv;
    mv.m_nFrom = s.m_nFrom;
    mv.m_nTo = s.m_nTo;
    const std::uint8_t ucMover = node.m_board[mv.m_nFrom];
    // When both squares are equal, the man found on the target is the mover itself, which must not
    // pass for a capture.
    mv.m_bCapture = node.m_board[mv.m_nTo] != EMPTY && mv.m_nTo != mv.m_nFrom;
    mv.m_bKingMove = ucMover == WHITE_KING;
    mv.m_bRookMove = ucMover == WHITE_ROOK;
    mv.m_bTakesPawn = node.m_board[mv.m_nTo] == BLACK_PAWN;
    mv.m_nWhiteKing = node.WhiteKingSquare();
    mv.m_nChildWhiteKing = child.WhiteKingSquare();
    return mv;
}

// The Black pawns White attacks, loose and helpless ones above all, before and after the move;
// the pawns two officers stop; all Black's pawns gone.
void AddAttackedBlackPawnTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child,
                               const TOfficersVsPawnsMove& mv, TWhiteMoveScore& s) {
    const int to = mv.m_nTo, tr = RankOf(to);
    const bool bCapture = mv.m_bCapture, bKingMove = mv.m_bKingMove, bTakesPawn = mv.m_bTakesPawn;
    const int wk = mv.m_nWhiteKing, ck = mv.m_nChildWhiteKing;
    if (child.m_nBlackPawns == 0) {
        s.m_nCoarse -= 4;
    } else {
        const TAttackedPawnCounts& N = frame.m_AttackedPawns;
        // Has to match the condition under which the node's count was made, or the differences
        // below would compare unlike sets.
        const bool bUnion = frame.m_PawnWatchList.Size() != 0 && node.m_nWhiteQueens != 0;
        TAttackedPawnCounts c;
        int t = CountAttackedBlackPawns(child, c, bUnion ? &frame.m_PawnThreatUnion : nullptr);
        if (bKingMove) {
            const int nOfficer = FindFirstWhitePiece(node);
            for (const std::uint8_t q : frame.m_DangerousBlackPawns) {
                // Looks for a dangerous pawn the king has come next to and the lone officer
                // already wins without it. Such an attack adds nothing, so one pawn is taken off
                // the counts and the distances may not come out better than before. One pawn is
                // corrected at most.
                if (KingDistance(ck, q) != 1 || frame.m_aucPawnStopValue[q] == 0 || nOfficer == 255) continue;
                if (RateOfficerAgainstPawn(child, q, nOfficer, 2) == 0) continue;
                --t;
                --c.m_nAttacked;
                --c.m_nLoose;
                c.m_nLooseDistance = std::max(c.m_nLooseDistance, N.m_nLooseDistance);
                c.m_nUnprotectedDistance = std::max(c.m_nUnprotectedDistance, N.m_nUnprotectedDistance);
                break;
            }
        }
        // d is -1 for a captured pawn and 0 otherwise, so the products with d below vanish for
        // quiet moves.
        const int d = int(child.m_nBlackPawns) - int(node.m_nBlackPawns);
        // Both counts are capped at 3, with room left for a captured pawn. With 5 attacked before
        // and a capture, T0 is 3 - (-1) = 4, and T1 is at most 3; without a capture, 5 before and
        // 5 after compare as 3 and 3.
        const int T0 = frame.m_nAttackedPawnsTotal + d > 3 ? 3 - d : frame.m_nAttackedPawnsTotal;
        const int T1 = std::min(t, 3);
        const int U0 = N.m_nLoose + d > 2 ? 2 - d : N.m_nLoose;
        c.m_nLoose = std::min(c.m_nLoose, 2);
        int B = 0, A = 0;
        const bool bListed = (to < 40 && frame.m_PawnThreatList.Contains(std::uint8_t(to))) ||
                             frame.m_PawnWatchList.Contains(std::uint8_t(to)) || to < 16;
        if (bCapture && bListed) {
            B = 4 * d;
            // A captured pawn whose way down was empty and unattacked was about to run, so taking
            // it earns 2 more, or 1 if another listed pawn stands even lower. The file is read on
            // the node, where the pawn still stands.
            if (!child.IsBlackInCheck() && IsFileBelowEmpty(node, to) && !IsFileBelowAttacked(node, to))
                B -= HasLowerRankSquare(frame.m_PawnThreatUnion, tr) ? 1 : 2;
        } else if (to >= 8 && node.m_board[to - 8] == WHITE_KING &&
                   (HasLowerRankSquare(frame.m_PawnWatchList, tr) || HasLowerRankSquare(frame.m_PawnThreatList, tr))) {
            // Taking the pawn right above the White king while lower ones threaten is rewarded in
            // the fine score alone, so it does not outweigh dealing with those.
            A = 6 * d;
        } else {
            B = 3 * d;
        }
        int V = A + 5 * (U0 - c.m_nLoose) + 3 * (T0 - T1) + 8 * d;
        const int nKingToTarget = KingDistance(wk, to);
        // If the king stood exactly as far from the captured pawn as from its nearest loose one,
        // the next pawn is naturally farther off. The distance is then left out, so that the
        // capture is not charged for it.
        if (!bCapture || nKingToTarget != N.m_nLooseDistance) V += 2 * (c.m_nLooseDistance - N.m_nLooseDistance);
        if (!bCapture || nKingToTarget != N.m_nUnprotectedDistance) V += c.m_nUnprotectedDistance - N.m_nUnprotectedDistance;
        int nFineTerm = V;
        if (frame.m_nRookFileBetweenPawns == 0) {
            const int K = bTakesPawn && to < 24 && frame.m_PawnThreatUnion.Contains(std::uint8_t(to)) ? 11 : 0;
            nFineTerm += 8 * (N.m_nHelpless - c.m_nHelpless) + 2 * (N.m_nLowLoose - c.m_nLowLoose) +
                         (N.m_nLowAttacked - c.m_nLowAttacked) - K;
        }
        // p says whether two pawns are held after the move. A capture keeps the credit the node
        // had, since with one pawn left the two-pawn test no longer applies and would otherwise
        // show a loss of 4.
        int p = 0;
        if (WhiteOfficers(node) == 1 && child.m_nBlackPawns >= 2 && CanKingAndOfficerStopTwoPawns(child, frame.m_DangerousBlackPawns))
            p = 1;
        else if (frame.m_bTwoPawnsStopped && bTakesPawn)
            p = 1;
        s.m_nCoarse += 4 * ((frame.m_bTwoPawnsStopped ? 1 : 0) - p) + B;
        s.m_nFine += nFineTerm;
    }
}

// The lone rook between two split pawns: the king and the rook take up their posts (quiet moves).
void AddRookBetweenPawnsPostTerms(TChessboard& node, TChessboard& child, int R, const TOfficersVsPawnsMove& mv,
                                  TWhiteMoveScore& s) {
    // The cases are split by the White king's rank before the move: 2, 3, or 4 with the Black king
    // on rank 7. Other ranks add nothing. A reward of 5 marks a king or rook arriving at its post.
    const int to = mv.m_nTo;
    const bool bCapture = mv.m_bCapture, bKingMove = mv.m_bKingMove, bRookMove = mv.m_bRookMove;
    const int wk = mv.m_nWhiteKing, wf = FileOf(wk), wr = RankOf(wk);
    const int ck = mv.m_nChildWhiteKing, cf = FileOf(ck), cr = RankOf(ck);
    const int bf = node.m_cBlackKingFile, br = node.m_cBlackKingRank;
    const int tf = FileOf(to), tr = RankOf(to);
    const int r0 = SquareOf(R, 0);
    const bool bChildRookHome = child.m_board[r0] == WHITE_ROOK;
    const bool bRookToHome = bRookMove && to == r0;
    if (!bCapture) {
        if (wr == 2) {
            if (cr == 1) {
                if (br == 3 || br == 4) s.m_nCoarse += 5;
            } else if (wf == R) {
                if (bf == R) {
                    // The kings face each other on the rook's file, two ranks apart, and the
                    // rook's move home passes the turn to Black, whose king must give way. A safe
                    // pawn move would let Black pass the turn back, so the reward of 5 becomes a
                    // cost of 1.
                    if (br == 4 && bRookToHome) s.m_nCoarse += BlackHasSafePawnMove(child) ? 1 : -5;
                    if (br == 5 && bKingMove && to == SquareOf(R, 3) && bChildRookHome) s.m_nCoarse -= 5;
                } else if ((br == 4 || br == 5) && bKingMove && tf == bf && tr < 3 && Abs(bf - R) == 1 && bChildRookHome) {
                    s.m_nCoarse -= 5;
                }
            } else if (cf == R && Abs(bf - R) == 1 && !bChildRookHome) {
                // Arriving on the rook's file two ranks below the Black king counts far more than
                // arriving at another height.
                s.m_nCoarse -= cr == br - 2 ? 12 : 5;
            }
        } else if (wr == 3 && wf == R) {
            if (bChildRookHome) {
                if (br == 5 && Abs(bf - R) <= 1 && cf == bf) {
                    // The three adjustments add up. Staying on rank 3 gives -5, leaving the rank
                    // -5 + 2 = -3, and a step straight down -5 + 2 + 4 = 1, so the retreat ends as
                    // a small cost.
                    s.m_nCoarse -= 5;
                    if (cr != 3) s.m_nCoarse += 2;
                    if (ck == wk - 8) s.m_nCoarse += 4;
                } else if (br == 6 || br == 7) {
                    // The target is two ranks below the Black king on the same file, where the
                    // kings face each other with Black to move.
                    if (bf == R && bKingMove && br >= 2 && to == SquareOf(bf, br - 2)) s.m_nCoarse -= 5;
                    if (Abs(bf - R) == 1 && bKingMove && tf == bf) s.m_nCoarse -= 5;
                }
            } else if (br == 5 && Abs(bf - R) == 1 && cf == R) {
                s.m_nCoarse -= 5;
            }
        } else if (wr == 4 && br == 7) {
            if (bChildRookHome && wf == R) {
                if (bf == R && bKingMove && to == SquareOf(bf, br - 2)) s.m_nCoarse -= 5;
                if (Abs(bf - R) == 1 && bKingMove && tf == bf) s.m_nCoarse -= 5;
            } else if (cr == 3 && cf != R) {
                s.m_nCoarse -= 5;
            }
        }
    }
}

// The lone rook between two split pawns, for every move: the king's file against the Black king's
// and the rook's way home.
void AddRookBetweenPawnsFileTerms(const TChessboard& node, int R, const TOfficersVsPawnsMove& mv, TWhiteMoveScore& s) {
    const int from = mv.m_nFrom, to = mv.m_nTo;
    const bool bCapture = mv.m_bCapture, bRookMove = mv.m_bRookMove;
    const int wk = mv.m_nWhiteKing, wf = FileOf(wk), wr = RankOf(wk);
    const int ck = mv.m_nChildWhiteKing, cf = FileOf(ck), cr = RankOf(ck);
    const int bf = node.m_cBlackKingFile, br = node.m_cBlackKingRank;
    const int tf = FileOf(to), tr = RankOf(to);
    const int r0 = SquareOf(R, 0);
    const bool bRookToHome = bRookMove && to == r0;
    enum class TStep { P, Q, S, T } step = TStep::P;
    const bool bNodeRookHome = node.m_board[r0] == WHITE_ROOK;
    // Applies when the Black king is on the rook's file or beside it and the White king ends on
    // that file or on the Black king's. Anything else goes straight to the final steps with P.
    if (Abs(R - bf) <= 1 && (cf == R || cf == bf)) {
        if (cr <= 1) {
            step = TStep::P;
        } else if (cr == wr - 1) {
            s.m_nCoarse += 1;
            step = TStep::P;
        } else if (br >= wr + 3 && (wr >= 4 || wf != R)) {
            step = TStep::P;
        } else {
            // A king that keeps its height earns 2 here if the rook is not yet home or the Black
            // king stands on the rook's file, and possibly more below.
            if (!bNodeRookHome || bf == R) s.m_nCoarse -= 2;
            if (cf != R) {
                step = TStep::P;
            } else {
                if (cf == bf) s.m_nCoarse -= 2;
                if (bf != R) {
                    step = TStep::Q;
                } else {
                    if (cr == br - 2 && bRookMove && from != r0 && to != r0) s.m_nCoarse += 3;
                    step = TStep::S;
                }
            }
        }
    }
    // P means that no branch has chosen yet; the Black king's file decides now. Q then looks at a
    // rook going home, S at one leaving home.
    if (step == TStep::P) step = bf == R ? TStep::S : TStep::Q;
    if (step == TStep::Q) {
        if (wf == bf && bRookToHome && (wr > br - 3 || (wr <= 3 && wf == R))) s.m_nCoarse -= 3;
    } else if (bNodeRookHome && !bCapture && from == r0) {
        // A quiet rook move away from its home square gives up the post, which costs 2.
        s.m_nCoarse += 2;
    }
    if (br < cr + 4 || (cr <= 3 && cf == R)) {
        // The files between the kings after the move cost something, so the White king is kept
        // opposite the Black one. A gap of 2 costs 8 for a quiet move and 4 for a capture, or 2
        // for a capture on rank 2 or higher with a White pawn below it on the file.
        const int nGap = Abs(cf - bf);
        if (!bCapture)
            s.m_nFine += 4 * nGap;
        else
            s.m_nFine += to >= 16 && HasWhitePawnOnFileBelow(node, tf, tr) ? nGap : 2 * nGap;
    }
}

}  // namespace

// Adds the terms for White officers against Black pawns; outside that case the scores are left
// alone. The squares of the move are gathered once and shared, and the two rook functions run just
// when a file between split pawns was found.
void AddOfficersVsPawnsTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, TWhiteMoveScore& s) {
    if (!frame.m_bOfficersVsPawns) return;
    const TOfficersVsPawnsMove mv = OfficersVsPawnsMove(node, child, s);
    AddAttackedBlackPawnTerms(frame, node, child, mv, s);
    if (const int R = frame.m_nRookFileBetweenPawns; R != 0) {
        AddRookBetweenPawnsPostTerms(node, child, R, mv, s);
        AddRookBetweenPawnsFileTerms(node, R, mv, s);
    }
    const int from = mv.m_nFrom, to = mv.m_nTo, tf = FileOf(to), tr = RankOf(to);
    const bool bCapture = mv.m_bCapture, bKingMove = mv.m_bKingMove, bTakesPawn = mv.m_bTakesPawn;

    // Asked of the child, with Black to move: an officer that can be taken at once outweighs most
    // of the gains above.
    if (CanBlackCaptureWhiteOfficer(child)) s.m_nCoarse += 5;

    // The king takes the middle pawn of three on a file while the sweeping rook watches.
    if ((node.Heur & SH_SWEEPINGWHITEROOK) && node.m_nWhiteRooks != 0 && bKingMove && bTakesPawn && to >= 8 && to < 56 &&
        node.m_board[to - 8] == BLACK_PAWN && node.m_board[to + 8] == BLACK_PAWN &&
        !IsAttackedByBlack(child, tf, tr - 1) && !IsAttackedByBlack(child, tf, tr + 1))
        s.m_nCoarse += 3;

    // A king step beside two pawns that White holds from below.
    const int ff = FileOf(from), x = 2 * tf - ff;
    // One pawn stands ahead and a rank lower, the other on the file the king left, level with its
    // new square. Requiring rank 2 or higher keeps tr - 2 on the board for the box test.
    if (child.m_board[to] == WHITE_KING && !bCapture && to >= 16 && tf != ff && x >= 0 && x < 8 &&
        child.m_board[SquareOf(x, tr - 1)] == BLACK_PAWN && child.m_board[SquareOf(ff, tr)] == BLACK_PAWN &&
        !IsAttackedByBlack(node, ff, tr) && WhiteControlsSquareInBox(child, x, x, tr - 2))
        s.m_nCoarse += 1;
}

}  // namespace tarnwick
