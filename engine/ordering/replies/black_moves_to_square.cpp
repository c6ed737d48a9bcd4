/*
 * Finds Black's moves onto one square, tells whether a Black man is mobile, and judges Black's
 * replies by what White can do after them. The list and the mobility tests read the board without
 * making a move, while AreBlackMovesToSquareMetByCheck and EvaluateBlackRecapture play moves on a
 * prepared child and look for a White check or mate there. The list may hold illegal moves, so
 * code that plays it must heed MAKE_REFUSED.
 */
#include "engine/ordering/replies/black_moves_to_square.h"

#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/safe_moves.h"
#include "engine/search/node/node_mobility.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

constexpr int kDiagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr int kStraights[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kKnightSteps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

// The first man from nSq in direction (df, dr), or -1.
[[nodiscard]] int FirstMan(const TChessboard& node, int nSq, int df, int dr) noexcept {
    for (int g = FileOf(nSq) + df, q = RankOf(nSq) + dr; IsFileRankOnBoard(g, q); g += df, q += dr)
        if (node.m_board[SquareOf(g, q)] != EMPTY) return SquareOf(g, q);
    return -1;
}

}  // namespace

// Works backwards from nSq, looking out along knight jumps, rays and pawn squares for a Black man
// that could arrive. Pins and White's control of the king's target are not tested. At most 8
// jumps, 8 rays, 8 promotion captures and one king step come together, so pOut needs room for no
// more than 25 moves.
std::uint8_t ListBlackMovesToSquare(const TChessboard& node, int nSq, TMove* pOut) noexcept {
    std::uint8_t n = 0;
    const int k = node.BlackKingSquare();
    const bool bKingStep = KingDistance(k, nSq) == 1;
    auto AddKingStep = [&]() {
        if (bKingStep) pOut[n++] = MakeMove(k, nSq);
        return n;
    };
    if (node.IsBlackInCheck()) {
        const int nChecker = node.m_cBlackKingCheck;
        // Only the king can answer a double check. Under a single check other men are listed only
        // if nSq is the checker's square or lies between it and the king.
        if (nChecker == CHECK_DOUBLE) return AddKingStep();
        if (nSq != nChecker && !IsSquareBetween(nSq, nChecker, k)) return AddKingStep();
    }
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (node.m_nBlackKnights > 0) {
        int aJumps[8], nJumps = 0;
        for (const auto& j : kKnightSteps)
            if (IsFileRankOnBoard(f + j[0], r + j[1])) aJumps[nJumps++] = SquareOf(f + j[0], r + j[1]);
        for (int i = 0; i < nJumps; ++i)
            if (node.m_board[aJumps[i]] == BLACK_KNIGHT) pOut[n++] = MakeMove(aJumps[i], nSq);
    }
    for (const auto& d : kDiagonals) {
        // Only the nearest man on a ray can reach nSq, so a ray gives at most one move.
        const int s = FirstMan(node, nSq, d[0], d[1]);
        if (s >= 0 && IsBlackDiagonalSlider(node.m_board[s])) pOut[n++] = MakeMove(s, nSq);
    }
    for (const auto& d : kStraights) {
        const int s = FirstMan(node, nSq, d[0], d[1]);
        if (s >= 0 && IsBlackLineSlider(node.m_board[s])) pOut[n++] = MakeMove(s, nSq);
    }
    // Black pawns start on rank index 6, so none of their moves ends above 5. The limit also keeps
    // nSq + 9 inside the board array.
    if (node.m_nBlackPawns > 0 && r <= 5) {
        const std::uint8_t c = node.m_board[nSq];
        // A push onto the first rank promotes: it is listed as a queen promotion.
        if (c == EMPTY && node.m_board[nSq + 8] == BLACK_PAWN) pOut[n++] = MakeMove(nSq + 8, nSq, r == 0 ? FIG_QUEEN : 0);
        if (c == EMPTY && r == 4 && node.m_board[nSq + 8] == EMPTY && node.m_board[nSq + 16] == BLACK_PAWN)
            pOut[n++] = MakeMove(nSq + 16, nSq);
        const TMove& last = node.m_lastMove;
        // En passant, with nSq the square the White pawn has just jumped over. For nSq = 20 the
        // last move was 12 to 28, and a Black pawn on 27 or 29 can take; the file tests stop a
        // wrap to the opposite edge.
        if (c == EMPTY && r == 2 && last.m_from == nSq - 8 && last.m_to == nSq + 8 &&
            node.m_board[nSq + 8] == WHITE_PAWN) {
            if (f > 0 && IsBlackPawn(node.m_board[nSq + 7])) pOut[n++] = MakeMove(nSq + 7, nSq);
            if (f < 7 && IsBlackPawn(node.m_board[nSq + 9])) pOut[n++] = MakeMove(nSq + 9, nSq);
        }
        if (IsWhiteMan(c)) {
            for (const int p : {nSq + 7, nSq + 9}) {
                if ((p == nSq + 7 && f == 0) || (p == nSq + 9 && f == 7) || !IsBlackPawn(node.m_board[p])) continue;
                if (r == 0) {
                    for (const std::uint8_t ucKind : {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT}) pOut[n++] = MakeMove(p, nSq, ucKind);
                } else {
                    pOut[n++] = MakeMove(p, nSq);
                }
            }
        }
    }
    return AddKingStep();
}

