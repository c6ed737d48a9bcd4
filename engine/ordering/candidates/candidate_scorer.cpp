#include "engine/ordering/candidates/candidate_scorer.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/king_zone.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/patterns/pawn_race.h"
#include "core/position_tests.h"
#include "core/mate_tests.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "core/safe_moves.h"
#include "core/scoring_helpers.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "engine/ordering/white_scorer/candidate_board_tests.h"
#include "engine/ordering/candidates/candidate_corner_ending.h"
#include "engine/ordering/trial/candidate_sweeping_rook.h"
#include "engine/ordering/white_scorer/candidate_scorer_helpers.h"
#include "engine/ordering/candidates/candidate_scorer_key_square.h"
#include "engine/ordering/white_scorer/trial_pawn_tests.h"
#include "engine/ordering/white_scorer/white_scorer_analyses.h"
#include "engine/ordering/white_scorer/white_scorer_targets.h"
#include "engine/ordering/white_scorer/white_scorer_terms.h"
#include "engine/state/ordering_layers.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/search/shortcuts/all_replies_mated.h"
#include "engine/search/node/black_king_zone_tests.h"
#include "engine/search/node/black_pawn_spare_moves.h"
#include "engine/search/shortcuts/register_mate_searches.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/search/shortcuts/safe_check_sequences.h"
#include "engine/search/node/white_king_placement.h"
#include "engine/heuristics/positions/king_zone_pressure.h"
#include "engine/ordering/white_scorer/score_white_moves_risk.h"
#include "engine/ordering/trial/white_move_trial.h"
#include "engine/patterns/detection_patterns.h"
#include "engine/search/node/capture_tests.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/modes/marked_guard_squares.h"
#include "engine/state/move_list_utils.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/safe_checking_captures.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/state/search_thread_data.h"
#include "engine/state/run_poll.h"
#include "engine/search/node/slider_pins.h"
#include "problem/chess_problem.h"
#include "problem/sort_indications.h"
#include "problem/sort_matching.h"

namespace tarnwick {

namespace {

std::atomic<bool> g_bCandidateScorerEnabled{kCandidateScorerDefault};

constexpr int kMaxCandidates = 512;
// The node's flag-word bit that says the rook-pair corner analysis stands at the node.
constexpr std::uint16_t kCornerAnalysisFlag = 0x200;
static_assert(kMoveListCapacity <= kMaxCandidates);

// Flights of the Black king with the king lifted, so that lines through its square count.
[[nodiscard]] int BlackKingFlightsLifted(TChessboard& node) noexcept {
    const TTemporaryPieceRemoval lifted(node, node.BlackKingSquare());
    return CountBlackKingFlightSquares(node);
}

[[nodiscard]] bool IsCornerSquare(int f, int r) noexcept { return (f == 0 || f == 7) && (r == 0 || r == 7); }

// Edge distance of a file or rank index: 0, 1, 2, 3, 3, 2, 1, 0.
[[nodiscard]] constexpr int LineEdgeDistance(int x) noexcept { return x < 4 ? x : 7 - x; }

// ---- entry tree -----------------------------------------------------------------------------------

// The counts the entry tree reads, once.
struct TEntryFacts {
    int WQ, WR, WB, WN, WP, BQ, BR, BB, BN, BP;
    int nKingDistance, nFlights, nAdjacent, nPawnsNearKing;
    bool bOnEdge;
};

// The classification by White's heavy pieces: true the trial-based route.
[[nodiscard]] bool ChosenByHeavyPieces(const TChessboard& node, const TEntryFacts& x) noexcept {
    const int nHeavy = x.WR + x.WQ;
    if (nHeavy == 1 && x.WN + x.WB >= 2) return true;
    if (x.WR == 1 && x.WQ == 0) {
        if (x.nPawnsNearKing > 1) return true;
        if (x.bOnEdge) return x.nKingDistance <= 4 || x.nPawnsNearKing != 0 || x.nAdjacent > 1;
        if (x.nFlights >= 5) return false;
        return x.nFlights < 2 || x.nAdjacent > std::max(2, x.nFlights) || x.nKingDistance <= 3;
    }
    if (x.WQ == 1 && x.WR == 0) {
        const bool bBlackLight = x.BB + x.BN <= 1 && x.BR + x.BQ == 0;
        if (x.bOnEdge) {
            if (x.WB == 0 && x.WN <= 1 && x.BB + x.BN == 1 && x.BR + x.BQ == 0 && x.nKingDistance > 4 &&
                x.nPawnsNearKing == 0 && x.nAdjacent == 0)
                return false;
        } else {
            if (x.nKingDistance > 3 && bBlackLight && x.nPawnsNearKing == 0 && x.nAdjacent == 0) return false;
            if (x.WP == 0 && x.WB == 0 &&
                !(node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)))
                return false;
        }
        // The bishop test. The bishop's freedom tests of the locked-position family are not part of
        // this build: a lone bishop goes on to the flight threshold.
        if (x.WB != 1 || (x.bOnEdge && x.nKingDistance < 4) || x.BR + x.BQ > 0) return true;
        int nThreshold = 2;
        for (int s = 0; s < 64; ++s)
            if (node.m_board[s] == WHITE_QUEEN) {
                if (KingDistance(s, node.BlackKingSquare()) == 2 && x.nAdjacent == 0) nThreshold = 1;
                break;
            }
        return x.nFlights < nThreshold;
    }
    if (nHeavy >= 2) return true;
    return x.WB + x.WN >= 2 || x.nFlights < 3;
}

// One pass of the loop of the entry tree; false: no trial-based route from it.
[[nodiscard]] bool EntryLoopChooses(TChessboard& node, const TEntryFacts& x, bool bFewPliesLeft) {
    const std::uint16_t t = node.m_shPositionTraits;
    const int nOfficers = x.WQ + x.WR + x.WB + x.WN;
    if ((t & 0x2) && (t & 0x4) && x.WQ == 0) return false;
    if (nOfficers == 0 || (node.Heur & SH_CAPTUREKNIGHT) || (t & 0x8) || (node.m_usNodeFlags & 0x1000)) return false;
    if ((t & 0x100) && x.WQ == 0 && !x.bOnEdge && x.WR + x.WB + x.WN <= 1 && x.nFlights > 1) return false;
    if ((t & 0x2) && x.WR + x.WQ == 0) {
        if (x.BQ + x.BR + x.BB + x.BN == 0 && !HasKingEdgeHeuristic(node, true)) return false;
        if (!x.bOnEdge && x.nFlights >= 3) return false;
    }
    // The lone queen and the thin endings of the officer analyses have plans of their own, and a
    // locked pawn position is the general scorer's.
    if (node.OneColorPlayState() + ComputeLoneQueen(node) > 0) return false;
    if (TestOfficersVsPawns(node) > 0 || CanWinLastBlackOfficer(node) || ComputeQueenCornerResult(node) != 0) return false;
    if (bFewPliesLeft && x.WR + x.WQ < 2) return false;
    if (IsLockedPawnPosition(node)) return false;
    return ChosenByHeavyPieces(node, x);
}

// Bishops and pawns against pawns on a rook file, the bishop not of the promotion square's colour.
[[nodiscard]] bool IsWrongBishopPawnRoute(const TChessboard& node, const TEntryFacts& x) noexcept {
    if (x.WQ + x.BQ + x.WR + x.BR + x.WN + x.BN + x.BB != 0) return false;
    if (x.WP == 0 || x.BP == 0 || x.WB == 0) return false;
    int nBishopColour = -1, nPawnFile = -1, nFirstPawn = -1;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (c == WHITE_BISHOP) {
            const int nColour = (FileOf(s) + RankOf(s)) & 1;
            if (nBishopColour >= 0 && nBishopColour != nColour) return false;
            nBishopColour = nColour;
        } else if (c == WHITE_PAWN) {
            if (nPawnFile >= 0 && nPawnFile != FileOf(s)) return false;
            nPawnFile = FileOf(s);
            if (nFirstPawn < 0) nFirstPawn = s;
        }
    }
    if (nPawnFile != 0 && nPawnFile != 7) return false;
    // The promotion square a8 is light (colour 1), h8 dark (colour 0).
    const int nPromotionColour = (nPawnFile + 7) & 1;
    if (nBishopColour == nPromotionColour) return false;
    if (RankOf(nFirstPawn) >= 6) return false;
    bool bInFront = false;
    for (int r = RankOf(nFirstPawn) + 1; r < 7; ++r) bInFront |= node.m_board[SquareOf(nPawnFile, r)] == BLACK_PAWN;
    if (!bInFront) return false;
    const int nBeside = nPawnFile == 0 ? 1 : 6;
    for (int r = RankOf(nFirstPawn) + 1; r < 7; ++r)
        if (node.m_board[SquareOf(nBeside, r)] == BLACK_PAWN) return true;
    return false;
}

// How a Black bishop or rook on nSq is shut in: 2 a bishop on the first rank with the White king
// there and a Black pawn on the second rank beyond it, 1 shut in, 0 free (anything else: 0).
[[nodiscard]] int BlackPieceTrapState(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    auto OnBoard = [](int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; };
    auto IsPawn = [](std::uint8_t c) { return PieceKind(c) == FIG_PAWN; };
    const std::uint8_t c = b.m_board[nSq];
    if (c == BLACK_BISHOP) {
        if (b.m_nBlackRooks + b.m_nBlackQueens == 0) return 0;
        int nState = 0;
        if (f == 0 || f == 7 || r == 0 || r == 7) {
            nState = 1;
            for (const int df : {-1, 1})
                for (const int dr : {-1, 1})
                    if (OnBoard(f + df, r + dr) && !IsPawn(b.m_board[SquareOf(f + df, r + dr)])) nState = 0;
        }
        if (r == 0 && b.m_cWhiteKingRank == 0) {
            bool bFrontShut = true;
            for (const int df : {-1, 1})
                if (OnBoard(f + df, 1) && !IsPawn(b.m_board[SquareOf(f + df, 1)])) bFrontShut = false;
            if (bFrontShut) {
                const int nStep = b.m_cWhiteKingFile < f ? 1 : -1;
                for (int x = f + nStep; x >= 0 && x < 8; x += nStep)
                    if (b.m_board[SquareOf(x, 1)] == BLACK_PAWN) return 2;
            }
        }
        return nState;
    }
    if (c != BLACK_ROOK) return 0;
    static constexpr int aSides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // left, right, below, above
    for (const auto& d : aSides) {
        const int x = f + d[0], y = r + d[1];
        if (OnBoard(x, y) && !IsBlackMan(b.m_board[SquareOf(x, y)])) return 0;
    }
    const TTemporaryPieceRemoval lifted(b, nSq);
    for (const auto& d : aSides) {
        const int x = f + d[0], y = r + d[1];
        if (!OnBoard(x, y)) continue;
        const int s = SquareOf(x, y);
        const std::uint8_t n = b.m_board[s];
        bool bImmobile = false;
        if (n == BLACK_PAWN || n == BLACK_PAWN_MARKED) {
            bImmobile = y > 0 && b.m_board[s - 8] != EMPTY && !(x > 0 && IsWhiteMan(b.m_board[s - 9])) &&
                        !(x < 7 && IsWhiteMan(b.m_board[s - 7]));
        } else if (n == BLACK_BISHOP) {
            bImmobile = true;
            for (const int df : {-1, 1})
                for (const int dr : {-1, 1})
                    if (OnBoard(x + df, y + dr) && b.m_board[SquareOf(x + df, y + dr)] != BLACK_PAWN) bImmobile = false;
        }
        if (!bImmobile || !IsAttackedByBlack(b, x, y)) return 0;
    }
    return 1;
}

