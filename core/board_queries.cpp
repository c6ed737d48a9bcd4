/*
 * Answers single questions about one position by walking the byte board, where a square is rank *
 * 8 + file and 255 stands for no square. The local helpers supply the board test, the ray walk and
 * the pin-line test; other queries take their attackers from the shared lists, whose entries can
 * carry a mark above the square number and are therefore masked or compared with 64 before they
 * index the board. Board, piece counters and king coordinates must agree, because several tests
 * skip a kind whose counter is zero. Queries that need a changed position work on a copy, or empty
 * a square and refill it before returning.
 */
#include "core/board_queries.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The man on m may capture on t without uncovering its own king (pin line kept).
[[nodiscard]] bool PinnedForCapture(const TChessboard& b, int m, int t, bool bWhite) noexcept {
    // Returns true when the pin forbids the capture, false when the man is unpinned or stays on
    // its pin line.
    const int f = FileOf(m), r = RankOf(m);
    const bool bPinned = bWhite ? IsPinnedToWhiteKing(b, f, r) : IsPinnedToBlackKing(b, f, r);
    if (!bPinned) return false;
    const int k = bWhite ? SquareOf(b.m_cWhiteKingFile, b.m_cWhiteKingRank) : SquareOf(b.m_cBlackKingFile, b.m_cBlackKingRank);
    // Cross product of king-to-man and king-to-target: equal products mean all three squares share
    // one line. King e1, man e4, target e6: 0 * 5 == 3 * 0, allowed. Target d5: 0 * 4 != 3 * -1,
    // so the capture would leave the line.
    return (FileOf(m) - FileOf(k)) * (RankOf(t) - RankOf(k)) != (RankOf(m) - RankOf(k)) * (FileOf(t) - FileOf(k));
}

// First man from (f, r) along (df, dr); 255 when the ray leaves the board empty.
[[nodiscard]] int FirstManOnRay(const TChessboard& b, int f, int r, int df, int dr) noexcept {
    // The first step is taken before the first test, so whatever stands on (f, r) itself never
    // stops the ray.
    for (f += df, r += dr; OnBoard(f, r); f += df, r += dr)
        if (b.m_board[SquareOf(f, r)] != EMPTY) return SquareOf(f, r);
    return 255;
}

}  // namespace

std::uint8_t FindFirstWhitePiece(const TChessboard& b) noexcept {
    // Squares run rank by rank from a1, so the lowest rank wins, then the lowest file.
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (IsWhiteMan(c) && PieceKind(c) != FIG_KING && PieceKind(c) != FIG_PAWN) return std::uint8_t(s);
    }
    return 255;
}

std::uint8_t FindMostAdvancedWhitePawn(const TChessboard& b) noexcept {
    // Scanning down from h8 makes the first hit the most advanced pawn. On equal ranks the higher
    // file wins: with pawns on c5 (34) and g5 (38), g5 is returned.
    for (int s = 63; s >= 0; --s)
        if (b.m_board[s] == WHITE_PAWN) return std::uint8_t(s);
    return 255;
}

std::uint8_t CountWhitePawnsInWideBlackKingBox(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    std::uint8_t n = 0;
    // Rank indices stop at 1 and 6 because no pawn stands on the outer ranks. A king on g8 (file
    // 6, rank 7) gives ranks 4 to 6 and files 3 to 7, fifteen squares.
    for (int r = std::max(1, kr - 3); r <= std::min(6, kr + 1); ++r)
        for (int f = std::max(0, kf - 3); f <= std::min(7, kf + 3); ++f) n += b.m_board[SquareOf(f, r)] == WHITE_PAWN;
    return n;
}

std::uint8_t CollectBlackKingNeighbourInfo(const TChessboard& b, TSquareList& list) noexcept {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_cBlackKingFile + df, r = b.m_cBlackKingRank + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r)) continue;
            std::uint8_t aList[kAttackerListCapacity];
            const std::uint8_t n = ListWhiteAttackersNoKing(b, f, r, aList);
            for (std::uint8_t i = 0; i < n; ++i) {
                // The mask drops any mark the list put on the entry, leaving a plain square that
                // can index the board.
                const int s = aList[i] & 63;
                if (b.m_board[s] != WHITE_PAWN) list.Add(std::uint8_t(s));
            }
        }
    // This is the size of the whole list, so squares the caller had already put in it are counted
    // too.
    return std::uint8_t(list.Size());
}

