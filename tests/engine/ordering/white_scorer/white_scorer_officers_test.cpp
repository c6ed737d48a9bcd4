// The per-call officer facts of White's scorer: the capture of Black's last officer and the lone
// queen's corner shape against a bishop.
#include <gtest/gtest.h>

#include <string>

#include "engine/ordering/white_scorer/white_scorer_analyses.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Starts the search in the constructor, so a row's position can go straight to the scorer question
// as m_pNode.
struct TOfficerRoot : TFenRoot {
    explicit TOfficerRoot(const std::string& sFen) : TFenRoot(sFen, 4) { StartSearch(1); }
};

TEST(WhiteScorerOfficers, CanWinLastBlackOfficer) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bWin; };
    // The knight's square decides between the third and fourth rows: from a1 the rook reaches a4
    // along the open a-file but does not attack b4. The second and fifth rows keep that capturable
    // knight and add one bishop, White's on c1 or Black's on h1, which turns the answer to false.
    const TRow aRows[] = {
        {"Black has no officer", "4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", false},
        {"White's rook and bishop are not a lone-officer force", "4k3/8/8/8/n7/1p6/8/R1B1K3 w - - 0 1", false},
        {"the knight cannot be taken", "4k3/8/8/8/1n6/1p6/8/R3K3 w - - 0 1", false},
        {"the rook takes the knight, the pawn runs", "4k3/8/8/8/n7/1p6/8/R3K3 w - - 0 1", true},
        {"Black keeps two officers", "4k3/8/8/8/n7/1p6/8/R3K2b w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        TOfficerRoot root(r.m_szFen);
        EXPECT_EQ(CanWinLastBlackOfficer(*root.m_pNode), r.m_bWin) << r.m_szWhat;
    }
}

bool g_bPieceMoves = false;
bool FakeCanBlackPieceMove(TChessboard&) noexcept { return g_bPieceMoves; }

TEST(WhiteScorerOfficers, QueenCornerShape) {
    TOrderingQuestionStandIns standIns;
    standIns.fnCanBlackPieceMove = &FakeCanBlackPieceMove;
    // Declared after standIns, so it is destroyed before the struct it was built from.
    const TOrderingStandInScope scope(standIns);
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bPieceMoves; int m_nResult; };
    const TRow aRows[] = {
        // Queen a3 above the king a1, bishop b2 beside it on the queen's diagonal, kings two apart.
        {"the corner shape, Black's pieces stuck", "8/8/8/8/8/Q7/pbK5/k7 w - - 0 1", false, 1},
        {"a Black piece can still move", "8/8/8/8/8/Q7/pbK5/k7 w - - 0 1", true, 0},
        {"a far pawn on the h-file is harmless", "8/8/7p/8/8/Q7/pbK5/k7 w - - 0 1", false, 1},
        {"a pawn low beside the White king's file breaks free", "8/8/8/3p4/8/Q7/pbK5/k7 w - - 0 1", false, 0},
        {"the kings three apart", "8/8/8/8/Q7/3K4/pb6/k7 w - - 0 1", false, 0},
        {"White keeps a pawn", "8/8/8/8/7P/Q7/pbK5/k7 w - - 0 1", false, 0},
    };
    for (const TRow& r : aRows) {
        g_bPieceMoves = r.m_bPieceMoves;
        TOfficerRoot root(r.m_szFen);
        EXPECT_EQ(ComputeQueenCornerResult(*root.m_pNode), r.m_nResult) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
