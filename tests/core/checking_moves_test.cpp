#include "core/checking_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/black_checking_moves.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

std::string CheckingMovesText(TChessboard& b) {
    TMove a[kCheckingMovesCapacity];
    const TChessboard before = b;
    const int n = GenerateWhiteCheckingMoves(b, a);
    EXPECT_TRUE(SameBytes(before, b)) << "the generator changed the node";
    return MovesText(a, n);
}

struct TOrderCase {
    const char* m_szName;
    const char* m_szFen;
    const char* m_szExpected;
};

// The list order is part of the contract: men in square order, each man's direct checks, then its
// discovered checks without the repeats.
TEST(CheckingMoves, OrderTable) {
    const TOrderCase aCases[] = {
        {"rook: corner on the king's file first, then on its rank", "4k3/8/8/8/8/8/8/K2R4 w - -", "d1d8 d1e1"},
        {"knight (1,3) displacement", "8/4k3/8/8/3N4/8/8/K7 w - -", "d4f5 d4c6"},
        {"knight with an odd displacement gives nothing", "8/8/6k1/8/3N4/8/8/K7 w - -", ""},
        {"knight masking a bishop: direct first, then the rest without repeats", "8/8/5k2/8/8/2N5/8/B6K w - -",
         "c3d5 c3e4 c3b1 c3b5 c3a2 c3a4 c3d1 c3e2"},
        {"rook masking a bishop: corners first, then its other moves", "8/8/5k2/8/8/2R5/8/B6K w - -",
         "c3c6 c3f3 c3c4 c3c5 c3c7 c3c8 c3c2 c3c1 c3d3 c3e3 c3g3 c3h3 c3b3 c3a3"},
        {"castling checking along the f-file before the rook's checks", "5k2/8/8/8/8/8/8/4K2R w K -",
         "e1g1 h1h8 h1f1"},
        {"castling with g1 attacked is not listed", "5k2/b7/8/8/8/8/8/4K2R w K -", "h1h8 h1f1"},
        {"king masking a rook on the first rank, castling last", "8/8/8/8/8/8/8/1k2K2R w K -",
         "e1e2 e1d2 e1f2 e1g1"},
        {"king masking a bishop: steps off the diagonal, attacked or not", "8/6k1/8/8/3K4/8/1B6/8 w - -",
         "d4d3 d4e3 d4d5 d4c5 d4c4 d4e4"},
        {"pawn masking a rook on the seventh rank: promotions by push and capture",
         "1n6/R1P4k/8/8/8/8/8/K7 w - -", "c7c8q c7c8r c7c8b c7c8n c7b8q c7b8r c7b8b c7b8n"},
        {"promotion checks: queen and rook on the rank, knight by a jump", "4k3/1P6/8/8/8/8/8/K7 w - -",
         "b7b8q b7b8r"},
        {"promotion to a knight that jumps to the king", "8/1P1k4/8/8/8/8/8/K7 w - -", "b7b8n"},
        {"promotion on a diagonal line: queen and bishop", "8/1P6/3k4/8/8/8/8/K7 w - -", "b7b8q b7b8b"},
        {"pawn push and double step checks", "8/8/8/3k4/8/8/4P3/K7 w - -", "e2e4"},
        {"queen: every ray square that sees the king, rays in their order", "8/7k/8/8/8/8/8/Q6K w - -",
         "a1a7 a1b1 a1g7 a1h8"},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        EXPECT_EQ(CheckingMovesText(b), c.m_szExpected) << c.m_szName;
    }
}

// The mate-in-one test after a checking move looks at the position with the king still in check.
// A bishop that gives that check keeps it on every square between it and the king; nothing it
// lists lies off the board (the split into two rays used to name square 64 here, and the in-place
// test then wrote past the board into the node).
TEST(CheckingMoves, BishopAlreadyCheckingSlidesTowardsTheKing) {
    const TOrderCase aCases[] = {
        {"rising ray, from the bishop on", "k7/2K5/8/4B1r1/8/8/6B1/8 b - -", "g2f3 g2e4 g2d5 g2c6 g2b7"},
        {"falling ray, from the bishop on", "8/1B6/8/8/8/8/5K2/7k b - -", "b7c6 b7d5 b7e4 b7f3 b7g2"},
        {"one square between", "8/8/8/8/8/2B5/8/k1K5 b - -", "c3b2"},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 9);
        EXPECT_EQ(CheckingMovesText(b), c.m_szExpected) << c.m_szName;
        const TChessboard before = b;
        (void)PassAndTestMateInOne(b);
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
    }
}