bool WhiteKingHasFlightSquare(const TChessboard& b) noexcept {
    static constexpr int kSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    for (const auto& st : kSteps) {
        const int f = b.m_cWhiteKingFile + st[0], r = b.m_cWhiteKingRank + st[1];
        if (OnBoard(f, r) && !IsWhiteMan(b.m_board[SquareOf(f, r)]) && !IsAttackedByBlack(b, f, r)) return true;
    }
    return false;
}

bool HasFreeSeventhRankPawnNearBlackKingFile(const TChessboard& b) noexcept {
    // Clamping keeps a king on the a or h file from reading a square of the neighbouring rank.
    for (int f = std::max(0, b.m_cBlackKingFile - 1); f <= std::min(7, b.m_cBlackKingFile + 1); ++f)
        if (b.m_board[SquareOf(f, 6)] == WHITE_PAWN && b.m_board[SquareOf(f, 7)] == EMPTY) return true;
    return false;
}

std::uint8_t FindBlackAttackersMarkPinned(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    const int t = SquareOf(f, r);
    std::uint8_t n = 0;
    // Callers must strip the 64 before using an entry as a square. One man per ray and up to eight
    // knights keep the list within 16 entries, since a pawn listed first also blocks its own
    // diagonal.
    auto add = [&](int m) { pList[n++] = std::uint8_t(m + (PinnedForCapture(b, m, t, false) ? 64 : 0)); };
    // A pawn taking on rank index r stands on r + 1, and no Black pawn stands on index 7, so
    // targets from index 6 up are skipped.
    if (b.m_nBlackPawns && r < 6)
        for (const int df : {-1, 1})
            if (OnBoard(f + df, r + 1) && b.m_board[SquareOf(f + df, r + 1)] == BLACK_PAWN) add(SquareOf(f + df, r + 1));
    if (b.m_nBlackKnights) {
        // Rank step first, file step second, which yields ascending squares. Around d4 the order
        // is c2, e2, b3, f3, b5, f5, c6, e6.
        static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
        for (const auto& j : kJumps)
            if (OnBoard(f + j[1], r + j[0]) && b.m_board[SquareOf(f + j[1], r + j[0])] == BLACK_KNIGHT)
                add(SquareOf(f + j[1], r + j[0]));
    }
    if (b.m_nBlackBishops || b.m_nBlackQueens) {
        static constexpr int kDiagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (const auto& d : kDiagonals) {
            const int m = FirstManOnRay(b, f, r, d[0], d[1]);
            if (m != 255 && (b.m_board[m] == BLACK_BISHOP || b.m_board[m] == BLACK_QUEEN)) add(m);
        }
    }
    if (b.m_nBlackRooks || b.m_nBlackQueens) {
        static constexpr int kLines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& d : kLines) {
            const int m = FirstManOnRay(b, f, r, d[0], d[1]);
            if (m != 255 && (b.m_board[m] == BLACK_ROOK || b.m_board[m] == BLACK_QUEEN)) add(m);
        }
    }
    return n;
}

std::uint8_t FindHangingBlackPieces(const TChessboard& b, std::uint8_t* pSquares, std::uint8_t* pFlags) noexcept {
    std::uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsBlackMan(c) || PieceKind(c) == FIG_KING || PieceKind(c) == FIG_PAWN || c == 0xA2) continue;
        const int f = FileOf(s), r = RankOf(s);
        std::uint8_t aList[kAttackerListCapacity];
        // Any Black cover, the king's included, counts as a defence. A defended piece is listed
        // only when a cheap capture exists, so in this branch the flag is always 1.
        if (IsAttackedByBlack(b, f, r)) {
            bool bListed = IsSquareAttackedByWhitePawn(b, f, r);
            if (!bListed && c == BLACK_QUEEN) {
                // Only entries below 64 count, so a marked attacker cannot make the queen hang.
                const std::uint8_t k = ListWhiteAttackersXray(b, f, r, aList);
                for (std::uint8_t i = 0; i < k && !bListed; ++i)
                    bListed = aList[i] < 64 && PieceValueTable[PieceKind(b.m_board[aList[i]])] < 6;
            }
            if (bListed) {
                pSquares[n] = std::uint8_t(s);
                pFlags[n++] = 1;
            }
        } else {
            const std::uint8_t k = ListWhiteAttackers(b, f, r, aList);
            if (k == 0) continue;
            unsigned nCheapest = 255;
            for (std::uint8_t i = 0; i < k; ++i)
                nCheapest = std::min<unsigned>(nCheapest, PieceValueTable[PieceKind(b.m_board[aList[i] & 63])]);
            pSquares[n] = std::uint8_t(s);
            // The comparison is strict: an undefended rook attacked only by a rook is still
            // listed, but with flag 0.
            pFlags[n++] = nCheapest < PieceValueTable[PieceKind(c)] ? 1 : 0;
        }
    }
    return n;
}