// True when the slider can reach two different squares within two steps: two free neighbours, or
// one neighbour from which a further step goes straight on or turns. A White man on the first
// square does not stop the second step.
bool CanBlackSliderStepTwice(const TChessboard& node, int f, int r) noexcept {
    const int s = SquareOf(f, r);
    const std::uint8_t c = node.m_board[s];
    int aDirs[8][2], nDirs = 0;
    if (c == BLACK_BISHOP || c == BLACK_QUEEN)
        for (const auto& d : kDiagonals) aDirs[nDirs][0] = d[0], aDirs[nDirs][1] = d[1], ++nDirs;
    if (c == BLACK_ROOK || c == BLACK_QUEEN)
        for (const auto& d : kStraights) aDirs[nDirs][0] = d[0], aDirs[nDirs][1] = d[1], ++nDirs;
    // A free step from (g0, q0) in direction i: on the board, no Black man, the pin kept.
    auto Free = [&](int g, int q) {
        return IsFileRankOnBoard(g, q) && !IsBlackMan(node.m_board[SquareOf(g, q)]) && !BreaksBlackPin(node, s, SquareOf(g, q));
    };
    for (int i = 0; i < nDirs; ++i) {
        const int g1 = f + aDirs[i][0], q1 = r + aDirs[i][1];
        if (!Free(g1, q1)) continue;
        for (int j = 0; j < nDirs; ++j) {
            if (j != i && Free(f + aDirs[j][0], r + aDirs[j][1])) return true;
            // The pin is tested from s for the second square as well, because node still has the
            // man standing on s.
            const int g2 = g1 + aDirs[j][0], q2 = q1 + aDirs[j][1];
            if ((g2 != f || q2 != r) && Free(g2, q2)) return true;
        }
    }
    return false;
}

