/*
 * Decides whether a Black pawn one step from promotion gets through, by listing White moves that
 * bring an attack onto a first-rank square and asking whether one lands where Black cannot take.
 * CanBlackPawnPromote first tries the direct captures, of the pawn and on its promotion square,
 * and turns to the generators only when both fail. The first-rank generator walks the board and
 * appends each man's direct and uncovering moves to one list over the caller's buffer; in check it
 * filters legal moves instead. Several tests lift men from node.m_board and put them back, so a
 * new early return between the two would leave the board damaged.
 */
#include "engine/ordering/replies/reply_promotion_cover.h"

#include <initializer_list>
#include <utility>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/ordering/replies/reply_white_toward.h"
#include "engine/search/node/node_checks.h"
#include "engine/search/node/node_white_men.h"

namespace tarnwick {

using geom::IsClear;
using geom::SharesDiagonal;

namespace {

// One man brings at most a queen's moves, or a pawn's promotions; the men that might not fit are
// left out.
constexpr int kMostCoverMovesOfOneMan = 32;

// The first man on the ray from nSq (not nSq itself) is a White slider of the kind (rook-type on a
// straight ray, bishop-type on a diagonal one).
[[nodiscard]] bool WhiteSliderOnRay(const TChessboard& node, int nSq, int df, int dr) noexcept {
    const int q = geom::FirstManOnRay(node.m_board, nSq, df, dr);
    if (q < 0) return false;
    return (df && dr) ? IsWhiteDiagonalSlider(node.m_board[q]) : IsWhiteLineSlider(node.m_board[q]);
}

// A White pawn that the pin screen lets through: its moves meet the pin rule one by one.
[[nodiscard]] bool PawnBypassesPinScreen(const TChessboard& node, int s) noexcept {
    const int K = node.WhiteKingSquare(), kf = FileOf(K);
    const std::uint8_t* pBoard = node.m_board;
    // A pin along the file does not stop a push, so a pawn on the king's file with a free square
    // ahead passes.
    if (FileOf(s) == kf && s + 8 < 64 && !pBoard[s + 8]) return true;
    // A pawn diagonally ahead of its king may still take a man on the next square of that
    // diagonal. With the king on the b-file the pawn is on the a-file, where s + 7 would wrap to
    // the h-file of the same rank, so kf == 1 is answered before the read.
    if (kf != 0 && s == K + 7 && (kf == 1 || (s + 7 < 64 && IsBlackMan(pBoard[s + 7])))) return true;
    if (kf != 7 && s == K + 9 && (kf == 6 || (s + 9 < 64 && IsBlackMan(pBoard[s + 9])))) return true;
    return false;
}

// Appends to a buffer it does not own and checks no bound; the generator's capacity test before
// each man keeps the writes inside.
struct TCoverList {
    TMove* m_p;
    int m_n = 0;
    void Add(int nFrom, int nTo, int nPromotion = 0) { m_p[m_n++] = MakeMove(nFrom, nTo, nPromotion); }
};

// Slides the man on s along the directions, under the pin rule judged on each direction's first
// step; fnListed decides the destinations (a White man ends a direction before it, a Black man
// after it).
template <typename TListed>
void SlideMoves(const TChessboard& node, int s, std::initializer_list<std::pair<int, int>> dirs, TCoverList& out,
                TListed fnListed) noexcept {
    for (const auto& [df, dr] : dirs) {
        const int f0 = FileOf(s) + df, r0 = RankOf(s) + dr;
        // Every square of one direction lies on the same line through s, so the pin verdict on the
        // first step holds for the whole slide.
        if (!IsFileRankOnBoard(f0, r0) || !PinAllowsWhiteMove(node, s, SquareOf(f0, r0))) continue;
        for (int tf = f0, tr = r0; IsFileRankOnBoard(tf, tr); tf += df, tr += dr) {
            const int d = SquareOf(tf, tr);
            if (IsWhiteMan(node.m_board[d])) break;
            if (fnListed(d)) out.Add(s, d);
            if (node.m_board[d]) break;
        }
    }
}

// Each pair is a file step and a rank step.
constexpr std::initializer_list<std::pair<int, int>> kQueenDirs = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                                                   {0, 1},   {1, -1}, {1, 0},  {1, 1}};
constexpr std::initializer_list<std::pair<int, int>> kBishopDirs = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr std::initializer_list<std::pair<int, int>> kRookDirs = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The man's own moves that make it attack T (White not in check).
void DirectMoves(TChessboard& node, int s, int T, TCoverList& out) noexcept {
    const std::uint8_t* pBoard = node.m_board;
    const int f = FileOf(s), r = RankOf(s), tf = FileOf(T);
    switch (pBoard[s]) {
    case WHITE_QUEEN:
        SlideMoves(node, s, kQueenDirs, out, [&](int d) {
            // T lies on the first rank, so RankOf(d) == 0 means d shares its rank.
            return d == T || ((FileOf(d) == tf || RankOf(d) == 0 || SharesDiagonal(d, T)) && IsClear(pBoard, d, T));
        });
        break;
    case WHITE_BISHOP:
        SlideMoves(node, s, kBishopDirs, out,
                   [&](int d) { return d == T || (SharesDiagonal(d, T) && IsClear(pBoard, d, T)); });
        break;
    case WHITE_ROOK:
        // A rook already on T's file or on the first rank gains a new attack only by removing what
        // blocks it. Rook a1, target d1, a Black man on b1: nBetween is 1 and a1xb1 is listed.
        // With a clear line, two men between, or a White blocker nothing is listed.
        if (f == tf || r == 0) {
            // Only the capture of a lone Black man between it and the target.
            int nBetween = 0, nMan = -1;
            const int nStep = geom::StepTowards(s, T);
            for (int q = s + nStep; q != T; q += nStep)
                if (pBoard[q]) {
                    ++nBetween;
                    nMan = q;
                }
            if (nBetween == 1 && IsBlackMan(pBoard[nMan]) && PinAllowsWhiteMove(node, s, nMan)) out.Add(s, nMan);
        } else {
            // Off both lines, a rook reaches T's file or the first rank at just two corners. From
            // a5 (32) with target d1 (3), X is d5 (35) and Y is a1 (0). Both legs must be clear,
            // while a Black man on the corner itself may be taken.
            const int X = SquareOf(tf, r), Y = SquareOf(f, 0);
            if (IsClear(pBoard, s, X) && IsClear(pBoard, X, T) && !IsWhiteMan(pBoard[X]) && PinAllowsWhiteMove(node, s, X))
                out.Add(s, X);
            if (IsClear(pBoard, s, Y) && IsClear(pBoard, Y, T) && !IsWhiteMan(pBoard[Y]) && PinAllowsWhiteMove(node, s, Y))
                out.Add(s, Y);
        }
        break;
    case WHITE_KNIGHT: {
        int nLast = -1;
        for (const int nOff : KnightJumpTable(s)) {
            const int d = s + nOff;
            if (d == nLast) continue;  // the table repeats its last jump
            nLast = d;
            // T has rank 0, so RankOf(d) is the rank distance, and a product of 2 means one and
            // two steps: for d1, e3 gives 1 * 2 and f2 gives 2 * 1. A jump onto T itself gives 0
            // and is not listed.
            if (IsWhiteMan(pBoard[d]) || Abs(FileOf(d) - tf) * RankOf(d) != 2) continue;
            if (PinAllowsWhiteMove(node, s, d)) out.Add(s, d);
        }
        break;
    }
    case WHITE_PAWN:
        // Pawns attack only forward, so a pawn can come to attack the first rank only by
        // promoting.
        if (r != 6) break;
        for (const int d : {s + 8, s + 7, s + 9}) {
            // These edge tests must come before the board is read: from a7 (48) s + 7 is h7 (55),
            // and from h7 s + 9 is 64, past the board.
            if (d == s + 7 && f == 0) continue;
            if (d == s + 9 && f == 7) continue;
            if (d == s + 8 ? pBoard[d] != EMPTY : !IsBlackMan(pBoard[d])) continue;
            if (!PinAllowsWhiteMove(node, s, d)) continue;
            out.m_n += GetPromotionsAttackingSquare(node, f, 6, FileOf(d), 7, tf, 0, out.m_p + out.m_n);
        }
        break;
    default: break;
    }
}

// Moves that uncover an attack on T by a White slider behind the man (not for the queen).
void UncoveringMoves(TChessboard& node, int s, int T, TCoverList& out) noexcept {
    const std::uint8_t* pBoard = node.m_board;
    const std::uint8_t c = pBoard[s];
    const int f = FileOf(s), r = RankOf(s), tf = FileOf(T);
    const bool bStraight = f == tf || r == 0;
    const bool bDiagonal = !bStraight && SharesDiagonal(s, T);
    // If another man stood between s and T, moving this one would open nothing.
    if ((!bStraight && !bDiagonal) || !IsClear(pBoard, s, T)) return;
    const int df = Sign(f - tf), dr = r > 0 ? 1 : 0;  // from the target through the man, onward
    const bool bLineSliders = node.m_nWhiteQueens + node.m_nWhiteRooks != 0;
    const bool bDiagonalSliders = node.m_nWhiteQueens + node.m_nWhiteBishops != 0;
    switch (c) {
    case WHITE_ROOK:
        // A rook on a straight clear line attacks T itself, so only the diagonal matters. No rook
        // move stays on that diagonal, hence every destination counts; the bishop case mirrors
        // this.
        if (bDiagonal && bDiagonalSliders && WhiteSliderOnRay(node, s, df, dr))
            SlideMoves(node, s, kRookDirs, out, [](int) { return true; });
        break;
    case WHITE_BISHOP:
        if (bStraight && bLineSliders && WhiteSliderOnRay(node, s, df, dr))
            SlideMoves(node, s, kBishopDirs, out, [](int) { return true; });
        break;
    case WHITE_PAWN:
    case WHITE_KNIGHT: {
        if (bStraight ? !(bLineSliders && WhiteSliderOnRay(node, s, df, dr))
                      : !(bDiagonalSliders && WhiteSliderOnRay(node, s, df, dr)))
            break;
        TMove aMan[kMaxMovesPerNode];
        const int n = GenerateWhiteManMoves(node, s, aMan);
        for (int i = 0; i < n; ++i) {
            const int d = aMan[i].m_to & 63;
            if (!PinAllowsWhiteMove(node, s, d)) continue;
            // The man must really leave the line. With a rook on d8, a pawn on d4 and target d1,
            // the push to d5 still blocks the file and is dropped, while a capture on e5 opens it.
            const bool bLeaves = bStraight ? (f == tf ? FileOf(d) != f : RankOf(d) != 0) : !IsSquareBetween(d, s, T);
            if (bLeaves) out.m_p[out.m_n++] = aMan[i];
        }
        break;
    }
    default: break;
    }
}

// The generator may write at most 256 moves (248 + 8). An empty list answers false.
template <typename TGenerate>
[[nodiscard]] bool AnyCoverSafe(TChessboard& node, TGenerate fnGenerate) noexcept {
    TMove aMoves[kFirstRankCoverCapacity + 8];
    const int n = fnGenerate(aMoves);
    for (int i = 0; i < n; ++i) {
        const int nTo = aMoves[i].m_to & 63;
        // The moved man must be safe even when the slider behind it does the covering. Its origin
        // is lifted so that lines through that square count.
        if (!CanBlackCaptureWithManRemoved(node, FileOf(nTo), RankOf(nTo), aMoves[i].m_from & 63)) return true;
    }
    return false;
}

// White takes on the promotion square (f, rank 1) with the man on s lifted: the king next to it
// with the square unguarded once it leaves its own, or another White man.
[[nodiscard]] bool CanWhiteCaptureOnPromotionSquare(TChessboard& node, int f, int s) noexcept {
    const std::uint8_t ucMan = node.m_board[s];
    node.m_board[s] = EMPTY;
    bool bTakes = false;
    const int K = node.WhiteKingSquare();
    // On the first rank a square's index equals its file, so f serves as both.
    if (KingDistance(K, f) <= 1) {
        // The king must not shield the square from a slider behind him: with a Black rook on a1
        // and the king on e1, f1 looks unguarded until he is lifted.
        node.m_board[K] = EMPTY;
        bTakes = !IsAttackedByBlack(node, f, 0);
        node.m_board[K] = WHITE_KING;
    }
    std::uint8_t ucEntry = 0;
    if (!bTakes) bTakes = FindWhiteAttackerNoKing(node, f, 0, &ucEntry);
    node.m_board[s] = ucMan;
    return bTakes;
}

// White to move can take the Black pawn on s now.
[[nodiscard]] bool CanWhiteTakePawn(TChessboard& node, int s) noexcept {
    const int K = node.WhiteKingSquare();
    auto KingTakes = [&](bool bExactlyOne) {
        const int d = KingDistance(K, s);
        if (bExactlyOne ? d != 1 : d > 1) return false;
        node.m_board[K] = EMPTY;
        const bool bGuarded = IsAttackedByBlack(node, FileOf(s), RankOf(s));
        node.m_board[K] = WHITE_KING;
        return !bGuarded;
    };
    // When the pawn itself gives the check, any White man may take it. When another man gives it,
    // only the king's capture is tried.
    if (!node.IsWhiteInCheck() || node.m_cWhiteKingCheck == s) {
        std::uint8_t ucEntry = 0;
        return KingTakes(false) || FindWhiteAttackerNoKing(node, FileOf(s), RankOf(s), &ucEntry);
    }
    return KingTakes(true);
}

}  // namespace

