// Make-move for both sides: legality refusals, the fourth byte, castling through the line, check
// bytes, passes, the marked pawn, the legal flag, the cached White squares, guard squares, the
// refusal of moves that would corrupt the node, and that heuristic hooks stay inert while no
// heuristic is active. Derived fields of every child of random positions against naive scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/perft.h"
#include "tests/core/naive_moves.h"
#include "tests/core/reference_checks.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using test::TPlayedLine;

int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }
TMove Mv(const char* sz, int nPromotion = 0, int nScore = 0) { return MakeMove(Sq(sz), Sq(sz + 2), nPromotion, nScore); }

// The child slot of a node, as a search writes it.
TChessboard ChildOf(TChessboard& parent) {
    TChessboard child = parent;
    child.m_pParent = &parent;
    return child;
}

std::uint8_t White(TChessboard& parent, const char* szMove, int nPromotion = 0) {
    TChessboard child = ChildOf(parent);
    TMove move = Mv(szMove, nPromotion);
    return MakeWhiteMove(child, move);
}

// Restores the hook table at the end of a test.
struct THooksGuard {
    THeuristicHooks m_saved = g_heuristicHooks;
    ~THooksGuard() { g_heuristicHooks = m_saved; }
};

TEST(MakeWhiteMove, RefusesWhatLeavesTheKingAttacked) {
    TFenPosition pinned("4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", 2);
    EXPECT_EQ(White(pinned.Node(), "e2e5"), 1);  // along the pin line
    EXPECT_EQ(White(pinned.Node(), "e2e8"), 1);  // takes the pinner
    EXPECT_EQ(White(pinned.Node(), "e2d2"), 0);  // off the line

    TFenPosition check("4k3/8/8/8/8/7q/8/r3K2R w - - 0 1", 2);
    EXPECT_EQ(White(check.Node(), "h1h3"), 0);  // a capture that does not answer the check
    EXPECT_EQ(White(check.Node(), "e1e2"), 1);

    TFenPosition kingStep("4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 2);
    EXPECT_EQ(White(kingStep.Node(), "e1d1"), 0);  // still on the rook's rank
    EXPECT_EQ(White(kingStep.Node(), "e1e2"), 1);
}

TEST(MakeWhiteMove, EnPassantByteAndExposure) {
    TFenPosition exposed("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", 2);
    EXPECT_EQ(White(exposed.Node(), "e5d6"), 0);  // both pawns leave the rank of king and rook

    TFenPosition open("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 2);
    TChessboard child = ChildOf(open.Node());
    TMove ep = Mv("e5d6", 0, 42);
    ASSERT_EQ(MakeWhiteMove(child, ep), 1);
    EXPECT_EQ(ep.m_score, 1);
    EXPECT_EQ(child.m_lastMove.m_score, 1);
    EXPECT_EQ(child.m_board[Sq("d5")], EMPTY);
    EXPECT_EQ(child.m_nBlackPawns, 0);
    TChessboard quiet = ChildOf(open.Node());
    TMove step = Mv("e1e2", 0, 42);
    ASSERT_EQ(MakeWhiteMove(quiet, step), 1);
    EXPECT_EQ(step.m_score, 0);
}

TEST(MakeWhiteMove, CastlingMovesTheRookUnlessTheLineTouchedIt) {
    TFenPosition fresh("4k3/p7/8/8/8/8/8/4K2R w K - 0 1", 3);
    TChessboard child = ChildOf(fresh.Node());
    TMove castle = Mv("e1g1");
    ASSERT_EQ(MakeWhiteMove(child, castle), 1);
    EXPECT_EQ(child.m_board[Sq("f1")], WHITE_ROOK);
    EXPECT_EQ(child.m_board[Sq("h1")], EMPTY);
    EXPECT_EQ(child.m_board[Sq("g1")], WHITE_KING);
    EXPECT_EQ(child.m_whiteRookSquares[0], Sq("f1"));
    EXPECT_EQ(child.WhiteKingSquare(), Sq("g1"));

    TPlayedLine line("4k3/p7/8/8/8/8/8/4K2R w K - 0 1", 3);
    line.Play("h1h5");
    line.Play("a7a6");
    line.Play("h5h1");
    line.Play("a6a5");
    EXPECT_EQ(White(line.Node(), "e1g1"), 0);
}

TEST(MakeWhiteMove, CheckBytes) {
    TFenPosition promotion("8/4P3/5k2/8/8/8/8/K7 w - - 0 1", 2);
    TChessboard child = ChildOf(promotion.Node());
    TMove knight = Mv("e7e8", FIG_KNIGHT);
    ASSERT_EQ(MakeWhiteMove(child, knight), 1);
    EXPECT_EQ(child.m_cBlackKingCheck, Sq("e8"));
    EXPECT_EQ(child.m_board[Sq("e8")], WHITE_KNIGHT);
    EXPECT_EQ(child.m_nWhiteKnights, 1);
    EXPECT_EQ(child.m_nWhitePawns, 0);
    EXPECT_EQ(child.m_cWhiteKingCheck, CHECK_NONE);
    EXPECT_EQ(child.m_nMoves, promotion.Node().m_nMoves - 1);

    TFenPosition battery("7k/8/8/8/3N4/8/1B6/K7 w - - 0 1", 2);
    TChessboard both = ChildOf(battery.Node());
    TMove discovered = Mv("d4f7");
    ASSERT_EQ(MakeWhiteMove(both, discovered), 1);
    EXPECT_EQ(both.m_cBlackKingCheck, CHECK_DOUBLE);
}

TEST(MakeWhiteMove, RefusesMovesThatWouldCorruptTheNode) {
    TFenPosition position("4k3/4P3/8/8/8/8/8/R3K3 w - - 0 1", 2);
    EXPECT_EQ(White(position.Node(), "e7e8", 0), 0);            // a pawn on the last rank
    EXPECT_EQ(White(position.Node(), "e7e8", FIG_KING), 0);     // a parsed move may carry kind 1
    EXPECT_EQ(White(position.Node(), "e7e8", FIG_PAWN), 0);
    EXPECT_EQ(White(position.Node(), "a1a5", FIG_QUEEN), 0);    // a promotion kind on a rook move
    EXPECT_EQ(White(position.Node(), "e8e7"), 0);               // no White man on the from-square

    TFenPosition diagonal("4k3/8/8/4P3/8/8/2p5/4K3 w - - 0 1", 2);
    EXPECT_EQ(White(diagonal.Node(), "e5d6"), 0);  // a diagonal step onto an empty square is no en passant
    TChessboard blackChild = ChildOf(diagonal.Node());
    TMove whiteMan = Mv("e5e6");
    EXPECT_EQ(MakeBlackMove(blackChild, whiteMan, 0), MAKE_REFUSED);
    TChessboard diagonalBlack = ChildOf(diagonal.Node());
    TMove c2b1 = Mv("c2d1", FIG_QUEEN);
    EXPECT_EQ(MakeBlackMove(diagonalBlack, c2b1, 0), MAKE_REFUSED);
}

TEST(MakeWhitePass, KeepsTheBlackCheckByte) {
    TFenPosition position("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 2);
    TChessboard child = ChildOf(position.Node());
    child.m_cBlackKingCheck = 17;  // whatever the parent held
    ASSERT_TRUE(MakeWhitePass(child));
    EXPECT_EQ(child.m_cBlackKingCheck, 17);
    EXPECT_EQ(child.m_lastMove.m_from, Sq("e1"));
    EXPECT_EQ(child.m_lastMove.m_to, Sq("e1"));
    EXPECT_EQ(child.m_nMoves, position.Node().m_nMoves - 1);
}

TEST(MakeBlackMove, PassChangesOnlyPliesMoveAndWhiteCheck) {
    TFenPosition position("4k3/8/8/8/8/8/8/4K2R b - - 0 1", 2);
    TChessboard child = ChildOf(position.Node());
    const TChessboard before = child;
    TMove pass = Mv("e8e8");
    ASSERT_EQ(MakeBlackMove(child, pass, 0), MAKE_DONE);
    EXPECT_EQ(child.m_nMoves, before.m_nMoves - 1);
    EXPECT_EQ(child.m_cWhiteKingCheck, CHECK_NONE);
    TChessboard expected = before;
    expected.m_nMoves = child.m_nMoves;
    expected.m_lastMove = pass;
    expected.m_cWhiteKingCheck = CHECK_NONE;
    EXPECT_EQ(std::memcmp(&expected, &child, sizeof(TChessboard)), 0);
}

TEST(MakeBlackMove, MarkedPawnCapturesButDoesNotAdvance) {
    TFenPosition position("4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1", 2);
    position.Node().m_board[Sq("d5")] = BLACK_PAWN_MARKED;
    TChessboard push = ChildOf(position.Node());
    TMove d4 = Mv("d5d4");
    EXPECT_EQ(MakeBlackMove(push, d4, 1), MAKE_REFUSED);
    TChessboard take = ChildOf(position.Node());
    TMove e4 = Mv("d5e4");
    EXPECT_EQ(MakeBlackMove(take, e4, 1), MAKE_DONE);
    EXPECT_EQ(take.m_nWhitePawns, 0);
}

TEST(MakeBlackMove, LegalFlagSkipsTheSafetyTest) {
    TFenPosition position("4k3/8/8/8/8/8/8/3RK3 b - - 0 1", 2);
    TChessboard refused = ChildOf(position.Node());
    TMove intoCheck = Mv("e8d7");
    EXPECT_EQ(MakeBlackMove(refused, intoCheck, 0), MAKE_REFUSED);
    TChessboard vouched = ChildOf(position.Node());
    EXPECT_EQ(MakeBlackMove(vouched, intoCheck, 1), MAKE_DONE);
    EXPECT_EQ(vouched.BlackKingSquare(), Sq("d7"));
}

TEST(MakeBlackMove, CapturingAThirdRookRevalidatesTheCache) {
    TFenPosition position("4k3/8/8/8/8/8/r7/RR2K2R b - - 0 1", 2);
    ASSERT_EQ(position.Node().m_bWhitePieceSquaresValid, 0);
    TChessboard child = ChildOf(position.Node());
    TMove take = Mv("a2a1");
    ASSERT_EQ(MakeBlackMove(child, take, 0), MAKE_DONE);
    EXPECT_EQ(child.m_nWhiteRooks, 2);
    EXPECT_EQ(child.m_bWhitePieceSquaresValid, 1);
    EXPECT_EQ(child.m_whiteRookSquares[0], Sq("b1"));
    EXPECT_EQ(child.m_whiteRookSquares[1], Sq("h1"));
}

TEST(MakeBlackMove, GuardSquaresFollowEnPassantAndCastling) {
    TPlayedLine line("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", 3);
    TChessboard& afterDoubleStep = line.Play("e2e4");
    afterDoubleStep.Heur |= SH_DONTLETFIGUREUNBLOCK;
    afterDoubleStep.DLFUSquares[0] = std::uint8_t(Sq("e4"));
    TChessboard child = ChildOf(afterDoubleStep);
    TMove ep = Mv("d4e3");
    ASSERT_EQ(MakeBlackMove(child, ep, 0), MAKE_DONE);
    EXPECT_EQ(child.DLFUSquares[0], SQ_NONE);
    EXPECT_EQ(child.m_lastMove.m_score, 1);

    TFenPosition castling("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", 2);
    castling.Node().Heur |= SH_DONTLETFIGUREUNBLOCK;
    castling.Node().DLFUSquares[3] = std::uint8_t(Sq("h8"));
    TChessboard castled = ChildOf(castling.Node());
    TMove o = Mv("e8g8");
    ASSERT_EQ(MakeBlackMove(castled, o, 0), MAKE_DONE);
    EXPECT_EQ(castled.DLFUSquares[3], Sq("f8"));
    EXPECT_EQ(castled.m_board[Sq("f8")], BLACK_ROOK);
}

TEST(MakeMoveHooks, InertWhileNoHeuristicIsActive) {
    THooksGuard guard;
    g_heuristicHooks.fnWhiteCaptureStep = [](TChessboard&, const TMove&, TPieceCode) { return THookVerdict::Refuse; };
    g_heuristicHooks.fnBlackMaterialStep = [](TChessboard&, const TMove&, TPieceCode) { return THookVerdict::Hopeless; };
    // The thread's ply words stand in a small buffer of their own, behind a header of four words.
    std::array<std::uint16_t, 12> aWords{};
    aWords.fill(0xFFFF);
    g_heuristicHooks.nPlyWordsOffset = 8;
    g_heuristicHooks.nPlyWords = 8;

    TFenPosition white("4k3/8/8/8/8/8/7q/4K2R w - - 0 1", 2);
    EXPECT_EQ(White(white.Node(), "h1h2"), 1);  // plain chess: the capture stands
    white.Node().Heur = SH_KEEPKINGONTHEEDGE;
    EXPECT_EQ(White(white.Node(), "h1h2"), 0);  // the heuristic's own rule refuses it

    TFenPosition black("4k3/8/8/8/8/8/7r/4K2R b - - 0 1", 2);
    TChessboard plain = ChildOf(black.Node());
    TMove take = Mv("h2h1");
    EXPECT_EQ(MakeBlackMove(plain, take, 0), MAKE_DONE);
    black.Node().Heur = SH_KEEPKINGONTHEEDGE;
    TChessboard ruled = ChildOf(black.Node());
    EXPECT_EQ(MakeBlackMove(ruled, take, 0), MAKE_HOPELESS);
    EXPECT_EQ(ruled.m_nMoves, black.Node().m_nMoves - 1);  // made in full all the same

    // Per-ply words belong to the thread's search data: untouched for a plain position.
    EXPECT_TRUE(std::all_of(aWords.begin(), aWords.end(), [](std::uint16_t w) { return w == 0xFFFF; }));
    black.Node().m_pSearchData = reinterpret_cast<TSearchThreadData*>(aWords.data());
    // Only the child's word is cleared, at its remaining plies modulo the word count: with words
    // for every ply, and with fewer words than the child's plies.
    for (const std::uint32_t nWords : {8u, 1u}) {
        aWords.fill(0xFFFF);
        g_heuristicHooks.nPlyWords = nWords;
        TChessboard searched = ChildOf(black.Node());
        TMove step = Mv("e8d8");
        EXPECT_NE(MakeBlackMove(searched, step, 0), MAKE_REFUSED);
        ASSERT_GE(searched.m_nMoves, 1);
        for (std::size_t i = 0; i < aWords.size(); ++i)
            EXPECT_EQ(aWords[i], i == 4 + std::size_t(searched.m_nMoves % nWords) ? 0 : 0xFFFF) << nWords << " " << i;
    }
    black.Node().m_pSearchData = nullptr;
}

TEST(MakeMove, ChildrenOfRandomPositionsHaveSoundDerivedFields) {
    int nChildren = 0;
    for (TChessboard& node : testing::RandomPositions(1500, 7)) {
        for (TMove move : LegalMoves(node)) {
            TChessboard child = ChildOf(node);
            const bool bMade = node.WhiteToMove() ? MakeWhiteMove(child, move) != 0 : MakeBlackMove(child, move, 0) != 0;
            ASSERT_TRUE(bMade) << GetFENString(node, false) << " " << MoveToUci(move);
            ASSERT_EQ(testing::CheckDerivedFields(child), "") << GetFENString(node, false) << " " << MoveToUci(move);
            ++nChildren;
        }
    }
    EXPECT_GT(nChildren, 10000);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The look-ahead helper: inside, the board, the counters and White's cached squares are those of
// the move played; afterwards the node is what it was, captures and promotions included.
TEST(WithWhiteManPlayed, ShowsTheMoveAndTakesItBackWhole) {
    struct TCase {
        const char* szFen;
        const char* szMove;
        TPieceCode ucPlaced;
    };
    const TCase aCases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "a1a7", WHITE_ROOK},      // quiet, the first cached rook
        {"4k3/8/8/3q4/8/8/1B6/4K3 w - - 0 1", "b2d4", WHITE_BISHOP},  // quiet bishop
        {"4k3/8/2r5/8/3N4/8/8/4K3 w - - 0 1", "d4c6", WHITE_KNIGHT},  // takes a rook
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8", WHITE_QUEEN},    // takes and promotes
        {"4k3/8/8/8/8/7Q/8/4K3 w - - 0 1", "h3d7", WHITE_QUEEN},     // next to the king
    };
    for (const TCase& c : aCases) {
        TFenPosition position(c.szFen, 2);
        TChessboard& b = position.Node();
        const TChessboard before = b;
        const int f = Sq(c.szMove), t = Sq(c.szMove + 2);
        TChessboard seen{};
        const bool bAnswer = WithWhiteManPlayed(b, f, t, c.ucPlaced, [&] {
            seen = b;
            return true;
        });
        EXPECT_TRUE(bAnswer) << c.szMove;
        EXPECT_EQ(seen.m_board[f], EMPTY) << c.szMove;
        EXPECT_EQ(seen.m_board[t], c.ucPlaced) << c.szMove;
        // Counters and cached squares as a fresh reading of the board after the move gives them.
        TChessboard played = before;
        played.m_board[f] = EMPTY;
        played.m_board[t] = c.ucPlaced;
        ASSERT_TRUE(played.UpdateFromBoard(false)) << c.szMove;
        const auto counters = [](const TChessboard& x) {
            return std::array<int, 10>{x.m_nWhiteQueens,  x.m_nBlackQueens,  x.m_nWhiteRooks, x.m_nBlackRooks,
                                       x.m_nWhiteBishops, x.m_nBlackBishops, x.m_nWhiteKnights, x.m_nBlackKnights,
                                       x.m_nWhitePawns,   x.m_nBlackPawns};
        };
        EXPECT_EQ(counters(seen), counters(played)) << c.szMove;
        if (c.ucPlaced == WHITE_QUEEN) {
            EXPECT_EQ(seen.m_whiteQueenSquare, t) << c.szMove;
        }
        if (c.ucPlaced == WHITE_ROOK) {
            EXPECT_TRUE(seen.m_whiteRookSquares[0] == t || seen.m_whiteRookSquares[1] == t) << c.szMove;
        }
        // Afterwards: everything up to the cached squares byte for byte; those hold the same
        // squares (a man put back may take the other slot, and a promoted queen's square is left
        // behind once no queen is counted).
        constexpr std::size_t kCached = offsetof(TChessboard, m_whiteRookSquares);
        EXPECT_EQ(std::memcmp(&b, &before, kCached), 0) << c.szMove;
        const auto pair = [](const std::uint8_t* p, int n) -> std::pair<int, int> {
            if (n >= 2) return {std::min(p[0], p[1]), std::max(p[0], p[1])};
            return {n ? p[0] : 0, 0};
        };
        EXPECT_EQ(pair(b.m_whiteRookSquares, b.m_nWhiteRooks), pair(before.m_whiteRookSquares, before.m_nWhiteRooks)) << c.szMove;
        EXPECT_EQ(pair(b.m_whiteBishopSquares, b.m_nWhiteBishops), pair(before.m_whiteBishopSquares, before.m_nWhiteBishops))
            << c.szMove;
        EXPECT_EQ(pair(b.m_whiteKnightSquares, b.m_nWhiteKnights), pair(before.m_whiteKnightSquares, before.m_nWhiteKnights))
            << c.szMove;
        if (before.m_nWhiteQueens) {
            EXPECT_EQ(b.m_whiteQueenSquare, before.m_whiteQueenSquare) << c.szMove;
        }
        EXPECT_EQ(b.m_bWhitePieceSquaresValid, before.m_bWhitePieceSquaresValid) << c.szMove;
        EXPECT_EQ(b.m_usReversibleMark, before.m_usReversibleMark) << c.szMove;
    }
}

}  // namespace
}  // namespace tarnwick
