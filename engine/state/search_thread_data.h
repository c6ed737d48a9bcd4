// TSearchThreadData: everything one search thread owns besides the position itself. The node
// stack of 600 nodes (the child of a node with p plies left is written into element p), the
// per-ply tables that the move loops publish, and the state the searches keep between nodes.
//
// Every node of a thread points to its thread's record (m_pSearchData), so any routine that holds
// a node reaches the record in one step. A record belongs to one thread; other threads read only
// m_ucStopFlag.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/ordering_layers.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

class TAnalysisCache;  // the island analyses of a problem (registers/temporary); only held here

// The design relies on 600 stack nodes and 600 entries per per-ply table, indexed by remaining
// plies; a search therefore stays below 600 plies.
inline constexpr int kSearchStackSize = 600;

// Stack of a search thread. Each ply of the recursion holds move arrays of up to 255 moves
// (about 2.5 KiB per ply in an optimised build, several times that with sanitizers), and a
// search may go 599 plies deep; 48 KiB per ply of the root depth plus a fixed reserve covers
// the deepest line with room to spare. Only touched pages are ever committed.
[[nodiscard]] constexpr std::size_t SearchThreadStackBytes(int nRootPlies) noexcept {
    const std::size_t nPlies = nRootPlies < 1 ? 1 : std::size_t(nRootPlies);
    return (std::size_t(4) << 20) + nPlies * (std::size_t(48) << 10);
}
static_assert(SearchThreadStackBytes(599) >= std::size_t(599) * 48 * 1024);

// The first moves of one multithreading level, claimed one by one by its threads.
struct TSharedMoveList {
    std::array<TMove, 248> m_aMoves{};
    std::uint8_t m_nCount = 0;
    std::uint8_t m_nNext = 0;
    std::mutex m_mutex;

    // The index of the next unclaimed move (and claims it), or the count when none is left.
    [[nodiscard]] std::uint8_t TakeNext();
};

// One entry of a side's capture log.
struct TCapturedMan {
    std::uint8_t m_ucMan = 0;
    std::uint8_t m_ucSquare = 255;
};

// The guard list of SH_DONTLETFIGUREUNBLOCK: the men White must not set free. Each node keeps its
// own copy of the squares (DLFUSquares, a captured man frees its slot); the thread keeps the
// master list. Entries 0 to count - 1 are in force in all three arrays alike; every operation
// keeps the arrays in step (an entry leaves all three at the same index).
struct TDLFUList {
    std::uint8_t m_bEff = 1;           // relaxed form ("EFF"): the node's copy is read, free slots skipped
    std::uint8_t m_ucCount = 0;        // entries in force, 0 to 8
    std::uint8_t m_ucHeldCount = 0;    // the count before a relaxation step set entries aside
    std::array<std::uint8_t, 8> m_aucSquares{255, 255, 255, 255, 255, 255, 255, 255};
    std::array<std::uint8_t, 8> m_aucOrigins{255, 255, 255, 255, 255, 255, 255, 255};  // square at the root
    std::uint8_t m_bPawns = 0;         // a Black pawn (or a man that was one) is listed
    std::uint8_t m_bRoot = 0;          // installed at the root of the search
    std::uint16_t m_nSetAtPlies = 0;   // remaining plies of the node where it was installed or first set
    std::uint8_t m_ucOfficers = 0;     // listed Black bishops and knights
};

// The per-thread state that is copied byte for byte with the record (pointers as they are).
// Fields whose meaning belongs to a subsystem not built yet are left out; they join this block
// with that subsystem.
struct TSearchStatePlain {
    TChessboard* m_pRootNode = nullptr;      // root node of this thread's search
    TChessboard* m_pInitialNode = nullptr;   // node of the initial position (castling, repetitions)
    std::int32_t m_nThreadNumber = 0;        // unique id: run-control selector, progress key
    std::uint8_t m_ucThreadBudget = 1;       // threads a split of this thread may start
    // White nodes of the main searches entered, counted for the look at the line in hand
    // (ReportNodeInHandWhenDue, progress.h); wraps.
    std::uint16_t m_nProgressNodeCount = 0;
    // The thread budget of the run this thread searches for (opaque, owned by the thread driver
    // above the search); null: the thread never shares its moves (move_split_hooks.h).
    void* m_pSplitRun = nullptr;
    TMove m_FirstMove{};                     // the first White move being searched

