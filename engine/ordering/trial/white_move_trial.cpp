#include "engine/ordering/trial/white_move_trial.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>

#include "core/attackers.h"
#include "core/attacks.h"
#include "engine/patterns/black_line_escapes.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "engine/patterns/hemmed_in.h"
#include "core/line_tests.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "engine/nodecheck/node_check.h"
#include "engine/heuristics/positions/king_zone_pressure.h"
#include "engine/ordering/trial/non_pawn_trial_move.h"
#include "engine/ordering/trial/trial_dlfu_tests.h"
#include "engine/heuristics/positions/safe_promotion.h"
#include "engine/ordering/white_scorer/trial_pawn_tests.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/hooks/level_search_hooks.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/black_safe_capture.h"
#include "engine/search/node/node_threat.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/stores/table_probe.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/modes/node_dlfu.h"
#include "engine/search/node/node_predicates.h"
#include "engine/ordering/replies/reply_hanging_men.h"
#include "engine/ordering/white_scorer/capture_knight_probe.h"
#include "engine/search/node/white_move_trial_tests.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

std::atomic<TTrialTableReader> g_fnTableReader{nullptr};

constexpr std::uint8_t kFullProbe = 255;
// Heur bit of the sweeping White rook heuristic.

[[nodiscard]] constexpr bool IsSweeping(TTrialKind e) noexcept {
    return e == TTrialKind::SweepingRook || e == TTrialKind::SweepingRookEntry;
}
[[nodiscard]] constexpr bool IsEntry(TTrialKind e) noexcept {
    return e == TTrialKind::PlainEntry || e == TTrialKind::SweepingRookEntry;
}
// The form a trial with two survivors retries as.
[[nodiscard]] constexpr TTrialKind RetryKind(TTrialKind e) noexcept {
    if (e == TTrialKind::PlainEntry) return TTrialKind::Plain;
    if (e == TTrialKind::SweepingRookEntry) return TTrialKind::SweepingRook;
    return e;
}

[[nodiscard]] int MaxPlies(const TChessboard& node) noexcept {
    return node.m_pProblem ? node.m_pProblem->m_nSearchPlies : node.m_nRootMoves;
}

[[nodiscard]] bool IsInnerSquare(int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    return f >= 1 && f <= 6 && r >= 1 && r <= 6;
}

[[nodiscard]] bool IsEdgeSquare(int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    return f == 0 || f == 7 || r == 0 || r == 7;
}

[[nodiscard]] bool IsCornerSquare(int nSq) noexcept { return nSq == 0 || nSq == 7 || nSq == 56 || nSq == 63; }

// The move into x is reversible: no pawn arrived and nothing was taken (a pass is reversible).
[[nodiscard]] bool IsReversibleMove(const TChessboard& x) noexcept {
    if (!x.m_pParent) return false;
    const TMove& m = x.m_lastMove;
    if (m.IsPass()) return true;
    if (PieceKind(x.m_board[m.m_to]) == FIG_PAWN) return false;
    return x.m_pParent->m_board[m.m_to] == EMPTY;
}

// Black's castling rights of two nodes agree for the repetition test. White's are not compared.
[[nodiscard]] bool SameBlackCastling(const TChessboard& older, const TChessboard& newer) noexcept {
    const unsigned nOld = RemainingCastlingRights(older, false);
    if (nOld == 0) return true;
    if (newer.m_board[60] != BLACK_KING || (newer.m_board[56] != BLACK_ROOK && newer.m_board[63] != BLACK_ROOK))
        return true;
    return nOld == RemainingCastlingRights(newer, false);
}

// The first ancestor of x at distance d, d + 2, ... with x's board and Black castling rights,
// the moves into x and into every node between reversible. Null when the walk ends first.
[[nodiscard]] const TChessboard* FindRepetition(const TChessboard& x, int d) noexcept {
    const TChessboard* p = &x;
    auto Up = [&](int k) {
        for (int i = 0; i < k; ++i) {
            if (!p->m_pParent || !IsReversibleMove(*p)) return false;
            p = p->m_pParent;
        }
        return true;
    };
    if (!Up(d)) return nullptr;
    for (;;) {
        if (std::memcmp(p->m_board, x.m_board, 64) == 0 && SameBlackCastling(*p, x)) return p;
        if (!Up(2)) return nullptr;
    }
}

// The match counts as a repetition: the same side to move, plies within the stipulation, not 0.
[[nodiscard]] bool IsCountedRepetition(const TChessboard& x, const TChessboard* pMatch) noexcept {
    return pMatch && (pMatch->m_nMoves & 1) == (x.m_nMoves & 1) && pMatch->m_nMoves != 0 &&
           pMatch->m_nMoves <= MaxPlies(x);
}

}  // namespace

bool IsSafeSquareForWhite(TChessboard& b, int nSq) noexcept {
    const int nKing = b.BlackKingSquare();
    const bool bNextToKing = KingDistance(nKing, nSq) == 1;
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (b.IsBlackInCheck() && b.m_cBlackKingCheck != nSq)
        return !bNextToKing || IsAttackedByWhiteWithSquareEmptied(b, f, r, nKing);
    if (bNextToKing && !IsAttackedByWhite(b, f, r)) return false;
    std::uint8_t ucEntry = 0;
    return !FindBlackAttackerNoKing(b, f, r, &ucEntry);
}

namespace {

// The White pawn on nPawn (seventh rank) promotes safely now: by the push (unless bNoPush), or by
// a capture diagonally ahead; in check only by taking the checker on the eighth rank.
[[nodiscard]] bool PawnCanPromote(TChessboard& b, int nPawn, bool bNoPush) noexcept {
    const int f = FileOf(nPawn);
    int aTargets[3];
    int nTargets = 0;
    bool bCheckerOnly = false;
    if (b.IsWhiteInCheck()) {
        const std::uint8_t c = b.m_cWhiteKingCheck;
        if (c >= 64) return false;
        if (c == nPawn + 7 && f > 0) aTargets[nTargets++] = c;
        else if (c == nPawn + 9 && f < 7) aTargets[nTargets++] = c;
        bCheckerOnly = true;
    } else {
        if (!bNoPush && b.m_board[nPawn + 8] == EMPTY) aTargets[nTargets++] = nPawn + 8;
        if (f > 0 && IsBlackMan(b.m_board[nPawn + 7]) && b.m_board[nPawn + 7] != BLACK_KING) aTargets[nTargets++] = nPawn + 7;
        if (f < 7 && IsBlackMan(b.m_board[nPawn + 9]) && b.m_board[nPawn + 9] != BLACK_KING) aTargets[nTargets++] = nPawn + 9;
    }
    for (int i = 0; i < nTargets; ++i) {
        const int t = aTargets[i];
        bool bSafe = false;
        {
            const TTemporaryPieceRemoval lift(b, nPawn);
            bSafe = IsSafeSquareForWhite(b, t);
        }
        if (bSafe && !BreaksWhitePin(b, nPawn, t)) return true;
        if (bSafe || bCheckerOnly || t == nPawn + 8) continue;
        // An unsafe capture still counts when another White pawn backs the square and Black has
        // at most one taker once both pawns are gone.
        const int nOther = t == nPawn + 7 ? nPawn - 2 : nPawn + 2;
        if (nOther < 48 || nOther > 55 || b.m_board[nOther] != WHITE_PAWN) continue;
        const TTemporaryPieceRemoval lift(b, nPawn);
        if (!IsSquareAttackedByWhitePawn(b, FileOf(t), RankOf(t))) continue;
        const TTemporaryPieceRemoval liftOther(b, nOther);
        std::uint8_t aList[kAttackerListCapacity];
        if (ListBlackAttackersXrayUnpinned(b, FileOf(t), RankOf(t), aList) <= 1) return true;
    }
    return false;
}

// After a White pawn move onto square 48 or higher: some White pawn of the seventh rank can
// promote safely.
[[nodiscard]] bool HasPromotionThreat(TChessboard& child) noexcept {
    for (int s = 48; s < 56; ++s)
        if (child.m_board[s] == WHITE_PAWN && PawnCanPromote(child, s, false)) return true;
    return false;
}

// Square nA and nB share a line with only empty squares between (nSkip counted empty).
[[nodiscard]] bool IsOpenLine(const TChessboard& b, int nA, int nB, int nSkip) noexcept {
    const int df = FileOf(nB) - FileOf(nA), dr = RankOf(nB) - RankOf(nA);
    if (df == 0 && dr == 0) return false;
    if (df != 0 && dr != 0 && Abs(df) != Abs(dr)) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = FileOf(nA) + sf, r = RankOf(nA) + sr; f != FileOf(nB) || r != RankOf(nB); f += sf, r += sr) {
        const int s = SquareOf(f, r);
        if (s != nSkip && b.m_board[s] != EMPTY) return false;
    }
    return true;
}

