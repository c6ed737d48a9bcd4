/*
 * Recognises blocked positions in which White has little left to move but its queen, and finds
 * squares where a queen without help could mate the Black king. A recursive test of solid defence
 * supports both the lists of blocked men and the yes/no test that White is frozen. The mate
 * squares take another path: each square is tested by geometry, the hits are sorted and up to four
 * are packed into one 32-bit word, which the last function unpacks to compare with the White
 * king's place. Packing and unpacking must agree on 255 as the end mark.
 */
#include "engine/patterns/frozen_men.h"

#include <algorithm>
#include <array>

#include "core/attackers.h"
#include "core/board_queries.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Edge distance of a square: the smaller of its file's and rank's distance from the edge.
[[nodiscard]] int EdgeDistance(int s) noexcept {
    static constexpr int kTable[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    return std::min(kTable[FileOf(s)], kTable[RankOf(s)]);
}

// The White queen's square: the cached one while the cache is valid, else the first found.
[[nodiscard]] int WhiteQueenSquare(const TChessboard& b) noexcept {
    if (b.m_bWhitePieceSquaresValid && b.m_nWhiteQueens) return b.m_whiteQueenSquare;
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_QUEEN) return s;
    // 255 is no board square, so without a queen a square attacked by a White man does not pass as
    // attacked by the queen alone.
    return 255;
}

// A free square of the queen-mate pattern: on the board, no Black man but the king on it, and no
// White man but the queen attacks it.
[[nodiscard]] bool IsFreeForQueenMate(const TChessboard& b, int f, int r, int nQueen) noexcept {
    if (!OnBoard(f, r)) return false;
    const std::uint8_t c = b.m_board[SquareOf(f, r)];
    if (IsBlackMan(c) && c != BLACK_KING) return false;
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListWhiteAttackersXray(b, f, r, aList);
    // The entry is compared without masking, so a queen listed with a flag bit does not match and
    // the square is not free.
    return n == 0 || (n == 1 && aList[0] == nQueen);
}

}  // namespace

bool IsSquareSolidlyDefendedByBlack(const TChessboard& b, int f, int r) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListBlackAttackers(b, f, r, aList);
    for (std::uint8_t i = 0; i < n; ++i) {
        const int s = aList[i] & ATTACKER_SQUARE_MASK;
        const std::uint8_t c = b.m_board[s];
        if (c == BLACK_KING) continue;
        if (c != BLACK_PAWN) return true;
        // A pawn counts as a defender only if it is solidly defended in turn. The rank must rise
        // with each step, which ends the recursion. A chain d5, c6 held by a knight makes e4
        // solid; the same chain held only by the king does not.
        if (RankOf(s) > r && IsSquareSolidlyDefendedByBlack(b, FileOf(s), RankOf(s))) return true;
    }
    return false;
}

void CollectFrozenMenLists(const TChessboard& b, TSquareList64& frozen, TSquareList64& loose) noexcept {
    frozen.Clear();
    loose.Clear();
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (c == EMPTY || c == WHITE_QUEEN || c == BLACK_KING) continue;
        if (IsWhiteMan(c) || c != BLACK_PAWN) {
            if (IsWhiteMan(c) || PieceKind(c) != FIG_PAWN) frozen.Add(std::uint8_t(s));
            continue;
        }
        const int f = FileOf(s), r = RankOf(s);
        bool bChained = true;
        // A Black pawn joins only if the squares below it on its file, down to rank index 1, are
        // all in the list already; an empty square breaks the chain. This relies on the scan
        // running upwards, so that lower ranks are settled first.
        for (int j = r - 1; j >= 1 && bChained; --j) bChained = frozen.Contains(std::uint8_t(SquareOf(f, j)));
        if (r >= 2 && !bChained) continue;
        frozen.Add(std::uint8_t(s));
        if (IsSquareSolidlyDefendedByBlack(b, f, r)) continue;
        // A Black pawn directly behind this one, guarded by a man whose code is at least 0x84,
        // also keeps it off the loose list. The rank test keeps s + 8 on the board.
        if (r < 7 && b.m_board[s + 8] == BLACK_PAWN) {
            std::uint8_t aList[kAttackerListCapacity];
            const std::uint8_t n = FindBlackAttackersMarkPinned(b, f, r + 1, aList);
            bool bPieceGuard = false;
            for (std::uint8_t i = 0; i < n && !bPieceGuard; ++i) bPieceGuard = b.m_board[aList[i] & 63] >= 0x84;
            if (bPieceGuard) continue;
        }
        // Whatever gets here was added to the frozen list above, so the loose list is a subset of
        // it.
        loose.Add(std::uint8_t(s));
    }
}

bool IsWhiteFrozenByBlackPawns(const TChessboard& b) noexcept {
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsWhiteMan(c) || c == WHITE_QUEEN) continue;
        // Without a White queen, White's pawns are not required to be blocked; with one, they are.
        if (c == WHITE_PAWN && b.m_nWhiteQueens == 0) continue;
        if (RankOf(s) >= 6 || b.m_board[s + 8] != BLACK_PAWN) return false;
        const int f = FileOf(s), r = RankOf(s) + 1;
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t n = ListBlackAttackers(b, f, r, aList);
        bool bSolid = false;
        for (std::uint8_t i = 0; i < n && !bSolid; ++i) {
            const int a = aList[i] & ATTACKER_SQUARE_MASK;
            const std::uint8_t d = b.m_board[a];
            // The king does not count as a guard of the blocking pawn, and a guarding pawn counts
            // only if it is solidly defended itself.
            bSolid = d != BLACK_KING && (d != BLACK_PAWN || IsSquareSolidlyDefendedByBlack(b, FileOf(a), RankOf(a)));
        }
        if (!bSolid) return false;
    }
    return true;
}