    std::array<std::uint8_t, 72> m_ZugzwangPattern{};
    std::uint8_t m_bInPatternShortcut = 0;
    std::uint8_t m_bZugzwangPattern = 0;
    TMove m_MatingMove{};
    std::uint8_t m_bMateTookPromotedMan = 0; // the mate just found took the man Black had promoted
    std::int16_t m_nKeyWhiteFigurePending = -1;

    // The guard list and the switches around it.
    TDLFUList m_DLFU;
    std::uint8_t m_bDLFUDynamic = 1;         // the list may be applied dynamically
    std::uint8_t m_bDLFURelaxed = 0;         // the relaxation switched SH_DONTLETFIGUREUNBLOCK off
    std::uint8_t m_bDLFUFlag = 0;            // DLFU squares are compared in the child filters

    // Options of the edge, surround, corner, save, capture and key-figure heuristics, read by the
    // parameter word (ComputeHeurParams) and by the heuristics that own them.
    std::uint8_t m_bStrictKingOnEdge = 1;    // "STRICT" form of SH_KEEPKINGONTHEEDGE
    std::uint8_t m_bAlmostStrictKingOnEdge = 0;
    std::uint8_t m_bEdgeCorner = 0;          // "incl.corner"
    std::uint8_t m_ucExtEdgeC = 0;           // C value of SH_KEEPKINGWITHINEXTEDGE
    std::uint8_t m_bExtEdgeStrict = 0;
    std::uint8_t m_bStrictAssertBKS = 0;     // "AssertBKS(strict)"
    std::int8_t m_cNearCornerLimit = 0;      // limit of SH_KEEPKINGNEARCORNER
    std::uint8_t m_bSaveQueenRookOption = 0; // the guard of SH_SAVEQUEEN/ROOK has a ply limit
    // The plies-remaining value down to which a tolerated queen/rook loss stands (0: for good),
    // and whether the man given up was a rook.
    std::uint16_t m_shSaveQueenRookGracePly = 0;
    std::uint8_t m_bSaveQueenRookLostRook = 0;
    std::uint8_t m_ucDontLosePawnMode = 0;   // SH_DONTLOSEANYFIGURES: 0 pieces, 1 pawns, 2 before promotion
    std::uint8_t m_bCaptureKnightOption = 0;
    // Parameters the special-heuristics detection leaves for the heuristics it chose.
    std::uint8_t m_ucEdgeC = 0;              // "C": Black officers White's officer lead may fall to
    std::uint16_t m_usEdgeD = 0;             // "D"
    std::uint8_t m_bCaptureKnightDone = 0;   // SH_CAPTUREKNIGHT: the knight has been taken
    std::uint8_t m_bSmallStartMaterial = 0;  // few men at the start, the Black king on the edge
    std::uint8_t m_bBlackPawnPushesCovered = 0;  // every Black pawn push runs onto a square White's bishops hold
    std::uint8_t m_bEdgeProbeFailed = 0;     // the edge probes found no set that mates
    std::uint8_t m_bRootQueenEnPrise = 0;    // White's queen was en prise at the root
    std::uint8_t m_ucFreePawnPairFile = 255; // left file of two free Black pawns side by side
    std::uint8_t m_bPromotedQueenDominance = 0;
    std::uint8_t m_cKeyFigureSquare = 255;   // SH_KEYWHITEFIGURE square (255: none)
    std::uint8_t m_ucKeyShieldSquare = 255;  // SH_KEYWHITEFIGURE: the Black man between figure and king
    std::uint8_t m_bKeyLineStraight = 0;     // SH_KEYWHITEFIGURE: the figure is a rook (rank or file)
    std::uint8_t m_bKeyFigureTestBusy = 0;   // the Black make-move's key-figure test is running
    // Root facts and options the make-move rules read (set at the root's detection).
    std::uint8_t m_bAutoRelaxHeuristics = 0;   // captures may relax the king-confinement heuristics
    std::uint8_t m_nRootFreeBlackPieces = 0;   // Black officers with a legal move at the root
    std::uint8_t m_nRootBlackHeavyPieces = 0;  // Black rooks and queens at the root
    std::uint8_t m_bRootWhiteCanPromote = 0;   // a White pawn could promote at once at the root
    std::int16_t m_nBlockBlackPawnsLevel = 0;  // SH_USEBLOCKBLACKPAWNSLEVEL: no Black pawn moves at these plies (0: none)
    std::uint8_t m_bReplyTakesPromotedPiece = 0;  // a Black reply takes a man White promoted (cleared by a Black promotion)
    std::array<std::uint8_t, 5> m_aucZugzwangTriangle{255, 255, 255, 255, 255};
    // Dynamic relaxation of the edge heuristics (m_ucExtEdgeC is its capture count).
    std::uint8_t m_bDynRelaxCountPawns = 0;  // captured pawns count towards m_ucExtEdgeC
    std::uint8_t m_bDynRelaxExtEdgeOnly = 0; // only SH_KEEPKINGWITHINEXTEDGE relaxes dynamically
    std::uint8_t m_bDynRelaxOnAdvancedPawn = 0;
    std::uint8_t m_bSkipDeferIfNoBalanceChange = 0;  // the heuristics dialog's choice, kept for the run
    std::uint16_t m_shDeferCheckMoves = 0;
    std::uint16_t m_shDeferCheckPly = 0;
    std::uint8_t m_bPromotedMoveStrict = 0;  // strict form of the promoted-man heuristics
    // SH_SEASNAKE: target square, island step square (255 none) and level.
    std::uint8_t m_ucSeaSnakeTarget = 255;
    std::uint8_t m_ucSeaSnakeIslandStep = 255;
    std::int8_t m_cSeaSnakeLevel = 0;
    TSeaSnakeState m_SeaSnake;               // the pattern the detection found (void: none)
    // The White king's island the detection found (valid while m_bSeaSnakeIslandSet) and the
    // White pawns on it that the king's walk may have to move.
    std::array<std::int8_t, 64> m_aSeaSnakeIsland{};
    std::uint8_t m_bSeaSnakeIslandSet = 0;
    // The king's route on that island from the turn-back square to the approach square.
    std::array<std::uint8_t, 64> m_aucSeaSnakeIslandRoute{};
    std::uint8_t m_nSeaSnakeIslandRoute = 0;
    TSquareList m_SeaSnakeBlockedPawns{};
    TSquareList m_SeaSnakeGuards{};           // White men whose threats keep Black men at home
    // The White men that are the only guard of some square a frozen Black man could use (the
    // squares they stood on when the pattern was found).
    TSquareList m_SeaSnakeDutyMen{};
    TSquareList64 m_SeaSnakePieceList{};      // Black officers every move of which is refuted
    // The king's checkpoint chosen at each White move of the line (index: remaining plies / 2).
    std::array<std::uint8_t, 128> m_aucSeaSnakeCheckpoints{};
    // The root's first moves after which the key-move search found the pattern (they go first).
    std::array<TMove, 16> m_aSeaSnakeKeyMoves{};
    std::uint8_t m_nSeaSnakeKeyMoves = 0;
    // The White pawns that stop Black pawns, the squares where a pawn push mates, and the Black
    // pawns beside an entombed bishop, as the pattern found them; whether a capture of the
    // tracked pawns left the shuttling piece a check that matters.
    TSquareList m_SeaSnakeStopPawns{};
    TSquareList m_SeaSnakePushMates{};
    TSquareList m_SeaSnakeEntombedPawns{};
    std::uint8_t m_bSeaSnakePendulumCheck = 0;
    // White men released during the line (valid while traits bit 0x1000 is set down the line).
    TSquareList m_SeaSnakeReleasedMen{};
    // The king's walk while a bishop keeps a Black rook pinned: its squares and, for each, the
    // bishop squares that keep the pin (empty: any).
    std::array<std::uint8_t, 24> m_aucSeaSnakeRoute{};
    std::array<TSquareList, 24> m_aSeaSnakeRouteKeepers{};
    std::uint8_t m_nSeaSnakeRoute = 0;