// The Black man on nSq has a legal move.
[[nodiscard]] bool BlackManHasLegalMove(TChessboard& b, int nSq) noexcept {
    TMove aMoves[kMaxMovesPerNode];
    std::uint8_t n = GenerateBlackManMoves(b, nSq, aMoves);
    return FilterLegalBlackMoves(b, aMoves, n) != 0;
}

// ---- the per-move rules ------------------------------------------------------------------------------

// The node facts the rules read.
struct TNodeFacts {
    std::uint8_t ucPromotingPawn = 255;
    std::int16_t sKingZonePressure = 0;
    int nUnpinnedWhitePieces = 0;
    bool bShortTrial = false;
    bool bSafeCheckAvailable = false;  // White has a safe check in the node's list: the trial skips its own tries
    bool bWhiteHasLegalMove = false;
    bool bLoneBishopEnding = false;
    int nBlackKingFlights = 0;
    int nBlackKingZoneValue = 0;
    int nWhiteOfficers = 0, nBlackOfficers = 0;
    int nWhiteMaterial = 0, nBlackMaterial = 0;
    int nFirstBlackPawnSquare = -1, nFirstBlackPawnRank = 8;
    bool bSweepingRook = false;
    bool bParentMoveReturned = false;
    bool bLastBlackManUndefended = false;
    int nWhiteAttackersNearBlackKing = 0;
    int nLoneQueen = 0;             // the lone-queen mode: 1 or -1, else 0
    int nQueenCornerResult = 0;     // the lone queen's corner shape against a bishop
    std::uint16_t usRookSwapSquares = 0;
    int nDiagonalSquare = -1;       // the man kept on the main diagonal, where it stands now
    int nDiagonalRoom = 0;          // the empty squares of its diagonal through the Black king
    int nSweepingRookResult = 0;    // SH_SWEEPINGWHITEROOK: the pawn the rook takes (-p) or goes for (+p)
    bool bBlackOfficerEnPrise = false;
    int nWhiteKingRouteLength = -1;  // kings near in one-colour play: the White king's route, -1 none
    TKeySquareRouteFacts keySquareRoute;
};

// White's first two rooks share a file or a rank.
[[nodiscard]] bool RooksShareALine(const TChessboard& b) noexcept {
    int a = -1;
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_ROOK) {
            if (a < 0) {
                a = s;
                continue;
            }
            return FileOf(a) == FileOf(s) || RankOf(a) == RankOf(s);
        }
    return false;
}

// The queen on nQueen presses on the Black king in b: next to it on its file or rank, or her file
// (rank) beside the king's with a clear walk along it to a square next to the king or to the line
// just beyond it. bChild: b is the position after the queen's move, where an unsafe queen next to
// the king does not count.
[[nodiscard]] bool IsQueenNearBlackKing(TChessboard& b, int nQueen, bool bChild) {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank, k = b.BlackKingSquare();
    const int qf = FileOf(nQueen), qr = RankOf(nQueen);
    if (KingDistance(nQueen, k) == 1) {
        if (bChild && !IsMovedManSafe(b, nQueen)) return false;
        if (qf == kf || qr == kr) return true;
    }
    // A walk along the queen's file (bFile) or rank towards the king's rank (file) and past it.
    auto Walk = [&](bool bFile) {
        const int nStep = bFile ? Sign(kr - qr) : Sign(kf - qf);
        if (nStep == 0) return false;
        const int nKingLine = bFile ? kr : kf;
        const int nBeyond = (nKingLine + nStep < 0 || nKingLine + nStep > 7) ? nKingLine : nKingLine + nStep;
        for (int i = (bFile ? qr : qf) + nStep; i >= 0 && i < 8; i += nStep) {
            const int s = bFile ? SquareOf(qf, i) : SquareOf(i, qr);
            if (KingDistance(s, k) == 1 || i == nBeyond) return IsMovedManSafe(b, nQueen);
            if (b.m_board[s] != EMPTY) return false;
        }
        return false;
    };
    if (Abs(qf - kf) == 1 && Walk(true)) return true;
    return Abs(qr - kr) == 1 && Walk(false);
}

// Everything a move's rules leave: the working score, or a final byte.
struct TMoveOutcome {
    bool bFinal = false;
    std::uint8_t ucByte = 0;
    int S = 0;
    bool bRestart = false;  // the corner analysis starts: every move is scored again
};

// The per-move values the marks of a move leave for the later rules.
struct TMoveMarks {
    bool bMarked = false;
    bool bQueenCheckMark = false;  // a queen check the trial left one reply to, and the queen checks again
    bool bOneReply = false;        // the trial left exactly one reply
    bool bRookReplyFactor = true;  // cleared when, after that reply, White cannot keep on checking
    int nTrapState = -1;           // how the captured piece was shut in, -1 not asked
};

[[nodiscard]] TMoveOutcome Final(std::uint8_t uc) noexcept { return TMoveOutcome{true, uc, 0}; }

struct TCallState {
    // The rook-pair corner ending: the corner's lines and how many of them White's minor piece holds.
    bool bCornerAnalysis = false;
    bool bCornerRestartDone = false;
    int nCornerFile = 0, nCornerRank = 0, nCornerLineCount = 0;
    bool bSortIndicationMatched = false;
    bool bZeroMoveSaved = false;
    TMove SavedZeroMove{};
    std::uint8_t* pProvedCount = nullptr;
};

void ApplyProvedMark(TMove& move, const TWhiteMoveTrialRecord& rec, TCallState& call) noexcept {
    if (!rec.m_bMateKnown) move.m_promotion |= MOVE_MARK_WHITE;
    ++*call.pProvedCount;
}

// The capture class of the move: the captured man's rank (a minor piece counts as a rook's when
// no rook or queen is left on the board), 0 for a quiet move.
[[nodiscard]] int CaptureClass(const TChessboard& node, const TMove& move) noexcept {
    const std::uint8_t ucCaptured = node.m_board[move.m_to & 63];
    if (move.IsPass() || ucCaptured == EMPTY) return 0;
    int c = int(PieceRankTable[PieceKind(ucCaptured)]);
    if (c == 2 && node.m_nWhiteRooks + node.m_nBlackRooks + node.m_nWhiteQueens + node.m_nBlackQueens == 0) c = 3;
    return c;
}

TMoveOutcome ApplyClosingRules(TChessboard& node, TMove& move, const TWhiteMoveTrialRecord& rec, int S,
                               const TNodeFacts& f, TCallState& call, const TMoveMarks& marks, int nFirstRule,
                               const TCandidateScorerInput& in);

// Black keeps officers that the guard list does not hold immobile: more than one, or one that the
// move does not take.
[[nodiscard]] bool LeavesBlackOfficersFree(TChessboard& node, bool bTakesOfficer) {
    const int nOfficers = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    const int nHeld = CountImmobileListedBlackMen(node, BLACK_QUEEN) + CountImmobileListedBlackMen(node, BLACK_ROOK) +
                      CountImmobileListedBlackMen(node, BLACK_BISHOP) + CountImmobileListedBlackMen(node, BLACK_KNIGHT);
    return !(nOfficers == nHeld || (nOfficers == nHeld + 1 && bTakesOfficer));
}

// Rule 43: a rook in a crowded position that goes to lines better than those it leaves, while it
// stood near the Black king already, loses weight by how much better they are.
[[nodiscard]] int ScoreRookLineChange(const TChessboard& node, const TChessboard& child, int nFrom, int nTo, int S,
                                      int nTrapState) noexcept {
    const int r1 = RateRookLinesThroughSquare(child, FileOf(nTo), RankOf(nTo));
    const int k1 = r1 & 3;
    if (k1 == 0) return S;
    // Where the rook already bore on the king's zone the new lines add little, unless both lines
    // open and the piece it took was not shut in.
    if (ReachesBlackKingZone(node, nFrom) && !(k1 == 3 && nTrapState < 1)) return S;
    const int q0 = RateRookLinesThroughSquare(node, FileOf(nFrom), RankOf(nFrom));
    if ((q0 & 3) >= k1 || (k1 == 2 && (q0 & 3) == 1)) return S;
    const int m = r1 & ~q0;
    if ((m & 0x0C) != 0) return (m & 0x30) != 0 && (m & 0xC0) != 0 ? std::max(1, S / 6) : std::max(1, S / 3);
    return std::max(1, S / 2);
}

// The byte of the thread's pattern record (m_ZugzwangPattern, which the diagonal-rook shortcut
// sets up at the root, with traits bit 0x200) that holds the pattern's square (255 none).
constexpr std::size_t kLinePatternSquareByte = 3;

[[nodiscard]] bool SharesALine(int a, int b) noexcept {
    return FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b) || Abs(FileOf(a) - FileOf(b)) == Abs(RankOf(a) - RankOf(b));
}

// The kings stand two squares apart on one file or one rank.
[[nodiscard]] bool AreKingsInOpposition(const TChessboard& b) noexcept {
    const int df = Abs(b.m_cWhiteKingFile - b.m_cBlackKingFile), dr = Abs(b.m_cWhiteKingRank - b.m_cBlackKingRank);
    return (df == 0 && dr == 2) || (dr == 0 && df == 2);
}

// The White bishop on nSq reaches, along a free diagonal, a square next to the Black king. (Only
// this form of the bearing test: a king two steps away on crossing lines does not count.)
[[nodiscard]] bool BishopBearsOnBlackKing(const TChessboard& b, int nSq) noexcept {
    const int k = b.BlackKingSquare();
    for (const int dx : {-1, 1})
        for (const int dy : {-1, 1})
            for (int x = FileOf(nSq) + dx, y = RankOf(nSq) + dy; x >= 0 && x < 8 && y >= 0 && y < 8; x += dx, y += dy) {
                const int s = SquareOf(x, y);
                if (KingDistance(s, k) == 1) return true;
                if (b.m_board[s] != EMPTY) break;
            }
    return false;
}

// nSq lies on a file next to the Black king's (or a rank next to its rank) and, past the king's
// rank (file) along that line, a White rook or queen stands with the way from nSq to it free.
[[nodiscard]] bool HasWhiteHeavyPieceBehindSquare(const TChessboard& b, int nSq) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    auto Walk = [&](int dx, int dy, int nKingLine, bool bFile) {
        for (int x = FileOf(nSq) + dx, y = RankOf(nSq) + dy; x >= 0 && x < 8 && y >= 0 && y < 8; x += dx, y += dy) {
            const std::uint8_t c = b.m_board[SquareOf(x, y)];
            const int nPast = ((bFile ? y : x) - nKingLine) * (bFile ? dy : dx);
            if (c == EMPTY) continue;
            return nPast > 0 && (c == WHITE_ROOK || c == WHITE_QUEEN);
        }
        return false;
    };
    if (Abs(FileOf(nSq) - kf) == 1 && RankOf(nSq) != kr && Walk(0, Sign(kr - RankOf(nSq)), kr, true)) return true;
    return Abs(RankOf(nSq) - kr) == 1 && FileOf(nSq) != kf && Walk(Sign(kf - FileOf(nSq)), 0, kf, false);
}

