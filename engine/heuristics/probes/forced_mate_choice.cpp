/*
 * Classifies a position by material, mobility and the men around the Black king, and turns it into
 * the small codes that steer the forced-mate heuristic. ChooseFindForcedMateParams is the main
 * path: it asks DetectForcedMateEnding first, then the minor-piece and queen patterns, and last
 * compares material corrected for promotions, pins and idle rooks. The steps run in order and the
 * first match returns, so moving a step changes which code wins. W and B carry the White and Black
 * material and F the Black king's flight count, as handed in by the caller. Questions about
 * Black's attack are put to White-side tests on a colour-flipped copy, and questions about a
 * lifted man to a rebuilt copy, so the node itself keeps its board.
 */
#include "engine/heuristics/probes/forced_mate_choice.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "engine/patterns/hemmed_in.h"
#include "core/king_zone.h"
#include "core/safe_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "core/safe_squares.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/probes/man_checks.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/heuristics/positions/king_zone_pressure.h"
#include "engine/search/node/node_mobility.h"
#include "engine/search/node/node_safe_moves.h"

namespace tarnwick {

namespace {

constexpr int kValue[16] = {0, 10, 1, 0, 3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0};  // by kind; knight below

// The knight is answered before the table because the table carries no value for it. The bound
// gives a kind code of 16 or more the value 0 instead of reading past the sixteen entries.
[[nodiscard]] int ValueOfMan(std::uint8_t c) noexcept {
    if ((c & FIG_KIND_MASK) == (WHITE_KNIGHT & FIG_KIND_MASK)) return 3;
    const int k = c & FIG_KIND_MASK;
    return k < 16 ? kValue[k] : 0;
}

[[nodiscard]] int KingsApart(const TChessboard& b) noexcept { return KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()); }
[[nodiscard]] bool IsCorner(int sq) noexcept { return (FileOf(sq) == 0 || FileOf(sq) == 7) && (RankOf(sq) == 0 || RankOf(sq) == 7); }
[[nodiscard]] int Officers(const TChessboard& b) noexcept { return WhiteOfficers(b); }
// Kings and pawns are included, so thresholds on this count, such as 18 or 22, mean all men of
// both colours.
[[nodiscard]] int MenOnBoard(const TChessboard& b) noexcept {
    int n = 0;
    for (int s = 0; s < 64; ++s) n += b.m_board[s] != EMPTY;
    return n;
}

// The node with one square emptied (or filled) and everything derived again: for the tests that
// lift a man whose cached square the attack tests would otherwise still read.
[[nodiscard]] bool Rebuilt(TChessboard& out, const TChessboard& node, int nSq, std::uint8_t ucCode) {
    // Work happens on the copy, so the caller's node is untouched. A false result means the fields
    // could not be derived from the changed board, and callers then give up on the question.
    out = node;
    out.m_board[nSq] = ucCode;
    return out.UpdateFromBoard(false);
}

// The king's square is empty during the count, so the king does not block a line that runs through
// it to the squares behind.
[[nodiscard]] int LiftedKingFlights(TChessboard& b) {
    const TTemporaryPieceRemoval lifted(b, b.BlackKingSquare());
    return CountBlackKingFlightSquares(b);
}

// Black men in the box of half-width nRadius around the Black king, the king lifted.
[[nodiscard]] int BlackMenInBox(const TChessboard& b, int nRadius) noexcept {
    // The box is clipped at the board's edge: a king on h1 with radius 1 has only g1, g2 and h2 to
    // look at. The king's own square is skipped, so it does not count itself.
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    int n = 0;
    for (int r = std::max(0, kr - nRadius); r <= std::min(7, kr + nRadius); ++r)
        for (int f = std::max(0, kf - nRadius); f <= std::min(7, kf + nRadius); ++f)
            if ((f != kf || r != kr) && IsBlackMan(b.m_board[SquareOf(f, r)])) ++n;
    return n;
}

[[nodiscard]] int BlackMenNextToKing(const TChessboard& b) noexcept { return BlackMenInBox(b, 1); }

template <typename F>
void ForEachWhite(const TChessboard& b, std::uint8_t ucMan, F f) {
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == ucMan) f(s);
}

// The colours swapped: a Black-side question asked with the White-side tests.
[[nodiscard]] bool Flipped(TChessboard& out, const TChessboard& node) {
    // Swapping the board array leaves kings, counts and attack data stale, so they are derived
    // again before any test reads them. False means the flipped board was refused.
    out = node;
    FlipBoardColours(out);
    return out.UpdateFromBoard(false);
}

[[nodiscard]] int CountLegalBlackChecksFlipped(TChessboard& node) {
    TChessboard f;
    if (!Flipped(f, node)) return 0;
    // An odd move count means White is to move. Setting the low bit hands the move to the former
    // Black men whichever side was to move in the node.
    f.m_nMoves = std::uint16_t(f.m_nMoves | 1);
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckingMoves(f, aMoves);
    return FilterLegalWhiteMoves(f, aMoves, n);
}

[[nodiscard]] bool CanBlackMateInTwoByChecksFlipped(TChessboard& node) {
    TChessboard f;
    if (!Flipped(f, node)) return false;
    // The White-side mate test needs White to move, so an even count is raised by one; an odd one
    // already fits.
    if ((f.m_nMoves & 1) == 0) ++f.m_nMoves;
    return IsMateInTwoByCheck(f);
}

}  // namespace

// Mirrors the ranks and keeps the files, so that pawns still advance in their proper direction
// after changing colour. Only the board array changes; the derived fields stay as they were until
// UpdateFromBoard is run.
void FlipBoardColours(TChessboard& node) noexcept {
    // The result is built in a second array, since writing in place would overwrite men that have
    // not been read yet.
    std::uint8_t a[64];
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        // Dropping bit 7 and adding 64 swaps the two colour bits and keeps the kind: 0x44 becomes
        // 0x84, and 0x84 becomes 0x04 + 0x40 = 0x44. An empty square needs its own case because
        // the sum would give it a colour bit.
        a[SquareOf(FileOf(s), 7 - RankOf(s))] = c == EMPTY ? EMPTY : std::uint8_t((c & 0x7F) + 64);
    }
    std::copy(a, a + 64, node.m_board);
}

int CountBlackPawnsOnSecondRank(const TChessboard& node) noexcept {
    int n = 0;
    // Squares 0 to 15 are the two lowest ranks; the first of them holds no pawn in a legal
    // position, so the count is that of the second rank.
    for (int s = 0; s < 16; ++s) n += node.m_board[s] == BLACK_PAWN;
    return n;
}