    std::uint16_t m_nQuickerMateCap = 1;
    std::uint8_t m_ucWinnableSquare = 255;   // square of the White man Black can win last found (255 none)
    std::uint8_t m_nSpecialHeuristicsCheckNesting = 0;
    std::uint8_t m_nQuickerMateNesting = 0;  // depth of nested quicker-mate probes
    TChessboard* m_pQuickerMateStartNode = nullptr;  // the outermost open probe's node; null while none runs
    std::int16_t m_nQuickerMateShortening = 0;
    std::int16_t m_nQuickerMateExtraMoves = 0;  // additional moves granted by the outermost probe
    std::uint8_t m_bQuickerMateLonger = 0;   // a register mate was longer than the plies, within the allowance
    std::uint8_t m_bSpecialScorerActive = 0;    // the trial-based scorer of White's lists ran last in this thread
    std::uint16_t m_nQuickerMateStartPly = 0;
    // What this thread added to the problem's node and analysis counters: a quicker-mate probe
    // takes back its own part of the shared counts and leaves other threads' counts in place.
    std::uint64_t m_nOwnNodeCount = 0;
    std::uint64_t m_nOwnAnalysisCount = 0;
    // Nodes counted by this thread and not yet added to the problem's shared counter: one
    // shared atomic raised by every thread at every leaf-near node costs more than the search
    // once many threads run, so the plain search adds its counts in batches (FlushNodeCount).
    // Never copied into another thread's record.
    std::uint32_t m_nPendingNodeCount = 0;
    // Temporary-register answers this thread's nodes took and has not yet added to the problem's
    // count: added before the thread's progress report and at FlushNodeCount. The count is shown,
    // never read by a search. Never copied into another thread's record.
    std::uint32_t m_nPendingRegisterHits = 0;
    // The first three captures of each side along the current line, indexed by the side's capture
    // counter at the time: the man taken and its square (en passant: the taken pawn's square).
    std::array<TCapturedMan, 3> m_aWhiteCaptureLog{};
    std::array<TCapturedMan, 3> m_aBlackCaptureLog{};
    std::uint8_t m_bProbeFirstNode = 0;
    TChessboard* m_pReplyProbeRoot = nullptr;