// Rule 38: a move of the sweeping rook. Checks that leave the king no step are good while the rook
// has a pawn to go for; officers taken on the first rank are welcome, minor pieces taken where the
// rook hangs are not; pawns taken weigh by whether the position stays quiet behind them; then the
// rook's line towards the king and towards the pawns.
[[nodiscard]] int ScoreSweepingRookMove(TChessboard& node, TChessboard& child, const TMove& move,
                                        const TWhiteMoveTrialRecord& rec, int S, const TNodeFacts& f, int nPawnReplies,
                                        int nExcess) {
    const int nFrom = move.m_from & 63, nTo = move.m_to & 63;
    const std::uint8_t ucCaptured = node.m_board[nTo];
    const bool bCapture = !move.IsPass() && ucCaptured != EMPTY;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    if (rec.m_bGivesCheck && !bCapture) {
        if (rec.m_ucSurvivorKingMoves == 0) return f.nSweepingRookResult >= 1 ? S / 6 : S * 4;
        return S * 2;
    }
    if (bCapture && PieceKind(ucCaptured) != FIG_PAWN) {
        if (RankOf(nTo) == 0 && rec.m_ucSurvivorRecaptures == 0) return S / 12;
        if ((PieceKind(ucCaptured) == FIG_BISHOP || PieceKind(ucCaptured) == FIG_KNIGHT) && !IsMovedManSafe(child, nTo))
            return S * 12;
        return S;
    }
    if (bCapture) {
        // A White pawn right below the square with no White man beside it and no Black man beside
        // the square.
        auto PawnBelowUnflanked = [&]() {
            const int x = FileOf(nTo), y = RankOf(nTo);
            if (y == 0 || node.m_board[nTo - 8] != WHITE_PAWN) return false;
            for (const int d : {-1, 1}) {
                if (x + d < 0 || x + d > 7) continue;
                if (IsWhiteMan(node.m_board[nTo - 8 + d]) || IsBlackMan(node.m_board[nTo + d])) return false;
            }
            return true;
        };
        if (PawnBelowUnflanked() && node.m_nBlackPawns >= 2) {
            S *= 2;
        } else {
            int nFirst = -1;
            for (int s = 0; s < 64 && nFirst < 0; ++s)
                if ((child.m_board[s] & ~FIG_MARKED) == BLACK_PAWN) nFirst = s;
            const bool bQuiet = nFirst >= 0 && nFirst < 16 && !child.IsBlackInCheck() && !PassAndTestMateInOne(child);
            if (!bQuiet && !IsLastMovedManEnPrise(child)) {
                S = nTo >= 32 && HasBlackPawnAboveOnFile(child, FileOf(nTo), RankOf(nTo)) ? S / 6 : S / 10;
            }
        }
    }
    // 4.1 On the king's file, behind one defended Black officer.
    if (FileOf(nTo) == kf && !rec.m_bGivesCheck && f.nSweepingRookResult >= 1) {
        int nMen = 0, nMan = -1;
        const int sy = Sign(kr - RankOf(nTo));
        for (int y = RankOf(nTo) + sy; y != kr && sy != 0; y += sy)
            if (child.m_board[SquareOf(kf, y)] != EMPTY) {
                ++nMen;
                nMan = SquareOf(kf, y);
            }
        if (nMen == 1) {
            const std::uint8_t c = node.m_board[nMan];
            if (IsBlackMan(c) && c != BLACK_KING && PieceKind(c) != FIG_PAWN && IsAttackedByBlack(node, FileOf(nMan), RankOf(nMan)))
                S *= 4;
        }
    }
    // 4.2 The Black officer that moved last, now under the rook's eye.
    const int o = FindLastMovedBlackOfficer(node);
    if (o >= 0 && o != nTo && PieceAttacksSquare(child, o, nTo) && !IsBlackManPinned(child, FileOf(o), RankOf(o)))
        S = S + CountBlackPawnMoves(child) - nPawnReplies + 1;
    // 4.3 Away from the king's first rank.
    if (kr != 0) {
        if (!rec.m_bMaterialLoss && RankOf(nTo) == 0 && CanAttackBlackKingGuardFromFile(child, nTo)) S /= 2;
        const bool bToOffLines = FileOf(nTo) != kf && RankOf(nTo) != kr;
        if (bToOffLines && FileOf(nTo) != FileOf(nFrom) && f.nSweepingRookResult >= 0 && FindTakeablePawnAbove(child, nTo) != 0)
            S /= 3;
        if ((FileOf(nFrom) == kf || RankOf(nFrom) == kr) && bToOffLines && KingDistance(nFrom, nTo) == 2) {
            ++S;
            if (nExcess <= 1) S += 4;
        }
    }
    // 4.4 Below the king, off its file, with a free rank towards it.
    if (!f.bBlackOfficerEnPrise && kr != 0) {
        bool bStop = RankOf(nFrom) >= kr - 1 || FileOf(nFrom) == kf;
        const int sx = Sign(kf - FileOf(nFrom));
        for (int x = FileOf(nFrom) + sx; !bStop && x != kf; x += sx) bStop = node.m_board[SquareOf(x, RankOf(nFrom))] != EMPTY;
        if (!bStop) {
            if (FindTakeablePawnAbove(child, nTo) != 0 && S >= 1) --S;
            if (RankOf(nTo) < RankOf(nFrom)) ++S;
        }
    }
    return S;
}

// One candidate under the rules of its score: the move, its trial's record and the node's facts,
// the working score S (the trial's result to begin with) and what the earlier rules leave for the
// later ones. Each step applies a few rules in their order; a step that may end the scoring says so
// and leaves the outcome.
struct TCandidateRules {
    TChessboard& node;
    TChessboard& child;
    TMove& move;
    const TWhiteMoveTrialRecord& rec;
    const TNodeFacts& f;
    const TCandidateScorerInput& in;
    TCallState& call;
    const int nFrom, nTo;
    const std::uint8_t ucMoving;
    const std::uint8_t ucCaptured;
    const bool bCapture;
    int S;
    TMoveMarks marks;
    // The replies beyond Black's pawn moves, the pawn replies and the king's, as the formula weighs
    // them.
    int nPawnReplies = 0, nExcess = 0, nKingReplies = 0;
    bool bKingStepNoted = false;  // one king step to the edge kept the count as it stood
    int c = 0;                    // the capture class
    TMoveOutcome outcome;         // where a step ends the scoring

    TCandidateRules(TChessboard& nodeIn, TMove& moveIn, const TWhiteMoveTrialRecord& recIn, int nScore,
                    const TNodeFacts& facts, const TCandidateScorerInput& input, TCallState& callIn) noexcept
        : node(nodeIn), child(*recIn.m_pChild), move(moveIn), rec(recIn), f(facts), in(input), call(callIn),
          nFrom(moveIn.m_from & 63), nTo(moveIn.m_to & 63), ucMoving(nodeIn.m_board[nFrom]),
          ucCaptured(nodeIn.m_board[nTo]), bCapture(!moveIn.IsPass() && ucCaptured != EMPTY), S(nScore) {}

    // 1. A matching sort indication decides the byte alone.
    bool EndsBySortIndication() {
        if (in.m_ucSortIndicationOffset == 0 || !in.m_pSortIndications) return false;
        const std::uint8_t ucRating = RateSortIndications(*in.m_pSortIndications, in.m_nMoveNumber, node, child, move);
        if (ucRating == 0) return false;
        call.bSortIndicationMatched = true;
        std::uint8_t ucByte = 0;
        if (ucRating == 255) ucByte = kCandidateRejected;
        else if (ucRating >= 2)
            ucByte = std::uint8_t(std::clamp(int(in.m_pSortIndications->GetMaxLetterCount()) - int(ucRating) + 1, 0, 252));
        if (S <= 1) ApplyProvedMark(move, rec, call);
        outcome = Final(ucByte);
        return true;
    }

    // 2. A repetition of the line; 3. checks and stalemate. True: the move goes to the back.
    bool GoesToBackForRepetitionOrStalemate() {
        if (in.m_bRepetitionTestEnabled && rec.m_bRepetition) return true;
        if (S >= 1) {
            if (node.IsWhiteInCheck() && ucMoving != WHITE_KING && nTo != node.m_cWhiteKingCheck) ++S;
        } else if (rec.m_ucLegalReplies == 0 && !child.IsBlackInCheck()) {
            const bool bOneColour = (node.Heur & SH_ONECOLORPLAYPOSSIBLE) &&
                                    (node.OneColorPlayState() == 1 || node.OneColorPlayState() == 2);
            if (!bOneColour) return true;
        }
        return false;
    }

    // 4. Marks. A move that leaves no reply goes straight to the closing rules.
    bool EndsByMarks() {
        marks.bMarked = rec.m_bKingShuffle || S <= 1;
        if (rec.m_bKingShuffle) {
            move.m_promotion |= MOVE_MARK_WHITE;
            if (S >= 2) ++*call.pProvedCount;
        }
        if (S > 1) return false;
        ApplyProvedMark(move, rec, call);
        // A queen check that leaves one reply, after which the queen checks again.
        if (rec.m_bGivesCheck && ucMoving == WHITE_QUEEN)
            marks.bQueenCheckMark = S == 0 || CanCheckAgainAfterReply(child, nTo, rec.m_LastSurvivor);
        if (S == 1) {
            marks.bOneReply = true;
            if ((node.Heur & SH_FINDFORCEDMATE) && ThreadState(node).FFMPassLevel < 4 && !node.IsSearchRoot() &&
                node.m_nWhiteRooks >= 2)
                marks.bRookReplyFactor = CanKeepCheckingAfterReply(child, rec.m_LastSurvivor);
            return false;
        }
        if (rec.m_bMates && !call.bZeroMoveSaved) {
            call.SavedZeroMove = move;
            call.bZeroMoveSaved = true;
        }
        outcome = ApplyClosingRules(node, move, rec, 0, f, call, marks, call.bCornerAnalysis ? 44 : 42, in);
        return true;
    }

    // 5. - 9. What the replies count for: rook lifts that mate, a lone recapture, a promotion threat
    // the replies meet, replies that block a rook's line, and the split into pawn replies and the
    // replies beyond them.
    void CountReplies() {
        // 5. Rook lifts that mate; a lone recapture of a piece.
        S += rec.m_ucRookSweepMates;
        if (S == 1 && rec.m_ucOfficerCaptures != 0 && !(node.m_shPositionTraits & 0x20) &&
            node.m_nWhiteRooks + node.m_nWhiteQueens < 2 && f.nWhiteOfficers < f.nBlackOfficers + 2)
            S = move.PromotionKind() != 0 ? 2 : 3;
        // 6. A promotion threat the replies meet.
        if (f.ucPromotingPawn != 255) {
            if (rec.m_bCallerPawnTaken) S *= f.nWhiteOfficers <= 1 ? 16 : 4;
            else if (rec.m_bCallerPawnStopped) S *= f.nWhiteOfficers <= 1 ? 6 : 2;
        }
        // 7. Replies that block a White rook's line.
        if (rec.m_ucSurvivorsOnRookRank != 0) S = std::max(0, S - int(rec.m_ucSurvivorsOnRookRank));
        // 8. The replies beyond the pawn moves.
        nPawnReplies = rec.m_ucSurvivorPawnMoves;
        nExcess = S - nPawnReplies;
        if (rec.m_ucSurvivorPromotions != 0) {
            nExcess += int(rec.m_ucSafeSurvivorPromotions) - int(rec.m_ucSurvivorPromotions);
            nPawnReplies += (int(rec.m_ucSurvivorPromotions) - int(rec.m_ucSafeSurvivorPromotions) + 3) / 4;
        }
        // 9. Replies to controlled squares beyond the king's count as pawn replies (at most 3).
        nKingReplies = rec.m_ucSurvivorKingMoves;
        if (!f.bSweepingRook && nExcess > nKingReplies && rec.m_ucSafeSurvivorMoves == 0 &&
            !(node.m_nWhitePawns == 0 && node.m_nWhiteRooks == 1 && f.nWhiteOfficers == 1)) {
            const int d = nExcess - nKingReplies;
            nExcess = nKingReplies;
            nPawnReplies = std::min(nPawnReplies + d, 3);
        }
    }