// Counts men of both colours in the clipped box. The king stands inside its own box, which is why
// one is taken off at the end.
int CountMenAroundBlackKing(const TChessboard& node, int nRadius) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    int n = 0;
    for (int r = std::max(0, kr - nRadius); r <= std::min(7, kr + nRadius); ++r)
        for (int f = std::max(0, kf - nRadius); f <= std::min(7, kf + nRadius); ++f) n += node.m_board[SquareOf(f, r)] != EMPTY;
    return n - 1;
}

// A pawn counts as unlocked when the square ahead holds no pawn of either colour, or when it can
// capture diagonally. An officer ahead does not lock it, since an officer may move away. A pawn on
// e4 facing a Black pawn on e5 is locked unless a Black man stands on d5 or f5. Pins are not
// considered.
int CountUnlockedWhitePawns(const TChessboard& node) noexcept {
    int n = 0;
    // Stopping before square 56 keeps the look one rank ahead on the board.
    for (int s = 0; s < 56; ++s) {
        if (node.m_board[s] != WHITE_PAWN) continue;
        const std::uint8_t ahead = node.m_board[s + 8];
        bool bUnlocked = ahead != WHITE_PAWN && ahead != BLACK_PAWN;
        for (const int df : {-1, 1}) {
            const int g = FileOf(s) + df;
            if (g >= 0 && g <= 7 && IsBlackMan(node.m_board[SquareOf(g, RankOf(s) + 1)])) bUnlocked = true;
        }
        n += bUnlocked;
    }
    return n;
}

// Plays out each Black reply and counts the checks White cannot answer by taking the checking man.
// With White to move, an existing check gives 1 at once; otherwise White passes on a copy and the
// count is made from there.
int CountBlackDangerousChecks(TChessboard& node) {
    if (node.m_nMoves & 1) {
        if (node.IsWhiteInCheck()) return 1;
        TChessboard pass;
        CopyChild(pass, node);
        (void)MakeWhitePass(pass);
        return CountBlackDangerousChecks(pass);
    }
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aMoves);
    TChessboard child;
    int nCount = 0;
    const int wk = node.WhiteKingSquare();
    for (std::uint8_t i = 0; i < n; ++i) {
        // An entry with equal from and to squares moves no man, so it cannot give a new check.
        if (aMoves[i].m_from == aMoves[i].m_to) continue;
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED || !child.IsWhiteInCheck()) continue;
        // A check that MakeBlackMove reports as hopeless counts here and may count again below, so
        // one move can add two to the total that callers compare with a limit.
        if (v == MAKE_HOPELESS) ++nCount;
        // A value below 64 is the square of the single checking man. Anything else is taken as a
        // double check, for which the square just moved to stands in.
        const int c = child.m_cWhiteKingCheck < 64 ? child.m_cWhiteKingCheck : m.m_to;
        std::uint8_t e = 0;
        const bool bDouble = child.m_cWhiteKingCheck >= 64;
        // Taking one checker does not end a double check, so only a single check is dismissed
        // because a White man other than the king can capture.
        if (!bDouble && FindWhiteAttackerNoKing(child, FileOf(c), RankOf(c), &e)) continue;
        // What remains is the king's own capture. It fails when the checker is more than one step
        // away, or when another Black man besides the king covers it.
        if (KingDistance(c, wk) > 1 || FindBlackAttackerNoKing(child, FileOf(c), RankOf(c), &e)) ++nCount;
    }
    return nCount;
}

// Asks whether the queen on s can go at once to a square next to the Black king where another
// White man supports it and no Black man except the king attacks it. In check, the move must also
// capture the checker. It works by geometry first and rebuilds the board last, because the rebuild
// is the costly part.
bool TestKingZoneWithPieceLifted(TChessboard& node, int s) {
    const int K = node.BlackKingSquare(), W = node.WhiteKingSquare();
    auto judge = [&](int t) -> bool {
        const int df = FileOf(t) - FileOf(s), dr = RankOf(t) - RankOf(s);
        if (!(df == 0 || dr == 0 || Abs(df) == Abs(dr)) || t == s) return false;
        // The man may not leave a pin line to its king (no pin is possible from most edge squares).
        const int wf = FileOf(W) - FileOf(s), wr = RankOf(W) - RankOf(s);
        // A pin matters only if the man leaves the line it shares with its king. The cross product
        // tells: with the king on e1 and the man on e4, going to e7 gives 0 on both sides and
        // stays on the line, while h4 gives -9 against 0 and leaves it.
        const bool bOnKingLine = wf == 0 || wr == 0 || Abs(wf) == Abs(wr);
        if (bOnKingLine && !IsSquareBetween(s, W, t) && !IsSquareBetween(t, W, s) &&
            (FileOf(t) - FileOf(W)) * wr != (RankOf(t) - RankOf(W)) * wf && IsPinnedToWhiteKing(node, FileOf(s), RankOf(s))) {
            // The pinning man would have to stand beyond s as seen from the king. From an edge
            // square that is possible only along the edge itself, so an edge man counts as pinned
            // only when the king shares that edge.
            const bool bEdge = FileOf(s) == 0 || FileOf(s) == 7 || RankOf(s) == 0 || RankOf(s) == 7;
            const bool bKingShares = ((FileOf(W) == 0 || FileOf(W) == 7) && FileOf(W) == FileOf(s)) ||
                                     ((RankOf(W) == 0 || RankOf(W) == 7) && RankOf(W) == RankOf(s));
            if (!bEdge || bKingShares) return false;
        }
        for (int x = s + Sign(df) + 8 * Sign(dr); x != t; x += Sign(df) + 8 * Sign(dr))
            if (node.m_board[x] != EMPTY) return false;
        std::uint8_t e = 0;
        {
            // With s empty, the moving man cannot count as its own support, and lines that ran
            // through s are open for both sides. A Black king's protection is left out because a
            // supported man cannot be taken by the king.
            TChessboard empty;
            if (!Rebuilt(empty, node, s, EMPTY)) return false;
            if (FindBlackAttackerNoKing(empty, FileOf(t), RankOf(t), &e)) return false;
            return FindWhiteAttackerPinMarked(empty, FileOf(t), RankOf(t), &e);
        }
    };
    if (!node.IsWhiteInCheck()) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(K) + df, r = RankOf(K) + dr;
                if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
                const int t = SquareOf(f, r);
                if (IsWhiteMan(node.m_board[t])) continue;
                if (judge(t)) return true;
            }
        return false;
    }
    // In check, only a capture of a single checker next to the Black king is tried. A double check
    // carries a value of 64 or more and falls through to false.
    const int c = node.m_cWhiteKingCheck;
    if (c < 64 && KingDistance(c, K) == 1) return judge(c);
    return false;
}

