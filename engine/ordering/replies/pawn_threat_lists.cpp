/*
 * Sorts Black's pawns into threats, watched, passed, undefended and attacked ones, and rates what
 * White's men or the Black king can do about them. The scans cover squares 8 to 55, where a pawn
 * can stand, and results travel in square lists. A list may be older than the board, so functions
 * that take one generally check that a Black pawn still stands on the entry. Tests that change the
 * board put it back before they return.
 */
#include "engine/ordering/replies/pawn_threat_lists.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_reach.h"
#include "core/legal_filters.h"
#include "core/material_gain.h"
#include "core/node_restore.h"
#include "engine/search/node/black_pawn_breakthrough.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Reads the counters, not the board, so a man lifted off the board must be uncounted too before
// this sees it gone.
[[nodiscard]] int WhiteOfficers(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}
[[nodiscard]] int BlackOfficers(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}

// A Black pawn diagonally above nSq can take on it without leaving its king to a pin.
[[nodiscard]] bool IsProtectedByBlackPawn(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (r >= 6) return false;
    for (const int x : {f - 1, f + 1})
        if (OnBoard(x, r + 1) && b.m_board[SquareOf(x, r + 1)] == BLACK_PAWN && !BreaksBlackPin(b, SquareOf(x, r + 1), nSq))
            return true;
    return false;
}

[[nodiscard]] bool IsAttackedByWhitePawnFromBelow(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (r == 0) return false;
    for (const int x : {f - 1, f + 1})
        if (OnBoard(x, r - 1) && b.m_board[SquareOf(x, r - 1)] == WHITE_PAWN) return true;
    return false;
}

// The Black pawn on nSq can step down: not pinned against the push, the stop square empty, and
// that square not held by White unless Black defends it (pawn lifted for the test).
[[nodiscard]] bool CanBlackPawnAdvance(TChessboard& b, int nSq) noexcept {
    if (RankOf(nSq) == 0) return false;
    const int s = nSq - 8;
    if (b.m_board[s] != EMPTY || BreaksBlackPin(b, nSq, s)) return false;
    // The pin test above needs the pawn in place; the attack tests need it gone, so that a rook
    // behind it on the file counts for the stop square. Only the single step is considered.
    b.m_board[nSq] = EMPTY;
    const bool bHeld = IsAttackedByWhiteScan(b, FileOf(s), RankOf(s)) && !IsAttackedByBlack(b, FileOf(s), RankOf(s));
    b.m_board[nSq] = BLACK_PAWN;
    return !bHeld;
}

}  // namespace

bool IsPassedBlackPawn(const TChessboard& node, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    // Only ranks below the pawn matter, on its own and the neighbouring files: for e4 that is d1
    // to f3. White pawns level with it or behind it are ignored.
    for (int y = 0; y < r; ++y)
        for (int x = std::max(0, f - 1); x <= std::min(7, f + 1); ++x)
            if (node.m_board[SquareOf(x, y)] == WHITE_PAWN) return false;
    return true;
}

void ListBlackPawnThreats(TChessboard& node, TSquareList& threats, std::uint8_t* /*pucValues*/,
                          TSquareList& watch) noexcept {
    threats.Clear();
    watch.Clear();
    if (node.m_nBlackPawns == 0) return;
    for (int sq = 8; sq < 56; ++sq) {
        if (node.m_board[sq] != BLACK_PAWN) continue;
        // Reset for each pawn, so a mark left by one cannot put the next into watch. A pawn that
        // breaks through goes to threats alone, whatever its mark.
        std::uint8_t ucWatch = 0;
        if (TestBlackPawnBreakthrough(node, FileOf(sq), RankOf(sq), &ucWatch) != 0)
            (void)threats.Add(std::uint8_t(sq));
        else if (ucWatch != 0)
            (void)watch.Add(std::uint8_t(sq));
    }
}

