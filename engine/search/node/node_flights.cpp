/*
 * Counts the squares the Black king can step to and estimates whether White can cover them within
 * a given number of moves. The king is lifted while flights are counted, because on its square it
 * would shield the squares behind it from sliders; its file and rank fields stay readable
 * meanwhile. The estimate compares the flight count with the limit, tries exceptions for four
 * flights, and then, depending on the mode, looks one king step further from each flight.
 * Functions that lift men put them back before they return.
 */
#include "engine/search/node/node_flights.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "engine/search/node/black_takes_white.h"
#include "engine/search/node/line_reach_tests.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// This order is also the order of the collected flight lists. The centre square itself is not part
// of it.
constexpr int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

[[nodiscard]] bool IsEdgeSquare(int s) noexcept {
    return FileOf(s) == 0 || FileOf(s) == 7 || RankOf(s) == 0 || RankOf(s) == 7;
}
[[nodiscard]] bool IsCornerSquare(int s) noexcept {
    return (FileOf(s) == 0 || FileOf(s) == 7) && (RankOf(s) == 0 || RankOf(s) == 7);
}

// The flights of the (lifted) king in neighbour order.
int CollectFlights(const TChessboard& b, std::uint8_t* pOut) noexcept {
    // pOut needs room for eight squares. A White man on a neighbour square does not bar it: if
    // unguarded, it can be taken.
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    int n = 0;
    for (const auto& d : kAround) {
        const int f = kf + d[0], r = kr + d[1];
        if (!IsFileRankOnBoard(f, r) || IsBlackMan(b.m_board[SquareOf(f, r)])) continue;
        if (!IsAttackedByWhite(b, f, r)) pOut[n++] = std::uint8_t(SquareOf(f, r));
    }
    return n;
}

// Every two edge flights count as one: a king on e1 with all five neighbours free has d1 and f1 on
// the edge, so 5 - 2 / 2 = 4. A single edge flight still counts in full.
[[nodiscard]] int EdgeWeighted(const std::uint8_t* pF, int n) noexcept {
    int nEdge = 0;
    for (int i = 0; i < n; ++i) nEdge += IsEdgeSquare(pF[i]);
    return n - nEdge / 2;
}

// For a neighbour of the square left open, the White queen is among two or more White attackers.
bool IsWhiteQueenAmongSquareAttackers(const TChessboard& b, int f, int r) noexcept {
    for (const auto& d : kAround) {
        const int nf = f + d[0], nr = r + d[1];
        // Occupied neighbours are passed over, and a square with a single White attacker does not
        // count even when that attacker is the queen.
        if (!IsFileRankOnBoard(nf, nr) || b.m_board[SquareOf(nf, nr)] != EMPTY) continue;
        std::uint8_t a[kAttackerListCapacity];
        const int n = ListWhiteAttackers(b, nf, nr, a);
        if (n < 2) continue;
        for (int i = 0; i < n; ++i)
            if (b.m_board[a[i] & ATTACKER_SQUARE_MASK] == WHITE_QUEEN) return true;
    }
    return false;
}

// Squares at king distance 2 from the Black king, free of Black men and unattacked.
int CountBlackKingRing2FreeSquares(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    int n = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            // The larger of the two offsets is the king distance, so this keeps the outer ring of
            // the 5 by 5 block, at most 16 squares.
            if (std::max(df < 0 ? -df : df, dr < 0 ? -dr : dr) != 2 || !IsFileRankOnBoard(kf + df, kr + dr)) continue;
            if (!IsBlackMan(b.m_board[SquareOf(kf + df, kr + dr)]) && !IsAttackedByWhite(b, kf + df, kr + dr)) ++n;
        }
    return n;
}

// A Black man other than a pawn can take on a square next to its king.
bool HasBlackPieceGuardOfKingZone(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    for (const auto& d : kAround) {
        const int f = kf + d[0], r = kr + d[1];
        // Squares held by Black men are examined too, so a piece that merely protects a man beside
        // the king counts; BlackPieceGuardsKingZone leaves those squares out.
        if (!IsFileRankOnBoard(f, r)) continue;
        std::uint8_t a[kAttackerListCapacity];
        const int n = ListBlackAttackersNoKing(b, f, r, a);
        for (int i = 0; i < n; ++i)
            if (!IsBlackPawn(b.m_board[a[i] & ATTACKER_SQUARE_MASK])) return true;
    }
    return false;
}