// Returns 2 when the rook stands beside the king on its file or rank, 1 when a clear line leads to
// a square of the king's 3x3 box, and 0 otherwise. This is about lines only: whether the rook
// would be captured there is for the caller to test.
int RookLineReachesBlackKingBox(const TChessboard& node, int s) noexcept {
    const int K = node.BlackKingSquare(), kf = FileOf(K), kr = RankOf(K);
    const int f = FileOf(s), r = RankOf(s);
    if (KingDistance(s, K) == 1 && (f == kf || r == kr)) return 2;
    auto wayFree = [&](int target) {
        // A rook already inside the box needs no way at all. Without this exit, the step would be
        // worked out from equal squares.
        if (target == s) return true;
        // A Black man on the target can be captured, so only a White man closes it. The squares in
        // between must be empty.
        if (IsWhiteMan(node.m_board[target])) return false;
        const int step = FileOf(target) == f ? 8 * Sign(RankOf(target) - r) : Sign(FileOf(target) - f);
        for (int x = s + step; x != target; x += step)
            if (node.m_board[x] != EMPTY) return false;
        return true;
    };
    if (Abs(f - kf) <= 1) {
        // Clamping picks the nearest rank of the box: a rook on d1 against a king on e8 takes rank
        // index 0 to 6, so the target is d7.
        int tr = std::clamp(r, kr - 1, kr + 1);
        if (f == kf && tr == kr) tr = r < kr ? kr - 1 : kr + 1;
        if (tr >= 0 && tr <= 7 && wayFree(SquareOf(f, tr))) return 1;
    }
    if (Abs(r - kr) <= 1) {
        int tf = std::clamp(f, kf - 1, kf + 1);
        if (r == kr && tf == kf) tf = f < kf ? kf - 1 : kf + 1;
        if (tf >= 0 && tf <= 7 && wayFree(SquareOf(tf, r))) return 1;
    }
    return 0;
}

// True when the rook reaches the king's box neither now nor after one move. A move counts only if
// no Black man besides the king attacks its square and, next to the king, if White covers it.
bool IsWhiteRookCutOffFromBlackKing(TChessboard& node, int s) {
    if (RookLineReachesBlackKingBox(node, s) != 0) return false;
    TChessboard lifted;
    // The rook is taken off first so that its old square does not block lines or give cover while
    // the squares it could move to are judged.
    if (!Rebuilt(lifted, node, s, EMPTY)) return false;
    const int K = lifted.BlackKingSquare();
    static constexpr int kDirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : kDirs) {
        for (int f = FileOf(s) + d[0], r = RankOf(s) + d[1]; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += d[0], r += d[1]) {
            const int t = SquareOf(f, r);
            const std::uint8_t c = lifted.m_board[t];
            if (IsWhiteMan(c)) break;
            std::uint8_t e = 0;
            if (!FindBlackAttackerNoKing(lifted, f, r, &e) && (KingDistance(t, K) > 1 || IsAttackedByWhite(lifted, f, r)) &&
                RookLineReachesBlackKingBox(lifted, t) != 0)
                return false;
            // A Black man may be captured, so its square is judged before the ray ends. A White
            // man ends the ray before its own square.
            if (c != EMPTY) break;
        }
    }
    return true;
}

// Beyond a cut-off rook, a crowded king area also makes a rook passive. Exactly three men next to
// the king need 13 in the wider box; from four on, 7 are enough, or 6 when the king stands on the
// edge.
bool IsWhiteRookPassive(TChessboard& node, int s) {
    if (IsWhiteRookCutOffFromBlackKing(node, s)) return true;
    if ((node.m_shPositionTraits & 0x2) || MenOnBoard(node) < 18) return false;
    const int a = CountMenAroundBlackKing(node, 1), b = CountMenAroundBlackKing(node, 2);
    if (a < 3 || (a == 3 && b < 13)) return false;
    return b >= (node.BlackKingEdgeDistance() != 0 ? 7 : 6);
}

// Flood fill over the squares the Black king could wander to from s: not held by a Black man and
// not attacked by White. The list doubles as the visited set, so each square is expanded once and
// the recursion ends. A square has at most eight neighbours, which bounds aAdded.
void CollectBlackKingRegion(TChessboard& node, int s, TSquareList64& list) {
    int aAdded[8];
    int n = 0;
    {
        const TTemporaryPieceRemoval lifted(node, node.BlackKingSquare());
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(s) + df, r = RankOf(s) + dr;
                if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
                const int t = SquareOf(f, r);
                if (IsBlackMan(node.m_board[t]) || list.Contains(std::uint8_t(t))) continue;
                if (!IsAttackedByWhiteScan(node, f, r) && list.Add(std::uint8_t(t))) aAdded[n++] = t;
            }
    }
    // The recursion starts after the inner block has closed and the king is back on its square,
    // because each level lifts the king for itself.
    for (int i = 0; i < n; ++i) CollectBlackKingRegion(node, aAdded[i], list);
}

// Adds 2 for each pawn on the second rank that can promote by a step or a capture, once per pawn
// however many ways it has. A pawn on e2 looks at e1 and captures on d1 and f1. Its own king ahead
// does not stop it, since the king can step aside.
int AdjustBlackMaterialForPromotion(const TChessboard& node, int B) noexcept {
    for (int s = 8; s < 16; ++s) {
        if (node.m_board[s] != BLACK_PAWN) continue;
        const std::uint8_t ahead = node.m_board[s - 8];
        bool bPromotes = ahead == EMPTY || ahead == BLACK_KING;
        const int f = FileOf(s);
        if (f > 0 && IsWhiteMan(node.m_board[s - 9])) bPromotes = true;
        if (f < 7 && IsWhiteMan(node.m_board[s - 7])) bPromotes = true;
        if (bPromotes) B += 2;
    }
    return B;
}

// Both corrections may apply together: W = 12 becomes 20 with a promotion threat and 13 if the
// only queen is also attacked. With two or more queens the loss of one is not deducted.
int AdjustWhiteMaterialForPromotion(TChessboard& node, int W) {
    if (HasWhitePromotionThreat(node)) W += 8;
    std::uint8_t ucAttackers = 0;
    if (node.m_nWhiteQueens == 1 && IsWhiteQueenEnPrise(node, &ucAttackers)) W -= 7;
    return W;
}

