// The per-call facts and the per-move terms of the scorer of White's lists that weigh threats,
// checks and the moving piece's kind: the Black pieces a check wins, the White man a move leaves
// en prise or saves, the two-knights ending, the capture of a checking heavy piece, and the
// bishop's and queen's diagonals. Every term only adds to the move's two accumulators; nothing
// here decides whether a move is kept.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"
#include "core/movegen.h"
#include "core/types.h"
#include "engine/ordering/replies/pawn_threat_lists.h"

namespace tarnwick {

// By file or rank: steps to the centre files/ranks (d, e) and to the nearer edge.
inline constexpr std::array<std::uint8_t, 8> CentreDistanceTable{3, 2, 1, 0, 0, 1, 2, 3};
inline constexpr std::array<std::uint8_t, 8> EdgeDistanceTable{0, 1, 2, 3, 3, 2, 1, 0};

// The smaller edge distance of the square's file and rank.
[[nodiscard]] constexpr int SquareEdgeDistance(int nSq) noexcept {
    const int a = EdgeDistanceTable[std::size_t(nSq & 7)], b = EdgeDistanceTable[std::size_t(nSq >> 3)];
    return a < b ? a : b;
}

// Facts about the node computed once per call, before the per-move loop.
struct TWhiteScorerFrame {
    std::int8_t m_bWhiteLocked = -1;              // -1 until the locked-position test ran
    bool m_bBlackKingInCorner = false;
    int m_nBlackKingEdgeDistance = 0;
    bool m_bTwoKnightsEnding = false;             // White: two knights only; Black: no officers
    bool m_bPromotionThreat = false;              // HasWhitePromotionThreat of the node
    bool m_bWhitePawnRuns = false;                // the threat, or a pawn that promotes in time
    bool m_bPromotionChance = false;              // a pawn runs, or (lone queen) would once Black's minor man is gone
    int m_nLoneQueen = 0;                         // lone-queen mode: 1 or -1, else 0
    bool m_bOfficersVsPawns = false;              // White's officers against Black's pawns alone
    bool m_bNoMoveProbeShape = false;             // the rook-and-pawn shape, when a White pawn runs
    bool m_bOfficersVsPawnsNegative = false;      // the officers-against-pawns test gave -1
    bool m_bWinLastBlackOfficer = false;          // a capture of Black's last officer leaves officers against pawns
    int m_nQueenCornerResult = 0;                 // the lone queen's corner shape against a bishop
    // First moves the preparation's material searches found (long searches only).
    int m_nBigWinMoves = 0;                       // win at least a rook's worth net
    std::array<TMove, kMaxMovesPerNode + 8> m_aBigWinMoves{};
    int m_nPromotedQueenFollowUp = 3;             // 1 when White's last move promoted to a queen that wins on
    int m_nPromotionWinMoves = 0;                 // promotion and capture threats that win (long searches)
    std::array<TMove, kMaxMovesPerNode + 8> m_aPromotionWinMoves{};
    int m_nSmallWinMoves = 0;                     // win a man while Black has only pawns
    std::array<TMove, kMaxMovesPerNode + 8> m_aSmallWinMoves{};
    int m_nRegionWidth = 0;                       // the Black king's region (lone queen, long searches), else edge distance + 1
    std::uint8_t m_ucAdvancedBlackPawn = 255;
    bool m_bAdvancedPawnUncatchable = false;      // no White officer stops that pawn in time
    // The leading White pawn and what guards its way.
    std::uint8_t m_ucLeadingWhitePawn = 255;
    bool m_bOtherPawnCanAdvance = false;
    bool m_bPromotionSquareAttacked = false;      // leading pawn on the seventh rank only
    bool m_bPromotionSquareDefended = false;
    std::uint8_t m_ucPromotionSquareAttacker = 255;  // the first Black attacker's square
    bool m_bLeadingPawnDefended = false;
    bool m_bLeadingPawnAttacked = false;
    bool m_bLeadingPawnBlocked = false;
    bool m_bBlackKingLooselyGuarded = false;
    // Lone-queen and pawn-ending facts.
    std::uint8_t m_ucBlackMinorSquare = 255;      // lone queen: Black's first knight, else bishop
    bool m_bBlackMinorUndefended = false;
    std::uint8_t m_ucRunawayStopSquare = 255;     // lone queen: the square in front of a runaway Black pawn
    bool m_bRunawayPawnUndefended = false;
    bool m_bRunawayPawnWinnable = false;
    bool m_bPawnEndingPromotion = false;          // pawn ending with a seventh-rank pawn nothing stops
    int m_nTrappedWhiteOfficers = 0;
    // The Black piece a lone White minor piece (or two) hunts.
    bool m_bMinorTargetFound = false;
    std::uint8_t m_ucTargetPieceSquare = 255;
    int m_nTargetDistance = 0;
    bool m_bTargetAttackedByWhite = false;
    bool m_bTargetAttackedByBlack = false;
    // Under SH_CAPTUREKNIGHT: Black's first knight and the square for White's rook beside it.
    bool m_bCaptureKnight = false;                // the heuristic is on and Black has a knight
    std::uint8_t m_ucBlackKnightSquare = 255;
    bool m_bBlackKnightDefended = false;
    std::uint8_t m_ucRookTargetSquare = 255;
    bool m_bRootProbeMate = false;                // the root probe proved a mate starting with:
    TMove m_RootProbeMove{};
    std::uint8_t m_ucWhiteKingChecker = 0;        // the man giving check to White (0: none)
    std::uint8_t m_ucCheckerSquare = 255;
    std::uint8_t m_ucThreatenedHeavyPieceSquare = 255;
    int m_nThreatenedHeavyPieceValue = 0;
    int m_nKingDistance = 0;
    int m_nKingManhattanDistance = 0;
    std::array<std::uint8_t, 64> m_aucDiagonalBlockers{};  // 255: not counted yet
    // Black's pawns as the danger: the threat and watch lists with White's capture flags (with at
    // most two White officers), their union, the passed ones, and what White's men do about them.
    TSquareList m_PawnThreatList, m_PawnWatchList, m_PawnThreatUnion, m_DangerousBlackPawns;
    std::array<std::uint8_t, TSquareList::kCapacity> m_aucPawnThreatCaptureFlags{};
    bool m_bPawnOutsideKingSquare = false;        // the advanced pawn outruns the king and White's pawns
    bool m_bAdvancedPawnStoppable = false;        // its promotion square held, its way blocked, or it is pinned
    bool m_bAdvancedPawnAttacked = false;
    bool m_bTwoPawnsStopped = false;              // king and the single officer each win one of two pawns
    bool m_bPawnsFarFromBlackKing = false;
    int m_nRookFileBetweenPawns = 0;              // the lone rook's file between two split pawns, 0 none
    std::array<std::uint8_t, 64> m_aucPawnStopValue{};    // by pawn square: the lone officer wins it
    std::array<std::uint8_t, 64> m_aucKnightStopRating{}; // by knight square: RateWhiteKnightAgainstPawns
    int m_nAttackedPawnsTotal = 0;                // officers against pawns: White's attacks on them
    TAttackedPawnCounts m_AttackedPawns;
    // The per-move loop starts over once when a push of the advanced pawn turns out to stalemate.
    // Locked positions: the loose Black pawns and the White king's first steps towards them (255:
    // no route), directly and avoiding a Black man on the first step.
    TSquareList m_BlockedLoosePawns, m_FreeLoosePawns, m_GuardedChainPawns;
    std::array<std::uint8_t, 64> m_aucKingStepToPawn{};
    std::array<std::uint8_t, 64> m_aucKingStepAvoidingBlocker{};
    // Targets of the lone queen and of captures.
    TSquareList m_RammedBlackPawns;
    std::uint8_t m_ucSeventhRankAttackerSquare = 255;  // the lone holder of a promotion square
    std::uint8_t m_ucPromotingPawnSquare = 0;          // 0: no seventh-rank pawn promotes now
    std::uint8_t m_ucApproachDistance = 255;           // the White king's walk, long searches only
    std::uint8_t m_ucBishopDistance = 255;             // lone queen: Black's bishop back beside its king, 255 not
    bool m_bQueenNeedsTarget = false;
    bool m_bQuietQueenPlan = false;
    bool m_bRammedPawnCapturable = false;
    // Pawn endings: the loose pawns of both sides and the kings' codes to them.
    bool m_bPawnEnding = false;
    TSquareList64 m_LooseBlackPawns, m_LooseWhitePawns;
    int m_nNearestLooseBlackPawnCode = 127, m_nBlackKingCodeToLoosePawn = 127, m_nFarthestLooseWhitePawnCode = -1;
    bool m_bCanWinBlackPiece = false;             // White wins a Black piece now (never in one-colour play)
    bool m_bRookHoldsPawns = false;               // the lone rook holds Black's pawns on two files:
    std::array<int, 2> m_anRookHoldFiles{};
    int m_nWhiteKingRouteLength = -1;             // kings-near one-colour play: the king's route, -1 none
    bool m_bColourCapture = false;
    bool m_bLoopRestarted = false;
    bool m_bRestartRequested = false;
};

// The pawn-threat facts of the frame (the lists, the advanced pawn's race and stop, the pawns the
// king and officer share, the Black king's distance to them, the attack counters and the knights'
// ratings). Runs after the advanced pawn and the officers-against-pawns test are known.
void PrepareWhiteScorerPawnThreats(TChessboard& node, TWhiteScorerFrame& frame);

// Fills the frame; the node is left as it came.
void PrepareWhiteScorerFrame(TChessboard& node, TWhiteScorerFrame& frame);

// The values of one move that the terms read and write.
struct TWhiteMoveScore {
    std::uint8_t m_ucMovingMan = 0;  // the man on the from-square in the node
    int m_nFrom = 0, m_nTo = 0;
    bool m_bCapture = false;         // the to-square held a Black man in the node
    int m_nMaterialAtRisk = 0;
    int m_nCapturedValue = 0;
    bool m_bMaterialToFine = false;
    int m_nCoarse = 0;
    int m_nFine = 0;
    int m_nMaterialBalance = 0;      // risk less the adjusted captured value
    bool m_bLeadingPawnBonus = false;
    std::uint8_t m_ucChildBishopDistance = 255;  // the frame's bishop distance after the move (255: not measured)
};

// Every term of one made move (child: the position after it): the per-move setup, then the terms
// below in their order.
[[nodiscard]] TWhiteMoveScore ScoreWhiteMoveTerms(TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child,
                                                  const TMove& move);
// The terms of a capture of a Black piece: it wins a promotion or a position where every Black
// reply loses, it takes Black's last officer, or it clears the way for a White pawn.
void AddCaptureTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                     TWhiteMoveScore& s);
// The terms after the capture terms: material balance, the Black pieces a check wins, the White
// man left en prise or saved, a promotion that answers a threat, the two-knights ending.
void AddBalanceAndThreatTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                              TWhiteMoveScore& s);
// The terms of the moving man's kind: a rook or queen taking the man that checks White next to
// the Black king; a bishop or queen leaving or keeping the diagonals of a Black king on the edge,
// and its centralisation and freedom.
void AddPieceMoveTerms(TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                       TWhiteMoveScore& s);