    // 10. The formula. One king reply to the edge beyond the others, after which no reply leaves
    // the king a flight, keeps the count as it stands (and is spared the weight of rule 25).
    void ApplyFormula() {
        const int nToEdge = rec.m_ucSurvivorKingToEdge;
        if (node.m_shPositionTraits & 0x4000) {
            S *= 4;
        } else if (nPawnReplies == 0 && nToEdge == 1 && nExcess == 1 && node.BlackKingEdgeDistance() != 0 &&
                   MaxBlackKingFlightsAfterReply(child) == 0) {
            bKingStepNoted = true;
        } else {
            const bool bCheckCapture = rec.m_bGivesCheck && bCapture;
            const bool bFormulaA = bCheckCapture || f.nBlackKingZoneValue >= 8 || f.nBlackKingFlights == 0 ||
                                   (f.nWhiteMaterial + 1 >= 2 * f.nBlackMaterial && f.nWhiteOfficers >= 5);
            if (bFormulaA) {
                S = (nExcess + rec.m_ucSurvivorPawnUnblocks) * 4 - nToEdge + nPawnReplies;
            } else {
                const int t = nExcess + rec.m_ucSurvivorPawnUnblocks - nToEdge;
                S = t + 3 * std::min(t, 4) + 3 * nToEdge + nPawnReplies;
                // 11. A quiet queen move that leaves the king's side while a pinned man stays pinned.
                if (ucMoving == WHITE_QUEEN && !bCapture && !rec.m_bGivesCheck && IsQueenNearBlackKing(node, nFrom, false)) {
                    const std::uint8_t ucPinned = FindBlackManPinnedBySlider(child, nTo);
                    if (ucPinned != 0 && !IsQueenNearBlackKing(child, nTo, true) &&
                        !(CanWhiteCaptureOn(child, FileOf(ucPinned), RankOf(ucPinned)) &&
                          !CanWhiteCaptureOn(node, FileOf(ucPinned), RankOf(ucPinned))))
                        S = S * 4 / 3;
                }
            }
        }
    }

    // 12. - 14. The White king: its march under the guard list, its missing approach step, a safe
    // checking reply while it stands in check. The capture class is fixed here for the rules after.
    void ApplyKingMarchRules() {
        c = CaptureClass(node, move);
        // 12. The king's march under the guard list: a check by the moved man from below a Black pawn
        // that stands beside a guarded square, where the checker stays safe.
        const bool bCheckByMovedMan = child.m_cBlackKingCheck == nTo ||
                                      (child.m_cBlackKingCheck == 64 && PieceAttacksSquare(child, child.BlackKingSquare(), nTo));
        if (in.m_bKingMarchMode && (node.Heur & SH_DONTLETFIGUREUNBLOCK) && bCheckByMovedMan && RankOf(nTo) <= 5 && (child.m_board[nTo + 8] & ~FIG_MARKED) == BLACK_PAWN && IsMovedManSafe(child, nTo) &&
            IsSquareNextToDLFUSquare(node, nTo + 8))
            S = S * 3 / 4;
        // 13. No approach step for the White king: the move that frees its way goes first, and so does a
        // capture that nothing takes back after which the king finds a step.
        if (in.m_ucKingApproachStep > 63) {
            if (in.m_bHasBlockingMove && IsSameMove(move, in.m_BlockingFigureMove)) S /= 2;
            if (c > 0 && rec.m_ucSurvivorRecaptures == 0) {
                if (OrderingWhiteKingApproachStep(child) < 64) {
                    S /= 2;
                    nExcess = 0;
                }
            }
        }
        // 14. A safe checking reply while White is in check.
        if (rec.m_bCheckerSafe) S = S + S / 2 + 1;
    }

    // 15, 16. Captures: a captured man that could not move, a piece taken beside the king.
    void ApplyCaptureRules() {
        if (!(c > 0 && nExcess >= 1)) return;
        const bool bCapturedCanMove = c == 1 || CanBlackManMove(node, FileOf(nTo), RankOf(nTo));
        const int nTrap = BlackPieceTrapState(node, nTo);
        marks.nTrapState = nTrap;
        if (nTrap == 0) {
            S = std::max(0, bCapturedCanMove ? S - std::min(c, 3) : S - std::min(c, 3) / 2);
            if (c > 1) {
                if (KingDistance(nTo, node.BlackKingSquare()) <= 1 && BlackManHasLegalMove(node, nTo) &&
                    CountBlackPiecesNearBlackKing(node) < 2) {
                    S /= c;
                    // A pawn that took on the sixth rank or higher with nothing of Black's watching
                    // its way to the last rank.
                    if (ucMoving == WHITE_PAWN && RankOf(nTo) >= 5 && !IsFilePathAttackedByBlack(child, FileOf(nTo), RankOf(nTo)))
                        S /= 2;
                }
                if (f.nBlackOfficers == 1 && (f.nFirstBlackPawnSquare < 0 || f.nFirstBlackPawnSquare >= 16)) S /= 4;
            }
        } else if (nTrap >= 2) {
            ++S;
        }
    }

    // 16.3. A piece taken under the guard list that could have moved: a check keeps the lowest
    // working score; a quiet capture that leaves Black no checking or promoting reply keeps 2 unless
    // White has a safe checking capture that holds the square. A queen taking on a guard square the
    // line never touched, while Black's pieces stay held, is left to the later rules.
    void ApplyGuardListCaptureRule() {
        if (!(c >= 2 && rec.m_ucOfficerCaptures == 0 && (node.Heur & SH_DONTLETFIGUREUNBLOCK) && node.m_pSearchData &&
              !ThreadState(node).m_bDLFUFallbackRequest && CanBlackManMove(node, FileOf(nTo), RankOf(nTo)) &&
              BlackPieceTrapState(node, nTo) == 0))
            return;
        const TSearchStatePlain& td = ThreadState(node);
        bool bHeldGuard = false;
        if (ucMoving == WHITE_QUEEN && !child.IsBlackInCheck()) {
            bool bListed = false;
            for (int k = 0; k < std::min<int>(td.m_DLFU.m_ucCount, 8) && !bListed; ++k) bListed = node.DLFUSquares[k] == nTo;
            bHeldGuard = bListed && td.m_pRootNode && td.m_pRootNode->m_board[nTo] == node.m_board[nTo] &&
                         IsSquareUntouchedByLine(node, nTo) && AreBlackPiecesHeldOnDLFUSquares(node);
        }
        if (!bHeldGuard) {
            if (rec.m_bGivesCheck) {
                S = 1;
            } else if (S >= 3 && !(!node.IsWhiteInCheck() && (rec.m_ucSurvivorPromotions != 0 || rec.m_bSurvivorChecks))) {
                if (node.IsWhiteInCheck() || !HasSafeCheckingCapture(node, nTo)) S = 2;
            }
        }
    }