// Asks whether the rook can turn onto the king's file or rank. It tries its own file up to the
// king's rank, then its own rank up to the king's file, and needs the squares before the crossing
// point empty. A rook already on a shared line but not adjacent gives false.
bool CanBlackRookReachBlackKingLine(const TChessboard& node, int s) noexcept {
    const int K = node.BlackKingSquare();
    if (KingDistance(s, K) == 1) return true;
    if (FileOf(s) == FileOf(K) || RankOf(s) == RankOf(K)) return false;
    bool bFree = true;
    for (int r = RankOf(s) + Sign(RankOf(K) - RankOf(s)); r != RankOf(K) && bFree; r += Sign(RankOf(K) - RankOf(s)))
        bFree = node.m_board[SquareOf(FileOf(s), r)] == EMPTY;
    if (bFree) return true;
    bFree = true;
    for (int f = FileOf(s) + Sign(FileOf(K) - FileOf(s)); f != FileOf(K) && bFree; f += Sign(FileOf(K) - FileOf(s)))
        bFree = node.m_board[SquareOf(f, RankOf(s))] == EMPTY;
    return bFree;
}

bool IsCorneredBlackKingShielded(TChessboard& node) {
    const int K = node.BlackKingSquare();
    if (!IsCorner(K) || KingsApart(node) < 4 || Officers(node) > 3) return false;
    const int nBlackOfficers = BlackOfficers(node);
    if (nBlackOfficers < 2 || node.m_nBlackRooks < 1) return false;
    // The rook only has to exist: the first one that can reach the king's line leads to the final
    // tests, which do not depend on which rook it was.
    for (int s = 0; s < 64; ++s) {
        if (node.m_board[s] != BLACK_ROOK || !CanBlackRookReachBlackKingLine(node, s)) continue;
        return DoBlackPawnsControlCentre(node) && CollectWhiteGuardsOfBlackKingZone(node, nullptr) <= 1;
    }
    return false;
}

// Gives a square by which the man on s heads for t, or 255 when its way of moving offers none. It
// is plain geometry with blockers for the line pieces; pins and attacks are not looked at.
std::uint8_t GetApproachSquare(const std::uint8_t* pBoard, int s, int t) noexcept {
    const int sf = FileOf(s), sr = RankOf(s), tf = FileOf(t), tr = RankOf(t);
    const int x = Abs(tf - sf), y = Abs(tr - sr);
    const std::uint8_t c = pBoard[s];
    auto at = [](int f, int r) -> std::uint8_t { return (f < 0 || f > 7 || r < 0 || r > 7) ? 255 : std::uint8_t(SquareOf(f, r)); };
    auto bishop = [&]() -> std::uint8_t {
        if (x > y + 2) return 255;
        // On a shared file or rank a bishop has no direct way, so it gets the diagonal step
        // towards the target, leaning to the lower side unless that is off the board: from c1
        // towards c4 this is b2.
        if (sf == tf) return at(sf == 0 ? 1 : sf - 1, sr + Sign(tr - sr));
        if (sr == tr) return at(sf + Sign(tf - sf), sr == 0 ? 1 : sr - 1);
        const int df = Sign(tf - sf), dr = Sign(tr - sr);
        for (int f = sf + df, r = sr + dr; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += df, r += dr) {
            // Nearness is tested before occupation, so an occupied square beside the target is
            // still returned, while a blocker farther away ends the search.
            if (KingDistance(SquareOf(f, r), t) <= 1) return std::uint8_t(SquareOf(f, r));
            if (pBoard[SquareOf(f, r)] != EMPTY) return 255;
        }
        return 255;
    };
    auto rook = [&]() -> std::uint8_t {
        if (x > 1 && y > 1) return 255;
        if (sf == tf || (x == 1 && sr != tr)) {
            const int d = Sign(tr - sr);
            // Equal squares give no direction, and the loop below would then never move. With a
            // direction set, it ends because each step brings r closer to tr.
            if (d == 0) return 255;
            for (int r = sr + d;; r += d) {
                if (r == tr) return std::uint8_t(SquareOf(sf, r));
                // A blocker one step short of the target's rank is returned itself; one farther
                // back closes the way.
                if (pBoard[SquareOf(sf, r)] != EMPTY) return Abs(r - tr) == 1 ? std::uint8_t(SquareOf(sf, r)) : 255;
            }
        }
        const int d = Sign(tf - sf);
        if (d == 0) return 255;
        for (int f = sf + d;; f += d) {
            if (f == tf) return std::uint8_t(SquareOf(f, sr));
            if (pBoard[SquareOf(f, sr)] != EMPTY) return Abs(f - tf) == 1 ? std::uint8_t(SquareOf(f, sr)) : 255;
        }
    };
    switch (c & (FIG_KIND_MASK | FIG_WHITE | FIG_BLACK)) {
    case WHITE_KING:
    case BLACK_KING:
        return at(sf + Sign(tf - sf), sr + Sign(tr - sr));
    case WHITE_PAWN:
        // A pawn qualifies only for targets up to two ranks ahead and one file aside. For a target
        // on its own file it gets a capture square: from e4 (28) that is d5 (35), and from the
        // a-file the b-file square instead.
        if (tr < sr || tr > sr + 2 || x > 1) return 255;
        if (tf != sf) return at(sf + Sign(tf - sf), sr + 1);
        return std::uint8_t(sf == 0 ? s + 9 : s + 7);
    case BLACK_PAWN:
        if (tr > sr || tr < sr - 2 || x > 1) return 255;
        if (tf != sf) return at(sf + Sign(tf - sf), sr - 1);
        return std::uint8_t(sf == 0 ? s - 7 : s - 9);
    case WHITE_BISHOP:
    case BLACK_BISHOP:
        return bishop();
    case WHITE_ROOK:
    case BLACK_ROOK:
        return rook();
    case WHITE_QUEEN:
    case BLACK_QUEEN: {
        const std::uint8_t q = rook();
        return q != 255 ? q : bishop();
    }
    case WHITE_KNIGHT:
    case BLACK_KNIGHT: {
        // Targets more than three files or ranks away, or three of both, cannot be neared to one
        // step by a single jump.
        if (x > 3 || y > 3 || (x == 3 && y == 3)) return 255;
        if (s == t) return at(sf, sr + (sr == 0 ? 1 : -1));
        const int fd = x == 0 ? (sf == 0 ? 1 : -1) : Sign(tf - sf);
        const int rd = y == 0 ? (sr == 0 ? 1 : -1) : Sign(tr - sr);
        // The longer leg goes along the larger distance: from b1 to e3 (3 files, 2 ranks) this
        // gives d2, and from b1 to d4 (2 files, 3 ranks) c3. Both squares touch the target.
        if ((x == 2 || x == 3) && x >= y) return at(sf + 2 * fd, sr + rd);
        if ((y == 2 || y == 3) && y > x) return at(sf + fd, sr + 2 * rd);
        // Next to the target: a zero difference contributes no step.
        const int sfd = Sign(tf - sf), srd = Sign(tr - sr);
        if (const std::uint8_t a = at(sf + sfd, sr + 2 * srd); a != 255 && !(sfd == 0 && srd == 0)) return a;
        if (const std::uint8_t a = at(sf + 2 * sfd, sr + srd); a != 255 && !(sfd == 0 && srd == 0)) return a;
        return 255;
    }
    default:
        return 255;
    }
}

