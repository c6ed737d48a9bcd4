/*
 * Checks whether White's men have a job, apart from those exempted, and rejects the position at
 * the first one that has none. PlanSeaSnakeMen drives this: it looks for a pinned Black rook that
 * shuts the White king out, then asks of each man whether it alone covers squares of the frozen
 * Black men, and only for a piece without such a duty tries the bishop plan around that rook.
 * Several helpers lift and place men on the board they are given, so each change has to be undone
 * before the next test.
 */
#include "engine/heuristics/seasnake/sea_snake_plan.h"

#include <algorithm>
#include <array>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "engine/patterns/hemmed_in.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/node_restore.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/search/node/man_route_search.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {


// Takes the man on nSq off the board with its counters; returns its code.
std::uint8_t LiftMan(TChessboard& node, int nSq) noexcept {
    const std::uint8_t c = node.m_board[nSq];
    if (c != EMPTY) node.UncountPiece(nSq, c);
    node.m_board[nSq] = EMPTY;
    return c;
}

[[nodiscard]] bool HasKingRoute(TChessboard& node, int nTo, const std::array<std::uint8_t, 64>& aMap) {
    std::uint8_t aPath[kRoutePathCapacity];
    return FindPieceRouteInSearch(node, node.m_cWhiteKingFile, node.m_cWhiteKingRank, FileOf(nTo), RankOf(nTo),
                                  aMap.data(), aPath) != ROUTE_NONE;
}

[[nodiscard]] bool LiftedBlackKingHasFlight(TChessboard& node) noexcept {
    const int k = node.BlackKingSquare();
    // Off the board, the king no longer shields the squares behind it: with a White rook on e1 and
    // the king on e5, e6 counts as covered too. The direct write to m_board leaves the man
    // counters alone.
    node.m_board[k] = EMPTY;
    const bool b = CountBlackKingFlightSquares(node) > 0;
    node.m_board[k] = BLACK_KING;
    return b;
}

// Where the shuttling piece stands and its other square; false without the piece.
bool LocatePiece(const TChessboard& node, const TSeaSnakeState& record, int& nPiece, int& nOther) noexcept {
    if (record.m_FirstSquare > 63 || record.m_SecondSquare > 63) return false;
    const std::uint8_t s = FindSeaSnakePieceSquare(node, record);
    if (s > 63) return false;
    nPiece = s;
    nOther = s == record.m_FirstSquare ? record.m_SecondSquare : record.m_FirstSquare;
    return true;
}

}  // namespace

std::uint8_t FindWhiteBishopOrQueenOnRay(const TChessboard& node, int f, int r, int df, int dr) noexcept {
    for (int x = f + df, y = r + dr; IsFileRankOnBoard(x, y); x += df, y += dr) {
        const std::uint8_t c = node.m_board[SquareOf(x, y)];
        if (c == EMPTY) continue;
        // The first man met ends the scan, so a bishop or queen behind another man gives 255.
        return (c & 0x44) == 0x44 ? std::uint8_t(SquareOf(x, y)) : std::uint8_t(255);
    }
    return 255;
}

