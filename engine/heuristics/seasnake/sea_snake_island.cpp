/*
 * Works out where the White king can walk in a sea-snake position and from which square it gets at
 * the shuttling piece. The island builder completes the pair of pendulum squares, asks three
 * finders in turn for an approach square, orders the pair around it, then builds the map and the
 * route from the turn-back square. Results travel in the record, where 255 in the first square
 * means the pattern was given up. Trial positions are set up on the caller's node and undone
 * afterwards.
 */
#include "engine/heuristics/seasnake/sea_snake_island.h"

#include <array>
#include <map>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/board_queries.h"
#include "core/make_move.h"
#include "core/node_restore.h"
#include "core/predicates.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/search/shortcuts/all_replies_mated.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/man_route_search.h"
#include "engine/state/search_thread_data.h"
#include "platform/threads.h"

namespace tarnwick {

namespace {

// Pawns start from rank index 1, so squares below index 2 cannot be pushed onto. For square 28 a
// pawn on 20 will do, or one on 12 with 20 empty for the double step.
[[nodiscard]] bool IsWhitePawnPushOnto(const TChessboard& node, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (node.m_board[nSq] != EMPTY || r < 2) return false;
    if (node.m_board[SquareOf(f, r - 1)] == WHITE_PAWN) return true;
    return r == 3 && node.m_board[SquareOf(f, 2)] == EMPTY && node.m_board[SquareOf(f, 1)] == WHITE_PAWN;
}

// The White men that can get to the square: those attacking it and the pawns that push onto it.
int CountWhiteMenReaching(const TChessboard& node, int nSq, const TSquareList& guards) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListWhiteAttackers(node, FileOf(nSq), RankOf(nSq), aList);
    int nCount = 0;
    for (std::uint8_t i = 0; i < n; ++i)
        if (!guards.Contains(aList[i] & ATTACKER_SQUARE_MASK)) ++nCount;
    if (IsWhitePawnPushOnto(node, nSq)) {
        // The push test has passed, so a pawn that is not on nSq - 8 has to be on nSq - 16.
        const int p = node.m_board[nSq - 8] == WHITE_PAWN ? nSq - 8 : nSq - 16;
        if (!guards.Contains(std::uint8_t(p))) ++nCount;
    }
    return nCount;
}

[[nodiscard]] bool IsSquareOpenForKing(TChessboard& node, int s, const TSeaSnakeState& record) {
    if (IsAttackedByBlack(node, FileOf(s), RankOf(s))) return false;
    TSquareList steps;
    return CanWhiteKingReachSquare(node, FileOf(s), RankOf(s), record, &steps, nullptr);
}

[[nodiscard]] bool HasKingRoute(TChessboard& node, int nTo, const std::array<std::uint8_t, 64>& aMap) {
    if (node.WhiteKingSquare() == nTo) return true;
    std::uint8_t aPath[kRoutePathCapacity];
    return FindPieceRouteInSearch(node, node.m_cWhiteKingFile, node.m_cWhiteKingRank, FileOf(nTo), RankOf(nTo),
                                  aMap.data(), aPath) != ROUTE_NONE;
}

// Every Black reply is held with the White king on nSq (White to move: after a pass).
[[nodiscard]] bool IsKingSquareHeld(TChessboard& node, int nSq, const TSeaSnakeState& record) {
    // The reply test wants Black to move. With White to move a pass hands over the turn; a king in
    // check cannot pass, so the square then counts as not held.
    if (!node.WhiteToMove()) return AreBlackRepliesHeldWithKingOn(node, FileOf(nSq), RankOf(nSq), record, nullptr);
    if (node.IsWhiteInCheck()) return false;
    TChessboard& pass = PrepareChild(node);
    (void)MakeWhitePass(pass);
    return AreBlackRepliesHeldWithKingOn(pass, FileOf(nSq), RankOf(nSq), record, nullptr);
}

}  // namespace