// True when White can capture the guard on s, or can push a pawn onto its line before t. The value
// 255 from GetApproachSquare means there is no line, so only the capture part can succeed.
bool CanWhiteInterceptGuard(TChessboard& node, int s, int t) {
    if (IsSquareAttackedByWhitePawn(node, FileOf(s), RankOf(s)) || CanWhiteCaptureOn(node, FileOf(s), RankOf(s))) return true;
    const std::uint8_t c = node.m_board[s];
    if (c != BLACK_BISHOP && c != BLACK_ROOK && c != BLACK_QUEEN) return false;
    if (t >= 64) return false;
    const int W = node.WhiteKingSquare();
    const int df = Sign(FileOf(t) - FileOf(s)), dr = Sign(RankOf(t) - RankOf(s));
    if (df == 0 && dr == 0) return false;
    for (int f = FileOf(s) + df, r = RankOf(s) + dr; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += df, r += dr) {
        const int x = SquareOf(f, r);
        if (x == t) return false;
        // The push must land on a square that a White pawn attacks, so the blocking pawn is
        // covered by a fellow pawn. The pushing pawn stands one rank below the square, which rules
        // out r = 0.
        if (r == 0 || !IsSquareAttackedByWhitePawn(node, f, r) || node.m_board[x - 8] != WHITE_PAWN) continue;
        const int p = x - 8, pf = FileOf(p), pr = RankOf(p);
        const int wf = FileOf(W) - pf, wr = RankOf(W) - pr;
        const bool bOnLine = wf == 0 || wr == 0 || Abs(wf) == Abs(wr);
        // A pawn on its king's file stays on that file when pushed, and one on the a- or h-file
        // has no square beyond it for a pinning man off that file. Only the remaining pawns on a
        // line with the king need the pin test.
        if (pf == 0 || pf == 7 || pf == FileOf(W) || !bOnLine || !IsPinnedToWhiteKing(node, pf, pr)) return true;
    }
    return false;
}

// The White king counts as a unit when the kings are less than five apart. Knights must be within
// five steps, while bishops, rooks and queens count at any distance.
int CountWhiteUnitsInRangeOfBlackKing(const TChessboard& node) noexcept {
    const int K = node.BlackKingSquare();
    int n = KingsApart(node) < 5 ? 1 : 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (c == WHITE_KNIGHT && KingDistance(s, K) < 6) ++n;
        if (c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN) ++n;
    }
    return n;
}

