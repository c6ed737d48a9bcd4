// The heuristics dialog's reading: what it refuses with which message, what it writes into the
// root, its search data and its problem, and the bits it never touches.
#include "ui/model/heuristics_dialog.h"

#include <gtest/gtest.h>

#include "core/heuristic_flags.h"
#include "platform/text.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/heuristic_texts.h"
#include "engine/search/main/search_thread_data.h"
#include "problem/text_utils.h"
#include "tests/support/fen_root.h"

#include <array>
#include <atomic>
#include <tuple>

#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "solving/solve_run.h"

namespace tarnwick::ui::test {
namespace {

// White: Kg1, Bb2 (on a1-h8), Rd1; Black: Kg8, Nc5 (not on a long diagonal), Bf6 (on a1-h8).
constexpr const char* kFen = "6k1/8/5b2/2n5/8/8/1B6/3R2K1 w - - 0 1";

TEST(HeuristicsDialog, SquaresAsTyped) {
    const struct { const wchar_t* m_sz; bool m_bEmpty; int m_nExpected; } rows[] = {
        {L"c4", false, 26}, {L"C4", false, 26}, {L"Bc4", false, 26}, {L"bc4", false, 26}, {L" c4 ", false, 26},
        {L"", true, 255}, {L"", false, -1}, {L"c9", false, -1}, {L"i4", false, -1}, {L"c", false, -1}, {L"c44x", false, -1},
    };
    for (const auto& r : rows) {
        const auto o = ReadSquareText(r.m_sz, r.m_bEmpty);
        EXPECT_EQ(o ? int(*o) : -1, r.m_nExpected) << platform::WideToUtf8(r.m_sz);
    }
}

TEST(HeuristicsDialog, RefusalsNameTheFault) {
    TFenRoot root(kFen, 5);
    const THeuristicsFields base = FillHeuristicsFields(*root.m_pNode);
    const struct {
        const char* m_szCase;
        std::function<void(THeuristicsFields&)> m_fnSet;
        std::wstring m_sMessage;
    } rows[] = {
        {"main diagonal: no Black man there", [](THeuristicsFields& f) { f.m_sMainDiagonalSquare = L"b2"; },
         L"Improper field (Black figure not let leave main diagonal)"},
        {"main diagonal: not a long diagonal", [](THeuristicsFields& f) { f.m_sMainDiagonalSquare = L"c5"; },
         L"Improper field (Black figure not let leave main diagonal)"},
        {"main diagonal: not a square", [](THeuristicsFields& f) { f.m_sMainDiagonalSquare = L"z9"; },
         L"Invalid piece (Black figure not let leave main diagonal)"},
        {"key line", [](THeuristicsFields& f) { f.m_nHeur |= SH_KEYLINE; f.m_sKeyLine = L"I"; }, L"Invalid field Key line"},
        {"key diagonal off the diagonal",
         [](THeuristicsFields& f) { f.m_nHeur |= SH_KEYDIAGONAL; f.m_sKeyDiagonal1 = L"a1"; f.m_sKeyDiagonal2 = L"b3"; },
         L"Invalid field Key diagonal"},
        {"key diagonal empty", [](THeuristicsFields& f) { f.m_nHeur |= SH_KEYDIAGONAL; f.m_sKeyDiagonal1 = L""; },
         L"Invalid piece (Key diagonal - field 1)"},
        {"FFM count with a blank", [](THeuristicsFields& f) { f.m_nHeur |= SH_FINDFORCEDMATE; f.m_sFFMRelax = L" 1"; },
         L"Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)"},
        {"FFM count too large",
         [](THeuristicsFields& f) { f.m_nHeur |= SH_FINDFORCEDMATE; f.m_nFFMLevel = 2; f.m_sFFMRelax = L"8"; },
         L"Number of heuristics relaxations for FFM is too large (max = 7 => #5)"},
        {"FFM at #5 takes only 0", [](THeuristicsFields& f) { f.m_nHeur |= SH_FINDFORCEDMATE; f.m_nFFMLevel = 9; f.m_sFFMRelax = L"1"; },
         L"Number of heuristics relaxations for FFM is too large (max = 0 => #5)"},
        {"edge relaxation: captures not a number", [](THeuristicsFields& f) { f.m_sEdgeRelaxCaptures = L"x"; },
         L"Invalid number of figures to capture for relaxation of edge heuristics"},
        {"edge relaxation: captures empty", [](THeuristicsFields& f) { f.m_sEdgeRelaxCaptures = L""; },
         L"Invalid number of figures to capture for relaxation of edge heuristics"},
        {"edge relaxation: captures beyond a byte", [](THeuristicsFields& f) { f.m_sEdgeRelaxCaptures = L"256"; },
         L"Invalid number of figures to capture for relaxation of edge heuristics"},
        {"edge relaxation: negative captures", [](THeuristicsFields& f) { f.m_sEdgeRelaxCaptures = L"-1"; },
         L"Invalid number of figures to capture for relaxation of edge heuristics"},
        {"defer check empty", [](THeuristicsFields& f) { f.m_sDeferCheckMoves = L" "; }, L"Invalid number of moves to defer"},
        {"defer check alone", [](THeuristicsFields& f) { f.m_sDeferCheckMoves = L"2"; },
         L"Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected."},
        {"quicker mate 0", [](THeuristicsFields& f) { f.m_sQuickerMateDepth = L"0"; }, L"Value of depth for quicker mate is out of range."},
        {"quicker mate 17", [](THeuristicsFields& f) { f.m_sQuickerMateDepth = L"17"; }, L"Value of depth for quicker mate is out of range."},
    };
    for (const auto& r : rows) {
        THeuristicsFields f = base;
        r.m_fnSet(f);
        const std::uint32_t uBefore = root.m_pNode->Heur;
        const auto o = ReadHeuristicsFields(f, *root.m_pNode, 1);
        EXPECT_EQ(o.value_or(L""), r.m_sMessage) << r.m_szCase;
        EXPECT_EQ(root.m_pNode->Heur, uBefore) << r.m_szCase << ": nothing written on a refusal";
    }
}

TEST(HeuristicsDialog, AcceptedFieldsAreWrittenAndShownAgain) {
    TFenRoot root(kFen, 5);
    TChessboard& node = *root.m_pNode;
    node.Heur = SH_ZUGZWANGTRIANGLES | SH_SEASNAKE | SH_AREKINGSNEAR;   // as a detection might leave it
    THeuristicsFields f = FillHeuristicsFields(node);
    f.m_nHeur = SH_SWEEPINGWHITEROOK | SH_KEYLINE | SH_KEYDIAGONAL | SH_FINDFORCEDMATE;   // boxes as the user left them
    f.m_sKeyLine = L"d";
    f.m_sKeyDiagonal1 = L"Bb2";
    f.m_sKeyDiagonal2 = L"f6";
    f.m_sMainDiagonalSquare = L"f6";
    f.m_nFFMLevel = 5;
    f.m_sFFMRelax = L"2";
    f.m_bRelaxHeuristics = false;
    f.m_sQuickerMateDepth = L"7";
    std::vector<std::wstring> vNotes;
    ASSERT_FALSE(ReadHeuristicsFields(f, node, 1, &vNotes));
    // The untouched and the shown-only bits keep their values; the others follow the boxes.
    EXPECT_EQ(node.Heur, SH_ZUGZWANGTRIANGLES | SH_SEASNAKE | SH_SWEEPINGWHITEROOK | SH_KEYLINE | SH_KEYDIAGONAL |
                             SH_FINDFORCEDMATE);
    EXPECT_EQ(root.m_problem.m_nKeyLineFile, 3);
    EXPECT_EQ(root.m_problem.m_nKeyDiagonal, 9 | (45 << 8));
    EXPECT_EQ(root.m_problem.m_nLFQMDepth, 13);
    EXPECT_EQ(ThreadState(node).FFMPassLevel, 5);
    EXPECT_EQ(ThreadState(node).m_ucFFMDepth, 2);
    EXPECT_EQ(ThreadState(node).m_ucMainDiagonalSquare, 45);
    ASSERT_EQ(vNotes.size(), 1u);
    EXPECT_EQ(vNotes[0], L"Note: relaxation of heuristics is off, so setting for FFM (2 time(s)) will be ignored");
    // Shown again as written.
    const THeuristicsFields again = FillHeuristicsFields(node);
    EXPECT_EQ(again.m_sQuickerMateDepth, L"7");
    EXPECT_EQ(again.m_sKeyLine, L"D");
    EXPECT_EQ(again.m_sKeyDiagonal1, L"b2");
    // Every box cleared: no heuristic left but the untouched ones; the plain search type.
    THeuristicsFields none = again;
    none.m_nHeur = 0;
    none.m_sQuickerMateDepth = L"";
    node.Heur = 0;
    ASSERT_FALSE(ReadHeuristicsFields(none, node, 1));
    EXPECT_EQ(node.Heur, 0u);
    EXPECT_EQ(node.m_ucSearchType, 2);
    EXPECT_EQ(root.m_problem.m_nLFQMDepth, -1);
}

// The edge heuristics' relaxation goes into the run's search state; with no captures asked for,
// whether pawns would count is left as it was.
TEST(HeuristicsDialog, EdgeRelaxationIsWrittenToTheSearchState) {
    TFenRoot root(kFen, 5);
    TChessboard& node = *root.m_pNode;
    const struct {
        const char* m_szCase;
        bool m_bAdvanced;
        const wchar_t* m_szCaptures;
        bool m_bPawns;
        const wchar_t* m_szDefer;
        bool m_bExtOnly;
        int m_nCaptures, m_nPawns, m_nDefer;
    } rows[] = {
        {"captures with pawns, deferred", false, L" 2 ", true, L"3", true, 2, 1, 3},
        {"captures off: the pawns flag stays", true, L"0", false, L"1", false, 0, 1, 1},
        {"captures without pawns", false, L"1", false, L"0", false, 1, 0, 0},
    };
    for (const auto& r : rows) {
        THeuristicsFields f = FillHeuristicsFields(node);
        f.m_bEdgeRelaxOnAdvancedPawn = r.m_bAdvanced;
        f.m_sEdgeRelaxCaptures = r.m_szCaptures;
        f.m_bEdgeRelaxCountPawns = r.m_bPawns;
        f.m_sDeferCheckMoves = r.m_szDefer;
        f.m_bEdgeRelaxExtEdgeOnly = r.m_bExtOnly;
        ASSERT_FALSE(ReadHeuristicsFields(f, node, 1)) << r.m_szCase;
        const TSearchStatePlain& t = ThreadState(node);
        EXPECT_EQ(t.m_bDynRelaxOnAdvancedPawn, r.m_bAdvanced ? 1 : 0) << r.m_szCase;
        EXPECT_EQ(t.m_ucExtEdgeC, r.m_nCaptures) << r.m_szCase;
        EXPECT_EQ(t.m_bDynRelaxCountPawns, r.m_nPawns) << r.m_szCase;
        EXPECT_EQ(t.m_shDeferCheckMoves, r.m_nDefer) << r.m_szCase;
        EXPECT_EQ(t.m_bDynRelaxExtEdgeOnly, r.m_bExtOnly ? 1 : 0) << r.m_szCase;
        // Shown again as written.
        const THeuristicsFields again = FillHeuristicsFields(node);
        EXPECT_EQ(again.m_sEdgeRelaxCaptures, std::to_wstring(r.m_nCaptures)) << r.m_szCase;
        EXPECT_EQ(again.m_sDeferCheckMoves, std::to_wstring(r.m_nDefer)) << r.m_szCase;
        EXPECT_EQ(again.m_bEdgeRelaxCountPawns, r.m_nPawns != 0) << r.m_szCase;
    }
}

// A run that asks for the dialog: what the dialog's OK writes is what the run's search reads.
TEST(HeuristicsDialog, TheRunSearchesWithTheDialogsEdgeRelaxation) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", 3, sError))
        << sError;
    TSolveRun run;
    std::atomic<int> nAsked{0};
    run.m_fnHeuristicsDialog = [&](TChessProblem&, TChessboard& node) {
        ++nAsked;
        THeuristicsFields f = FillHeuristicsFields(node);
        f.m_bEdgeRelaxOnAdvancedPawn = true;
        f.m_sEdgeRelaxCaptures = L"2";
        f.m_bEdgeRelaxCountPawns = true;
        f.m_sDeferCheckMoves = L"4";
        f.m_bEdgeRelaxExtEdgeOnly = true;
        return !ReadHeuristicsFields(f, node, 1).has_value();
    };
    ASSERT_TRUE(run.Start(problem, TSolveRequest{true, 1}, nullptr));
    run.Join();
    ASSERT_EQ(nAsked.load(), 1);
    EXPECT_EQ(run.Outcome().m_eCompletion, TSearchCompletion::Complete);
    const TSearchStatePlain& t = ThreadState(*problem.GetPosition());
    EXPECT_EQ(t.m_bDynRelaxOnAdvancedPawn, 1);
    EXPECT_EQ(t.m_ucExtEdgeC, 2);
    EXPECT_EQ(t.m_bDynRelaxCountPawns, 1);
    EXPECT_EQ(t.m_shDeferCheckMoves, 4);
    EXPECT_EQ(t.m_bDynRelaxExtEdgeOnly, 1);
}

// The corner distance, the key White figure and the guarded Black men: what is refused, and
// what reaches the root's search state.
TEST(HeuristicsDialog, CornerKeyFigureAndGuardedMenAreReadAndRefused) {
    TFenRoot root(kFen, 5);
    TChessboard& node = *root.m_pNode;
    const THeuristicsFields base = FillHeuristicsFields(node);
    const auto Corner = [](const wchar_t* sz, bool bSquares) {
        return [=](THeuristicsFields& f) {
            f.m_nHeur |= SH_KEEPKINGNEARCORNER;
            f.m_sNearCornerDistance = sz;
            f.m_bNearCornerInSquares = bSquares;
        };
    };
    const auto Guarded = [](std::vector<std::wstring> v) {
        return [v](THeuristicsFields& f) {
            f.m_nHeur |= SH_DONTLETFIGUREUNBLOCK;
            for (std::size_t i = 0; i < v.size(); ++i) f.m_asGuardedSquares[i] = v[i];
        };
    };
    const auto Key = [](const wchar_t* sz) {
        return [=](THeuristicsFields& f) {
            f.m_nHeur |= SH_KEYWHITEFIGURE;
            f.m_sKeyFigureSquare = sz;
        };
    };
    const std::wstring sCorner = L"Invalid maximum distance from corner in the parameter of heuristics 'Keep king near corner'";
    const struct {
        const char* m_szCase;
        std::function<void(THeuristicsFields&)> m_fnSet;
        std::wstring m_sMessage;
    } rows[] = {
        {"corner 0 squares", Corner(L"0", true), sCorner},
        {"corner 6 squares", Corner(L"6", true), sCorner},
        {"corner 3 moves", Corner(L"3", false), sCorner},
        {"corner empty", Corner(L"", true), sCorner},
        {"guarded: first field empty", Guarded({L"", L"f6"}), L"Invalid piece (Figure not let unblock #1)"},
        {"guarded: no Black man", Guarded({L"f6", L"b2"}), L"Improper square: Figure not let unblock #2"},
        {"guarded: not a square", Guarded({L"f6", L"", L"x9"}), L"Invalid piece (Figure not let unblock #3)"},
        {"key figure empty", Key(L""), L"Invalid piece (Key white figure)"},
        {"key figure a knight", Key(L"c5"), L"Invalid key white figure"},
        {"key figure off the king's lines", Key(L"Bb2"), L"Invalid key white figure (pinned piece not found)"},
    };
    for (const auto& r : rows) {
        THeuristicsFields f = base;
        r.m_fnSet(f);
        const auto o = ReadHeuristicsFields(f, node, kLanguageEnglish);
        EXPECT_EQ(o.value_or(L""), r.m_sMessage) << r.m_szCase;
    }

    // Accepted: 5 squares and 2 king moves; guarded fields 1 and 3 give two men in field order.
    for (const auto& [szDistance, bSquares, nLimit] :
         {std::tuple{L"5", true, 5}, std::tuple{L" 2", false, -2}, std::tuple{L"1x", true, 1}}) {
        THeuristicsFields f = base;
        Corner(szDistance, bSquares)(f);
        Guarded({L"Bf6", L"", L"c5"})(f);
        ASSERT_FALSE(ReadHeuristicsFields(f, node, kLanguageEnglish));
        const TSearchStatePlain& t = ThreadState(node);
        EXPECT_EQ(t.m_cNearCornerLimit, nLimit);
        EXPECT_TRUE(node.Heur & SH_KEEPKINGNEARCORNER);
        ASSERT_EQ(t.m_DLFU.m_ucCount, 2);
        EXPECT_EQ(t.m_DLFU.m_aucSquares[0], 45);
        EXPECT_EQ(t.m_DLFU.m_aucSquares[1], 34);
        EXPECT_EQ(node.DLFUSquares[1], 34);
        EXPECT_EQ(node.DLFUSquares[2], 255);
        EXPECT_EQ(t.m_DLFU.m_ucOfficers, 2);
        EXPECT_EQ(t.m_DLFU.m_bRoot, 1);
        // Shown again as written.
        const THeuristicsFields again = FillHeuristicsFields(node);
        EXPECT_EQ(again.m_sNearCornerDistance, std::to_wstring(std::abs(nLimit)));
        EXPECT_EQ(again.m_bNearCornerInSquares, nLimit > 0);
        EXPECT_EQ(again.m_asGuardedSquares[0], L"f6");
        EXPECT_EQ(again.m_asGuardedSquares[1], L"c5");
        EXPECT_EQ(again.m_asGuardedSquares[2], L"");
    }
    // Boxes cleared: the bits go, the parameters stay as they were.
    THeuristicsFields off = FillHeuristicsFields(node);
    off.m_nHeur &= ~(SH_KEEPKINGNEARCORNER | SH_DONTLETFIGUREUNBLOCK);
    ASSERT_FALSE(ReadHeuristicsFields(off, node, kLanguageEnglish));
    EXPECT_FALSE(node.Heur & (SH_KEEPKINGNEARCORNER | SH_DONTLETFIGUREUNBLOCK));
    EXPECT_EQ(ThreadState(node).m_cNearCornerLimit, 1);

    // The key figure: a White rook on the Black king's file with a Black bishop between them; a
    // Black rook there is no pin the heuristic can use.
    for (const auto& [szFen, bAccepted] : {std::pair{"6k1/8/6b1/8/8/8/8/K5R1 w - - 0 1", true},
                                          std::pair{"6k1/8/6r1/8/8/8/8/K5R1 w - - 0 1", false}}) {
        TFenRoot key(szFen, 5);
        THeuristicsFields f = FillHeuristicsFields(*key.m_pNode);
        Key(L"Rg1")(f);
        const auto o = ReadHeuristicsFields(f, *key.m_pNode, kLanguageEnglish);
        if (!bAccepted) {
            EXPECT_EQ(o.value_or(L""), L"Invalid key white figure (pinned piece not found)") << szFen;
            continue;
        }
        ASSERT_FALSE(o) << szFen;
        const TSearchStatePlain& t = ThreadState(*key.m_pNode);
        EXPECT_TRUE(key.m_pNode->Heur & SH_KEYWHITEFIGURE);
        EXPECT_EQ(t.m_cKeyFigureSquare, 6);
        EXPECT_EQ(t.m_ucKeyShieldSquare, 46);
        EXPECT_EQ(t.m_bKeyLineStraight, 1);
        EXPECT_EQ(FillHeuristicsFields(*key.m_pNode).m_sKeyFigureSquare, L"G1");
    }
}

// A run that asks for the dialog starts from the corner distance and guarded men the user typed.
TEST(HeuristicsDialog, TheRunStartsFromTheEditedCornerAndGuardedMen) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", 3, sError))
        << sError;
    TSolveRun run;
    std::atomic<int> nAsked{0};
    std::int8_t cLimit = 0;
    std::uint32_t nHeur = 0;
    std::array<std::uint8_t, 8> aucGuarded{};
    run.m_fnHeuristicsDialog = [&](TChessProblem&, TChessboard& node) {
        ++nAsked;
        THeuristicsFields f = FillHeuristicsFields(node);
        f.m_nHeur |= SH_KEEPKINGNEARCORNER | SH_DONTLETFIGUREUNBLOCK;
        f.m_sNearCornerDistance = L"2";
        f.m_bNearCornerInSquares = false;
        f.m_asGuardedSquares = {L"f6", L"c4", L"", L"", L"", L"", L"", L""};
        if (ReadHeuristicsFields(f, node, kLanguageEnglish)) return false;
        // What the run's first pass reads, taken as the dialog leaves the root.
        cLimit = ThreadState(node).m_cNearCornerLimit;
        nHeur = node.Heur;
        std::copy(std::begin(node.DLFUSquares), std::end(node.DLFUSquares), aucGuarded.begin());
        return true;
    };
    ASSERT_TRUE(run.Start(problem, TSolveRequest{true, 1}, nullptr));
    run.Join();
    ASSERT_EQ(nAsked.load(), 1);
    EXPECT_EQ(run.Outcome().m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(cLimit, -2);
    EXPECT_TRUE(nHeur & SH_KEEPKINGNEARCORNER);
    EXPECT_TRUE(nHeur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(aucGuarded[0], 45);
    EXPECT_EQ(aucGuarded[1], 26);
    EXPECT_EQ(aucGuarded[2], 255);
    // The root the run searched from holds them still (no relaxation asked of the corner rule).
    EXPECT_EQ(ThreadState(*problem.GetPosition()).m_cNearCornerLimit, -2);
}

TEST(HeuristicsDialog, EveryBoxAndFieldHasItsTooltip) {
    for (const THeuristicBox& b : HeuristicBoxes())
        EXPECT_FALSE(HeuristicBoxTooltip(b.m_nBit).empty()) << platform::WideToUtf8(b.m_sName);
    // The two promoted-man heuristics share one box and one text.
    EXPECT_EQ(HeuristicBoxTooltip(SH_DONTLETPROMOTEDQUEENMOVE), HeuristicBoxTooltip(SH_DONTLETPROMOTEDFIGUREMOVE));
    EXPECT_TRUE(HeuristicBoxTooltip(0).empty());
    for (const THeuristicsField e : {THeuristicsField::ForcedMateLevel, THeuristicsField::ForcedMateVerify,
                                     THeuristicsField::ForcedMateRelax, THeuristicsField::RelaxHeuristics,
                                     THeuristicsField::PassWithoutHeuristics, THeuristicsField::Fallback,
                                     THeuristicsField::SortIndications, THeuristicsField::QuickerMateDepth})
        EXPECT_FALSE(HeuristicsFieldTooltip(e).empty());
}

TEST(HeuristicsDialog, PassSummaryListsTheLadderAndLeavesTheRunAsItWas) {
    InstallHeuristics();   // the relaxation ladder, as the window installs it
    TFenRoot root(kFen, 5);
    TChessboard& node = *root.m_pNode;
    node.Heur = 0;
    EXPECT_EQ(HeuristicPassSummary(node), L"No heuristics selected.");
    THeuristicsFields f = FillHeuristicsFields(node);
    f.m_nHeur = SH_KEEPKINGONTHEEDGE | SH_DONTLOSEANYFIGURES | SH_AREKINGSNEAR;
    f.m_bRelaxHeuristics = true;
    ASSERT_FALSE(ReadHeuristicsFields(f, node, kLanguageEnglish).has_value());
    const std::string sFirst = FormatSpecialHeuristics(node, true);
    const std::uint32_t nHeur = node.Heur, nParams = node.HeurParams;
    const TSearchStatePlain& td = node.m_pSearchData->m_State.m_Plain;
    const std::uint8_t ucStep = td.m_ucRelaxStep, ucLevel = td.FFMPassLevel;
    const std::wstring s = HeuristicPassSummary(node);
    EXPECT_EQ(s.rfind(platform::Utf8ToWide("Pass 1: " + sFirst), 0), 0u) << platform::WideToUtf8(s);
    // One line per relaxation step, as many as the dry run counts, lettered b, c, ...
    std::size_t nLines = 0;
    for (std::size_t i = s.find(L"\n\nPass 1"); i != std::wstring::npos; i = s.find(L"\n\nPass 1", i + 1)) ++nLines;
    const auto [nSteps, nTimed] = CountRootRelaxationSteps(node);
    EXPECT_GE(nSteps, 1u);
    EXPECT_EQ(nLines, nSteps) << platform::WideToUtf8(s);
    EXPECT_NE(s.find(L"\n\nPass 1b"), std::wstring::npos);
    EXPECT_EQ(s.find(L"* time-dependent") != std::wstring::npos, nTimed != 0);
    // The run goes on with the heuristics the fields gave it.
    EXPECT_EQ(node.Heur, nHeur);
    EXPECT_EQ(node.HeurParams, nParams);
    EXPECT_EQ(td.m_ucRelaxStep, ucStep);
    EXPECT_EQ(td.FFMPassLevel, ucLevel);
    EXPECT_EQ(HeuristicPassSummary(node), s);   // and a second Show says the same
}

}  // namespace
}  // namespace tarnwick::ui::test