// En passant: the capture that uncovers two rooks on the fifth rank is listed once.
TEST(CheckingMoves, EnPassantThroughBothPawnsListedOnce) {
    TChessboard root = FromFen("8/3p4/8/RR2P2k/8/8/8/K7 b - -", 6);
    TChessboard child = root;
    child.m_pParent = &root;
    TMove m = MakeMove(SquareOf(3, 6), SquareOf(3, 4));
    ASSERT_EQ(MakeBlackMove(child, m, 0), MAKE_DONE);
    EXPECT_EQ(CheckingMovesText(child), "e5d6");
}

TEST(CheckingMoves, CastlingNeedsAnUntouchedRookAndNoCheck) {
    // The rook went h1-h2-h1 in the line: no castling.
    TChessboard root = FromFen("5k2/8/8/8/8/8/8/4K2R w K -", 9);
    TChessboard n[4];
    const TMove line[4] = {MakeMove(7, 15), MakeMove(61, 62), MakeMove(15, 7), MakeMove(62, 61)};
    TChessboard* pPrev = &root;
    for (int i = 0; i < 4; ++i) {
        n[i] = *pPrev;
        n[i].m_pParent = pPrev;
        TMove m = line[i];
        ASSERT_TRUE(i % 2 == 0 ? MakeWhiteMove(n[i], m) != 0 : MakeBlackMove(n[i], m, 0) == MAKE_DONE);
        pPrev = &n[i];
    }
    EXPECT_EQ(CheckingMovesText(n[3]), "h1h8 h1f1");
    // White in check from a rook on e8 (the Black king on f8 sees the f-file).
    TChessboard inCheck = FromFen("4rk2/8/8/8/8/8/8/4K2R w K -", 5);
    EXPECT_EQ(CheckingMovesText(inCheck).find("e1g1"), std::string::npos);
}

// A pawn that masks a line while White is in check contributes only its check evasions.
TEST(CheckingMoves, PawnOffLineInCheckGivesEvasionsOnly) {
    // The White king f2 is in check from the knight d3; the pawn e2 masks the rook e1's file to
    // the Black king e8 and can take the knight.
    TChessboard b = FromFen("4k3/8/8/8/8/3n4/4PK2/4R3 w - -", 5);
    ASSERT_TRUE(b.IsWhiteInCheck());
    TMove a[kCheckingMovesCapacity];
    const int n = GenerateWhitePawnMovesOffLine(b, 4, 1, a);
    EXPECT_EQ(MovesText(a, n), "e2d3");
}

// A pawn blocking a check along its own line to the Black king uncovers nothing: with White in
// check, only the evasions that leave the line are listed (here f3-f4 blocks the bishop h2).
TEST(CheckingMoves, BlockingPawnPushIsNoCheck) {
    TChessboard b = FromFen("N4R2/n3N3/8/4K3/8/1q1qpP2/4Pk1b/3QR3 w - -", 5);
    ASSERT_TRUE(b.IsWhiteInCheck());
    EXPECT_EQ(CheckingMovesText(b).find("f3f4"), std::string::npos);
}