// A White queen close enough to help with two flights too many.
bool IsWhiteQueenClose(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int nKing = b.BlackKingSquare();
    auto qualifies = [&](int q) {
        const int qf = FileOf(q), qr = RankOf(q);
        const int fd = qf > kf ? qf - kf : kf - qf, rd = qr > kr ? qr - kr : kr - qr;
        if (KingDistance(q, nKing) < 3) return true;
        if (fd <= 1) {
            const int nStep = qr > kr ? -1 : 1;
            // The stop square itself is not tested. With the queen on e8 and the king on e3 the
            // step is -1 and the stop is rank index 3, so e7, e6 and e5 must be empty.
            const int nStop = kr - nStep;  // the rank next to the king on the queen's side
            bool bClear = true;
            for (int r = qr + nStep; r != nStop && IsFileRankOnBoard(qf, r) && bClear; r += nStep) bClear = b.m_board[SquareOf(qf, r)] == EMPTY;
            if (bClear) return true;
        }
        if (rd <= 1) {
            const int nStep = qf > kf ? -1 : 1;
            const int nStop = kf - nStep;
            bool bClear = true;
            for (int f = qf + nStep; f != nStop && IsFileRankOnBoard(f, qr) && bClear; f += nStep) bClear = b.m_board[SquareOf(f, qr)] == EMPTY;
            if (bClear) return true;
        }
        // A near-diagonal approach succeeds when the diagonal towards the king's side enters the
        // king's zone before a man blocks it. From a1 against a king on e6 the offsets 4 and 5
        // differ by 1, and b2, c3, d4, e5 ends at distance 1.
        if ((fd > rd ? fd - rd : rd - fd) < 3) {
            int f = qf, r = qr;
            const int sf = (kf > qf) - (kf < qf), sr = (kr > qr) - (kr < qr);
            for (;;) {
                f += sf;
                r += sr;
                if (!IsFileRankOnBoard(f, r)) break;
                // Tested before the occupancy, so a man standing on the zone square itself does
                // not block.
                if (KingDistance(SquareOf(f, r), nKing) <= 1) return true;
                if (b.m_board[SquareOf(f, r)] != EMPTY) break;
            }
        }
        return false;
    };
    if (b.m_bWhitePieceSquaresValid) return b.m_nWhiteQueens && qualifies(b.m_whiteQueenSquare);
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_QUEEN && qualifies(s)) return true;
    return false;
}

// The four-flights rule's choice of a White rook or queen that takes the line (rank when bRank,
// else file) through nS, the square of that line next to the lifted king: its square, or -1.
template <bool bRank>
int SelectHeavyPieceForLine(const TChessboard& b, int nS) noexcept {
    const int sf = FileOf(nS), sr = RankOf(nS), w = b.WhiteKingSquare();
    // Along is a square's coordinate on the line and Across the number of the line, so one body
    // serves ranks and files; At turns the pair back into a square.
    const auto Along = [](int s) { return bRank ? FileOf(s) : RankOf(s); };
    const auto Across = [](int s) { return bRank ? RankOf(s) : FileOf(s); };
    const auto At = [&](int a, int c) { return bRank ? SquareOf(a, c) : SquareOf(c, a); };
    std::uint8_t ucEntry = 0;
    const auto QueenReaches = [&](int q) {
        return bRank ? CanHeavyPieceReachRankLine(b, sf, sr, q) : CanHeavyPieceReachFileLine(b, sf, sr, q);
    };
    const auto RookQualifies = [&](int q) {
        const int qa = Along(q), qc = Across(q), na = Along(nS), nc = Across(nS);
        if (qc == nc) {
            // On the line: exactly one man between it and S, not next to S.
            if (std::abs(qa - na) <= 1) return false;
            int nMen = 0, nMan = -1;
            const int nStep = qa < na ? 1 : -1;
            for (int a = qa + nStep; a != na; a += nStep)
                if (b.m_board[At(a, nc)] != EMPTY) {
                    ++nMen;
                    nMan = At(a, nc);
                }
            if (nMen != 1) return false;
            // A White man in between is accepted as it stands. A Black one has to be won by the
            // rook, hence the pin and guard tests that follow.
            if (IsWhiteMan(b.m_board[nMan])) return true;
            // A pin along the line it moves on does not hold it.
            const bool bPinLine = bRank ? RankOf(q) == RankOf(w) : FileOf(q) == FileOf(w);
            if (!bPinLine && IsPinnedToWhiteKing(b, FileOf(q), RankOf(q))) return false;
            return !FindBlackAttackerNoKing(b, FileOf(nMan), RankOf(nMan), &ucEntry);
        }
        // The square where the rook's crossing line meets the wanted line. For a rook on a2 and S
        // on e5 with the rank wanted, a is a5: the ways from a2 to a5 and from a5 to e5 must be
        // open, and a5 must hold no White man and be unguarded by Black men other than the king.
        const int a = At(qa, nc);
        if (!geom::IsClear(b.m_board, q, a) || (a != nS && !geom::IsClear(b.m_board, a, nS))) return false;
        if (IsWhiteMan(b.m_board[a])) return false;
        // The rook leaves along its crossing line, so a pin to its own king along that same line
        // does not stop it.
        const bool bOwnLine = bRank ? FileOf(q) == FileOf(w) : RankOf(q) == RankOf(w);
        if (!bOwnLine && IsPinnedToWhiteKing(b, FileOf(q), RankOf(q))) return false;
        return !FindBlackAttackerNoKing(b, FileOf(a), RankOf(a), &ucEntry);
    };
    if (b.m_bWhitePieceSquaresValid) {
        if (b.m_nWhiteQueens && b.m_whiteQueenSquare < 64 && QueenReaches(b.m_whiteQueenSquare)) return b.m_whiteQueenSquare;
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
            if (b.m_whiteRookSquares[i] < 64 && RookQualifies(b.m_whiteRookSquares[i])) return b.m_whiteRookSquares[i];
        return -1;
    }
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_ROOK && RookQualifies(s)) return s;
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_QUEEN && QueenReaches(s)) return s;
    return -1;
}