bool FindWhiteOfficerReaching(const TChessboard& b, int f, int r, std::uint8_t* pFrom) noexcept {
    const int t = SquareOf(f, r);
    auto reaches = [&](int m, bool bDiagonal) {
        const int df = FileOf(t) - FileOf(m), dr = RankOf(t) - RankOf(m);
        // The geometry must be settled before the walk, since from a square off the line the steps
        // would miss t and run past the board. A man already on t is refused because its step
        // would be zero.
        if (m == t || (bDiagonal ? std::abs(df) != std::abs(dr) : (df != 0 && dr != 0))) return false;
        // One signed step covers all eight directions. From a1 (0) to d4 (27) it is 8 + 1 = 9, so
        // b2 (9) and c3 (18) must be empty.
        const int nStep = Sign(dr) * 8 + Sign(df);
        for (int s = m + nStep; s != t; s += nStep)
            if (b.m_board[s] != EMPTY) return false;
        return true;
    };
    // The kinds in their order: knights, the queen, rooks, bishops.
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_KNIGHT && std::abs((FileOf(t) - FileOf(s)) * (RankOf(t) - RankOf(s))) == 2) {
            *pFrom = std::uint8_t(s);
            return true;
        }
    for (const std::uint8_t c : {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP})
        for (int s = 0; s < 64; ++s) {
            if (b.m_board[s] != c) continue;
            // The queen's code carries both the rook and the bishop bit, so it is tried on lines
            // and on diagonals, while a rook or bishop gets only its own test.
            const bool bHit = (c & FIG_ROOK && reaches(s, false)) || (c & FIG_BISHOP && reaches(s, true));
            if (bHit) {
                *pFrom = std::uint8_t(s);
                return true;
            }
        }
    return false;
}

bool CanWhiteOfficerTakeOn(const TChessboard& b, int f, int r) noexcept {
    const int t = SquareOf(f, r);
    const std::uint8_t c = b.m_board[t];
    // An empty square is answered by geometry alone, and this branch returns before the check test
    // below.
    if (c == EMPTY) {
        std::uint8_t ucFrom = 0;
        return FindWhiteOfficerReaching(b, f, r, &ucFrom);
    }
    if (IsWhiteMan(c)) return false;
    // Play continues only when the checking man is the one standing on t, because taking anything
    // else leaves the king in check.
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != t) return false;
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListWhiteAttackersNoKing(b, f, r, aList);
    for (std::uint8_t i = 0; i < n; ++i) {
        const std::uint8_t k = PieceKind(b.m_board[aList[i] & 63]);
        if (k == FIG_BISHOP || k == FIG_ROOK || k == FIG_QUEEN || k == FIG_KNIGHT) return true;
    }
    return false;  // the king and en-passant pawns are no officers
}

bool IsSquareAttackedByWhitePawn(const TChessboard& b, int f, int r) noexcept {
    for (const int df : {-1, 1}) {
        const int pf = f + df, pr = r - 1;
        if (OnBoard(pf, pr) && b.m_board[SquareOf(pf, pr)] == WHITE_PAWN &&
            !PinnedForCapture(b, SquareOf(pf, pr), SquareOf(f, r), true))
            return true;
    }
    return false;
}

bool FindWhiteCapturer(const TChessboard& b, int f, int r, std::uint8_t* pSquare) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListWhiteAttackersPinMarked(b, f, r, aList);
    for (std::uint8_t i = 0; i < n; ++i) {
        // Men lined up behind another cannot take first, so they are passed over. A pin mark stays
        // in the stored entry, and the caller must mask it before indexing the board.
        if (aList[i] & ATTACKER_XRAY || b.m_board[aList[i] & ATTACKER_SQUARE_MASK] == WHITE_KING) continue;
        *pSquare = aList[i];
        return true;
    }
    return false;
}