bool IsSingleQueenMateSquare(const TChessboard& b, int a, int r) noexcept {
    const int nQueen = WhiteQueenSquare(b);
    auto fr = [&](int f, int rr) { return IsFreeForQueenMate(b, f, rr, nQueen); };
    if (!fr(a, r)) return false;
    int nCode = 0;
    for (const int d : {-1, 1}) {
        // Looks for a side d where the neighbour on the rank is free while the squares above,
        // below and diagonally on the other side are not. The far neighbour on the rank is not
        // tested, because a queen two squares away on side d also covers it through the king.
        if (!fr(a + d, r) || fr(a - d, r + 1) || fr(a - d, r - 1) || fr(a, r + 1) || fr(a, r - 1)) continue;
        const bool p = fr(a + d, r + 1), q = fr(a + d, r - 1);
        if (p && q) continue;
        // One free diagonal ties the queen to that side, since she has to cover it; with none free
        // she may stand on either side, code 2. For a king on a1 with only b1 and b2 free the code
        // is 1 and the queen belongs on c1.
        nCode = p != q ? d : 2;
        break;
    }
    // The same search turned by a quarter, along the file, run only if the rank gave nothing. The
    // codes are 8 and -8 for one side and 16 for both.
    if (nCode == 0)
        for (const int d : {-1, 1}) {
            if (!fr(a, r + d) || fr(a - 1, r - d) || fr(a + 1, r - d) || fr(a - 1, r) || fr(a + 1, r)) continue;
            const bool p = fr(a - 1, r + d), q = fr(a + 1, r + d);
            if (p && q) continue;
            nCode = p != q ? 8 * d : 16;
            break;
        }
    if (nCode == 0) return false;
    int aQueen[2][2];
    int nQueens = 0;
    auto add = [&](int f, int rr) {
        if (OnBoard(f, rr)) {
            aQueen[nQueens][0] = f;
            aQueen[nQueens][1] = rr;
            ++nQueens;
        }
    };
    switch (nCode) {
    case -1:
    case 1:
        if (!OnBoard(a + 2 * nCode, r)) return false;
        add(a + 2 * nCode, r);
        break;
    case -8:
    case 8:
        if (!OnBoard(a, r + 2 * (nCode / 8))) return false;
        add(a, r + 2 * (nCode / 8));
        break;
    case 2:
        add(a - 2, r);
        add(a + 2, r);
        break;
    default:  // 16
        add(a, r + 2);
        add(a, r - 2);
        break;
    }
    for (int i = 0; i < nQueens; ++i) {
        std::uint8_t ucEntry = 0;
        // One queen square is enough, provided that no Black man other than the king is found
        // attacking it.
        if (!FindBlackAttackerNoKingPinMarked(b, aQueen[i][0], aQueen[i][1], &ucEntry)) return true;
    }
    return false;
}

int CompareSingleQueenMateSquares(int nA, int nB) noexcept {
    auto corner = [](int s) { return s == 0 || s == 7 || s == 56 || s == 63; };
    // A negative result puts nA first. Corners go last and squares far from the edge go first: d4
    // against a4 gives 0 - 3 = -3. Two corners give 1 both ways, which the sort, testing only for
    // less than 0, treats as equal.
    if (corner(nA)) return 1;
    if (corner(nB)) return -1;
    return EdgeDistance(nB) - EdgeDistance(nA);
}

std::uint32_t PackSingleQueenMateSquares(const TChessboard& b) noexcept {
    std::array<int, 64> squares{};  // no allocation in the search
    std::size_t nSquares = 0;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r)
            if (IsSingleQueenMateSquare(b, f, r)) squares[nSquares++] = SquareOf(f, r);
    std::sort(squares.begin(), squares.begin() + std::ptrdiff_t(nSquares),
              [](int x, int y) { return CompareSingleQueenMateSquares(x, y) < 0; });
    std::uint32_t u = 255;
    // The leading 255 marks the end while fewer than four squares are stored: a single 27 gives
    // 255 * 256 + 27 = 65307. A fourth square pushes the mark out of the 32 bits, leaving four
    // plain bytes.
    for (std::size_t i = 0; i < nSquares && i < 4; ++i) u = u * 256u + std::uint32_t(squares[i]);
    return u;
}

bool HasSingleQueenMateSquareFarFromWhiteKing(const TChessboard& b, std::uint32_t uPacked) noexcept {
    if (uPacked == 255) return false;
    const int k = SquareOf(b.m_cWhiteKingFile, b.m_cWhiteKingRank);
    for (int i = 0; i < 4; ++i) {
        // Bytes come out lowest first, so the square packed last is read first. For 65307 this
        // gives 27 and then 255, which stops the loop; four squares have no end mark, and the
        // count of 4 ends it.
        const int s = int((uPacked >> (8 * i)) & 255);
        if (s == 255) break;
        if (KingDistance(s, k) > 2) return true;
    }
    return false;
}

}  // namespace tarnwick