// The rules of the estimate's third mode (king on its square): White has the means to take the
// flights one by one after all.
bool MayCoverFlightsOneByOne(const TChessboard& b) noexcept {
    const int nQ = b.m_nWhiteQueens, nR = b.m_nWhiteRooks;
    const int nOfficers = nQ + nR + b.m_nWhiteBishops + b.m_nWhiteKnights;
    const int k = b.BlackKingSquare(), kf = FileOf(k), kr = RankOf(k);
    const int e = b.BlackKingEdgeDistance();
    if (nQ + nR >= 2 && WhiteMajorPieceEyesBlackKing(b)) return true;
    if (nQ && nOfficers >= 2 && (e <= 1 || KingDistance(b.WhiteKingSquare(), k) == 2)) return true;
    // A safe rook check along the rook's file or rank.
    const auto SafeRookCheck = [&](int q) {
        // The two squares where the rook's lines cross the king's: a rook on a1 and a king on e6
        // give a6 and e1. The rook must reach one over an open way, see the king from it and not
        // be attacked there.
        for (const int t : {SquareOf(FileOf(q), kr), SquareOf(kf, RankOf(q))}) {
            // t equals q when the rook already shares that line with the king, so there is no move
            // to test.
            if (t == q || IsWhiteMan(b.m_board[t])) continue;
            if (geom::IsClear(b.m_board, t, k) && geom::IsClear(b.m_board, q, t) && !IsAttackedByBlack(b, FileOf(t), RankOf(t)))
                return true;
        }
        return false;
    };
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
            if (b.m_whiteRookSquares[i] < 64 && SafeRookCheck(b.m_whiteRookSquares[i])) return true;
    } else {
        for (int s = 0; s < 64; ++s)
            if (b.m_board[s] == WHITE_ROOK && SafeRookCheck(s)) return true;
    }
    // With the king one step from the edge, a rook or queen anywhere on the line two steps further
    // in counts, whatever stands between. A king on the b-file (1) asks for the d-file (3), one on
    // the g-file (6) for the e-file (4).
    if (e == 1 && nQ + nR >= 1 && nOfficers >= 2) {
        const auto HeavyOn = [&](bool bFile, int n) {
            for (int i = 0; i < 8; ++i) {
                const std::uint8_t c = b.m_board[bFile ? SquareOf(n, i) : SquareOf(i, n)];
                if (c == WHITE_ROOK || c == WHITE_QUEEN) return true;
            }
            return false;
        };
        if ((kf == 1 && HeavyOn(true, 3)) || (kf == 6 && HeavyOn(true, 4))) return true;
        if ((kr == 1 && HeavyOn(false, 3)) || (kr == 6 && HeavyOn(false, 4))) return true;
    }
    // Black's last move answered a check without taking the checker or moving the king.
    if (const TChessboard* p = b.m_pParent; p && p->IsBlackInCheck() && !b.m_lastMove.IsPass()) {
        // The check field names a checker's square only below 64, so other values cannot match a
        // capture.
        const bool bTookChecker = p->m_cBlackKingCheck < 64 && b.m_lastMove.m_to == p->m_cBlackKingCheck;
        const bool bKingMove = b.m_lastMove.m_to == k;
        // What is left is an interposition, or an en-passant capture of a checking pawn, whose
        // destination is not the pawn's square.
        if (!bTookChecker && !bKingMove) return true;
    }
    return false;
}

