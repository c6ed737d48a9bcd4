#include "engine/ordering/white_scorer/white_scorer_endings.h"

#include <algorithm>
#include <array>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/ordering/white_scorer/candidate_scorer_helpers.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_runs.h"
#include "engine/ordering/white_scorer/white_scorer_terms.h"
#include "engine/search/node/node_mobility.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/trapped_men.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsBlackOfficer(std::uint8_t c) noexcept {
    return c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT;
}

}  // namespace

std::uint8_t FindRunawayBlackPawn(const TChessboard& node) noexcept {
    int nCandidate = -1;
    const int wk = node.WhiteKingSquare();
    for (int sq = 8; sq < 32; ++sq) {
        if (!IsBlackPawn(node.m_board[sq])) continue;
        const int f = sq & 7, r = sq >> 3;
        const std::uint8_t cStop = node.m_board[sq - 8];
        if (cStop == WHITE_QUEEN) return 255;
        if (IsWhiteMan(cStop)) continue;
        if (nCandidate >= 0 && r > (nCandidate >> 3)) return std::uint8_t(nCandidate);
        bool bWhitePawnInBox = false;
        for (int y = 0; y < r && !bWhitePawnInBox; ++y)
            for (int x = std::max(0, f - 1); x <= std::min(7, f + 1); ++x)
                if (node.m_board[x + 8 * y] == WHITE_PAWN) bWhitePawnInBox = true;
        if (!bWhitePawnInBox) {
            if (KingDistance(wk, sq) > r + 1) {
                if (IsAttackedByBlack(node, f, r - 1)) return 255;
                if (nCandidate < 0) nCandidate = sq;
            }
        } else if ((f > 0 && node.m_board[sq - 9] == WHITE_PAWN) || (f < 7 && node.m_board[sq - 7] == WHITE_PAWN)) {
            return 255;
        }
    }
    return nCandidate < 0 ? 255 : std::uint8_t(nCandidate);
}

bool HasUnstoppableSeventhRankPawn(const TChessboard& node) noexcept {
    const int bk = node.BlackKingSquare();
    for (int sq = 48; sq < 56; ++sq) {
        if (node.m_board[sq] != WHITE_PAWN || node.m_board[sq + 8] != EMPTY) continue;
        const int f = sq & 7, q = sq + 8;
        const int d = KingDistance(bk, q);
        if (d > 2) return true;
        if (d == 1) {
            if (!IsAttackedByWhite(node, f, 6)) continue;
            std::uint8_t aList[kAttackerListCapacity];
            const int n = ListWhiteAttackersPinMarked(node, f, 7, aList);
            if (n >= 2) return true;
            if (n == 1 && !(aList[0] & ATTACKER_PINNED)) {
                const int a = aList[0] & ATTACKER_SQUARE_MASK;
                if (IsAttackedByWhite(node, a & 7, a >> 3)) return true;
            }
            continue;
        }
        // d == 2
        if (KingDistance(bk, sq) == 1 && !IsAttackedByWhite(node, f, 6)) continue;
        if (f > 0 && bk == sq - 1 && !IsAttackedByWhite(node, f - 1, 6)) continue;
        if (f == 7) return true;
        const int nRight = sq + 1;
        if (bk != nRight || IsBlackPawn(node.m_board[nRight]) || IsAttackedByWhite(node, f + 1, 6)) return true;
    }
    return false;
}

int MeasureBlackKingRegionWidth(TChessboard& node) {
    TBlackKingRegion region;
    CollectBlackKingRegion(node, region);
    if (region.m_count == 0) return 0;
    std::array<bool, 8> abFiles{}, abRanks{};
    for (std::size_t i = 0; i < region.m_count; ++i) {
        abFiles[std::size_t(region.m_squares[i] & 7)] = true;
        abRanks[std::size_t(region.m_squares[i] >> 3)] = true;
    }
    return std::min(int(std::count(abFiles.begin(), abFiles.end(), true)), int(std::count(abRanks.begin(), abRanks.end(), true)));
}

std::uint8_t FindBlackTargetPiece(const TChessboard& node) noexcept {
    for (const std::uint8_t c : {BLACK_BISHOP, BLACK_KNIGHT, BLACK_ROOK, BLACK_QUEEN})
        for (int sq = 0; sq < 64; ++sq)
            if (node.m_board[sq] == c) return std::uint8_t(sq);
    return 255;
}

int CountBlackMenAroundSquare(const TChessboard& node, int nSq) noexcept {
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = (nSq & 7) + dx, y = (nSq >> 3) + dy;
            if ((dx != 0 || dy != 0) && x >= 0 && x < 8 && y >= 0 && y < 8 && IsBlackMan(node.m_board[x + 8 * y])) ++n;
        }
    return n;
}

bool HasBlackManNextToBlackKing(const TChessboard& node) noexcept {
    return CountBlackMenAroundSquare(node, node.BlackKingSquare()) != 0;
}