    // 17. The king steps while the dynamic guard squares stand; a pawn move off the file while the
    // Black king stands on the key square. 18. A move after which a queen (or what was just
    // promoted) can still be lost weighs by what is lost, unless it takes at least as much; quiet
    // ones Black's recaptures press less are worse.
    void ApplyKeySquareAndLossRules() {
        if (in.m_bDynamicDLFU && ucMoving == WHITE_KING) {
            --S;
        } else if (ucMoving == WHITE_PAWN && (node.Heur & SH_KEYSQUARE) && node.m_pSearchData) {
            const int nKey = ThreadState(node).m_cKeySquare;
            if (nKey >= 0 && nKey < 64 && node.m_board[nKey] == BLACK_KING && FileOf(nTo) != FileOf(nFrom)) S = std::max(S - 6, 0);
        }
        if (rec.m_bMaterialLoss && !(S == 1 && (f.nWhiteOfficers > 3 || c > 1))) {
            static constexpr int aLossBucket[10] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4};
            const int w = WhiteQueenLossValue(child);
            const int nBucket = aLossBucket[std::clamp(w, 0, 9)];
            const int k = move.PromotionKind();
            int r = 4;
            if (k == 0) {
                r = int(PieceRankTable[PieceKind(ucMoving)]);
                if (r == 2 && node.m_nWhiteRooks + node.m_nBlackRooks + node.m_nWhiteQueens + node.m_nBlackQueens == 0) r = 3;
            }
            if (c < std::max(nBucket, r) && !(marks.bMarked && IsEdgeSquareKnightGuarded(child, nTo)))
                S += 4 * std::max(w, k != 0 ? 9 : PieceValue(ucMoving));
            if (c == 0 && rec.m_sMinRecapturePressure < f.sKingZonePressure - 6) S *= 2;
        }
    }

    // 19. - 22. Back to the parent's square, promotions, the key figure's moves, one-colour play
    // and the king stepping back.
    void ApplyReturnPromotionAndKeyFigureRules() {
        // 19. Back to where the parent's move came from, with no Black slider behind.
        if (f.bParentMoveReturned && !IsLineToBlackSliderBeyond(node.m_board, move, node.m_lastMove.m_to & 63)) S += 16;
        // 20. Promotions.
        if (const int k = move.PromotionKind(); k != 0) {
            bool bHigh = false;
            if (IsMovedManSafe(child, nTo) && (child.IsBlackInCheck() || HasSafeMove3(child, nTo))) {
                S = k == FIG_ROOK ? S * 3 / 4 : k == FIG_QUEEN ? S / 3 : S * 7 / 8;
                bHigh = S >= 8;
            }
            if (!bHigh && k != FIG_QUEEN) ++S;
        }
        // 21. The key figure moves: from safety it gives up its post (more so when Black can take it
        // on arrival); under attack, a move where Black cannot take it is welcome.
        if (in.m_ucKeyFigureSquare < 64 && nFrom == in.m_ucKeyFigureSquare) {
            if (!in.m_bKeyFigureAttacked) {
                S += 4;
                if (rec.m_ucSurvivorRecaptures != 0) S += 18;
            } else if (rec.m_ucSurvivorRecaptures == 0) {
                S = std::max(S - 4, 0);
            }
        }
        // 22. One-colour play rewards other men's quiet moves less; a king stepping back.
        if (ucMoving != WHITE_KING && node.OneColorPlayState() != 0 && !bCapture) S += 10;
        if (ucMoving == WHITE_KING && S >= 2 && node.m_pParent && node.m_pParent->m_pParent) {
            const TMove& prev = node.m_pParent->m_lastMove;
            if (nFrom == prev.m_to && KingDistance(nTo, prev.m_from) == 1) S = std::max(S - 1, 1);
        }
    }

    // 23. A marked discovered check by a knight far from the king; by a bishop that checked from its
    // square already after White's last quiet move, when it stays on the king's old diagonal or takes.
    void ApplyDiscoveredCheckRule() {
        if ((move.m_promotion & MOVE_MARK_WHITE) && rec.m_bDiscoveredCheck && ucMoving == WHITE_KNIGHT) {
            const int d = KingDistance(nTo, node.BlackKingSquare());
            if (d > 3) S += (d - 2) / 2;
        } else if ((move.m_promotion & MOVE_MARK_WHITE) && rec.m_bDiscoveredCheck && ucMoving == WHITE_BISHOP &&
                   DidBishopCheckAfterQuietMove(node, nFrom)) {
            const int k0 = node.m_pParent->BlackKingSquare();
            if (Abs(FileOf(nTo) - FileOf(k0)) == Abs(RankOf(nTo) - RankOf(k0)) || c > 0) {
                --S;
                if (KingDistance(nTo, node.BlackKingSquare()) > 2 || c > 0) --S;
                S = std::max(S, 0);
            }
        }
    }

    // 25. A lone rook's quiet move, Black answering with pawn moves alone, while Black's pieces are
    // not all held: the heuristics may cut the solution below, so the run goes on in SafeMode (when
    // the problem lets the search decide that). Otherwise replies beyond the pawn moves weigh more.
    void ApplyPawnRepliesOnlyRule() {
        if (nExcess == 0) {
            if (node.m_nWhitePawns == 0 && node.m_nWhiteRooks == 1 && f.nWhiteOfficers == 1 && !rec.m_bGivesCheck &&
                !in.m_bRepetitionTestEnabled && nPawnReplies > 0 && f.nBlackOfficers > 0 && node.m_pProblem &&
                node.m_pProblem->m_bDynamicSafeMode != 0) {
                const bool bTakesOfficer = bCapture && IsBlackMan(ucCaptured) && ucCaptured != BLACK_KING &&
                                           PieceKind(ucCaptured) != FIG_PAWN;
                if (LeavesBlackOfficersFree(node, bTakesOfficer)) {
                    node.m_shPositionTraits = std::uint16_t(node.m_shPositionTraits | 0x200);
                    ForceSafeMode(node);  // an atomic store: other search threads read it
                }
            }
        } else if (!bKingStepNoted) {
            S += 8;
        }
    }

    // 26. A knight check from the rim.
    void ApplyRimKnightCheckRule() {
        if (S >= 2 && ucMoving == WHITE_KNIGHT && (FileOf(nTo) == 0 || FileOf(nTo) == 7 || nTo < 9 || nTo > 54) &&
            rec.m_bGivesCheck && !rec.m_bDiscoveredCheck)
            ++S;
    }

    // 28. - 31. The pawn race of a lone rook, taking Black's last-moved undefended man, pieces the
    // move leaves pinned, a queen check answered by another.
    void ApplyPawnRaceAndPinRules() {
        // 28. The pawn race of a lone rook.
        if (node.m_nWhitePawns == 0 && node.m_nBlackPawns != 0 && rec.m_ucSurvivorPawnMoves > 0 && node.m_nWhiteRooks == 1 &&
            f.nWhiteOfficers == 1 && RankOf(nTo) >= f.nFirstBlackPawnRank && nTo != f.nFirstBlackPawnSquare)
            S += 4;
        // 29. Taking the undefended man Black just moved, with the man that just arrived.
        if (f.bLastBlackManUndefended) {
            const TMove& prev = node.m_pParent->m_lastMove;
            if (nTo == (node.m_lastMove.m_to & 63) && nFrom == prev.m_to) S = 1;
            else ++S;
        }
        // 30. Pieces that the move leaves pinned.
        if (f.nUnpinnedWhitePieces > rec.m_ucUnpinnedWhitePieces)
            S = std::max(0, S - (f.nUnpinnedWhitePieces - int(rec.m_ucUnpinnedWhitePieces)));
        // 31. A queen check whose one reply the queen answers with another check.
        if (marks.bQueenCheckMark && S >= 1) --S;
    }

    // 32. - 34. Captures that gain nothing and captures of guarded figures.
    void ApplyHollowCaptureRules() {
        // 32. A lone bishop taking a pawn whose file below is free. A lone officer taking an undefended
        // piece while the king, off the edge, has room and no White pawn runs: nothing gained.
        if (c > 0 && PieceKind(ucCaptured) == FIG_PAWN) {
            if (f.bLoneBishopEnding && IsFileBelowFree(node, nTo)) {
                S /= 4;
                if (node.m_cBlackKingRank >= 6 && !rec.m_bMaterialLoss && Abs(FileOf(nTo) - node.m_cBlackKingFile) <= 1 &&
                    RankOf(nTo) >= 5)
                    S -= S / 4;
            }
        } else if (c > 0 && (node.m_shPositionTraits & 0x2) && node.BlackKingEdgeDistance() != 0 && f.nWhiteOfficers == 1 &&
                   !IsAttackedByBlack(node, FileOf(nTo), RankOf(nTo)) &&
                   !(node.m_nWhitePawns >= 2 && CountWhitePawnsInWideBlackKingBox(node) >= 2) && f.nBlackKingFlights >= 3 &&
                   (FindMostAdvancedWhitePawn(node) < 32 || TestWhitePawnAdvance(node, nullptr) == 0)) {
            S = 0;
        }
        // 33. Taking a guarded figure that has just stepped onto its listed square, from where it
        // reaches its king's side while it did not from where it came, with the taker safe there.
        if (c >= 2 && (node.Heur & SH_DONTLETFIGUREUNBLOCK) && node.m_pParent && nTo == (node.m_lastMove.m_to & 63) &&
            IsGuardedFigureSquare(node, nTo) && CanBlackManReachKingZone(node, FileOf(nTo), RankOf(nTo)) &&
            !CanBlackManReachKingZone(*node.m_pParent, FileOf(node.m_lastMove.m_from & 63), RankOf(node.m_lastMove.m_from & 63)) &&
            IsMovedManSafe(child, nTo))
            S /= 2;
        // 34. The one reply left frees a guarded figure for good.
        if (rec.m_ucSingleSurvivorDLFU != 0) S *= 4;
    }

    // 35. While island analyses are cached: taking back the pawn that took White's last arrival,
    // with a pawn or where no Black man but the king guards the square. 36. Figures the root analysis
    // added to the guard list: taking one, or a quiet queen check next to one that Black leaves
    // undefended, is worth less while nothing can take the moved man.
    void ApplyRecaptureAndAddedGuardRules() {
        if (in.m_bAnalysisCacheFilled && bCapture && IsBlackMan(ucCaptured) && PieceKind(ucCaptured) == FIG_PAWN &&
            node.m_pParent && (node.m_pParent->m_lastMove.m_to & 63) == nTo &&
            (ucMoving == WHITE_PAWN || !IsAttackedByBlackExceptKing(child, FileOf(nTo), RankOf(nTo))))
            S /= 4;
        if (node.m_pSearchData && ThreadState(node).m_AddedDLFUSquares.m_count != 0 && rec.m_ucSurvivorRecaptures == 0) {
            if (!bCapture) {
                if (rec.m_bGivesCheck && ucMoving == WHITE_QUEEN && IsUnguardedAddedDLFUSquareNear(node, nTo))
                    S = S >= 5 ? S * 3 / 4 : std::max(0, S - 1);
            } else if (IsDLFUSquareMarked(node, nTo) ||
                       (PieceKind(ucCaptured) != FIG_PAWN && (node.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) &&
                        CameFromBlackPawnRecently(node, nTo))) {
                if (rec.m_bGivesCheck) S = S >= 4 ? S * 2 / 3 : S - 2;
                else S = S >= 5 ? S * 3 / 4 : S - 1;
                S = std::max(0, S);
            }
        }
    }

    // 37. Two rooks holding the king at the extended edge: keep them together and far along it.
    // 38. The sweeping rook.
    void ApplyRookRules() {
        if ((node.Heur & SH_KEEPKINGWITHINEXTEDGE) && node.m_nWhiteRooks == 2 && node.m_nWhiteQueens == 0 &&
            node.m_nWhiteBishops + node.m_nWhiteKnights < 2 && ucMoving == WHITE_ROOK) {
            const std::uint8_t a = IsFarAlongEdge(node, nFrom, 1), b = IsFarAlongEdge(child, nTo, 2);
            if (a != 255 && b != 255) {
                const int c1 = int(RooksShareALine(node)) + a, c2 = int(RooksShareALine(child)) + b;
                if (c2 > c1) S /= 2;
                else if (c2 < c1) S *= 2;
            }
        }
        if (f.bSweepingRook && ucMoving == WHITE_ROOK)
            S = ScoreSweepingRookMove(node, child, move, rec, S, f, nPawnReplies, nExcess);
    }

    // 39. Closed pawn positions: under-promotions wait, rooks go behind blocked pawns.
    void ApplyClosedPawnRules() {
        if (!(node.m_shPositionTraits & 0x4000)) return;
        if (move.PromotionKind() != 0 && move.PromotionKind() != FIG_QUEEN) S /= 2;
        if (ucMoving != WHITE_ROOK) return;
        const int tf = FileOf(nTo), tr = RankOf(nTo);
        if ((tf > 0 && IsBlackPawnBlockedOnFile(node, tf - 1)) || (tf < 7 && IsBlackPawnBlockedOnFile(node, tf + 1))) {
            S /= 2;
            bool bBetween = false;
            const int r = NearestPawnBelow(node, tf, tr, &bBetween);
            if (r != 0) {
                S /= 2;
                if (bBetween) ++S;
                if (r == 1 || r == 2) S /= 2;
                if (r == 1) S /= 2;
            }
        }
        if (tr < 5 && node.m_nBlackPawns != 0) {
            bool bTaker = false;
            for (const int df : {-1, 1}) {
                const int x = tf + df;
                if (x < 0 || x > 7 || tr + 1 > 7) continue;
                const int p = SquareOf(x, tr + 1);
                if (node.m_board[p] == BLACK_PAWN && !IsPinnedToBlackKing(node, x, tr + 1)) bTaker = true;
            }
            if (!bTaker) {
                ++S;
                for (const int df : {-1, 1}) {
                    const int x = tf + df;
                    if (x >= 0 && x < 8 && tr > 0 && IsWhiteMan(node.m_board[SquareOf(x, tr - 1)])) {
                        ++S;
                        break;
                    }
                }
            }
        }
    }

    // 40. The man kept on the main diagonal: taking it is good; otherwise what counts is whether its
    // diagonal through the Black king gets more room (sent back) or less.
    void ApplyMainDiagonalRule() {
        if (f.nDiagonalSquare < 0) return;
        const int q = f.nDiagonalSquare;
        if (nTo == q) {
            S /= 2;
        } else {
            const int r = CountEmptyDiagonalRun(child, q);
            const int d = int(std::int8_t(std::uint8_t(r - f.nDiagonalRoom)));
            if (d > 0) {
                S = d + 244;
            } else if (d < 0) {
                S = r;
            } else if (ucMoving == WHITE_ROOK && Abs(FileOf(nTo) - FileOf(q)) == 1) {
                if (Sign(FileOf(nTo) - FileOf(q)) == Sign(node.m_cBlackKingFile - FileOf(q))) S = 8;
            } else {
                S = std::min(S + 9, 244);
            }
        }
    }

    // 41. The lone queen's captures while the queen is to be kept (or the king may not leave the
    // edge): first among the moves, a piece before a pawn.
    bool EndsByLoneQueenCapture() {
        if (!(bCapture && f.nLoneQueen != 0 &&
              ((node.Heur & SH_SAVEQUEENROOK) || ((node.Heur & SH_KEEPKINGONTHEEDGE) && ThreadState(node).m_bStrictKingOnEdge))))
            return false;
        outcome = Final(std::uint8_t(std::clamp(std::min(S, PieceKind(ucCaptured) == FIG_PAWN ? 2 : 1), 0, 252)));
        return true;
    }
};

// Verdicts, marks, base value and the corrections this build has; S starts as the trial's result.
TMoveOutcome ScoreOneCandidate(TChessboard& node, TMove& move, const TWhiteMoveTrialRecord& rec, int S,
                               const TNodeFacts& f, const TCandidateScorerInput& in, TCallState& call) {
    TCandidateRules r(node, move, rec, S, f, in, call);
    if (r.EndsBySortIndication()) return r.outcome;
    if (r.GoesToBackForRepetitionOrStalemate()) return Final(kCandidateToBack);
    if (r.EndsByMarks()) return r.outcome;
    r.CountReplies();
    r.ApplyFormula();
    r.ApplyKingMarchRules();
    r.ApplyCaptureRules();
    r.ApplyGuardListCaptureRule();
    r.ApplyKeySquareAndLossRules();
    r.ApplyReturnPromotionAndKeyFigureRules();
    r.ApplyDiscoveredCheckRule();
    r.S = ApplyKeySquareQueenRule(node, r.child, move, rec.m_bGivesCheck, r.nKingReplies, r.S, f.keySquareRoute);  // 24.
    r.ApplyPawnRepliesOnlyRule();
    r.ApplyRimKnightCheckRule();
    r.S = ApplyKeySquareRouteMoveRule(move, r.S, f.keySquareRoute);  // 27.
    r.ApplyPawnRaceAndPinRules();
    r.ApplyHollowCaptureRules();
    r.ApplyRecaptureAndAddedGuardRules();
    r.ApplyRookRules();
    r.ApplyClosedPawnRules();
    r.ApplyMainDiagonalRule();
    if (r.EndsByLoneQueenCapture()) return r.outcome;
    return ApplyClosingRules(node, move, rec, r.S, f, call, r.marks, 42, in);
}