// Random positions crowded round the Black king: the list holds every legal checking move, no
// move twice, and every listed move that can be made gives check.
TEST(CheckingMoves, RandomCrowdedPositions) {
    std::mt19937 rng(777);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    int nTried = 0;
    for (int nIter = 0; nIter < 60000; ++nIter) {
        TChessboard b;
        const int bk = pick(64);
        auto place = [&](std::uint8_t c, bool bNear, int nSpread) {
            for (int k = 0; k < 20; ++k) {
                const int s = bNear ? SquareOf(std::clamp(FileOf(bk) + pick(2 * nSpread + 1) - nSpread, 0, 7),
                                               std::clamp(RankOf(bk) + pick(2 * nSpread + 1) - nSpread, 0, 7))
                                    : pick(64);
                if (b.m_board[s] || ((c & 0x3F) == FIG_PAWN && (RankOf(s) == 0 || RankOf(s) == 7))) continue;
                b.m_board[s] = c;
                return;
            }
        };
        b.m_board[bk] = BLACK_KING;
        for (int k = 0; k < 40; ++k) {
            const int wk = pick(64);
            if (KingDistance(wk, bk) >= 2 && !b.m_board[wk]) {
                b.m_board[wk] = WHITE_KING;
                break;
            }
        }
        const std::uint8_t aWhite[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_QUEEN, WHITE_PAWN, WHITE_PAWN};
        for (int i = 1 + pick(7); i > 0; --i) place(aWhite[pick(6)], pick(2) != 0, 3);
        const std::uint8_t aBlack[] = {BLACK_PAWN, BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN};
        for (int i = pick(7); i > 0; --i) place(aBlack[pick(6)], pick(2) != 0, 2);
        b.m_nMoves = b.m_nRootMoves = 5;
        if (!b.UpdateFromBoard(true) || b.IsBlackInCheck()) continue;
        ++nTried;
        TMove a[kCheckingMovesCapacity];
        const int n = GenerateWhiteCheckingMoves(b, a);
        std::set<std::string> listed;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(listed.insert(MoveText(a[i])).second) << GetFENString(b, false);
            TChessboard c = b;
            c.m_pParent = &b;
            TMove m = a[i];
            ASSERT_TRUE(!MakeWhiteMove(c, m) || c.IsBlackInCheck()) << MoveText(a[i]) << " " << GetFENString(b, false);
        }
        for (auto& l : LegalMoves(b))
            ASSERT_TRUE(!l.m_child.IsBlackInCheck() || listed.count(MoveText(l.m_move))) << GetFENString(b, false);
    }
    EXPECT_GT(nTried, 25000);
}

// Over perft trees and the peer problems: the made moves of the list are exactly the legal moves
// that give check, and the list holds no move twice.
TEST(CheckingMoves, EqualsChecksAmongAllLegalMoves) {
    std::vector<std::pair<std::string, int>> roots = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 2},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 2);
    int nNodes = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (!b.WhiteToMove()) return;
            ++nNodes;
            TMove a[kCheckingMovesCapacity];
            const int n = GenerateWhiteCheckingMoves(b, a);
            std::set<std::string> listed, checks;
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(listed.insert(MoveText(a[i])).second) << "twice: " << MoveText(a[i]) << " in " << sFen;
                TChessboard c = b;
                c.m_pParent = &b;
                TMove m = a[i];
                if (!MakeWhiteMove(c, m)) continue;
                ASSERT_TRUE(c.IsBlackInCheck()) << MoveText(a[i]) << " gives no check, " << GetFENString(b, false);
            }
            for (auto& l : LegalMoves(b))
                if (l.m_child.IsBlackInCheck()) checks.insert(MoveText(l.m_move));
            for (const auto& s : checks)
                ASSERT_TRUE(listed.count(s)) << "missing check " << s << " in " << GetFENString(b, false);
        });
    }
    EXPECT_GT(nNodes, 2000);
}


