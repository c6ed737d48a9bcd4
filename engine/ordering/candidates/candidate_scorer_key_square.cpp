/*
 * Weighs White's moves by their bearing on the thread's key square, working on scores where lower
 * goes first. PrepareKeySquareRoute must run before the rest: it fills one facts record for the
 * node, preferring the king's route and falling back to the deepening searches. The two Apply
 * rules then read that record for a single move and return a changed score, or the score untouched
 * while the record is inactive.
 */
#include "engine/ordering/candidates/candidate_scorer_key_square.h"

#include <algorithm>

#include "engine/ordering/heuristic_questions.h"
#include "engine/search/shortcuts/key_square_route.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/slider_pins.h"

namespace tarnwick {

namespace {

// Below this many plies the White king's route is not looked for.
constexpr int kRoutePlies = 23;


[[nodiscard]] bool SharesLine(int a, int b) noexcept {
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

// Every square strictly between a and b (on one line) is empty.
[[nodiscard]] bool IsFreeBetween(const TChessboard& b, int nA, int nB) noexcept {
    // The two squares must share a line, because the loop stops only on reaching nB. Neighbours
    // and equal squares have nothing between them and count as free.
    const int df = Sign(FileOf(nB) - FileOf(nA)), dr = Sign(RankOf(nB) - RankOf(nA));
    for (int f = FileOf(nA) + df, r = RankOf(nA) + dr; f != FileOf(nB) || r != RankOf(nB); f += df, r += dr)
        if (b.m_board[SquareOf(f, r)] != EMPTY) return false;
    return true;
}

[[nodiscard]] bool IsSliderKind(std::uint8_t c) noexcept {
    const int k = PieceKind(c);
    return k == FIG_BISHOP || k == FIG_ROOK || k == FIG_QUEEN;
}

}  // namespace

void PrepareKeySquareRoute(TChessboard& node, TKeySquareRouteFacts& facts) {
    facts = TKeySquareRouteFacts{};
    if (!node.m_pSearchData) return;
    const int nKey = ThreadState(node).m_cKeySquare;
    if (nKey < 0 || nKey >= 64 || node.m_nBlackRooks == 0) return;
    facts.m_bActive = true;
    facts.m_nKeySquare = nKey;
    const int nPlies = node.m_nMoves;
    if (nPlies >= kRoutePlies) {
        const int d = std::max(0, int(node.m_nBlackPawns) - int(node.m_nWhitePawns));
        // The bound shrinks by two for each surplus Black pawn: 23 plies with no surplus give (23
        // - 11) / 2 = 6, a surplus of two gives 2, and without a surplus the cap of 9 is reached
        // at 29 plies.
        const int m = std::clamp((nPlies - 4 * d - 11) / 2, 0, 9);
        facts.m_nRouteLength = SearchKeySquareRoute(node, facts.m_RouteMove, m);
    }
    if (facts.m_nRouteLength != 0) return;
    if (KeySquareDistance(node, nKey) > 0) {
        TMove a{}, b{};
        const std::uint16_t nA = FindKeySquareRouteA(node, a);
        const std::uint16_t nB = FindKeySquareRouteB(node, b);
        // B is taken when it found something at most two longer than A: against a 5 a 7 is still
        // taken, an 8 is not.
        if (nB != 0 && nB <= nA + 2) {
            facts.m_nAltLength = nB;
            facts.m_AltMove = b;
        } else {
            facts.m_nAltLength = nA;
            facts.m_AltMove = a;
        }
    } else {
        facts.m_nAltLength = FindKeySquareRouteC(node, facts.m_AltMove);
    }
}

int ApplyKeySquareQueenRule(TChessboard& node, TChessboard& child, const TMove& move, bool bGivesCheck,
                            int nKingReplies, int S, const TKeySquareRouteFacts& facts) {
    const int nFrom = move.m_from & 63, nTo = move.m_to & 63;
    if (!facts.m_bActive || node.m_board[nFrom] != WHITE_QUEEN) return S;
    const int nKey = facts.m_nKeySquare;
    const int nKing = node.BlackKingSquare();
    // For the check penalty below: with the king on e8 a check down the e-file counts, one along
    // the eighth rank does not, and a king in the corner is never penalised.
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    if (!bGivesCheck) {
        // Onto the key square, pinning a Black man there; a quiet queen move that lets Black check
        // its way out is worth much less.
        if (nTo == nKey && IsSliderKind(child.m_board[nKey]) && FindBlackManPinnedBySlider(child, nKey) != 0) S -= 5;
        // The penalty doubles the score but adds at least 3, so that low and negative scores are
        // hit too: 10 becomes 20, and 2 - 5 = -3 becomes 0.
        if (ReplyHasBlackEscapeByCheck(child)) S += std::max(S, 3);
    } else if (node.BlackKingEdgeDistance() == 0 && nKingReplies != 0 &&
               ((FileOf(nTo) == kf && kf != 0 && kf != 7) || (RankOf(nTo) == kr && kr != 0 && kr != 7))) {
        // A check along the edge king's own line that leaves it king moves drives it nowhere.
        S *= 4;
    }
    // Men in the way are ignored here. In sum a quiet move lowers the score by 1, a check from the
    // key square raises it by 1, and a check from one of its lines lowers it by 2 at four or more
    // king steps, by 3 when closer.
    if (nTo == nKey || SharesLine(nTo, nKey)) {
        S -= 1;
        if (bGivesCheck) {
            if (nTo == nKey) S += 2;
            else S -= KingDistance(nTo, nKing) >= 4 ? 1 : 2;
        }
    }
    // node is still the position before the move, so this is the man the queen would take. Taking
    // more than a pawn is exempt from the penalty for leaving the key square.
    const std::uint8_t ucCaptured = node.m_board[nTo];
    if (nFrom == nKey && (ucCaptured == EMPTY || PieceKind(ucCaptured) == FIG_PAWN) &&
        KingDistance(nTo, nKing) < KingDistance(nFrom, nKing) && !HasRouteViaKingDiagonal(node, nTo, nKey))
        S += 1;
    return std::max(S, 1);
}

int ApplyKeySquareRouteMoveRule(const TMove& move, int S, const TKeySquareRouteFacts& facts) noexcept {
    if (!facts.m_bActive) return S;
    // Integer division: 20 becomes 2, and 0 to 7 become 0. When a king's route exists the
    // deepening searches were not run, so m_AltMove is not consulted.
    if (facts.m_nRouteLength != 0) return IsSameMove(move, facts.m_RouteMove) ? S / 8 : S;
    if (facts.m_nAltLength != 0 && IsSameMove(move, facts.m_AltMove)) return S / 8;
    return S;
}

bool HasRouteViaKingDiagonal(const TChessboard& b, int s, int t) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int sf = FileOf(s), sr = RankOf(s);
    // c: the turning square on s's rank (bOnFile) or file, d steps beside the king's line.
    auto Turns = [&](int c) {
        if (c == s || c == t) return false;
        const int df = FileOf(t) - FileOf(c), dr = RankOf(t) - RankOf(c);
        // The diagonal test must come first, since IsFreeBetween needs squares on one line.
        return (df == dr || df == -dr) && IsFreeBetween(b, s, c) && IsFreeBetween(b, c, t);
    };
    if (sf == kf) {
        // Going d files aside on s's rank puts c on a diagonal with the king: king e8 and s e5
        // give d = 3 and the turning squares b5 and h5.
        const int d = sr > kr ? sr - kr : kr - sr;
        for (const int f : {kf - d, kf + d})
            if (d != 0 && f >= 0 && f < 8 && Turns(SquareOf(f, sr))) return true;
        return false;
    }
    if (sr == kr) {
        const int d = sf > kf ? sf - kf : kf - sf;
        for (const int r : {kr - d, kr + d})
            if (d != 0 && r >= 0 && r < 8 && Turns(SquareOf(sf, r))) return true;
        return false;
    }
    return false;
}

}  // namespace tarnwick