bool DoesRookBlockKingRoute(TChessboard& node, int nRook, int nPiece, int nOther) {
    const TNodeRestore restore(node);
    std::array<std::uint8_t, 64> aMap{};
    auto Open = [&](int s) -> bool {
        if (IsWhiteMan(node.m_board[s])) return false;
        if (nOther == 0) return !IsAttackedByBlack(node, FileOf(s), RankOf(s));
        // The piece is lifted so that its present attacks do not close squares; they are judged
        // from both of its squares below. It has to be back before Open returns, since the next
        // call lifts it again.
        const std::uint8_t c = LiftMan(node, nPiece);
        bool bOpen = !IsAttackedByBlack(node, FileOf(s), RankOf(s));
        if (bOpen && s != nPiece && s != nOther) {
            node.m_board[nPiece] = c;
            const bool bFromHere = PieceAttacksSquare(node, s, nPiece);
            node.m_board[nPiece] = EMPTY;
            bool bFromOther = false;
            if (node.m_board[nOther] == EMPTY) {
                node.m_board[nOther] = c;
                bFromOther = PieceAttacksSquare(node, s, nOther);
                node.m_board[nOther] = EMPTY;
            }
            // A square hit from just one end of the shuttle stays open, because the king can enter
            // it while the piece is at the other end; only a hit from both closes it.
            bOpen = !bFromHere || !bFromOther;
        }
        node.PlacePiece(nPiece, c);
        return bOpen;
    };
    for (int s = 0; s < 64; ++s) aMap[std::size_t(s)] = Open(s) ? 1 : 0;
    if (HasKingRoute(node, nPiece, aMap)) return false;
    const std::uint8_t ucRook = LiftMan(node, nRook);
    for (int s = 0; s < 64; ++s)
        if (aMap[std::size_t(s)] == 0 && !IsWhiteMan(node.m_board[s]) && Open(s)) aMap[std::size_t(s)] = 1;
    const bool bRoute = HasKingRoute(node, nPiece, aMap);
    node.PlacePiece(nRook, ucRook);
    return bRoute;
}

std::uint8_t FindBreakablePinnedBlackRook(TChessboard& node, const TSeaSnakeState& record) {
    if (record.m_FirstSquare > 63 || record.m_SecondSquare > 63 || node.m_nBlackRooks == 0) return 0;
    if (LiftedBlackKingHasFlight(node)) return 0;
    int nPiece = 0, nOther = 0;
    if (!LocatePiece(node, record, nPiece, nOther)) return 0;
    const int k = node.BlackKingSquare();
    for (int s = 0; s < 64; ++s) {
        if (node.m_board[s] != BLACK_ROOK || !IsBlackManPinned(node, FileOf(s), RankOf(s))) continue;
        // The step leads from the king to the rook and on past it, where the pinner must stand.
        // King g8, rook f7: the step is (-1, -1), so the scan reads e6, d5, c4 and can find a
        // bishop there.
        const int df = Sign(FileOf(s) - FileOf(k)), dr = Sign(RankOf(s) - RankOf(k));
        const std::uint8_t p = FindWhiteBishopOrQueenOnRay(node, FileOf(s), RankOf(s), df, dr);
        if (p > 63) continue;
        const bool bFar = KingDistance(p, k) > 1;
        std::uint8_t e = 0;
        // While another man gives check, taking p with anything but the king would not answer it,
        // so only the king's capture is tested. Otherwise a Black attacker besides the king rules
        // the pinner out too.
        if (node.IsBlackInCheck() && node.m_cBlackKingCheck != p) {
            node.m_board[k] = EMPTY;
            const bool bCovered = IsAttackedByWhiteScan(node, FileOf(p), RankOf(p));
            node.m_board[k] = BLACK_KING;
            if (!bFar && !bCovered) continue;
        } else {
            if (!bFar && !IsAttackedByWhite(node, FileOf(p), RankOf(p))) continue;
            if (FindBlackAttackerNoKing(node, FileOf(p), RankOf(p), &e)) continue;
        }
        if (DoesRookBlockKingRoute(node, s, nPiece, nOther)) return std::uint8_t(s);
    }
    return 0;
}

