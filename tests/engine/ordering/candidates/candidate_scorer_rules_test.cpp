// The trial-based scorer's late corrections, one row per correction: a small position where the
// condition the correction reads is toggled alone (a flag of the thread, the problem or the
// scorer's input) and the order of the list changes with it, or SafeMode is switched on. Also the
// node tests that only these corrections ask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/ordering/white_scorer/candidate_board_tests.h"
#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/ordering/white_scorer/candidate_scorer_helpers.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/heuristics/seasnake/sea_snake_position_island.h"
#include "engine/nodecheck/zugzwang_triangle.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "registers/temporary/analysis_cache.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Plays the line (e2e4 form) from the node into the node stack and returns the last node.
TChessboard& PlayLine(TChessboard& node, const std::vector<std::string>& line) {
    TChessboard* p = &node;
    for (const std::string& s : line) {
        TMove aMoves[kMoveListCapacity + 8];
        const int n = p->WhiteToMove() ? GenerateAllWhiteMoves(*p, aMoves) : GenerateBlackReplyList(*p, aMoves);
        const TMove* pFound = std::find_if(aMoves, aMoves + n, [&](const TMove& m) { return MoveToLongAlgebraic(m) == s; });
        if (pFound == aMoves + n) throw std::runtime_error("no move " + s);
        TChessboard& child = PrepareChild(*p);
        TMove m = *pFound;
        const bool bMade = p->WhiteToMove() ? MakeWhiteMove(child, m) != 0 : MakeBlackMove(child, m, 0) != MAKE_REFUSED;
        if (!bMade) throw std::runtime_error("refused " + s);
        p = &child;
    }
    return *p;
}

struct TScored {
    std::vector<std::string> m_order;
    std::vector<int> m_bytes;
    bool m_bSafeMode = false;
    std::uint16_t m_usTraits = 0;
};

struct TRuleRow {
    const char* m_szWhat;
    const char* m_szFen;
    std::vector<std::string> m_line;    // played from the root first
    std::vector<std::string> m_moves;   // the list scored at the last node (empty: every move)
    std::uint32_t m_uHeur;              // the node's heuristics in both runs
    // Sets the condition the correction reads (bOn) or leaves it unset.
    std::function<void(TChessboard& node, TCandidateScorerInput& in, bool bOn)> m_fnCondition;
    const char* m_szMove;       // the move the correction favours
    const char* m_szOvertaken;  // a move it passes only under the condition ("": it stays first, lower)
};

TScored Score(const TRuleRow& row, bool bOn) {
    TFenRoot root(row.m_szFen, 7);
    root.StartSearch(2);
    root.m_problem.m_bSafeMode = 0;
    TChessboard& node = PlayLine(*root.m_pNode, row.m_line);
    node.m_ucSearchType = 2;
    node.Heur = row.m_uHeur;
    node.HeurParams = ComputeHeurParams(node);
    TCandidateScorerInput in;
    row.m_fnCondition(node, in, bOn);
    std::vector<TMove> moves;
    TMove aAll[kMoveListCapacity + 8];
    const int nAll = GenerateAllWhiteMoves(node, aAll);
    if (row.m_moves.empty()) moves.assign(aAll, aAll + nAll);
    for (const std::string& s : row.m_moves) {
        const TMove* p = std::find_if(aAll, aAll + nAll, [&](const TMove& m) { return MoveToLongAlgebraic(m) == s; });
        if (p == aAll + nAll) throw std::runtime_error("no move " + s);
        moves.push_back(*p);
    }
    std::uint8_t ucProved = 0;
    const int n = ScoreCandidatesByTrial(node, int(moves.size()), moves.data(), &ucProved, in);
    TScored out;
    for (int i = 0; i < n; ++i) {
        out.m_order.push_back(MoveToLongAlgebraic(moves[std::size_t(i)]));
        out.m_bytes.push_back(std::uint8_t(moves[std::size_t(i)].m_score));
    }
    out.m_bSafeMode = root.m_problem.m_bSafeMode != 0;
    out.m_usTraits = node.m_shPositionTraits;
    return out;
}

std::string Show(const TScored& s) {
    std::string t;
    for (std::size_t i = 0; i < s.m_order.size(); ++i) t += s.m_order[i] + ":" + std::to_string(s.m_bytes[i]) + " ";
    return t;
}

