#include "engine/heuristics/seasnake/sea_snake_candidates.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/movegen.h"
#include "core/mate_tests.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/heuristics/seasnake/island_candidates.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/heuristics/seasnake/sea_snake_budgeted_mate.h"
#include "engine/heuristics/seasnake/sea_snake_evasion_escapes.h"
#include "engine/heuristics/seasnake/sea_snake_forcing_lists.h"
#include "engine/heuristics/seasnake/sea_snake_key_move.h"
#include "engine/heuristics/seasnake/sea_snake_pendulum.h"
#include "engine/heuristics/seasnake/sea_snake_position_island.h"
#include "engine/heuristics/seasnake/sea_snake_released_men.h"
#include "engine/heuristics/seasnake/sea_snake_seven_ply.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/heuristics/seasnake/sea_snake_threat_moves.h"
#include "engine/heuristics/seasnake/sea_snake_tracked_pawns.h"
#include "engine/heuristics/positions/sea_snake_zugzwang.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/white_moves_to_square.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"

namespace tarnwick {

namespace {

void ClearSeaSnakeForGood(TChessboard& node) noexcept {
    node.Heur &= ~SH_SEASNAKE;
    node.HeurParams = ComputeHeurParams(node);
}

TSeaSnakeCandidates AllWhiteMoves(TChessboard& node, TMove* pMoves) {
    const int n = GenerateAllWhiteMoves(node, pMoves);
    return {std::uint8_t(n < 255 ? n : 255), 0};
}

// Once the shuttling piece has left both of its squares, a White pawn may queen on a back-rank
// square of the pair that is empty and not covered by Black.
int AddPromotionBreak(const TChessboard& node, const TSeaSnakeState& record, TMove* pMoves) noexcept {
    if (record.m_SecondSquare > 63 || node.IsWhiteInCheck()) return 0;
    if ((record.m_FirstSquare >> 3) != 7 && (record.m_SecondSquare >> 3) != 7) return 0;
    if (node.m_board[record.m_FirstSquare] == record.m_ManCode ||
        node.m_board[record.m_SecondSquare] == record.m_ManCode)
        return 0;
    int n = 0;
    for (const std::uint8_t s : {record.m_FirstSquare, record.m_SecondSquare}) {
        if ((s >> 3) != 7 || node.m_board[s] != EMPTY || node.m_board[s - 8] != WHITE_PAWN) continue;
        if (IsAttackedByBlack(node, s & 7, 7)) continue;
        if (n > 0 && pMoves[0].m_to == s) continue;
        pMoves[n++] = TMove{std::uint8_t(s - 8), s, FIG_QUEEN, 0};
    }
    return n;
}

// A quicker-mate probe of the given depth with the sea snake off for it.
template <int N>
bool ProbeWithoutSeaSnake(TChessboard& node) {
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    node.Heur &= ~SH_SEASNAKE;
    node.HeurParams = ComputeHeurParams(node);
    const bool bMate = LookForQuickerMate<N>(node);
    node.Heur = uHeur;
    node.HeurParams = uParams;
    return bMate;
}

// The White king on its first rank with Black pawns about to promote: a king step off the rank
// that mates quickly.
bool KingStepMatesBeforePromotion(TChessboard& node) {
    return node.m_cWhiteKingRank == 0 && CountBlackPawnsReadyToPromote(node) > 0 && HasWhiteKingMoveWithQuickerMate(node);
}

// pAfter was reached by a White move that took a Black man promoted on that square just before.
bool IsPromotionCapture(const TChessboard* pAfter) noexcept {
    if (!pAfter || !pAfter->m_pParent || pAfter->WhiteToMove()) return false;
    const TChessboard& before = *pAfter->m_pParent;
    const TMove& w = pAfter->m_lastMove;
    const TMove& b = before.m_lastMove;
    return !w.IsPass() && !b.IsPass() && before.m_pParent && b.PromotionKind() != 0 && w.m_to == b.m_to &&
           IsBlackMan(before.m_board[w.m_to]);
}

// The squares from a towards b on one rank, file or diagonal, b excluded, are empty.
bool IsLineFree(const TChessboard& node, int a, int b) noexcept {
    const int dx = FileOf(b) - FileOf(a), dy = RankOf(b) - RankOf(a);
    if (a == b || !(dx == 0 || dy == 0 || Abs(dx) == Abs(dy))) return false;
    const int step = (dx > 0) - (dx < 0) + 8 * ((dy > 0) - (dy < 0));
    for (int q = a; q != b; q += step)
        if (node.m_board[q] != EMPTY) return false;
    return true;
}

// The capturer of a promotion capture (capture: the node that capture reached), still on its
// capture square, goes back the way it came: to the capture's from-square, or further back to the
// from-square of an earlier promotion capture that ended there, when the line to it is free.
bool FindCapturerRetreat(const TChessboard& node, const TChessboard& capture, TMove& retreat) noexcept {
    const int nTo = capture.m_lastMove.m_to & 63;
    const std::uint8_t c = node.m_board[nTo];
    if (!IsWhiteMan(c) || PieceKind(c) == FIG_KING || PieceKind(c) == FIG_PAWN) return false;
    const int nFrom = capture.m_lastMove.m_from & 63;
    if (!IsLineFree(node, nFrom, nTo)) return false;
    const TChessboard* pEarlier = capture.m_pParent ? capture.m_pParent->m_pParent : nullptr;
    int nBack = nFrom;
    if (IsPromotionCapture(pEarlier) && (pEarlier->m_lastMove.m_to & 63) == nFrom &&
        (pEarlier->m_lastMove.m_from & 63) != nTo && IsLineFree(node, pEarlier->m_lastMove.m_from & 63, nTo))
        nBack = pEarlier->m_lastMove.m_from & 63;
    if (!CanWhitePieceMoveTo(node, nTo, nBack)) return false;
    retreat = TMove{std::uint8_t(nTo), std::uint8_t(nBack), 0, 0};
    return true;
}

// The one Black piece (bishop, rook, queen or knight) that the moves from the anchor's parent down
// to the node carried away from where it stood: its square and origin, or {255, 255} when no piece
// or more than one is away. A piece White takes is no longer followed.
std::pair<std::uint8_t, std::uint8_t> FindBlackPieceAwayFromOrigin(const TChessboard& node,
                                                                   const TChessboard& anchor) noexcept {
    constexpr std::uint8_t kUntracked = 255;
    std::array<std::uint8_t, 64> aOrigin;
    aOrigin.fill(kUntracked);
    std::array<const TChessboard*, 64> aLine{};
    int nLine = 0;
    for (const TChessboard* p = &node; p && nLine < int(aLine.size()); p = p->m_pParent) {
        aLine[std::size_t(nLine++)] = p;
        if (p == &anchor) break;
    }
    for (int i = nLine - 1; i >= 0; --i) {
        const TChessboard& after = *aLine[std::size_t(i)];
        const TMove& mv = after.m_lastMove;
        if (!after.m_pParent || mv.IsPass()) continue;
        const int f = mv.m_from & 63, t = mv.m_to & 63;
        const std::uint8_t ucMover = after.m_pParent->m_board[f];
        if (IsBlackMan(ucMover)) {
            const std::uint8_t k = PieceKind(ucMover);
            if (k == FIG_BISHOP || k == FIG_ROOK || k == FIG_QUEEN || k == FIG_KNIGHT) {
                aOrigin[std::size_t(t)] = aOrigin[std::size_t(f)] != kUntracked ? aOrigin[std::size_t(f)] : std::uint8_t(f);
                aOrigin[std::size_t(f)] = kUntracked;
            }
        } else if (IsWhiteMan(ucMover)) {
            aOrigin[std::size_t(t)] = kUntracked;
        }
    }
    std::pair<std::uint8_t, std::uint8_t> away{kUntracked, kUntracked};
    int nAway = 0;
    for (int q = 0; q < 64; ++q)
        if (aOrigin[std::size_t(q)] != kUntracked && aOrigin[std::size_t(q)] != q) {
            ++nAway;
            away = {std::uint8_t(q), aOrigin[std::size_t(q)]};
        }
    return nAway == 1 ? away : std::pair<std::uint8_t, std::uint8_t>{kUntracked, kUntracked};
}

// The node reached by the promotion capture one or two White moves before White's previous one,
// and the White node right after it and Black's answer (the anchor).
struct TPromotionCaptureAnchor {
    const TChessboard* m_pCapture = nullptr;
    const TChessboard* m_pAnchor = nullptr;
};

TPromotionCaptureAnchor FindPromotionCaptureAnchor(const TChessboard& node) noexcept {
    const TChessboard* pGrand = node.m_pParent ? node.m_pParent->m_pParent : nullptr;
    for (int i = 0; i < 2 && pGrand && pGrand->m_pParent; ++i) {
        if (IsPromotionCapture(pGrand->m_pParent)) return {pGrand->m_pParent, pGrand};
        pGrand = pGrand->m_pParent->m_pParent;
    }
    return {};
}

// The runner pawns are stopped, White's previous move took a man Black had just promoted (or put
// the stop piece on the stop square right after such a capture), and Black's answer, a check,
// took nothing.
bool IsCheckAfterPromotionCapture(const TChessboard& node, const TSeaSnakeState& record) noexcept {
    if (!record.m_bWatchedManSet || !node.IsWhiteInCheck() || !node.m_pParent) return false;
    const TChessboard& parent = *node.m_pParent;
    const TMove& last = node.m_lastMove;
    if (!last.IsPass() && parent.m_board[last.m_to & 63] != EMPTY) return false;
    if (IsPromotionCapture(&parent)) return true;
    const TMove& prev = parent.m_lastMove;
    const int nStop = record.m_WatchedSquare;
    if (nStop > 63 || prev.IsPass() || (prev.m_to & 63) != nStop || parent.m_board[nStop] != record.m_WatchedManCode)
        return false;
    const TChessboard* pEarlier = parent.m_pParent && parent.m_pParent->m_pParent ? parent.m_pParent->m_pParent : nullptr;
    return IsPromotionCapture(pEarlier);
}

// 21. The pattern is over: the sea snake goes for good. Near the horizon every White move; else
// no candidates, only a probe as deep as Black's pawn tempi suggest (its mate is a proof).
TSeaSnakeCandidates GiveUpSeaSnake(TChessboard& node, TMove* pMoves) {
    ClearSeaSnakeForGood(node);
    if (node.m_nMoves <= 13) return AllWhiteMoves(node, pMoves);
    // Black's pawn tempi: each pawn walked down its file over empty squares, later pawns seeing
    // the earlier ones moved; the board is restored.
    std::array<std::uint8_t, 64> aBoard{};
    std::copy(node.m_board, node.m_board + 64, aBoard.begin());
    int t = 0;
    for (int p = 8; p < 56; ++p) {
        if (aBoard[std::size_t(p)] != BLACK_PAWN) continue;
        int q = p;
        while (q >= 8 && aBoard[std::size_t(q - 8)] == EMPTY) {
            aBoard[std::size_t(q)] = EMPTY;
            aBoard[std::size_t(q - 8)] = BLACK_PAWN;
            q -= 8;
            ++t;
        }
    }
    bool bMate = false;
    if (t < 6 || HasBlackPieceMoveAvoidingMateInOne(node)) bMate = LookForQuickerMate<13>(node);
    else if (t == 6) bMate = LookForQuickerMate<15>(node);
    else if (t == 7) bMate = LookForQuickerMate<17>(node);
    else bMate = LookForQuickerMate<19>(node);
    return {0, std::uint8_t(bMate ? 1 : 0)};
}

// 20. The island of the position before Black's move: the moves after which every reply that
// matters is met by a quicker mate, in the walk's order from the checkpoint of White's previous
// move. Without that island the pattern is given up.
TSeaSnakeCandidates GenerateParentIslandSteps(TChessboard& node, const TSeaSnakeState& record, TMove* pMoves) {
    TChessboard& parent = *node.m_pParent;
    const TSeaSnakeSquares squares = IslandKeySquares(record);
    const TAnalysisEntryPtr pParent =
        IslandAnalyses(node).Find(parent, record.m_FirstSquare, record.m_SecondSquare, &squares);
    const int nKing = node.WhiteKingSquare();
    if (!pParent || pParent->m_aIsland[std::size_t(nKing)] == 0) return GiveUpSeaSnake(node, pMoves);
    const TMove& last = node.m_lastMove;
    if (!last.IsPass() && parent.m_board[last.m_to & 63] != EMPTY) node.m_shPositionTraits |= TRAITS_SEASNAKE_FORCED;
    const int n = ListWhiteMovesForcingQuickerMate(node, pMoves);
    if (node.m_nMoves <= 13) return {std::uint8_t(n), 0};
    const TSearchStatePlain& td = ThreadState(node);
    const std::size_t nSlot = std::min<std::size_t>(node.m_nMoves / 2 + 1, td.m_aucSeaSnakeCheckpoints.size() - 1);
    int nCheckpoint = td.m_aucSeaSnakeCheckpoints[nSlot];
    if (nCheckpoint > 63 || nCheckpoint == nKing) nCheckpoint = record.m_TargetSquare;
    const int nScored = ScoreIslandMovesWithPawnRace(node, record, n, pMoves, nCheckpoint, record.m_TargetSquare, 255,
                                                     pParent->m_aIsland);
    return {std::uint8_t(std::min(nScored, 255)), 0};
}

// 15. and 16. After White took a promoted man: the piece goes to the stop square, or back the
// way it came. 0: the steps do not apply; 1: pMoves[0] is the move; 2: a probe found a mate, so
// every White move is handed on; 3: pMoves[0] is the first move of a proved mate.
int GenerateStopSquareMoves(TChessboard& node, const TSeaSnakeState& record, TMove* pMoves) {
    if (!record.m_bWatchedManSet || node.IsWhiteInCheck() || !node.m_pParent || !node.m_pParent->m_pParent) return 0;
    const TChessboard& parent = *node.m_pParent;
    const TMove& prev = parent.m_lastMove;
    if (prev.IsPass()) return 0;
    const int nPrevTo = prev.m_to;
    const TChessboard* pEarlier = parent.m_pParent->m_pParent;  // reached by the White move before
    const int nStop = record.m_WatchedSquare;
    if (nStop < 64 && nStop != nPrevTo && (IsPromotionCapture(&parent) || IsPromotionCapture(pEarlier)) &&
        node.m_board[nPrevTo] == record.m_WatchedManCode && CanWhitePieceMoveTo(node, nPrevTo, nStop)) {
        if (ProbeWithoutSeaSnake<11>(node) || KingStepMatesBeforePromotion(node)) return 2;
        pMoves[0] = TMove{std::uint8_t(nPrevTo), std::uint8_t(nStop), 0, 0};
        return 1;
    }
    if (IsPromotionCapture(&parent)) {
        const std::uint8_t c = node.m_board[nPrevTo];
        if (!IsWhiteMan(c) || PieceKind(c) == FIG_KING || PieceKind(c) == FIG_PAWN) return 0;
        if (ProbeWithoutSeaSnake<11>(node) || KingStepMatesBeforePromotion(node)) return 2;
        return FindCapturerRetreat(node, parent, pMoves[0]) ? 1 : 0;
    }
    // White's previous move took nothing just promoted, but one of the two White moves before it did.
    const TPromotionCaptureAnchor anchor = FindPromotionCaptureAnchor(node);
    if (!anchor.m_pAnchor) return 0;
    if (anchor.m_pAnchor->IsWhiteInCheck()) return FindCapturerRetreat(node, *anchor.m_pCapture, pMoves[0]) ? 1 : 0;
    if (KingStepMatesBeforePromotion(node)) return 2;
    // The White king on its second rank beside the stop square, the stop piece on it and a Black
    // pawn about to promote: a short mate while the one Black piece away from home roams. The
    // search names the mating move and proves it in plain chess.
    if (node.m_cWhiteKingRank == 1 && nStop < 64 && Abs(FileOf(nStop) - int(node.m_cWhiteKingFile)) == 1 &&
        node.m_board[nStop] == record.m_WatchedManCode && CountBlackPawnsReadyToPromote(node) > 0) {
        const auto [ucTracked, ucHome] = FindBlackPieceAwayFromOrigin(node, *anchor.m_pAnchor);
        TMove mate{};
        if (BudgetedMateSearchRoot(node, ucTracked, ucHome, &mate)) {
            pMoves[0] = mate;
            return 3;
        }
    }
    return 0;
}

// What the tracked pawns' step decides: a list to return at once, or the captures and pushes it
// keeps back for the king's walk.
struct TTrackedPawnStep {
    bool m_bReturn = false;
    TSeaSnakeCandidates m_result;
    int m_nCaptures = 0;
    int m_nPushes = 0;
};

TTrackedPawnStep GenerateTrackedPawnMoves(TChessboard& node, const TSeaSnakeState& record, int s, TMove* pMoves,
                                          TMove* pCaptures, TMove* pPushes) {
    TSearchStatePlain& td = ThreadState(node);
    TTrackedPawnStep out;
    const std::array<std::int8_t, 64>* pIsland = td.m_bSeaSnakeIslandSet ? &td.m_aSeaSnakeIsland : nullptr;
    const int nP1 = record.m_SecondSquare;
    TSquareList pawns = CollectTrackedPawns(node);
    const TMove& last = node.m_lastMove;
    if (!last.IsPass() && node.m_board[last.m_to] == BLACK_PAWN) {
        const int lf = FileOf(last.m_to), lr = RankOf(last.m_to);
        for (const int df : {-1, 1})
            if (IsFileRankOnBoard(lf + df, lr - 1) && node.m_board[SquareOf(lf + df, lr - 1)] == WHITE_PAWN &&
                !pawns.Contains(std::uint8_t(SquareOf(lf + df, lr - 1))))
                AddPawnToCaptureList(node, pawns, lf + df, lr - 1);
    }
    bool bAllFlagged = true;
    int nForcing = 0, n = 0;
    const int nBlackKing = node.BlackKingSquare();
    for (const std::uint8_t b : pawns) {
        const int f = FileOf(b), r = RankOf(b);
        if (r >= 7) continue;
        for (const int df : {-1, 1}) {
            const int tf = f + df, tr = r + 1;
            if (!IsFileRankOnBoard(tf, tr)) continue;
            const int t = SquareOf(tf, tr);
            const std::uint8_t promo = tr == 7 ? FIG_QUEEN : 0;
            const bool bPawn = node.m_board[t] == BLACK_PAWN;
            const bool bPassing = r == 4 && node.m_board[t] == EMPTY && node.m_board[SquareOf(tf, 4)] == BLACK_PAWN &&
                                  !last.IsPass() && last.m_to == SquareOf(tf, 4) && last.m_from == SquareOf(tf, 6);
            if (bPawn || bPassing) {
                if (BreaksWhitePin(node, b, t)) continue;
                const std::int8_t av = RateTrackedPawnCapture(node, f, r, tf, tr);
                if (av == 0) continue;
                bool bFlag = false;
                if (EvaluatePawnCaptureForPendulum(node, f, r, tf, tr, s, bFlag, pIsland, nP1)) continue;
                pMoves[n++] = TMove{b, std::uint8_t(t), promo, 0};
                if (!bFlag) bAllFlagged = false;
                if (av < 0) ++nForcing;
            } else if (IsBlackMan(node.m_board[t]) && !last.IsPass() && t == last.m_to && !BreaksWhitePin(node, b, t) &&
                       Abs(FileOf(nBlackKing) - tf) == 1 && RankOf(nBlackKing) == tr + 1) {
                // Taking the man that just stepped in front of its king, where only White covers
                // the square: it leads (the search proves what follows).
                node.m_board[b] = EMPTY;
                const bool bTake = !IsAttackedByBlackExceptKing(node, tf, tr) && IsAttackedByWhiteScan(node, tf, tr);
                node.m_board[b] = WHITE_PAWN;
                if (bTake) {
                    std::copy_backward(pMoves, pMoves + n, pMoves + n + 1);
                    pMoves[0] = TMove{b, std::uint8_t(t), promo, 0};
                    ++n;
                }
            }
            // The piece that has just checked the White king from T.
            if (s > 63 && node.m_board[t] != EMPTY && IsBlackMan(node.m_board[t]) && PieceKind(node.m_board[t]) != FIG_KING &&
                PieceKind(node.m_board[t]) != FIG_PAWN && node.m_cWhiteKingCheck == t && last.m_to == t &&
                !BreaksWhitePin(node, b, t))
                pMoves[n++] = TMove{b, std::uint8_t(t), promo, 0};
        }
    }
    if (n > 0) {
        TMove mate{};
        if (FindMateInTwoByCheck(node, mate)) {
            pMoves[0] = mate;
            out.m_bReturn = true;
            out.m_result = {1, 1};
            return out;
        }
        if (n > 1) ScoreAndSortPawnCaptures(node, pMoves, n);
        if (bAllFlagged || nForcing > 0) {
            n += GenerateTrackedPawnPushes(node, pawns, s, pMoves + n, pIsland, nP1);
            n += GenerateWhiteManMoves(node, node.WhiteKingSquare(), pMoves + n);
        }
        if (n > nForcing) {
            if (!bAllFlagged && nForcing == 0)
                n += GenerateWhiteKingCaptures(node, node.m_cWhiteKingFile, node.m_cWhiteKingRank, pMoves + n);
            out.m_bReturn = true;
            out.m_result = {std::uint8_t(std::min(n, 255)), 0};
            return out;
        }
        std::copy(pMoves, pMoves + n, pCaptures);
        out.m_nCaptures = n;
    }
    // 10. The pushes, kept back for the walk.
    const int np = GenerateTrackedPawnPushes(node, pawns, s, pPushes, pIsland, nP1);
    if (np > 0) {
        TMove mate{};
        if (FindMateInTwoByCheck(node, mate)) {
            pMoves[0] = mate;
            out.m_bReturn = true;
            out.m_result = {1, 1};
            return out;
        }
        out.m_nPushes = np;
    }
    return out;
}
// One node's candidate generation: the node, its thread's sea-snake record, the caller's list and
// the shuttling piece's square. Each step answers one turn of the pattern; a step that settles the
// list says so and leaves it in answer.
struct TCandidateSteps {
    TChessboard& node;
    TSearchStatePlain& td;
    const TSeaSnakeState& record;
    TMove* pMoves;
    std::uint8_t s = 255;  // the shuttling piece's square, found once the record stands
    TSeaSnakeCandidates answer;  // the list a step settled

