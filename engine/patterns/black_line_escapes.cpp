/*
 * Judges whether a Black piece can leave its square without being lost. At the base,
 * IsSquareSafeForBlackPiece sets White's attackers of one square against Black's defenders;
 * LineEscape walks the lines from a square with that test, and the immobility tests add a second
 * leg from the safe squares beside the piece. The walled-in tests look at the neighbouring squares
 * first and ask for immobility only when one of them is free. The caller's watchers list runs
 * through these calls, growing as squares are refused, and LineEscape rolls it back when it finds
 * an escape.
 */
#include "engine/patterns/black_line_escapes.h"

#include <algorithm>
#include <array>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/mate_tests.h"
#include "core/pins.h"
#include "core/square_lines.h"

namespace tarnwick {

namespace {

using lines::Collinear;
using lines::SharesLineOrSquare;

using TAttackers = std::array<std::uint8_t, kAttackerListCapacity>;
using TDirections = std::array<std::array<int, 2>, 4>;

// The mask keeps the table index within 0 to 31.
[[nodiscard]] int ValueOf(std::uint8_t c) noexcept { return PieceValueTable[c & 0x1F]; }

// The pin rule of the line pieces: a step from (f, r) in (df, dr) is closed when the piece shares a
// line with its king, is pinned, and the step leaves that line.
[[nodiscard]] bool PinClosesDirection(const TChessboard& b, int f, int r, int df, int dr) noexcept {
    const int s = SquareOf(f, r), k = b.BlackKingSquare();
    // A man off its king's lines cannot be pinned, so the pin test runs only after this check.
    if (!SharesLineOrSquare(s, k) || !IsPinnedToBlackKing(b, f, r)) return false;
    // With the king on e8 and a rook pinned on e6, the step to e5 stays on the file and is open,
    // while the step to d6 leaves it and is closed.
    return !Collinear(k, s, SquareOf(f + df, r + dr));
}

template <bool bDiagonal>
bool LineEscape(const TChessboard& b, int f, int r, int hf, int hr, bool bAnyPiece, TSquareList& watchers) noexcept {
    static constexpr TDirections kDirs = bDiagonal ? TDirections{{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}}
                                                   : TDirections{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
    // The copy lets a found escape drop the watchers added on the way. When the walk fails they
    // stay in the list as the men who guard the refused squares.
    const TSquareList saved = watchers;
    const int nHome = SquareOf(hf, hr);
    int nSingles = 0;
    for (const auto& d : kDirs) {
        for (int x = f + d[0], y = r + d[1]; IsFileRankOnBoard(x, y); x += d[0], y += d[1]) {
            const int s = SquareOf(x, y);
            const std::uint8_t c = b.m_board[s];
            // In a second leg the piece still stands on its home square, so the walk ends there
            // too.
            if (IsBlackMan(c)) break;
            // Empty squares next to home are passed over without ending the line. In a second leg
            // this keeps the surroundings of home from counting as a way out.
            if (c == EMPTY && KingDistance(s, nHome) <= 1) continue;
            if (IsWhiteMan(c)) {
                // This capture counts as an escape without asking whether the White man is
                // defended. A king, a pawn or, without bAnyPiece, a bishop or knight goes on to
                // the safety test instead.
                const bool bTakes = bAnyPiece ? (c != WHITE_KING && c != WHITE_PAWN) : (c == WHITE_ROOK || c == WHITE_QUEEN);
                if (bTakes) {
                    watchers = saved;
                    return true;
                }
            }
            // Reset for each square, because the safety test returns without writing it when no
            // White man can take there.
            std::uint8_t bOne = 0;
            if (IsSquareSafeForBlackPiece(b, x, y, hf, hr, &bOne, watchers)) {
                watchers = saved;
                return true;
            }
            // The squares counted here have failed the safety test with a single White attacker
            // listed. Three of them make a diagonal escape although none is safe by itself; two on
            // one diagonal and one on another are enough.
            nSingles += bOne;
            if (c != EMPTY) break;
        }
    }
    if (bDiagonal && nSingles >= 3) {
        watchers = saved;
        return true;
    }
    return false;
}

// Walks the lines of a rook (bishop) for the immobility tests.
template <bool bDiagonal>
bool LinePieceImmobile(const TChessboard& b, int f, int r, std::uint8_t* pucSafe, TSquareList& watchers,
                       bool bAnyPiece) noexcept {
    *pucSafe = 1;
    // The first leg starts from the piece's own square, so a safe square more than one step away
    // already ends the test here.
    const bool bOwn = bDiagonal ? HasBlackPieceDiagonalEscapes(b, f, r, f, r, bAnyPiece, watchers)
                                : HasBlackPieceOrthogonalEscape(b, f, r, f, r, true, watchers);
    if (bOwn) return false;
    static constexpr TDirections kDirs = bDiagonal ? TDirections{{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}}
                                                   : TDirections{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
    const int nHome = SquareOf(f, r);
    // The safe squares left to meet are the empty ones next to home, which the first leg passed
    // over. Each is counted, and the piece is free if a second leg from there finds an escape.
    // With one such square per direction, a true result leaves *pucSafe between 1 and 5.
    for (const auto& d : kDirs) {
        if (PinClosesDirection(b, f, r, d[0], d[1])) continue;
        for (int x = f + d[0], y = r + d[1]; IsFileRankOnBoard(x, y); x += d[0], y += d[1]) {
            const int s = SquareOf(x, y);
            const std::uint8_t c = b.m_board[s];
            if (IsWhiteMan(c) && c != WHITE_KING && c != WHITE_PAWN) return false;
            if (IsBlackMan(c)) break;
            std::uint8_t bOne = 0;
            if (IsSquareSafeForBlackPiece(b, x, y, f, r, &bOne, watchers)) {
                ++*pucSafe;
                const bool bOut = bDiagonal ? (KingDistance(s, nHome) > 1 ||
                                               HasBlackPieceDiagonalEscapes(b, x, y, f, r, false, watchers))
                                            : HasBlackPieceOrthogonalEscape(b, x, y, f, r, false, watchers);
                if (bOut) return false;
            }
            if (c != EMPTY) break;
        }
    }
    return true;
}

}  // namespace

std::uint8_t PickCheapestWhiteAttacker(const TChessboard& b, int nCount, const std::uint8_t* pList, int nTarget) noexcept {
    // 255 is no board square, so it can stand for "no attacker". On equal values the strict
    // comparison below keeps the earlier entry.
    std::uint8_t ucBest = 255;
    int nBest = 1000;
    for (int i = 0; i < nCount; ++i) {
        const std::uint8_t e = pList[i];
        if (e & ATTACKER_XRAY) continue;
        const int s = e & ATTACKER_SQUARE_MASK;
        // A man marked as pinned is admitted when it sees both its king and the target.
        if ((e & ATTACKER_PINNED) && (nTarget < 0 || !HasOpenLinesToOwnKingAndSquare(b, s, nTarget))) continue;
        const int v = ValueOf(b.m_board[s]);
        if (v < nBest) {
            nBest = v;
            ucBest = std::uint8_t(s);
        }
    }
    return ucBest;
}

// A rook on e4 with its king on e1 passes for e7 and equally for h4, as long as the squares
// between are empty. Nothing here asks what the man is or how it moves.
bool HasOpenLinesToOwnKingAndSquare(const TChessboard& b, int s, int t) noexcept {
    if (!geom::SharesLine(s, t)) return false;
    const int k = IsWhiteMan(b.m_board[s]) ? b.WhiteKingSquare() : b.BlackKingSquare();
    if (!geom::SharesLine(s, k) || !geom::IsClear(b.m_board, s, k)) return false;
    return geom::IsClear(b.m_board, s, t);
}

// The verdict goes by the cheapest attacker and the number of defenders, and values matter only in
// the pawn case: a queen on a square covered by another Black man passes even if a knight could
// take her. The two early returns leave *pbOneAttacker unwritten, so a caller that reads it must
// set it first.
bool IsSquareSafeForBlackPiece(const TChessboard& b, int tf, int tr, int hf, int hr, std::uint8_t* pbOneAttacker,
                               TSquareList& watchers) noexcept {
    TAttackers white{}, black{};
    const int nWhite = ListWhiteAttackersXray(b, tf, tr, white.data());
    if (nWhite == 0) return true;
    const std::uint8_t ucCheapest = PickCheapestWhiteAttacker(b, nWhite, white.data(), SquareOf(tf, tr));
    // The list can be non-empty and still hold no man able to take, only x-ray entries and men
    // held by a pin; the square then counts as safe.
    if (ucCheapest == 255) return true;
    if (b.m_board[ucCheapest] == WHITE_PAWN) {
        watchers.Add(ucCheapest);
        if (pbOneAttacker) *pbOneAttacker = 0;
        return false;
    }
    // The whole list is counted, x-ray entries included: a rook with a second one behind it gives
    // 2 and clears the flag.
    if (pbOneAttacker) *pbOneAttacker = nWhite == 1 ? 1 : 0;
    const int nBlack = ListBlackAttackersXray(b, tf, tr, black.data());
    if (nBlack == 0) {
        watchers.Add(ucCheapest);
        return false;
    }
    // The moving piece may be listed as a defender because it attacks the square from home, but it
    // cannot defend the square it moves to. Alone it therefore does not count, while of two
    // entries at least one is another man.
    if (nBlack == 1) return (black[0] & ATTACKER_SQUARE_MASK) != SquareOf(hf, hr);
    return true;
}

bool HasBlackPieceOrthogonalEscape(const TChessboard& b, int f, int r, int hf, int hr, bool bAnyPiece,
                                   TSquareList& watchers) noexcept {
    return LineEscape<false>(b, f, r, hf, hr, bAnyPiece, watchers);
}

bool HasBlackPieceDiagonalEscapes(const TChessboard& b, int f, int r, int hf, int hr, bool bAnyPiece,
                                  TSquareList& watchers) noexcept {
    return LineEscape<true>(b, f, r, hf, hr, bAnyPiece, watchers);
}

bool IsBlackRookImmobile(const TChessboard& b, int f, int r, std::uint8_t* pucSafe, TSquareList& watchers) noexcept {
    return LinePieceImmobile<false>(b, f, r, pucSafe, watchers, true);
}

bool IsBlackBishopImmobile(const TChessboard& b, int f, int r, std::uint8_t* pucSafe, TSquareList& watchers,
                           bool bAnyPiece) noexcept {
    return LinePieceImmobile<true>(b, f, r, pucSafe, watchers, bAnyPiece);
}

bool IsBlackQueenImmobile(TChessboard& b, int f, int r, TSquareList& squares, TSquareList& watchers) noexcept {
    const int nHome = SquareOf(f, r);
    // Home is the first square added. When the queen proves mobile only watchers is rolled back,
    // so squares keeps what was added up to then.
    squares.Add(std::uint8_t(nHome));
    const TSquareList saved = watchers;
    auto Mobile = [&] {
        watchers = saved;
        return false;
    };
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || PinClosesDirection(b, f, r, df, dr)) continue;
            // From d8 the neighbour c7 has nStep 0 and needs a second leg, while a safe b6 behind
            // it has nStep 1 and ends the test at once.
            int nStep = 0;
            for (int x = f + df, y = r + dr; IsFileRankOnBoard(x, y); x += df, y += dr, ++nStep) {
                const int s = SquareOf(x, y);
                const std::uint8_t c = b.m_board[s];
                if (IsWhiteMan(c)) {
                    // A White man whose code carries the FIG_ROOK bit counts as a way out even
                    // when it is defended.
                    if (c & FIG_ROOK) return Mobile();
                    // Another Black man worth less than the queen takes the White man there.
                    TAttackers black{};
                    const int n = ListBlackAttackersXray(b, x, y, black.data());
                    // 1000 stands for no usable capturer, so an empty list fails the comparison
                    // below. The queen's own entry does not pass it either.
                    int nCheapest = 1000;
                    for (int i = 0; i < n; ++i)
                        if (!(black[std::size_t(i)] & (ATTACKER_XRAY | ATTACKER_PINNED)))
                            nCheapest = std::min(nCheapest, ValueOf(b.m_board[black[std::size_t(i)] & ATTACKER_SQUARE_MASK]));
                    if (nCheapest < 9) return Mobile();
                }
                if (IsBlackMan(c)) break;
                // An unsafe empty square does not end the line, since the queen can pass over it;
                // an occupied one does.
                if (!IsSquareSafeForBlackPiece(b, x, y, f, r, nullptr, watchers)) {
                    if (c != EMPTY) break;
                    continue;
                }
                // The trial is made only where White could use the queen's departure at once: he
                // has the move, is not in check, and she stands beside her king.
                if (b.WhiteToMove() && c == EMPTY && KingDistance(nHome, b.BlackKingSquare()) == 1 && !b.IsWhiteInCheck()) {
                    // A queen stepping off her king's side may leave a mate at once: no escape.
                    const TChessboard before = b;
                    // The board and the piece counters are both changed by hand, so the whole node
                    // is copied back afterwards; resetting the two squares alone would leave the
                    // counters wrong.
                    b.m_board[nHome] = EMPTY;
                    b.UncountPiece(nHome, BLACK_QUEEN);
                    b.PlacePiece(s, BLACK_QUEEN);
                    // If the White king is attacked after the queen's step, White must answer that
                    // first, so the mate no longer counts against the square.
                    const bool bMated = !IsAttackedByBlackExceptKing(b, b.m_cWhiteKingFile, b.m_cWhiteKingRank) &&
                                        IsWhiteMateInOne(b);
                    b = before;
                    if (bMated) continue;
                }
                squares.Add(std::uint8_t(s));
                if (nStep > 0) return Mobile();
                // The probe gathers the second leg's watchers apart from the caller's list, and
                // they join it only when both walks fail.
                TSquareList probe = watchers;
                if (HasBlackPieceOrthogonalEscape(b, x, y, f, r, false, probe) ||
                    HasBlackPieceDiagonalEscapes(b, x, y, f, r, false, probe))
                    return Mobile();
                watchers = probe;
                if (c != EMPTY) break;
            }
        }
    return true;
}

bool IsBlackKnightBlocked(const TChessboard& b, int f, int r, bool bKingCounts) noexcept {
    static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    for (const auto& j : kJumps) {
        // A jump off the board counts as blocked, so a knight on a1 is shut in by Black men on b3
        // and c2 alone.
        if (!IsFileRankOnBoard(f + j[0], r + j[1])) continue;
        const std::uint8_t c = b.m_board[SquareOf(f + j[0], r + j[1])];
        if (!IsBlackMan(c)) return false;
        if (c == BLACK_KING && !bKingCounts) return false;
    }
    return true;
}

bool IsBlackRookWalledIn(const TChessboard& b, int f, int r, std::uint8_t* pucSafe, TSquareList& watchers,
                         bool bKingBlocks, bool bCheckSquares) noexcept {
    *pucSafe = 1;
    const TSquareList saved = watchers;
    static constexpr int kDirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : kDirs) {
        if (!IsFileRankOnBoard(f + d[0], r + d[1])) continue;
        const std::uint8_t c = b.m_board[SquareOf(f + d[0], r + d[1])];
        const bool bFree = !IsBlackMan(c) || (c == BLACK_KING && !bKingBlocks);
        if (!bFree) continue;
        std::uint8_t ucSafe = 0;
        // The immobility test covers the rook's lines in all four directions, not just the one
        // through this neighbour. A rook with its own men on every side never reaches it.
        if (!bCheckSquares || !IsBlackRookImmobile(b, f, r, &ucSafe, watchers)) {
            watchers = saved;
            return false;
        }
    }
    return true;
}