// Returns the flight count c when it is at most n or when White is judged unable to cope, the
// fixed 3 for the accepted four-flight patterns, and 0 when the look-ahead finds no objection. A
// king without flights gives 0 as well.
template <bool bEdgeWeighted>
std::uint8_t MinMovesToCover(TChessboard& b, int n, int nMode) noexcept {
    std::uint8_t aF[8];
    int nF = 0;
    int c = 0;
    const int nKing = b.BlackKingSquare();
    const int kf = FileOf(nKing), kr = RankOf(nKing);
    const int nQ = b.m_nWhiteQueens, nR = b.m_nWhiteRooks;
    {
        // Everything in this block sees the board without the king. The lift ends with its scope,
        // so the early returns inside put the king back too.
        detail::TLift lift(b, b.BlackKingSquare());
        nF = CollectFlights(b, aF);
        c = bEdgeWeighted ? EdgeWeighted(aF, nF) : nF;
        if (c > n) {
            // Four flights against a limit of three, with a White queen or rook present, pass as 3
            // when one of the patterns below holds.
            if (c == 4 && n == 3 && (nQ || nR)) {
                if (nQ && AreFlightsCoverableByOne(aF, nF)) return 3;
                int aPerFile[8] = {}, aPerRank[8] = {};
                for (int i = 0; i < nF; ++i) {
                    ++aPerFile[FileOf(aF[i])];
                    ++aPerRank[RankOf(aF[i])];
                }
                int nLineFile = -1, nLineRank = -1;
                // Exactly three flights on one file or rank form the line to take. The king's own
                // file and rank hold only two neighbours each, so such a line lies beside the
                // king. A rank is sought only when no file has three.
                for (int i = 0; i < 8 && nLineFile < 0; ++i)
                    if (aPerFile[i] == 3) nLineFile = i;
                if (nLineFile < 0)
                    for (int i = 0; i < 8 && nLineRank < 0; ++i)
                        if (aPerRank[i] == 3) nLineRank = i;
                const bool bFile = nLineFile >= 0 && nLineFile != kf;
                const bool bRank = nLineFile < 0 && nLineRank >= 0 && nLineRank != kr;
                if (bFile || bRank) {
                    const int nD = bFile ? nLineFile - kf : nLineRank - kr;
                    // The line's middle square, next to the king: a king on e5 with flights f4, f5
                    // and f6 gives nD = 1 and S = f5.
                    const int nS = bFile ? SquareOf(kf + nD, kr) : SquareOf(kf, kr + nD);
                    bool bAllEdge = true;
                    for (int i = 0; i < nF; ++i) bAllEdge &= IsEdgeSquare(aF[i]);
                    // An example is a king on g7 with h6, h7, h8 and g8 free: S is h7 and all four
                    // flights lie on the edge.
                    if (IsEdgeSquare(nS) && bAllEdge) return 3;
                    // This is the line beyond the flights, the g-file for a king on e5 with
                    // flights on the f-file. A number off the board makes the helper return false.
                    if (bFile && WhiteRookControlsFile(b, kf + 2 * nD)) return 3;
                    if (bRank && WhiteRookControlsRank(b, kr + 2 * nD)) return 3;
                    // A White rook or queen takes the line in one move and Black wins no other.
                    const int nPiece = bRank ? SelectHeavyPieceForLine<true>(b, nS) : SelectHeavyPieceForLine<false>(b, nS);
                    if (nPiece >= 0 && !CanBlackCaptureWhiteHeavyPiece(b, nPiece)) return 3;
                    if (nQ && nQ + nR >= 2 && !BlackPieceGuardsKingZone(b)) return 3;
                }
            }
            // Recount with undefended Black men next to the king, attacked twice, off the board.
            std::uint8_t aLiftedSq[8], aLiftedCode[8];
            int nLifted = 0;
            // kf and kr were copied earlier, so the loop still walks round the real king square.
            // The field must be restored before CollectFlights reads it.
            b.m_cBlackKingFile = 15;  // the king defends nothing while the men are judged
            for (const auto& d : kAround) {
                const int f = kf + d[0], r = kr + d[1];
                if (!IsFileRankOnBoard(f, r)) continue;
                const int s = SquareOf(f, r);
                if (!IsBlackMan(b.m_board[s]) || IsAttackedByBlack(b, f, r)) continue;
                std::uint8_t a[kAttackerListCapacity];
                // One attacker takes and a second backs it up against the king's recapture; X-ray
                // attackers count.
                if (ListWhiteAttackersXray(b, f, r, a) >= 2) {
                    aLiftedSq[nLifted] = std::uint8_t(s);
                    aLiftedCode[nLifted++] = b.m_board[s];
                }
            }
            b.m_cBlackKingFile = std::int8_t(kf);
            // Removed only after all have been judged, so one man's absence does not alter the
            // verdict on the next.
            for (int i = 0; i < nLifted; ++i) b.m_board[aLiftedSq[i]] = EMPTY;
            // This list and count replace the first ones, with lines opened through the removed
            // men. The look-ahead below walks this list, but on the restored board.
            nF = CollectFlights(b, aF);
            c = bEdgeWeighted ? EdgeWeighted(aF, nF) : nF;
            for (int i = 0; i < nLifted; ++i) b.m_board[aLiftedSq[i]] = aLiftedCode[i];
        }
    }
    if (c <= n) return std::uint8_t(c);
    // From here on c exceeds n. The mode decides whether the look-ahead over the flights runs at
    // all; without it the plain count is the answer.
    bool bFinal = false;
    if (nMode == 1) {
        bFinal = true;
    } else if (nMode == -1 || nMode == 255) {
        // -1 and 255 ask for the same thing, 255 being what -1 becomes in an unsigned byte.
        if (!MayCoverFlightsOneByOne(b)) return std::uint8_t(c);
        bFinal = true;
    } else if (nMode == 254) {
        // With n = 2, three flights need at least three White officers or two heavy pieces to go
        // on; four flights also need a close queen and no Black piece covering the king's zone;
        // five or more return the count.
        const int d = c - n;
        const int nOfficers = nQ + nR + b.m_nWhiteBishops + b.m_nWhiteKnights;
        const bool bLight = nOfficers < 3 && nQ + nR < 2;
        if (d == 1) {
            if (bLight) return std::uint8_t(c);
            bFinal = true;
        } else if (d == 2) {
            if (bLight || HasBlackPieceGuardOfKingZone(b) || !IsWhiteQueenClose(b)) return std::uint8_t(c);
            bFinal = true;
        }
    }
    if (!bFinal) return std::uint8_t(c);
    const bool bBlackOfficers = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights > 0;
    // Each flight is tried as the king's next square: k counts the flights from there, including
    // the square just left if White does not attack it. One flight with too many and no excuse
    // ends the test with c.
    for (int i = 0; i < nF; ++i) {
        const int f = FileOf(aF[i]), r = RankOf(aF[i]);
        const int k = bEdgeWeighted ? CountKingNeighbourFlightsEdgeHalf(b, f, r) : CountKingNeighbourFlights(b, f, r);
        if (k <= n) continue;
        // Exactly one flight too many, such as k = 3 with n = 2, can be excused by one of the
        // three conditions below; a larger excess goes straight to the last test.
        if (k - n == 1) {
            if (nQ && IsWhiteQueenAmongSquareAttackers(b, f, r)) continue;
            if (IsEdgeSquare(aF[i]) && (nQ || nR) && nQ + nR + b.m_nWhiteBishops + b.m_nWhiteKnights > 2 && !bBlackOfficers)
                continue;
            if (nQ + nR >= 2 && WhiteMajorFencesBlackKing(b) && CountBlackKingRing2FreeSquares(b) <= 5) continue;
        }
        // The last way past needs at least three heavy and three light White pieces and at most
        // two free squares at distance two. The counter stops at three, which is enough for this
        // comparison.
        if (nQ + nR < 3 || b.m_nWhiteBishops + b.m_nWhiteKnights < 3 || CountFreeSquaresAtDistanceTwo(b) > 2)
            return std::uint8_t(c);
    }
    // Reached when each flight stayed within n or was excused, so 0 here does not mean that the
    // king has no flights.
    return 0;
}

}  // namespace