// The searches read the lists in order (the node counts depend on it), so the exact lists, order
// included, over perft trees, the peer problems and random crowded boards are pinned by a digest
// recorded from the generator they were first written with: White's whole lists, the per-man walk
// with its direct counts, and Black's checking moves on Black's nodes.
TEST(CheckingMoves, ListsKeepTheirRecordedOrder) {
    std::uint64_t uDigest = 14695981039346656037ULL;
    auto mix = [&](std::uint64_t x) { uDigest = (uDigest ^ x) * 1099511628211ULL; };
    auto mixList = [&](const TMove* p, int n) {
        mix(std::uint64_t(n));
        for (int i = 0; i < n; ++i) mix(std::uint64_t(p[i].m_from) | std::uint64_t(p[i].m_to) << 8 | std::uint64_t(p[i].PromotionKind()) << 16);
    };
    int nVisited = 0;
    auto visit = [&](TChessboard& b) {
        ++nVisited;
        TMove a[kCheckingMovesCapacity];
        if (!b.WhiteToMove()) {
            mixList(a, GenerateBlackMovesWithTests(b, a));
            return;
        }
        mixList(a, GenerateWhiteCheckingMoves(b, a));
        for (bool bPawnsOnly : {false, true}) {
            auto fn = [](void* pContext, const TMove* pMoves, std::uint8_t n, std::uint8_t nDirect) {
                auto& f = *static_cast<std::function<void(const TMove*, int, int)>*>(pContext);
                f(pMoves, n, nDirect);
                return false;
            };
            std::function<void(const TMove*, int, int)> f = [&](const TMove* p, int n, int nDirect) {
                mix(std::uint64_t(nDirect));
                mixList(p, n);
            };
            (void)ForEachWhiteCheckingMan(b, bPawnsOnly, TCheckingManVisitor{&f, fn});
        }
    };
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 2);
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, visit);
    }
    std::mt19937 rng(4242);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const std::uint8_t aMen[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_QUEEN, WHITE_PAWN, WHITE_PAWN,
                                 BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_QUEEN, BLACK_PAWN, BLACK_PAWN};
    for (int nIter = 0; nIter < 20000; ++nIter) {
        TChessboard b;
        const int bk = pick(64), wk = pick(64);
        if (KingDistance(wk, bk) < 2) continue;
        b.m_board[bk] = BLACK_KING;
        b.m_board[wk] = WHITE_KING;
        for (int i = 2 + pick(12); i > 0; --i) {
            const int s = pick(64);
            const std::uint8_t c = aMen[pick(12)];
            if (b.m_board[s] || ((c & 0x3F) == FIG_PAWN && (RankOf(s) == 0 || RankOf(s) == 7))) continue;
            b.m_board[s] = c;
        }
        const bool bWhite = pick(2) != 0;
        b.m_nMoves = b.m_nRootMoves = bWhite ? 5 : 4;
        if (!b.UpdateFromBoard(true) || (bWhite ? b.IsBlackInCheck() : b.IsWhiteInCheck())) continue;
        visit(b);
    }
    EXPECT_GT(nVisited, 200000);
    EXPECT_EQ(uDigest, 7208160220205622873ULL) << uDigest;
}