int IndexOf(const TScored& s, const std::string& sMove) {
    const auto it = std::find(s.m_order.begin(), s.m_order.end(), sMove);
    if (it == s.m_order.end()) throw std::runtime_error("not kept: " + sMove);
    return int(it - s.m_order.begin());
}

// Each row toggles only what its correction reads (apart from rows 43 and 48, whose conditions
// are node bits that other rules read as well); the favoured move moves ahead with it.
TEST(CandidateScorerRules, EachCorrectionChangesTheOrder) {
    const TRuleRow aRows[] = {
        {"33: a guarded knight steps from afar onto its listed square beside its king's side: the rook takes it",
         "7k/7p/6p1/8/4n3/8/8/K4R2 w - - 0 1", {"a1b1", "e4f6"}, {}, SH_DONTLETFIGUREUNBLOCK,
         [](TChessboard& node, TCandidateScorerInput&, bool bOn) {
             ThreadState(node).m_DLFU.m_ucCount = 1;
             ThreadState(node).m_DLFU.m_aucSquares[0] = 45;
             // Off: f6 is not the knight's listed square.
             node.DLFUSquares[0] = bOn ? 45 : 255;
         },
         "f1f6", ""},
        {"35: island analyses cached: the pawn takes back on d5, where the knight was taken",
         "4k3/8/4p3/8/2P5/2N5/8/K2R4 w - - 0 1", {"c3d5", "e6d5"}, {}, 0,
         [](TChessboard&, TCandidateScorerInput& in, bool bOn) { in.m_bAnalysisCacheFilled = bOn; }, "c4d5", "d1f1"},
        {"43: many Black pawns: the rook leaves its shut lines for an open rank",
         "r6k/p1p1p1pp/8/8/1P6/1RP5/8/K7 w - - 0 1", {}, {}, 0,
         [](TChessboard& node, TCandidateScorerInput&, bool bOn) {
             if (bOn) node.m_shPositionTraits = std::uint16_t(node.m_shPositionTraits | 0x20);
             else node.m_shPositionTraits = std::uint16_t(node.m_shPositionTraits & ~0x20);
         },
         "b3b2", "a1a2"},
        {"46: the line pattern on g8: the queen's quiet threat on the g-file",
         "1n5k/pp6/5K2/8/8/8/8/Q7 w - - 0 1", {}, {}, 0,
         [](TChessboard& node, TCandidateScorerInput&, bool bOn) {
             node.m_shPositionTraits = std::uint16_t(node.m_shPositionTraits | 0x200);
             ThreadState(node).m_ZugzwangPattern[3] = bOn ? 62 : 255;
         },
         "a1g1", "a1h1"},
        {"48: kings near in one-colour play: the king step that shortens its route",
         "7k/8/8/8/8/8/8/K5R1 w - - 0 1", {}, {"a1a2", "a1b2", "g1g2"}, 0,
         [](TChessboard& node, TCandidateScorerInput&, bool bOn) {
             if (bOn) node.Heur |= SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE;
             node.HeurParams = ComputeHeurParams(node);
         },
         "a1b2", "a1a2"},
        {"56: Black's pawn pushes covered by the bishop: it takes the pawn that just moved",
         "4k3/6p1/8/8/8/8/3B4/K6R w - - 0 1", {"a1b1", "g7g5"}, {}, 0,
         [](TChessboard& node, TCandidateScorerInput&, bool bOn) { ThreadState(node).m_bBlackPawnPushesCovered = bOn; },
         "d2g5", "h1h7"},
    };
    for (const TRuleRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        const TScored off = Score(r, false), on = Score(r, true);
        SCOPED_TRACE("off: " + Show(off) + "\non: " + Show(on));
        ASSERT_EQ(on.m_order.size(), off.m_order.size()) << "a correction only orders";
        const int nOff = IndexOf(off, r.m_szMove), nOn = IndexOf(on, r.m_szMove);
        if (*r.m_szOvertaken != 0) {
            EXPECT_GT(nOff, IndexOf(off, r.m_szOvertaken));
            EXPECT_LT(nOn, IndexOf(on, r.m_szOvertaken));
        } else {
            EXPECT_EQ(nOn, 0);
            EXPECT_LE(2 * on.m_bytes[std::size_t(nOn)], off.m_bytes[std::size_t(nOff)]);
        }
    }
}