// Returns 0 for no pattern, otherwise 1, 2, 3 or 0x302, which the caller shifts to its own codes.
// Past the opening steps, White's material may not exceed Black's, except that each Black pawn on
// the second rank raises the limit by 2 when White has two or more officers.
std::uint16_t DetectForcedMateEnding(TChessboard& node, int W, int B, int F) {
    const int WQ = node.m_nWhiteQueens, WR = node.m_nWhiteRooks, WB = node.m_nWhiteBishops, WN = node.m_nWhiteKnights;
    const int BQ = node.m_nBlackQueens, BR = node.m_nBlackRooks, BB = node.m_nBlackBishops, BN = node.m_nBlackKnights;
    const int O = WQ + WR + WB + WN;
    const int K = node.BlackKingSquare();
    const int P2 = CountBlackPawnsOnSecondRank(node);
    // 1. Heavy Black defence.
    if (W < B && BR + BQ >= 2 && (node.IsWhiteInCheck() || CountBlackDangerousChecks(node) > 3)) return 2;
    // 2. Material gate.
    if (W > B + (O >= 2 ? 2 * P2 : 0)) return 0;
    // 3. Black promotion pressure.
    if (B + 3 * P2 > 2 * W && (O >= 2 || (O == 1 && HasWhitePromotionThreat(node))) && P2 >= 3) return 1;
    // 4. White without a queen: two rooks.
    if (WQ == 0) {
        if (WR != 2) return 0;
        bool bConfront = WN + WB >= 2;
        if (WN + WB >= 3 && CountWhitePiecesNextToBlackKing(node) <= 2) return 1;
        if (bConfront && HasWhiteRookNearBlackKing(node)) {
            TSquareList guards;
            const int g = CollectWhiteGuardsOfBlackKingZone(node, &guards);
            int s = 0;
            for (int x = 0; x < 64; ++x) {
                const std::uint8_t c = node.m_board[x];
                // Men already counted as guards are passed over, so no man adds to both g and s.
                // Two guards, one further checking man and kings farther than three apart make 3,
                // which is above the limit.
                if (!IsWhiteMan(c) || guards.Contains(std::uint8_t(x))) continue;
                if (CanWhiteManGiveCheck(node, x)) ++s;
            }
            if (g + s + (KingsApart(node) == 3 ? 1 : 0) > 2) return B < 2 * W - 2 ? 1 : 2;
        }
        // 4.3
        if (F != 0 || BQ < 1 || BQ + BR < 2) return 0;
        if (BlackMenNextToKing(node) < 5) return 0;
        return WN + WB >= 2 ? 1 : 0;
    }
    // 5. A queen against the cornered king.
    if (IsCorner(K)) {
        // Any Black officer within three steps of the cornered king ends the pattern, and no later
        // step is tried for a corner.
        const int kf = FileOf(K), kr = RankOf(K);
        for (int r = std::max(0, kr - 3); r <= std::min(7, kr + 3); ++r)
            for (int f = std::max(0, kf - 3); f <= std::min(7, kf + 3); ++f) {
                const std::uint8_t c = node.m_board[SquareOf(f, r)];
                if (IsBlackMan(c) && c != BLACK_KING && c != BLACK_PAWN) return 0;
            }
        return O >= 4 ? 1 : 0;
    }
    // 6. A queen against the king elsewhere.
    bool bShield = true;
    // With two or more flights the trapped men are weighed. Exactly one flight takes neither
    // branch and goes straight to the pawn shield, while a king without flights skips the shield
    // test.
    if (F >= 2) {
        int nTrappedRooks = 0, nTrapped = 0;
        for (int s = 0; s < 64; ++s) {
            const std::uint8_t c = node.m_board[s];
            // The comma keeps both increments under the one condition: a trapped rook counts among
            // the trapped men and is also taken from the heavy pieces below.
            if (c == WHITE_ROOK && IsWhiteRookTrapped(node, s)) ++nTrappedRooks, ++nTrapped;
            // Trapped bishops join this count with their test.
            if (c == WHITE_QUEEN && IsWhiteQueenTrapped(node, s)) ++nTrapped;
            if (c == WHITE_KNIGHT && IsWhiteKnightTrapped(node, s)) ++nTrapped;
        }
        const int nWhiteMen = 1 + O + node.m_nWhitePawns;
        if (WQ + WR - nTrappedRooks == 1 && CountWhitePiecesAroundBlackKing(node) < 3 && nWhiteMen > 3 && O - nTrapped > 1)
            return 1;
    } else if (F == 0) {
        if (W <= B && O >= 4 && BQ == 0 && MenOnBoard(node) >= 22) return 1;
        bShield = false;
    }
    // 6.3 Pawn shield.
    if (bShield && B > W + W / 3) {
        // Reached only when Black is ahead by more than a third, in whole numbers: W = 10 needs B
        // of at least 14. Shield pawns count only when a Black man other than the king protects
        // them.
        const int kf = FileOf(K), kr = RankOf(K);
        std::uint8_t e = 0;
        int p = 0;
        for (int r = std::max(0, kr - 1); r <= std::min(7, kr + 2); ++r)
            for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f)
                if (node.m_board[SquareOf(f, r)] == BLACK_PAWN && FindBlackAttackerNoKing(node, f, r, &e)) ++p;
        if (p >= 3) {
            int o = 0;
            for (int r = std::max(0, kr - 1); r <= std::min(7, kr + 1); ++r)
                for (int f = std::max(0, kf - 1); f <= std::min(7, kf + 1); ++f) {
                    const std::uint8_t c = node.m_board[SquareOf(f, r)];
                    if (IsBlackMan(c) && c != BLACK_KING && c != BLACK_PAWN && FindBlackAttackerNoKing(node, f, r, &e)) ++o;
                }
            if (o >= 1 && O >= 2) {
                bool bHolds = false;
                // The recorded queen square is used only when marked valid and still holding a
                // queen. Otherwise the board is scanned until one queen passes the test.
                if (node.m_bWhitePieceSquaresValid && node.m_board[node.m_whiteQueenSquare] == WHITE_QUEEN) {
                    bHolds = TestKingZoneWithPieceLifted(node, node.m_whiteQueenSquare);
                } else {
                    for (int s = 0; s < 64 && !bHolds; ++s)
                        if (node.m_board[s] == WHITE_QUEEN) bHolds = TestKingZoneWithPieceLifted(node, s);
                }
                // Once the shield stands, the function ends here either way: 1 when a queen gets
                // next to the king with support, 2 when none does.
                return bHolds ? 1 : 2;
            }
        }
    }
    // 6.4
    if (node.BlackKingEdgeDistance() != 0 || O <= 1) return 0;
    // 6.5 Crowded king.
    if (BlackMenNextToKing(node) >= 3 && BlackMenInBox(node, 2) >= 7) return 1;
    // 6.6 Pressure.
    {
        // From here on the Black king stands on an edge and White has at least two officers. The
        // cheap pawn and material counts come before the guard collections.
        int nPawnsNext = 0, nPawnsBox = 0;
        const int kf = FileOf(K), kr = RankOf(K);
        for (int r = std::max(0, kr - 2); r <= std::min(7, kr + 2); ++r)
            for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f)
                if (node.m_board[SquareOf(f, r)] == BLACK_PAWN) {
                    ++nPawnsBox;
                    if (Abs(f - kf) <= 1 && Abs(r - kr) <= 1) ++nPawnsNext;
                }
        if (nPawnsNext >= 1 && nPawnsBox >= 2 && BN + BB + BQ + BR + O >= 9 && WQ + WR + BQ + BR >= 5 &&
            KingZonePressure(node) >= 5) {
            TSquareList black;
            if (CountWhiteGuardsOfBlackKingZone(node) >= 3 && CollectBlackGuardsOfBlackKingZone(node, black) >= 3 &&
                !HasUnattackedWhiteCheck(node))
                return 3;
        }
    }
    // 6.7 Counter-attack.
    const int wk = node.WhiteKingSquare();
    // Square 48 is the start of the seventh rank; the last rank is scanned too but holds no pawn
    // in a legal position.
    bool bPawnSeventh = false;
    for (int s = SquareOf(0, 6); s < 64; ++s) bPawnSeventh |= node.m_board[s] == WHITE_PAWN;
    if (FileOf(wk) <= 5 && RankOf(wk) <= 5 && BQ >= 1 && BN + BB + BR + BQ >= 5 && O <= 3 && P2 >= 2 && bPawnSeventh &&
        HasBlackEscapeByCheck(node) && !HasUnattackedWhiteCheck(node))
        return 0x302;
    return 0;
}

