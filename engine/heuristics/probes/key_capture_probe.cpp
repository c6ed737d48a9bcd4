/*
 * Builds a forced exchange step by step and gives up at the first condition that fails.
 * FindKeyMoveAfterSafeCheck picks the target from the mobile Black pieces, finds the single White
 * taker, plays the capture, then looks for the one White piece left hanging and plays the
 * recapture. The flight count of the Black king, taken before the capture, is the yardstick after
 * both moves. Heuristics are off from the first collection to the return, and the result points
 * into the node stack, so it must be read before that slot is reused.
 */
#include "engine/heuristics/probes/key_capture_probe.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "engine/patterns/black_line_escapes.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/safe_moves.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/node_mobility.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/trapped_men.h"

namespace tarnwick {

namespace {

[[nodiscard]] int LiftedFlights(TChessboard& b) {
    // With the king off the board, line pieces see through its square. For a king on e5 and a
    // White rook on e1, e6 counts as covered only once the king no longer blocks the file.
    const TTemporaryPieceRemoval lifted(b, b.BlackKingSquare());
    return CountBlackKingFlightSquares(b);
}

// The White king takes on nSq: it stands next to it and, lifted, Black does not cover the square.
[[nodiscard]] bool WhiteKingTakes(TChessboard& b, int nSq) {
    const int K = b.WhiteKingSquare();
    if (KingDistance(K, nSq) != 1) return false;
    // The king is lifted so that it does not shield the target from a Black line piece standing
    // behind it.
    const TTemporaryPieceRemoval lifted(b, K);
    return !IsAttackedByBlack(b, FileOf(nSq), RankOf(nSq));
}

// Heur and HeurParams of the node as they came, on every way out.
class THeuristicsOff {
public:
    // The member initialisers save both words before the body clears them. HeurParams is then
    // recomputed so that it matches the empty Heur.
    explicit THeuristicsOff(TChessboard& node) : m_node(node), m_uHeur(node.Heur), m_uParams(node.HeurParams) {
        node.Heur = 0;
        node.HeurParams = ComputeHeurParams(node);
    }
    ~THeuristicsOff() {
        m_node.Heur = m_uHeur;
        m_node.HeurParams = m_uParams;
    }
    // A copy would write the saved words back a second time at its own end of life, so copying is
    // ruled out.
    THeuristicsOff(const THeuristicsOff&) = delete;
    THeuristicsOff& operator=(const THeuristicsOff&) = delete;
    [[nodiscard]] std::uint32_t SavedHeur() const noexcept { return m_uHeur; }

private:
    TChessboard& m_node;
    std::uint32_t m_uHeur;
    std::uint32_t m_uParams;
};

template <class F>
void ForEachSquareOf(const TChessboard& b, std::uint8_t ucMan, F&& fn) {
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == ucMan) fn(s);
}

}  // namespace

// Geometry alone decides; men standing in between are ignored. With the king on g8, a pawn on f6
// qualifies (two ranks below, one file aside), and so does a bishop on d4 (3 files and 4 ranks
// away, a difference of 1).
bool IsWhiteManInBlackKingZone(const TChessboard& node, int nSq) noexcept {
    const std::uint8_t c = node.m_board[nSq];
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    switch (c) {
    case WHITE_PAWN: return r < kr && kr - r <= 2 && df <= 1;
    // The sum limit cuts off the corners of the 7 by 7 box: an offset of (3, 2) gives 5 and
    // passes, (3, 3) gives 6 and fails.
    case WHITE_KNIGHT: return std::max(df, dr) <= 3 && df + dr <= 5;
    case WHITE_KING: return std::max(df, dr) <= 2;
    default: break;
    }
    const bool bStraight = df <= 1 || dr <= 1;
    const bool bDiagonal = std::abs(df - dr) <= 1;
    if (c == WHITE_ROOK) return bStraight;
    if (c == WHITE_BISHOP) return bDiagonal;
    if (c == WHITE_QUEEN) return bStraight || bDiagonal;
    return false;
}

int CountBlackMaterialSafe(const TChessboard& node) noexcept {
    int n = node.m_nBlackPawns;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (c != BLACK_QUEEN && c != BLACK_ROOK && c != BLACK_BISHOP && c != BLACK_KNIGHT) continue;
        // A pinned piece adds nothing to the sum, while pawns come from the node's counter and are
        // not tested for pins.
        if (IsBlackManPinned(node, FileOf(s), RankOf(s))) continue;
        if (c == BLACK_KNIGHT && IsBlackKnightBlocked(node, FileOf(s), RankOf(s), false)) continue;
        n += PieceValue(c);
    }
    return n;
}