bool PlanBishopKeepingPin(TChessboard& node, int nBishop, int nRook, const TSeaSnakeState& record, TSeaSnakeRoute& route) {
    route.clear();
    if (node.m_board[nBishop] != WHITE_BISHOP) return false;
    TChessboard* pNode = &node;
    // White's bishop moves are needed, so with Black to move a pass child is used; a side in check
    // cannot pass, hence the refusal.
    if (!node.WhiteToMove()) {
        if (node.IsBlackInCheck()) return false;
        TChessboard& pass = PrepareChild(node);
        MakeBlackPassChild(node, pass);
        pNode = &pass;
    }
    TChessboard& b = *pNode;
    TMove aMoves[kMaxMovesPerNode];
    int n = GenerateWhiteManMoves(b, nBishop, aMoves);
    // The move from nBishop to itself stands for leaving the bishop where it is, so there is at
    // least one square to try.
    aMoves[n++] = MakeMove(nBishop, nBishop);
    int nPiece = 0, nOther = 0;
    if (!LocatePiece(b, record, nPiece, nOther)) return false;
    const int p2 = record.m_FirstSquare, p1 = record.m_SecondSquare;
    std::array<std::uint8_t, 64> aMap{};
    std::array<TSquareList, 64> aBishopSquares{};
    int nTried = 0;
    const TNodeRestore restore(b);
    for (int i = 0; i < n; ++i) {
        const int t = aMoves[i].m_to;
        if (t != nBishop && b.m_board[t] != EMPTY) continue;
        ++nTried;
        const TChessboard saved = b;
        if (t != nBishop) {
            (void)LiftMan(b, nBishop);
            b.PlacePiece(t, WHITE_BISHOP);
        }
        const int nKing = b.WhiteKingSquare();
        // A bishop move that leaves the king attacked adds nothing to the map, yet t stays counted
        // in nTried, so no list can then reach the full count.
        if (!IsAttackedByBlack(b, FileOf(nKing), RankOf(nKing))) {
            (void)LiftMan(b, nKing);
            for (int s = 0; s < 64; ++s) {
                if (IsWhiteMan(b.m_board[s]) || b.m_board[s] == BLACK_KING) continue;
                const std::uint8_t c = LiftMan(b, nPiece);
                const bool bAttacked = IsAttackedByBlack(b, FileOf(s), RankOf(s));
                auto AttacksFrom = [&](int q) {
                    if (b.m_board[q] != EMPTY) return false;
                    b.m_board[q] = c;
                    const bool bHit = PieceAttacksSquare(b, s, q);
                    b.m_board[q] = EMPTY;
                    return bHit;
                };
                // The same rule as in DoesRookBlockKingRoute: being hit from both squares closes
                // s. The two squares themselves are exempt, as the king would be standing on one
                // of them.
                const bool bBoth = !bAttacked && s != p2 && s != p1 && AttacksFrom(p2) && AttacksFrom(p1);
                b.PlacePiece(nPiece, c);
                if (bAttacked || bBoth) continue;
                const std::uint8_t cOn = b.m_board[s];
                if (cOn != EMPTY) (void)LiftMan(b, s);
                b.PlacePiece(s, WHITE_KING);
                // The king is now really on s, so a king that steps between pinner and rook fails
                // this test and s stays closed for this bishop square.
                if (IsBlackManPinned(b, FileOf(nRook), RankOf(nRook)) && !LiftedBlackKingHasFlight(b)) {
                    aMap[std::size_t(s)] = 1;
                    aBishopSquares[std::size_t(s)].Add(std::uint8_t(t));
                }
                (void)LiftMan(b, s);
                if (cOn != EMPTY) b.PlacePiece(s, cOn);
            }
        }
        b = saved;
    }
    aMap[std::size_t(b.WhiteKingSquare())] = 1;
    std::uint8_t aPath[kRoutePathCapacity];
    const std::uint8_t nLen = FindPieceRouteInSearch(b, b.m_cWhiteKingFile, b.m_cWhiteKingRank, FileOf(p2), RankOf(p2),
                                                     aMap.data(), aPath);
    if (nLen == ROUTE_NONE || nLen == 0) return false;
    for (int i = 0; i < nLen; ++i) {
        TSeaSnakeRouteItem item;
        item.m_nSquare = aPath[i];
        item.m_bishopSquares = aBishopSquares[aPath[i]];
        // A full list is stored as empty, meaning no restriction. With five empty squares to move
        // to plus staying, nTried is 6: a list of 6 is cleared, a list of 4 is kept.
        if (int(item.m_bishopSquares.m_count) == nTried) item.m_bishopSquares.Clear();
        route.push_back(item);
    }
    return true;
}