// The leading-pawn term every move runs: a move that leaves the leading White pawn to a capture
// Black can force.
void AddLeadingPawnTerm(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, TWhiteMoveScore& s);
// The terms of a White pawn move: a promotion (a queen that then wins material the more), and a
// pawn the White king outruns the Black king to while officers face pawns.
void AddPawnMoveTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                      TWhiteMoveScore& s);
// The terms of a White king move: answering a lone rook's check.
void AddKingMoveTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, TWhiteMoveScore& s);
// The terms after the piece groups: the Black bishop's colour, the leading pawn on the seventh
// rank, a lone attacked pawn, the lone queen's (a runaway pawn, Black's minor piece, its quiet
// moves), and a rook pair against the edge.
void AddCommonTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                    TWhiteMoveScore& s);

// The terms against the advanced Black pawn (when the position is not locked): a check that also
// covers its promotion square, the pawn's ways to promote, the White king at its stop square, who
// holds its promotion square, and the king's walk towards the watched pawns. A push found to
// stalemate asks for one restart of the per-move loop (m_bRestartRequested).
void AddAdvancedPawnTerms(TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                          TWhiteMoveScore& s);
// The pawn-race terms: in locked positions the White king's routes to the loose pawns; otherwise
// the race of the kings to the Black pawns, before and after the move.
void AddPawnRaceTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                      TWhiteMoveScore& s);
// The targets of the frame: the lone holder of a promotion square, the rammed Black pawns, the
// White king's walking distance, the lone queen's plan flags and the pawn that promotes now.
void PrepareWhiteScorerTargets(TChessboard& node, TWhiteScorerFrame& frame);
// The knight group's terms: the distance to the Black king gained and the knight against pawns.
void AddKnightMoveTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, TWhiteMoveScore& s);
// White's officers against Black's pawns: the counters of attacked pawns before and after the move,
// the lone rook between two split pawns, an officer left en prise and two small king patterns.
void AddOfficersVsPawnsTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, TWhiteMoveScore& s);
// In the rook-and-pawn shape of the no-move probe: a king move or a non-promoting pawn move with
// the pawn close enough to the Black king's rank is probed, and a proved table mate lowers the key
// by the probe's drop (shorter mates more); a king move onto a file with a passed White pawn below
// it is put back a little.
void AddNoMoveProbeTerm(const TWhiteScorerFrame& frame, const TChessboard& node, TChessboard& child, TWhiteMoveScore& s);