// All edge flights together count once. For a king on e1 with all five neighbours free, d1 counts,
// f1 does not, and d2, e2 and f2 bring the total to 4, so the answer is true for n = 3 and false
// for n = 4.
bool BlackKingHasMoreFlightsEdgeOnce(TChessboard& b, int n) noexcept {
    detail::TLift lift(b, b.BlackKingSquare());
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    int nCount = 0;
    bool bEdgeSeen = false;
    for (const auto& d : kAround) {
        const int f = kf + d[0], r = kr + d[1];
        if (!IsFileRankOnBoard(f, r) || IsBlackMan(b.m_board[SquareOf(f, r)]) || IsAttackedByWhite(b, f, r)) continue;
        if (IsEdgeSquare(SquareOf(f, r))) {
            if (bEdgeSeen) continue;
            bEdgeSeen = true;
        }
        if (++nCount > n) return true;
    }
    return false;
}

// Each flight counts in full, in the first count and in the look-ahead alike.
std::uint8_t MinMovesToCoverBlackKingFlights(TChessboard& b, int n, int nMode) noexcept {
    return MinMovesToCover<false>(b, n, nMode);
}

// Each pair of edge flights counts as one, both round the king and round the flights tried in the
// look-ahead.
std::uint8_t MinMovesToCoverBlackKingFlightsEdgeWeighted(TChessboard& b, int n, int nMode) noexcept {
    return MinMovesToCover<true>(b, n, nMode);
}