// Probe-depth rule for a pawn that has just reached the seventh rank with the way ahead free.
[[nodiscard]] bool IsDirectPromotionThreat(TChessboard& child, int nTo) noexcept {
    if (nTo < 48 || nTo > 55 || child.m_board[nTo + 8] != EMPTY) return false;
    if (!IsSafeSquareForWhite(child, nTo)) return false;
    const int nPromo = nTo + 8, pf = FileOf(nPromo), pr = RankOf(nPromo);
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerWithSquareEmptied(child, pf, pr, &ucEntry, nTo)) return false;
    const int nKing = child.BlackKingSquare();
    if (KingDistance(nKing, nPromo) == 1 && !IsAttackedByWhiteWithSquareEmptied(child, pf, pr, nTo)) return false;
    return IsOpenLine(child, nPromo, nKing, nTo);
}

// The probe: does White mate in reply (White to move) within d plies (capped at its own plies)?
// Sweeping-rook forms use the recording tests; *pRecorded receives the mating move they found.
template <TTrialKind eKind>
[[nodiscard]] bool ProbeReply(TChessboard& reply, int d, bool bMateInTwoByCheckFirst, bool bDecidesAlone,
                              bool bSurround, TMove* pRecorded, bool* pbRecorded) {
    TSearchStatePlain& td = ThreadState(reply);
    *pbRecorded = false;
    const int nPlies = reply.m_nMoves;
    auto MateInOne = [&]() {
        if constexpr (IsSweeping(eKind)) {
            if (!FindMateInOneMove(reply)) return false;
            *pRecorded = td.m_RecordedMatingMove;
            *pbRecorded = true;
            return true;
        } else {
            return IsWhiteMateInOne(reply);
        }
    };
    // The first test.
    bool bMate = false;
    if (bMateInTwoByCheckFirst && nPlies >= 3) {
        if constexpr (IsSweeping(eKind)) {
            TMove m{};
            bMate = FindMateInTwoByCheck(reply, m);
            if (bMate) {
                *pRecorded = m;
                *pbRecorded = true;
            }
        } else {
            bMate = IsMateInTwoByCheck(reply);
        }
    } else {
        bMate = MateInOne();
    }
    if (bMate) return true;
    if (bDecidesAlone || nPlies <= 1) return false;
    d = std::min(d, nPlies);
    if (d <= 1) return false;
    // The probed node: the reply itself when it has exactly d plies, else a capped copy in the
    // next free slot (the reply's own plies index it) that keeps the reply's parent.
    auto Probed = [&](int nDepth) -> TChessboard& {
        if (nDepth == nPlies) return reply;
        TChessboard& copy = reply.m_pSearchData->StackNode(nPlies);
        copy = reply;
        copy.m_nMoves = std::uint16_t(nDepth);
        td.m_ashRepetitionPly[std::size_t(nDepth)] = td.m_ashRepetitionPly[std::size_t(nPlies)];
        return copy;
    };
    // A mate in two.
    if (d <= 3 || nPlies <= 3) {
        TChessboard& p = Probed(3);
        if constexpr (IsSweeping(eKind)) {
            TMove m{};
            if (!IsMateInTwoNoLookup(p, &m)) return false;
            *pRecorded = m;
            *pbRecorded = true;
            return true;
        } else {
            return IsMateInTwo(p);
        }
    }
    // A capped full search; the deep probe of the root asks for a surrounded king when the
    // Black king has at most one flight.
    TChessboard& p = Probed(d);
    if (bSurround) {
        const int nKing = p.BlackKingSquare();
        p.m_board[nKing] = EMPTY;
        const int nFlights = CountBlackKingFlightSquares(p);
        p.m_board[nKing] = BLACK_KING;
        if (nFlights <= 1 && CountWhiteOfficers(p) > 1) {
            p.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
            p.HeurParams = ComputeHeurParams(p);
        }
    }
    if constexpr (IsSweeping(eKind)) {
        if (FindMate<false, 0, true>(p, true) != RESULT_MATE) return false;
        *pRecorded = td.m_RecordedMatingMove;
        *pbRecorded = true;
        return true;
    } else {
        return FindMate(p, true) == RESULT_MATE;
    }
}

// The level search that the two-survivor rule asks: the single-threaded level search (pass
// level 2, never split) that engine/levelmate installs, with the depth of nBound plies; mates it
// proves lie within min(nBound, plies). Without it (tests that install no level searches) the
// least form: the plain search on a copy in the next free slot, capped at nPlies, with the
// special heuristics and one-colour play cleared. A board of a one-colour or blocked-pawn line
// still differs from plain chess (a Black bishop kept off, pawns marked), so the caller
// remembers only mates of plain-chess nodes.
[[nodiscard]] bool FindMateLevelSingleThreaded(TChessboard& reply, int nPlies, int nBound) {
    if (const TLevelSearchFn fn = LevelSearchHooks().m_fnSingleThreaded)
        return fn(reply, std::uint16_t(nBound / 2 + 1)) == RESULT_MATE;
    nPlies = std::min<int>(nPlies, reply.m_nMoves);
    TChessboard& copy = nPlies == reply.m_nMoves ? reply : reply.m_pSearchData->StackNode(reply.m_nMoves);
    if (&copy != &reply) copy = reply;
    copy.m_nMoves = std::uint16_t(nPlies);
    copy.Heur = 0;
    copy.HeurParams = 0;
    copy.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
    TSearchStatePlain& td = ThreadState(reply);
    td.m_ashRepetitionPly[std::size_t(nPlies)] = 0;
    return FindMate(copy, true) == RESULT_MATE;
}

// The mating move goes from the first rank, by a White rook on neither the Black king's file nor
// its rank, to an empty square off the first rank.
[[nodiscard]] bool IsRookSweepMate(const TChessboard& reply, const TMove& m) noexcept {
    if (m.m_from >= 8 || m.m_to < 8 || m.m_to >= 64) return false;
    if (reply.m_board[m.m_from] != WHITE_ROOK || reply.m_board[m.m_to] != EMPTY) return false;
    return FileOf(m.m_from) != reply.m_cBlackKingFile && reply.m_cBlackKingRank != 0;
}