    TCandidateSteps(TChessboard& nodeIn, TMove* pMovesIn) noexcept
        : node(nodeIn), td(ThreadState(nodeIn)), record(td.m_SeaSnake), pMoves(pMovesIn) {}

    // 1. Near the horizon the plan has no room: every move, the words as they came.
    bool ListsAllNearHorizon() {
        const int nHorizon = 2 * (int(record.m_bWatchedManSet) + int(td.m_cSeaSnakeLevel)) + 5;
        if (int(node.m_nMoves) > nHorizon) return false;
        const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
        node.Heur &= ~SH_SEASNAKE;
        node.HeurParams = ComputeHeurParams(node);
        const TSeaSnakeCandidates result = AllWhiteMoves(node, pMoves);
        node.Heur = uHeur;
        node.HeurParams = uParams;
        answer = result;
        return true;
    }

    // 2. A Black pawn that has just taken frees the White pawn below its starting square. A void
    // record ends the pattern.
    bool EndsOnVoidRecord() {
        NoteReleasedPawn(node);
        node.m_shPositionTraits &= std::uint16_t(~TRAITS_SEASNAKE_FORCED);
        if (!record.IsVoid()) return false;
        ClearSeaSnakeForGood(node);
        answer = AllWhiteMoves(node, pMoves);
        return true;
    }