void CollectMobileBlackPieces(TChessboard& node, TSquareList64& out) {
    out.Clear();
    ForEachSquareOf(node, BLACK_QUEEN, [&](int s) {
        TSquareList squares{}, watchers{};
        if (!IsBlackQueenImmobile(node, FileOf(s), RankOf(s), squares, watchers)) out.Add(std::uint8_t(s));
    });
    // A kind is looked at only when the more valuable ones gave nothing, so the list never mixes
    // queens with rooks or either with minor pieces. Bishops and knights share the last step.
    if (out.m_count) return;
    ForEachSquareOf(node, BLACK_ROOK, [&](int s) {
        std::uint8_t ucSafe = 0;
        TSquareList watchers{};
        if (!IsBlackRookImmobile(node, FileOf(s), RankOf(s), &ucSafe, watchers)) out.Add(std::uint8_t(s));
    });
    if (out.m_count) return;
    ForEachSquareOf(node, BLACK_BISHOP, [&](int s) {
        std::uint8_t ucSafe = 0;
        TSquareList watchers{};
        if (!IsBlackBishopImmobile(node, FileOf(s), RankOf(s), &ucSafe, watchers, true)) out.Add(std::uint8_t(s));
    });
    ForEachSquareOf(node, BLACK_KNIGHT, [&](int s) {
        if (!IsBlackKnightBlocked(node, FileOf(s), RankOf(s), false)) out.Add(std::uint8_t(s));
    });
}

// Works in the same descending steps as CollectMobileBlackPieces, so the first entry can stand for
// the value level of the list.
void CollectUntrappedWhitePieces(TChessboard& node, TSquareList64& out) {
    out.Clear();
    ForEachSquareOf(node, WHITE_QUEEN, [&](int s) {
        if (!IsWhiteQueenTrapped(node, s)) out.Add(std::uint8_t(s));
    });
    if (out.m_count) return;
    ForEachSquareOf(node, WHITE_ROOK, [&](int s) {
        if (!IsWhiteRookTrapped(node, s)) out.Add(std::uint8_t(s));
    });
    if (out.m_count) return;
    ForEachSquareOf(node, WHITE_BISHOP, [&](int s) {
        if (!IsWhiteBishopTrapped(node, s)) out.Add(std::uint8_t(s));
    });
    ForEachSquareOf(node, WHITE_KNIGHT, [&](int s) {
        if (!IsWhiteKnightTrapped(node, s)) out.Add(std::uint8_t(s));
    });
}