void CanWhiteCaptureBlackPawnThreat(TChessboard& node, TSquareList& threats, std::uint8_t* pucValues,
                                    TSquareList& watch) noexcept {
    threats.Clear();
    watch.Clear();
    if (node.m_nBlackPawns == 0) return;
    for (int sq = 8; sq < 56; ++sq) {
        if (node.m_board[sq] != BLACK_PAWN) continue;
        std::uint8_t ucWatch = 0;
        if (TestBlackPawnBreakthrough(node, FileOf(sq), RankOf(sq), &ucWatch) != 0) {
            // The value is stored at the current count before the pawn is added, so entry i of the
            // values belongs to entry i of threats; adding first would shift them by one. 0 means
            // White cannot take the pawn, 1 that only the first test agrees, 2 that both do.
            if (pucValues && threats.m_count < TSquareList::kCapacity) {
                std::uint8_t ucValue = 0;
                if (CanWhiteTakeOn(node, sq)) ucValue = CanWhiteCaptureOn(node, FileOf(sq), RankOf(sq)) ? 2 : 1;
                pucValues[threats.m_count] = ucValue;
            }
            (void)threats.Add(std::uint8_t(sq));
        } else if (ucWatch != 0) {
            (void)watch.Add(std::uint8_t(sq));
        }
    }
}

void ListFrontBlackPawnThreats(TChessboard& node, TSquareList& out) noexcept {
    out.Clear();
    TSquareList threats, watch;
    std::uint8_t aucValues[TSquareList::kCapacity]{};
    CanWhiteCaptureBlackPawnThreat(node, threats, aucValues, watch);
    // 8 lies above any rank, so the first pawn White cannot take replaces it. With such pawns on
    // ranks 1, 1 and 3 the second pass keeps the two on rank 1.
    int nLowest = 8;
    for (std::size_t i = 0; i < threats.Size(); ++i)
        if (aucValues[i] == 0 && !watch.Contains(threats.m_squares[i])) nLowest = std::min(nLowest, RankOf(threats.m_squares[i]));
    for (std::size_t i = 0; i < threats.Size(); ++i)
        if (aucValues[i] == 0 && !watch.Contains(threats.m_squares[i]) && RankOf(threats.m_squares[i]) == nLowest)
            (void)out.Add(threats.m_squares[i]);
}

void CollectDangerousBlackPawns(const TChessboard& node, const TSquareList& source, TSquareList& out) noexcept {
    // Clearing comes first, so source and out must be two different lists.
    out.Clear();
    for (const std::uint8_t sq : source)
        if (sq < 64 && node.m_board[sq] == BLACK_PAWN) (void)out.Add(sq);
    if (node.m_nBlackPawns == 0) return;
    for (int sq = 8; sq < 56; ++sq)
        if (node.m_board[sq] == BLACK_PAWN && IsPassedBlackPawn(node, sq)) (void)out.Add(std::uint8_t(sq));
}

// Gives the file midway between two far-advanced pawns four files apart when White's only officer
// is a rook on the first rank, and 0 for no. The middle lies between 2 and 5, so 0 cannot be
// mistaken for a file.
int FindRookFileBetweenSplitPawns(const TChessboard& node, const TSquareList& list) noexcept {
    if (node.m_nWhiteRooks != 1 || node.m_nWhiteQueens + node.m_nWhiteBishops + node.m_nWhiteKnights != 0) return 0;
    if (BlackOfficers(node) != 0 || list.Size() <= 1) return 0;
    int nRook = -1;
    for (int sq = 0; sq < 64 && nRook < 0; ++sq)
        if (node.m_board[sq] == WHITE_ROOK) nRook = sq;
    if (nRook < 0 || RankOf(nRook) != 0) return 0;
    // Every White pawn still has a Black pawn ahead of it on its file or a neighbouring one.
    for (int sq = 8; sq < 56; ++sq) {
        if (node.m_board[sq] != WHITE_PAWN) continue;
        bool bFaced = false;
        for (int y = RankOf(sq) + 1; y <= 6 && !bFaced; ++y)
            for (int x = std::max(0, FileOf(sq) - 1); x <= std::min(7, FileOf(sq) + 1); ++x)
                if (node.m_board[SquareOf(x, y)] == BLACK_PAWN) bFaced = true;
        if (!bFaced) return 0;
    }
    int d = -1, e = -1;
    for (const std::uint8_t sq : list)
        if (RankOf(sq) <= 1) {
            // Keeps the files of the last two listed pawns on ranks 0 and 1, in list order. Files
            // 1 and 5 differ by 4 and give (5 + 1) / 2 = 3.
            e = d;
            d = FileOf(sq);
        }
    if (e < 0 || Abs(d - e) != 4) return 0;
    for (const std::uint8_t sq : list) {
        const int y = RankOf(sq), x = FileOf(sq);
        if ((y == 0 || y == 2 || y == 3) && (Abs(x - d) == 1 || Abs(x - e) == 1)) return 0;
    }
    return (d + e) / 2;
}

