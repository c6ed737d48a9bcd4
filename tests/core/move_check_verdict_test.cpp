// The check verdicts of generated moves against the make-move itself: on random positions and on
// every node of short trees from positions with castling, en passant and promotions, each
// pseudo-legal move's verdict (where one is given) is what making the move answers, the node-wide
// form of White's verdict agrees with it, the king steps it finds safe are made as the full
// make-move makes them, and the board is left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

struct TTally {
    int m_nJudged = 0, m_nChecks = 0, m_nRefused = 0, m_nNotJudged = 0, m_nNodeWide = 0, m_nSafeKingSteps = 0;
};

// Every pseudo-legal move of the side to move: the verdict against the make-move.
std::string CompareVerdicts(TChessboard& node, TTally& tally) {
    TMoveBuffer<kMaxMovesPerNode> aMoves;
    const bool bWhite = node.WhiteToMove();
    const int n = bWhite ? GenerateWhiteMoveList(node, aMoves) : GenerateBlackReplyList(node, aMoves);
    std::uint8_t aBoard[64];
    std::memcpy(aBoard, node.m_board, 64);
    TWhiteMoveChecks checks(node);
    for (int i = 0; i < n; ++i) {
        const TMove move = aMoves[i];
        const std::int8_t v = bWhite ? WhiteMoveCheckVerdict(node, move) : BlackMoveCheckVerdict(node, move);
        const std::string sWhere = GetFENString(node, false) + " " + MoveToUci(move);
        if (std::memcmp(aBoard, node.m_board, 64) != 0) return "board changed: " + sWhere;
        if (bWhite) {
            // The node-wide form gives the same verdict wherever it gives one.
            const std::int8_t w = checks.Verdict(move);
            if (std::memcmp(aBoard, node.m_board, 64) != 0) return "board changed: " + sWhere;
            if (w != MOVE_NOT_JUDGED && w != v)
                return "node-wide verdict " + std::to_string(w) + ", verdict " + std::to_string(v) + ": " + sWhere;
            tally.m_nNodeWide += w != MOVE_NOT_JUDGED;
        }
        if (v == MOVE_NOT_JUDGED) {
            ++tally.m_nNotJudged;
            continue;
        }
        TChessboard child = node;
        child.m_pParent = &node;
        TMove made = move;
        const bool bMade = bWhite ? MakeWhiteMove(child, made) != 0 : MakeBlackMove(child, made, 0) != MAKE_REFUSED;
        const std::int8_t expected = !bMade ? MOVE_IS_REFUSED
                                     : (bWhite ? child.IsBlackInCheck() : child.IsWhiteInCheck()) ? MOVE_GIVES_CHECK
                                                                                                  : MOVE_GIVES_NO_CHECK;
        if (v != expected)
            return "verdict " + std::to_string(v) + ", make-move " + std::to_string(expected) + ": " + sWhere;
        ++tally.m_nJudged;
        tally.m_nChecks += v == MOVE_GIVES_CHECK;
        tally.m_nRefused += v == MOVE_IS_REFUSED;
    }
    // The king steps the node-wide form found safe are made without the safety test: every move
    // comes out as the full make-move makes it, the same answer on the same child.
    if (bWhite) {
        const std::uint64_t uSafe = checks.SafeKingSteps();
        for (int i = 0; i < n; ++i) {
            TChessboard full = node, known = node;
            full.m_pParent = known.m_pParent = &node;
            TMove a = aMoves[i], b = aMoves[i];
            const std::uint8_t ucFull = MakeWhiteMove(full, a), ucKnown = MakeWhiteMoveKnowingSafeKingSteps(known, b, uSafe);
            if (ucFull != ucKnown || (ucFull && std::memcmp(&full, &known, sizeof(TChessboard)) != 0))
                return "known safe king steps: " + GetFENString(node, false) + " " + MoveToUci(aMoves[i]);
            tally.m_nSafeKingSteps += ucKnown && node.m_board[aMoves[i].m_from] == WHITE_KING &&
                                      ((uSafe >> aMoves[i].m_to) & 1);
        }
    }
    return "";
}