int ByteOf(const TScored& s, const std::string& sMove) { return s.m_bytes[std::size_t(IndexOf(s, sMove))]; }

// Corrections that weigh a move by a fraction (or reset it): with the condition the move's byte is
// lower than without it, and the kept list is the same.
TEST(CandidateScorerRules, EachCorrectionLowersItsMove) {
    const TRuleRow aRows[] = {
        {"12: the king's march under the guard list: a knight check from below a pawn beside a guarded square",
         "8/8/4k3/3p4/8/1N6/8/K6R w - - 0 1", {}, {}, SH_DONTLETFIGUREUNBLOCK,
         [](TChessboard& node, TCandidateScorerInput& in, bool bOn) {
             in.m_bKingMarchMode = true;
             in.m_ucKingApproachStep = 0;  // a step stands: rule 13 and the march's quiet-move weight keep out
             ThreadState(node).m_DLFU.m_ucCount = 1;
             node.DLFUSquares[0] = bOn ? 42 : 255;  // c6, empty, beside the pawn on d5
         },
         "b3d4", ""},
        // (Fewer than six moves: a long run of equal scores would be ordered again by other counts.)
        {"13: no approach step: the move that frees the king's way",
         "7k/8/8/8/8/8/8/K5R1 w - - 0 1", {}, {"a1a2", "g1g2", "g1g3"}, 0,
         [](TChessboard&, TCandidateScorerInput& in, bool bOn) {
             in.m_bHasBlockingMove = bOn;
             in.m_BlockingFigureMove = MakeMove(6, 14);  // g1-g2
         },
         "g1g2", ""},
        {"32: a lone rook takes an undefended knight while the king has room off the edge",
         "8/8/8/3k4/8/8/6n1/K5R1 w - - 0 1", {}, {}, 0,
         [](TChessboard& node, TCandidateScorerInput&, bool bOn) {
             if (bOn) node.m_shPositionTraits = std::uint16_t(node.m_shPositionTraits | 0x2);
             else node.m_shPositionTraits = std::uint16_t(node.m_shPositionTraits & ~0x2);
         },
         "g1g2", ""},
    };
    for (const TRuleRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        const TScored off = Score(r, false), on = Score(r, true);
        SCOPED_TRACE("off: " + Show(off) + "\non: " + Show(on));
        ASSERT_EQ(on.m_order.size(), off.m_order.size()) << "a correction only orders";
        EXPECT_LT(ByteOf(on, r.m_szMove), ByteOf(off, r.m_szMove));
    }
}

// A capture that nothing takes back and after which the White king finds an approach step (the
// route search is the heuristics' hook) weighs half, and its replies count no more as excess.
TEST(CandidateScorerRules, CaptureOpeningTheKingsApproach) {
    const TRuleRow row{"13", "8/8/8/3k4/8/8/6n1/K5R1 w - - 0 1", {}, {"a1a2", "g1g2", "g1h1"}, 0,
                       [](TChessboard&, TCandidateScorerInput&, bool) {}, "g1g2", ""};
    TOrderingQuestionStandIns standIns;
    standIns.fnFindWhiteKingApproachStep = [](TChessboard&) { return std::uint8_t(255); };
    const TScored off = [&] {
        const TOrderingStandInScope scope(standIns);
        return Score(row, true);
    }();
    standIns.fnFindWhiteKingApproachStep = [](TChessboard& b) { return std::uint8_t(b.WhiteKingSquare() + 1); };
    const TScored on = [&] {
        const TOrderingStandInScope scope(standIns);
        return Score(row, true);
    }();
    SCOPED_TRACE("off: " + Show(off) + "\non: " + Show(on));
    ASSERT_EQ(on.m_order.size(), off.m_order.size());
    EXPECT_LT(ByteOf(on, "g1g2"), ByteOf(off, "g1g2"));
    // Quiet moves do not ask the route.
    EXPECT_EQ(ByteOf(on, "g1h1"), ByteOf(off, "g1h1"));
}