// Works on the flight list alone, without the board. It needs a free corner and either both
// squares beside it (a1, a2, b1) or one of them and the next along the edge (a1, a2, a3). Flights
// off the edge are ignored.
bool AreFlightsCoverableByOne(const std::uint8_t* pF, int nCount) noexcept {
    bool bCorner = false;
    int nNextToCorner = 0, nA = -1;
    for (int i = 0; i < nCount; ++i) {
        const int s = pF[i];
        if (!IsEdgeSquare(s)) continue;
        if (IsCornerSquare(s)) bCorner = true;
        // For an edge square the larger of the two distances is 0 in a corner and 1 directly
        // beside one, as on a2 or b1.
        const int nDist = std::max(EDGE_DISTANCE_TABLE[std::size_t(FileOf(s))], EDGE_DISTANCE_TABLE[std::size_t(RankOf(s))]);
        if (nDist == 1) {
            ++nNextToCorner;
            nA = s;
        }
    }
    if (!bCorner) return false;
    if (nNextToCorner >= 2) return true;
    if (nNextToCorner != 1) return false;
    // nA is the single free square beside the corner, so only its other neighbour along the edge
    // can match: a3 when nA is a2.
    for (int i = 0; i < nCount; ++i) {
        const int s = pF[i];
        if (s != nA && IsEdgeSquare(s) && !IsCornerSquare(s) && KingDistance(s, nA) == 1) return true;
    }
    return false;
}

// Looks both ways along the file from the square on the king's rank; the first man met in either
// direction, or the man on that square, must be a White line slider. Numbers off the board are
// allowed because the estimate passes the king's file plus or minus two.
bool WhiteRookControlsFile(const TChessboard& b, int nFile) noexcept {
    if (nFile < 0 || nFile > 7) return false;
    const int s = SquareOf(nFile, b.m_cBlackKingRank);
    if (IsWhiteLineSlider(b.m_board[s])) return true;
    for (int dr : {1, -1}) {
        const int t = geom::FirstManOnRay(b.m_board, s, 0, dr);
        if (t >= 0 && IsWhiteLineSlider(b.m_board[t])) return true;
    }
    return false;
}

// The same test for a rank, looking both ways from the square on the king's file.
bool WhiteRookControlsRank(const TChessboard& b, int nRank) noexcept {
    if (nRank < 0 || nRank > 7) return false;
    const int s = SquareOf(b.m_cBlackKingFile, nRank);
    if (IsWhiteLineSlider(b.m_board[s])) return true;
    for (int df : {1, -1}) {
        const int t = geom::FirstManOnRay(b.m_board, s, df, 0);
        if (t >= 0 && IsWhiteLineSlider(b.m_board[t])) return true;
    }
    return false;
}

// Squares held by Black men are skipped, so protecting a man beside the king is not enough, and
// guards by pawns do not count.
bool BlackPieceGuardsKingZone(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    for (const auto& d : kAround) {
        const int f = kf + d[0], r = kr + d[1];
        if (!IsFileRankOnBoard(f, r) || IsBlackMan(b.m_board[SquareOf(f, r)])) continue;
        std::uint8_t a[kAttackerListCapacity];
        const int n = ListBlackAttackersNoKing(b, f, r, a);
        for (int i = 0; i < n; ++i)
            if (!IsBlackPawn(b.m_board[a[i] & ATTACKER_SQUARE_MASK])) return true;
    }
    return false;
}