// The first White rook on the first rank that sees nSq along the rank and is free to move there
// (not pinned), or -1.
[[nodiscard]] int FirstRankRookSeeing(const TChessboard& b, int nSq) noexcept {
    for (int s = 0; s < 8; ++s) {
        if (b.m_board[s] != WHITE_ROOK || s == nSq) continue;
        if (!IsOpenLine(b, s, nSq, -1)) continue;
        if (BreaksWhitePin(b, s, nSq)) continue;
        return s;
    }
    return -1;
}

[[nodiscard]] int CountMenOnBoard(const TChessboard& b) noexcept {
    int n = 0;
    for (int s = 0; s < 64; ++s) n += b.m_board[s] != EMPTY;
    return n;
}

// Black men in the 3 by 3 box around the Black king, the king itself not counted.
[[nodiscard]] int CountBlackMenAroundKing(const TChessboard& b) noexcept {
    int n = 0;
    const int nKing = b.BlackKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(nKing) + df, r = RankOf(nKing) + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            n += IsBlackMan(b.m_board[SquareOf(f, r)]);
        }
    return n;
}

[[nodiscard]] bool IsOfficer(std::uint8_t ucCode) noexcept { return ucCode != EMPTY && PieceKind(ucCode) > 3; }

// The candidate gave a single check with a queen (child) and the reply landing on zTo caught it:
// the reply's man attacks the queen, which stood safe, the man is defended, and the queen has
// neither a safe check nor a Black piece to win, the man being a minor piece just come into play.
[[nodiscard]] bool IsQueenCheckTrapped(TChessboard& child, TChessboard& reply, int zTo) {
    const int q = child.m_cBlackKingCheck;
    if (q >= 64 || child.m_board[q] != WHITE_QUEEN) return false;
    if (zTo == q || reply.m_board[zTo] == BLACK_QUEEN) return false;
    if (!PieceAttacksSquare(reply, q, zTo)) return false;
    const int qf = FileOf(q), qr = RankOf(q);
    if (KingDistance(child.BlackKingSquare(), q) == 1 && !IsAttackedByWhite(child, qf, qr)) return false;
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(child, qf, qr, &ucEntry)) return false;
    const int zf = FileOf(zTo), zr = RankOf(zTo);
    bool bDefended = FindBlackAttackerNoKing(reply, zf, zr, &ucEntry);
    if (!bDefended && KingDistance(reply.BlackKingSquare(), zTo) == 1) {
        std::uint8_t aList[kAttackerListCapacity];
        bDefended = ListWhiteAttackersXray(child, zf, zr, aList) <= 1;
    }
    if (!bDefended) return false;
    if (HasSafeMove2InSearch(reply, q) || WhiteManCanCaptureBlackPiece(reply, q)) return false;
    return DidReplyActivateMinorPiece(reply);
}

}  // namespace

int CountWhiteOfficers(const TChessboard& node) noexcept {
    return node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
}

bool IsPlainChessNode(const TChessboard& node) noexcept {
    if (node.Heur != 0 || node.OneColorPlayState() != 0) return false;
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == BLACK_PAWN_MARKED) return false;
    return true;
}

void SetTrialTableReader(TTrialTableReader fnReader) noexcept { g_fnTableReader.store(fnReader); }

bool MakeWhiteNullMove(TChessboard& child) noexcept {
    const TChessboard* pParent = child.m_pParent;
    if (!pParent || pParent->IsWhiteInCheck()) return false;
    const int nKing = pParent->WhiteKingSquare();
    child.m_lastMove = MakeMove(nKing, nKing);
    child.m_nMoves = std::uint16_t(pParent->m_nMoves - 1);
    if (child.m_pSearchData) ThreadState(child).m_ashRepetitionPly[child.m_nMoves] = 0;
    child.m_cBlackKingCheck = pParent->m_cBlackKingCheck;
    return true;
}

void CollectForcedLines(TChessboard& node, TForcedLineBoards& lines, bool bMateInOneOnly) {
    if (node.m_nMoves <= 1) return;
    TMove aWhite[kMaxMovesPerNode];
    const int nWhite = GenerateWhiteMoveList(node, aWhite);
    for (int w = 0; w < nWhite; ++w) {
        TChessboard& child = PrepareChild(node);
        TMove wm = aWhite[w];
        if (!MakeWhiteMove(child, wm)) continue;
        TMove aReplies[kMaxMovesPerNode];
        const int nReplies = GenerateBlackReplyList(child, aReplies);
        if (nReplies == 0) continue;
        int nEscapes = 0, nRemembered = -1;
        for (int k = 0; k < nReplies && nEscapes <= 1; ++k) {
            TChessboard& reply = PrepareChild(child);
            TMove m = aReplies[k];
            const std::int8_t v = MakeBlackMove(reply, m, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) {
                ++nEscapes;
                continue;
            }
            bool bMate = false;
            if (bMateInOneOnly || reply.m_nMoves <= 1) {
                bMate = reply.m_nMoves >= 1 && IsWhiteMateInOne(reply);
            } else if (reply.m_nMoves == 3) {
                bMate = IsMateInTwo(reply);
            } else {
                TChessboard& copy = reply.m_pSearchData->StackNode(reply.m_nMoves);
                copy = reply;
                copy.m_nMoves = 3;
                bMate = IsMateInTwo(copy);
            }
            if (!bMate) {
                ++nEscapes;
                nRemembered = k;
            }
        }
        if (nEscapes != 1 || nRemembered < 0) continue;
        TChessboard& reply = PrepareChild(child);
        TMove m = aReplies[nRemembered];
        if (MakeBlackMove(reply, m, 0) == MAKE_REFUSED) continue;
        if (!BoardIdentifiesPosition(reply)) continue;
        std::array<std::uint8_t, 64> aBoard{};
        std::memcpy(aBoard.data(), reply.m_board, 64);
        lines.push_back(aBoard);
    }
}

namespace {

// What the steps of one trial share: the candidate as read off the node, the node-stack slot it
// is played into, Black's replies with the survivors among them, and the probe depth. Its arrays
// live in the trial's own stack frame: a trial allocates nothing for them.
struct TTrialState {
    // The candidate's facts are read before the child slot is filled.
    TTrialState(TChessboard& nodeIn, TWhiteMoveTrialRecord& recordIn) noexcept
        : node(nodeIn),
          record(recordIn),
          td(ThreadState(nodeIn)),
          pProblem(nodeIn.m_pProblem),
          cand(recordIn.m_Move),
          nFrom(cand.m_from & 63),
          nTo(cand.m_to & 63),
          ucMover(nodeIn.m_board[nFrom]),
          ucTaken(nodeIn.m_board[nTo]),
          bCaptured(!cand.IsPass() && ucTaken != EMPTY),
          R(nodeIn.m_nMoves),
          Rr(nodeIn.m_nRootMoves),
          bCaptureBefore(nodeIn.m_pParent && !nodeIn.m_lastMove.IsPass() &&
                         nodeIn.m_pParent->m_board[nodeIn.m_lastMove.m_to] != EMPTY),
          child(PrepareChild(nodeIn)) {}

    TChessboard& node;
    TWhiteMoveTrialRecord& record;
    TSearchStatePlain& td;
    TChessProblem* const pProblem;
    const TMove cand;
    const int nFrom, nTo;
    const std::uint8_t ucMover;
    const std::uint8_t ucTaken;
    const bool bCaptured;
    const int R, Rr;
    const bool bCaptureBefore;  // the node was reached by a capture
    TChessboard& child;