// The scored list stands in the thread's hand-over fields during and after the call.
// A node of a peer problem: the queen's check Qg8+ leaves Black one king step to the edge, after
// which no reply gives the king a flight. Its count of one stays as it is (no formula, no excess
// weight), so it goes before the capture Qxf6+, which it would follow otherwise.
TEST(CandidateScorerRules, KingStepToTheEdgeKeepsItsCount) {
    const TRuleRow row{"10", "7Q/8/3pprk1/R1b3r1/2Pn2P1/1P1P1N2/3P1K1N/1BB5 w - - 0 1", {}, {"h8f6", "h8g8", "h8e8"}, 0,
                       [](TChessboard&, TCandidateScorerInput&, bool) {}, "h8g8", ""};
    const TScored s = Score(row, true);
    SCOPED_TRACE(Show(s));
    ASSERT_EQ(s.m_order.size(), 3u);
    EXPECT_EQ(s.m_order[0], "h8g8");
    EXPECT_LE(s.m_bytes[0], 1);
}

TEST(CandidateScorerRules, ScoredListStaysHandedOver) {
    TFenRoot root("7k/8/8/8/8/8/8/KR6 w - - 0 1", 7);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    TMove aMoves[kMoveListCapacity + 8];
    const int n = GenerateAllWhiteMoves(node, aMoves);
    std::uint8_t ucProved = 0;
    const int nKept = ScoreCandidatesByTrial(node, n, aMoves, &ucProved, TCandidateScorerInput{});
    EXPECT_EQ(nKept, n);
    EXPECT_EQ(ThreadState(node).m_pHandOverMoves, aMoves);
    EXPECT_EQ(int(ThreadState(node).m_ucHandOverMoveCount), n);
}

// A lone rook's quiet move that Black answers only with pawn moves, while a Black bishop stands
// boxed in by its own pawns: SafeMode goes on (with the node's trait bit) only when the problem
// lets the search decide it and the bishop is not held on the guard list.
TEST(CandidateScorerRules, LoneRookSwitchesSafeModeOn) {
    struct TRow { const char* m_szWhat; bool m_bDynamic; bool m_bBishopListed; bool m_bSafeMode; };
    const TRow aRows[] = {
        {"the problem keeps SafeMode as it is", false, false, false},
        {"the bishop is free of the guard list", true, false, true},
        {"the guard list holds the boxed bishop", true, true, false},
    };
    for (const TRow& t : aRows) {
        SCOPED_TRACE(t.m_szWhat);
        const TRuleRow row{"25", "6bk/5ppp/8/8/8/8/R7/K7 w - - 0 1", {}, {"a1b1", "a2b2"}, 0,
                           [&](TChessboard& node, TCandidateScorerInput&, bool) {
                               node.m_pProblem->m_bDynamicSafeMode = t.m_bDynamic;
                               if (t.m_bBishopListed) {
                                   ThreadState(node).m_DLFU.m_ucCount = 1;
                                   ThreadState(node).m_DLFU.m_aucSquares[0] = 62;
                                   ThreadState(node).m_ucRootBlockedBishops = 1;  // as the root analysis finds it
                               }
                           },
                           "", ""};
        const TScored s = Score(row, true);
        EXPECT_EQ(s.m_bSafeMode, t.m_bSafeMode);
        EXPECT_EQ((s.m_usTraits & 0x200) != 0, t.m_bSafeMode);
        EXPECT_EQ(s.m_order.size(), 2u);
    }
}