// Walks outwards from the piece along its lines and returns the first square that is neither a
// mating capture nor covered by a White pawn, and that either no White man outside the guards
// reaches or another Black man defends. Rook lines come before bishop lines. 255 means no such
// square.
std::uint8_t ChoosePendulumSquare(const TChessboard& node, int nPiece, const TSquareList& guards,
                                  const TSquareList& mateByCapture) {
    const std::uint8_t c = node.m_board[nPiece];
    if (!IsBlackMan(c)) return 255;
    static constexpr int kRookDirs[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    static constexpr int kBishopDirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    auto Scan = [&](const int (&dirs)[4][2]) -> std::uint8_t {
        for (const auto& d : dirs)
            for (int x = FileOf(nPiece) + d[0], y = RankOf(nPiece) + d[1]; IsFileRankOnBoard(x, y); x += d[0], y += d[1]) {
                const int s = SquareOf(x, y);
                const std::uint8_t on = node.m_board[s];
                if (IsBlackMan(on)) break;
                // A White man on the line can be taken, so its square is still tested before the
                // walk ends; a Black man ends it one square earlier.
                const bool bLast = on != EMPTY;
                if (!mateByCapture.Contains(std::uint8_t(s)) && !IsSquareAttackedByWhitePawn(node, x, y)) {
                    std::uint8_t aList[kAttackerListCapacity];
                    const std::uint8_t nDef = ListBlackAttackers(node, x, y, aList);
                    // The list can hold the piece itself, which looks along this line. One
                    // defender therefore counts just when it stands elsewhere, while two must
                    // include another man.
                    const bool bDefended =
                        nDef >= 2 || (nDef == 1 && (aList[0] & ATTACKER_SQUARE_MASK) != nPiece);
                    if (CountWhiteMenReaching(node, s, guards) == 0 || bDefended) return std::uint8_t(s);
                }
                if (bLast) break;
            }
        return 255;
    };
    if (PieceKind(c) & FIG_ROOK)
        if (const std::uint8_t s = Scan(kRookDirs); s != 255) return s;
    if ((PieceKind(c) & FIG_BISHOP) && PieceKind(c) != FIG_KNIGHT)
        if (const std::uint8_t s = Scan(kBishopDirs); s != 255) return s;
    return 255;
}

std::uint8_t FindApproachSquare(TChessboard& node, int nP2, int nP1, const TSeaSnakeState& record) {
    if (nP2 > 63 || nP1 > 63) return 255;
    std::array<std::uint8_t, 64> aMap{};
    for (int s = 0; s < 64; ++s)
        if (s != nP2 && s != nP1 && IsSquareOpenForKing(node, s, record)) aMap[std::size_t(s)] = 1;
    const int nPiece = node.m_board[nP2] == record.m_ManCode ? nP2 : (node.m_board[nP1] == record.m_ManCode ? nP1 : -1);
    const int nKing = node.WhiteKingSquare();
    std::uint8_t nResult = 255;
    for (const int p : {nP2, nP1}) {
        for (int x = FileOf(p) - 1; x <= FileOf(p) + 1; ++x)
            for (int y = RankOf(p) - 1; y <= RankOf(p) + 1; ++y) {
                if (!IsFileRankOnBoard(x, y)) continue;
                const int n = SquareOf(x, y);
                if (n == p) continue;
                const std::uint8_t on = node.m_board[n];
                if (IsWhiteMan(on) && on != WHITE_KING) continue;
                if (IsAttackedByBlack(node, x, y)) {
                    // The attack may come from the shuttling piece alone. It is moved to its other
                    // square and the test repeated: if the attack is gone, the king can step in
                    // while the piece is over there.
                    if (nPiece < 0) continue;
                    const int nOtherSquare = nPiece == nP2 ? nP1 : nP2;
                    if (n == nOtherSquare || node.m_board[nOtherSquare] != EMPTY) continue;
                    const TTemporaryPieceMove swing(node, nPiece, nOtherSquare);
                    if (IsAttackedByBlack(node, x, y)) continue;
                    // A square found held stays marked in aMap, so neighbours tried later may be
                    // reached through it.
                    if (on == EMPTY || on == WHITE_KING || IsBlackPawn(on))
                        aMap[std::size_t(n)] = IsKingSquareHeld(node, n, record) ? 1 : 0;
                }
                bool bOpenNeighbour = false;
                for (int a = x - 1; a <= x + 1 && !bOpenNeighbour; ++a)
                    for (int b = y - 1; b <= y + 1; ++b)
                        if ((a != x || b != y) && IsFileRankOnBoard(a, b) && aMap[std::size_t(SquareOf(a, b))]) {
                            bOpenNeighbour = true;
                            break;
                        }
                if (!bOpenNeighbour) continue;
                // n is opened in a copy: it is allowed as the end of this walk without becoming a
                // square that other walks may cross.
                std::array<std::uint8_t, 64> aRouteMap = aMap;
                aRouteMap[std::size_t(n)] = 1;
                if (!HasKingRoute(node, n, aRouteMap)) continue;
                bool bDefended = false;
                {
                    // The man on nP2 is lifted so that it neither defends nP1 nor hides a defender
                    // behind it. The restore object puts the board and the piece counts back at
                    // the end of the block.
                    const TNodeRestore restore(node);
                    if (node.m_board[nP2] != EMPTY) {
                        node.UncountPiece(nP2, node.m_board[nP2]);
                        node.m_board[nP2] = EMPTY;
                    }
                    std::uint8_t aList[kAttackerListCapacity];
                    const std::uint8_t nDef = ListBlackAttackers(node, FileOf(p), RankOf(p), aList);
                    // A defender on n itself does not matter, since the king would have taken it
                    // by standing there.
                    for (std::uint8_t i = 0; i < nDef; ++i)
                        if ((aList[i] & ATTACKER_SQUARE_MASK) != n) bDefended = true;
                }
                if (bDefended) continue;
                // Only a strictly nearer square replaces the result, so on equal distance the
                // first one found stays, and those around nP2 are tried before those around nP1.
                if (nResult == 255 || KingDistance(n, nKing) < KingDistance(nResult, nKing)) nResult = std::uint8_t(n);
            }
    }
    if (nResult != 255) return nResult;
    // Fallback: a Black man beside the Black king that White attacks, reached from around it.
    if (nPiece >= 0 && PieceKind(node.m_board[nPiece]) == FIG_KNIGHT) return 255;
    for (const int p : {nP2, nP1})
        for (int x = FileOf(p) - 1; x <= FileOf(p) + 1; ++x)
            for (int y = RankOf(p) - 1; y <= RankOf(p) + 1; ++y) {
                if (!IsFileRankOnBoard(x, y) || SquareOf(x, y) == p) continue;
                const int m = SquareOf(x, y);
                if (!IsBlackMan(node.m_board[m]) || node.m_board[m] == BLACK_KING) continue;
                if (KingDistance(m, node.BlackKingSquare()) != 1 || !IsAttackedByWhite(node, x, y)) continue;
                for (int a = x - 1; a <= x + 1; ++a)
                    for (int b = y - 1; b <= y + 1; ++b) {
                        if ((a == x && b == y) || !IsFileRankOnBoard(a, b)) continue;
                        const int s = SquareOf(a, b);
                        if (node.m_board[s] != EMPTY && node.m_board[s] != WHITE_KING) continue;
                        if (IsAttackedByBlack(node, a, b)) continue;
                        // The first square that passes is returned without comparing distances; a
                        // king already on it needs neither the map nor a route.
                        if (s == nKing) return std::uint8_t(s);
                        std::array<std::uint8_t, 64> aRouteMap = aMap;
                        if (aRouteMap[std::size_t(s)] && HasKingRoute(node, s, aRouteMap)) return std::uint8_t(s);
                    }
            }
    return 255;
}

// With no flight square for the Black king, looks beside it for a Black man that has no real guard
// and exactly one White attacker, x-rays included and the king left out. The first square next to
// that man that holds no White man and is not attacked by Black is returned. The pendulum squares
// are not read, so this finder can answer while the second is still unset.
std::uint8_t FindApproachSquareNextToBlackMan(TChessboard& node) {
    {
        const TNodeRestore restore(node);
        node.m_board[node.WhiteKingSquare()] = EMPTY;
        node.m_board[node.BlackKingSquare()] = EMPTY;
        if (CountBlackKingFlightSquares(node) != 0) return 255;
    }
    const int k = node.BlackKingSquare();
    for (int x = FileOf(k) - 1; x <= FileOf(k) + 1; ++x)
        for (int y = RankOf(k) - 1; y <= RankOf(k) + 1; ++y) {
            if (!IsFileRankOnBoard(x, y) || SquareOf(x, y) == k) continue;
            const int s = SquareOf(x, y);
            if (!IsBlackMan(node.m_board[s])) continue;
            std::uint8_t e = 0;
            bool bConsidered = !FindBlackAttackerNoKing(node, x, y, &e);
            if (!bConsidered && y < 7) {
                // A defending pawn that is loose, blocked and has nothing to take is no real guard.
                for (const int df : {-1, 1}) {
                    // A Black pawn guards from one rank higher: for a man on 46 the pawns looked
                    // at stand on 53 and 55.
                    const int pf = x + df;
                    if (pf < 0 || pf > 7 || !IsBlackPawn(node.m_board[SquareOf(pf, y + 1)])) continue;
                    const int p = SquareOf(pf, y + 1);
                    std::uint8_t e2 = 0;
                    bool bTakes = false;
                    for (const int dd : {-1, 1})
                        if (pf + dd >= 0 && pf + dd < 8 && IsWhiteMan(node.m_board[SquareOf(pf + dd, y)])) bTakes = true;
                    bConsidered = !FindBlackAttackerNoKingPinMarked(node, pf, y + 1, &e2) &&
                                  node.m_board[p - 8] != EMPTY && !bTakes;
                    break;
                }
            }
            if (!bConsidered) continue;
            std::uint8_t aList[kAttackerListCapacity];
            if (ListWhiteAttackersNoKingXray(node, x, y, aList) != 1) continue;
            for (int a = x - 1; a <= x + 1; ++a)
                for (int b = y - 1; b <= y + 1; ++b) {
                    if ((a == x && b == y) || !IsFileRankOnBoard(a, b)) continue;
                    if (IsWhiteMan(node.m_board[SquareOf(a, b)]) || IsAttackedByBlack(node, a, b)) continue;
                    return std::uint8_t(SquareOf(a, b));
                }
        }
    return 255;
}

namespace {

// Black attacks the square once the White king has left its own square.
[[nodiscard]] bool IsAttackedWithWhiteKingLifted(TChessboard& node, int nSq) noexcept {
    // The king shades the squares behind it from a line piece. With the king on 28 and a Black
    // rook on 60, square 20 looks free until the king is lifted, yet stepping back to it would
    // still be check.
    const int k = node.WhiteKingSquare();
    const std::uint8_t uc = node.m_board[k];
    node.m_board[k] = EMPTY;
    const bool b = IsAttackedByBlack(node, nSq & 7, nSq >> 3);
    node.m_board[k] = uc;
    return b;
}

// The White king next to nSq may take there.
[[nodiscard]] bool CanWhiteKingTakeOn(TChessboard& node, int nSq) noexcept {
    return KingDistance(node.WhiteKingSquare(), nSq) == 1 && !IsAttackedWithWhiteKingLifted(node, nSq);
}

// The squares from which the White king supports the move so that every Black reply is mated
// within two: empty, not the move's target, not between its two squares, not attacked by Black.
void CollectMatingKingSquares(TChessboard& node, TSquareList64& list, const TMove& move) {
    if (node.IsBlackInCheck() || !node.m_pSearchData) return;
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    // The mate tests run with this flag off, and the parameters are computed again to match; both
    // are put back after the loop.
    node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    node.HeurParams = ComputeHeurParams(node);
    const int k = node.WhiteKingSquare();
    // For a move from 0 to 56 the squares 8 to 48 stay out, since a king there would block the
    // move it is meant to support, and so does 56, where the moving man lands.
    for (int s = 0; s < 64; ++s) {
        // The king's own square counts as empty: the king is lifted from it.
        if ((s != k && node.m_board[s] != EMPTY) || s == move.m_to || IsSquareBetween(s, move.m_from, move.m_to))
            continue;
        if (IsAttackedWithWhiteKingLifted(node, s)) continue;
        const auto Try = [&] {
            TChessboard& child = PrepareChild(node);
            TMove m = move;
            if (MakeWhiteMove(child, m) != 0 && AllRepliesMateInTwo(child)) list.Add(std::uint8_t(s));
        };
        if (s == k) {
            Try();
        } else {
            const TTemporaryPieceMove king(node, k, s);
            Try();
        }
    }
    node.Heur = uHeur;
    node.HeurParams = uParams;
}

// The king squares of the first White man (not the king) whose capture on nSq the king can make
// decisive.
void CollectCaptureSupportSquares(TChessboard& node, int nSq, TSquareList64& list) {
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListWhiteAttackersNoKing(node, nSq & 7, nSq >> 3, aList);
    // The loop ends with the first man that yields squares, so the whole list belongs to one
    // capture. The list has to be empty on entry, or no man is tried.
    for (std::uint8_t i = 0; i < n && list.m_count == 0; ++i) {
        if (aList[i] >= 64) continue;
        CollectMatingKingSquares(node, list, TMove{aList[i], std::uint8_t(nSq), 0, 0});
    }
}

}  // namespace

// Tries king squares from which a White capture on a pendulum square leaves each Black reply mated
// within two. The piece is placed on the first square and, if that yields nothing, on the second.
// The king square nearest the White king is returned, or 255.
std::uint8_t FindApproachSquareByCapture(TChessboard& node, const TSeaSnakeState& record) {
    const int nP2 = record.m_FirstSquare, nP1 = record.m_SecondSquare;
    if (nP2 > 63 || nP1 > 63) return 255;
    const int nPiece = node.m_board[nP2] == record.m_ManCode ? nP2 : node.m_board[nP1] == record.m_ManCode ? nP1 : -1;
    if (nPiece < 0) return 255;
    // 1. Something has to be able to take on the first square, unless the man on the second can be
    // taken at once.
    std::uint8_t ucEntry = 0;
    // A check from a man not on nP1 is not met by another White man taking on a pendulum square,
    // so under such a check only the king's own capture is accepted, here and for nP1 below.
    const bool bCheckElsewhere = node.IsWhiteInCheck() && node.m_cWhiteKingCheck != nP1;
    const bool bTakeP2 = CanWhiteKingTakeOn(node, nP2) ||
                         (!bCheckElsewhere && IsBlackMan(node.m_board[nP2]) && FindWhiteAttackerNoKing(node, nP2 & 7, nP2 >> 3, &ucEntry));
    if (!bTakeP2) {
        const bool bKing = CanWhiteKingTakeOn(node, nP1);
        if (bCheckElsewhere ? !bKing : !(bKing || FindWhiteAttackerNoKing(node, nP1 & 7, nP1 >> 3, &ucEntry)))
            return 255;
    }
    // 2. and 3. The piece on the second square, then on the first.
    TSquareList64 list;
    for (const int nOn : {nP2, nP1}) {
        if (list.m_count > 0) break;
        if (nOn != nPiece && node.m_board[nOn] != EMPTY) continue;
        const TTemporaryPieceMove place(node, nPiece, nOn);
        CollectCaptureSupportSquares(node, nOn, list);
    }
    if (list.m_count == 0) return 255;
    return PickNearestSquare(list, node.WhiteKingSquare());
}

// The steps depend on each other: the approach square is sought with both pendulum squares, their
// final order needs the approach square, and the map is built from the finished record. On failure
// the first square becomes 255 and the map comes back with route length 0 and the blocked pawns
// filled in.
TIslandMap BuildSeaSnakeIsland(TChessboard& node, TSeaSnakeState& record, const TSquareList& guards,
                               const TSquareList& blockedPawns, const TSquareList& mateByCapture, TAnalysisCache* pCache,
                               std::map<std::uint8_t, TSquareList>* pRoutes, TIslandReplyTest eTest) {
    auto CopyBlocked = [&](TIslandMap& map) {
        map.MarkedCount = 0;
        for (const std::uint8_t s : blockedPawns)
            if (map.MarkedCount < map.MarkedSquares.size()) map.MarkedSquares[map.MarkedCount++] = s;
    };
    TIslandMap map;
    map.RouteLength = 0;
    CopyBlocked(map);
    // The swaps below change what the first square means, and the guard test still has to
    // recognise the square given at entry.
    const std::uint8_t nEntryFirst = record.m_FirstSquare;
    // If no square passes, the second stays unset and the two finders that need the pair answer
    // 255 at once; the one looking beside the Black king can still succeed.
    if (record.m_SecondSquare > 63)
        record.m_SecondSquare = ChoosePendulumSquare(node, record.m_FirstSquare, guards, mateByCapture);
    std::uint8_t nApproach = FindApproachSquare(node, record.m_FirstSquare, record.m_SecondSquare, record);
    if (nApproach == 255) nApproach = FindApproachSquareNextToBlackMan(node);
    if (nApproach == 255) nApproach = FindApproachSquareByCapture(node, record);
    if (nApproach == 255) {
        record.m_FirstSquare = 255;
        return map;
    }
    record.m_TargetSquare = nApproach;
    // The pendulum square beside the approach square goes second, where the loop below tests it.
    // With the approach on 18 and the first square on 27 the distance is 1, so the two are
    // exchanged.
    if (KingDistance(nApproach, record.m_FirstSquare) < 2) std::swap(record.m_FirstSquare, record.m_SecondSquare);
    // There is one try for each order of the pair. A second square that does not touch the
    // approach square passes untested; one that touches it and is guarded leads to an exchange,
    // and failing again gives the pattern up.
    for (int nTry = 0; nTry < 2; ++nTry) {
        bool bPass = true;
        if (record.m_SecondSquare < 64 && KingDistance(nApproach, record.m_SecondSquare) == 1) {
            std::uint8_t aList[kAttackerListCapacity];
            const std::uint8_t n =
                ListBlackAttackersXray(node, FileOf(record.m_SecondSquare), RankOf(record.m_SecondSquare), aList);
            int nLeft = 0;
            int nOne = -1;
            for (std::uint8_t i = 0; i < n; ++i)
                if ((aList[i] & ATTACKER_SQUARE_MASK) != nApproach) {
                    ++nLeft;
                    nOne = aList[i] & ATTACKER_SQUARE_MASK;
                }
            // At most one defender may remain, and it has to stand on the first square as given at
            // entry: none passes, one elsewhere or two do not.
            bPass = nLeft < 2 && (nLeft == 0 || nOne == nEntryFirst);
        }
        if (bPass) break;
        if (nTry == 1) {
            record.m_FirstSquare = 255;
            return map;
        }
        std::swap(record.m_FirstSquare, record.m_SecondSquare);
    }
    std::map<std::uint8_t, TSquareList> opened;
    map = BuildIslandMap(node, record, opened, pCache, [] { return platform::GetTickCount64(); }, eTest);
    // The build has replaced the whole map, so the pawn list written earlier has to be filled in
    // again.
    CopyBlocked(map);
    if (pRoutes) *pRoutes = opened;
    if (record.m_IslandStep < 64 && record.m_TargetSquare < 64) {
        std::array<std::uint8_t, 64> aOpen{};
        for (int s = 0; s < 64; ++s) aOpen[std::size_t(s)] = map.Squares[std::size_t(s)] >= ISLAND_OPEN ? 1 : 0;
        // The target is opened by hand: it may be attacked while the piece stands on one of its
        // squares and so not be marked open in the map.
        aOpen[record.m_TargetSquare] = 1;
        // The route from the turn-back square keeps to the king steps the island build remembered.
        TRouteStepCache routes;
        routes.m_mapSteps = opened;
        std::uint8_t aPath[kRoutePathCapacity];
        const std::uint8_t n = FindPieceRouteInSearch(node, FileOf(record.m_IslandStep), RankOf(record.m_IslandStep),
                                                      FileOf(record.m_TargetSquare), RankOf(record.m_TargetSquare),
                                                      aOpen.data(), aPath, &routes);
        if (n == ROUTE_NONE) {
            // -1 says the target cannot be reached from the turn-back square, which keeps it apart
            // from 0, where no route was asked for.
            map.RouteLength = -1;
        } else {
            for (int i = 0; i < n; ++i) map.Route[std::size_t(i)] = aPath[i];
            map.RouteLength = std::int8_t(n);
        }
    }
    return map;
}

}  // namespace tarnwick