// A slider has to pass the stricter two-step test, so one with a single free step and nothing
// beyond it gives false here although that step is legal.
bool CanBlackManMoveByKind(TChessboard& node, int f, int r) noexcept {
    const int s = SquareOf(f, r);
    const std::uint8_t c = node.m_board[s];
    if (!IsBlackMan(c)) return false;
    switch (PieceKind(c)) {
    case FIG_KING:
        return BlackKingHasFlightSquare(node, f, r);
    case FIG_PAWN: {
        // Without this a pawn on the first rank would read the board at the negative index s - 8.
        if (r == 0) return false;
        // The double step needs no test of its own, since it needs the same empty square and
        // leaves along the same file.
        if (c == BLACK_PAWN && node.m_board[s - 8] == EMPTY && !BreaksBlackPin(node, s, s - 8)) return true;
        if (f > 0 && IsWhiteMan(node.m_board[s - 9]) && !BreaksBlackPin(node, s, s - 9)) return true;
        if (f < 7 && IsWhiteMan(node.m_board[s - 7]) && !BreaksBlackPin(node, s, s - 7)) return true;
        const TMove& last = node.m_lastMove;
        const int t = last.m_to;
        // En passant takes two men off one rank at once, so it has its own legality test. A pawn
        // on 27 after White's 12 to 28 would land on t - 8 = 20.
        if (r == 3 && t < 64 && node.m_board[t] == WHITE_PAWN && last.m_from == t - 16 && RankOf(t) == 3 &&
            Abs(FileOf(t) - f) == 1)
            return !IsBlackEnPassantIllegal(node, s, t - 8);
        return false;
    }
    case FIG_KNIGHT:
        return CanBlackKnightMove(node, f, r);
    default:
        return CanBlackSliderStepTwice(node, f, r);
    }
}

// Each move that can be played must leave White a safe check, and the first that does not ends the
// loop. With no moves to nSq, or only refused ones, the result is true, so true does not show that
// Black can get there.
bool AreBlackMovesToSquareMetByCheck(TChessboard& child, int nSq) {
    TMove aMoves[40];
    const std::uint8_t n = ListBlackMovesToSquare(child, nSq, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& grandchild = PrepareChild(child);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(grandchild, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS || !HasSafeWhiteCheck(grandchild)) return false;
    }
    return true;
}

// Grades one reply: 2 when it is refused or White mates at once, 1 when only the check it gives
// holds up that mate and a White man stands before a matching Black slider, 0 otherwise. nFrom
// must hold the Black man that moves.
int EvaluateBlackRecapture(TChessboard& child, int nTo, int nFrom) {
    const bool bPromotes = IsBlackPawn(child.m_board[nFrom]) && RankOf(nTo) == 0;
    TMove m = MakeMove(nFrom, nTo, bPromotes ? FIG_QUEEN : 0);
    TChessboard& after = PrepareChild(child);
    const std::int8_t v = MakeBlackMove(after, m, 0);
    if (v == MAKE_REFUSED) return 2;
    if (v == MAKE_HOPELESS) return 0;
    if (IsWhiteMateInOne(after)) return 2;
    if (!after.IsWhiteInCheck()) return 0;
    // The check is cleared on a copy, which asks whether White would mate if not in check, and
    // after keeps its real state.
    TChessboard unchecked = after;
    unchecked.m_cWhiteKingCheck = CHECK_NONE;
    if (!IsWhiteMateInOne(unchecked)) return 0;
    // A White man standing between the White king and a Black slider of the line beyond it.
    const int wf = after.m_cWhiteKingFile, wr = after.m_cWhiteKingRank;
    for (const auto* pDirs : {&kDiagonals, &kStraights}) {
        const bool bDiagonal = pDirs == &kDiagonals;
        for (const auto& d : *pDirs) {
            // Once set, the flag holds to the board's edge, and further men do not end the walk:
            // with the king on a1, a White man on a3, a Black knight on a5 and a Black rook on a8
            // still give 1.
            bool bWhiteMet = false;
            for (int g = wf + d[0], q = wr + d[1]; IsFileRankOnBoard(g, q); g += d[0], q += d[1]) {
                const std::uint8_t c = after.m_board[SquareOf(g, q)];
                if (IsWhiteMan(c)) {
                    bWhiteMet = true;
                } else if (bWhiteMet && (bDiagonal ? IsBlackDiagonalSlider(c) : IsBlackLineSlider(c))) {
                    return 1;
                }
            }
        }
    }
    return 0;
}

}  // namespace tarnwick