std::uint8_t GenerateWhiteMovesTowardFirstRankSquare(TChessboard& node, int nTarget, int nRank, TMove* pOut) noexcept {
    (void)nRank;
    // Keeps only the file, so a square of any rank is read as the first-rank square below it: 59
    // (d8) becomes 3 (d1).
    const int T = nTarget & 7;
    TCoverList out{pOut};
    const bool bCheck = node.IsWhiteInCheck();
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsWhiteMan(c) || s == T || c == WHITE_KING) continue;
        // Each man may add up to 32 direct and 32 uncovering moves, so the walk stops once more
        // than 184 are stored (184 + 64 = 248). The count therefore also fits the std::uint8_t
        // result.
        if (out.m_n + 2 * kMostCoverMovesOfOneMan > int(kFirstRankCoverCapacity)) break;
        if (IsWhiteManPinned(node, FileOf(s), RankOf(s)) && !(c == WHITE_PAWN && PawnBypassesPinScreen(node, s))) continue;
        // The pin rule alone does not tell whether a move answers a check, so here the man's full
        // move list goes through the legality filter first.
        if (bCheck) {
            TMove aMan[kMaxMovesPerNode];
            std::uint8_t n = GenerateWhiteManMoves(node, s, aMan);
            n = FilterLegalWhiteMoves(node, aMan, n);
            for (int i = 0; i < n; ++i)
                if (DoesMoveAttackSquare(node, aMan[i], T)) out.m_p[out.m_n++] = aMan[i];
            continue;
        }
        DirectMoves(node, s, T, out);
        // Uncovering needs a clear line from the man to T, and a queen on such a line already
        // attacks T herself.
        if (c != WHITE_QUEEN) UncoveringMoves(node, s, T, out);
    }
    return std::uint8_t(out.m_n);
}