// 42. The rook-pair corner ending: moves that bring the minor piece onto the corner's lines
// first (S weighed). A child that first shows the ending starts the analysis (true): every move is
// scored again.
[[nodiscard]] bool StartsCornerAnalysis(TChessboard& node, TChessboard& child, const TWhiteMoveTrialRecord& rec,
                                        TCallState& call, int nFrom, int nTo, std::uint8_t ucMoving, int& S) {
    if (call.bCornerAnalysis) {
        const int c2 = CountCornerLinesOfMinor(child, call.nCornerFile, call.nCornerRank);
        int e = c2 - call.nCornerLineCount;
        auto OnCornerLine = [&](int s) { return FileOf(s) == call.nCornerFile || RankOf(s) == call.nCornerRank; };
        if (e == 0 && c2 == 2 && rec.m_bDiscoveredCheck && ucMoving == WHITE_BISHOP && OnCornerLine(nFrom) &&
            OnCornerLine(nTo))
            e = 1;
        if (e == -2) S *= 3;
        else if (e == -1) S = S * 3 / 2;
        else if (e == 1) S = S >= 1 ? std::max(S * 2 / 3, 1) : std::max(S * 2 / 3, S);
        else if (e == 2) S = S >= 1 ? std::max(S / 3, 1) : std::max(S / 3, S);
        if (rec.m_bMaterialLoss) S *= 16;
    } else if (!call.bCornerRestartDone && node.BlackKingEdgeDistance() == 0 &&
               LineEdgeDistance(node.m_cBlackKingFile) <= 1 && LineEdgeDistance(node.m_cBlackKingRank) <= 1 &&
               node.m_nWhiteRooks == 2 && node.m_nWhiteQueens == 0 &&
               node.m_nWhiteBishops + node.m_nWhiteKnights == 1 && node.m_nBlackBishops + node.m_nBlackKnights == 1 &&
               node.m_nBlackRooks + node.m_nBlackQueens == 0 && IsRookPairCornerEnding(child)) {
        std::uint8_t ucRook = 255;
        const int r = FindRookEdgeRank(child, &ucRook);
        const int fl = FindRookEdgeFile(child, &ucRook);
        if ((r == 0 || r == 7) && (fl == 0 || fl == 7)) {
            call.bCornerAnalysis = true;
            call.bCornerRestartDone = true;
            call.nCornerRank = r;
            call.nCornerFile = fl;
            call.nCornerLineCount = CountCornerLinesOfMinor(child, fl, r);
            node.m_usNodeFlags = std::uint16_t(node.m_usNodeFlags | kCornerAnalysisFlag);
            return true;
        }
    }
    return false;
}

// 48. Kings near in one-colour play: the scores spread, captures less; a quiet move weighs by
// how it changes the White king's route to the Black king.
[[nodiscard]] int WeighByWhiteKingRoute(TChessboard& child, const TNodeFacts& f, int c, int S) {
    S *= 4;
    if (c > 0) {
        S /= 2;
    } else {
        const int q0 = f.nWhiteKingRouteLength;
        const TWhiteKingRoute route = GetWhiteKingRouteToBlackKing(child);
        if (route.m_ucFirstStep == 255) {
            if (q0 >= 1) S *= 4;
        } else if (const int r1 = route.m_ucLength; q0 < 0) {
            S /= 4;
        } else if (r1 < q0) {
            S /= q0 - r1 + 1;
        } else {
            S *= r1 - q0 + 1;
        }
    }
    return S;
}

TMoveOutcome ApplyClosingRules(TChessboard& node, TMove& move, const TWhiteMoveTrialRecord& rec, int S,
                               const TNodeFacts& f, TCallState& call, const TMoveMarks& marks, int nFirstRule,
                               const TCandidateScorerInput& in) {
    TChessboard& child = *rec.m_pChild;
    const int nFrom = move.m_from & 63, nTo = move.m_to & 63;
    const std::uint8_t ucMoving = node.m_board[nFrom];
    const std::uint8_t ucCaptured = node.m_board[nTo];
    const bool bCapture = !move.IsPass() && ucCaptured != EMPTY;
    const int c = CaptureClass(node, move);
    const bool bMarked = marks.bMarked;
    // 42.
    if (nFirstRule <= 42 && StartsCornerAnalysis(node, child, rec, call, nFrom, nTo, ucMoving, S)) {
        TMoveOutcome restart;
        restart.bRestart = true;
        return restart;
    }
    // 43. A rook of a crowded position with many Black pawns, going to better lines.
    if (nFirstRule <= 43 && S >= 2 && ucMoving == WHITE_ROOK && (node.m_shPositionTraits & 0x20) &&
        node.m_nBlackPawns >= 5 && !rec.m_bMaterialLoss)
        S = ScoreRookLineChange(node, child, nFrom, nTo, S, marks.nTrapState);
    // 44. After White's rooks swapped lines: a move the swap made possible, after which White
    // threatens to mate (or to keep attacking) even if Black could pass, goes first.
    if (f.usRookSwapSquares != 0 && nFrom != (f.usRookSwapSquares >> 8) && nFrom != (f.usRookSwapSquares & 0xFF) &&
        !IsWhiteMovePlayable(*node.m_pParent->m_pParent, move)) {
        const int z = WhiteThreatAfterBlackPass(child);
        if (z > 0 && (IsMovedManSafe(child, nTo) || AllRepliesMateInThree(child))) S = std::max(1, S / 6);
    }
    // 45. A king move that lets a pawn beside it promote weighs less, unless Black answers with check.
    // A bishop that comes to a long diagonal of the king's colour and bears on the king, where no
    // heavy piece behind does it already, goes first when it threatens (or takes an officer) and
    // stays, while the king has no flight.
    if (ucMoving == WHITE_KING && !rec.m_bSurvivorChecks && DoesKingMoveSupportPromotion(child)) {
        S /= 2;
    } else if (ucMoving == WHITE_BISHOP && IsOnLongDiagonal(nTo) &&
               ((FileOf(nTo) + RankOf(nTo)) & 1) == ((node.m_cBlackKingFile + node.m_cBlackKingRank) & 1) &&
               BishopBearsOnBlackKing(child, nTo) && !HasWhiteHeavyPieceBehindSquare(child, nTo)) {
        const std::uint8_t ucTaken = node.m_board[nTo];
        const int k = move.IsPass() || ucTaken == EMPTY ? 0 : PieceKind(ucTaken);
        const bool u = IsOnLongDiagonal(nFrom) || BishopBearsOnBlackKing(node, nFrom);
        if (!(u && k < FIG_BISHOP) && !BlackKingHasMoreFlightsThan(node, 0)) {
            const int z = WhiteThreatAfterBlackPass(child);
            if (z >= 0 && !(k < FIG_BISHOP && z == 0) && (IsMovedManSafe(child, nTo) || AllRepliesMateInThree(child)))
                S = z > 0 ? std::max(1, S / 3) : std::max(1, S / 2);
        }
    }
    // 46. The line pattern with the king on the edge: a quiet move onto a line of the pattern's
    // square, where no Black man but the king takes it, that threatens mate while the king stays
    // driven to the edge.
    if ((node.m_shPositionTraits & 0x200) && node.m_pSearchData && !rec.m_bGivesCheck && node.BlackKingEdgeDistance() == 0) {
        const int p = ThreadState(node).m_ZugzwangPattern[kLinePatternSquareByte];
        std::uint8_t ucEntry = 0;
        if (p < 64 && SharesALine(nTo, p) && !FindBlackAttackerNoKing(child, FileOf(nTo), RankOf(nTo), &ucEntry) &&
            PassAndTestMateInOne(child) &&
            CanDriveBlackKingToEdge(child, 2, KingDistance(child.WhiteKingSquare(), child.BlackKingSquare()) == 2))
            S /= 2;
    }
    // 47. The lone queen against a bishop in the corner: the queen's way to the long diagonal (or
    // onto the last rank) goes first.
    if (f.nQueenCornerResult != 0 && node.m_whiteQueenSquare < 64) {
        const int q = node.m_whiteQueenSquare;
        if (RankOf(q) == 7) {
            const std::uint8_t j = FindFirstBlackManOnLongDiagonal(node.m_board, q);
            if (j < 64) {
                if (nTo == j) S /= 16;
            } else if (nFrom == q && Abs(FileOf(nTo) - FileOf(q)) == Abs(RankOf(nTo) - RankOf(q)) &&
                       KingDistance(nFrom, nTo) < 3) {
                S /= 16;
            }
        } else if (nTo == SquareOf(FileOf(nFrom), 7)) {
            S /= 16;
        }
    }
    if ((node.Heur & SH_AREKINGSNEAR) && (node.Heur & SH_ONECOLORPLAYPOSSIBLE))
        S = WeighByWhiteKingRoute(child, f, c, S);  // 48.
    // 49. One-colour bishops against rook pawns: a bishop does not go to the foot of the first Black
    // pawn's file while three White men already bear on it.
    if (ucMoving == WHITE_BISHOP && ((node.Heur & SH_KEEPKINGNEARCORNER) || node.IsSearchRoot()) &&
        IsOneColourBishopsVersusRookPawns(node)) {
        int nBase = -1;
        if (IsFirstBlackPawnFileBaseCovered(node, &nBase) && nTo == nBase) S /= 2;
    }
    // 50. The move changes White's pressure on the squares around the king.
    if ((!(node.Heur & SH_FINDFORCEDMATE) || node.IsWhiteInCheck()) && !child.IsBlackInCheck() &&
        f.nWhiteOfficers >= 4 && node.m_nWhiteRooks + node.m_nWhiteQueens > 0) {
        const int d = CountWhiteAttackersAroundBlackKing(child) - f.nWhiteAttackersNearBlackKing;
        if (d != 0 && !IsAttackedByBlackExceptKing(child, FileOf(nTo), RankOf(nTo))) {
            if (KingDistance(nTo, child.BlackKingSquare()) == 1 && !IsAttackedByWhite(child, FileOf(nTo), RankOf(nTo)))
                S = std::max(std::max(1, S / 2), S - d);
            else
                S = d < 0 ? S * 5 / 4 : std::max(1, S * 3 / 4);
            if (Abs(S) >= 2) S = d > 0 ? std::max(1, S + d - 1) : std::max(1, S + d + 1);
        }
    }
    // 51. One reply left, after which White cannot go on checking.
    if (marks.bOneReply && !marks.bRookReplyFactor) S = 2 * S + ((S / 2) & 0x7FFF);
    // 52. A check that also hits Black's lone officer, which nobody can save.
    if (rec.m_bGivesCheck && CheckAlsoHitsLoneBlackOfficer(child, ucMoving, nTo)) S /= 2;
    // A marked pawn double step that Black answers from beside it, opening the way of a White pawn
    // further out.
    if (bMarked && ucMoving == WHITE_PAWN && !rec.m_bGivesCheck && nTo - nFrom == 16 &&
        IsDoubleStepAnsweredBesideFreePawn(child, nTo, rec.m_LastSurvivor))
        S /= 2;
    // 53. A checking queen that a reply traps.
    if (rec.m_bCheckingQueenTrapped) S *= 2;
    // 54. Guarded figures that escape.
    if (rec.m_ucDLFUEscapes != 0 && !f.bSweepingRook) S *= int(rec.m_ucDLFUEscapes) + 1;
    // 55. The White king's march: a Black pawn beside its king with a harmless move makes the march
    // slower; quiet moves wait, checking replies weigh, and the king's step is the move.
    if (in.m_bKingMarchMode) {
        if ((node.Heur & SH_KEYSQUARE) && HasBlackPawnSpareMoveNearKing(child)) S *= 2;
        if (in.m_ucKingApproachStep > 63) {
            if (!rec.m_bGivesCheck) S *= 2;
        } else if (rec.m_bSurvivorChecks) {
            S *= 4;
        } else if (nFrom == node.WhiteKingSquare() && nTo == in.m_ucKingApproachStep) {
            S = 0;
        } else {
            ++S;
        }
    }
    // 56. While Black's pawn pushes run onto squares White's bishops hold: a bishop taking the pawn
    // that just moved; a king step out of the opposition of a rook ending that keeps the kings two
    // steps apart.
    if (node.m_pSearchData && ThreadState(node).m_bBlackPawnPushesCovered != 0) {
        if (ucMoving == WHITE_BISHOP && bCapture && IsBlackMan(ucCaptured) && PieceKind(ucCaptured) == FIG_PAWN &&
            nTo == (node.m_lastMove.m_to & 63)) {
            S /= 4;
        } else if (ucMoving == WHITE_KING && node.m_nWhiteQueens == 0 && node.m_nWhiteRooks > 0 &&
                   AreKingsInOpposition(node) && KingDistance(child.WhiteKingSquare(), child.BlackKingSquare()) == 2) {
            S /= 2;
        }
    }
    // 57. A checking reply.
    S += rec.m_bSurvivorChecks;
    // 58. A promotion that does not survive the replies.
    if (!rec.m_bPromotionHolds && child.m_lastMove.PromotionKind() != 0 && IsMovedManSafe(child, nTo))
        S = (S + rec.m_bSurvivorChecks) / 2;
    return TMoveOutcome{false, 0, std::clamp(S, -32768, 32767)};
}