// The pawn retake reads the problem's island analyses as the sea-snake code leaves them: through
// the White scorer with the trial-based route on, an entry in the cache makes the pawn's retake on
// d5 pass the rook's move; a capture on another square than White's last arrival stays as it was.
TEST(CandidateScorerRules, CachedIslandAnalysesReachThePawnRetake) {
    SetCandidateScorerEnabled(true);
    struct TBack {
        ~TBack() { SetCandidateScorerEnabled(kCandidateScorerDefault); }
    } back;
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::vector<std::string> m_line;
        bool m_bChanges;
    };
    const TRow aRows[] = {
        {"the pawn takes back where the knight was taken", "4k3/8/4p3/8/2P5/2N5/8/K2R3R w - - 0 1", {"c3d5", "e6d5"},
         true},
        {"the pawn takes a pawn away from White's last arrival", "4k3/8/4p3/3p4/2P5/2N5/8/K2R3R w - - 0 1",
         {"c3e2", "e6e5"}, false},
    };
    auto Run = [](const TRow& r, bool bCached) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        root.m_problem.m_bSafeMode = 0;
        TChessboard& node = PlayLine(*root.m_pNode, r.m_line);
        node.m_ucSearchType = 2;
        EXPECT_TRUE(IsCandidateScorerChosen(node, false));
        if (bCached) IslandAnalyses(node).StoreUnchecked(node, {}, 255, 255, 255, TAnalysisMap{}, nullptr);
        EXPECT_EQ(HasCachedIslandAnalyses(node), bCached);
        TMove aMoves[kMoveListCapacity + 8];
        const int n = GenerateAllWhiteMoves(node, aMoves);
        int nMate = 0;
        std::uint8_t ucProved = 0;
        const int nKept = ScoreWhiteMoves(node, n, aMoves, &nMate, &ucProved, false, nullptr);
        TScored out;
        for (int i = 0; i < nKept; ++i) {
            out.m_order.push_back(MoveToLongAlgebraic(aMoves[i]));
            out.m_bytes.push_back(std::uint8_t(aMoves[i].m_score));
        }
        return out;
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        const TScored off = Run(r, false), on = Run(r, true);
        SCOPED_TRACE("empty: " + Show(off) + "\ncached: " + Show(on));
        ASSERT_EQ(on.m_order.size(), off.m_order.size()) << "a correction only orders";
        if (r.m_bChanges) {
            EXPECT_GT(IndexOf(off, "c4d5"), IndexOf(off, "d1f1"));
            EXPECT_LT(IndexOf(on, "c4d5"), IndexOf(on, "d1f1"));
        } else {
            EXPECT_EQ(on.m_order, off.m_order);
            EXPECT_EQ(on.m_bytes, off.m_bytes);
        }
    }
}

// The line-pattern correction reads the record the diagonal-rook shortcut leaves in the thread:
// filled by the installed pattern set-up for the queen's square (and the traits bit the shortcut
// sets), against the record left void. The quiet queen move that threatens mate while the king
// stays on the edge goes ahead; without the traits bit, or with the Black king off the edge,
// nothing changes.
TEST(CandidateScorerRules, ShortcutPatternReachesTheLinePatternCorrection) {
    InstallZugzwangTriangle();
    const TSpecialHeuristicsHooks& hooks = SpecialHeuristicsHooks();
    ASSERT_NE(hooks.fnSetupZugzwangPattern, nullptr);
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nQueenSquare;
        bool m_bTraitsBit;
        const char* m_szMove;       // favoured with the record filled ("": nothing changes)
        const char* m_szOvertaken;
    };
    const TRow aRows[] = {
        {"the record of the queen on e5, the king on h8", "1n5k/pp6/5K2/4Q3/8/8/8/8 w - - 0 1", 36, true, "e5g5",
         "e5e3"},
        {"the same without the traits bit", "1n5k/pp6/5K2/4Q3/8/8/8/8 w - - 0 1", 36, false, "", ""},
        {"the Black king off the edge", "1n6/pp4k1/5p2/4Q3/8/8/8/K7 w - - 0 1", 36, true, "", ""},
    };
    for (const TRow& t : aRows) {
        SCOPED_TRACE(t.m_szWhat);
        const TRuleRow row{t.m_szWhat, t.m_szFen, {}, {}, 0,
                           [&](TChessboard& node, TCandidateScorerInput&, bool bOn) {
                               ThreadState(node).m_ZugzwangPattern[3] = 255;
                               if (bOn) {
                                   hooks.fnSetupZugzwangPattern(node, t.m_nQueenSquare);
                                   ASSERT_EQ(ThreadState(node).m_ZugzwangPattern[3], t.m_nQueenSquare);
                               }
                               if (t.m_bTraitsBit) node.m_shPositionTraits = std::uint16_t(node.m_shPositionTraits | 0x200);
                           },
                           t.m_szMove, t.m_szOvertaken};
        const TScored off = Score(row, false), on = Score(row, true);
        SCOPED_TRACE("void: " + Show(off) + "\nfilled: " + Show(on));
        ASSERT_EQ(on.m_order.size(), off.m_order.size()) << "a correction only orders";
        if (*t.m_szMove != 0) {
            EXPECT_GE(ByteOf(off, t.m_szMove), ByteOf(off, t.m_szOvertaken));
            EXPECT_LT(ByteOf(on, t.m_szMove), ByteOf(on, t.m_szOvertaken));
        } else {
            EXPECT_EQ(on.m_order, off.m_order);
            EXPECT_EQ(on.m_bytes, off.m_bytes);
        }
    }
}