    bool bWatchQueenCheck = false;
    TMove aReplies[kMaxMovesPerNode];
    int nReplies = 0;
    int S = 0;  // survivors so far
    bool bAllRepliesMated = true, bNoSurvivorTookMover = true;
    int aSurvivors[kMaxMovesPerNode];  // indices into aReplies
    TSquareList stuckPawns{};
    int C = 0;  // the child's plies
    int D = 3;  // the probe depth, or kFullProbe
    bool bCanProbe = false;
    int nKingBefore = 0;
};

// One Black reply as it stood in the child before it was made.
struct TReplyFacts {
    int k;                     // its index in aReplies
    std::uint8_t ucMover;      // the man that moves
    std::uint8_t ucTaken;      // what stood on its target
    int zTo;
};

// What the tables, the register and the probe made of one reply.
struct TReplyVerdict {
    bool bMated = false;
    bool bCountMated = true;   // a mate the tables gave is not counted as the probe's
    bool bRecorded = false;    // the sweeping-rook tests recorded the mating move below
    TMove recorded{};
};

// Plays the candidate into the child slot; false when the make-move refuses it.
[[nodiscard]] inline bool PlayCandidate(TTrialState& t) noexcept {
    t.record.m_pChild = &t.child;
    TMove made = t.cand;
    return t.cand.IsPass() ? MakeWhiteNullMove(t.child) : MakeWhiteMove(t.child, made) != 0;
}

// Checks and unpinned men. A single queen check while White is short of pieces (fewer than three
// officers, or three with one trapped or blocking) is watched: a Black minor piece may catch the
// queen.
inline void NoteChecksAndUnpinnedMen(TTrialState& t, bool bCountUnpinnedPieces) {
    TChessboard& child = t.child;
    if (child.IsBlackInCheck()) {
        t.record.m_bGivesCheck = 1;
        t.record.m_bDiscoveredCheck = child.m_cBlackKingCheck == 64 || child.m_cBlackKingCheck != t.nTo;
    }
    if (child.m_cBlackKingCheck < 64 && child.m_board[child.m_cBlackKingCheck] == WHITE_QUEEN) {
        const int nWhiteOfficers = CountWhiteOfficers(t.node);
        t.bWatchQueenCheck = nWhiteOfficers < 3 ||
                             (nWhiteOfficers == 3 &&
                              CountTrappedWhitePieces(t.node) + int(IsWhitePieceBlockingSupportedBlackPawn(t.node)) != 0);
    }
    if (bCountUnpinnedPieces) t.record.m_ucUnpinnedWhitePieces = std::uint8_t(CountUnpinnedWhitePieces(child));
}

// The position after the candidate repeats (searches of type 2 and above only); marks the record.
[[nodiscard]] inline bool IsRepeatedAfterCandidate(TTrialState& t) noexcept {
    if (t.node.m_ucSearchType >= 2 && IsCountedRepetition(t.child, FindRepetition(t.child, 4))) {
        t.record.m_bRepetition = 1;
        return true;
    }
    return false;
}

// The mover's own marks: a pawn's material loss and promotion threat (returned), every other
// man's through the non-pawn evaluation.
[[nodiscard]] inline bool WeighCandidateMove(TTrialState& t) {
    bool bPromotionThreat = false;
    if (t.ucMover == WHITE_PAWN) {
        t.record.m_bMaterialLoss = WhiteQueenLossValue(t.child) != 0;
        if (t.nTo >= 48) bPromotionThreat = HasPromotionThreat(t.child);
    } else {
        EvaluateNonPawnTrialMove(t.node, t.record, t.child);
    }
    return bPromotionThreat;
}

// Black's replies (only the legal ones at the root); the promotion holds until a reply stops it.
inline void ListBlackReplies(TTrialState& t) {
    t.nReplies = GenerateBlackReplyList(t.child, t.aReplies);
    if (t.node.IsSearchRoot()) t.nReplies = FilterLegalBlackMoves(t.child, t.aReplies, std::uint8_t(t.nReplies));
    t.record.m_bPromotionHolds = 1;
}

// The probe depth, and the quicker-mate cap it sets for the thread.
template <TTrialKind eKind>
inline void ChooseProbeDepth(TTrialState& t, bool bShallow, bool bPromotionThreat) {
    const TChessboard& node = t.node;
    TChessboard& child = t.child;
    const int R = t.R, Rr = t.Rr, C = t.C = child.m_nMoves;
    int& D = t.D;
    if (child.m_nWhiteQueens >= 4 && t.bCaptured && (t.ucTaken & FIG_ROOK)) {
        D = std::min(C - 1, 7);
    } else if (t.ucMover == WHITE_PAWN && IsDirectPromotionThreat(child, t.nTo)) {
        D = std::min(C - 1, 7);
    } else if (bShallow) {
        D = bPromotionThreat ? 3 : 1;
    } else if (R >= 62) {
        D = t.bCaptureBefore ? 7 : 5;
    } else if (R != Rr) {
        D = 3;
    } else if (Rr >= 21 && !child.IsBlackInCheck() && t.nReplies <= 10) {
        D = kFullProbe;
    } else if (Rr >= 23 && KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) == 2 &&
               node.m_nWhiteQueens + node.m_nWhiteRooks >= 2 && node.m_nWhiteQueens + node.m_nBlackQueens == 0 &&
               CountWhiteRookPlacement(node) >= 2) {
        D = 7;
    }
    if (D != kFullProbe && t.bCaptured && D < 5 && !IsAttackedByBlack(child, FileOf(t.nTo), RankOf(t.nTo)) && R >= 13) {
        D += 2;
        if (D < 5 && R == Rr - 2) D += 2;
    }
    if (D > 3 && (((node.Heur & SH_ONECOLORPLAYPOSSIBLE) && node.OneColorPlayState() != 0) ||
                  (t.pProblem && t.pProblem->Run().m_bBruteForcePass)))
        D = 3;
    // A trial only orders: a probe that reaches as deep as the reply's own plies is the whole
    // search of the move, after every reply, where the search itself stops at the move's first
    // refutation or never comes to the move when an earlier one mates. Such probes stop two plies
    // short of the reply's depth at the root (run serially before any worker starts, they cost a
    // five-mover of the peer set, mt0296, a third of its 32-thread time) and in the pass without
    // heuristics, whose scorer orders White's lists from nine plies left: there a pawn stepping
    // to the seventh rank was searched to the end after every reply at each such node, and in
    // positions with three White queens the scorer ran again inside those searches (an all-keys
    // six-mover with 28 keys, bench/long/many_keys.tsv qq28, took 19.3 s of processor time
    // against 5.8 s for the plain search, 6.0 s now; the peer set kept its node count). The
    // passes under heuristics keep the deep probe: their narrowed searches cost less, and their
    // order decides how soon a first key comes.
    if (eKind == TTrialKind::SinglePosition || node.m_ucSearchType >= 2) {
        if (D != kFullProbe && D > 3 && D > C - 3) D = std::max(3, C - 3);
    }
    t.td.m_nQuickerMateCap = std::uint16_t(D == kFullProbe ? 9 : D);
}

// A reply the heuristics call hopeless refutes the candidate: the trial ends with this score.
[[nodiscard]] inline std::uint16_t EndOnHopelessReply(TTrialState& t) noexcept {
    t.record.m_bRefuted = 1;
    t.record.m_bPromotionHolds = 0;
    ++t.record.m_ucLegalReplies;
    return std::uint16_t(t.S + kTrialRefutedExit);
}