// After the move every Black reply loses material: a queen promotion just played wins on, or any
// reply is answered by a win (more so when Black keeps one officer).
void AddMaterialFollowUpTerm(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                             TWhiteMoveScore& s);

// A move the preparation's material searches found wins: the larger win sorts first.
void AddMaterialWinTerms(const TWhiteScorerFrame& frame, const TMove& move, TWhiteMoveScore& s);

// A Black pawn the move lets run: a push no White officer stops, a queen White cannot take, or a
// pawn move the heuristics reject.
void AddNewlyRunningPawnTerm(const TWhiteScorerFrame& frame, TChessboard& child, TWhiteMoveScore& s);

// Another White pawn on nPawn's rank or above can push safely or take an undefended Black man.
[[nodiscard]] bool HasOtherSafeWhitePawnMove(const TChessboard& node, int nPawn) noexcept;
// Black to move can win the man on nSq within nPlies (odd) whatever White answers.
[[nodiscard]] bool CanBlackForceCaptureOn(TChessboard& pos, int nSq, int nPlies);

// The square two steps beyond the Black knight on nKnight, away from the Black king, where White's
// rook on nRook attacks it; 255 when none.
[[nodiscard]] std::uint8_t FindRookTargetSquare(int nKnight, int nBlackKing, int nRook) noexcept;