TChessboard Board(const char* szFen) {
    TChessboard b;
    bool bMismatch = false, bEp = false;
    if (!ParseFEN(b, szFen, bMismatch, bEp)) throw std::runtime_error(std::string("bad FEN ") + szFen);
    return b;
}

TEST(SpecialScorerHelpers, RookLinesThroughASquare) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nExpected; };
    // The rook on d4 rated in each position.
    const TRow aRows[] = {
        {"empty rank and file", "7k/8/8/8/3R4/8/8/K7 w - -", 1 | 2},
        {"a rook on the rank's h-file square, bearing on the king", "7k/8/8/8/3R3R/8/8/K7 w - -", 1 | 2 | 4 | 64},
        {"a knight beside the king not attacked with d4 emptied", "8/8/8/5k2/3Rn3/8/8/K7 w - -", 2},
        {"the same knight attacked by the bishop", "8/8/8/5k2/3Rn3/8/2B5/K7 w - -", 1 | 2},
        {"two Black men on the rank", "7k/8/8/8/1p1R1p2/8/8/K7 w - -", 2},
        {"a pawn on the file defended twice", "7k/2p1p3/3p4/8/3R4/8/8/K7 w - -", 1},
        {"a pawn on the file defended once, no rook behind", "7k/2p5/3p4/8/3R4/8/8/K7 w - -", 1},
        {"defended once with a rook on d1", "7k/2p5/3p4/8/3R4/8/8/K2R4 w - -", 1 | 2 | 8},
    };
    for (const TRow& r : aRows) {
        const TChessboard b = Board(r.m_szFen);
        EXPECT_EQ(int(RateRookLinesThroughSquare(b, 3, 3)), r.m_nExpected) << r.m_szWhat;
    }
}

TEST(SpecialScorerHelpers, GuardedFigureSquare) {
    TFenRoot root("7k/8/8/3n4/8/4P3/8/K7 w - - 0 1", 5);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    ThreadState(node).m_DLFU.m_ucCount = 1;
    node.DLFUSquares[0] = 35;
    node.DLFUSquares[1] = 27;
    EXPECT_TRUE(IsGuardedFigureSquare(node, 35));
    EXPECT_FALSE(IsGuardedFigureSquare(node, 27)) << "an entry past the list's count";
    ThreadState(node).m_DLFU.m_ucCount = 0;
    EXPECT_FALSE(IsGuardedFigureSquare(node, 35)) << "no entry in force";
}

TEST(SpecialScorerHelpers, SafeCheckInTheHandOverList) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::vector<std::string> m_list;
        bool m_bExpected;
    };
    const TRow aRows[] = {
        {"an empty list", "7k/8/8/8/8/8/8/KR6 w - - 0 1", {}, false},
        {"a rook check from afar", "7k/8/8/8/8/8/8/KR6 w - - 0 1", {"b1b2", "b1b8"}, true},
        {"a knight takes the checking rook", "7k/8/2n5/8/8/8/8/KR6 w - - 0 1", {"b1b8"}, false},
        {"the king takes the undefended rook beside it", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", {"g1g8"}, false},
        {"a king step off the rook's file uncovers a check", "7k/8/8/8/7K/8/8/7R w - - 0 1", {"h4g4"}, true},
        {"a king step along the file is not tried", "7k/8/8/8/7K/8/8/7R w - - 0 1", {"h4h5"}, false},
        {"an uncovered check, the knight beside the king undefended", "7k/8/8/7N/8/8/8/K6R w - - 0 1", {"h5g7"},
         false},
        {"the same knight defended by a rook on the g-file", "7k/8/8/7N/8/8/8/K5RR w - - 0 1", {"h5g7"}, true},
        {"a pawn's double step that the pawn beside takes en passant", "8/8/8/5k2/3p4/8/4P3/K3R3 w - - 0 1",
         {"e2e4"}, false},
        {"the same double step with no pawn beside it", "8/8/8/5k2/8/8/4P3/K3R3 w - - 0 1", {"e2e4"}, true},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TMove aAll[kMoveListCapacity + 8];
        const int nAll = GenerateAllWhiteMoves(node, aAll);
        std::vector<TMove> list;
        for (const std::string& m : r.m_list) {
            const TMove* p = std::find_if(aAll, aAll + nAll, [&](const TMove& x) { return MoveToLongAlgebraic(x) == m; });
            ASSERT_NE(p, aAll + nAll) << m;
            list.push_back(*p);
        }
        ThreadState(node).m_pHandOverMoves = list.data();
        ThreadState(node).m_ucHandOverMoveCount = std::uint8_t(list.size());
        const TChessboard before = node;
        EXPECT_EQ(HasSafeWhiteCheckInList(node), r.m_bExpected);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
    }
}