std::uint8_t RateBlackKingDistanceToPawns(TChessboard& node, const TSquareList& list, TKingRoute* pRoute) {
    if (BlackOfficers(node) != 0 || WhiteOfficers(node) > 1) return 0;
    const TNodeRestore restore(node);
    if (WhiteOfficers(node) == 1) {
        for (int sq = 0; sq < 64; ++sq) {
            const std::uint8_t c = node.m_board[sq];
            if (c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN || c == WHITE_KNIGHT) {
                // Counter and board change together, so the step count sees a position without the
                // officer; the restore object brings it back on every return.
                node.UncountPiece(sq, c);
                node.m_board[sq] = EMPTY;
                break;
            }
        }
    }
    int nSum = 0, nMax = 0, k = 0;
    for (const std::uint8_t sq : list) {
        if (sq >= 64 || node.m_board[sq] != BLACK_PAWN) continue;
        const std::uint8_t n = CountBlackKingStepsNear(node, node.BlackKingSquare(), sq, pRoute);
        if (n == 255) return 1;
        nSum += n;
        nMax = std::max<int>(nMax, n);
        ++k;
    }
    if (k == 0) return 1;
    // The division drops the remainder: steps 4, 4 and 8 give 16 / 3 = 5, and the largest, 8,
    // exceeds 7, so the result is 255; steps 5, 5 and 5 give 0.
    const int A = nSum / k;
    return (A > 5 || (A == 5 && nMax > 7)) ? 255 : 0;
}

void ClassifyUndefendedBlackPawns(const TChessboard& node, TSquareList& blocked, TSquareList& free) noexcept {
    blocked.Clear();
    free.Clear();
    for (int sq = 8; sq < 56; ++sq) {
        if (node.m_board[sq] != BLACK_PAWN || IsAttackedByBlack(node, FileOf(sq), RankOf(sq))) continue;
        const int f = FileOf(sq);
        bool bBlocked = false;
        for (int y = RankOf(sq) - 1; y >= 0 && !bBlocked; --y) {
            const std::uint8_t c = node.m_board[SquareOf(f, y)];
            // Neither the White king nor another Black pawn on the file stops the walk; the king's
            // attacks are left out below too.
            if (c != EMPTY && c != WHITE_KING && c != BLACK_PAWN) {
                bBlocked = true;
                break;
            }
            for (const int x : {f - 1, f + 1})
                if (OnBoard(x, y) && node.m_board[SquareOf(x, y)] == WHITE_PAWN) bBlocked = true;
            std::uint8_t ucEntry = 0;
            if (!bBlocked && FindWhiteAttackerNoKing(node, f, y, &ucEntry)) bBlocked = true;
        }
        (void)(bBlocked ? blocked : free).Add(std::uint8_t(sq));
    }
}

bool IsBlackPawnChainGuarded(const TChessboard& node, int nSq) noexcept {
    static constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    const bool bDiagonal = node.m_nBlackBishops + node.m_nBlackQueens != 0;
    const bool bStraight = node.m_nBlackRooks + node.m_nBlackQueens != 0;
    const int f = FileOf(nSq);
    // Climbs from the square above nSq through an unbroken column of Black pawns; with no pawn
    // directly above, the answer is false. Line pieces count only when they touch a pawn of the
    // column.
    for (int y = RankOf(nSq) + 1; y <= 6 && node.m_board[SquareOf(f, y)] == BLACK_PAWN; ++y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if ((dx == 0 && dy == 0) || !OnBoard(f + dx, y + dy)) continue;
                const std::uint8_t c = node.m_board[SquareOf(f + dx, y + dy)];
                if (dx != 0 && dy != 0 && bDiagonal && (c == BLACK_BISHOP || c == BLACK_QUEEN)) return true;
                if ((dx == 0 || dy == 0) && bStraight && (c == BLACK_ROOK || c == BLACK_QUEEN)) return true;
            }
        if (node.m_nBlackKnights != 0)
            for (const auto& j : kJumps)
                if (OnBoard(f + j[0], y + j[1]) && node.m_board[SquareOf(f + j[0], y + j[1])] == BLACK_KNIGHT) return true;
    }
    return false;
}