// The key-figure rule: the move leaves the key figure's line to the Black king and no battery
// stands behind it on that ray. A sort indication may still accept it.
[[nodiscard]] bool AbandonsKeyFigureLine(TChessboard& node, const TMove& move, const TCandidateScorerInput& in) {
    if (!(node.Heur & SH_KEYWHITEFIGURE) || !node.m_pSearchData) return false;
    const std::uint8_t ucKey = ThreadState(node).m_cKeyFigureSquare;
    if (ucKey >= 64 || (move.m_from & 63) != ucKey) return false;
    const int dx = node.m_cBlackKingFile - FileOf(ucKey), dy = node.m_cBlackKingRank - RankOf(ucKey);
    const bool bRook = PieceKind(node.m_board[ucKey]) == FIG_ROOK;
    if (bRook ? (dx != 0 && dy != 0) : (Abs(dx) != Abs(dy))) return false;
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const int mx = FileOf(move.m_to) - FileOf(ucKey), my = RankOf(move.m_to) - RankOf(ucKey);
    const int msx = (mx > 0) - (mx < 0), msy = (my > 0) - (my < 0);
    if (msx == sx && msy == sy) return false;
    if (HasWhiteBatteryOnKingRay(node, -sx, -sy)) return false;
    if (!in.m_pSortIndications) return true;
    TChessboard& child = PrepareChild(node);
    TMove made = move;
    if (!MakeWhiteMove(child, made)) return true;
    return RateSortIndications(*in.m_pSortIndications, in.m_nMoveNumber, node, child, move) == 0;
}

void PrepareNodeFacts(TChessboard& node, TNodeFacts& f) {
    f.bSweepingRook = (node.Heur & SH_SWEEPINGWHITEROOK) != 0;
    f.nUnpinnedWhitePieces = CountUnpinnedWhitePieces(node);
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == BLACK_PAWN || node.m_board[s] == BLACK_PAWN_MARKED) {
            f.nFirstBlackPawnSquare = s;
            f.nFirstBlackPawnRank = RankOf(s);
            break;
        }
    if (const TChessboard* pParent = node.m_pParent) {
        f.bParentMoveReturned = pParent->m_pParent && (pParent->m_lastMove.m_promotion & 0x40) &&
                                pParent->m_lastMove.m_to == node.m_lastMove.m_to;
        const int nLast = node.m_lastMove.m_to & 63;
        const std::uint8_t ucLast = node.m_board[nLast];
        f.bLastBlackManUndefended = !node.IsSearchRoot() && pParent->m_pParent &&
                                    (pParent->m_lastMove.m_promotion & MOVE_MARK_WHITE) && IsBlackMan(ucLast) &&
                                    ucLast != BLACK_KING && PieceKind(ucLast) != FIG_PAWN &&
                                    !IsAttackedByBlack(node, FileOf(nLast), RankOf(nLast));
    }
    f.ucPromotingPawn = FindPromotingWhitePawn(node);
    f.bSafeCheckAvailable = HasSafeWhiteCheckInList(node);
    if (f.bSweepingRook) {
        f.nSweepingRookResult = AnalyseSweepingRook(node);
        f.bBlackOfficerEnPrise = IsBlackOfficerEnPrise(node);
    }
    f.nLoneQueen = ComputeLoneQueen(node);
    if ((node.Heur & SH_AREKINGSNEAR) && (node.Heur & SH_ONECOLORPLAYPOSSIBLE)) {
        const TWhiteKingRoute route = GetWhiteKingRouteToBlackKing(node);
        if (route.m_ucFirstStep != 255) f.nWhiteKingRouteLength = route.m_ucLength;
    }
    f.nQueenCornerResult = ComputeQueenCornerResult(node);
    // White's rooks swapped lines while Black went back and forth.
    if (const TChessboard* pParent = node.m_pParent; pParent && pParent->m_pParent && pParent->m_pParent->m_pParent) {
        const TMove& mb = node.m_lastMove;
        const TMove& mb2 = pParent->m_pParent->m_lastMove;
        if (!mb.IsPass() && (mb.m_from & 63) == (mb2.m_to & 63) && (mb.m_to & 63) == (mb2.m_from & 63))
            f.usRookSwapSquares = FindWhiteRookSwap(node);
    }
    // The man kept on the main diagonal, followed from the root, while it still shares a diagonal
    // with the Black king.
    if ((node.Heur & SH_DONTLEAVEMAINDIAGONAL) && ThreadState(node).m_ucMainDiagonalSquare < 64) {
        const std::uint8_t q = node.TrackSquareFromRoot(ThreadState(node).m_ucMainDiagonalSquare);
        if (q < 64 && q != node.BlackKingSquare() &&
            Abs(FileOf(q) - node.m_cBlackKingFile) == Abs(RankOf(q) - node.m_cBlackKingRank)) {
            f.nDiagonalSquare = q;
            f.nDiagonalRoom = CountEmptyDiagonalRun(node, q);
        }
    }
    f.nWhiteOfficers = WhiteOfficers(node);
    f.nBlackOfficers = BlackOfficers(node);
    f.bLoneBishopEnding = node.m_nWhitePawns == 0 && node.m_nWhiteBishops == 1 &&
                          node.m_nWhiteKnights + node.m_nWhiteRooks + node.m_nWhiteQueens == 0;
    f.nWhiteMaterial = WhiteMaterial(node);
    f.nBlackMaterial = BlackMaterial(node);
    f.nBlackKingFlights = BlackKingFlightsLifted(node);
    {
        const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
        int v = CountWhiteXrayAttackersAroundBlackKing(node) + CountBlackMenNearBlackKing(node);
        if (node.BlackKingEdgeDistance() == 0) v += 4;
        if (!IsCornerSquare(kf, kr)) v -= 1;
        f.nBlackKingZoneValue = std::uint8_t(v + 1);
    }
    f.nWhiteAttackersNearBlackKing = CountWhiteAttackersAroundBlackKing(node);
    PrepareKeySquareRoute(node, f.keySquareRoute);
    f.sKingZonePressure = KingZonePressure(node);
    // White in check: whether some capture gets out of it.
    if (node.IsWhiteInCheck()) {
        TMove aList[kMoveListCapacity + 8];
        const int n = GenerateWhiteMoveList(node, aList);
        for (int i = 0; i < n && !f.bWhiteHasLegalMove; ++i) {
            if (aList[i].IsPass() || node.m_board[aList[i].m_to] == EMPTY) continue;
            TChessboard& child = PrepareChild(node);
            TMove m = aList[i];
            f.bWhiteHasLegalMove = MakeWhiteMove(child, m) != 0;
        }
    }
    // The trial's horizon.
    int nHorizon = 41;
    const int nOfficersBoth = f.nWhiteOfficers + f.nBlackOfficers;
    const int nHeavyBoth = node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks;
    if (f.bSweepingRook) nHorizon = 15;
    else if ((node.Heur & SH_FINDFORCEDMATE) && ThreadState(node).FFMPassLevel >= 5 && nOfficersBoth >= 9 && nHeavyBoth >= 4)
        nHorizon = 21;
    if (node.m_nMoves > nHorizon || f.ucPromotingPawn != 255) {
        f.bShortTrial = false;
    } else if (node.m_nWhiteQueens && node.m_cBlackKingRank >= 6 &&
               KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) < 3 &&
               HasFreeSeventhRankPawnNearBlackKingFile(node)) {
        f.bShortTrial = false;
    } else {
        TSquareList guards, neighbours;
        f.bShortTrial = CollectBlackGuardsOfBlackKingZone(node, guards) != 0 ||
                        CollectBlackKingNeighbourInfo(node, neighbours) < 3;
    }
}

// The corner analysis at the node itself: the ending, the corner the rooks close and the lines the
// minor piece already holds. The node's flag bit says whether it stands.
void PrepareCornerAnalysis(TChessboard& node, TCallState& call) noexcept {
    call.bCornerAnalysis = IsRookPairCornerEnding(node);
    if (call.bCornerAnalysis) {
        std::uint8_t ucRook = 255;
        const int r = FindRookEdgeRank(node, &ucRook);
        const int fl = FindRookEdgeFile(node, &ucRook);
        call.bCornerAnalysis = (r == 0 || r == 7) && (fl == 0 || fl == 7);
        if (call.bCornerAnalysis) {
            call.nCornerRank = r;
            call.nCornerFile = fl;
            call.nCornerLineCount = CountCornerLinesOfMinor(node, fl, r);
        }
    }
    if (call.bCornerAnalysis) node.m_usNodeFlags = std::uint16_t(node.m_usNodeFlags | kCornerAnalysisFlag);
    else node.m_usNodeFlags = std::uint16_t(node.m_usNodeFlags & ~kCornerAnalysisFlag);
}

template <TTrialKind eKind>
std::uint16_t RunTrial(TChessboard& node, TWhiteMoveTrialRecord& rec, bool bShort, const TNodeFacts& f) {
    rec.m_bCallerFlag = f.bSafeCheckAvailable;
    rec.m_ucCallerPawnSquare = f.ucPromotingPawn;
    rec.m_sMinKingZonePressure = 32767;
    rec.m_sMinRecapturePressure = 32767;
    return WhiteMoveTrial<eKind>(node, rec, bShort, f.nUnpinnedWhitePieces != 0, false,
                                 node.IsWhiteInCheck() && !f.bWhiteHasLegalMove);
}