    // Per ply (indexed by remaining plies): the move list being worked and the move in hand.
    std::array<std::uint8_t, kSearchStackSize> m_aucPlyMoveSlot{};
    std::array<std::uint8_t, kSearchStackSize> m_aucPlyMoveIndex{};
    std::array<std::uint8_t, kSearchStackSize> m_aucPlyMoveCount{};
    std::array<TMove*, kSearchStackSize> m_apPlyMoveList{};
    std::array<void*, 3> m_pDriverMoves{};   // move vectors of the root drivers; not owned

    std::uint8_t m_bNoRegisterStore = 0;     // blocks the register stores of FindMate
    // The key square of SH_KEYSQUARE (negative none): the Black king's square from the move
    // scorer's guard step, or the queen's square the diagonal-rook shortcut leaves behind.
    std::int8_t m_cKeySquare = -1;

    // Largest ply count of an earlier node repeated below each ply (0 none). Make-move clears
    // the entry of every new node, so an entry describes the subtree of the node at that ply.
    std::array<std::uint16_t, kSearchStackSize> m_ashRepetitionPly{};

    std::uint8_t m_bKingOnEdgeRetry = 1;
    std::uint8_t m_nKingOnEdgeRetryNesting = 0;
    std::uint8_t m_bSecondPass = 1;          // a pass without special heuristics follows a failed pass
    TMove m_RecordedMatingMove{};            // first White move of the last mate a recording search proved
    std::uint16_t m_nLevelWorker = 0;
    // The level threads of this thread's last split: the first of their numbers, how many, and the
    // remaining plies of the node that split (count 0: none yet).
    std::int32_t m_nSplitThreadsBase = 0;
    std::int16_t m_nSplitThreadsCount = 0;
    std::uint16_t m_nSplitPlies = 0;
    void* m_pParentState = nullptr;
    void* m_pParentLink = nullptr;
    std::uint8_t m_bAnalysisLock = 0;
    std::uint8_t m_ucRelaxStep = 0;