// Pure geometry with ranks counted from 0; no other man is consulted. On the same file, a knight
// on rank 3 passes against a pawn on rank 2 or 1, but a knight on rank 2 fails against a pawn on
// rank 1.
bool CanKnightStopPawn(int nKnight, int nPawn) noexcept {
    const int kf = FileOf(nKnight), kr = RankOf(nKnight), pf = FileOf(nPawn), pr = RankOf(nPawn);
    const int e = Abs(kf - pf);
    // The straight-file rules from the second on: close behind the pawn still catches it.
    const auto BehindRules = [&] { return (kr == pr + 1 && pr > 1) || (kr == pr + 2 && pr > 0); };
    switch (e) {
    case 0:
        return kr < pr || BehindRules();
    case 1:
        // Against a pawn on rank 3, a knight one file away passes on ranks 0, 2, 3 and 4 and fails
        // on rank 1 and from 5 up.
        if (kr + 2 < pr) return true;
        if (kr <= 1) return false;
        return kr - 2 < pr;
    case 2:
        if (kr + 1 < pr) return true;
        if (kr > 0 && kr - 1 < pr) return true;
        return BehindRules();
    default:
        return false;
    }
}

// 0 means the knight can be taken or some pawn gets past it, 1 that it can stop each pawn named, 2
// that no pawn had to be stopped. Each pawn is judged alone, so 1 does not promise that the knight
// holds two at once.
int RateWhiteKnightAgainstPawns(const TChessboard& node, int nKnight, int nAdvanced, const TSquareList& threats,
                                const TSquareList& watch) noexcept {
    const int kf = FileOf(nKnight), kr = RankOf(nKnight);
    if (kr < 6 && node.m_nBlackPawns != 0)
        for (const int x : {kf - 1, kf + 1})
            if (OnBoard(x, kr + 1) && node.m_board[SquareOf(x, kr + 1)] == BLACK_PAWN &&
                !BreaksBlackPin(node, SquareOf(x, kr + 1), nKnight))
                return 0;
    if (KingDistance(node.BlackKingSquare(), nKnight) == 1 && !IsAttackedByWhite(node, kf, kr)) return 0;
    if (IsAttackedByBlackExceptKing(node, kf, kr)) return 0;
    int nRating = 2;
    if (nAdvanced >= 0 && nAdvanced < 64 && node.m_board[nAdvanced] == BLACK_PAWN) {
        if (!CanKnightStopPawn(nKnight, nAdvanced)) return 0;
        nRating = 1;
    }
    for (const TSquareList* pList : {&threats, &watch})
        for (const std::uint8_t sq : *pList) {
            if (sq >= 64 || node.m_board[sq] != BLACK_PAWN) continue;
            if (!CanKnightStopPawn(nKnight, sq)) return 0;
            nRating = std::min(nRating, 1);
        }
    return nRating;
}