// With Black to move the list is tried after a Black pass; a Black king in check gets no pass and
// the answer is false. The list holds White moves of the root position (none of them a king move).
TEST(SpecialScorerHelpers, SafeCheckInTheHandOverListWithBlackToMove) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::vector<std::string> m_line;  // ends with Black to move
        std::vector<std::string> m_list;
        bool m_bExpected;
    };
    const TRow aRows[] = {
        {"after the pass the rook checks from afar", "7k/8/8/8/8/8/8/KR6 w - - 0 1", {"a1a2"}, {"b1b2", "b1b8"}, true},
        {"after the pass a knight takes the checking rook", "7k/8/2n5/8/8/8/8/KR6 w - - 0 1", {"a1a2"}, {"b1b8"},
         false},
        {"Black in check: no pass", "7k/8/8/8/8/8/8/KR4R1 w - - 0 1", {"g1h1"}, {"b1b8"}, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TMove aAll[kMoveListCapacity + 8];
        const int nAll = GenerateAllWhiteMoves(*root.m_pNode, aAll);
        std::vector<TMove> list;
        for (const std::string& m : r.m_list) {
            const TMove* p = std::find_if(aAll, aAll + nAll, [&](const TMove& x) { return MoveToLongAlgebraic(x) == m; });
            ASSERT_NE(p, aAll + nAll) << m;
            list.push_back(*p);
        }
        TChessboard& node = PlayLine(*root.m_pNode, r.m_line);
        ASSERT_FALSE(node.WhiteToMove());
        ThreadState(node).m_pHandOverMoves = list.data();
        ThreadState(node).m_ucHandOverMoveCount = std::uint8_t(list.size());
        const TChessboard before = node;
        EXPECT_EQ(HasSafeWhiteCheckInList(node), r.m_bExpected);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
    }
}

TEST(SpecialScorerHelpers, MostFlightsAfterAReply) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::vector<std::string> m_line;  // ends with Black to move
        int m_nExpected;
    };
    const TRow aRows[] = {
        {"mated: no reply", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", {"a1a8"}, 0},
        {"the king's only step leaves it two flights", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", {"g1g2"}, 2},
        {"the best of several replies", "8/8/8/3k4/8/8/8/K5R1 w - - 0 1", {"a1a2"}, 8},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& b = PlayLine(*root.m_pNode, r.m_line);
        const TChessboard before = b;
        EXPECT_EQ(MaxBlackKingFlightsAfterReply(b), r.m_nExpected);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0);
    }
}

// White's forcing attack: a chain of checks each leaving one escape, within the plies left (the
// six-move chain needs eleven plies; no mate in four exists), and under seven plies the short
// forcing check lines (a check that mates; a quiet rook move forces nothing).
TEST(SpecialScorerHelpers, CanWhiteContinueAttack) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nMoves;
        bool m_bExpected;
    };
    const TRow aRows[] = {
        {"a chain of six checks", "3n4/2p3p1/4prB1/n1P5/p1pP1rp1/8/1pP1Np1K/1k3N1Q w - - 0 1", 6, true},
        {"the same chain two plies short", "3n4/2p3p1/4prB1/n1P5/p1pP1rp1/8/1pP1Np1K/1k3N1Q w - - 0 1", 5, false},
        {"short form: a mating check", "k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 2, true},
        {"short form: no forcing line", "k7/8/8/3K4/8/8/8/6R1 w - - 0 1", 3, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, r.m_nMoves);
        root.StartSearch(2);
        TChessboard& b = *root.m_pNode;
        const TChessboard before = b;
        EXPECT_EQ(CanWhiteContinueAttack(b), r.m_bExpected);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0);
    }
}