bool CanWhitePawnCaptureOn(TChessboard& b, int nSq) noexcept {
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != nSq) return false;
    const int f = FileOf(nSq), r = RankOf(nSq);
    // No White pawn can stand below the second rank, so nothing on the first two ranks can be
    // taken by one. This also keeps r - 1 on the board.
    if (nSq <= 15) return false;
    for (int df : {-1, 1}) {
        // Without the file test, a step left from the a file would land on the h file one rank
        // lower.
        if (f + df < 0 || f + df > 7) continue;
        const int p = SquareOf(f + df, r - 1);
        // The content of nSq is not examined here, so the caller must pass a square that holds a
        // Black man.
        if (b.m_board[p] == WHITE_PAWN && !BreaksWhitePin(b, p, nSq)) return true;
    }
    // En passant against a pawn that has just double-stepped.
    if (b.m_board[nSq] == BLACK_PAWN && r == 4 && b.m_pParent && b.m_lastMove.m_to == nSq && b.m_lastMove.m_from == nSq + 16) {
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7 || b.m_board[SquareOf(f + df, 4)] != WHITE_PAWN) continue;
            // After d7-d5 (51 to 35) a pawn on e5 (36) lands on d6 (43), which is nSq + 8. Two
            // pawns leave the fifth rank at once, which is why this capture has its own king test.
            if (!EnPassantExposesWhiteKing(b, SquareOf(f + df, 4), nSq + 8)) return true;
        }
    }
    return false;
}

bool IsNextToBlackBishopDiagonally(const TChessboard& b, int f, int r) noexcept {
    for (const int df : {-1, 1})
        for (const int dr : {-1, 1})
            if (OnBoard(f + df, r + dr) && b.m_board[SquareOf(f + df, r + dr)] == BLACK_BISHOP) return true;
    return false;
}

bool CanBlackManStep(TChessboard& b, int nSq) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    const int f = FileOf(nSq), r = RankOf(nSq);
    switch (c) {
    case BLACK_KING: return BlackKingHasFlightSquare(b, f, r);
    case BLACK_PAWN:
        if (r == 0) return false;
        // A double push needs no test: it requires this same square to be empty and stays on the
        // same file, so the pin answer is the same.
        if (b.m_board[nSq - 8] == EMPTY && !BreaksBlackPin(b, nSq, nSq - 8)) return true;
        for (const int df : {-1, 1})
            if (OnBoard(f + df, r - 1) && IsWhiteMan(b.m_board[SquareOf(f + df, r - 1)]) &&
                !BreaksBlackPin(b, nSq, SquareOf(f + df, r - 1)))
                return true;
        return false;
    case BLACK_KNIGHT: {
        static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
        // A knight's jump always leaves the line between its king and the pinning piece, so one
        // test rules out all eight targets.
        if (IsBlackManPinned(b, f, r)) return false;
        for (const auto& j : kJumps)
            if (OnBoard(f + j[0], r + j[1]) && !IsBlackMan(b.m_board[SquareOf(f + j[0], r + j[1])])) return true;
        return false;
    }
    case BLACK_BISHOP:
    case BLACK_ROOK:
    case BLACK_QUEEN:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if (!df && !dr) continue;
                const bool bDiagonal = df && dr;
                if (!(c & (bDiagonal ? FIG_BISHOP : FIG_ROOK))) continue;
                const int x = f + df, y = r + dr;
                // The neighbouring square is enough: a longer move in this direction must pass
                // over it and keeps to the same line, so the pin answer does not change.
                if (OnBoard(x, y) && !IsBlackMan(b.m_board[SquareOf(x, y)]) && !BreaksBlackPin(b, nSq, SquareOf(x, y)))
                    return true;
            }
        return false;
    default: return false;
    }
}