// Position tests the terms use (each leaves the board as it found it).
// Minor-piece position where neither side can do anything but shuffle: no queens or rooks, White's
// men immobile or caged by their own pawns, Black's minor pieces immobile, and the Black king with
// exactly one free square that leads nowhere.
[[nodiscard]] bool IsLockedPawnPosition(TChessboard& node);
// The men standing first on the four diagonals of a bishop or queen placed on the square.
[[nodiscard]] int CountDiagonalBlockers(const TChessboard& b, int nSq) noexcept;
// The bishop on the square (either colour) can step to a diagonal neighbour on files b-g and
// ranks 2-7 that holds no man of its colour, pins allowing.
[[nodiscard]] bool HasInnerDiagonalStep(const TChessboard& b, int nSq) noexcept;
// A bishop on nSq reaches the box of three squares around the Black king on nKingSq within one
// move over empty squares.
[[nodiscard]] bool CanBishopReachBlackKingZone(const TChessboard& b, int nSq, int nKingSq) noexcept;
// The Black king has a neighbour White does not attack (king lifted) that takes it away from the
// edge, or that holds a White man.
[[nodiscard]] bool CanBlackKingLeaveEdge(TChessboard& b) noexcept;
// The square is one of the guarded squares of SH_DONTLETFIGUREUNBLOCK, at the same index in the
// node's copy and in the thread's list.
[[nodiscard]] bool IsHeldDLFUSquare(const TChessboard& node, int nSq) noexcept;
// Black to move: some reply saves the man on nSq (it steps to a square Black holds, or another
// man defends it afterwards), or the heuristics reject a reply.
[[nodiscard]] bool CanBlackAnswerOnSquare(TChessboard& pos, int nSq);
// A neighbour of the Black king on files b-g and ranks 2-7 (or, for the central form, on c3-f6)
// that White does not attack.
[[nodiscard]] bool BlackKingHasUnattackedInnerNeighbour(const TChessboard& b) noexcept;
[[nodiscard]] bool BlackKingHasUnattackedCentralNeighbour(const TChessboard& b) noexcept;
// Some square of files nFirstFile..nLastFile and ranks 1..nTopRank+1 that no Black man but the king
// attacks is held by White: beside the Black king by two White men (one unpinned) or by the White
// king and another man; elsewhere by the White king beside it or any other White man.
[[nodiscard]] bool WhiteControlsSquareInBox(const TChessboard& node, int nFirstFile, int nLastFile, int nTopRank) noexcept;
// Some White pawn of the node can promote (the race test of the heuristics).
[[nodiscard]] bool CanAnyWhitePawnPromote(const TChessboard& b) noexcept;

}  // namespace tarnwick