int ListTrappedWhiteOfficers(TChessboard& node, std::uint8_t* pSquares) {
    int n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        bool bTrapped = false;
        switch (node.m_board[sq]) {
        case WHITE_BISHOP: bTrapped = IsWhiteBishopTrapped(node, sq); break;
        case WHITE_ROOK: bTrapped = IsWhiteRookTrapped(node, sq); break;
        case WHITE_QUEEN: bTrapped = IsWhiteQueenTrapped(node, sq); break;
        case WHITE_KNIGHT: bTrapped = IsWhiteKnightTrapped(node, sq); break;
        default: break;
        }
        if (!bTrapped) continue;
        if (pSquares) pSquares[n] = std::uint8_t(sq);
        ++n;
    }
    return n;
}

int CountTrappedWhiteOfficers(TChessboard& node) { return ListTrappedWhiteOfficers(node, nullptr); }

bool CanWhiteWinLoneBlackOfficer(TChessboard& node, const TMove& move) {
    const int t = move.m_to & 63, from = move.m_from & 63;
    if (KingDistance(node.BlackKingSquare(), t) <= 2) return false;
    if (node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights != 1) return false;
    // A White man diagonally below t (other than the mover) keeps the square for White.
    if ((t & 7) > 0 && t >= 9 && IsWhiteMan(node.m_board[t - 9]) && t - 9 != from) return false;
    if ((t & 7) < 7 && t >= 7 && IsWhiteMan(node.m_board[t - 7]) && t - 7 != from) return false;
    int o = -1;
    for (int sq = 0; sq < 64 && o < 0; ++sq)
        if (IsBlackOfficer(node.m_board[sq])) o = sq;
    if (o < 0) return false;
    const int of = o & 7, orank = o >> 3;
    if (orank < 6 && node.m_nBlackPawns != 0)
        for (const int x : {of - 1, of + 1}) {
            if (x < 0 || x > 7 || !IsBlackPawn(node.m_board[x + 8 * (orank + 1)])) continue;
            if (!IsPinnedToBlackKing(node, x, orank + 1)) return false;
            // A pinned pawn may still take along its pin line.
            const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
            const int df = x - kf, dr = orank + 1 - kr, ef = of - kf, er = orank - kr;
            if (Sign(df) == Sign(ef) && Sign(dr) == Sign(er) && df * er == dr * ef) return false;
        }
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackersXray(node, of, orank, aList);
    int nDirect = 0;
    for (int i = 0; i < n; ++i) nDirect += (aList[i] & (ATTACKER_XRAY | ATTACKER_PINNED)) ? 0 : 1;
    const bool bNextToKing = KingDistance(node.BlackKingSquare(), o) == 1;
    for (int i = 0; i < n; ++i) {
        if (aList[i] & (ATTACKER_XRAY | ATTACKER_PINNED)) continue;
        const int a = aList[i] & ATTACKER_SQUARE_MASK;
        if (bNextToKing && (node.m_board[a] == WHITE_KING || nDirect == 1)) continue;
        // A pinned capturer is refused by the move maker.
        const TMove capture = MakeMove(a, o, node.m_board[a] == WHITE_PAWN && orank == 7 ? FIG_QUEEN : 0);
        TChessboard& after = PrepareChild(node);
        TMove made = capture;
        if (!MakeWhiteMove(after, made)) continue;
        std::uint8_t ucDefender = 0;
        if ((KingDistance(after.BlackKingSquare(), t) > 3 || FindWhiteAttacker(after, t & 7, t >> 3, &ucDefender)) &&
            !CanBlackAnswerOnSquare(after, t))
            return true;
    }
    return false;
}

bool DoesCheckDriveKingToEdge(TChessboard& child) {
    if (!child.IsBlackInCheck()) return false;
    const int bk = child.BlackKingSquare();
    const int c = child.m_cBlackKingCheck;
    if (c < 64) {
        // The single checker must stay: not beside the king unguarded, no other Black man takes it.
        if (KingDistance(c, bk) == 1 && !IsAttackedByWhite(child, c & 7, c >> 3)) return false;
        std::uint8_t ucEntry = 0;
        if (FindBlackAttackerNoKing(child, c & 7, c >> 3, &ucEntry)) return false;
    }
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(child, aReplies);
    const int nEdge = child.BlackKingEdgeDistance();
    for (int i = 0; i < n; ++i) {
        const int from = aReplies[i].m_from & 63, to = aReplies[i].m_to & 63;
        TChessboard& g = PrepareChild(child);
        TMove reply = aReplies[i];
        const std::int8_t r = MakeBlackMove(g, reply, 0);
        if (r == MAKE_REFUSED) continue;
        if (from != bk) return false;
        const int e = std::min(std::min(to & 7, 7 - (to & 7)), std::min(to >> 3, 7 - (to >> 3)));
        if (e < nEdge) continue;  // towards the edge: what White wants
        if (r == MAKE_HOPELESS) return false;
        // White keeps the attack going from there.
        if (!CanWhiteContinueAttack(g)) return false;
    }
    return true;
}

}  // namespace tarnwick