// The head rules after the sort: a saved mating move among the zero scores goes first; else two
// equal queen moves near the edge are ordered by the free squares of their lines.
void ApplyHeadRules(const TChessboard& node, TMove* pMoves, int n, const TCallState& call) {
    if (std::uint8_t(pMoves[1].m_score) == 0 && call.bZeroMoveSaved) {
        for (int i = 1; i < n && std::uint8_t(pMoves[i].m_score) == 0; ++i)
            if (IsSameMove(pMoves[i], call.SavedZeroMove)) {
                std::swap(pMoves[0], pMoves[i]);
                return;
            }
        return;
    }
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    if (IsCornerSquare(kf, kr) || LineEdgeDistance(kf) + LineEdgeDistance(kr) > 2) return;
    const TMove &a = pMoves[0], &b = pMoves[1];
    auto Inner = [](int s) { return s >= 9 && s <= 54 && FileOf(s) != 0 && FileOf(s) != 7; };
    if (!Inner(a.m_to) || !Inner(b.m_to) || a.m_from != b.m_from || node.m_board[a.m_from] != WHITE_QUEEN ||
        a.m_score != b.m_score)
        return;
    if (n < 3) return;
    if (!(node.Heur & SH_FINDFORCEDMATE) || node.m_nWhitePawns != 0 || node.m_nWhiteQueens != 1 ||
        node.m_nWhiteBishops != 1 || node.m_nWhiteRooks + node.m_nWhiteKnights != 0)
        return;
    const int e = node.BlackKingEdgeDistance() == 0 ? 2 : 1;
    const int nKing = node.BlackKingSquare();
    auto Dist = [&](int s) { return Abs(FileOf(s) - FileOf(nKing)) + Abs(RankOf(s) - RankOf(nKing)); };
    if (Dist(a.m_to) != e || Dist(b.m_to) != e) return;
    const int cf = std::clamp(kf, 1, 6), cr = std::clamp(kr, 1, 6);
    const int na = CountFreeSquaresOnRay(node, cf, cr, FileOf(a.m_to) - cf, RankOf(a.m_to) - cr);
    const int nb = CountFreeSquaresOnRay(node, cf, cr, FileOf(b.m_to) - cf, RankOf(b.m_to) - cr);
    if (na > nb) std::swap(pMoves[0], pMoves[1]);
}

}  // namespace

void SetCandidateScorerEnabled(bool bOn) noexcept {
    g_bCandidateScorerEnabled.store(bOn, std::memory_order_relaxed);
    SetWhiteMoveScorerRouteEnabled(bOn);  // the search calls the scorer for the route alone too
}
bool IsCandidateScorerEnabled() noexcept { return !AreOrderingLayersHeldOff() && g_bCandidateScorerEnabled.load(std::memory_order_relaxed); }

std::uint8_t CandidateScoreByte(int nScore, std::uint8_t ucOffset, std::uint8_t ucDtz) noexcept {
    int k = nScore + ucOffset;
    if (ucDtz != 255) k *= (int(ucDtz) + 1) / 4;
    return std::uint8_t(std::clamp(k, 0, int(kCandidateRejected)));
}

void LowerUnmatchedCandidateScores(TMove* pMoves, int nCount) noexcept {
    for (int i = 0; i < nCount; ++i) {
        const std::uint8_t uc = std::uint8_t(pMoves[i].m_score);
        if (uc == 0 || uc == kCandidateRootKeyFigure || uc >= kCandidateRejected) continue;
        pMoves[i].m_score = std::int8_t(uc - 1);
    }
}

int CountKeptCandidates(const TMove* pMoves, int nCount) noexcept {
    return int(std::count_if(pMoves, pMoves + nCount,
                             [](const TMove& m) { return std::uint8_t(m.m_score) != kCandidateDropped; }));
}

void SortCandidatesByScore(TMove* pMoves, int nCount) {
    std::stable_sort(pMoves, pMoves + nCount,
                     [](const TMove& a, const TMove& b) { return std::uint8_t(a.m_score) < std::uint8_t(b.m_score); });
}

std::uint8_t CountFreeSquaresOnRay(const TChessboard& node, int f, int r, int df, int dr) noexcept {
    if (df == 0 && dr == 0) return 0;
    int n = 0;
    for (int x = f + df, y = r + dr; x >= 0 && x < 8 && y >= 0 && y < 8; x += df, y += dr) {
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t nAttackers = FindBlackAttackersMarkPinned(node, x, y, aList);
        bool bFree = true;
        for (int i = 0; i < nAttackers && bFree; ++i) {
            const int s = aList[i] & ATTACKER_SQUARE_MASK;
            std::uint8_t ucEntry = 0;
            if (PieceKind(node.m_board[s]) != FIG_PAWN ||
                FindBlackAttackerNoKingPinMarked(node, FileOf(s), RankOf(s), &ucEntry))
                bFree = false;
        }
        n += bFree;
    }
    return std::uint8_t(n);
}

bool IsCandidateScorerChosen(TChessboard& node, bool bFewPliesLeft) {
    TEntryFacts x{};
    x.WQ = node.m_nWhiteQueens; x.WR = node.m_nWhiteRooks; x.WB = node.m_nWhiteBishops;
    x.WN = node.m_nWhiteKnights; x.WP = node.m_nWhitePawns;
    x.BQ = node.m_nBlackQueens; x.BR = node.m_nBlackRooks; x.BB = node.m_nBlackBishops;
    x.BN = node.m_nBlackKnights; x.BP = node.m_nBlackPawns;
    if ((node.Heur & SH_FINDFORCEDMATE) && (!node.IsSearchRoot() || x.WQ + x.WR + x.WB + x.WN >= 3)) return true;
    x.nKingDistance = KingDistance(node.WhiteKingSquare(), node.BlackKingSquare());
    x.nFlights = BlackKingFlightsLifted(node);
    x.nAdjacent = CountBlackMenNearBlackKing(node);
    x.nPawnsNearKing = CountWhitePawnsNearBlackKing(node);
    x.bOnEdge = node.BlackKingEdgeDistance() == 0;
    for (;;) {
        if (EntryLoopChooses(node, x, bFewPliesLeft)) return true;
        // Black has just promoted to a queen or rook that White cannot take: the trait that kept a
        // lone White side off the heavy route no longer holds.
        const TMove last = node.m_lastMove;
        const std::uint16_t t = node.m_shPositionTraits;
        if (node.m_pParent && (last.PromotionKind() & FIG_ROOK) && (t & 0x2) && (t & 0x4) && x.WR + x.WQ == 0 &&
            !IsAttackedByWhite(node, FileOf(last.m_to), RankOf(last.m_to))) {
            node.m_shPositionTraits = std::uint16_t(t & ~0x4);
            continue;
        }
        break;
    }
    return IsWrongBishopPawnRoute(node, x);
}

int ScoreCandidatesByTrial(TChessboard& node, int nCount, TMove* pMoves, std::uint8_t* pProvedCount,
                           const TCandidateScorerInput& in) {
    TSearchStatePlain& td = ThreadState(node);
    td.m_bSpecialScorerActive = 1;
    const int nTotal = std::clamp(nCount, 0, kMaxCandidates);
    // The node's list stands in the thread's hand-over fields while it is scored (and after).
    td.m_ucHandOverMoveCount = std::uint8_t(std::min(nTotal, 255));
    td.m_pHandOverMoves = pMoves;
    TNodeFacts facts;
    PrepareNodeFacts(node, facts);
    TCallState call;
    call.pProvedCount = pProvedCount;
    const bool bRoot = node.IsSearchRoot();
    PrepareCornerAnalysis(node, call);
    // A restart of the corner analysis scores every move again from its incoming state.
    const std::uint8_t ucProvedAtStart = *pProvedCount;
    std::array<std::uint8_t, kMaxCandidates> aIncomingMarks{};
    for (int i = 0; i < nTotal; ++i) aIncomingMarks[std::size_t(i)] = pMoves[i].m_promotion;

    for (int i = 0; i < nTotal; ++i) {
        // Each trial searches a few moves deep: the stop is read before each one. A stopped
        // thread (marked interrupted by the poll) gets its list back as it stands; the node,
        // stopping too, gives no verdict.
        if (node.m_pSearchData && PollRunStop(node)) return nTotal;
        TMove& move = pMoves[i];
        const std::uint8_t ucDtz = in.m_pOnlineDtz ? in.m_pOnlineDtz[i] : 255;
        if (AbandonsKeyFigureLine(node, move, in)) {
            move.m_score = std::int8_t(bRoot ? kCandidateRootKeyFigure : kCandidateDropped);
            continue;
        }
        TWhiteMoveTrialRecord rec(move);
        rec.m_Move.m_promotion = std::uint8_t(rec.m_Move.m_promotion & ~MOVE_MARK_WHITE);
        const std::uint16_t uTrial = facts.bSweepingRook
                                         ? RunTrial<TTrialKind::SweepingRook>(node, rec, facts.bShortTrial, facts)
                                         : RunTrial<TTrialKind::Plain>(node, rec, facts.bShortTrial, facts);
        if (uTrial == kTrialRefused) {
            move.m_score = std::int8_t(kCandidateDropped);
            continue;
        }
        const TMoveOutcome out = ScoreOneCandidate(node, move, rec, int(std::int16_t(uTrial)), facts, in, call);
        if (out.bRestart) {
            for (int j = 0; j < nTotal; ++j) pMoves[j].m_promotion = aIncomingMarks[std::size_t(j)];
            *pProvedCount = ucProvedAtStart;
            call.bSortIndicationMatched = false;
            call.bZeroMoveSaved = false;
            i = -1;
            continue;
        }
        move.m_score = std::int8_t(out.bFinal ? out.ucByte : CandidateScoreByte(out.S, in.m_ucSortIndicationOffset, ucDtz));
    }

    if (in.m_ucSortIndicationOffset != 0 && !call.bSortIndicationMatched && !in.m_pOnlineDtz)
        LowerUnmatchedCandidateScores(pMoves, nTotal);
    SortCandidatesByScore(pMoves, nTotal);
    const int n = CountKeptCandidates(pMoves, nTotal);
    if (n >= 2) {
        ApplyHeadRules(node, pMoves, n, call);
        // A long run of equal leading scores is ordered again by the replies to safe squares.
        if (n >= 6 && std::uint8_t(pMoves[0].m_score) >= 5) {
            const int r = CountLeadingEqualScores(node, pMoves, n);
            if (r >= 6) {
                bool bDiffer = false;
                for (int i = 0; i < r; ++i) {
                    if (node.m_pSearchData && PollRunStop(node)) return n;
                    TWhiteMoveTrialRecord rec(pMoves[i]);
                    rec.m_Move.m_promotion = std::uint8_t(rec.m_Move.m_promotion & ~MOVE_MARK_WHITE);
                    const bool bShort = node.m_nMoves <= 41 && facts.ucPromotingPawn == 255;
                    const std::uint16_t u = facts.bSweepingRook
                                                ? RunTrial<TTrialKind::SweepingRookEntry>(node, rec, bShort, facts)
                                                : RunTrial<TTrialKind::PlainEntry>(node, rec, bShort, facts);
                    // A move the first trial kept stays kept: the entry count only reorders.
                    const int v = u == kTrialRefused ? kCandidateToBack - 1 : std::min<int>(rec.m_ucSafeSurvivorMoves, 252);
                    pMoves[i].m_score = std::int8_t(std::uint8_t(v));
                    bDiffer |= pMoves[i].m_score != pMoves[0].m_score;
                }
                if (bDiffer) SortCandidatesByScore(pMoves, r);
            }
        }
        // The root fallback: few men, many moves, no order found.
        if (bRoot && n >= 16) {
            const int nMen = node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks +
                             node.m_nWhiteBishops + node.m_nBlackBishops + node.m_nWhiteKnights + node.m_nBlackKnights +
                             node.m_nWhitePawns + node.m_nBlackPawns;
            if (nMen <= 3 && LongestEqualScoreRun(node, pMoves, n) > 7 * n / 10 && !MoveGivesCheck(node, pMoves[0])) {
                return -1;
            }
        }
    }
    if (node.Heur & SH_SKIPWORSTWHITEMOVES) return n >= 25 ? std::max(25, 4 * n / 5) : n;
    return n;
}

}  // namespace tarnwick