// Asks, for every other Black pawn one step from promotion, whether White still has an answer once
// nAttacker has taken on nPawn. A single unanswered promotion square gives false.
bool IsCaptureSafeFromPromotion(TChessboard& node, int nAttacker, int nPawn) noexcept {
    if (node.m_nBlackPawns == 0) return true;
    for (int l = 8; l < 16; ++l) {
        if (l == nPawn || node.m_board[l] != BLACK_PAWN) continue;
        const int lf = FileOf(l);
        int aTargets[3];
        int nTargets = 0;
        if (node.m_board[l - 8] == EMPTY) aTargets[nTargets++] = l - 8;
        for (const int x : {lf - 1, lf + 1})
            if (x >= 0 && x < 8 && IsWhiteMan(node.m_board[SquareOf(x, 0)])) aTargets[nTargets++] = SquareOf(x, 0);
        for (int i = 0; i < nTargets; ++i) {
            const int t = aTargets[i];
            const TNodeRestore restore(node);
            const std::uint8_t ucMan = node.m_board[nAttacker];
            node.m_board[nAttacker] = EMPTY;
            node.m_board[nPawn] = ucMan;
            if (ucMan == WHITE_KING) {
                // The king's square is kept in fields beside the board, and the two must agree
                // while the position is changed.
                node.m_cWhiteKingFile = std::int8_t(FileOf(nPawn));
                node.m_cWhiteKingRank = std::int8_t(RankOf(nPawn));
            }
            node.m_board[l] = EMPTY;
            // White must bear on the promotion square, or the Black king must stand attacked after
            // the capture, which Black has to answer first.
            const bool bCovered = IsAttackedByWhiteScan(node, FileOf(t), RankOf(t)) ||
                                  IsAttackedByWhite(node, node.m_cBlackKingFile, node.m_cBlackKingRank);
            if (!bCovered) return false;
        }
    }
    return true;
}

// Returns the attackers summed over the pawns, while counts holds numbers of pawns. The counters
// narrow step by step from attacked to loose, low loose and helpless, so none exceeds the one
// before.
int CountAttackedBlackPawns(TChessboard& node, TAttackedPawnCounts& counts, const TSquareList* pList) noexcept {
    counts = TAttackedPawnCounts{};
    int nTotal = 0;
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    const auto Examine = [&](int p) {
        const int f = FileOf(p), r = RankOf(p);
        std::uint8_t aList[kAttackerListCapacity];
        const int nMen = ListWhiteAttackersNoKing(node, f, r, aList);
        const bool bKing = KingDistance(wk, p) == 1;
        const int k = nMen + (bKing ? 1 : 0);
        nTotal += k;
        const bool bPawnProtected = IsProtectedByBlackPawn(node, p);
        if (!bPawnProtected) {
            // Distances are taken before the exit for unattacked pawns, so those count here too.
            counts.m_nUnprotectedDistance = std::min(counts.m_nUnprotectedDistance, KingDistance(wk, p));
            if (KingDistance(bk, p) != 1) counts.m_nLooseDistance = std::min(counts.m_nLooseDistance, KingDistance(wk, p));
        }
        if (k == 0) return;
        ++counts.m_nAttacked;
        if (r <= 2) ++counts.m_nLowAttacked;
        bool bLoose = true;
        // Protection by a pawn is outweighed only by an attacking White pawn, and on rank 1 not
        // even by that.
        if (bPawnProtected && (!IsAttackedByWhitePawnFromBelow(node, p) || r <= 1)) bLoose = false;
        if (bLoose && k == 1) {
            // With one attacker and no man in the list, that attacker is the king. Only a lone
            // taker is held back by a Black king beside the pawn or by another pawn's promotion;
            // with two or more attackers neither is asked.
            const int nAttacker = nMen == 1 ? (aList[0] & ATTACKER_SQUARE_MASK) : wk;
            if (KingDistance(bk, p) == 1 || !IsCaptureSafeFromPromotion(node, nAttacker, p)) bLoose = false;
        }
        if (!bLoose) return;
        ++counts.m_nLoose;
        if (r > 2) return;
        ++counts.m_nLowLoose;
        if (!CanBlackPawnAdvance(node, p) && !CanAnotherBlackManReachSquare(node, f, r)) ++counts.m_nHelpless;
    };
    if (pList) {
        // A square listed twice is examined and counted twice.
        for (const std::uint8_t sq : *pList)
            if (sq < 64 && node.m_board[sq] == BLACK_PAWN) Examine(sq);
    } else if (node.m_nBlackPawns != 0) {
        for (int sq = 8; sq < 56; ++sq)
            if (node.m_board[sq] == BLACK_PAWN) Examine(sq);
    }
    return nTotal;
}

}  // namespace tarnwick