bool HasMobileBlackBlocker(TChessboard& b, int nSq) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (c == BLACK_KNIGHT) {
        static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
        for (const auto& j : kJumps) {
            const int x = f + j[0], y = r + j[1];
            if (OnBoard(x, y) && IsBlackMan(b.m_board[SquareOf(x, y)]) && CanBlackManStep(b, SquareOf(x, y))) return true;
        }
        return false;
    }
    if (c != BLACK_BISHOP && c != BLACK_ROOK && c != BLACK_QUEEN) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            if (!(c & ((df && dr) ? FIG_BISHOP : FIG_ROOK))) continue;
            const int x = f + df, y = r + dr;
            // The square beyond the neighbour must exist but need not be empty. For a rook on d2,
            // a man on d1 is ignored because nothing lies below it.
            if (!OnBoard(x, y) || !OnBoard(x + df, y + dr) || !IsBlackMan(b.m_board[SquareOf(x, y)])) continue;
            if (CanBlackManStep(b, SquareOf(x, y))) return true;
        }
    return false;
}

bool WhiteKingHasFreeSquare(TChessboard& b) noexcept {
    const int K = b.WhiteKingSquare();
    // With the king on e4 and a Black rook on e8, the king itself would shield e3. Emptying its
    // square lets the rook's line reach through. The king's coordinates stay, since the flight
    // test starts from them.
    b.m_board[K] = EMPTY;
    const bool bFree = WhiteKingHasFlightSquare(b);
    b.m_board[K] = WHITE_KING;
    return bFree;
}

std::uint8_t ListWhiteMenInReach(const TChessboard& b, int nSq, std::uint8_t* pList) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    const bool bWhite = IsWhiteMan(c);
    const int f = FileOf(nSq), r = RankOf(nSq);
    std::uint8_t n = 0;
    // The pin is judged against the king of the colour standing on nSq, as the man asked about may
    // be of either side.
    auto pinned = [&](int t) { return bWhite ? BreaksWhitePin(b, nSq, t) : BreaksBlackPin(b, nSq, t); };
    auto add = [&](int x, int y, bool bMark) {
        if (OnBoard(x, y) && IsWhiteMan(b.m_board[SquareOf(x, y)]))
            pList[n++] = std::uint8_t(SquareOf(x, y) + (bMark ? 64 : 0));
    };
    switch (PieceKind(c)) {
    case FIG_PAWN: {
        const int y = r + (bWhite ? 1 : -1);
        for (const int df : {-1, 1})
            if (OnBoard(f + df, y)) add(f + df, y, pinned(SquareOf(f + df, y)));
        break;
    }
    case FIG_KNIGHT: {
        static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
        const bool bPinned = bWhite ? IsWhiteManPinned(b, f, r) : IsBlackManPinned(b, f, r);
        for (const auto& j : kJumps) add(f + j[0], r + j[1], bPinned);
        break;
    }
    // King entries are never marked, and whether the square is covered by the other side is not
    // tested.
    case FIG_KING:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if (df || dr) add(f + df, r + dr, false);
        break;
    default: {
        auto ray = [&](int dx, int dy) {
            for (int x = f + dx, y = r + dy; OnBoard(x, y); x += dx, y += dy) {
                // The ray ends at the first man of either colour. A Black one is dropped by add
                // but still hides whatever stands behind it.
                if (b.m_board[SquareOf(x, y)] == EMPTY) continue;
                add(x, y, pinned(SquareOf(x, y)));
                return;
            }
        };
        if (c & FIG_ROOK && !(c & (FIG_KNIGHT | FIG_PAWN | FIG_KING))) {
            ray(-1, 0);
            ray(1, 0);
            ray(0, -1);
            ray(0, 1);
        }
        if (c & FIG_BISHOP && !(c & (FIG_KNIGHT | FIG_PAWN | FIG_KING))) {
            ray(-1, -1);
            ray(-1, 1);
            ray(1, -1);
            ray(1, 1);
        }
        break;
    }
    }
    return n;
}

bool IsPromotionSquareWeaklyHeld(const TChessboard& b, int nSq) noexcept {
    // The rank test comes first, so nSq - 8 is a valid square when it is read.
    if (RankOf(nSq) != 7 || b.m_board[nSq] != EMPTY || b.m_board[nSq - 8] != WHITE_PAWN) return false;
    TChessboard lifted = b;
    // Lifting the pawn opens the file below the promotion square: a White rook on e1 behind a pawn
    // on e7 then covers e8, and the answer is false. The pawn counter is lowered with it to match
    // the board.
    lifted.m_board[nSq - 8] = EMPTY;
    --lifted.m_nWhitePawns;
    std::uint8_t ucEntry = 0;
    if (FindWhiteAttackerNoKing(lifted, FileOf(nSq), 7, &ucEntry)) return false;
    std::uint8_t aList[kAttackerListCapacity];
    return ListBlackAttackersXray(lifted, FileOf(nSq), 7, aList) == 1;
}