    // 4. The shuttling piece has left its two squares.
    bool AnswersShuttlerLeavingPair() {
        if (!(s > 63 && node.m_pParent && !node.m_lastMove.IsPass() && record.m_SecondSquare < 64 &&
              node.m_board[node.m_lastMove.m_to] == record.m_ManCode))
            return false;
        const int nFrom = node.m_lastMove.m_from, nTo = node.m_lastMove.m_to;
        const int nMid = (nFrom + nTo) / 2;
        const bool bFromPair = nFrom == record.m_FirstSquare || nFrom == record.m_SecondSquare;
        const bool bPastPair = KingDistance(nFrom, record.m_SecondSquare) == 1 &&
                               KingDistance(nTo, record.m_SecondSquare) == 1 &&
                               (nMid == record.m_FirstSquare || nMid == record.m_SecondSquare);
        if (!((bFromPair || bPastPair) && HasBlackPieceMoveAvoidingMateInTwo(node) > 0)) return false;
        TMove mate{};
        if (FindMateInTwoByCheck(node, mate)) {
            pMoves[0] = mate;
            answer = {1, 1};
            return true;
        }
        if (record.m_bIndispensable) {
            const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
            node.Heur = (node.Heur & ~(SH_SEASNAKE | SH_KEEPKINGONTHEEDGE)) | SH_ASSERTBLACKKINGSURROUNDED;
            node.HeurParams = ComputeHeurParams(node);
            const bool bMate = LookForQuickerMateAuto(node);
            node.Heur = uHeur;
            node.HeurParams = uParams;
            if (bMate) {
                // The probe proves a mate; the search finds its move again in the full list.
                const TSeaSnakeCandidates all = AllWhiteMoves(node, pMoves);
                answer = {all.m_nCount, 1};
                return true;
            }
        }
        // The moves after which every reply that matters is mated within two; the search
        // proves them again, so the list only narrows.
        TMove aForcing[kMoveListCapacity];
        const std::uint8_t nForcing = ListWhiteMovesForcingMate(node, aForcing);
        ClearSeaSnakeForGood(node);
        if (nForcing > 0) {
            for (std::uint8_t i = 0; i < nForcing; ++i) pMoves[i] = aForcing[i];
            answer = {nForcing, 0};
            return true;
        }
        TMove aOnto[256];
        const int nOnto = FilterLegalWhiteMoves(node, aOnto, ListWhiteMovesToSquare(node, nTo, aOnto));
        for (int i = 0; i < nOnto && i < kMoveListCapacity; ++i) pMoves[i] = aOnto[i];
        answer = {std::uint8_t(std::min(nOnto, 255)), 0};
        return true;
    }

    // 5. Promotion break.
    bool AnswersPromotionBreak() {
        int n = AddPromotionBreak(node, record, pMoves);
        if (n <= 0) return false;
        ClearSeaSnakeForGood(node);
        if (!(node.IsSearchRoot() || node.m_lastMove.PromotionKind() == 0)) return false;
        if (s < 64) {
            TMove aOnto[256];
            const int nOnto = FilterLegalWhiteMoves(node, aOnto, ListWhiteMovesToSquare(node, s, aOnto));
            for (int i = 0; i < nOnto && n < kMoveListCapacity; ++i) pMoves[n++] = aOnto[i];
        }
        // The promotion leads; the search proves what follows, so no mate is claimed here.
        answer = {std::uint8_t(n < 255 ? n : 255), 0};
        return true;
    }

    // 6. The Black king stepped out from between White's pawn pair: the pattern is over; every
    // White move, ordered by the scorer of White's moves when it is in use.
    bool AnswersKingLeavingPawnPair() {
        if (!(node.m_pParent && !node.m_lastMove.IsPass() && record.m_bEdgeRulesLifted &&
              node.m_board[node.m_lastMove.m_to] == BLACK_KING && IsPawnPairFlankingBlackKing(*node.m_pParent)))
            return false;
        ClearSeaSnakeForGood(node);
        int nAll = GenerateAllWhiteMoves(node, pMoves);
        if (const TWhiteMoveScorer fnScore = WhiteMoveScorerInUse()) {
            // The scorer orders only: a mate it reports is found again by the search of the list.
            int nMateFound = 0;
            std::uint8_t ucProved = 0;
            nAll = fnScore(node, nAll, pMoves, &nMateFound, &ucProved, false, nullptr);
        }
        answer = {std::uint8_t(std::min(nAll, 255)), 0};
        return true;
    }

    // 7. Black has just promoted (below the root): take the new piece or give the line up.
    bool AnswersBlackPromotion() {
        if (!(!node.IsSearchRoot() && node.m_pParent && node.m_lastMove.PromotionKind() != 0 &&
              !node.m_lastMove.IsPass()))
            return false;
        const int nPromoted = node.m_lastMove.m_to & 63;
        const int nKing = node.WhiteKingSquare();
        // A plain mate within seven plies leads alone; every reply was searched for it.
        TMove mate{};
        if (FindMateWithinSevenPlies(node, mate)) {
            pMoves[0] = mate;
            answer = {1, 1};
            return true;
        }
        if (KingDistance(nKing, nPromoted) == 1 && !IsAttackedByBlack(node, nPromoted & 7, nPromoted >> 3)) {
            pMoves[0] = TMove{std::uint8_t(nKing), std::uint8_t(nPromoted), 0, 0};
            answer = {1, 0};
            return true;
        }
        // Without stopped runner pawns the promotion has broken the pattern: no candidates (under
        // the heuristics only; the plain pass searches the line in full).
        if (!record.m_bWatchedManSet) {
            answer = {0, 0};
            return true;
        }
        TMove aOnto[256];
        const int nOnto = FilterLegalWhiteMoves(node, aOnto, ListWhiteMovesToSquare(node, nPromoted, aOnto));
        for (int i = 0; i < nOnto && i < kMoveListCapacity; ++i) pMoves[i] = aOnto[i];
        answer = {std::uint8_t(std::min(nOnto, 255)), 0};
        return true;
    }

    // 8. A frozen Black man that could still move has moved: White takes it, or the pattern is
    // broken and the ordinary list follows.
    bool AnswersFrozenManMoved() {
        if (!(!node.IsSearchRoot() && node.m_pParent && !node.m_lastMove.IsPass() &&
              td.m_SeaSnakeListedMen.Contains(node.m_lastMove.m_from)))
            return false;
        TMove aOnto[256];
        const int nOnto = FilterLegalWhiteMoves(node, aOnto, ListWhiteMovesToSquare(node, node.m_lastMove.m_to, aOnto));
        if (nOnto == 0) {
            ClearSeaSnakeForGood(node);
            answer = AllWhiteMoves(node, pMoves);
            return true;
        }
        // The capturer is free from now on when the square it lands on is safe from Black's men.
        if (DoesCaptureReleaseMan(node, aOnto, nOnto)) ReleaseWhiteMan(node, node.m_lastMove.m_to);
        for (int i = 0; i < nOnto && i < kMoveListCapacity; ++i) pMoves[i] = aOnto[i];
        answer = {std::uint8_t(std::min(nOnto, 255)), 0};
        return true;
    }

    // 9. and 10. The tracked pawns: captures that break the position open, and their pushes. What
    // the walk gets later is kept in pCaptures and pPushes.
    bool AnswersTrackedPawns(TMove* pCaptures, TMove* pPushes, TIslandPawnMoves& pawnMoves) {
        if (!(!node.IsSearchRoot() && node.m_pParent)) return false;
        const TTrackedPawnStep step = GenerateTrackedPawnMoves(node, record, s, pMoves, pCaptures, pPushes);
        if (step.m_bReturn) {
            answer = step.m_result;
            return true;
        }
        pawnMoves = TIslandPawnMoves{pCaptures, step.m_nCaptures, pPushes, step.m_nPushes};
        return false;
    }