// A made reply counts as legal; it ends the promotion's hold when it lands on the moved man or
// leaves White no safe promotion.
inline void NoteLegalReply(TTrialState& t, TChessboard& reply, int zTo) {
    ++t.record.m_ucLegalReplies;
    if (t.record.m_bPromotionHolds && (zTo == t.nTo || !HasSafePromotionNow(reply))) t.record.m_bPromotionHolds = 0;
}

// The precalculated tables: a length beyond the reply's own plies refutes it (true: the trial
// ends); a length within them mates it without counting as the probe's mate.
[[nodiscard]] inline bool DoTablesRefuteReply(TTrialState& t, TChessboard& reply, TReplyVerdict& verdict) {
    if (t.bCanProbe && (reply.m_shPositionTraits & 0x800) && !(t.pProblem && t.pProblem->m_bDefenceRun) &&
        HasNoCastlingOrEnPassantRights(reply)) {
        if (const TTrialTableReader fnReader = g_fnTableReader.load()) {
            const std::int16_t vLen = fnReader(reply);
            if (vLen == 0 || vLen > int(reply.m_nMoves)) {
                t.record.m_bRefuted = 1;
                return true;
            }
            if (vLen != -1) {
                verdict.bMated = true;
                verdict.bCountMated = false;
            }
        }
    }
    return false;
}

// A repeated position, or one the node check rejects (true: the trial ends); the record marks
// the reply as a checking, safe survivor.
[[nodiscard]] inline bool IsReplyRejected(TTrialState& t, TChessboard& reply) {
    bool bReject = IsCountedRepetition(reply, FindRepetition(reply, 4));
    if (!bReject && t.node.m_ucSearchType <= 1) {
        const TSpecialHeuristicsVerdict eVerdict = CheckSpecialHeuristics(reply);
        bReject = eVerdict == SHV_REJECT || eVerdict == SHV_IMPOSSIBLE;
    }
    if (!bReject) return false;
    TWhiteMoveTrialRecord& record = t.record;
    record.m_bRejectedByNodeCheck = 1;
    record.m_bSurvivorChecks = 1;
    record.m_bSurvivorChecksNotByPawn = 1;
    ++record.m_ucSafeSurvivorMoves;
    ++record.m_usRejectCount;
    return true;
}

// The temporary register of a later-position run knows the reply as mated.
[[nodiscard]] inline bool IsReplyMateKnown(TTrialState& t, TChessboard& reply) {
    if (t.bCanProbe && t.pProblem && t.pProblem->m_bLaterPositionRun && reply.m_nRootMoves > 9 &&
        (reply.m_nMoves >= 3 || (t.td.m_nQuickerMateNesting != 0 && t.td.m_nQuickerMateExtraMoves > 0)) &&
        BoardIdentifiesPosition(reply) && RegisterFindResult(reply, reply.m_nMoves) == RESULT_MATE) {
        t.record.m_bMateKnown = 1;
        return true;
    }
    return false;
}

// The probe at the trial's depth. At depth 1 near the root (or deeper in a forced-mate pass) and
// after a pawn's double step the first test is the mate in two by a check.
template <TTrialKind eKind>
inline void ProbeReplyAtDepth(TTrialState& t, TChessboard& reply, TReplyVerdict& verdict) {
    const int D = t.D, R = t.R, Rr = t.Rr;
    const bool bByCheck = (D == 1 && (Rr - R <= 2 || (R >= 23 && (Rr - R <= 4 || ((t.node.Heur & SH_FINDFORCEDMATE) &&
                                                                                 t.td.FFMPassLevel > 3))))) ||
                          (t.ucMover == WHITE_PAWN && t.nTo - t.nFrom == 16);
    const bool bSurround = D == kFullProbe;
    const int nDepth = D == kFullProbe ? 9 : D;
    verdict.bMated = ProbeReply<eKind>(reply, nDepth, bByCheck, D <= 1, bSurround, &verdict.recorded, &verdict.bRecorded);
}

// A mated reply: far recaptures and mates by the sweeping rook are counted.
inline void CountMatedReply(TTrialState& t, const TChessboard& reply, const TReplyFacts& z, const TReplyVerdict& verdict) {
    if (z.zTo == t.nTo && KingDistance(z.zTo, t.nKingBefore) > 1) ++t.record.m_ucFarRecaptures;
    if ((t.node.Heur & SH_SWEEPINGWHITEROOK) && verdict.bRecorded && IsRookSweepMate(reply, verdict.recorded))
        ++t.record.m_ucRookSweepMates;
}

// A survivor joins the list; its recapture of the moved man and its promotion are counted.
inline void AddSurvivor(TTrialState& t, const TChessboard& reply, const TReplyFacts& z) {
    TWhiteMoveTrialRecord& record = t.record;
    const int zTo = z.zTo;
    t.bAllRepliesMated = false;
    if (zTo == t.nTo) {
        t.bNoSurvivorTookMover = false;
        ++record.m_ucSurvivorRecaptures;
        if (KingDistance(zTo, t.nKingBefore) > 1) ++record.m_ucFarRecaptures;
    }
    if (t.aReplies[z.k].PromotionKind() != 0) {
        ++record.m_ucSurvivorPromotions;
        const int zf = FileOf(zTo), zr = RankOf(zTo);
        if (!(IsAttackedByWhite(reply, zf, zr) && !IsAttackedByBlack(reply, zf, zr)))
            ++record.m_ucSafeSurvivorPromotions;
    }
    t.aSurvivors[t.S++] = z.k;
    record.m_LastSurvivor = t.aReplies[z.k];
}

// The deep probe holds only while the survivors are pawns stuck on their files; their squares
// feed the zugzwang test.
inline void KeepDeepProbeForStuckPawn(TTrialState& t, TChessboard& reply, const TReplyFacts& z) {
    if (t.D != kFullProbe) return;
    if (IsBlackPawnPathBlocked(reply, z.zTo, true)) {
        (void)t.stuckPawns.Add(std::uint8_t(t.aReplies[z.k].m_from & 63));
    } else {
        t.D = 3;
        t.td.m_nQuickerMateCap = 3;
    }
}

// A survivor by a piece onto the first rank that a White rook there sees, the square safe for
// the rook, under the sweeping-rook heuristic.
inline void CountSurvivorOnRookRank(TTrialState& t, TChessboard& reply, const TReplyFacts& z) {
    const int zTo = z.zTo;
    if (!((t.node.Heur & SH_SWEEPINGWHITEROOK) && zTo < 8 && PieceKind(z.ucMover) != FIG_PAWN)) return;
    const int nRook = FirstRankRookSeeing(reply, zTo);
    if (nRook < 0) return;
    std::uint8_t ucEntry = 0;
    bool bCount = !FindBlackAttackerWithSquareEmptied(reply, FileOf(zTo), RankOf(zTo), &ucEntry, nRook);
    if (bCount && KingDistance(zTo, reply.BlackKingSquare()) == 1)
        bCount = IsAttackedByWhiteWithSquareEmptied(reply, FileOf(zTo), RankOf(zTo), nRook);
    if (bCount) ++t.record.m_ucSurvivorsOnRookRank;
}