int RemoveBlackKingStepsNear(TMove* pMoves, int nCount, int nKing, int nSq) noexcept {
    // Compacts in place: n never overtakes i, so no unread move is overwritten. Moves of men other
    // than the king are kept even when they end beside nSq.
    int n = 0;
    for (int i = 0; i < nCount; ++i)
        if (!(pMoves[i].m_from == nKing && KingDistance(pMoves[i].m_to, nSq) <= 1)) pMoves[n++] = pMoves[i];
    return n;
}

bool IsPawnPushStalemate(const TChessboard& b, int f, int r, const std::uint8_t* pSquares, int nCount) noexcept {
    if (b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights) return false;
    const int nPawn = SquareOf(f, r), nBelow = nPawn - 8;
    // Rank 0 is refused before nBelow is read, as it would be negative there.
    if (r == 0 || b.m_board[nBelow] != EMPTY) return false;
    if (b.m_nBlackPawns > 1)
        for (int s = 8; s < 64; ++s) {
            if (s == nPawn || b.m_board[s] != BLACK_PAWN) continue;
            if (b.m_board[s - 8] == EMPTY) return false;
            // The first listed man will leave its square, so a pawn standing directly above it
            // would be free to push.
            if (nCount > 0 && s - 8 == pSquares[0]) return false;
            for (const int df : {-1, 1}) {
                const int x = FileOf(s) + df;
                if (x < 0 || x > 7 || !IsWhiteMan(b.m_board[SquareOf(x, RankOf(s) - 1)])) continue;
                // With a single listed man a capture of it is tolerated, because that man moves
                // away. A man on d3 does not unblock a pawn on e4, but any other White man on d3
                // or f3 does.
                if (nCount > 1 || nCount == 0 || SquareOf(x, RankOf(s) - 1) != pSquares[0]) return false;
            }
        }
    TChessboard copy = b;
    copy.m_board[nPawn] = EMPTY;
    // Men are moved on the copy by writing the board directly, so this flag is cleared before the
    // flight test reads the copy.
    copy.m_bWhitePieceSquaresValid = 0;
    for (int i = 0; i < nCount; ++i) {
        const int q = pSquares[i];
        const std::uint8_t ucMan = copy.m_board[q];
        copy.m_board[q] = EMPTY;
        copy.m_board[nBelow] = ucMan;
        // The king's coordinates are kept apart from the board and must move with it, or the
        // flight test would see two different king positions.
        if (ucMan == WHITE_KING) {
            copy.m_cWhiteKingFile = std::int8_t(FileOf(nBelow));
            copy.m_cWhiteKingRank = std::int8_t(RankOf(nBelow));
        }
        const bool bFlight = BlackKingHasFlightSquare(copy, copy.m_cBlackKingFile, copy.m_cBlackKingRank);
        // Each trial is undone before its result is used, so every listed man starts from the same
        // position, with only the pawn lifted.
        copy.m_board[nBelow] = EMPTY;
        copy.m_board[q] = ucMan;
        if (ucMan == WHITE_KING) {
            copy.m_cWhiteKingFile = b.m_cWhiteKingFile;
            copy.m_cWhiteKingRank = b.m_cWhiteKingRank;
        }
        if (bFlight) return false;
    }
    return true;
}

bool IsBlackStalemated(TChessboard& b) noexcept {
    if (b.IsBlackInCheck()) return false;
    // Answers for the king, which is why the loop below skips it.
    if (BlackKingHasFlightSquare(b, b.m_cBlackKingFile, b.m_cBlackKingRank)) return false;
    TMove aMoves[kMaxMovesPerNode];
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsBlackMan(c) || c == BLACK_KING) continue;
        const std::uint8_t n = GenerateBlackManMoves(b, s, aMoves);
        // Generated moves may still expose the king, so a man counts only if the filter leaves at
        // least one. The first such man ends the search.
        if (n && FilterLegalBlackMoves(b, aMoves, n)) return false;
    }
    return true;
}

}  // namespace tarnwick