bool IsActiveWhitePawn(const TChessboard& node, int nPawn, bool* pbFlag) noexcept {
    *pbFlag = false;
    const int f = FileOf(nPawn), r = RankOf(nPawn);
    if (r >= 7) return false;
    for (const int df : {-1, 1})
        if (f + df >= 0 && f + df < 8 && IsBlackMan(node.m_board[SquareOf(f + df, r + 1)])) return true;
    for (const int df : {-1, 1}) {
        if (f + df < 0 || f + df > 7) continue;
        const int s = SquareOf(f + df, r + 1);
        std::uint8_t nCapturer = 0;
        // Pawn e5, Black king d7: d6 touches the king, and without a White capturer for it the
        // pawn is not active, while the flag keeps PlanSeaSnakeMen from listing it as blocked.
        if (KingDistance(s, node.BlackKingSquare()) == 1 && !FindWhiteCapturer(node, f + df, r + 1, &nCapturer)) {
            *pbFlag = true;
            return false;
        }
    }
    for (int y = r + 1; y < 8; ++y)
        if (IsBlackPawn(node.m_board[SquareOf(f, y)])) return false;
    return true;
}

void ListControlledSquares(const TChessboard& node, int nSq, TSquareList64& out) noexcept {
    out.Clear();
    const std::uint8_t c = node.m_board[nSq];
    if (c == EMPTY) return;
    const bool bWhite = IsWhiteMan(c);
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int kind = PieceKind(c);
    // The line a pin leaves open: towards the own king.
    const bool bPinned = kind != FIG_KING && (bWhite ? IsPinnedToWhiteKing(node, f, r) : IsPinnedToBlackKing(node, f, r));
    const int nKing = bWhite ? node.WhiteKingSquare() : node.BlackKingSquare();
    const int pf = Sign(FileOf(nKing) - f), pr = Sign(RankOf(nKing) - r);
    // Both directions of the pin line are open. King e1, pinned rook e4: (pf, pr) is (0, -1), so
    // the file passes up and down and the rank does not.
    auto Allowed = [&](int df, int dr) { return !bPinned || (df == pf && dr == pr) || (df == -pf && dr == -pr); };
    auto Add = [&](int x, int y) {
        if (IsFileRankOnBoard(x, y)) out.Add(std::uint8_t(SquareOf(x, y)));
    };
    switch (kind) {
    case FIG_KING:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if (df || dr) Add(f + df, r + dr);
        return;
    case FIG_KNIGHT:
        if (bWhite ? IsWhiteManPinned(node, f, r) : IsBlackManPinned(node, f, r)) return;
        // The offsets are added without a board test, so the row picked for nSq must hold just the
        // jumps that stay on the board.
        for (const std::int8_t d : detail::kKnightJumps.m_aRows[detail::kKnightJumps.m_aRowOfSquare[std::size_t(nSq)]])
            out.Add(std::uint8_t(nSq + d));
        return;
    case FIG_PAWN: {
        const int dr = bWhite ? 1 : -1;
        for (const int df : {-1, 1})
            if (Allowed(df, dr)) Add(f + df, r + dr);
        return;
    }
    default:
        break;
    }
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const bool bDiagonal = df && dr;
            if (bDiagonal ? !(kind & FIG_BISHOP) : !(kind & FIG_ROOK)) continue;
            if (!Allowed(df, dr)) continue;
            for (int x = f + df, y = r + dr; IsFileRankOnBoard(x, y); x += df, y += dr) {
                // Added before the occupancy test, so the first man's square is included,
                // whichever side it belongs to.
                out.Add(std::uint8_t(SquareOf(x, y)));
                if (node.m_board[SquareOf(x, y)] != EMPTY) break;
            }
        }
}