    // The single-queen mate: its mating squares (255 ends the list), the one pursued, and the
    // pattern variant that switched SH_SINGLEQUEENMATE on (0 or 1; 255: none).
    std::array<std::uint8_t, 4> m_aucQueenMateSquares{255, 0, 0, 0};
    std::uint8_t m_ucQueenMateIndex = 0;
    std::uint8_t m_ucQueenMateVariant = 255;
    std::uint8_t m_ucQueenMateState = 1;     // 0 while a target square is pursued, 1 none chosen
    TSquareList64 m_aucFrozenMen1{};
    TSquareList64 m_aucFrozenMen2{};
    // The separated Black bishop of one-colour state 3, as the detection found it at the root:
    // the blocked Black pawns that fence it in, and the squares it can reach inside the fence
    // (its own square included). White's make-move reads them down the whole line.
    TSquareList m_separatedBishopWall{};
    TSquareList64 m_separatedBishopRegion{};
    std::uint8_t m_ucMainDiagonalSquare = 255;

    std::uint8_t FFMPassLevel = 2;
    std::uint8_t m_ucFFMStartPassLevel = 2;
    std::uint8_t m_ucFFMDepth = 0;
    TMove m_FFMFirstMove{};
    std::uint8_t m_bFFMFlag = 1;
    std::int8_t VerifyHeuristics = -1;
    std::uint8_t m_bFFMCustom = 0;
    std::uint8_t m_ucFFMCustomDepth = 0;
    std::uint8_t m_bFFMPreliminary = 0;
    std::uint8_t m_bFFMAddKingAreaCaptures = 0;  // the forced-mate lists from level 5 on take the Black king's defenders
    std::uint32_t m_uFFMSavedHeur = 0;
    std::uint8_t m_bNoForcingMoveSplit = 0;  // blocks the forcing-move hand-over of the entry
    std::uint32_t m_uRootHeur = 0;           // Heur of the root as FindMateEntry last set it
    std::uint8_t m_ucRootEdgeForm = 0;       // the edge heuristic's form in it (EdgeHeuristicForm)
    // Heuristics the detection chose at the root but keeps from the search until the passes that
    // carry them exist; the root's set is reported with them.
    std::uint32_t m_uHeldBackHeur = 0;
    std::uint8_t m_ucFirstRelaxationByte = 0;
    // The relaxation of the special heuristics between passes: its switches, the decisions one
    // step hands to the next, and what the detection left for it.
    std::uint8_t m_bRelaxHeuristics = 1;         // "Let relax heuristics"
    std::uint8_t m_bHeuristicsFallback = 0;      // "Enable heur.fallback"
    std::uint8_t m_bEdgeToAssertBKS = 0;         // the edge heuristic's removal puts the surround in its place
    std::uint8_t m_bRestoreDLFU = 0;             // SH_DONTLETFIGUREUNBLOCK was off for one pass
    std::uint8_t m_bSwapDLFUForKeyFigure = 0;
    std::uint8_t m_bDetectedQueenCheckTwice = 0;
    std::uint8_t m_bDetectedPromotedQueenMove = 0;
    std::uint8_t m_bDetectedEdgeAssert = 0;
    std::uint8_t m_bDLFUFromDetection = 0;
    std::uint8_t m_bDLFUFromScorer = 0;
    std::int8_t m_nKingAreaMen = 0;
    std::uint8_t m_nKingAreaRemovals = 0;        // squares the next thinning takes off the guard list
    std::array<std::uint8_t, 8> m_aucKingAreaRemovals{255, 255, 255, 255, 255, 255, 255, 255};
    std::uint8_t m_bDLFUFallbackRequest = 0;
    std::uint8_t m_nRootBlackPieceMoves = 255;
    std::uint8_t m_nSeaSnakeListedMen = 0;
    // The frozen Black men of the sea snake that could still move (m_nSeaSnakeListedMen counts them).
    TSquareList m_SeaSnakeListedMen{};
    // The first White move of the last key-square win found (m_cKeySquare's search).
    TMove m_KeySquareWinMove{};
    // A lone unguarded Black pawn guarding the key square (0 none): its move is a defence in the
    // pawn-guard form of that search.
    std::uint8_t m_KeySquarePawnGuard = 0;
    // Root squares of Black men the detection's material analysis picks for the guard list (they
    // join it when SH_DONTLETFIGUREUNBLOCK is applied); the scorers treat their captures apart.
    TSquareList m_AddedDLFUSquares{};
    std::uint8_t m_nRootBlackOfficers = 0;
    // Black officers the root analysis of the Black king's area found blocked (first 16 kept);
    // a Black man standing on one of these squares counts as frozen.
    std::array<std::uint8_t, 16> m_aucBlockedOfficers{};
    std::uint8_t m_nBlockedOfficers = 0;
    // What the analysis of the Black king's area leaves besides the blocked officers: whether it
    // ran at the root, whether its second collecting pass added a man, the rooks its rook rule
    // accepted, and at the root the per-kind counts of blocked Black men, the officers outside the
    // blocked list and the trapped White pieces. The extra list holds further men the root
    // analysis wants kept shut in; its flag says a Black pawn can still move.
    std::uint8_t m_bKingAreaAtRoot = 0;
    std::uint8_t m_bEdgeWithFlights = 0;         // the strict edge was chosen with the king still having flights
    std::uint8_t m_bKingAreaSecondPass = 0;
    TSquareList m_KingAreaRooks{};
    std::uint8_t m_ucRootBlockedQueens = 0;
    std::uint8_t m_ucRootUntestedRooks = 0;
    std::uint8_t m_ucRootBlockedBishops = 0;
    std::uint8_t m_ucRootBlockedKnights = 0;
    std::uint8_t m_ucRootOfficersNotBlocked = 0;
    std::uint8_t m_ucRootTrappedWhitePieces = 0;
    TSquareList m_ExtraDLFU{};
    std::uint8_t m_bExtraDLFU = 0;
    // Squares closed to the White king's route towards the Black king (the move scorer's analysis).
    TSquareList64 m_WhiteKingAvoidSquares{};