bool WhiteCanCoverDefendedPromotionSquare(TChessboard& node, int nTarget) noexcept {
    return AnyCoverSafe(node, [&](TMove* p) { return int(GenerateWhiteMovesTowardFirstRankSquare(node, nTarget, 0, p)); });
}

bool WhiteCanCoverPromotionSquare(TChessboard& node, int nTarget) noexcept {
    return AnyCoverSafe(node, [&](TMove* p) { return int(GenerateWhiteMovesTowardSquare(node, FileOf(nTarget), 0, p)); });
}

bool CanBlackPawnPromote(TChessboard& node) noexcept {
    if (node.m_nBlackPawns == 0) return false;
    for (int s = 8; s < 16; ++s) {
        // Only the straight push is looked at; a pawn with a man in front of it is skipped even if
        // it could promote by capturing.
        if (node.m_board[s] != BLACK_PAWN || node.m_board[s - 8] != EMPTY) continue;
        if (!node.WhiteToMove()) {
            if (PinAllowsBlackMove(node, s, s - 8)) return true;
            continue;
        }
        const int f = FileOf(s);
        // Either capture stops this pawn, but a later pawn may still get through, so the loop goes
        // on.
        if (CanWhiteTakePawn(node, s) || CanWhiteCaptureOnPromotionSquare(node, f, s)) continue;
        // The pawn would otherwise block its own file: a White rook arriving on d7 attacks d1 only
        // once the pawn on d2 is gone. The object lives to the end of this pass, so the guard test
        // and both generators see the board without the pawn.
        TTemporaryPieceRemoval lifted(node, s);
        const bool bCovered = IsAttackedByBlack(node, f, 0) ? WhiteCanCoverDefendedPromotionSquare(node, f)
                                                             : WhiteCanCoverPromotionSquare(node, f);
        // One pawn that White cannot stop settles the answer.
        if (!bCovered) return true;
    }
    return false;
}

}  // namespace tarnwick