TEST(MoveCheckVerdict, AgreesWithTheMakeMoveOnRandomPositions) {
    TTally tally;
    for (unsigned nSeed : {5u, 6u}) {
        for (TChessboard& node : testing::RandomPositions(4000, nSeed)) {
            ASSERT_EQ(CompareVerdicts(node, tally), "");
            // The same board with the other side to move, where that side's king is not in check.
            TChessboard other = node;
            other.m_nMoves = std::uint16_t(other.m_nMoves ^ 1);
            if (other.m_nMoves && !(other.WhiteToMove() ? other.IsBlackInCheck() : other.IsWhiteInCheck())) {
                ASSERT_EQ(CompareVerdicts(other, tally), "");
            }
        }
    }
    EXPECT_GT(tally.m_nJudged, 200000);
    EXPECT_GT(tally.m_nChecks, 10000);
    EXPECT_GT(tally.m_nRefused, 10000);
    EXPECT_GT(tally.m_nNodeWide, 100000);
    EXPECT_GT(tally.m_nSafeKingSteps, 1000);
}

TEST(MoveCheckVerdict, AgreesWithTheMakeMoveAlongLines) {
    // Castling through the line, en passant, promotions with and without capture, pins and checks.
    static const char* const aFens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    TTally tally;
    for (const char* szFen : aFens) {
        TFenPosition position(szFen, 3);
        std::string sError;
        ForEachTreeNode(position.Node(), 3, [&](TChessboard& node) {
            if (sError.empty()) sError = CompareVerdicts(node, tally);
        });
        ASSERT_EQ(sError, "") << szFen;
    }
    EXPECT_GT(tally.m_nJudged, 500000);
    EXPECT_GT(tally.m_nNotJudged, 1000);  // castling and en passant are left to the make-move
}

TEST(MoveCheckVerdict, KingStepsReadTheSquaresBlackCoversOnce) {
    // The White king (not in check) beside each kind of cover: pawns on the edge files, whose
    // captures must not wrap round the board, a knight, the Black king, a queen's lines, a man
    // the king may take only when nothing defends him, and steps that uncover a White rook.
    struct TCase {
        const char* m_szFen;
        int m_nRefused;  // king steps the make-move refuses
    };
    static const TCase aCases[] = {
        {"7k/8/8/8/8/p7/8/6K1 w - - 0 1", 0},     // the a3 pawn covers b2 only, not h1
        {"7k/8/8/8/8/7p/1K6/8 w - - 0 1", 0},     // the h3 pawn covers g2 only, not a3
        {"7k/8/8/8/p7/8/2K5/8 w - - 0 1", 1},     // b3
        {"7k/8/8/8/8/8/4K3/1n6 w - - 0 1", 1},    // d2
        {"8/8/8/8/3k4/8/3K4/8 w - - 0 1", 3},     // c3, d3, e3
        {"7k/8/8/8/8/3q4/8/4K3 w - - 0 1", 4},    // d1, d2, e2, f1
        {"3r3k/8/8/8/8/3n4/4K3/8 w - - 0 1", 3},  // e1 and f2 by the knight, d3 defended by the rook
        {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", 0},   // every step off the file checks
    };
    for (const TCase& c : aCases) {
        TFenPosition position(c.m_szFen, 3);
        TChessboard& node = position.Node();
        TWhiteMoveChecks checks(node);
        TMoveBuffer<kMaxMovesPerNode> aMoves;
        const int n = GenerateWhiteMoveList(node, aMoves);
        int nRefused = 0;
        for (int i = 0; i < n; ++i) {
            if (node.m_board[aMoves[i].m_from] != WHITE_KING) continue;
            TChessboard child = node;
            child.m_pParent = &node;
            TMove made = aMoves[i];
            const bool bMade = MakeWhiteMove(child, made) != 0;
            const std::int8_t expected = !bMade ? MOVE_IS_REFUSED : child.IsBlackInCheck() ? MOVE_GIVES_CHECK : MOVE_GIVES_NO_CHECK;
            EXPECT_EQ(checks.Verdict(aMoves[i]), expected) << c.m_szFen << " " << MoveToUci(aMoves[i]);
            nRefused += !bMade;
        }
        EXPECT_EQ(nRefused, c.m_nRefused) << c.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick
