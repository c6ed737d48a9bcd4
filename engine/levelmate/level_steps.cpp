#include "engine/levelmate/level_steps.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/attackers.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/mate_tests.h"
#include "core/types.h"
#include "engine/forcedmate/level_predicates.h"
#include "engine/levelmate/level_ladder.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/modes/one_colour_mode.h"
#include "engine/search/run/progress.h"
#include "engine/search/node/queen_bishop_surround.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"

namespace tarnwick::levelmate {

namespace {

std::atomic<std::uint64_t> g_nLevelLifts{0};

// The register is used only in searches of more than this many plies at the root.
constexpr int kRegisterRootPlies = 9;

[[nodiscard]] bool IsOfficerCode(std::uint8_t c) noexcept {
    return c == BLACK_QUEEN || c == BLACK_ROOK || c == BLACK_BISHOP || c == BLACK_KNIGHT;
}

[[nodiscard]] int BlackOfficerCount(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}

}  // namespace

bool ShortHorizonMate(TChessboard& node, std::uint16_t nBudget) {
    const int r = node.m_nMoves;
    const int m = std::min<int>(nBudget, r);
    if (m < 3) return IsWhiteMateInOne(node);
    if (IsWhiteMateInOne(node)) return true;
    if (r <= 3) return IsMateInTwo(node);
    // A copy with three plies in the slot of the node's plies, linked to the node's own parent.
    TChessboard& copy = node.m_pSearchData->StackNode(r);
    copy = node;
    copy.m_nMoves = 3;
    copy.m_pParent = node.m_pParent;
    return IsMateInTwo(copy);
}

TLevelKeyMarker::TLevelKeyMarker(TChessboard& node) noexcept : m_node(node) {
    const std::uint8_t ucState = node.OneColorPlayState();
    if (ucState != 1 && ucState != 2) return;
    for (int sq = ucState & 1; sq < 64; sq += 2)
        if (node.m_board[sq] == EMPTY) {
            node.m_board[sq] = BLACK_BISHOP;
            m_nSquare = sq;
            return;
        }
    m_bKeyValid = false;
}

TLevelKeyMarker::~TLevelKeyMarker() {
    if (m_nSquare >= 0) m_node.m_board[m_nSquare] = EMPTY;
}

std::uint64_t LevelBishopLiftCount() noexcept { return g_nLevelLifts.load(std::memory_order_relaxed); }

TLevelBishopLift::TLevelBishopLift(TChessboard& node) noexcept : m_node(node), m_uHeurParams(node.HeurParams) {
    if (node.m_ucSearchType != 1 || !(node.Heur & SH_ONECOLORPLAYPOSSIBLE) || node.OneColorPlayState() != 0) return;
    const bool bLater = node.m_pProblem && node.m_pProblem->m_bLaterPositionRun;
    m_nSquare = SwitchOnOneColourMode(node, bLater);
    if (m_nSquare >= 0) g_nLevelLifts.fetch_add(1, std::memory_order_relaxed);
}

TLevelBishopLift::~TLevelBishopLift() {
    if (m_nSquare < 0) return;
    SwitchOffOneColourMode(m_node, m_nSquare);
    m_node.HeurParams = m_uHeurParams;
}

int ProbeLevelRegister(TChessboard& node, std::uint16_t nPlies, std::uint32_t uHeurAtEntry) {
    if (node.m_nRootMoves <= kRegisterRootPlies) return -1;
    if (node.m_pParent && !BoardIdentifiesPosition(node)) return -1;
    std::uint8_t a = 254;  // unknown
    {
        TLevelKeyMarker marker(node);
        if (!marker.KeyValid()) return -1;
        a = RegisterFindResult(node, nPlies);
    }
    if (a == 254 || a == 253) return -1;
    std::uint32_t& nHits = ThreadState(node).m_nPendingRegisterHits;
    if (a == 0) {
        ++nHits;
        return 0;
    }
    if (a >= 128) {
        if (node.m_ucSearchType >= 2 || !(uHeurAtEntry & SH_FINDFORCEDMATE)) return -1;
        ++nHits;
        return 0;
    }
    ++nHits;
    return 1;
}

void StoreLevelMate(TChessboard& node, std::uint16_t nPlies) {
    if (node.m_nRootMoves <= kRegisterRootPlies) return;
    if (IsStoreBlockedByRunControl(node)) return;
    const TSearchThreadData& data = *node.m_pSearchData;
    if (data.m_State.m_ucStopFlag.load(std::memory_order_relaxed) >= 2 || data.m_State.m_Plain.m_bNoRegisterStore) return;
    if (node.m_pParent && !BoardIdentifiesPosition(node)) return;
    TLevelKeyMarker marker(node);
    if (!marker.KeyValid()) return;
    RegisterStoreResult(node, nPlies, true);
}

std::uint16_t LevelMateLength(const TChessboard& node, int nBound) noexcept {
    const TSearchStatePlain& td = ThreadState(node);
    int n = std::min<int>(node.m_nMoves, nBound);
    if (td.m_bQuickerMateLonger) n += 2 * td.m_nQuickerMateExtraMoves;
    return std::uint16_t(std::clamp(n, 1, 65535));
}

TLevelRepetition LevelRepetitionFlags(const TChessboard& node) noexcept {
    TLevelRepetition rep;
    if (node.m_nMoves < 13) return rep;
    rep.m_bRaiseByTwo = IsEarlyPositionRepeated(node);
    if (!rep.m_bRaiseByTwo && node.m_nRootMoves - node.m_nMoves >= 6 && node.m_pParent && node.m_pParent->m_pParent)
        rep.m_bRaiseByOne = IsEarlyPositionRepeated(*node.m_pParent->m_pParent);
    return rep;
}

void ReportLevelProgress(TChessboard& node) {
    const int r = node.m_nMoves;
    if ((r & 31) != 11 || !(r == 11 || node.m_nRootMoves - r >= 11)) return;
    const TProgressLineCallback fn = ProgressLineCallback.load(std::memory_order_acquire);
    if (!fn) return;
    fn(&node, nullptr);
    ThreadState(node).m_nLastProgressTick = platform::GetTickCount64();
}

namespace {

// A lone checking Black queen that White can win: some White man takes it and either is worth
// less or the queen is undefended (with one capturer only while the Black king is not next to it).
[[nodiscard]] bool IsWinnableQueenCheck(TChessboard& node) noexcept {
    const std::uint8_t ucCheck = std::uint8_t(node.m_cWhiteKingCheck);
    if (ucCheck >= 64 || node.m_board[ucCheck] != BLACK_QUEEN) return false;
    const int f = FileOf(ucCheck), r = RankOf(ucCheck);
    std::uint8_t aList[kAttackerListCapacity];
    std::uint8_t n = ListWhiteAttackersXray(node, f, r, aList);
    if (node.Heur & SH_SWEEPINGWHITEROOK) {
        std::uint8_t k = 0;
        for (std::uint8_t i = 0; i < n; ++i)
            if (node.m_board[aList[i] & ATTACKER_SQUARE_MASK] == WHITE_ROOK) aList[k++] = aList[i];
        n = k;
    }
    if (n == 0) return false;
    // The pick is the cheapest man's list entry (its square and marks), not its place in the list.
    const std::uint8_t ucPick = PickLeastValuablePiece(node.m_board, n, aList);
    if (ucPick == SQ_NONE) return false;
    const int nFrom = ucPick & ATTACKER_SQUARE_MASK;
    if (PieceValueTable[PieceKind(node.m_board[nFrom])] < PieceValueTable[FIG_QUEEN]) return true;
    std::uint8_t ucEntry = 0;
    const bool bDefended = n == 1 ? FindBlackAttackerWithSquareEmptied(node, f, r, &ucEntry, nFrom)
                                  : FindBlackAttackerNoKing(node, f, r, &ucEntry);
    if (bDefended) return false;
    return n > 1 || KingDistance(node.BlackKingSquare(), ucCheck) > 1;
}

[[nodiscard]] bool QueenJustTaken(const TChessboard& node) noexcept {
    if (node.m_nBlackQueens != 0 || node.IsSearchRoot() || !node.m_pParent || !node.m_pParent->m_pParent) return false;
    const TChessboard& before = *node.m_pParent->m_pParent;
    const std::uint8_t c = before.m_board[node.m_pParent->m_lastMove.m_to];
    return (c & 0x0C) == 0x0C && IsBlackMan(c);
}

[[nodiscard]] bool KingLeftCorner(const TChessboard& node) noexcept {
    if (node.m_nRootMoves - node.m_nMoves != 2) return false;
    const TMove& m = node.m_lastMove;
    if (node.m_board[m.m_to] != BLACK_KING) return false;
    const bool bCorner = m.m_from == 0 || m.m_from == 7 || m.m_from == 56 || m.m_from == 63;
    const int f = FileOf(m.m_to), r = RankOf(m.m_to);
    return bCorner && f >= 1 && f <= 6 && r >= 1 && r <= 6;
}

[[nodiscard]] bool RunRung(TChessboard& node, int nRung) {
    switch (nRung) {
    case 1: return LookForQuickerMate<1>(node);
    case 3: return LookForQuickerMate<3>(node);
    case 5: return LookForQuickerMate<5>(node);
    case 7: return LookForQuickerMate<7>(node);
    case 9: return LookForQuickerMate<9>(node);
    case 11: return LookForQuickerMate<11>(node);
    case 13: return LookForQuickerMate<13>(node);
    case 15: return LookForQuickerMate<15>(node);
    case 17: return LookForQuickerMate<17>(node);
    case 32767: return LookForQuickerMate<32767>(node);
    default: return false;
    }
}

}  // namespace

int RunQuickerMateLadder(TChessboard& node, std::int16_t nQ, std::int8_t cVerify, std::uint16_t nBudget,
                         const TLevelRepetition& rep) {
    TLadderQuery q;
    q.m_nQ = nQ;
    q.m_nBudget = nBudget;
    q.m_nRemaining = node.m_nMoves;
    q.m_nLFQMDepth = node.m_pProblem ? node.m_pProblem->m_nLFQMDepth : -1;
    q.m_bRepeated = rep.m_bRaiseByTwo || rep.m_bRaiseByOne;
    TSearchStatePlain& td = ThreadState(node);
    THeurRestoreScope restore(node);
    // The strict edge form is off for the rung's own search and back on after it.
    struct TStrictEdgeScope {
        TSearchStatePlain* m_pTd = nullptr;
        ~TStrictEdgeScope() {
            if (m_pTd) m_pTd->m_bStrictKingOnEdge = 1;
        }
    } strictEdge;
    if (cVerify == 0) {
        node.Heur = 0;
    } else {
        node.Heur &= ~SH_FINDFORCEDMATE;
        if (td.m_bFFMCustom) node.Heur &= ~SH_ASSERTBLACKKINGSURROUNDED;
        if (cVerify < 0 && (node.Heur & SH_KEEPKINGONTHEEDGE) && td.m_bStrictKingOnEdge) {
            // A lone queen and bishop hold the king by the surround rule instead of the edge.
            td.m_bStrictKingOnEdge = 0;
            strictEdge.m_pTd = &td;
            if (HasOnlyQueenAndBishop(node)) {
                node.Heur &= ~SH_KEEPKINGONTHEEDGE;
                node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
            }
        } else if (cVerify < 0 && (node.Heur & SH_KEEPKINGONTHEEDGE)) {
            // Without a queen a lone rook cannot keep the king on the edge against its escape: the
            // surround takes its place while White has officers enough and the kings stand apart.
            const int nOfficers = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
            if (node.m_nWhiteQueens == 0 && node.m_nWhiteRooks <= 1 &&
                KingDistance(node.BlackKingSquare(), node.m_cWhiteKingFile + 8 * node.m_cWhiteKingRank) > 2 &&
                nOfficers >= 4) {
                node.Heur &= ~SH_KEEPKINGONTHEEDGE;
                node.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
            }
        }
    }
    // The position facts see the reduced set: the winnable-queen test keeps only rook captors
    // while the rook sweep is still active for the probe, not merely at the node.
    if (nQ == 9 && nBudget > 15 && node.m_nMoves > 11) {
        q.m_bQueenJustTaken = QueenJustTaken(node);
        q.m_bWinnableQueenCheck = !q.m_bRepeated && !q.m_bQueenJustTaken && IsWinnableQueenCheck(node);
        q.m_bWhiteInCheck = node.IsWhiteInCheck();
        q.m_bKingLeftCorner = KingLeftCorner(node);
    }
    TLadderRung rung = ChooseLadderRung(q);
    if (!(nQ == 32767 && q.m_nLFQMDepth >= 0)) rung = KeepRungShortOfNode(rung, q.m_nRemaining);
    if (rung.m_nRung == 0) return 0;
    node.HeurParams = ComputeHeurParams(node);
    int nLength = 0;
    if (RunRung(node, rung.m_nRung)) nLength = rung.m_nLength;
    else if (rung.m_bExtraProbe && QuickerMateExtraProbe(node)) nLength = 11;
    return nLength;
}

int GenerateLevelReplies(TChessboard& child, bool bEvasionsOnly, TMove* pList, int nCapacity) {
    // GenerateAllBlackReplies gives the evasions while Black is in check; a buffer of
    // kMoveListCapacity holds every reply of a legal position.
    if (nCapacity < kMoveListCapacity) return 0;
    int n = GenerateAllBlackReplies(child, pList);
    if (bEvasionsOnly && !child.IsBlackInCheck()) return 0;
    if (!child.IsBlackInCheck() && child.OneColorPlayState() != 0 && n < nCapacity) {
        const int nK = child.BlackKingSquare();
        pList[n++] = MakeMove(nK, nK);
    }
    return n;
}

bool IsLevelLineRepeated(const TChessboard& x) noexcept { return FindRepeatedAncestor(x, x.m_nRootMoves) != nullptr; }

std::uint16_t ChildDepth(const TChessboard& node, const TChessboard& child, std::uint16_t nDepth, bool bCapTest) noexcept {
    std::uint16_t n = std::uint16_t(nDepth - 1);
    if (bCapTest && n > 4) {
        const int nTo = child.m_lastMove.m_to;
        if (nTo < 64 && child.m_board[nTo] == WHITE_QUEEN && CountUnlistedInnerBlackPieces(node) < 3) n = 4;
    }
    return n;
}

bool AreBlackPiecesGoneOrBlocked(TChessboard& child) noexcept {
    const TChessboard* pParent = child.m_pParent;
    const int nTo = child.m_lastMove.m_to;
    if (!pParent || nTo >= 64 || pParent->m_board[nTo] < 0x84) return false;
    if (BlackOfficerCount(child) == 0) return true;
    // A neighbour blocks when it is off the board or holds a Black man other than the king.
    auto Blocked = [&](int f, int r) {
        if (!IsFileRankOnBoard(f, r)) return true;
        const std::uint8_t c = child.m_board[SquareOf(f, r)];
        return IsBlackMan(c) && c != BLACK_KING;
    };
    // The men that block an officer are hemmed in as well when none of them can move.
    auto BlockersStuck = [&](int f0, int r0, const int (*aD)[2], int nD) {
        for (int i = 0; i < nD; ++i) {
            const int f = f0 + aD[i][0], r = r0 + aD[i][1];
            if (IsFileRankOnBoard(f, r) && CanBlackManMove(child, f, r)) return false;
        }
        return true;
    };
    static constexpr int kDiag[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static constexpr int kOrtho[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static constexpr int kAll[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = child.m_board[sq];
        if (!IsOfficerCode(c)) continue;
        const int f0 = FileOf(sq), r0 = RankOf(sq);
        const int (*aD)[2] = c == BLACK_BISHOP ? kDiag : c == BLACK_ROOK ? kOrtho : c == BLACK_QUEEN ? kAll : kJumps;
        const int nD = c == BLACK_BISHOP || c == BLACK_ROOK ? 4 : 8;
        for (int i = 0; i < nD; ++i)
            if (!Blocked(f0 + aD[i][0], r0 + aD[i][1])) return false;
        if (c != BLACK_KNIGHT && !BlockersStuck(f0, r0, aD, nD)) return false;
    }
    return true;
}

bool FallbackProvesReply(const TChessboard& node, TChessboard& child, TChessboard& grandchild, std::uint16_t nChildDepth,
                         bool bLogMoves) {
    const int nGrand = grandchild.m_nMoves;
    if (nGrand <= 1) return false;
    // The full search proves mate within the grandchild's own plies: only where they lie within
    // the budget does such a proof stand for the node's bound.
    if (nChildDepth <= 0x3FFF && int(PlyBudget(nChildDepth)) < nGrand) return false;
    const int nTo = child.m_lastMove.m_to;
    const bool bQueenTaken = nTo < 64 && node.m_board[nTo] == BLACK_QUEEN && child.m_nBlackQueens == 0;
    if (!bQueenTaken && !AreBlackPiecesGoneOrBlocked(child)) return false;
    if (grandchild.m_nWhiteQueens + grandchild.m_nWhiteRooks == 0) return false;
    const int nKingDistance =
        KingDistance(grandchild.BlackKingSquare(), grandchild.m_cWhiteKingFile + 8 * grandchild.m_cWhiteKingRank);
    const int nForce = grandchild.m_nWhiteQueens + grandchild.m_nWhiteRooks + grandchild.m_nWhiteBishops +
                       grandchild.m_nWhiteKnights + (nKingDistance <= 3 ? 1 : 0);
    if (nForce < 3) return false;
    const int nBlack = BlackOfficerCount(grandchild);
    if (nBlack >= 2 || (nBlack == 1 && CanSomeBlackPieceMove(grandchild))) return false;

    auto Search = [&]() {
        const TSearchResult r = bLogMoves ? FindMate<true>(grandchild, true) : FindMate(grandchild, true);
        return r == RESULT_MATE;  // a doubtful or repetition answer proves nothing
    };
    grandchild.Heur &= ~SH_FINDFORCEDMATE;
    if (grandchild.m_nWhiteQueens + grandchild.m_nWhiteRooks > 1 && node.m_nMoves > 13)
        grandchild.Heur |= SH_SKIPWORSTWHITEMOVES;
    grandchild.HeurParams = ComputeHeurParams(grandchild);
    if (Search()) return true;
    constexpr std::uint32_t kEdgeHeuristics = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    if (!(grandchild.Heur & kEdgeHeuristics)) return false;
    grandchild.Heur &= ~kEdgeHeuristics;
    grandchild.Heur |= SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDFIGUREMOVE;
    std::uint8_t ucGuard = 255;
    if (nBlack > 0)
        for (int sq = 0; sq < 64; ++sq)
            if (grandchild.m_board[sq] >= 0x84) {
                ucGuard = AddDLFUSquare(grandchild, sq);
                break;
            }
    grandchild.HeurParams = ComputeHeurParams(grandchild);
    const bool bProved = Search();
    if (ucGuard != 255) RemoveDLFUSquare(grandchild, ucGuard);
    return bProved;
}

bool LevelSplitAllowed(const TChessboard& node, std::uint8_t ucHandOverMode, int nLeft) noexcept {
    const int r = node.m_nMoves;
    if (!(r >= 13 || (r >= 11 && (node.m_shPositionTraits & 0x20)))) return false;
    const TChessProblem* pProblem = node.m_pProblem;
    const int nLevels = pProblem ? pProblem->m_nMultithreadingLevels : 1;
    const bool bLater = pProblem && pProblem->m_bLaterPositionRun;
    if ((node.m_nRootMoves - r) / 2 > nLevels - (bLater ? 0 : 1)) return false;
    const TSearchStatePlain& td = ThreadState(node);
    if (td.m_nQuickerMateNesting || td.m_nReplyProbeNesting) return false;
    if (node.IsSearchRoot() || ucHandOverMode != 0 || nLeft < 2) return false;
    // The blocked ply refuses Black pawn moves in this thread's make-move only.
    if (td.m_nBlockBlackPawnsLevel > 0 || (node.Heur & SH_ZUGZWANGTRIANGLES)) return false;
    if (td.m_nReplyScoringNesting || td.m_nWhiteScorerNesting) return false;
    return true;
}


}  // namespace tarnwick::levelmate