// Gives a code from 0 to 4, to which the callers add 1. Here B already includes the promotion
// bonus, W may have been corrected as well, and P says that White has no queen and that its one or
// two rooks are all passive.
std::uint8_t ChooseMinorPieceForcedMateCode(TChessboard& node, int W, int B, bool P) {
    const int WQ = node.m_nWhiteQueens, WR = node.m_nWhiteRooks, WB = node.m_nWhiteBishops, WN = node.m_nWhiteKnights;
    const int BQ = node.m_nBlackQueens, BR = node.m_nBlackRooks;
    const int O = WQ + WR + WB + WN;
    const int K = node.BlackKingSquare();
    // 1.
    if (WQ + WR == 0 && !HasWhitePromotionThreat(node)) return 2;
    // 2. Rook gate, 3. lone rook.
    const bool bLoneRookStep = node.m_nWhitePawns == 0 || (RankOf(K) == 0 && BQ >= 1 && BQ + BR >= 3 && B > 3 * W / 2);
    // With a lone rook, two other officers or a moderate Black surplus give 2, otherwise 4. For W
    // = 9 the limit is 45 / 2 = 22, so B = 21 gives 2 and B = 22 gives 4.
    if (bLoneRookStep && (WQ == 0 || IsCorneredBlackKingShielded(node)) && WR == 1 && WN + WB <= 2)
        return (WN + WB + WQ >= 2 || 5 * W / 2 > B) ? 2 : 4;
    // 4. Material surplus.
    if (B > 2 * W && O <= 3) return WQ >= 1 ? 2 : 3;
    // 5.-7.
    const int s = SumDLFUFigureValueNear(node, K);
    // Takes the value found near the king off Black's material. With B = 20, s = 6 and W = 14 the
    // rest is 14, no more than W, and only the tail decides. A zero sum does not qualify.
    bool bTail = s != 0 && B - s <= W;
    if (!bTail) {
        bool bStep7 = false;
        if (WR > 2) {
            bStep7 = true;
        } else if (WQ >= 1) {
            // A queen leads straight to the tail unless there are more than two rooks, a case the
            // branch before has already taken.
            bTail = true;
        } else if (WN + WB + (KingsApart(node) == 2 ? 1 : 0) < 3) {
            bStep7 = true;
        } else {
            // White has at least three attackers here, the king counting when two steps away. Only
            // a cornered king with a Black piece near, several guards or one guard that cannot be
            // intercepted goes on; otherwise the code is returned below.
            if (IsCorner(K)) {
                TSquareList guards;
                const int n = CollectBlackPieceGuardsOfBlackKingZone(node, guards);
                if (CountBlackPiecesNearBlackKing(node) != 0) {
                    bStep7 = true;
                } else if (n == 1) {
                    const int g = guards.m_squares[0];
                    // The approach square is passed on as the end of the guard's line, so a pawn
                    // block counts only on squares before it.
                    const std::uint8_t t = GetApproachSquare(node.m_board, g, K);
                    if (!CanWhiteInterceptGuard(node, g, t)) bStep7 = true;
                } else if (n >= 2) {
                    bStep7 = true;
                }
            }
            if (!bStep7) return WR > 1 ? 2 : 3;
        }
        if (bStep7 && WQ == 0 && P) return 2;
    }
    // 8. Tail.
    if (B >= 2 * W - 2) return 1;
    if (KingsApart(node) == 2 && CountWhiteKingFreeNeighbours(node) < 3) return 1;
    if (B >= 37) return 1;
    if (B == 35 || B == 36) {
        // The attackers are summed over the squares around the king, so a man attacking three of
        // them counts three times.
        int nSum = 0;
        std::uint8_t aList[kAttackerListCapacity];
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(K) + df, r = RankOf(K) + dr;
                if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
                nSum += ListWhiteAttackers(node, f, r, aList);
            }
        if (nSum <= 3) return 1;
    }
    if (WQ + WR == 0) return 1;
    // Past this line White has exactly one rook, no queen, and Black has at least one and a half
    // times White's material. The checks below therefore concern only that rook with its minor
    // pieces and pawns.
    if (3 * W / 2 > B || WQ + WR != 1 || WQ >= 1) return 0;
    if (1 + O + node.m_nWhitePawns <= 4) return 1;
    if (WR + WB + WN != 3) return 0;
    return CountWhiteUnitsInRangeOfBlackKing(node) <= 2 ? 1 : 0;
}

// Returns 0 when no case applies. Ending codes are moved clear of the low ones: 1, 2 and 3 become
// 3, 4 and 5, while 0x302 gains 512 and becomes 0x502.
std::uint16_t ChooseFindForcedMateParams(TChessboard& node, int W, int B, int F) {
    const int WQ = node.m_nWhiteQueens, WR = node.m_nWhiteRooks, WB = node.m_nWhiteBishops, WN = node.m_nWhiteKnights,
              WP = node.m_nWhitePawns;
    const int BQ = node.m_nBlackQueens, BR = node.m_nBlackRooks, BB = node.m_nBlackBishops, BN = node.m_nBlackKnights;
    const int K = node.BlackKingSquare();
    // 1. Ending patterns.
    if (const std::uint16_t E = DetectForcedMateEnding(node, W, B, F); E != 0)
        return std::uint16_t(E < 256 ? E + 2 : E + 512);
    // 2. Passive rooks.
    bool P = false;
    // P needs all the rooks passive, so the scan stops at the first active one. With a queen,
    // without rooks or with more than two, P stays false.
    if (WQ == 0 && (WR == 1 || WR == 2)) {
        P = true;
        for (int s = 0; s < 64 && P; ++s)
            if (node.m_board[s] == WHITE_ROOK) P = IsWhiteRookPassive(node, s);
    }
    const int nMen = MenOnBoard(node);
    // 3. Minor pieces against a king without flights.
    if (F == 0 && (WQ + WR == 0 || (P && B - SumDLFUFigureValueNear(node, K) >= W)) && WN + WB + (P ? 1 : 0) >= 3 && nMen >= 10)
        return std::uint16_t(ChooseMinorPieceForcedMateCode(node, W, AdjustBlackMaterialForPromotion(node, B), P) + 1);
    // 4. Queen patterns.
    if (WQ != 0) {
        TSquareList list;
        if (WR + WN + WP == 0 && BB != 0 && WB + WQ == 2 && B >= 3 * W / 2 && CollectBlackGuardsOfBlackKingZone(node, list) == 0 &&
            CountBlackPiecesNearBlackKing(node) == 0)
            return 3;
        if (BlackMenNextToKing(node) >= 5 && WR + WB + WQ + WN <= 3 && WR + WQ == 1 && !WhiteQueenHasSafeMove(node)) {
            TSquareList pieces;
            if (CollectBlackPieceGuardsOfBlackKingZone(node, pieces) >= 3) {
                // The region may cover much of the board, so it needs the larger list type. It is
                // filled only after the cheaper count of piece guards has passed.
                TSquareList64 region;
                CollectBlackKingRegion(node, K, region);
                if (region.m_count > 28) return 4;
            }
        }
        // The officers blocked in the Black king's area leave the free force; none is recorded
        // before the area men are collected.
        if (BQ + BR + BB + BN < 3) return 0;
        if (nMen <= 12) return 0;
        if (BlackMenInBox(node, 2) == 0 && WR + WN + WQ + WB <= 2) return 0;
        // Whole-number arithmetic sets the limit: B = 20 gives 80 / 3 = 26, so W may be at most
        // 25. With at most one flight left, more Black than White guards then decide.
        if (BlackMenNextToKing(node) >= 4 && W < 4 * B / 3) {
            TSquareList black;
            if (LiftedKingFlights(node) <= 1 &&
                CollectBlackGuardsOfBlackKingZone(node, black) > CollectWhiteGuardsOfBlackKingZone(node, nullptr))
                return 2;
        }
    }
    // 5. Adjusted material.
    const int N = AdjustBlackMaterialForPromotion(node, B);
    int M = AdjustWhiteMaterialForPromotion(node, W);
    // M is captured by reference, so a fallback taken later passes on the deductions made by then.
    // Without a White bishop it returns 0.
    auto fallback = [&]() -> std::uint16_t {
        return WB > 0 ? std::uint16_t(ChooseMinorPieceForcedMateCode(node, M, N, P) + 1) : 0;
    };
    // 6.
    if (IsCorner(K) ? M <= N : 4 * M / 3 <= N) return fallback();
    // 7. White's idle force.
    TSquareList pinned;
    CollectPinnedWhitePieces(node, pinned);
    // A pinned man keeps a value of 1: a pinned rook takes 4 off M and a pinned queen 8.
    for (std::uint8_t i = 0; i < pinned.m_count; ++i) M -= ValueOfMan(node.m_board[pinned.m_squares[i]]) - 1;
    bool bRookPassive = false;
    if (WQ == 0) {
        if (WR == 0) {
            // Without a queen, having no rook costs 2 and a single rook 1, with 2 more if that
            // rook is passive. Two or more rooks cost nothing.
            M -= 2;
        } else if (WR == 1) {
            M -= 1;
            for (int s = 0; s < 64; ++s)
                if (node.m_board[s] == WHITE_ROOK) bRookPassive = IsWhiteRookPassive(node, s);
            if (bRookPassive) M -= 2;
        }
        if (WR == 1 && bRookPassive && M <= N) return fallback();
    }
    // The comparison is repeated because the deductions may have lowered M: M = 15 gives 60 / 3 =
    // 20, so N = 20 falls back and N = 19 goes on.
    if (4 * M / 3 <= N) return fallback();
    // 8. Free Black force with checks.
    if (BQ >= 1 && BR >= 2 && BB >= 2 && BN >= 2) {
        if (node.IsWhiteInCheck() || CountLegalBlackChecksFlipped(node) >= 2) return fallback();
    }
    // 9.
    if (!node.IsWhiteInCheck() && CanBlackMateInTwoByChecksFlipped(node)) return fallback();
    // 10. Rook endings without a queen.
    if (F == 0 && WQ == 0 && WR <= 1) {
        // Both branches of this block end the search for a rook ending unless none of the
        // conditions for code 2 holds, in which case the queen step below returns 0 for want of a
        // queen.
        if (N < M) return 0;
        if (CountUnlockedWhitePawns(node) <= 2 || N >= 5 * M / 4 || BR + BQ > 1 || (BR + BQ == 1 && BN + BB >= 3) ||
            (WR == 1 && bRookPassive))
            return 2;
    }
    // 11. Queen attack.
    if (N <= M || WQ != 1) return 0;
    // White has exactly one queen at this point, so the scan finds a square for q when the count
    // matches the board.
    int q = -1;
    for (int s = 0; s < 64 && q < 0; ++s)
        if (node.m_board[s] == WHITE_QUEEN) q = s;
    std::uint8_t ucAttackers = 0;
    const bool bEnPrise = IsWhiteQueenEnPrise(node, &ucAttackers);
    // A queen two steps from the king without a move to a good square is a case even when not
    // attacked. Elsewhere only an attacked queen gives a code.
    if (KingDistance(q, K) == 2 && !WhitePieceHasSafeMove(node, q)) return bEnPrise ? 3 : 2;
    return bEnPrise ? 3 : 0;
}