    // The Black king's flight squares as the last flight listing found them (count returned).
    std::array<std::uint8_t, 8> m_aBlackKingFlightSquares{};

    std::uint8_t m_bScorerBusy = 0;
    // Set while the root's driver has run the root's proof probe and orders its first moves: a
    // scorer called by that ordering does not probe again.
    std::uint8_t m_bNoRootProbe = 0;
    std::uint8_t m_bScorerRootBusy = 0;
    std::uint8_t m_nWhiteScorerNesting = 0;  // calls of the White move scorer under way
    // Squares the marching White king treats as closed (White's scorer rebuilds them when it
    // enters king-march mode).
    std::array<std::uint8_t, 64> m_aucKingMarchAvoidSquares{};
    std::uint8_t m_nKingMarchAvoidCount = 0;
    // Black reply scoring: calls under way on this thread, the node of the outermost one, and
    // the reply-mate probes under way (the scorer keeps to its cheap terms inside them).
    std::uint8_t m_nReplyScoringNesting = 0;
    TChessboard* m_pOutermostScoredNode = nullptr;
    std::uint8_t m_nReplyProbeNesting = 0;
    std::uint16_t m_shReplyProbeDepth = 0;   // last depth the reply-mate probe's gate chose
    std::uint8_t m_ucHandOverMoveCount = 0;
    TMove* m_pHandOverMoves = nullptr;       // plain hand-over list; not owned
    TSharedMoveList* m_pSharedMoveList = nullptr;  // not owned
    // A split's Black replies handed to a helper: read and cleared when the Black node it starts
    // with is entered, so no node below it sees it (not owned).
    TSharedMoveList* m_pSharedReplyList = nullptr;
    std::uint8_t m_ucMoveHandOverMode = 0;   // 0 none, 1-2 plain list, 3+ shared list

    std::int32_t m_nDoubtfulReason = 0;
    std::uint8_t m_bMovesLogOn = 1;
    std::int32_t m_nMovesLogThread = 0;
    std::uint64_t m_nLastProgressTick = 0;   // tick of the last progress callback
    std::uint64_t m_nLastInHandTick = 0;     // tick of the last report of the node in hand
    std::uint8_t m_bStopListHit = 0;
    std::uint16_t m_nBestDefencePly = 0;
    std::uint32_t m_uResetTick = 0;