// The walk's two requests of a visitor: the sets it hands over are the board's own, and a queen
// lists exactly her checks to the squares her filter names, in their order, while every other
// man's list and direct count stay as they are. Filters of every kind: none, all squares, random
// halves and quarters, a single square.
TEST(CheckingMoves, WalkHandsOverTheSetsAndFiltersTheQueensTargets) {
    struct TManList {
        int m_nFrom;
        std::vector<std::pair<int, int>> m_aMoves;  // (to, promotion)
        int m_nDirect;
    };
    struct TWalk {
        std::vector<TManList> m_aMen;
        std::uint64_t m_uQueenTargets = ~std::uint64_t(0);
        int m_nAsked = 0;
    };
    auto fnMan = [](void* pContext, const TMove* pMoves, std::uint8_t n, std::uint8_t nDirect) {
        TManList l{pMoves[0].m_from, {}, nDirect};
        for (int i = 0; i < n; ++i) l.m_aMoves.emplace_back(pMoves[i].m_to, pMoves[i].PromotionKind());
        static_cast<TWalk*>(pContext)->m_aMen.push_back(l);
        return false;
    };
    auto fnQueen = [](void* pContext, int) {
        TWalk& w = *static_cast<TWalk*>(pContext);
        ++w.m_nAsked;
        return w.m_uQueenTargets;
    };
    std::mt19937_64 rng(7);
    int nBoards = 0, nQueenMoves = 0, nQueenKept = 0;
    auto visit = [&](TChessboard& b) {
        if (!b.WhiteToMove()) return;
        ++nBoards;
        const TChessboard before = b;
        TWalk plain;
        (void)ForEachWhiteCheckingMan(b, false, TCheckingManVisitor{&plain, fnMan});
        const std::uint64_t aFilters[] = {~std::uint64_t(0), 0, rng(), rng() & rng(), std::uint64_t(1) << (rng() % 64)};
        for (const std::uint64_t uFilter : aFilters) {
            TWalk w;
            w.m_uQueenTargets = uFilter;
            TBoardSets sets{1, 2, 3};
            (void)ForEachWhiteCheckingMan(b, false, TCheckingManVisitor{&w, fnMan, &sets, fnQueen});
            ASSERT_TRUE(SameBytes(before, b));
            const TBoardSets expected = ReadBoardSets(b.m_board);
            ASSERT_EQ(sets.m_uOccupied, expected.m_uOccupied);
            ASSERT_EQ(sets.m_uBlack, expected.m_uBlack);
            ASSERT_EQ(sets.m_uWhitePawns, expected.m_uWhitePawns);
            std::vector<TManList> aExpected;
            for (const TManList& l : plain.m_aMen) {
                if (b.m_board[l.m_nFrom] != WHITE_QUEEN) {
                    aExpected.push_back(l);
                    continue;
                }
                TManList k{l.m_nFrom, {}, 0};
                for (const auto& m : l.m_aMoves)
                    if ((uFilter >> m.first) & 1) k.m_aMoves.push_back(m);
                k.m_nDirect = int(k.m_aMoves.size());
                nQueenMoves += int(l.m_aMoves.size());
                nQueenKept += int(k.m_aMoves.size());
                if (!k.m_aMoves.empty()) aExpected.push_back(k);
            }
            ASSERT_EQ(w.m_aMen.size(), aExpected.size()) << GetFENString(b, false);
            for (std::size_t i = 0; i < aExpected.size(); ++i) {
                ASSERT_EQ(w.m_aMen[i].m_nFrom, aExpected[i].m_nFrom) << GetFENString(b, false);
                ASSERT_EQ(w.m_aMen[i].m_aMoves, aExpected[i].m_aMoves) << GetFENString(b, false);
                ASSERT_EQ(w.m_aMen[i].m_nDirect, aExpected[i].m_nDirect) << GetFENString(b, false);
            }
        }
    };
    for (const char* sFen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                             "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                             "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -"}) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, 2, visit);
    }
    for (const auto& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, 2, visit);
    }
    EXPECT_GT(nBoards, 5000);
    EXPECT_GT(nQueenMoves, 20000);
    EXPECT_GT(nQueenKept, 2000);
    EXPECT_LT(nQueenKept, nQueenMoves);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The whole-line readings against a walk square by square: random boards of every density, every
// square, and the boards that stop a line at the edge or right next to the slider.
std::uint64_t WalkedReach(int nSq, std::uint64_t uOccupied, bool bStraight) {
    std::uint64_t u = 0;
    for (int nDf = -1; nDf <= 1; ++nDf)
        for (int nDr = -1; nDr <= 1; ++nDr) {
            if ((nDf == 0 && nDr == 0) || ((nDf != 0 && nDr != 0) == bStraight)) continue;
            for (int f = FileOf(nSq) + nDf, r = RankOf(nSq) + nDr; IsFileRankOnBoard(f, r); f += nDf, r += nDr) {
                u |= std::uint64_t(1) << SquareOf(f, r);
                if ((uOccupied >> SquareOf(f, r)) & 1) break;
            }
        }
    return u;
}

TEST(LineReach, EqualsTheWalkAlongEveryWayOfTheLines) {
    std::mt19937_64 rng(20261220);
    std::vector<std::uint64_t> boards = {0, ~std::uint64_t(0), 0x8100000000000081ULL, 0x00FF00000000FF00ULL};
    for (int i = 0; i < 400; ++i) {
        std::uint64_t u = rng();
        for (int k = i % 4; k > 0; --k) u &= rng();  // sparser boards as well
        boards.push_back(u);
    }
    for (const std::uint64_t uBoard : boards)
        for (int sq = 0; sq < 64; ++sq) {
            // The slider's own square may be marked occupied or not: it never counts.
            for (const std::uint64_t uOcc : {uBoard, uBoard | (std::uint64_t(1) << sq), uBoard & ~(std::uint64_t(1) << sq)}) {
                ASSERT_EQ(geom::StraightReach(sq, uOcc), WalkedReach(sq, uOcc, true)) << sq << " " << uOcc;
                ASSERT_EQ(geom::DiagonalReach(sq, uOcc), WalkedReach(sq, uOcc, false)) << sq << " " << uOcc;
            }
        }
}

}  // namespace
}  // namespace tarnwick