    // 11. Taking the shuttling piece, where that keeps the plan; 12. the piece that took with check
    // goes back.
    bool AnswersShuttlerCaptureOrCheckerReturn() {
        if (!(!node.IsSearchRoot() && node.m_pParent)) return false;
        if (s < 64) {
            int nTake = GeneratePendulumCaptures(node, s, td.m_SeaSnakeGuards, pMoves);
            // The king takes only where it can stand afterwards.
            const int nKing = node.WhiteKingSquare();
            nTake = int(std::remove_if(pMoves, pMoves + nTake,
                                       [&](const TMove& m) {
                                           return m.m_from == nKing &&
                                                  !CanWhiteKingReachSquare(node, FileOf(s), RankOf(s), record,
                                                                           nullptr, nullptr);
                                       }) -
                        pMoves);
            if (nTake > 0) {
                answer = {std::uint8_t(nTake), 0};
                return true;
            }
        }
        // 12. The piece that took with check goes back; the reply is forced from here.
        if (GenerateCheckingPieceReturn(node, pMoves) == 1) {
            node.m_shPositionTraits |= 0x2000u;
            answer = {1, 0};
            return true;
        }
        return false;
    }

    // 14. A bishop keeps a Black rook pinned while the king walks: the bishop steps onto the one
    // square that keeps the pin from the king's next square; near the walk's end a probe may
    // find the mate.
    bool AnswersPinnedRookWalk() {
        if (!(record.m_PinnedRookSquare < 64 && node.m_board[record.m_PinnedRookSquare] == BLACK_ROOK &&
              !node.IsWhiteInCheck()))
            return false;
        const int nKing = node.WhiteKingSquare();
        int i = -1;
        for (int k = 0; k < td.m_nSeaSnakeRoute && i < 0; ++k)
            if (td.m_aucSeaSnakeRoute[std::size_t(k)] == nKing) i = k;
        if (i < 0) return false;
        TMove bishopMove{};
        bool bBishop = false;
        if (i + 1 < td.m_nSeaSnakeRoute && td.m_aSeaSnakeRouteKeepers[std::size_t(i + 1)].m_count == 1) {
            const int q = td.m_aSeaSnakeRouteKeepers[std::size_t(i + 1)].m_squares[0];
            if (!IsWhiteMan(node.m_board[q])) {
                TMove aOnto[256];
                const int nOnto = ListWhiteMovesToSquare(node, q, aOnto);
                for (int k = 0; k < nOnto && !bBishop; ++k)
                    if (node.m_board[aOnto[k].m_from & 63] == WHITE_BISHOP && !BreaksWhitePin(node, aOnto[k].m_from & 63, q)) {
                        bishopMove = aOnto[k];
                        bBishop = true;
                    }
            }
        }
        if (i > 0 && i + 3 >= td.m_nSeaSnakeRoute) {
            const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
            node.Heur &= ~SH_SEASNAKE;
            node.HeurParams = ComputeHeurParams(node);
            const bool bMate = node.m_nMoves < 13 ? LookForQuickerMateAuto(node) : LookForQuickerMate<13>(node);
            node.Heur = uHeur;
            node.HeurParams = uParams;
            if (bMate) {
                const TSeaSnakeCandidates all = AllWhiteMoves(node, pMoves);
                answer = {all.m_nCount, 1};
                return true;
            }
        }
        if (!bBishop) return false;
        pMoves[0] = bishopMove;
        answer = {1, 0};
        return true;
    }

    // 15. and 16. A promoted man was taken: the taker goes to the stop square or back.
    bool AnswersPromotedManTaken() {
        if (node.IsSearchRoot()) return false;
        const int nStop = GenerateStopSquareMoves(node, record, pMoves);
        if (nStop == 1) {
            answer = {1, 0};
            return true;
        }
        if (nStop == 2) {
            // The probe's mate is searched again in the full list.
            const TSeaSnakeCandidates all = AllWhiteMoves(node, pMoves);
            answer = {all.m_nCount, 1};
            return true;
        }
        if (nStop == 3) {
            // The proved mate's first move leads the full list; the search finds it again.
            const TMove mate = pMoves[0];
            const TSeaSnakeCandidates all = AllWhiteMoves(node, pMoves);
            const auto it = std::find_if(pMoves, pMoves + all.m_nCount, [&](const TMove& m) { return IsSameMove(m, mate); });
            if (it != pMoves + all.m_nCount) std::rotate(pMoves, it, it + 1);
            answer = {all.m_nCount, 1};
            return true;
        }
        return false;
    }

    // Without an island below the root: out of check the pattern is over; in check after a
    // promotion capture the evasions are walked when one seems to leave Black no way out;
    // otherwise the island of the position before Black's move decides.
    bool EndsWithoutIsland() {
        if (!(!node.IsSearchRoot() && node.m_pParent)) return false;
        if (!node.IsWhiteInCheck()) {
            answer = GiveUpSeaSnake(node, pMoves);
            return true;
        }
        TMove lead{};
        if (IsCheckAfterPromotionCapture(node, record) && IsShortMateAtRemainingPlies(node, record, &lead)) return false;
        answer = GenerateParentIslandSteps(node, record, pMoves);
        return true;
    }