// A survivor counted by the man now on its square: a pawn (and the guarded figure's line it
// opens), the king (and its way to the edge), or a piece (on the rook's rank, and safe or winning
// material: every such piece counted by the entry forms, one at most by the others).
template <TTrialKind eKind>
inline void CountSurvivorByMan(TTrialState& t, TChessboard& reply, const TReplyFacts& z, std::uint8_t ucNow,
                               bool bGuardedFigures) {
    TWhiteMoveTrialRecord& record = t.record;
    const int zTo = z.zTo;
    if (ucNow == BLACK_PAWN || ucNow == BLACK_PAWN_MARKED) {
        ++record.m_ucSurvivorPawnMoves;
        // A pawn stepping off a square a guarded figure covers opens that figure's line.
        if (bGuardedFigures && DoesDLFUFigureAttackSquare(t.node, t.aReplies[z.k].m_from & 63))
            ++record.m_ucSurvivorPawnUnblocks;
    } else if (ucNow == BLACK_KING) {
        ++record.m_ucSurvivorKingMoves;
        if (IsEdgeSquare(zTo) && !IsCornerSquare(t.aReplies[z.k].m_from)) ++record.m_ucSurvivorKingToEdge;
    } else {
        CountSurvivorOnRookRank(t, reply, z);
        const bool bWonMaterial = z.ucTaken != EMPTY && PieceValueTable[PieceKind(z.ucTaken)] > 1;
        const int zf = FileOf(zTo), zr = RankOf(zTo);
        const bool bSafe = !IsSquareAttackedByWhitePawn(reply, FileOf(zTo), RankOf(zTo)) &&
                           (!IsAttackedByWhite(reply, zf, zr) || IsAttackedByBlack(reply, zf, zr));
        if (bWonMaterial || bSafe) {
            if constexpr (IsEntry(eKind)) {
                ++record.m_ucSafeSurvivorMoves;
            } else {
                if (record.m_ucSafeSurvivorMoves == 0) record.m_ucSafeSurvivorMoves = 1;
            }
        }
    }
}

// A guarded figure that leaves its square for one White cannot take on.
inline void CountGuardedFigureEscape(TTrialState& t, TChessboard& reply, const TReplyFacts& z) {
    const int zTo = z.zTo;
    const std::uint8_t ucIndex = FindDLFUSquareIndex(t.child, t.aReplies[z.k].m_from & 63);
    if (ucIndex < 8) {
        const int h = t.td.m_DLFU.m_aucSquares[ucIndex];
        const bool bLeaves = h < 64 && (t.td.m_DLFU.m_bEff ? KingDistance(zTo, h) > 1 : zTo != h);
        if (bLeaves && !CanWhiteCaptureOn(reply, FileOf(zTo), RankOf(zTo))) ++t.record.m_ucDLFUEscapes;
    }
}

// A checking survivor; one by a man other than a pawn is watched for a safe checker.
inline void NoteCheckingSurvivor(TTrialState& t, TChessboard& reply, std::uint8_t ucNow, bool bWatchCheckingReplies) {
    if (!reply.IsWhiteInCheck()) return;
    TWhiteMoveTrialRecord& record = t.record;
    record.m_bSurvivorChecks = 1;
    if (ucNow != BLACK_PAWN && ucNow != BLACK_PAWN_MARKED) {
        record.m_bSurvivorChecksNotByPawn = 1;
        if (bWatchCheckingReplies && !record.m_bCheckerSafe) record.m_bCheckerSafe = !IsQuietMoveEnPrise(reply);
    }
}

// The caller's promoting pawn: taken by the survivor, or stopped by the Black king stepping in
// front of it or next to it on a square White does not cover.
inline void WatchCallerPawn(TTrialState& t, TChessboard& reply, const TReplyFacts& z, std::uint8_t ucNow) {
    TWhiteMoveTrialRecord& record = t.record;
    const int zTo = z.zTo;
    const int nPawn = record.m_ucCallerPawnSquare;
    if (nPawn < 64 && nPawn != t.nFrom) {
        if (zTo == nPawn) {
            record.m_bCallerPawnTaken = 1;
        } else if (!record.m_bCallerPawnStopped && ucNow == BLACK_KING && nPawn + 8 < 64 &&
                   (zTo == nPawn + 8 || KingDistance(zTo, nPawn) == 1) &&
                   !IsAttackedByWhite(reply, FileOf(zTo), RankOf(zTo))) {
            if (RankOf(nPawn) < 6 || !PawnCanPromote(reply, nPawn, true)) record.m_bCallerPawnStopped = 1;
        }
    }
}