    // The nodes of the helper searches (ordering, detection, probes) since they last read the stop.
    std::uint32_t m_nHelperNodesUnpolled = 0;

    // Set by a search node that returned because of a stop (or an unwinding switch): its answer
    // and every answer above it in this run are no verdicts. The entry reports the run as stopped.
    std::uint8_t m_bSearchInterrupted = 0;
    // Set by the entry's last exact pass: repetitions of the line are searched like any position.
    std::uint8_t m_bNoRepetitionBooking = 0;
    // Set by the entry while it searches its first moves itself: a switch the user asks for at the
    // root gives up the first move in hand at once (the entry then goes on by the request).
    std::uint8_t m_bRootSwitchGivesUp = 0;

    // The default road's budget (road_budget.h): the thread's polls since it last booked its
    // time, the clock then (0: not started), its own account (processor time under heuristics
    // and without them since its mark), the search data of the first move's search under
    // heuristics (or without them, catching up) this thread owns (null: none; a copy of the block
    // in another thread owns nothing), and whether the budget gave that search up.
    std::uint32_t m_nRoadPolls = 0;
    std::uint64_t m_nRoadMarkUs = 0;
    std::uint64_t m_nRoadHeuristicUs = 0;
    std::uint64_t m_nRoadPlainUs = 0;
    const TSearchThreadData* m_pRoadSearchOwner = nullptr;
    std::uint8_t m_bRoadSearchPlain = 0;  // the owned search is one without heuristics
    std::uint8_t m_bRoadSearchGivenUp = 0;

    // Move ordering that never changes an answer: the Black reply that last refuted a White
    // move at each ply is tried first at the next Black node of that ply.
    std::array<TMove, kSearchStackSize> m_aKillerReplies{};
    // Likewise the White move that last proved a mate at each ply is tried first.
    std::array<TMove, kSearchStackSize> m_aMateKillers{};
    // The same two for the pass without heuristics (search type 2), which learns its own: a
    // reply that refuted under heuristics is seldom one that refutes without them, and on the
    // default road the searches of both kinds take turns on one thread. Tried first there, the
    // other kind's killers made a bare ending's proof of "no mate" many times the plain search.
    std::array<TMove, kSearchStackSize> m_aPlainKillerReplies{};
    std::array<TMove, kSearchStackSize> m_aPlainMateKillers{};
    // And for the searches without heuristics that hold the road's ordering layers off (they stand
    // for the plain road and take turns with the pass the layers order): the layered pass's
    // killers, tried first there, cost three pawns against the king, all keys in ten, five times
    // the plain search.
    std::array<TMove, kSearchStackSize> m_aHeldOffKillerReplies{};
    std::array<TMove, kSearchStackSize> m_aHeldOffMateKillers{};
};

// The killer tables of the node's kind of search (see m_aPlainKillerReplies).
[[nodiscard]] inline std::array<TMove, kSearchStackSize>& KillerRepliesOf(TSearchStatePlain& td,
                                                                         const TChessboard& node) noexcept {
    if (node.m_ucSearchType != 2) return td.m_aKillerReplies;
    return AreOrderingLayersHeldOff() ? td.m_aHeldOffKillerReplies : td.m_aPlainKillerReplies;
}
[[nodiscard]] inline std::array<TMove, kSearchStackSize>& MateKillersOf(TSearchStatePlain& td,
                                                                       const TChessboard& node) noexcept {
    if (node.m_ucSearchType != 2) return td.m_aMateKillers;
    return AreOrderingLayersHeldOff() ? td.m_aHeldOffMateKillers : td.m_aPlainMateKillers;
}
[[nodiscard]] inline const std::array<TMove, kSearchStackSize>& KillerRepliesOf(const TSearchStatePlain& td,
                                                                               const TChessboard& node) noexcept {
    if (node.m_ucSearchType != 2) return td.m_aKillerReplies;
    return AreOrderingLayersHeldOff() ? td.m_aHeldOffKillerReplies : td.m_aPlainKillerReplies;
}
[[nodiscard]] inline const std::array<TMove, kSearchStackSize>& MateKillersOf(const TSearchStatePlain& td,
                                                                             const TChessboard& node) noexcept {
    if (node.m_ucSearchType != 2) return td.m_aMateKillers;
    return AreOrderingLayersHeldOff() ? td.m_aHeldOffMateKillers : td.m_aPlainMateKillers;
}
static_assert(std::is_trivially_copyable_v<TSearchStatePlain>);