    // 19. The king's walk over the island. In check the walk pauses: every evasion, in the
    // walk's order.
    TSeaSnakeCandidates ListEvasionsInWalkOrder(const std::array<std::int8_t, 64>* pIsland) {
        const int nAll = GenerateAllWhiteMoves(node, pMoves);
        const std::array<std::int8_t, 64> aOpen = pIsland                     ? *pIsland
                                                  : td.m_bSeaSnakeIslandSet ? td.m_aSeaSnakeIsland
                                                                            : std::array<std::int8_t, 64>{};
        const int nScored =
            IsPendulumSquareFreeAfterLifting(node, record)
                ? ScoreIslandMovesWithPawnRace(node, record, nAll, pMoves, record.m_TargetSquare, record.m_TargetSquare,
                                               255, aOpen)
                : ScoreIslandMoves(node, record, nAll, pMoves, record.m_TargetSquare, record.m_TargetSquare, 255, aOpen);
        // Black's check came after White took a promoted man: the first evasion of the walk's
        // order after which Black seems to have no way out goes first (an estimate; the search
        // proves it or not).
        TMove evasion{};
        if (!node.IsSearchRoot() && IsCheckAfterPromotionCapture(node, record) &&
            IsShortMateAtRemainingPlies(node, record, &evasion, pMoves, nScored)) {
            const auto it = std::find_if(pMoves, pMoves + nScored, [&](const TMove& m) { return IsSameMove(m, evasion); });
            if (it != pMoves + nScored) std::rotate(pMoves, it, it + 1);
        }
        return {std::uint8_t(std::min(nScored, 255)), 0};
    }

    // 13. Winning captures of a Black piece that has just moved join the walk.
    TSeaSnakeCandidates ListIslandWalk(const TIslandPawnMoves& pawnMoves, const std::array<std::int8_t, 64>* pIsland,
                                       const TAnalysisMap* pIslandAnalysis) {
        TMove aWinning[64];
        int nWinning = 0;
        if (!node.IsSearchRoot() && node.m_pParent) nWinning = GenerateWinningCaptures(node, record, aWinning);
        const int nIsland = GenerateIslandCandidates(node, record, s, aWinning, nWinning, pMoves, pawnMoves, pIsland,
                                                     pIslandAnalysis);
        return {std::uint8_t(std::min(nIsland, 255)), 0};
    }
};

}  // namespace

TSeaSnakeCandidates GenerateWhiteCandidateMoves(TChessboard& node, TMove* pMoves) {
    TCandidateSteps steps(node, pMoves);
    if (steps.ListsAllNearHorizon()) return steps.answer;
    if (steps.EndsOnVoidRecord()) return steps.answer;
    steps.s = FindSeaSnakePieceSquare(node, steps.record);
    if (steps.AnswersShuttlerLeavingPair()) return steps.answer;
    if (steps.AnswersPromotionBreak()) return steps.answer;
    if (steps.AnswersKingLeavingPawnPair()) return steps.answer;
    if (steps.AnswersBlackPromotion()) return steps.answer;
    if (steps.AnswersFrozenManMoved()) return steps.answer;
    TMove aKeptCaptures[kMoveListCapacity];
    TMove aKeptPushes[kMoveListCapacity];
    TIslandPawnMoves pawnMoves;
    if (steps.AnswersTrackedPawns(aKeptCaptures, aKeptPushes, pawnMoves)) return steps.answer;
    if (steps.AnswersShuttlerCaptureOrCheckerReturn()) return steps.answer;
    if (steps.AnswersPinnedRookWalk()) return steps.answer;
    if (steps.AnswersPromotedManTaken()) return steps.answer;
    // 17. and 18. The island of this position: built where the line changed it, else looked up.
    const TAnalysisEntryPtr pAnalysis = ChooseIslandAnalysis(node, steps.record);
    const std::array<std::int8_t, 64>* pIsland = pAnalysis ? &pAnalysis->m_aIsland : nullptr;
    if (!pAnalysis && steps.EndsWithoutIsland()) return steps.answer;
    if (node.IsWhiteInCheck()) return steps.ListEvasionsInWalkOrder(pIsland);
    return steps.ListIslandWalk(pawnMoves, pIsland, pAnalysis ? &pAnalysis->m_analysis : nullptr);
}

void InstallSeaSnakeHooks() noexcept {
    SpecialHeuristicsHooks().fnGenerateWhiteCandidates = [](TChessboard& node, TMove* pMoves,
                                                            std::uint8_t& bMate) -> int {
        // The key-move search kept first moves: they lead the root's list, nothing is left out.
        if (node.IsSearchRoot() && node.m_pSearchData && ThreadState(node).m_nSeaSnakeKeyMoves > 0) {
            bMate = 0;
            const int nAll = GenerateAllWhiteMoves(node, pMoves);
            (void)PutSeaSnakeKeyMovesFirst(node, pMoves, nAll);
            return nAll;
        }
        const TSeaSnakeCandidates r = GenerateWhiteCandidateMoves(node, pMoves);
        bMate = r.m_bMate;
        return r.m_nCount;
    };
}

}  // namespace tarnwick