// A survivor: listed, and weighed by what it did.
template <TTrialKind eKind>
inline void WeighSurvivor(TTrialState& t, TChessboard& reply, const TReplyFacts& z, bool bWatchCheckingReplies) {
    AddSurvivor(t, reply, z);
    // The pressure on the Black king's surroundings after a survivor that took the moved man:
    // the scorer weighs a lost man by it. It is measured there only: taken after every
    // survivor it was half the trial's time on short problems, and no caller reads the
    // least pressure over all survivors. The root's trial reads neither.
    if constexpr (eKind != TTrialKind::SinglePosition) {
        if (z.zTo == t.nTo)
            t.record.m_sMinRecapturePressure = std::min(t.record.m_sMinRecapturePressure, KingZonePressure(reply));
    }
    KeepDeepProbeForStuckPawn(t, reply, z);
    const std::uint8_t ucNow = reply.m_board[z.zTo];
    const bool bGuardedFigures = (t.node.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
    CountSurvivorByMan<eKind>(t, reply, z, ucNow, bGuardedFigures);
    if (bGuardedFigures) CountGuardedFigureEscape(t, reply, z);
    // A checking queen caught by a defended minor piece that came into play.
    if (t.bWatchQueenCheck && !t.record.m_bCheckingQueenTrapped && IsQueenCheckTrapped(t.child, reply, z.zTo))
        t.record.m_bCheckingQueenTrapped = 1;
    NoteCheckingSurvivor(t, reply, ucNow, bWatchCheckingReplies);
    // A White officer taken.
    if (IsOfficer(z.ucTaken) && IsWhiteMan(z.ucTaken)) ++t.record.m_ucOfficerCaptures;
    WatchCallerPawn(t, reply, z, ucNow);
}

// One Black reply: made, then answered by the tables, the repetition and node checks, the
// register or the probe, and counted as mated or as a survivor. A score ends the trial.
template <TTrialKind eKind>
[[nodiscard]] inline std::optional<std::uint16_t> TrialOneReply(TTrialState& t, int k, bool bWatchCheckingReplies) {
    TChessboard& reply = PrepareChild(t.child);
    TMove zm = t.aReplies[k];
    const TReplyFacts z{k, t.child.m_board[t.aReplies[k].m_from], t.child.m_board[t.aReplies[k].m_to], t.aReplies[k].m_to};
    const std::int8_t v = MakeBlackMove(reply, zm, 0);
    if (v == MAKE_HOPELESS) return EndOnHopelessReply(t);
    if (v == MAKE_REFUSED) return std::nullopt;
    NoteLegalReply(t, reply, z.zTo);

    TReplyVerdict verdict;
    if (DoTablesRefuteReply(t, reply, verdict)) return std::uint16_t(t.S + kTrialRefutedExit);
    if (!verdict.bMated) {
        if (IsReplyRejected(t, reply)) return std::uint16_t(t.S + kTrialNodeCheckExit);
        if (IsReplyMateKnown(t, reply)) verdict.bMated = true;
    }
    if (!verdict.bMated && t.bCanProbe) ProbeReplyAtDepth<eKind>(t, reply, verdict);

    if (verdict.bMated) {
        if (verdict.bCountMated) CountMatedReply(t, reply, z, verdict);
        return std::nullopt;
    }
    WeighSurvivor<eKind>(t, reply, z, bWatchCheckingReplies);
    return std::nullopt;
}

// Every Black reply in turn; a score ends the trial early.
template <TTrialKind eKind>
[[nodiscard]] inline std::optional<std::uint16_t> TrialEachReply(TTrialState& t, bool bWatchCheckingReplies) {
    // A node of one ply leaves nothing to probe: every reply survives.
    t.bCanProbe = t.C >= 2;
    t.nKingBefore = t.node.BlackKingSquare();
    for (int k = 0; k < t.nReplies; ++k)
        if (const std::optional<std::uint16_t> oExit = TrialOneReply<eKind>(t, k, bWatchCheckingReplies)) return oExit;
    return std::nullopt;
}

// One survivor that took a White officer: material lost (true: the capture of an officer, taken
// or not as a loss).
[[nodiscard]] inline bool NoteSingleSurvivorCapture(TTrialState& t, const TMove& z) {
    TChessboard& child = t.child;
    const std::uint8_t ucZTaken = child.m_board[z.m_to];
    if (z.IsPass() || ucZTaken == EMPTY || PieceKind(ucZTaken) == FIG_PAWN) return false;
    if (t.cand.PromotionKind() == 0 || !IsSquareAttackedByWhitePawn(child, FileOf(z.m_to), RankOf(z.m_to))) {
        if (IsInnerSquare(z.m_to) || child.m_board[z.m_from] != BLACK_KING ||
            KingStepAbandonValue(child, FileOf(z.m_to), RankOf(z.m_to)) == 0)
            t.record.m_bMaterialLoss = 1;
    }
    return true;
}

// The single survivor's guard-list mark (only after a quiet candidate), and the forced lines
// after it.
[[nodiscard]] inline bool WeighSingleSurvivor(TTrialState& t, bool bShallow, bool bCollectForcedLines) {
    const TMove& z = t.aReplies[t.aSurvivors[0]];
    const bool bSingleOfficerCapture = NoteSingleSurvivorCapture(t, z);
    if (!t.bCaptured) {
        TChessboard& reply = PrepareChild(t.child);
        TMove m = z;
        const std::int8_t v = MakeBlackMove(reply, m, 0);
        t.record.m_ucSingleSurvivorDLFU =
            v == MAKE_HOPELESS ? 1 : v != MAKE_REFUSED && DoesSurvivorFreeDLFUFigure(reply) ? 1 : 0;
    }
    if (bCollectForcedLines) {
        TChessboard& reply = PrepareChild(t.child);
        TMove m = z;
        if (MakeBlackMove(reply, m, 0) != MAKE_REFUSED) {
            if (!t.record.m_pForcedLines) t.record.m_pForcedLines = std::make_unique<TForcedLineBoards>();
            CollectForcedLines(reply, *t.record.m_pForcedLines, bShallow);
        }
    }
    return bSingleOfficerCapture;
}

[[nodiscard]] inline bool SurvivorTakesOfficer(const TTrialState& t, int i) noexcept {
    const std::uint8_t c = t.child.m_board[t.aReplies[t.aSurvivors[i]].m_to];
    return IsWhiteMan(c) && IsOfficer(c);
}

// The Black king shuffling between two squares: marked when White, after the better of the two
// steps, mates by a chain of checks each of which leaves Black one defence, the other square not
// counted as one.
inline void MarkKingShuffle(TTrialState& t) {
    TChessboard& child = t.child;
    const TMove z0 = t.aReplies[t.aSurvivors[0]], z1 = t.aReplies[t.aSurvivors[1]];
    if (z0.m_from == z1.m_from && child.m_board[z0.m_from] == BLACK_KING && !(t.node.Heur & SH_DONTLETFIGUREUNBLOCK)) {
        const auto fnEvaluate = SpecialHeuristicsHooks().fnEvaluateAfterMoveKeepingDLFU;
        const int v0 = fnEvaluate ? fnEvaluate(child, z0) : 0;
        const int v1 = fnEvaluate ? fnEvaluate(child, z1) : 0;
        if (v0 != 0 || v1 != 0) {
            const TMove& zBetter = v1 < v0 ? z1 : z0;
            const TMove& zOther = v1 < v0 ? z0 : z1;
            TChessboard& reply = PrepareChild(child);
            TMove m = zBetter;
            if (MakeBlackMove(reply, m, 0) != MAKE_REFUSED && IsForcedCheckingMate(reply, std::uint8_t(zOther.m_to & 63)))
                t.record.m_bKingShuffle = 1;
        }
    }
}

// A survivor that took a White officer no longer counts when the single-threaded level search
// mates after it: the score and the survivor counters drop by one for each.
inline void DiscountMatedOfficerCaptures(TTrialState& t, std::uint16_t& uResult) {
    TChessboard& node = t.node;
    TChessboard& child = t.child;
    TWhiteMoveTrialRecord& record = t.record;
    for (int i = 0; i < 2; ++i) {
        const TMove z = t.aReplies[t.aSurvivors[i]];
        if (!SurvivorTakesOfficer(t, i)) continue;
        TChessboard& reply = PrepareChild(child);
        TMove m = z;
        if (MakeBlackMove(reply, m, 0) == MAKE_REFUSED) continue;
        const int nBound = t.R < 30 ? 11 : 15;
        const int nLevel = std::min(nBound, int(reply.m_nMoves));
        if (!FindMateLevelSingleThreaded(reply, nLevel, nBound)) continue;
        // The register's main store takes the mate as proven: it is remembered only
        // when nothing narrowed Black's play at the node and the board alone
        // identifies the position.
        if (node.IsSearchRoot() && t.pProblem && IsPlainChessNode(node) && IsPlainChessNode(reply) &&
            BoardIdentifiesPosition(reply))
            t.pProblem->RememberMate(reply.m_board, std::uint16_t(nLevel));
        if (uResult == 2 && IsSameMove(z, record.m_LastSurvivor)) record.m_LastSurvivor = t.aReplies[t.aSurvivors[1 - i]];
        --uResult;
        if (record.m_ucOfficerCaptures) --record.m_ucOfficerCaptures;
        const std::uint8_t ucZ = child.m_board[z.m_from];
        if (ucZ == BLACK_PAWN && record.m_ucSurvivorPawnMoves) --record.m_ucSurvivorPawnMoves;
        if (ucZ == BLACK_KING && record.m_ucSurvivorKingMoves) {
            --record.m_ucSurvivorKingMoves;
            if (IsEdgeSquare(z.m_to) && !IsCornerSquare(z.m_from) && record.m_ucSurvivorKingToEdge)
                --record.m_ucSurvivorKingToEdge;
        }
    }
}

// Two survivors of a full trial, in a crowded position whose Black king has company: the king's
// shuffle when neither takes an officer, else (White short of free officers) the officer
// captures the level search refutes.
inline void WeighTwoSurvivors(TTrialState& t, std::uint16_t& uResult) {
    const TChessboard& node = t.node;
    TChessboard& child = t.child;
    if (!((node.m_usNodeFlags & 0x4) && !(node.m_shPositionTraits & 0x2) && CountMenOnBoard(node) > 11)) return;
    int nAround = 0;
    {
        const int nKing = child.BlackKingSquare();
        child.m_board[nKing] = EMPTY;
        nAround = CountBlackMenAroundKing(child);
        child.m_board[nKing] = BLACK_KING;
    }
    if (nAround <= 1) return;
    const bool bAnyOfficer = SurvivorTakesOfficer(t, 0) || SurvivorTakesOfficer(t, 1);
    if (!bAnyOfficer) {
        MarkKingShuffle(t);
    } else if (CountWhiteOfficers(child) - CountBlockedInWhitePieces(child) -
                   int(IsWhitePieceBlockingSupportedBlackPawn(child)) <= 2) {
        DiscountMatedOfficerCaptures(t, uResult);
    }
}

// Mate, and the material-loss mark undone when nothing took the moved man.
inline void MarkMateAndMaterialLoss(TTrialState& t, bool bSingleOfficerCapture) {
    TWhiteMoveTrialRecord& record = t.record;
    if (record.m_ucLegalReplies == 0 && t.child.IsBlackInCheck()) record.m_bMates = 1;
    if (record.m_bMaterialLoss && t.bNoSurvivorTookMover && !bSingleOfficerCapture && WhiteQueenLossValue(t.child) == 0)
        record.m_bMaterialLoss = 0;
}

// Zugzwang: every survivor is a stuck pawn, no Black man can take the moved one safely and a
// White pass does not mate at once. Black is short of moves when a reply is a king move or a
// move of a walled-in piece and every pawn move next to the Black king runs into a mate in
// one; the squares of the stuck pawns (and of the pawns right above them) go with the mark.
inline void MarkZugzwangCandidate(TTrialState& t) {
    TChessboard& child = t.child;
    TWhiteMoveTrialRecord& record = t.record;
    if (!(t.D == kFullProbe && !record.m_bMaterialLoss && !child.IsBlackInCheck() &&
          !CanBlackTakeOnSquareSafely(child, FileOf(t.nTo), RankOf(t.nTo)) && !PassAndTestMateInOne(child)))
        return;
    TMove aLegal[kMaxMovesPerNode];
    std::copy(t.aReplies, t.aReplies + t.nReplies, aLegal);
    const int nLegal = FilterLegalBlackMoves(child, aLegal, std::uint8_t(t.nReplies));
    const int nKing = child.BlackKingSquare();
    bool bBlocked = false, bFailed = false;
    for (int k = 0; k < nLegal && !bFailed; ++k) {
        const int zFrom = aLegal[k].m_from & 63, zTo = aLegal[k].m_to & 63;
        const std::uint8_t ucMan = child.m_board[zFrom];
        if (ucMan == BLACK_PAWN || ucMan == BLACK_PAWN_MARKED) {
            if (KingDistance(zFrom, nKing) != 1 && KingDistance(zTo, nKing) != 1) continue;
            TChessboard& reply = PrepareChild(child);
            TMove m = aLegal[k];
            bFailed = MakeBlackMove(reply, m, 0) <= 0 || !IsWhiteMateInOne(reply);
        } else if (ucMan == BLACK_KING || IsBlackPieceWalledIn(child, zFrom, true, true)) {
            bBlocked = true;
        }
    }
    if (bBlocked && !bFailed) {
        record.m_bZugzwangCandidate = 1;
        TSquareList& stuckPawns = t.stuckPawns;
        for (std::size_t i = 0; i < stuckPawns.Size(); ++i) {
            const int nAbove = stuckPawns.m_squares[i] + 8;
            if (nAbove < 64 && IsBlackPawn(child.m_board[nAbove])) (void)stuckPawns.Add(std::uint8_t(nAbove));
        }
        record.m_ZugzwangPawnSquares = stuckPawns;
    }
}

}  // namespace