// A rook or queen fences the king in when it stands safely beside it on its file or rank, or
// commands the neighbouring file or rank to beyond the king. The board is not const because the
// king may be lifted for the safety test.
bool WhiteMajorFencesBlackKing(TChessboard& b) noexcept {
    int aCand[20];
    int nCand = 0;
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i) aCand[nCand++] = b.m_whiteRookSquares[i];
        if (b.m_nWhiteQueens) aCand[nCand++] = b.m_whiteQueenSquare;
    } else {
        // Rooks take at most ten of the twenty places, which leaves at least ten for the queens.
        for (int s = 0; s < 64 && nCand < 10; ++s)
            if (b.m_board[s] == WHITE_ROOK) aCand[nCand++] = s;
        for (int s = 0; s < 64 && nCand < 20; ++s)
            if (b.m_board[s] == WHITE_QUEEN) aCand[nCand++] = s;
    }
    const int nKing = b.BlackKingSquare();
    const int kf = FileOf(nKing), kr = RankOf(nKing);
    std::uint8_t ucEntry = 0;
    for (int i = 0; i < nCand; ++i) {
        const int p = aCand[i];
        if (p >= 64) continue;
        const int pf = FileOf(p), pr = RankOf(p);
        if (KingDistance(p, nKing) == 1) {
            bool bSafe;
            // With White to move, Black has no chance to take the piece first.
            if (b.WhiteToMove()) {
                bSafe = true;
            } else if (b.IsBlackInCheck() && b.m_cBlackKingCheck != p) {
                // Black is in check from another man, so taking p with anything but the king would
                // leave that check standing. The king is the only possible taker, and it cannot
                // take if White guards p.
                detail::TLift lift(b, b.BlackKingSquare());
                bSafe = IsAttackedByWhiteScan(b, pf, pr);
            } else {
                bSafe = IsAttackedByWhite(b, pf, pr) && !FindBlackAttackerNoKing(b, pf, pr, &ucEntry);
            }
            // An unsafe piece beside the king is dropped altogether, without the line tests below.
            if (!bSafe) continue;
            if (pf == kf || pr == kr) return true;
        }
        if (pf - kf == 1 || kf - pf == 1) {
            const int nStep = kr > pr ? 1 : -1;
            // The walk aims one rank past the king so that the file covers the squares beside it.
            // For a rook on d1 and a king on e5, nR is 5: d2 to d5 must be empty and d6 is
            // reached. With the king on the last rank in that direction the walk ends on the
            // king's rank.
            int nR = kr + nStep;
            if (nR < 0 || nR > 7) nR = kr;
            bool bClear = true;
            for (int r = pr + nStep; r != nR && bClear; r += nStep) bClear = b.m_board[SquareOf(pf, r)] == EMPTY;
            if (bClear && pr != nR) return true;
        }
        if (pr - kr == 1 || kr - pr == 1) {
            const int nStep = kf > pf ? 1 : -1;
            int nF = kf + nStep;
            if (nF < 0 || nF > 7) nF = kf;
            bool bClear = true;
            for (int f = pf + nStep; f != nF && bClear; f += nStep) bClear = b.m_board[SquareOf(f, pr)] == EMPTY;
            if (bClear && pf != nF) return true;
        }
    }
    return false;
}

int CountFreeSquaresAtDistanceTwo(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    int n = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            if (std::max(df < 0 ? -df : df, dr < 0 ? -dr : dr) != 2 || !IsFileRankOnBoard(kf + df, kr + dr)) continue;
            if (IsBlackMan(b.m_board[SquareOf(kf + df, kr + dr)]) || IsAttackedByWhite(b, kf + df, kr + dr)) continue;
            // The result is capped at 3, so it tells few from many but is not a full count of the
            // ring.
            if (++n >= 3) return n;
        }
    return n;
}

// (f, r) need not be the king's square: the look-ahead passes a flight. The king's present square
// then counts as an empty neighbour.
int CountKingNeighbourFlightsEdgeHalf(TChessboard& b, int f, int r) noexcept {
    detail::TLift lift(b, b.BlackKingSquare());
    int m = 0, e = 0;
    for (const auto& d : kAround) {
        const int nf = f + d[0], nr = r + d[1];
        if (!IsFileRankOnBoard(nf, nr) || IsBlackMan(b.m_board[SquareOf(nf, nr)]) || IsAttackedByWhite(b, nf, nr)) continue;
        ++m;
        e += IsEdgeSquare(SquareOf(nf, nr));
    }
    return m - e / 2;
}

int HasBlackKingCentralFlight(TChessboard& b) noexcept {
    detail::TLift lift(b, b.BlackKingSquare());
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    for (const auto& d : kAround) {
        const int f = kf + d[0], r = kr + d[1];
        // Indices 2 to 5 are the squares c3 to f6; the same bounds keep the square on the board.
        if (f < 2 || f > 5 || r < 2 || r > 5) continue;
        if (!IsAttackedByWhiteScan(b, f, r)) return 1;
    }
    return 0;
}

bool CanWinPieceNextToBlackKing(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    std::uint8_t ucEntry = 0;
    for (const auto& d : kAround) {
        const int f = kf + d[0], r = kr + d[1];
        if (!IsFileRankOnBoard(f, r)) continue;
        const int s = SquareOf(f, r);
        if (!IsBlackMan(b.m_board[s]) || b.m_board[s] == BLACK_KING || IsAttackedByBlackExceptKing(b, f, r)) continue;
        // Without the White king beside the man, the Black king could take back a lone capturer,
        // so two attackers are needed, X-ray ones included, and at least one entry must be below
        // 64. With the White king beside it, one other attacker is enough.
        if (KingDistance(b.WhiteKingSquare(), s) != 1) {
            std::uint8_t a[kAttackerListCapacity];
            const int n = ListWhiteAttackersNoKingXray(b, f, r, a);
            if (n > 1)
                for (int i = 0; i < n; ++i)
                    if (a[i] < 64) return true;
        } else if (FindWhiteAttackerNoKing(b, f, r, &ucEntry)) {
            return true;
        }
    }
    return false;
}