// What White threatens if Black could pass (the bishop and rook-swap corrections ask it): a mate
// in one, a mate in two to four moves, nothing, or no pass at all in check. The mates in three and
// four need the plies for them: with two plies fewer the same position threatens nothing.
TEST(SpecialScorerHelpers, WhiteThreatAfterBlackPass) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nMoves;                     // the root's moves (plies 2n - 1)
        std::vector<std::string> m_line;  // ends with Black to move
        int m_nExpected;
    };
    const TRow aRows[] = {
        {"mate in one after the pass", "k7/8/1K6/8/8/8/8/6R1 w - - 0 1", 3, {"g1h1"}, 1},
        {"Black in check cannot pass", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, {"h1a1"}, -1},
        {"mate in exactly three, five plies after the pass", "k7/8/8/3K4/8/8/8/6R1 w - - 0 1", 4, {"g1h1"}, 2},
        {"the same with three plies after the pass", "k7/8/8/3K4/8/8/8/6R1 w - - 0 1", 3, {"g1h1"}, 0},
        {"mate in exactly four, seven plies after the pass", "k7/8/8/8/3K4/8/8/5Q2 w - - 0 1", 5, {"f1g1"}, 2},
        {"the same with five plies after the pass", "k7/8/8/8/3K4/8/8/5Q2 w - - 0 1", 4, {"f1g1"}, 0},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, r.m_nMoves);
        root.StartSearch(2);
        TChessboard& b = PlayLine(*root.m_pNode, r.m_line);
        const TChessboard before = b;
        EXPECT_EQ(WhiteThreatAfterBlackPass(b), r.m_nExpected);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0);
    }
}

// Be6-d7+ Kf7: the bishop on d7 checked after a quiet move; not when the move took a man, nor for
// another square, nor without the line above the node.
TEST(SpecialScorerHelpers, BishopCheckedAfterAQuietMove) {
    TFenRoot root("4k3/R7/4B3/8/8/8/8/K7 w - - 0 1", 5);
    root.StartSearch(2);
    EXPECT_FALSE(DidBishopCheckAfterQuietMove(*root.m_pNode, 44)) << "no line above the root";
    TChessboard& node = PlayLine(*root.m_pNode, {"e6d7", "e8f7"});
    EXPECT_TRUE(DidBishopCheckAfterQuietMove(node, 51));
    EXPECT_FALSE(DidBishopCheckAfterQuietMove(node, 48)) << "the rook's square";
    root.m_pNode->m_board[51] = BLACK_KNIGHT;  // as if Bd7 had taken a knight
    EXPECT_FALSE(DidBishopCheckAfterQuietMove(node, 51));
}

TEST(SpecialScorerHelpers, DrivingTheKingToTheEdge) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::vector<std::string> m_line;
        int m_nPlies;
        bool m_bTwoApart;
        bool m_bExpected;
    };
    const TRow aRows[] = {
        {"on the edge already", "7k/8/8/8/8/8/8/K5Q1 w - - 0 1", {}, 0, false, true},
        {"on the edge, the kings not two apart", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", {}, 0, true, false},
        {"on the edge, the kings two apart", "7k/8/5K2/8/8/8/8/6R1 w - - 0 1", {}, 0, true, true},
        {"a queen move to a square no Black man takes", "8/8/8/4k3/8/8/8/K6Q w - - 0 1", {}, 1, false, true},
        {"a rook alone settles nothing in one ply", "8/8/8/4k3/8/8/8/K6R w - - 0 1", {}, 1, false, false},
        {"Black to move, every reply stays on the edge", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", {"a1a2"}, 1, false, true},
        {"Black to move, the king leaves the edge", "7k/8/8/8/8/8/8/R5K1 w - - 0 1", {"a1a2"}, 1, false, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& b = PlayLine(*root.m_pNode, r.m_line);
        const TChessboard before = b;
        EXPECT_EQ(CanDriveBlackKingToEdge(b, r.m_nPlies, r.m_bTwoApart), r.m_bExpected) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