// The search state: owned containers with their own copy rules, then the plain block.
struct TSearchState {
    TMoveList m_RootMates;                               // mating first moves found at the root
    std::vector<std::array<std::uint8_t, 25>> m_vecAuxRecords;
    TSearchStatePlain m_Plain;
    // The sea snake's island analyses per position, shared with the threads cloned from this one
    // (the cache has its own lock); null until the sea-snake code first needs it.
    std::shared_ptr<TAnalysisCache> m_pIslandAnalyses;
    // 0 run, 1 hold, 2 and above: this thread is being stopped. Read by other threads.
    std::atomic<std::uint8_t> m_ucStopFlag{0};

    TSearchState() { Reset(false); }
    // Reset, then the assignment; the per-ply list addresses of the copy are cleared (they point
    // into the source thread's move lists).
    TSearchState(const TSearchState& other);
    // Copies the root-mates list, the aux records, the shared island analyses, the stop flag and
    // the plain block as it is, but for its pending counts (zero: each thread adds its own).
    TSearchState& operator=(const TSearchState& other);
    ~TSearchState();

    // Writes every reset value and stamps the reset tick; with bKeepRoot false it also clears
    // the root and initial node pointers. Nothing is closed or freed.
    void Reset(bool bKeepRoot);
    // Slots and indices 255, counts 0, list addresses and driver vectors null.
    void ResetPlyTables() noexcept;
};

struct TSearchThreadData {
    // Constructs the state for the root node and takes the zero-filled stack from the heap.
    // Throws std::bad_alloc("Cannot allocate memory" in its what()) when the heap refuses.
    explicit TSearchThreadData(TChessboard* pRoot);
    TSearchThreadData(const TSearchThreadData&) = delete;
    TSearchThreadData& operator=(const TSearchThreadData&) = delete;
    ~TSearchThreadData();

    // A new record for pNode: the stack copied as it is (each node's thread data redirected to
    // the new record), the state assigned, root and initial node set to pNode. The caller owns it.
    [[nodiscard]] std::unique_ptr<TSearchThreadData> Clone(TChessboard* pNode) const;

    [[nodiscard]] TChessboard& StackNode(int nPlies) noexcept { return m_pNodeStack[std::size_t(nPlies)]; }

    std::unique_ptr<TChessboard[]> m_pNodeStack;
    TSearchState m_State;
};

// The moves log lives a layer above this record but must follow it through its copies and its
// end: a copy writes to its parent's file until it opens its own, and a file closes with its last
// writer. The log installs these when it opens its first file, so that a record of a run without
// a log pays one load of a null pointer.
struct TMovesLogHooks {
    void (*m_fnShare)(const TSearchThreadData& parent, const TSearchThreadData& clone) = nullptr;
    void (*m_fnClose)(const TSearchThreadData& data) noexcept = nullptr;
};
void SetMovesLogHooks(const TMovesLogHooks& hooks) noexcept;

// The state of a node's thread (the node must have search data).
[[nodiscard]] inline TSearchStatePlain& ThreadState(const TChessboard& node) noexcept {
    return node.m_pSearchData->m_State.m_Plain;
}

// Creates search data for a root node (its root and initial node are that node).
void AttachSearchData(TChessboard& root);
// The node copy that also gives the copy its own search data (a clone of the source's); the
// plain node copy never allocates, this one does. The caller frees it with FreeSearchData.
void CopyNodeWithSearchData(TChessboard& dst, const TChessboard& src);
// Frees the node's search data, when it has any, and clears the pointer.
void FreeSearchData(TChessboard& node) noexcept;

// Copies pParent into the stack slot of its remaining plies and links it: the first step of
// every move made by the searches. Returns the child.
[[nodiscard]] inline TChessboard& PrepareChild(TChessboard& parent) noexcept {
    TChessboard& child = parent.m_pSearchData->StackNode(parent.m_nMoves);
    child = parent;
    child.m_pParent = &parent;
    return child;
}

}  // namespace tarnwick