bool IsPromotedPiece(const TChessboard& node, int nSq) noexcept {
    // The root gives no line of moves to walk back through, except in a later-position run whose
    // root has a parent.
    if (node.IsSearchRoot() && !(node.m_pParent && node.m_pProblem && node.m_pProblem->m_bLaterPositionRun)) return false;
    // Black's moves of the line: the one that led to each White-to-move node from here upwards.
    const TChessboard* p = node.WhiteToMove() ? &node : node.m_pParent;
    while (p && p->m_pParent) {
        const TChessboard* pBefore = p->m_pParent;
        const TMove& m = p->m_lastMove;
        // The mover is read from the board before the move, where a promoting man is still a pawn;
        // the board after it shows only the new piece.
        if (m.m_to == nSq && !m.IsPass() && IsBlackPawn(pBefore->m_board[m.m_from])) {
            const TChessboard* pC = pBefore->m_pParent;  // the node before White's move W
            if (!pC) return true;
            const TMove& w = pBefore->m_lastMove;
            if (pC->m_board[w.m_to] != WHITE_QUEEN) return true;
            if (!pC->m_pParent) return true;
            const TMove& before = pC->m_lastMove;
            if (before.IsPass() || pC->m_pParent->m_board[before.m_to] == EMPTY) return false;
            return true;
        }
        // Two plies up, to the previous position that a Black move led to.
        p = pBefore->m_pParent;
    }
    return false;
}

// (f, r) itself is not tested, only its neighbours, and the king's present square counts as empty
// because the king is lifted.
int CountKingNeighbourFlights(TChessboard& b, int f, int r) noexcept {
    detail::TLift lift(b, b.BlackKingSquare());
    int n = 0;
    for (const auto& d : kAround) {
        const int nf = f + d[0], nr = r + d[1];
        if (IsFileRankOnBoard(nf, nr) && !IsBlackMan(b.m_board[SquareOf(nf, nr)]) && !IsAttackedByWhite(b, nf, nr)) ++n;
    }
    return n;
}

std::uint8_t CountFlightSquaresWithManMoved(TChessboard& b, int f, int r, int nSq) noexcept {
    // The man on nSq neither blocks nor attacks during the count. The king's lift nests inside
    // this one and ends first.
    const TTemporaryPieceRemoval lifted(b, nSq);
    return std::uint8_t(CountKingNeighbourFlights(b, f, r));
}

bool IsRookBatteryTowardBlackKing(const TChessboard& b, int f, int r) noexcept {
    const int bf = b.m_cBlackKingFile, br = b.m_cBlackKingRank;
    // Along the line through (f, r) that runs past the king's zone: the squares from it to the
    // zone are empty, and a White rook or queen stands somewhere behind it.
    const auto battery = [&b](int x, int y, int nEndX, int nEndY, int dx, int dy) {
        // Steps from (x, y) towards the king; neither (x, y) nor the end square is tested.
        for (int u = x - dx, v = y - dy; u != nEndX || v != nEndY; u -= dx, v -= dy)
            if (b.m_board[SquareOf(u, v)] != EMPTY) return false;
        // The walk away from the king does not stop at other men, so a rook or queen counts at any
        // distance behind.
        for (int u = x + dx, v = y + dy; u >= 0 && u < 8 && v >= 0 && v < 8; u += dx, v += dy)
            if ((b.m_board[SquareOf(u, v)] & 0x48) == 0x48) return true;
        return false;
    };
    // The first square of the walk toward the king that is not checked: the zone's edge, or the
    // next square when (f, r) is at the zone's edge already.
    if (std::abs(f - bf) <= 1 && r != br) {
        const int s = r > br ? 1 : -1;
        // With (f, r) on e6 and the king on e3, s is 1 and the walk tests e5 and stops at e4. When
        // (f, r) is e4 itself, the end becomes e3, the first step, so nothing is tested; with e4
        // as the end the walk would start past it and run off the board.
        if (battery(f, r, f, r == br + s ? r - s : br + s, 0, s)) return true;
    }
    if (std::abs(r - br) <= 1 && f != bf) {
        const int s = f > bf ? 1 : -1;
        if (battery(f, r, f == bf + s ? f - s : bf + s, r, s, 0)) return true;
    }
    return false;
}

}  // namespace tarnwick