TChessboard* FindKeyMoveAfterSafeCheck(TChessboard& node) {
    if (node.m_nMoves <= 1 || !node.m_pSearchData || BlackOfficers(node) == 0 || WhiteOfficers(node) == 0) return nullptr;
    if (HasSafeWhiteCheckNoRepetition(node, node.m_nRootMoves)) return nullptr;
    // Declared after the safe-check test, which therefore still runs under the node's own
    // heuristics. From here on each return restores them through the destructor.
    const THeuristicsOff off(node);

    TSquareList64 mobile{};
    CollectMobileBlackPieces(node, mobile);
    if (mobile.m_count != 1) return nullptr;
    const int a = mobile.m_squares[0];
    const int v = PieceValue(node.m_board[a]);
    // Pawns and the target itself are taken out of the sum, and what remains may not exceed the
    // target's value. If v were 5, a remainder of 5 would pass and 6 would end the probe.
    if (CountBlackMaterialSafe(node) - node.m_nBlackPawns - v > v) return nullptr;

    // The one White man that can take on a.
    const int af = FileOf(a), ar = RankOf(a);
    int nTakers = 0, t = -1;
    auto taker = [&](int s) {
        ++nTakers;
        t = s;
    };
    // When White is in check from a man other than the target, taking the target with an ordinary
    // man would not answer the check, so only the king remains as a taker.
    if (!node.IsWhiteInCheck() || node.m_cWhiteKingCheck == a) {
        std::uint8_t aList[32];
        const std::uint8_t n = ListWhiteAttackersNoKing(node, af, ar, aList);
        for (std::uint8_t i = 0; i < n; ++i) taker(aList[i] & 63);
        // The attacker list above leaves the king out, so it is tested separately and counts as a
        // taker like the others.
        if (WhiteKingTakes(node, a)) taker(node.WhiteKingSquare());
        const TMove& last = node.m_lastMove;
        if (node.m_board[a] == BLACK_PAWN && ar == 4 && last.m_to == a && last.m_from == a + 16)
            for (int df = -1; df <= 1; df += 2) {
                if (af + df < 0 || af + df > 7 || node.m_board[a + df] != WHITE_PAWN) continue;
                TMove ep = MakeMove(a + df, a + 8);
                if (!IsWhiteMoveExposingKing(node, &ep)) taker(a + df);
            }
    } else if (WhiteKingTakes(node, a)) {
        taker(node.WhiteKingSquare());
    }
    if (nTakers != 1) return nullptr;
    if (KingDistance(a, node.BlackKingSquare()) == 1 && LiftedFlights(node) == 0) return nullptr;
    const TSearchStatePlain& td = ThreadState(node);
    // Heur is zero at this point, so the key-figure bit must be read from the saved value. A
    // recorded key figure may not be the man that captures.
    if ((off.SavedHeur() & SH_KEYWHITEFIGURE) && td.m_cKeyFigureSquare == t) return nullptr;
    // Rank index 6 is the seventh rank, where a pawn's capture would promote; the move built below
    // names no promotion piece.
    if (node.m_board[t] == WHITE_PAWN && RankOf(t) == 6) return nullptr;
    TSquareList64 untrapped{};
    CollectUntrappedWhitePieces(node, untrapped);
    // White's best untrapped piece must be worth less than the target, and with none there is
    // nothing for Black to take back.
    if (untrapped.m_count == 0 || PieceValue(node.m_board[untrapped.m_squares[0]]) >= v) return nullptr;

    // White's capture.
    const int nFlights = LiftedFlights(node);
    const bool bEnPassant = node.m_board[a] == BLACK_PAWN && node.m_board[t] == WHITE_PAWN && RankOf(t) == ar && t != a;
    TChessboard& child = PrepareChild(node);
    TMove capture = MakeMove(t, bEnPassant ? a + 8 : a);
    if (MakeWhiteMove(child, capture) == 0) return nullptr;
    // The capture may not give the Black king more flights than it had before.
    if (LiftedFlights(child) > nFlights) return nullptr;
    const int nTo = capture.m_to;
    // The capturing man must not leave the Black king's zone if it stood in it. For the White king
    // the rule is to keep a distance of exactly 2 if it had that.
    if (node.m_board[t] != WHITE_KING) {
        if (IsWhiteManInBlackKingZone(node, t) && !IsWhiteManInBlackKingZone(child, nTo)) return nullptr;
    } else if (KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) == 2 &&
               KingDistance(child.WhiteKingSquare(), child.BlackKingSquare()) != 2) {
        return nullptr;
    }

    // Exactly one White piece of the most valuable untrapped kind hangs.
    TSquareList64 pieces{};
    CollectUntrappedWhitePieces(child, pieces);
    if (pieces.m_count == 0) return nullptr;
    int w = -1, x = -1;
    for (const std::uint8_t s : pieces) {
        std::uint8_t aList[32];
        const std::uint8_t n = ListBlackAttackers(child, FileOf(s), RankOf(s), aList);
        // The first Black man that can take without being retaken is kept. A pawn qualifies at
        // once, guarded or not; the king and the pieces need a square White does not cover.
        int nSafe = -1;
        for (std::uint8_t i = 0; i < n && nSafe < 0; ++i) {
            const int b = aList[i] & 63;
            const std::uint8_t c = child.m_board[b];
            if ((c & ~FIG_MARKED) == BLACK_PAWN) {
                nSafe = b;
            } else if (c == BLACK_KING) {
                const TTemporaryPieceRemoval lifted(child, b);
                if (!IsAttackedByWhiteScan(child, FileOf(s), RankOf(s))) nSafe = b;
            } else {
                // Lifting the attacker uncovers a White line piece behind it. With a White rook on
                // e8 and a Black rook on e5 attacking e4, the e8 rook guards e4 only once e5 is
                // empty.
                const TTemporaryPieceRemoval lifted(child, b);
                std::uint8_t ucEntry = 0;
                if (!FindWhiteAttacker(child, FileOf(s), RankOf(s), &ucEntry)) nSafe = b;
            }
        }
        if (nSafe < 0) continue;
        // A second hanging piece would give Black a choice, so the recapture would no longer be
        // forced.
        if (w >= 0) return nullptr;
        w = s;
        x = nSafe;
    }
    if (w < 0) return nullptr;

    // Black's recapture.
    TChessboard& grandchild = PrepareChild(child);
    // A pawn recapturing on White's first rank has to promote, and a queen is assumed.
    const bool bPromotes = (child.m_board[x] & ~FIG_MARKED) == BLACK_PAWN && RankOf(w) == 0;
    TMove recapture = MakeMove(x, w, bPromotes ? FIG_QUEEN : 0);
    if (MakeBlackMove(grandchild, recapture, 0) == MAKE_REFUSED) return nullptr;
    // Compared with the count from before White's capture, not with the one after it.
    if (LiftedFlights(grandchild) > nFlights) return nullptr;
    return &grandchild;
}

std::uint8_t CountKeyMoveKingFlights(TChessboard& node) {
    TChessboard* p = FindKeyMoveAfterSafeCheck(node);
    // A king has at most 8 neighbouring squares, so 255 cannot be mistaken for a real count.
    return p ? std::uint8_t(LiftedFlights(*p)) : std::uint8_t(255);
}

}  // namespace tarnwick