template <TTrialKind eKind>
std::uint16_t WhiteMoveTrial(TChessboard& node, TWhiteMoveTrialRecord& record, bool bShallow, bool bCountUnpinnedPieces,
                             bool bCollectForcedLines, bool bWatchCheckingReplies) {
    if constexpr (eKind == TTrialKind::SinglePosition) bWatchCheckingReplies = false;
    if constexpr (eKind != TTrialKind::SweepingRook) bCollectForcedLines = false;
    TTrialState t(node, record);

    // The candidate, and what it does before Black answers.
    if (!PlayCandidate(t)) return kTrialRefused;
    NoteChecksAndUnpinnedMen(t, bCountUnpinnedPieces);
    if (IsRepeatedAfterCandidate(t)) return kTrialRepetition;
    const bool bPromotionThreat = WeighCandidateMove(t);

    // Black's replies, each probed at the depth the candidate earns.
    ListBlackReplies(t);
    ChooseProbeDepth<eKind>(t, bShallow, bPromotionThreat);
    if (const std::optional<std::uint16_t> oExit = TrialEachReply<eKind>(t, bWatchCheckingReplies)) return *oExit;

    // The survivors. Two after a shallow trial retry it in full.
    std::uint16_t uResult = std::uint16_t(t.S);
    bool bSingleOfficerCapture = false;
    if (t.S == 1) {
        bSingleOfficerCapture = WeighSingleSurvivor(t, bShallow, bCollectForcedLines);
    } else if (t.S == 2) {
        if (bShallow) {
            record.ResetForRetry();
            constexpr TTrialKind eRetry = RetryKind(eKind);
            if constexpr (eKind == TTrialKind::SinglePosition)
                return WhiteMoveTrial<eRetry>(node, record, false, bCountUnpinnedPieces, false, false);
            else
                return WhiteMoveTrial<eRetry>(node, record, false, bCountUnpinnedPieces,
                                              IsEntry(eKind) ? false : bCollectForcedLines, bWatchCheckingReplies);
        }
        WeighTwoSurvivors(t, uResult);
    }

    // The verdict.
    MarkMateAndMaterialLoss(t, bSingleOfficerCapture);
    if (t.bAllRepliesMated) return 0;
    MarkZugzwangCandidate(t);
    return uResult;
}

template std::uint16_t WhiteMoveTrial<TTrialKind::Plain>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);
template std::uint16_t WhiteMoveTrial<TTrialKind::PlainEntry>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);
template std::uint16_t WhiteMoveTrial<TTrialKind::SweepingRook>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);
template std::uint16_t WhiteMoveTrial<TTrialKind::SweepingRookEntry>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);
template std::uint16_t WhiteMoveTrial<TTrialKind::SinglePosition>(TChessboard&, TWhiteMoveTrialRecord&, bool, bool, bool, bool);

int CountUnpinnedWhitePieces(const TChessboard& node) noexcept {
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if ((c == WHITE_ROOK || c == WHITE_BISHOP || c == WHITE_KNIGHT) && !IsPinnedToWhiteKing(node, FileOf(s), RankOf(s)))
            ++n;
    }
    return n;
}

std::uint8_t FindPromotingWhitePawn(TChessboard& node) noexcept {
    for (int s = 48; s < 56; ++s)
        if (node.m_board[s] == WHITE_PAWN && PawnCanPromote(node, s, false)) return std::uint8_t(s);
    return 255;
}

namespace {
std::uint16_t FirstMoveTrial(TChessboard& node, TWhiteMoveTrialRecord& record, bool bShallow, bool bCountUnpinnedPieces) {
    return WhiteMoveTrial<TTrialKind::SinglePosition>(node, record, bShallow, bCountUnpinnedPieces, false, false);
}
}  // namespace

void InstallMoveOrdering() {
    SetFirstMoveTrial(&FirstMoveTrial);
    SetRootProofProbe(&RunRootCaptureKnightProbe);
    // The trial reads the verified tables whenever a solve has enabled them; with the probes off
    // the reader answers "no entry" and the trial asks nothing.
    SetTrialTableReader(&ReadTableMateLength);
}

}  // namespace tarnwick
