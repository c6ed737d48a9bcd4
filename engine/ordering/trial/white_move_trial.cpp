#include "engine/ordering/trial/white_move_trial.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_line_escapes.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/hemmed_in.h"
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
#include "engine/ordering/trial/trial_pawn_tests.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/hooks/level_search_hooks.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/black_safe_capture.h"
#include "engine/search/node/node_threat.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/stores/table_probe.h"
#include "engine/search/main/search_thread_data.h"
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

template <TTrialKind eKind>
std::uint16_t WhiteMoveTrial(TChessboard& node, TWhiteMoveTrialRecord& record, bool bShallow, bool bCountUnpinnedPieces,
                             bool bCollectForcedLines, bool bWatchCheckingReplies) {
    if constexpr (eKind == TTrialKind::SinglePosition) bWatchCheckingReplies = false;
    if constexpr (eKind != TTrialKind::SweepingRook) bCollectForcedLines = false;
    TSearchStatePlain& td = ThreadState(node);
    TChessProblem* const pProblem = node.m_pProblem;
    const TMove cand = record.m_Move;
    const int nFrom = cand.m_from & 63, nTo = cand.m_to & 63;
    const std::uint8_t ucMover = node.m_board[nFrom];
    const std::uint8_t ucTaken = node.m_board[nTo];
    const bool bCaptured = !cand.IsPass() && ucTaken != EMPTY;
    const int R = node.m_nMoves, Rr = node.m_nRootMoves;

    // The candidate.
    const bool bCaptureBefore =
        node.m_pParent && !node.m_lastMove.IsPass() && node.m_pParent->m_board[node.m_lastMove.m_to] != EMPTY;
    TChessboard& child = PrepareChild(node);
    record.m_pChild = &child;
    TMove made = cand;
    const bool bMade = cand.IsPass() ? MakeWhiteNullMove(child) : MakeWhiteMove(child, made) != 0;
    if (!bMade) return kTrialRefused;

    // Checks and unpinned men.
    if (child.IsBlackInCheck()) {
        record.m_bGivesCheck = 1;
        record.m_bDiscoveredCheck = child.m_cBlackKingCheck == 64 || child.m_cBlackKingCheck != nTo;
    }
    // A single queen check while White is short of pieces: a Black minor piece may catch the queen.
    // (Few pieces: fewer than three officers, or three with one trapped or blocking.)
    bool bWatchQueenCheck = false;
    if (child.m_cBlackKingCheck < 64 && child.m_board[child.m_cBlackKingCheck] == WHITE_QUEEN) {
        const int nWhiteOfficers = CountWhiteOfficers(node);
        bWatchQueenCheck = nWhiteOfficers < 3 ||
                           (nWhiteOfficers == 3 &&
                            CountTrappedWhitePieces(node) + int(IsWhitePieceBlockingSupportedBlackPawn(node)) != 0);
    }
    if (bCountUnpinnedPieces) record.m_ucUnpinnedWhitePieces = std::uint8_t(CountUnpinnedWhitePieces(child));

    // A repetition after the move.
    if (node.m_ucSearchType >= 2 && IsCountedRepetition(child, FindRepetition(child, 4))) {
        record.m_bRepetition = 1;
        return kTrialRepetition;
    }

    // Pawn moves: a promotion threat.
    bool bPromotionThreat = false;
    if (ucMover == WHITE_PAWN) {
        record.m_bMaterialLoss = WhiteQueenLossValue(child) != 0;
        if (nTo >= 48) bPromotionThreat = HasPromotionThreat(child);
    } else {
        EvaluateNonPawnTrialMove(node, record, child);
    }

    // Black's replies.
    TMove aReplies[kMaxMovesPerNode];
    int nReplies = GenerateBlackReplyList(child, aReplies);
    if (node.IsSearchRoot()) nReplies = FilterLegalBlackMoves(child, aReplies, std::uint8_t(nReplies));

    // The reply loop's state.
    int S = 0;
    bool bAllRepliesMated = true, bNoSurvivorTookMover = true;
    record.m_bPromotionHolds = 1;
    int aSurvivors[kMaxMovesPerNode];
    TSquareList stuckPawns{};

    // The probe depth.
    const int C = child.m_nMoves;
    int D = 3;
    if (child.m_nWhiteQueens >= 4 && bCaptured && (ucTaken & FIG_ROOK)) {
        D = std::min(C - 1, 7);
    } else if (ucMover == WHITE_PAWN && IsDirectPromotionThreat(child, nTo)) {
        D = std::min(C - 1, 7);
    } else if (bShallow) {
        D = bPromotionThreat ? 3 : 1;
    } else if (R >= 62) {
        D = bCaptureBefore ? 7 : 5;
    } else if (R != Rr) {
        D = 3;
    } else if (Rr >= 21 && !child.IsBlackInCheck() && nReplies <= 10) {
        D = kFullProbe;
    } else if (Rr >= 23 && KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) == 2 &&
               node.m_nWhiteQueens + node.m_nWhiteRooks >= 2 && node.m_nWhiteQueens + node.m_nBlackQueens == 0 &&
               CountWhiteRookPlacement(node) >= 2) {
        D = 7;
    }
    if (D != kFullProbe && bCaptured && D < 5 && !IsAttackedByBlack(child, FileOf(nTo), RankOf(nTo)) && R >= 13) {
        D += 2;
        if (D < 5 && R == Rr - 2) D += 2;
    }
    if (D > 3 && (((node.Heur & SH_ONECOLORPLAYPOSSIBLE) && node.OneColorPlayState() != 0) ||
                  (pProblem && pProblem->m_bBruteForcePass)))
        D = 3;
    // The root's trial orders the first moves only: a probe that reached as deep as the reply's
    // own plies was the whole search of the move, run serially before any worker starts (a
    // five-mover of the peer set, mt0296, spent a third of its 32-thread time so). It stops two
    // plies short of the reply's depth; the passes search the move to its end.
    if constexpr (eKind == TTrialKind::SinglePosition) {
        if (D != kFullProbe && D > 3 && D > C - 3) D = std::max(3, C - 3);
    }
    td.m_nQuickerMateCap = std::uint16_t(D == kFullProbe ? 9 : D);

    // A node of one ply leaves nothing to probe: every reply survives.
    const bool bCanProbe = C >= 2;
    const int nKingBefore = node.BlackKingSquare();

    // Each reply.
    for (int k = 0; k < nReplies; ++k) {
        TChessboard& reply = PrepareChild(child);
        TMove zm = aReplies[k];
        const std::uint8_t ucReplyMover = child.m_board[aReplies[k].m_from];
        const std::uint8_t ucReplyTaken = child.m_board[aReplies[k].m_to];
        const int zTo = aReplies[k].m_to;
        const std::int8_t v = MakeBlackMove(reply, zm, 0);
        if (v == MAKE_HOPELESS) {
            record.m_bRefuted = 1;
            record.m_bPromotionHolds = 0;
            ++record.m_ucLegalReplies;
            return std::uint16_t(S + kTrialRefutedExit);
        }
        if (v == MAKE_REFUSED) continue;
        ++record.m_ucLegalReplies;
        if (record.m_bPromotionHolds && (zTo == nTo || !HasSafePromotionNow(reply))) record.m_bPromotionHolds = 0;

        bool bMated = false, bCountMated = true, bRecorded = false;
        TMove recorded{};
        // The precalculated tables: a length beyond the reply's own plies refutes it.
        if (bCanProbe && (reply.m_shPositionTraits & 0x800) && !(pProblem && pProblem->m_bDefenceRun) &&
            BoardIdentifiesPosition(reply) && RemainingCastlingRights(reply, true) == 0 &&
            RemainingCastlingRights(reply, false) == 0) {
            if (const TTrialTableReader fnReader = g_fnTableReader.load()) {
                const std::int16_t vLen = fnReader(reply);
                if (vLen == 0 || vLen > int(reply.m_nMoves)) {
                    record.m_bRefuted = 1;
                    return std::uint16_t(S + kTrialRefutedExit);
                }
                if (vLen != -1) {
                    bMated = true;
                    bCountMated = false;
                }
            }
        }
        if (!bMated) {
            // A repeated position, or one the node check rejects.
            bool bReject = IsCountedRepetition(reply, FindRepetition(reply, 4));
            if (!bReject && node.m_ucSearchType <= 1) {
                const TSpecialHeuristicsVerdict eVerdict = CheckSpecialHeuristics(reply);
                bReject = eVerdict == SHV_REJECT || eVerdict == SHV_IMPOSSIBLE;
            }
            if (bReject) {
                record.m_bRejectedByNodeCheck = 1;
                record.m_bSurvivorChecks = 1;
                record.m_bSurvivorChecksNotByPawn = 1;
                ++record.m_ucSafeSurvivorMoves;
                ++record.m_usRejectCount;
                return std::uint16_t(S + kTrialNodeCheckExit);
            }
            // The temporary register of a later-position run.
            if (bCanProbe && pProblem && pProblem->m_bLaterPositionRun && reply.m_nRootMoves > 9 &&
                (reply.m_nMoves >= 3 || (td.m_nQuickerMateNesting != 0 && td.m_nQuickerMateExtraMoves > 0)) &&
                BoardIdentifiesPosition(reply) && RegisterFindResult(reply, reply.m_nMoves) == RESULT_MATE) {
                record.m_bMateKnown = 1;
                bMated = true;
            }
        }
        // The probe.
        if (!bMated && bCanProbe) {
            const bool bByCheck = (D == 1 && (Rr - R <= 2 || (R >= 23 && (Rr - R <= 4 || ((node.Heur & SH_FINDFORCEDMATE) &&
                                                                                         td.FFMPassLevel > 3))))) ||
                                  (ucMover == WHITE_PAWN && nTo - nFrom == 16);
            const bool bSurround = D == kFullProbe;
            const int nDepth = D == kFullProbe ? 9 : D;
            bMated = ProbeReply<eKind>(reply, nDepth, bByCheck, D <= 1, bSurround, &recorded, &bRecorded);
        }

        if (bMated) {
            // A mated reply.
            if (!bCountMated) continue;
            if (zTo == nTo && KingDistance(zTo, nKingBefore) > 1) ++record.m_ucFarRecaptures;
            if ((node.Heur & SH_SWEEPINGWHITEROOK) && bRecorded && IsRookSweepMate(reply, recorded))
                ++record.m_ucRookSweepMates;
            continue;
        }

        // A survivor.
        bAllRepliesMated = false;
        if (zTo == nTo) {
            bNoSurvivorTookMover = false;
            ++record.m_ucSurvivorRecaptures;
            if (KingDistance(zTo, nKingBefore) > 1) ++record.m_ucFarRecaptures;
        }
        if (aReplies[k].PromotionKind() != 0) {
            ++record.m_ucSurvivorPromotions;
            const int zf = FileOf(zTo), zr = RankOf(zTo);
            if (!(IsAttackedByWhite(reply, zf, zr) && !IsAttackedByBlack(reply, zf, zr)))
                ++record.m_ucSafeSurvivorPromotions;
        }
        aSurvivors[S++] = k;
        record.m_LastSurvivor = aReplies[k];

        // The pressure on the Black king's surroundings after a survivor that took the moved man:
        // the scorer weighs a lost man by it. It is measured there only: taken after every
        // survivor it was half the trial's time on short problems, and no caller reads the
        // least pressure over all survivors. The root's trial reads neither.
        if constexpr (eKind != TTrialKind::SinglePosition) {
            if (zTo == nTo)
                record.m_sMinRecapturePressure = std::min(record.m_sMinRecapturePressure, KingZonePressure(reply));
        }
        // The deep probe holds only while the survivors are pawns stuck on their files; their
        // squares feed the zugzwang test.
        if (D == kFullProbe) {
            if (IsBlackPawnPathBlocked(reply, zTo, true)) {
                (void)stuckPawns.Add(std::uint8_t(aReplies[k].m_from & 63));
            } else {
                D = 3;
                td.m_nQuickerMateCap = 3;
            }
        }
        // By the man now on the reply's square.
        const std::uint8_t ucNow = reply.m_board[zTo];
        const bool bGuardedFigures = (node.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
        if (ucNow == BLACK_PAWN || ucNow == BLACK_PAWN_MARKED) {
            ++record.m_ucSurvivorPawnMoves;
            // A pawn stepping off a square a guarded figure covers opens that figure's line.
            if (bGuardedFigures && DoesDLFUFigureAttackSquare(node, aReplies[k].m_from & 63))
                ++record.m_ucSurvivorPawnUnblocks;
        } else if (ucNow == BLACK_KING) {
            ++record.m_ucSurvivorKingMoves;
            if (IsEdgeSquare(zTo) && !IsCornerSquare(aReplies[k].m_from)) ++record.m_ucSurvivorKingToEdge;
        } else {
            if ((node.Heur & SH_SWEEPINGWHITEROOK) && zTo < 8 && PieceKind(ucReplyMover) != FIG_PAWN) {
                const int nRook = FirstRankRookSeeing(reply, zTo);
                if (nRook >= 0) {
                    std::uint8_t ucEntry = 0;
                    bool bCount = !FindBlackAttackerWithSquareEmptied(reply, FileOf(zTo), RankOf(zTo), &ucEntry, nRook);
                    if (bCount && KingDistance(zTo, reply.BlackKingSquare()) == 1)
                        bCount = IsAttackedByWhiteWithSquareEmptied(reply, FileOf(zTo), RankOf(zTo), nRook);
                    if (bCount) ++record.m_ucSurvivorsOnRookRank;
                }
            }
            const bool bWonMaterial = ucReplyTaken != EMPTY && PieceValueTable[PieceKind(ucReplyTaken)] > 1;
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
        // A guarded figure that leaves its square for one White cannot take on.
        if (bGuardedFigures) {
            const std::uint8_t ucIndex = FindDLFUSquareIndex(child, aReplies[k].m_from & 63);
            if (ucIndex < 8) {
                const int h = td.m_DLFU.m_aucSquares[ucIndex];
                const bool bLeaves = h < 64 && (td.m_DLFU.m_bEff ? KingDistance(zTo, h) > 1 : zTo != h);
                if (bLeaves && !CanWhiteCaptureOn(reply, FileOf(zTo), RankOf(zTo))) ++record.m_ucDLFUEscapes;
            }
        }
        // A checking queen caught by a defended minor piece that came into play.
        if (bWatchQueenCheck && !record.m_bCheckingQueenTrapped && IsQueenCheckTrapped(child, reply, zTo))
            record.m_bCheckingQueenTrapped = 1;
        // A checking reply.
        if (reply.IsWhiteInCheck()) {
            record.m_bSurvivorChecks = 1;
            if (ucNow != BLACK_PAWN && ucNow != BLACK_PAWN_MARKED) {
                record.m_bSurvivorChecksNotByPawn = 1;
                if (bWatchCheckingReplies && !record.m_bCheckerSafe)
                    record.m_bCheckerSafe = !IsQuietMoveEnPrise(reply);
            }
        }
        // A White officer taken.
        if (IsOfficer(ucReplyTaken) && IsWhiteMan(ucReplyTaken)) ++record.m_ucOfficerCaptures;
        // The caller's promoting pawn.
        const int nPawn = record.m_ucCallerPawnSquare;
        if (nPawn < 64 && nPawn != nFrom) {
            if (zTo == nPawn) {
                record.m_bCallerPawnTaken = 1;
            } else if (!record.m_bCallerPawnStopped && ucNow == BLACK_KING && nPawn + 8 < 64 &&
                       (zTo == nPawn + 8 || KingDistance(zTo, nPawn) == 1) &&
                       !IsAttackedByWhite(reply, FileOf(zTo), RankOf(zTo))) {
                if (RankOf(nPawn) < 6 || !PawnCanPromote(reply, nPawn, true)) record.m_bCallerPawnStopped = 1;
            }
        }
    }

    std::uint16_t uResult = std::uint16_t(S);
    bool bSingleOfficerCapture = false;
    if (S == 1) {
        // One survivor that took a White officer: material lost.
        const TMove& z = aReplies[aSurvivors[0]];
        const std::uint8_t ucZTaken = child.m_board[z.m_to];
        if (!z.IsPass() && ucZTaken != EMPTY && PieceKind(ucZTaken) != FIG_PAWN) {
            bSingleOfficerCapture = true;
            if (cand.PromotionKind() == 0 || !IsSquareAttackedByWhitePawn(child, FileOf(z.m_to), RankOf(z.m_to))) {
                if (IsInnerSquare(z.m_to) || child.m_board[z.m_from] != BLACK_KING ||
                    KingStepAbandonValue(child, FileOf(z.m_to), RankOf(z.m_to)) == 0)
                    record.m_bMaterialLoss = 1;
            }
        }
        // The single survivor's guard-list mark, and the forced lines after it.
        if (!bCaptured) {
            TChessboard& reply = PrepareChild(child);
            TMove m = z;
            const std::int8_t v = MakeBlackMove(reply, m, 0);
            record.m_ucSingleSurvivorDLFU =
                v == MAKE_HOPELESS ? 1 : v != MAKE_REFUSED && DoesSurvivorFreeDLFUFigure(reply) ? 1 : 0;
        }
        if (bCollectForcedLines) {
            TChessboard& reply = PrepareChild(child);
            TMove m = z;
            if (MakeBlackMove(reply, m, 0) != MAKE_REFUSED) {
                if (!record.m_pForcedLines) record.m_pForcedLines = std::make_unique<TForcedLineBoards>();
                CollectForcedLines(reply, *record.m_pForcedLines, bShallow);
            }
        }
    } else if (S == 2) {
        // Two survivors.
        if (bShallow) {
            record.ResetForRetry();
            constexpr TTrialKind eRetry = RetryKind(eKind);
            if constexpr (eKind == TTrialKind::SinglePosition)
                return WhiteMoveTrial<eRetry>(node, record, false, bCountUnpinnedPieces, false, false);
            else
                return WhiteMoveTrial<eRetry>(node, record, false, bCountUnpinnedPieces,
                                              IsEntry(eKind) ? false : bCollectForcedLines, bWatchCheckingReplies);
        }
        if ((node.m_usNodeFlags & 0x4) && !(node.m_shPositionTraits & 0x2) && CountMenOnBoard(node) > 11) {
            int nAround = 0;
            {
                const int nKing = child.BlackKingSquare();
                child.m_board[nKing] = EMPTY;
                nAround = CountBlackMenAroundKing(child);
                child.m_board[nKing] = BLACK_KING;
            }
            if (nAround > 1) {
                auto TakesOfficer = [&](int i) {
                    const std::uint8_t c = child.m_board[aReplies[aSurvivors[i]].m_to];
                    return IsWhiteMan(c) && IsOfficer(c);
                };
                const bool bAnyOfficer = TakesOfficer(0) || TakesOfficer(1);
                if (!bAnyOfficer) {
                    // The Black king shuffling between two squares: marked when White, after the
                    // better of the two steps, mates by a chain of checks each of which leaves
                    // Black one defence, the other square not counted as one.
                    const TMove z0 = aReplies[aSurvivors[0]], z1 = aReplies[aSurvivors[1]];
                    if (z0.m_from == z1.m_from && child.m_board[z0.m_from] == BLACK_KING &&
                        !(node.Heur & SH_DONTLETFIGUREUNBLOCK)) {
                        const auto fnEvaluate = SpecialHeuristicsHooks().fnEvaluateAfterMoveKeepingDLFU;
                        const int v0 = fnEvaluate ? fnEvaluate(child, z0) : 0;
                        const int v1 = fnEvaluate ? fnEvaluate(child, z1) : 0;
                        if (v0 != 0 || v1 != 0) {
                            const TMove& zBetter = v1 < v0 ? z1 : z0;
                            const TMove& zOther = v1 < v0 ? z0 : z1;
                            TChessboard& reply = PrepareChild(child);
                            TMove m = zBetter;
                            if (MakeBlackMove(reply, m, 0) != MAKE_REFUSED && IsForcedCheckingMate(reply, std::uint8_t(zOther.m_to & 63)))
                                record.m_bKingShuffle = 1;
                        }
                    }
                } else if (CountWhiteOfficers(child) - CountBlockedInWhitePieces(child) -
                               int(IsWhitePieceBlockingSupportedBlackPawn(child)) <= 2) {
                    for (int i = 0; i < 2; ++i) {
                        const TMove z = aReplies[aSurvivors[i]];
                        if (!TakesOfficer(i)) continue;
                        TChessboard& reply = PrepareChild(child);
                        TMove m = z;
                        if (MakeBlackMove(reply, m, 0) == MAKE_REFUSED) continue;
                        const int nBound = R < 30 ? 11 : 15;
                        const int nLevel = std::min(nBound, int(reply.m_nMoves));
                        if (!FindMateLevelSingleThreaded(reply, nLevel, nBound)) continue;
                        // The register's main store takes the mate as proven: it is remembered only
                        // when nothing narrowed Black's play at the node and the board alone
                        // identifies the position.
                        if (node.IsSearchRoot() && pProblem && IsPlainChessNode(node) && IsPlainChessNode(reply) &&
                            BoardIdentifiesPosition(reply))
                            pProblem->RememberMate(reply.m_board, std::uint16_t(nLevel));
                        if (uResult == 2 && IsSameMove(z, record.m_LastSurvivor))
                            record.m_LastSurvivor = aReplies[aSurvivors[1 - i]];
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
            }
        }
    }

    // Mate, and the material-loss mark undone when nothing took the moved man.
    if (record.m_ucLegalReplies == 0 && child.IsBlackInCheck()) record.m_bMates = 1;
    if (record.m_bMaterialLoss && bNoSurvivorTookMover && !bSingleOfficerCapture && WhiteQueenLossValue(child) == 0)
        record.m_bMaterialLoss = 0;
    if (bAllRepliesMated) return 0;

    // Zugzwang: every survivor is a stuck pawn, no Black man can take the moved one safely and a
    // White pass does not mate at once. Black is short of moves when a reply is a king move or a
    // move of a walled-in piece and every pawn move next to the Black king runs into a mate in
    // one; the squares of the stuck pawns (and of the pawns right above them) go with the mark.
    if (D == kFullProbe && !record.m_bMaterialLoss && !child.IsBlackInCheck() &&
        !CanBlackTakeOnSquareSafely(child, FileOf(nTo), RankOf(nTo)) && !PassAndTestMateInOne(child)) {
        TMove aLegal[kMaxMovesPerNode];
        std::copy(aReplies, aReplies + nReplies, aLegal);
        const int nLegal = FilterLegalBlackMoves(child, aLegal, std::uint8_t(nReplies));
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
            for (std::size_t i = 0; i < stuckPawns.Size(); ++i) {
                const int nAbove = stuckPawns.m_squares[i] + 8;
                if (nAbove < 64 && IsBlackPawn(child.m_board[nAbove])) (void)stuckPawns.Add(std::uint8_t(nAbove));
            }
            record.m_ZugzwangPawnSquares = stuckPawns;
        }
    }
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