// A narrower test for a Black king off the edge with at most three flights, while Black has at
// least White's material. More than two White officers that are not blocked in rule it out, as
// does a lone officer without a White pawn near the king.
bool IsVerifiedFindForcedMateCase(TChessboard& node, int W, int B, int F) {
    if (node.BlackKingEdgeDistance() == 0 || F > 3 || B < W) return false;
    const int O = Officers(node);
    if (O - CountBlockedInWhitePieces(node) > 2) return false;
    if (F > 1) {
        // Trapped bishops join this count with their test.
        int T = 0;
        for (int s = 0; s < 64; ++s) {
            const std::uint8_t c = node.m_board[s];
            if ((c == WHITE_ROOK && IsWhiteRookTrapped(node, s)) || (c == WHITE_KNIGHT && IsWhiteKnightTrapped(node, s))) ++T;
        }
        // The White king counts as a force within two steps. With two officers, one of them
        // trapped, close kings give 1 + 2 - 1 = 2 and pass, while distant kings give 1 and fail.
        if ((KingsApart(node) <= 2 ? 1 : 0) + O - T <= 1) return false;
    }
    return O > 1 || CountWhitePawnsNearBlackKing(node) != 0;
}

// The rook needs a Black officer beside it and exactly one safe square; having none gives false
// too. With three or more heavy pieces and none beside it, at most one of the others may still be
// mobile.
bool IsBlackRookHemmed(TChessboard& node, int s) {
    bool bOfficerNext = false, bHeavyNext = false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(s) + df, r = RankOf(s) + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const std::uint8_t c = node.m_board[SquareOf(f, r)];
            if (c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) bOfficerNext = true;
            if (c == BLACK_ROOK || c == BLACK_QUEEN) bHeavyNext = true;
        }
    if (!bOfficerNext || CountSafeSquaresOfBlackRook(node, s) != 1) return false;
    if (node.m_nBlackRooks + node.m_nBlackQueens < 3 || bHeavyNext) return true;
    int nFree = 0;
    for (int x = 0; x < 64; ++x) {
        // The rook under test has exactly one such square, so it does not count itself among the
        // mobile ones.
        if (node.m_board[x] == BLACK_ROOK && CountSafeSquaresOfBlackRook(node, x) > 1) ++nFree;
        if (node.m_board[x] == BLACK_QUEEN && CountSafeSquaresOfBlackMan(node, x) > 1) ++nFree;
    }
    return nFree <= 1;
}

// Queens are tried first, then rooks. A queen with exactly one safe square is vulnerable, unless a
// White queen stands beside it on a square that two or more Black men other than the king attack.
bool IsBlackMajorPieceVulnerable(TChessboard& node) {
    if (node.m_nBlackQueens + node.m_nBlackRooks == 0) return false;
    for (int s = 0; s < 64; ++s) {
        if (node.m_board[s] != BLACK_QUEEN || CountSafeSquaresOfBlackMan(node, s) != 1) continue;
        bool bNextToQueen = false, bTrue = false;
        for (int df = -1; df <= 1 && !bNextToQueen; ++df)
            for (int dr = -1; dr <= 1 && !bNextToQueen; ++dr) {
                const int f = FileOf(s) + df, r = RankOf(s) + dr;
                if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
                if (node.m_board[SquareOf(f, r)] != WHITE_QUEEN) continue;
                bNextToQueen = true;
                std::uint8_t aList[kAttackerListCapacity];
                // The scan stops at the first neighbouring White queen, and that one alone decides
                // for this Black queen.
                bTrue = ListBlackAttackersNoKing(node, f, r, aList) <= 1;
            }
        if (!bNextToQueen || bTrue) return true;
    }
    if (node.m_nBlackRooks > 0)
        for (int s = 0; s < 64; ++s)
            if (node.m_board[s] == BLACK_ROOK && IsBlackRookHemmed(node, s)) return true;
    return false;
}

}  // namespace tarnwick