bool IsBlackQueenWalledIn(TChessboard& b, int f, int r, TSquareList& queens, TSquareList& watchers, bool bKingBlocks,
                          bool bCheckSquares) noexcept {
    queens.Add(std::uint8_t(SquareOf(f, r)));
    const TSquareList saved = watchers;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || !IsFileRankOnBoard(f + df, r + dr)) continue;
            const std::uint8_t c = b.m_board[SquareOf(f + df, r + dr)];
            const bool bFree = !IsBlackMan(c) || (c == BLACK_KING && !bKingBlocks);
            if (!bFree) continue;
            // A fresh list takes the squares found by the immobility test, so queens gains only
            // the queen's own square.
            TSquareList squares;
            if (!bCheckSquares || !IsBlackQueenImmobile(b, f, r, squares, watchers)) {
                watchers = saved;
                return false;
            }
        }
    return true;
}

bool IsBlackBishopWalledIn(const TChessboard& b, int f, int r, std::uint8_t* pucSafe, TSquareList& watchers,
                           bool bKingBlocks, bool bSkipPawnTest, bool bCheckSquares, bool bAnyPiece) noexcept {
    *pucSafe = 1;
    TAttackers list{};
    static constexpr int kDirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : kDirs) {
        const int x = f + d[0], y = r + d[1];
        if (!IsFileRankOnBoard(x, y)) continue;
        const std::uint8_t c = b.m_board[SquareOf(x, y)];
        bool bOut = !IsBlackMan(c) || (c == BLACK_KING && !bKingBlocks);
        if (bOut && c == WHITE_PAWN && !bSkipPawnTest) {
            // A White pawn is a way out only when the bishop can take it and stay.
            const bool bManyBlack = ListBlackAttackersXray(b, x, y, list.data()) > 2;
            // Black pawns take downwards, so one on the rank above and a file aside bears on the
            // square. A White pawn on c6 has y 5 and is met from b7 or d7; with y 6 the rank above
            // is the last one, where no pawn stands.
            const bool bBlackPawnAbove = y < 6 && ((x > 0 && b.m_board[SquareOf(x - 1, y + 1)] == BLACK_PAWN) ||
                                                   (x < 7 && b.m_board[SquareOf(x + 1, y + 1)] == BLACK_PAWN));
            bool bWeak = false;
            // White pawns defend from the rank below, so a pawn on c3 (y 2) is held by b2 or d2.
            // Below y 2 that rank would be the first, where no pawn stands.
            const bool bPawnDefends = y >= 2 && ((x > 0 && b.m_board[SquareOf(x - 1, y - 1)] == WHITE_PAWN) ||
                                                 (x < 7 && b.m_board[SquareOf(x + 1, y - 1)] == WHITE_PAWN));
            if (!bPawnDefends) {
                const int nWhite = ListWhiteAttackersXray(b, x, y, list.data());
                // The pawn is weak when no White man guards it, or when its only guard is itself
                // attacked by Black. list[0] is read only for a count of 1, since a count of 0
                // settles the condition before it.
                bWeak = nWhite < 2 &&
                        (nWhite == 0 || IsAttackedByBlack(b, FileOf(list[0] & ATTACKER_SQUARE_MASK), RankOf(list[0] & ATTACKER_SQUARE_MASK)));
            }
            // Each of the three grounds is enough by itself. bManyBlack needs at least three
            // entries, and the bishop can be one of them.
            bOut = bManyBlack || bBlackPawnAbove || bWeak;
        }
        if (!bOut) continue;
        std::uint8_t ucSafe = 0;
        if (!bCheckSquares || !IsBlackBishopImmobile(b, f, r, &ucSafe, watchers, bAnyPiece)) return false;
    }
    return true;
}

bool IsBlackPieceWalledIn(TChessboard& b, int nSq, bool bKingBlocks, bool bCheckSquares) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    TSquareList watchers, queens;
    std::uint8_t ucSafe = 0;
    // Only the verdict is kept; the lists and counts the tests gather are dropped. bCheckSquares
    // has no effect on a knight, whose test looks just at the men on its landing squares.
    switch (b.m_board[nSq]) {
    case BLACK_BISHOP: return IsBlackBishopWalledIn(b, f, r, &ucSafe, watchers, bKingBlocks, false, bCheckSquares, true);
    case BLACK_ROOK: return IsBlackRookWalledIn(b, f, r, &ucSafe, watchers, bKingBlocks, bCheckSquares);
    case BLACK_QUEEN: return IsBlackQueenWalledIn(b, f, r, queens, watchers, bKingBlocks, bCheckSquares);
    case BLACK_KNIGHT: return IsBlackKnightBlocked(b, f, r, bKingBlocks);
    default: return false;
    }
}

}  // namespace tarnwick