bool CollectGuardSquares(const TChessboard& node, int nWhite, const TSquareList& frozenMobile, TGuardDuties& duties) {
    if (frozenMobile.m_count == 0) return false;
    TSquareList64 controlled, theirs;
    ListControlledSquares(node, nWhite, controlled);
    const bool bWhite = IsWhiteMan(node.m_board[nWhite]);
    bool bAny = false;
    for (const std::uint8_t h : frozenMobile) {
        ListControlledSquares(node, h, theirs);
        // An attacked man counts as busy in itself; duties found so far are dropped, so the caller
        // sees true with an empty map.
        if (theirs.Contains(std::uint8_t(nWhite))) {
            duties.clear();
            return true;
        }
        for (const std::uint8_t x : theirs) {
            if (!controlled.Contains(x)) continue;
            std::uint8_t aList[kAttackerListCapacity];
            // The list also holds men lined up behind one another, so two rooks doubled towards x
            // give 2 and neither guards it alone.
            const std::uint8_t n = bWhite ? ListWhiteAttackersXray(node, FileOf(x), RankOf(x), aList)
                                          : ListBlackAttackersXray(node, FileOf(x), RankOf(x), aList);
            if (n != 1) continue;
            duties[h].Add(x);
            bAny = true;
        }
    }
    return bAny;
}

bool PlanSeaSnakeMen(TChessboard& node, TSeaSnakeState& record, const TSquareList& guards, const TSquareList& watchers,
                     TSquareList& blockedPawns, const TSquareList& frozenMobile, TGuardDutiesMap& duties,
                     TSeaSnakeRoute& route) {
    const std::uint8_t nRook = FindBreakablePinnedBlackRook(node, record);
    route.clear();
    int nKeepers = 0;
    std::uint8_t nKeeper = 255;
    const int k = node.BlackKingSquare();
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsWhiteMan(c) || c == WHITE_KING) continue;
        if (RankOf(s) < 7 && IsBlackPawn(node.m_board[s + 8])) continue;
        if (guards.Contains(std::uint8_t(s)) || watchers.Contains(std::uint8_t(s))) continue;
        if (c == WHITE_KNIGHT) {
            // Near knights need no job. Black king e8: a knight on e5 is 3 away and is skipped,
            // one on b5 is 3 files and 3 ranks off and is examined further.
            const int fd = Abs(FileOf(s) - FileOf(k)), rd = Abs(RankOf(s) - RankOf(k));
            if (!(KingDistance(s, k) > 3 || (fd == 3 && rd == 3))) continue;
        }
        if (IsWhitePieceWalledIn(node, s)) continue;
        TGuardDuties mine;
        if (c != WHITE_PAWN) {
            if (!CollectGuardSquares(node, s, frozenMobile, mine)) {
                // A piece without a duty sinks the whole plan unless it is a bishop that can keep
                // the pin. At this exit duties and blockedPawns may already be partly filled, so
                // they are complete only after a true result.
                if (nRook == 0 || !PlanBishopKeepingPin(node, s, nRook, record, route)) return false;
                ++nKeepers;
                nKeeper = std::uint8_t(s);
            }
        } else {
            bool bFlag = false;
            if (IsActiveWhitePawn(node, s, &bFlag)) {
                if (!CollectGuardSquares(node, s, frozenMobile, mine)) return false;
            } else if (!bFlag) {
                blockedPawns.Add(std::uint8_t(s));
            }
        }
        if (!mine.empty()) duties[std::uint8_t(s)] = mine;
    }
    // Each bishop plan overwrites route, so it can serve one keeper only; the record is written
    // after this test and keeps its old squares on failure.
    if (nKeepers >= 2) {
        route.clear();
        return false;
    }
    if (nKeepers == 1) {
        record.m_PinnedRookSquare = nRook;
        record.m_KeeperSquare = nKeeper;
    } else {
        route.clear();
    }
    return true;
}

}  // namespace tarnwick
