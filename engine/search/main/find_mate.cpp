#include "engine/search/main/find_mate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <utility>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "core/tracked_pawn_path.h"
#include "engine/search/node/black_mobile_men.h"
#include "engine/search/node/first_reply_key_square.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/modes/one_colour_mode.h"
#include "engine/search/hooks/move_split_hooks.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/run/progress.h"
#include "engine/search/shortcuts/indicated_route.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/run_poll.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_probe.h"
#include "engine/search/main/white_node_side.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"
#include "registers/temporary/register_item.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

constexpr int kWhiteListSize = kMoveListCapacity;
constexpr int kBlackListSize = kMoveListCapacity;
// The register is used in searches of at least this many plies at the root.
constexpr int kRegisterRootPlies = 9;
// The plies from which the pass without heuristics orders Black's replies by the scorer (the
// plies below which the scorer takes its light form).
constexpr int kPlainPassReplyScorerPlies = 8;
// In a search of at least this many plies the pass without heuristics orders White's lists by
// the scorer from this many plies left on (elsewhere it orders them from nine), and takes checks
// first below. That pass searches every move of a node without a mate whatever the order: on an
// eight-mover without a mate the scorer's trials at nine and eleven plies cost a fifth of the
// run (23 s instead of 26-31 s, 32 threads, alternated), while the long problems with a mate
// kept their times. In shorter searches the scorer at nine plies pays: without it the peer
// set's six-movers searched 4% more nodes.
constexpr int kLongPlainPassWhiteScorerPlies = 13;
// Leaf-near nodes a thread counts before it adds them to the problem's shared counter.
constexpr std::uint32_t kNodeCountBatch = 512;

// The thread's register answers not yet in the problem's count go there: before the thread's
// progress report (the report shows the count) and at the end of the thread's work.
[[gnu::always_inline]] inline void FlushRegisterHits(TSearchStatePlain& td, TChessProblem* pProblem) noexcept {
    if (td.m_nPendingRegisterHits != 0 && pProblem) {
        pProblem->Run().m_nRegisterHits.fetch_add(td.m_nPendingRegisterHits, std::memory_order_relaxed);
        td.m_nPendingRegisterHits = 0;
    }
}

[[nodiscard]] inline bool IsPawnCode(std::uint8_t c) noexcept { return (c & FIG_KIND_MASK) == FIG_PAWN; }

// A register file loaded for the problem claims "no mate" for some positions: the first reply
// of the list after which it claims White has no mate within the plies left is moved to the
// front, so that a refutation the file knows is searched first. Only an order: the reply is
// searched like any other, and a wrong claim costs the time of one reply.
void MoveClaimedRefutationFirst(TChessboard& node, const TAggregatedTemporaryChessboardRegister& reg, TMove* aList,
                                int nCount) {
    for (int k = 0; k < nCount; ++k) {
        if (aList[k].IsPass()) continue;
        TChessboard& probe = PrepareChild(node);
        TMove m = aList[k];
        const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(probe, m, 0));
        if (ucMade == 0 || ucMade == 255 || !BoardIdentifiesPosition(probe)) continue;
        if (!reg.IsClaimedNoMate(probe.m_nMoves, probe.m_board)) continue;
        std::rotate(aList, aList + k, aList + k + 1);
        return;
    }
}

// The move that made node from its parent was a pawn move or a capture (en passant included).
[[nodiscard]] bool IsIrreversible(const TChessboard& node) noexcept {
    const TChessboard* pParent = node.m_pParent;
    if (!pParent) return true;
    const TMove& m = node.m_lastMove;
    if (m.IsPass()) return false;
    return IsPawnCode(pParent->m_board[m.m_from]) || pParent->m_board[m.m_to] != EMPTY;
}

[[nodiscard]] bool IsRepetitionCandidate(const TChessboard& a, const TChessboard& c) noexcept {
    if (std::memcmp(a.m_board, c.m_board, 64) != 0) return false;
    // Boards alone decide unless Black could still castle on one of them.
    return RemainingCastlingRights(a, false) == RemainingCastlingRights(c, false);
}

// The placeholder of the one-colour mode: while a Black bishop is kept off the board, register
// probes and stores see one on the first empty square of its colour, so that keys agree.
class TOneColorPlaceholder {
public:
    explicit TOneColorPlaceholder(TChessboard& node) noexcept : m_node(node) {
        const std::uint8_t ucState = node.OneColorPlayState();
        if (ucState != 1 && ucState != 2) return;
        for (int sq = ucState & 1; sq < 64; sq += 2)
            if (node.m_board[sq] == EMPTY) {
                node.m_board[sq] = BLACK_BISHOP;
                m_nSquare = sq;
                return;
            }
    }
    ~TOneColorPlaceholder() {
        if (m_nSquare >= 0) m_node.m_board[m_nSquare] = EMPTY;
    }
    TOneColorPlaceholder(const TOneColorPlaceholder&) = delete;
    TOneColorPlaceholder& operator=(const TOneColorPlaceholder&) = delete;

private:
    TChessboard& m_node;
    int m_nSquare = -1;
};

// For each pair of squares, what connects them on an empty board: the kinds of man that go from
// one to the other (FIG_KING a step, FIG_KNIGHT a jump, FIG_BISHOP a diagonal, FIG_ROOK a rank
// or file) and the step along the line between them (0 off any line).
struct TSquarePair {
    std::int8_t m_nStep;
    std::uint8_t m_ucKinds;
};
inline constexpr auto g_aSquarePairs = [] {
    std::array<std::array<TSquarePair, 64>, 64> a{};
    for (int f = 0; f < 64; ++f)
        for (int t = 0; t < 64; ++t) {
            if (f == t) continue;
            const int df = FileOf(t) - FileOf(f), dr = RankOf(t) - RankOf(f);
            const int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
            std::uint8_t k = 0;
            if (adf <= 1 && adr <= 1) k |= FIG_KING;
            if (adf * adr == 2) k |= FIG_KNIGHT;
            if (adf == adr) k |= FIG_BISHOP;
            if (df == 0 || dr == 0) k |= FIG_ROOK;
            const int nStep = k & (FIG_BISHOP | FIG_ROOK) ? ((dr > 0) - (dr < 0)) * 8 + ((df > 0) - (df < 0)) : 0;
            a[std::size_t(f)][std::size_t(t)] = {std::int8_t(nStep), k};
        }
    return a;
}();
static_assert(g_aSquarePairs[0][63].m_nStep == 9 && g_aSquarePairs[1][18].m_ucKinds == FIG_KNIGHT);

// The killer reply of a ply is a move of this position: a Black man of a generated kind stands on
// its from-square, the target holds no Black man nor the White king, the geometry (the path of a
// line piece clear) and the promotion fit. Castling is left to the list. The test asks only
// about the squares of the move; an en-passant capture goes to IsMovePseudoLegal.
[[nodiscard]] bool IsKillerReplyPlayable(const TChessboard& node, const TMove& killer) noexcept {
    const unsigned f = killer.m_from, t = killer.m_to;
    if (f == t || f >= 64 || t >= 64) return false;
    const std::uint8_t c = node.m_board[f], x = node.m_board[t];
    if (IsBlackMan(x) || x == WHITE_KING) return false;
    const std::uint8_t ucKind = killer.PromotionKind();
    const TSquarePair pair = g_aSquarePairs[f][t];
    switch (c) {
    case BLACK_KING: return ucKind == 0 && (pair.m_ucKinds & FIG_KING) != 0;
    case BLACK_KNIGHT: return ucKind == 0 && (pair.m_ucKinds & FIG_KNIGHT) != 0;
    case BLACK_BISHOP:
    case BLACK_ROOK:
    case BLACK_QUEEN: {
        if (ucKind != 0 || (pair.m_ucKinds & c & (FIG_BISHOP | FIG_ROOK)) == 0) return false;
        for (unsigned s = f + unsigned(int(pair.m_nStep)); s != t; s += unsigned(int(pair.m_nStep)))
            if (node.m_board[s] != EMPTY) return false;
        return true;
    }
    case BLACK_PAWN: {
        if ((RankOf(int(t)) == 0) != (ucKind != 0)) return false;
        if (ucKind != 0 && ucKind != FIG_QUEEN && ucKind != FIG_ROOK && ucKind != FIG_BISHOP && ucKind != FIG_KNIGHT)
            return false;
        const int fr = RankOf(int(f)), df = FileOf(int(t)) - FileOf(int(f)), dr = RankOf(int(t)) - fr;
        if (fr == 0 || fr == 7 || df > 1 || df < -1) return false;
        if (df == 0) {
            if (dr == -1) return x == EMPTY;
            return dr == -2 && fr == 6 && node.m_board[f - 8] == EMPTY && x == EMPTY;
        }
        if (dr != -1) return false;
        return x != EMPTY || IsMovePseudoLegal(node, &killer);  // a capture, or en passant
    }
    default: return false;
    }
}

// The White move that last mated at a ply is a move of this position: a White man stands on its
// from-square, the target holds no White man and not the Black king, the geometry and the
// promotion fit (castling is left to the list). White's make-move refuses it when it is illegal.
[[nodiscard]] bool IsMateKillerPlayable(const TChessboard& node, const TMove& killer) noexcept {
    if (killer.m_from == killer.m_to || killer.m_from >= 64 || killer.m_to >= 64) return false;
    const std::uint8_t c = node.m_board[killer.m_from];
    const std::uint8_t ucKind = killer.PromotionKind();
    switch (c) {
    case WHITE_KING:
        if (std::abs(FileOf(killer.m_from) - FileOf(killer.m_to)) > 1 || ucKind != 0) return false;
        break;
    case WHITE_PAWN:
        if ((RankOf(killer.m_to) == 7) != (ucKind != 0)) return false;
        if (ucKind != 0 && ucKind != FIG_QUEEN && ucKind != FIG_ROOK && ucKind != FIG_BISHOP && ucKind != FIG_KNIGHT)
            return false;
        break;
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN:
    case WHITE_KNIGHT:
        if (ucKind != 0) return false;
        break;
    default:
        return false;
    }
    const std::uint8_t t = node.m_board[killer.m_to];
    if (IsWhiteMan(t) || t == BLACK_KING) return false;
    return IsMovePseudoLegal(node, &killer);
}

// The move tried before the node's list: the move a mate under heuristics left for the position,
// where the position allows it, else the move that last mated at this ply.
[[gnu::always_inline]] inline TMove MateHintOrKiller(const TChessboard& node, const TSearchStatePlain& td, int nPlies) {
    if (const TMove hint = HeuristicMateHint(node); !hint.IsPass() && IsMateKillerPlayable(node, hint)) return hint;
    return MateKillersOf(td, node)[std::size_t(nPlies)];
}

// The register hash of the board after a Black reply, from the node's own: the mover leaves its
// square, the target holds the mover (or the promoted piece) instead of what stood there. En
// passant and castling move a third man and come out wrong, which costs only a useless hint.
[[nodiscard]] inline std::uint32_t ReplyBoardHash(std::uint32_t uHash, const std::uint8_t* pBoard,
                                                  const TMove& m) noexcept {
    if (m.m_from == m.m_to || m.m_from >= 64 || m.m_to >= 64) return uHash;
    const std::uint32_t uFromWeight = (m.m_from + 1u) * (m.m_from + 1u), uToWeight = (m.m_to + 1u) * (m.m_to + 1u);
    const std::uint32_t uMover = pBoard[m.m_from];
    const std::uint32_t uPlaced = m.PromotionKind() != 0 ? std::uint32_t(FIG_BLACK | m.PromotionKind()) : uMover;
    return uHash - uMover * uFromWeight - std::uint32_t(pBoard[m.m_to]) * uToWeight + uPlaced * uToWeight;
}

[[nodiscard]] bool StoresAllowed(const TChessboard& node) noexcept {
    const TSearchStatePlain& td = ThreadState(node);
    return node.m_nRootMoves >= kRegisterRootPlies && node.m_nMoves >= 3 && !td.m_bNoRegisterStore &&
           !IsStoreBlockedByRunControl(node) && BoardIdentifiesPosition(node);
}

// Both return whether the store was attempted (the register may still decline it for room).
bool StoreMate(TChessboard& node) {
    if (!StoresAllowed(node)) return false;
    const TSearchStatePlain& td = ThreadState(node);
    const int nPlies = node.m_nMoves + (td.m_bQuickerMateLonger ? 2 * td.m_nQuickerMateExtraMoves : 0);
    TOneColorPlaceholder placeholder(node);
    RegisterStoreResult(node, std::uint16_t(nPlies), true);
    return true;
}

bool StoreNoMate(TChessboard& node, bool bDoubtful) {
    if (!StoresAllowed(node)) return false;
    TOneColorPlaceholder placeholder(node);
    if (bDoubtful)
        RegisterStoreDoubtful(node, node.m_nMoves);
    else
        RegisterStoreResult(node, node.m_nMoves, false);
    return true;
}

// The other three kinds a promoted Black man could have become (bishop, rook, queen, knight).
[[nodiscard]] int OtherPromotionKinds(std::uint8_t ucKind, std::uint8_t (&aOut)[3]) noexcept {
    constexpr std::uint8_t aKinds[4] = {FIG_BISHOP, FIG_ROOK, FIG_QUEEN, FIG_KNIGHT};
    int n = 0;
    for (std::uint8_t k : aKinds)
        if (k != ucKind && n < 3) aOut[n++] = k;
    return ucKind == FIG_BISHOP || ucKind == FIG_ROOK || ucKind == FIG_QUEEN || ucKind == FIG_KNIGHT ? n : 0;
}

// White's mate took the man Black had just promoted: the same mate holds for the other kinds of
// that promotion, so they are stored as mates as well.
void StoreMatesForOtherPromotions(TChessboard& node) {
    const TMove& last = node.m_lastMove;
    const std::uint8_t ucKind = last.PromotionKind();
    std::uint8_t aKinds[3];
    const int nKinds = OtherPromotionKinds(ucKind, aKinds);
    const std::uint8_t ucPromoted = node.m_board[last.m_to];
    for (int i = 0; i < nKinds; ++i) {
        node.m_board[last.m_to] = std::uint8_t(FIG_BLACK | aKinds[i]);
        (void)StoreMate(node);
    }
    node.m_board[last.m_to] = ucPromoted;
}

// Orders White's candidates without changing what they prove: the moves that give check first
// (a mate is most often found among them), the others after them in generation order. Refused
// moves are dropped. Whether a move checks is worked out on the board; only the moves that test
// cannot judge are made into the child slot. *pSafeKingSteps: the king's steps the ordering found
// safe, which White's make-move need not test again.
int OrderChecksFirst(TChessboard& node, TMove* pMoves, int nCount, std::uint64_t* pSafeKingSteps) {
    // The quiet moves that capture, then the others (both unwritten: the counts bound every read).
    TMoveBuffer<kWhiteListSize> aQuietBuffer, aQuietCaptureBuffer;
    TMove* const aQuiet = aQuietBuffer;
    TMove* const aQuietCaptures = aQuietCaptureBuffer;
    int nChecks = 0, nQuiet = 0, nQuietCaptures = 0;
    TWhiteMoveChecks checks(node);
    for (int i = 0; i < nCount; ++i) {
        std::int8_t v = checks.Verdict(pMoves[i]);
        if (v == MOVE_NOT_JUDGED) {
            TChessboard& child = PrepareChild(node);
            TMove move = pMoves[i];
            v = !MakeWhiteMove(child, move) ? MOVE_IS_REFUSED
                : child.IsBlackInCheck()    ? MOVE_GIVES_CHECK
                                            : MOVE_GIVES_NO_CHECK;
        }
        if (v == MOVE_IS_REFUSED) continue;
        if (v == MOVE_GIVES_CHECK)
            pMoves[nChecks++] = pMoves[i];
        else if (node.m_board[pMoves[i].m_to] != EMPTY)
            aQuietCaptures[nQuietCaptures++] = pMoves[i];
        else
            aQuiet[nQuiet++] = pMoves[i];
    }
    std::copy(aQuietCaptures, aQuietCaptures + nQuietCaptures, pMoves + nChecks);
    std::copy(aQuiet, aQuiet + nQuiet, pMoves + nChecks + nQuietCaptures);
    *pSafeKingSteps = checks.SafeKingSteps();
    return nChecks + nQuietCaptures + nQuiet;
}


}  // namespace

namespace {

// m_usReversibleMark: bits 0-5 the from-square and 6-11 the to-square of the node's last move,
// bits 12-15 the count plus one (0: no count). A node copied from its parent carries the parent's
// mark until it is stamped; the squares tell the two apart, since a move never starts on the
// square the opponent's last move reached (passes name each its own king's square).
[[nodiscard]] constexpr std::uint16_t MoveTag(const TMove& m) noexcept {
    return std::uint16_t((m.m_from & 63u) | (unsigned(m.m_to & 63u) << 6));
}

// The walk that the count stands for: moves from c up while they are reversible, at most the cap.
[[nodiscard]] int CountReversiblePlies(const TChessboard& c) noexcept {
    int n = 0;
    for (const TChessboard* p = &c; n < kReversiblePliesCap && p->m_pParent && !IsIrreversible(*p); p = p->m_pParent) ++n;
    return n;
}

// The repetition walk itself: every second node from four plies up, through nodes with parents.
const TChessboard* FindRepeatedAncestorFullWalk(const TChessboard& c, int nBound) noexcept {
    const TChessboard* p = &c;
    // The four moves leading from four plies up to c must all be reversible.
    for (int i = 0; i < 4; ++i) {
        if (!p->m_pParent || IsIrreversible(*p)) return nullptr;
        p = p->m_pParent;
    }
    for (;;) {
        if (p->m_nMoves != 0 && p->m_nMoves <= nBound && IsRepetitionCandidate(*p, c)) return p;
        for (int i = 0; i < 2; ++i) {
            if (!p->m_pParent || IsIrreversible(*p)) return nullptr;
            p = p->m_pParent;
        }
    }
}

// FindRepeatedAncestor for a node whose count is nReversible: the nodes 4, 6, ... plies up, as
// far as the count reaches, are the ones the full walk compares.
const TChessboard* FindRepeatedAncestorWithin(const TChessboard& c, int nReversible, int nBound) noexcept {
    if (nReversible < 4) return nullptr;
    if (nReversible >= kReversiblePliesCap) return FindRepeatedAncestorFullWalk(c, nBound);
    // The parent links are still tested: a copy taken out of its line keeps its mark.
    const TChessboard* p = &c;
    for (int i = 0; i < 4; ++i)
        if (!(p = p->m_pParent)) return nullptr;
    for (int d = 4;; d += 2) {
        // Only boards that agree on the square the last move reached can be equal.
        if (p->m_nMoves != 0 && p->m_nMoves <= nBound && p->m_board[c.m_lastMove.m_to & 63] == c.m_board[c.m_lastMove.m_to & 63] &&
            IsRepetitionCandidate(*p, c))
            return p;
        if (d + 2 > nReversible || !p->m_pParent || !(p = p->m_pParent->m_pParent)) return nullptr;
    }
}

inline int ReversiblePliesOf(const TChessboard& c) noexcept {
    const std::uint16_t usMark = c.m_usReversibleMark;
    if ((usMark >> 12) != 0 && (usMark & 0x0FFF) == MoveTag(c.m_lastMove)) [[likely]]
        return (usMark >> 12) - 1;
    return CountReversiblePlies(c);
}

inline int MarkReversiblePliesOf(TChessboard& child) noexcept {
    int n = 0;
    if (child.m_pParent && !IsIrreversible(child)) n = std::min(ReversiblePliesOf(*child.m_pParent) + 1, kReversiblePliesCap);
    child.m_usReversibleMark = std::uint16_t(MoveTag(child.m_lastMove) | ((n + 1) << 12));
    return n;
}

}  // namespace

int ReversiblePlies(const TChessboard& c) noexcept { return ReversiblePliesOf(c); }

int MarkReversiblePlies(TChessboard& child) noexcept { return MarkReversiblePliesOf(child); }

// Walks up from c in steps of two plies while the moves between stay reversible and returns the
// first earlier node with the same board (same side to move), plies non-zero and at most the
// bound; null when there is none. The first comparison is four plies up.
const TChessboard* FindRepeatedAncestor(const TChessboard& c, int nBound) noexcept {
    return FindRepeatedAncestorWithin(c, ReversiblePliesOf(c), nBound);
}

void FlushNodeCount(TChessboard& node) noexcept {
    if (!node.m_pSearchData) return;
    TSearchStatePlain& td = ThreadState(node);
    if (td.m_nPendingNodeCount != 0 && node.m_pProblem)
        node.m_pProblem->Run().m_nNodeCounter.fetch_add(td.m_nPendingNodeCount, std::memory_order_relaxed);
    td.m_nPendingNodeCount = 0;
    FlushRegisterHits(td, node.m_pProblem);
}

// Best-defence mode: a register answer for a White node counts only when the analysis recorded
// the board under the node's heuristic key; its recorded work is added to both counters.
bool LookUpAnalysedPositionAndCount(TChessProblem& problem, const TChessboard& node) {
    const std::optional<std::uint64_t> onWork = problem.FindAnalysedPosition(node.m_board, node.Heur, node.HeurParams);
    if (!onWork) return false;
    problem.Run().m_nNodeCounter.fetch_add(*onWork, std::memory_order_relaxed);
    problem.Run().m_nAnalysisCounter.fetch_add(*onWork, std::memory_order_relaxed);
    if (node.m_pSearchData) {
        ThreadState(node).m_nOwnNodeCount += *onWork;
        ThreadState(node).m_nOwnAnalysisCount += *onWork;
    }
    return true;
}

unsigned RemainingCastlingRights(const TChessboard& node, bool bWhite) noexcept {
    const int nKingSq = bWhite ? 4 : 60;
    const std::uint8_t ucKing = bWhite ? WHITE_KING : BLACK_KING;
    const std::uint8_t ucRook = bWhite ? WHITE_ROOK : BLACK_ROOK;
    if (node.m_board[nKingSq] != ucKing) return 0;
    const TChessboard* pRoot = node.RootNode();
    if (pRoot->m_board[nKingSq] != ucKing) return 0;
    unsigned nRights = 0;
    const int aRookSq[2] = {nKingSq - 4, nKingSq + 3};  // queen side (bit 1), king side (bit 0)
    for (int side = 0; side < 2; ++side) {
        const int nRookSq = aRookSq[side];
        if (node.m_board[nRookSq] != ucRook || pRoot->m_board[nRookSq] != ucRook) continue;
        bool bTouched = false;
        for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent)
            if (p->m_lastMove.m_to == nKingSq || p->m_lastMove.m_to == nRookSq) {
                bTouched = true;
                break;
            }
        if (!bTouched) nRights |= side == 0 ? 2u : 1u;
    }
    return nRights;
}

bool IsEnPassantCaptureOpen(const TChessboard& node) noexcept {
    if (!node.m_pParent) return false;
    const TMove& m = node.m_lastMove;
    if (m.IsPass()) return false;
    if (node.WhiteToMove()) {
        // Black's last move was a two-square pawn step to the fifth rank with a White pawn beside
        // it (and White not in check by another man).
        if (node.m_board[m.m_to] == BLACK_PAWN && int(m.m_from) - int(m.m_to) == 16 && RankOf(m.m_to) == 4 &&
            (!node.IsWhiteInCheck() || node.m_cWhiteKingCheck == m.m_to)) {
            const int f = FileOf(m.m_to);
            return (f > 0 && node.m_board[m.m_to - 1] == WHITE_PAWN) || (f < 7 && node.m_board[m.m_to + 1] == WHITE_PAWN);
        }
        return false;
    }
    // The same for Black to move after White's two-square step to the fourth rank.
    if (node.m_board[m.m_to] == WHITE_PAWN && int(m.m_to) - int(m.m_from) == 16 && RankOf(m.m_to) == 3 &&
        (!node.IsBlackInCheck() || node.m_cBlackKingCheck == m.m_to)) {
        const int f = FileOf(m.m_to);
        return (f > 0 && node.m_board[m.m_to - 1] == BLACK_PAWN) || (f < 7 && node.m_board[m.m_to + 1] == BLACK_PAWN);
    }
    return false;
}

bool BoardIdentifiesPosition(const TChessboard& node) noexcept {
    if (IsEnPassantCaptureOpen(node)) return false;
    for (int side = 0; side < 2; ++side) {
        const bool bWhite = side == 0;
        const int nKingSq = bWhite ? 4 : 60;
        if (node.m_board[nKingSq] != (bWhite ? WHITE_KING : BLACK_KING)) continue;
        const std::uint8_t ucRook = bWhite ? WHITE_ROOK : BLACK_ROOK;
        const unsigned nShown = (node.m_board[nKingSq - 4] == ucRook ? 2u : 0u) + (node.m_board[nKingSq + 3] == ucRook ? 1u : 0u);
        if (RemainingCastlingRights(node, bWhite) != nShown) return false;
    }
    return true;
}

bool HasNoCastlingOrEnPassantRights(const TChessboard& node) noexcept {
    return node.OneColorPlayState() == 0 && !IsEnPassantCaptureOpen(node) && RemainingCastlingRights(node, true) == 0 &&
           RemainingCastlingRights(node, false) == 0;
}

bool LookForQuickerMate1(TChessboard& node) { return IsWhiteMateInOne(node); }

bool FindMateInOneMove(TChessboard& node) {
    TMove aChecks[kMoveListCapacity + 8];
    const int nCount = GenerateWhiteCheckingMoves(node, aChecks);
    for (int i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove move = aChecks[i];
        if (!MakeWhiteMove(child, move) || !child.IsBlackInCheck() || CanBlackDefendCheck(child)) continue;
        ThreadState(node).m_RecordedMatingMove = move;
        return true;
    }
    return false;
}

namespace {

// The king-on-the-edge retries apply at most nine plies below the root, in the pass under
// heuristics, while the Black king stands on the edge and the strict form is not on already.
[[nodiscard]] bool IsKingOnEdgeRetryNode(const TChessboard& node) noexcept {
    return node.m_nRootMoves - node.m_nMoves <= 9 && node.m_ucSearchType < 2 && (node.m_usNodeFlags & 0x18) == 0 &&
           !((node.Heur & SH_KEEPKINGONTHEEDGE) && ThreadState(node).m_bStrictKingOnEdge);
}

// Under the sea snake: White's last move took a Black pawn, no Black pawn is left on that file
// from the capture square up, and a tracked White pawn near it now runs freely to the last rank.
// The pattern the heuristic narrows White's moves for is gone below such a node.
[[nodiscard]] bool IsSeaSnakeEndedByPawnCapture(const TChessboard& node) noexcept {
    const TChessboard* const pParent = node.m_pParent;
    if (!pParent || !pParent->m_pParent || node.IsWhiteInCheck()) return false;
    const TMove& m = pParent->m_lastMove;
    if (m.IsPass() || (pParent->m_pParent->m_board[m.m_to] & ~FIG_MARKED) != BLACK_PAWN) return false;
    for (int sq = m.m_to; RankOf(sq) <= 6; sq += 8)
        if ((node.m_board[sq] & ~FIG_MARKED) == BLACK_PAWN) return false;
    return IsTrackedPawnPathFree(node, ThreadState(node).m_SeaSnakeStopPawns, m.m_to);
}

[[nodiscard]] bool IsBestDefenceMode(const TChessProblem* pProblem) noexcept {
    return pProblem && pProblem->m_bDefenceRun != 0;
}

// The node's own result line in the moves log (log instances only); returns the result.
template <bool bLogMoves>
TSearchResult LoggedResult(const TChessboard& node, TSearchResult r) {
    if constexpr (bLogMoves) LogResult(node, r);
    return r;
}

// A split a node opened: closed on every way out of the node; leaving early stops its helpers.
struct TSplitGuard {
    const TMoveSplitHooks& m_hooks;
    TMoveSplit* m_pSplit = nullptr;
    ~TSplitGuard() {
        if (!m_pSplit) return;
        TMoveSplitFold ignored;
        m_hooks.fnClose(*m_pSplit, true, ignored);
    }
};

}  // namespace

// FindMate of a White node with one ply left, in the plain instance without heuristics the
// leaf calls for, inlined into the Black node: the node is counted as FindMate counts it and
// answered by the mate-in-one test. Only where FindMate would do the same: no single-queen mode,
// no quicker-mate probe (it may ask the register at one ply) and no tables.
[[nodiscard]] inline bool IsPlainLeaf(const TChessboard& node, const TSearchStatePlain& td) noexcept {
    return node.m_nMoves == 1 && !(node.Heur & SH_SINGLEQUEENMATE) && td.m_nQuickerMateNesting == 0;
}

[[nodiscard]] inline TSearchResult FindMateAtLeaf(TChessboard& node, TSearchStatePlain& td) {
    td.m_ashRepetitionPly[1] = 0;
    if (TChessProblem* const pProblem = node.m_pProblem) {
        ++td.m_nOwnNodeCount;
        if (++td.m_nPendingNodeCount >= kNodeCountBatch) {
            pProblem->Run().m_nNodeCounter.fetch_add(td.m_nPendingNodeCount, std::memory_order_relaxed);
            td.m_nPendingNodeCount = 0;
        }
    }
    return IsWhiteMateInOne(node) ? RESULT_MATE : RESULT_NO_MATE;
}

// ---------------------------------------------------------------------------------------------
// FindMate: White to move.

namespace {

// The light ordering (below the best-defence root) counts the work of the analysis: each board
// it stores is recorded with the counter as it stood at the node's entry. A no-op elsewhere.
template <bool bLight>
[[gnu::always_inline]] inline void RecordAnalysed(const TChessboard& node, TChessProblem* pProblem,
                                                  [[maybe_unused]] std::uint64_t nCounterAtEntry,
                                                  [[maybe_unused]] bool bAttempted,
                                                  [[maybe_unused]] std::uint32_t uHeur,
                                                  [[maybe_unused]] std::uint32_t uParams) {
    if constexpr (bLight) {
        if (bAttempted && pProblem) pProblem->StoreAnalysedPosition(node.m_board, uHeur, uParams, nCounterAtEntry);
    }
}

// While only White's queen can move, its own search drives the Black king to a mating square.
// Its mates are real mates; its "no mate" holds under the heuristic only (the pass without
// heuristics searches again, and the root re-proves every key).
template <bool bLogMoves, bool bLight, bool bRecordMatingMove>
[[gnu::always_inline]] inline bool AnswerInSingleQueenMode(TChessboard& node, std::uint8_t ucHandOverMode,
                                                           TSearchResult& rOut) {
    if constexpr (!bRecordMatingMove && !bLogMoves && !bLight) {
        if ((node.Heur & SH_SINGLEQUEENMATE) && ucHandOverMode == 0 && SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode) {
            rOut = SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode(node);
            return true;
        }
    }
    return false;
}

// Precalculated tables (off unless enabled): a verified table's value is a proof for the
// whole position. Not for the recording, logging and best-defence instances, not in quicker-
// mate probes (they ask for a range of lengths) and not at the root (its keys are wanted).
template <bool bLogMoves, bool bLight, bool bRecordMatingMove>
[[gnu::always_inline]] inline bool AnswerFromTables(TChessboard& node, const TSearchStatePlain& td, int nPlies,
                                                    TSearchResult& rOut) {
    if constexpr (!bRecordMatingMove && !bLogMoves && !bLight) {
        if (node.m_pParent && !node.IsSearchRoot() && !td.m_nQuickerMateNesting && TableProbesEnabled(node)) {
            const int nVerdict = ProbeTablesForWhite(node, nPlies);
            if (nVerdict >= 0) {
                rOut = nVerdict ? RESULT_MATE : RESULT_NO_MATE;
                return true;
            }
        }
    }
    return false;
}

// A pass under special heuristics builds on the mates it proved itself: a board its search
// found mated under the same heuristics is mated in the pass again, as a transposition. (Its
// keys are proved again without heuristics; the pass without them, the quick pass and the best
// defence read only what holds in plain chess.) Without them the pass searched each such board
// again wherever a line came back to it: a rook against the bare king, mate in eleven, took a
// hundred times the nodes of the plain search.
[[nodiscard]] inline bool BuildsOnHeuristicMates(const TChessboard& node) noexcept {
    return node.Heur != 0 && node.m_ucSearchType == 1 && !IsBestDefenceMode(node.m_pProblem);
}

// The temporary register's answer for the node, when it gives one the node may take. The
// recording search does not take a mate from it: it must learn the mating move.
template <bool bLogMoves, bool bLight, bool bRecordMatingMove>
[[gnu::always_inline]] inline bool AnswerFromRegister(TChessboard& node, TSearchStatePlain& td, TChessProblem* pProblem,
                                                      int nPlies, bool bUseTempRegister, TSearchResult& rOut) {
    if (!bRecordMatingMove && bUseTempRegister && node.m_nRootMoves >= kRegisterRootPlies &&
        (nPlies >= 3 || (td.m_nQuickerMateNesting && td.m_nQuickerMateExtraMoves)) && BoardIdentifiesPosition(node)) {
        std::uint8_t r;
        {
            TOneColorPlaceholder placeholder(node);
            if (td.m_nQuickerMateNesting && td.m_nQuickerMateExtraMoves)
                r = RegisterFindResultInRange(node, std::uint16_t(nPlies),
                                              std::uint16_t(nPlies + 2 * td.m_nQuickerMateExtraMoves));
            else if (!bLight && BuildsOnHeuristicMates(node))
                r = RegisterFindResultUnderHeuristics(node, std::uint16_t(nPlies));
            else
                r = RegisterFindResult(node, std::uint16_t(nPlies));
        }
        if (r == kRegisterHeuristicMate) r = RESULT_MATE;
        const std::int8_t sr = std::int8_t(r);
        if (sr <= -2) {
            // unknown: search
        } else if (sr == -1 && node.m_ucSearchType >= 2) {
            // a doubtful answer is no verdict in the pass without heuristics
        } else if (bLight && IsBestDefenceMode(pProblem) && !td.m_nQuickerMateNesting &&
                   !LookUpAnalysedPositionAndCount(*pProblem, node)) {
            // best-defence mode: an answer without its analysed-position record is searched again
        } else if (r == 2) {
            td.m_bQuickerMateLonger = 1;
            ++td.m_nPendingRegisterHits;
            if constexpr (bLogMoves) td.m_nDoubtfulReason = -1;
            rOut = LoggedResult<bLogMoves>(node, RESULT_MATE);
            return true;
        } else {
            ++td.m_nPendingRegisterHits;
            if constexpr (bLogMoves) td.m_nDoubtfulReason = r != 0 ? -1 : 0;
            rOut = LoggedResult<bLogMoves>(node, r);
            return true;
        }
    }
    return false;
}

// Nodes of three plies or fewer are counted here, in batches of the thread's; the light
// ordering reads the shared counters to weigh its proofs, so it counts them at once.
template <bool bLight>
[[gnu::always_inline]] inline void CountShallowNode(TSearchStatePlain& td, TChessProblem* pProblem, int nPlies) {
    if (nPlies <= 3 && pProblem) {
        ++td.m_nOwnNodeCount;
        if constexpr (bLight) {
            pProblem->Run().m_nNodeCounter.fetch_add(1, std::memory_order_relaxed);
            pProblem->Run().m_nAnalysisCounter.fetch_add(1, std::memory_order_relaxed);
            ++td.m_nOwnAnalysisCount;
        } else if (++td.m_nPendingNodeCount >= kNodeCountBatch) {
            pProblem->Run().m_nNodeCounter.fetch_add(td.m_nPendingNodeCount, std::memory_order_relaxed);
            td.m_nPendingNodeCount = 0;
        }
    }
}

// Early in a long search, a Black king just driven to the edge by a lone bishop's side is tried
// once held there: a mate so found is a mate (true); otherwise the node is searched as it stands.
template <bool bLogMoves, bool bLight, bool bRecordMatingMove>
[[gnu::always_inline]] inline bool AnswerWithKingKeptOnEdge(TChessboard& node, int nPlies, TSearchResult& rOut) {
    if constexpr (!bRecordMatingMove && !bLight) {
        if (nPlies >= 17 && IsKingOnEdgeRetryNode(node) && ShouldTryKingKeptOnEdge(node)) {
            const TSearchResult r = FindMateWithKingKeptOnEdge(node);
            if (r > 0) {
                rOut = LoggedResult<bLogMoves>(node, r);
                return true;
            }
        }
    }
    return false;
}

// The progress line, every 16 plies from the ninth.
[[gnu::always_inline]] inline void ReportProgress(TChessboard& node, TSearchStatePlain& td, int nPlies) {
    if (nPlies % 16 == 9 && (nPlies == 9 || node.m_nRootMoves - nPlies >= 9)) {
        FlushRegisterHits(td, node.m_pProblem);
        if (const TProgressLineCallback fn = ProgressLineCallback.load(std::memory_order_acquire)) fn(&node, nullptr);
        td.m_nLastProgressTick = platform::GetTickCount64();
    }
}

// One-colour shortcut: White's knights stand still in the mode and are not where they work; the
// node is a mate when it is one wherever Black's bishop stands.
template <bool bLight, bool bRecordMatingMove>
[[gnu::always_inline]] inline bool MatesWhereverTheBishopStands(TChessboard& node) {
    if constexpr (!bRecordMatingMove && !bLight) {
        const std::uint8_t ucMode = node.OneColorPlayState();
        if ((ucMode == 1 || ucMode == 2) && node.m_nWhiteKnights > 0) {
            const TOneColourAdmissionHooks admission = GetOneColourAdmissionHooks();
            if (admission.fnAreWhiteKnightsNearBlackKing && !admission.fnAreWhiteKnightsNearBlackKing(node) &&
                MatesForEveryBishopSquare(node))
                return true;
        }
    }
    return false;
}

// White's move repeats an earlier position of the line: booked as a repetition (true), the
// move then counts as searched. Under heuristics every repetition is booked; the pass without
// them books only those its depth cannot settle otherwise.
template <bool bLogMoves>
[[gnu::always_inline]] inline bool BookRepetition(TChessboard& child, TSearchStatePlain& td, int nPlies, bool bPlainPass,
                                                  int nRepetitionBound, int& nRepetitions) {
    const int nReversible = MarkReversiblePliesOf(child);
    if (const TChessboard* pA =
            nReversible < 4 || td.m_bNoRepetitionBooking ? nullptr
                                                         : FindRepeatedAncestorWithin(child, nReversible, nRepetitionBound)) {
        bool bBook = false;
        if (!bPlainPass) {
            bBook = true;
        } else if (nPlies > 15) {
            bBook = true;
        } else if (nPlies == 15 && !td.m_nQuickerMateNesting &&
                   pA == child.m_pParent->m_pParent->m_pParent->m_pParent) {
            bBook = true;
        } else if (nPlies >= 15) {
            bBook = FindRepeatedAncestor(*pA, nRepetitionBound) != nullptr;
        }
        if (bBook) {
            std::uint16_t& rep = td.m_ashRepetitionPly[std::size_t(nPlies)];
            rep = std::max<std::uint16_t>(rep, pA->m_nMoves);
            ++nRepetitions;
            if constexpr (bLogMoves) LogResult(child, RESULT_REPETITION);
            return true;
        }
    }
    return false;
}

// The candidate listed mates: the proof is stored (with the other kinds of a promotion the mate
// took), the move becomes the ply's mate killer, and the recording search keeps it. The light
// ordering takes the work of the candidates tried before this one off again: it is not part of
// the proof.
template <bool bLogMoves, bool bLight, bool bRecordMatingMove>
[[gnu::always_inline]] inline void RecordWhiteMate(TChessboard& node, [[maybe_unused]] TChessboard& child,
                                                   TSearchStatePlain& td, TChessProblem* pProblem, int nPlies,
                                                   const TMove& listed, const TMove& move,
                                                   [[maybe_unused]] std::uint64_t nCounterAtMoveStart,
                                                   [[maybe_unused]] std::uint64_t nCounterAtNodeEntry,
                                                   std::uint64_t nCounterAtEntry) {
    if constexpr (bLight) {
        if (pProblem) {
            pProblem->Run().m_nAnalysisCounter.fetch_sub(nCounterAtMoveStart - nCounterAtNodeEntry);
            td.m_nOwnAnalysisCount -= nCounterAtMoveStart - nCounterAtNodeEntry;
        }
    }
    if constexpr (bLogMoves) LogResult(child, RESULT_MATE);
    if (node.m_pParent && node.m_lastMove.PromotionKind() != 0 && !node.m_lastMove.IsPass()) {
        td.m_bMateTookPromotedMan = move.m_to == node.m_lastMove.m_to ? 1 : 0;
        if (td.m_bMateTookPromotedMan) StoreMatesForOtherPromotions(node);
    }
    MateKillersOf(td, node)[std::size_t(nPlies)] = listed;
    RememberHeuristicMate(node, listed);
    if (node.Heur & SH_ZUGZWANGTRIANGLES) td.m_MatingMove = move;
    RecordAnalysed<bLight>(node, pProblem, nCounterAtEntry, StoreMate(node), 0, 0);
    // The move as make-move left it: its fourth byte is 1 after an en-passant capture.
    if constexpr (bRecordMatingMove) td.m_RecordedMatingMove = move;
}

// A list handed over by the caller: a level node's moves (modes 1 and 2), or from mode 3 a list
// shared with other threads, each of whose moves is claimed with TakeNext so that every move of
// it is searched by exactly one of them. The mode is spent once its list is taken.
[[gnu::always_inline]] inline bool TakeHandedOverMoves(TSearchStatePlain& td, std::uint8_t ucHandOverMode, TMove* pMoves,
                                                       int& nCount, int& nFirst, TSharedMoveList*& pShared) {
    if (ucHandOverMode >= 1 && ucHandOverMode <= 2 && td.m_pHandOverMoves) {
        nCount = std::min<int>(td.m_ucHandOverMoveCount, kWhiteListSize);
        std::copy(td.m_pHandOverMoves, td.m_pHandOverMoves + nCount, pMoves);
        td.m_ucMoveHandOverMode = 0;
        return true;
    }
    if (ucHandOverMode >= 3 && td.m_pSharedMoveList) {
        TSharedMoveList& shared = *td.m_pSharedMoveList;
        nCount = shared.m_nCount;
        std::copy(shared.m_aMoves.begin(), shared.m_aMoves.begin() + nCount, pMoves);
        nFirst = shared.TakeNext();
        pShared = &shared;
        td.m_ucMoveHandOverMode = 0;
        return true;
    }
    return false;
}

// A node whose sea-snake pattern a pawn capture ended drops the heuristic for good and takes
// the ordinary list (false: the heuristic stays).
[[gnu::always_inline]] inline bool ReleaseSeaSnakeAfterPawnCapture(TChessboard& node) {
    if (!IsSeaSnakeEndedByPawnCapture(node)) return false;
    node.Heur &= ~SH_SEASNAKE;
    node.HeurParams = ComputeHeurParams(node);
    return true;
}

// Under SH_ZUGZWANG a node with no move towards a position to return to: near the end
// (13 plies or fewer) the heuristic is dropped for good and the ordinary list taken (true);
// farther up the empty list stands (false).
[[gnu::always_inline]] inline bool ReleaseZugzwangWithoutReturnMoves(TChessboard& node, int nPlies) {
    if (nPlies > 13) return false;
    node.Heur &= ~SH_ZUGZWANG;
    node.HeurParams = ComputeHeurParams(node);
    return true;
}

// The list a special heuristic narrows White's moves to (true), chosen by the heuristics as the
// node came in (uListHeur: a dropped sea snake takes the ordinary list, not the next
// heuristic's); false: the ordinary list.
[[gnu::always_inline]] inline bool ListHeuristicCandidates(TChessboard& node, int nPlies, std::uint32_t uListHeur,
                                                           TMove* pMoves, int& nCount, int& nDoubtful) {
    if ((node.Heur & SH_ZUGZWANGTRIANGLES) && SpecialHeuristicsHooks().fnZugzwangTriangleMoves &&
        (nCount = SpecialHeuristicsHooks().fnZugzwangTriangleMoves(node, pMoves)) > 0) {
        // The queen's triangle: only its moves, the sound ones first. White is narrowed, Black
        // never (the Black node drops the bit once a reply leaves the pattern).
        return true;
    }
    if ((node.Heur & SH_SEASNAKE) && !(node.Heur & SH_ZUGZWANGTRIANGLES) &&
        SpecialHeuristicsHooks().fnGenerateWhiteCandidates && !ReleaseSeaSnakeAfterPawnCapture(node)) {
        // The sea snake's candidates, searched in its order. A mate it claims is searched all the
        // same, so the move that mates is found and recorded by the search itself.
        std::uint8_t bMate = 0;
        nCount = std::min(SpecialHeuristicsHooks().fnGenerateWhiteCandidates(node, pMoves, bMate), kWhiteListSize);
        return true;
    }
    if ((uListHeur & (SH_ZUGZWANG | SH_SEASNAKE | SH_ZUGZWANGTRIANGLES)) == SH_ZUGZWANG &&
        !ReleaseZugzwangWithoutReturnMoves(node, nPlies)) {
        // The zugzwang to return to: only White's moves towards the positions it names. Far from
        // the end a node without such a move is given up under the heuristic (the narrowed list
        // makes its "no mate" doubtful); near the end the heuristic is dropped and every move
        // searched.
        nCount = ListMovesTowardIndicatedPositions(node, pMoves);
        ++nDoubtful;
        return true;
    }
    if ((uListHeur & (SH_ZUGZWANG | SH_SEASNAKE | SH_ZUGZWANGTRIANGLES)) == 0 && (node.Heur & SH_KEYWHITEFIGURE) &&
        nPlies > 7 && SpecialHeuristicsHooks().fnKeyFigureCheckingMoves) {
        // The key figure still pins its screen: only the checks that leave Black nothing but the
        // step back (the narrowed list makes the node's "no mate" doubtful). Once the figure is
        // gone the ordinary list serves.
        const int n = SpecialHeuristicsHooks().fnKeyFigureCheckingMoves(node, pMoves);
        if (n >= 0) {
            nCount = std::min(n, kWhiteListSize);
            ++nDoubtful;
            return true;
        }
    }
    return false;
}

// Takes a move out of a list, the others keeping their order.
[[gnu::always_inline]] inline void DropListedMove(TMove* pMoves, int& nCount, const TMove& m) {
    for (int k = 0; k < nCount; ++k)
        if (IsSameMove(pMoves[k], m)) {
            std::copy(pMoves + k + 1, pMoves + nCount, pMoves + k);
            --nCount;
            break;
        }
}

// The ordinary list: every legal move but the mate killer searched already, ordered by the
// scorer of White's moves at the greater depths, else those that give check first (the king's
// steps that ordering found safe go to uSafeKingSteps); the queen's triangle moves lead.
[[gnu::always_inline]] inline int ListOrdinaryCandidates(TChessboard& node, int nPlies, TMove* pMoves, const TMove& killer,
                                                         bool bKillerTried, std::uint64_t& uSafeKingSteps) {
    int nCount = GenerateAllWhiteMoves(node, pMoves);
    if (bKillerTried) DropListedMove(pMoves, nCount, killer);
    const TWhiteMoveScorer fnScore = WhiteMoveScorerInUse();
    const bool bScoredDepth = node.m_ucSearchType == 2 && node.m_nRootMoves >= kLongPlainPassWhiteScorerPlies
                                  ? nPlies >= kLongPlainPassWhiteScorerPlies
                                  : nPlies >= 9 || (nPlies == 7 && node.m_nWhiteQueens >= 3);
    if (fnScore && bScoredDepth) {
        // The scorer only orders; it proves nothing, so its mate count is not acted on.
        int nMateFound = 0;
        std::uint8_t ucProved = 0;
        nCount = fnScore(node, nCount, pMoves, &nMateFound, &ucProved, false, nullptr);
    } else {
        nCount = OrderChecksFirst(node, pMoves, nCount, &uSafeKingSteps);
    }
    MoveZugzwangTriangleMovesToFront(node, pMoves, nCount);
    return nCount;
}

// The ply's list as the node searches it, for the scorers and the split below.
[[gnu::always_inline]] inline void PublishPlyList(TSearchStatePlain& td, int nPlies, TMove* pList, int nCount) {
    td.m_aucPlyMoveCount[std::size_t(nPlies)] = std::uint8_t(std::min(nCount, 255));
    td.m_apPlyMoveList[std::size_t(nPlies)] = pList;
}

// Sharing the list with idle threads of the run: only the plain search's own lists, below the
// first moves, outside probes and scorers (the loop opens the split once the node's first move
// failed to mate: a node whose first move mates never pays for a split).
template <bool bLogMoves, bool bLight, bool bRecordMatingMove>
[[gnu::always_inline]] inline bool MayShareWhiteMoves(const TChessboard& node, const TSearchStatePlain& td,
                                                      const TMoveSplitHooks& splitHooks, std::uint8_t ucHandOverMode,
                                                      const TSharedMoveList* pShared, const TChessProblem* pProblem) {
    return !bLogMoves && !bLight && !bRecordMatingMove && td.m_pSplitRun != nullptr && splitHooks.fnOpen != nullptr &&
           node.m_nMoves >= LeastSharedPlies(false) && ucHandOverMode == 0 && pShared == nullptr &&
           node.m_pParent != nullptr && !td.m_nQuickerMateNesting &&
           !td.m_bProbeFirstNode && !td.m_bScorerBusy && !td.m_bScorerRootBusy && !td.m_nWhiteScorerNesting &&
           !td.m_nReplyScoringNesting && !td.m_nReplyProbeNesting && !(node.Heur & SH_ZUGZWANGTRIANGLES) &&
           !IsBestDefenceMode(pProblem);
}

// The node's share of a split is done: it waits for the helpers and takes their answers as its
// own. True: the node ends with rOut (a helper's mate, proved and stored, or an interruption).
[[gnu::always_inline]] inline bool FoldWhiteSplit(TSplitGuard& split, TSearchStatePlain& td, int nPlies, int& nDoubtful,
                                                  int& nRepetitions, TSearchResult& rOut) {
    if (split.m_pSplit) {
        TMoveSplit* const pSplit = std::exchange(split.m_pSplit, nullptr);
        TMoveSplitFold fold;
        split.m_hooks.fnClose(*pSplit, false, fold);
        if (fold.m_bMate) {
            rOut = RESULT_MATE;
            return true;
        }
        if (fold.m_bInterrupted) {
            td.m_bSearchInterrupted = 1;
            rOut = RESULT_NO_MATE;
            return true;
        }
        nDoubtful += fold.m_nDoubtful;
        nRepetitions += fold.m_nRepetitions;
        std::uint16_t& rep = td.m_ashRepetitionPly[std::size_t(nPlies)];
        rep = std::max(rep, fold.m_nRepetitionPly);
    }
    return false;
}

// The end of the list without a mate under heuristics: a repetition below makes the answer
// depend on the line, a narrowed search makes it doubtful. The node's own lists are stored.
template <bool bLogMoves, bool bLight>
[[gnu::always_inline]] inline TSearchResult AnswerNoMateUnderHeuristics(TChessboard& node, TSearchStatePlain& td,
                                                                        TChessProblem* pProblem, int nPlies,
                                                                        std::uint8_t ucHandOverMode, int nDoubtful,
                                                                        int nRepetitions, std::uint64_t nCounterAtEntry) {
    TSearchResult result = RESULT_NO_MATE;
    if (nRepetitions > 0) {
        ++nDoubtful;
        std::uint16_t& rep = td.m_ashRepetitionPly[std::size_t(nPlies)];
        rep = std::max(rep, td.m_ashRepetitionPly[std::size_t(nPlies - 1)]);
        result = RESULT_REPETITION;
    } else if (nDoubtful > 0) {
        result = RESULT_DOUBTFUL;
    }
    if (ucHandOverMode <= 1) {
        const bool bDoubtfulStore = nDoubtful > 0 || node.Heur != 0;
        const bool bAttempted = StoreNoMate(node, bDoubtfulStore);
        if (bDoubtfulStore)
            RecordAnalysed<bLight>(node, pProblem, nCounterAtEntry, bAttempted, node.Heur, node.HeurParams);
        else
            RecordAnalysed<bLight>(node, pProblem, nCounterAtEntry, bAttempted, 0, 0);
    }
    return LoggedResult<bLogMoves>(node, result);
}

// The end of the list without a mate in the pass without heuristics (or in safe mode).
template <bool bLogMoves, bool bLight>
[[gnu::always_inline]] inline TSearchResult AnswerNoMateInPlainPass(TChessboard& node, TSearchStatePlain& td,
                                                                    TChessProblem* pProblem, int nPlies,
                                                                    std::uint8_t ucHandOverMode, int nDoubtful,
                                                                    std::uint64_t nCounterAtEntry) {
    std::uint16_t& rep = td.m_ashRepetitionPly[std::size_t(nPlies)];
    if (rep > nPlies) {
        rep = std::max(rep, td.m_ashRepetitionPly[std::size_t(nPlies - 1)]);
        return LoggedResult<bLogMoves>(node, RESULT_REPETITION);
    }
    if (rep == 0 && nDoubtful == 0 && node.Heur == 0) {
        if (ucHandOverMode <= 1) RecordAnalysed<bLight>(node, pProblem, nCounterAtEntry, StoreNoMate(node, false), 0, 0);
        return LoggedResult<bLogMoves>(node, RESULT_NO_MATE);
    }
    if (ucHandOverMode <= 1) {
        if (node.Heur != 0)
            RecordAnalysed<bLight>(node, pProblem, nCounterAtEntry, StoreNoMate(node, true), node.Heur, node.HeurParams);
        else if (nDoubtful == 0)
            RecordAnalysed<bLight>(node, pProblem, nCounterAtEntry, StoreNoMate(node, false), 0, 0);
    }
    return LoggedResult<bLogMoves>(node, nDoubtful > 0 || node.Heur != 0 ? RESULT_DOUBTFUL : RESULT_NO_MATE);
}

}  // namespace

template <bool bLogMoves, int nReplyOrdering, bool bRecordMatingMove>
TSearchResult FindMate(TChessboard& node, bool bUseTempRegister) {
    static_assert((nReplyOrdering == 0 || nReplyOrdering == 2) && !(bLogMoves && bRecordMatingMove),
                  "built: the model instance of FindMate, its moves-log and recording twins, the light ordering");
    // The light ordering (below the best-defence root) counts the work of the analysis: the
    // counter's growth is recorded for each stored board, and the work spent on the candidates
    // before a mating one is taken off again.
    constexpr bool bLight = nReplyOrdering == 2;
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    TChessProblem* const pProblem = node.m_pProblem;
    const int nPlies = node.m_nMoves;
    td.m_ashRepetitionPly[std::size_t(nPlies)] = 0;
    // Until this node publishes its own list, its ply holds no list: a list left there by an
    // earlier node of the ply points into a frame that has returned, and the progress panel reads
    // the lists of every ply above the node it reports.
    PublishPlyList(td, nPlies, nullptr, 0);
    [[maybe_unused]] const std::uint64_t nCounterAtEntry = bLight && pProblem ? pProblem->Run().m_nAnalysisCounter.load() : 0;

    // The recording search reports only a move it wrote itself: whatever an earlier search left
    // in the channel is gone before any path can return a mate.
    if constexpr (bRecordMatingMove) td.m_RecordedMatingMove = TMove{};

    // The hand-over mode is read once: it decides where the candidates come from. A recording
    // search makes its own list (a handed-over list belongs to a level node).
    const std::uint8_t ucHandOverMode = bRecordMatingMove ? 0 : td.m_ucMoveHandOverMode;

    // Answers before the search: the single-queen mode, the tables, the register.
    TSearchResult rAnswer = RESULT_NO_MATE;
    if (AnswerInSingleQueenMode<bLogMoves, bLight, bRecordMatingMove>(node, ucHandOverMode, rAnswer)) return rAnswer;
    if (AnswerFromTables<bLogMoves, bLight, bRecordMatingMove>(node, td, nPlies, rAnswer)) return rAnswer;
    if (AnswerFromRegister<bLogMoves, bLight, bRecordMatingMove>(node, td, pProblem, nPlies, bUseTempRegister, rAnswer))
        return rAnswer;
    [[maybe_unused]] const std::uint64_t nCounterAtNodeEntry = bLight && pProblem ? pProblem->Run().m_nAnalysisCounter.load() : 0;

    // Small depths.
    CountShallowNode<bLight>(td, pProblem, nPlies);
    if constexpr (bRecordMatingMove) {
        if (nPlies == 1) return FindMateInOneMove(node) ? RESULT_MATE : RESULT_NO_MATE;
    }
    if (nPlies == 1) return IsWhiteMateInOne(node) ? RESULT_MATE : RESULT_NO_MATE;

    if (AnswerWithKingKeptOnEdge<bLogMoves, bLight, bRecordMatingMove>(node, nPlies, rAnswer)) return rAnswer;
    ReportProgress(node, td, nPlies);
    ReportNodeInHandWhenDue(node, td);
    if (MatesWhereverTheBishopStands<bLight, bRecordMatingMove>(node)) return LoggedResult<bLogMoves>(node, RESULT_MATE);

    int nDoubtful = 0;
    int nRepetitions = 0;
    const bool bPlainPass = node.m_ucSearchType >= 2 || IsSafeModeOn(node);
    const int nRepetitionBound = node.m_nRootMoves;

    // One candidate: kMoveNext goes on with the next candidate, kMoveMate proved mate (stored),
    // kMoveReturn ends the node with rReturn.
    enum { kMoveNext, kMoveMate, kMoveReturn };
    TSearchResult rReturn = RESULT_NO_MATE;
    // The White king's steps that the ordering of the node's own list judged safe.
    std::uint64_t uSafeKingSteps = 0;
    auto SearchMove = [&](const TMove& listed, int nIndex) __attribute__((always_inline)) -> int {
        [[maybe_unused]] const std::uint64_t nCounterAtMoveStart = bLight && pProblem ? pProblem->Run().m_nAnalysisCounter.load() : 0;
        // Make the move.
        TChessboard& child = PrepareChild(node);
        TMove move = listed;
        if (!MakeWhiteMoveKnowingSafeKingSteps(child, move, uSafeKingSteps)) return kMoveNext;
        if constexpr (bLogMoves) LogMove(child);
        td.m_aucPlyMoveIndex[std::size_t(nPlies)] = std::uint8_t(nIndex);
        td.m_aucPlyMoveSlot[std::size_t(nPlies)] = std::uint8_t(nIndex);

        if (BookRepetition<bLogMoves>(child, td, nPlies, bPlainPass, nRepetitionBound, nRepetitions)) return kMoveNext;

        // Black node; the king-and-pawn case is searched first with the king held on the edge.
        TSearchResult r;
        if constexpr (nReplyOrdering == 0) {
            r = nPlies >= 17 && IsKingOnEdgeRetryNode(node) && IsKingPawnSpecialCase(child)
                    ? FindMateBlackRepliesWithRetry<bLogMoves, nReplyOrdering>(child)
                    : FindMateBlackReplies<bLogMoves, nReplyOrdering>(child);
        } else {
            r = FindMateBlackReplies<bLogMoves, nReplyOrdering>(child);
        }
        const std::int8_t sr = std::int8_t(r);
        if (sr == 0 || sr == -2) return kMoveNext;
        if (sr == -1) {
            ++nDoubtful;
            return kMoveNext;
        }
        if (sr < 0) {
            std::uint16_t& rep = td.m_ashRepetitionPly[std::size_t(nPlies)];
            if (sr == -3 && pProblem && pProblem->Run().m_RunControl.IsStopRequestedFor(td.m_nThreadNumber)) {
                rep = node.m_nRootMoves;
                rReturn = RESULT_REPETITION;
                return kMoveReturn;
            }
            rep = std::max(rep, td.m_ashRepetitionPly[std::size_t(nPlies - 1)]);
            ++nRepetitions;
            return kMoveNext;
        }

        RecordWhiteMate<bLogMoves, bLight, bRecordMatingMove>(node, child, td, pProblem, nPlies, listed, move,
                                                              nCounterAtMoveStart, nCounterAtNodeEntry, nCounterAtEntry);
        return kMoveMate;
    };

    // The candidate list: handed over, narrowed by a heuristic, or the ordinary one (the move
    // that last mated at this ply tried before it is made). The slot before the list exists so
    // that index -1 may be read.
    TMoveBuffer<kWhiteListSize + 1> aListBuffer;  // unwritten: the count bounds every read
    TMove* const aList = aListBuffer;
    TMove* const pMoves = aList + 1;
    aList[0] = TMove{};
    int nCount = 0;
    int nFirst = 0;
    // A list shared with other threads: each move is claimed with TakeNext, so every move of
    // the list is searched by exactly one of them.
    TSharedMoveList* pShared = nullptr;
    bool bKillerTried = false;  // the last mating move of the ply was searched before the list
    const std::uint32_t uListHeur = node.Heur;
    if (!TakeHandedOverMoves(td, ucHandOverMode, pMoves, nCount, nFirst, pShared) &&
        !ListHeuristicCandidates(node, nPlies, uListHeur, pMoves, nCount, nDoubtful)) {
        const TMove killer = MateHintOrKiller(node, td, nPlies);
        if (IsMateKillerPlayable(node, killer)) {
            if (PollRunStop(node)) return RESULT_NO_MATE;
            const int nStep = SearchMove(killer, 0);
            if (nStep == kMoveMate) return RESULT_MATE;
            if (nStep == kMoveReturn) return rReturn;
            bKillerTried = true;
        }
        nCount = ListOrdinaryCandidates(node, nPlies, pMoves, killer, bKillerTried, uSafeKingSteps);
    }
    PublishPlyList(td, nPlies, pMoves, nCount);

    const TMoveSplitHooks& splitHooks = MoveSplitHooks();
    const bool bMaySplit =
        MayShareWhiteMoves<bLogMoves, bLight, bRecordMatingMove>(node, td, splitHooks, ucHandOverMode, pShared, pProblem);
    // Every split opened here is closed on every way out; leaving early stops its helpers.
    TSplitGuard split{splitHooks};

    for (int i = nFirst; i < nCount; i = pShared ? int(pShared->TakeNext()) : i + 1) {
        if (PollRunStop(node)) return RESULT_NO_MATE;
        if (bMaySplit && split.m_pSplit == nullptr && (i > nFirst || bKillerTried) && nCount - i >= 2) {
            split.m_pSplit = splitHooks.fnOpen(node, nCount, pMoves, i, false);
            if (split.m_pSplit) {
                pShared = splitHooks.fnList(*split.m_pSplit);
                i = pShared->TakeNext();
                if (i >= nCount) break;
            }
        } else if (pShared && splitHooks.fnGrow) {
            splitHooks.fnGrow(split.m_pSplit, *pShared);  // places that came free join the split
        }
        if (pShared)
            if (const TSharedMoveObserver fnObserve = SharedMoveObserver()) fnObserve(node, pMoves[i]);
        const int nStep = SearchMove(pMoves[i], i);
        if (nStep == kMoveMate) return RESULT_MATE;
        if (nStep == kMoveReturn) return rReturn;
    }
    if (FoldWhiteSplit(split, td, nPlies, nDoubtful, nRepetitions, rAnswer)) return rAnswer;

    // The end of the list without a mate.
    if (IsStoreBlockedByRunControl(node)) return RESULT_NO_MATE;
    if (!bPlainPass)
        return AnswerNoMateUnderHeuristics<bLogMoves, bLight>(node, td, pProblem, nPlies, ucHandOverMode, nDoubtful,
                                                              nRepetitions, nCounterAtEntry);
    return AnswerNoMateInPlainPass<bLogMoves, bLight>(node, td, pProblem, nPlies, ucHandOverMode, nDoubtful,
                                                      nCounterAtEntry);
}

// ---------------------------------------------------------------------------------------------
// FindMateBlackReplies: Black to move.

namespace {

// What one made reply proves: kReplyMated, or the byte the node returns at once.
constexpr int kReplyMated = -1;

// A lone White king never mates. Where White has one man left, the Black men that attack it may
// take it: each such reply refutes the node at once. They go before the killer reply, which may
// need a whole proof to refute the node as well (a knight against a pawn, no mate in eleven:
// after the pawn's step the king's step the killer held took 45 million nodes to refute, the
// knight's capture none). The count of the captures written to pOut (the make-move tests each);
// a capture on the first rank promotes and is left to the list.
// Near the leaves a killer costs little: the test pays from here on (on a rook's ending at every
// node it cost a tenth of the search's time).
constexpr int kLastManCapturePlies = 6;
[[gnu::always_inline]] inline int ListCapturesOfWhitesLastMan(const TChessboard& node, TMove* pOut) noexcept {
    if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights + node.m_nWhitePawns != 1)
        return 0;
    // Its square: where White's last move went, else the cached squares of the officers, else
    // the pawn's rank by rank.
    int s = node.m_lastMove.m_to & 63;
    const std::uint8_t ucMan = node.m_board[s];
    if (node.m_lastMove.IsPass() || ucMan == EMPTY || !IsWhiteMan(ucMan) || ucMan == WHITE_KING) {
        if (node.m_bWhitePieceSquaresValid && node.m_nWhitePawns == 0) {
            s = node.m_nWhiteRooks ? node.m_whiteRookSquares[0]
                : node.m_nWhiteQueens ? node.m_whiteQueenSquare
                : node.m_nWhiteBishops ? node.m_whiteBishopSquares[0]
                                       : node.m_whiteKnightSquares[0];
        } else {
            s = 8;
            while (s < 64 && (node.m_board[s] == EMPTY || !IsWhiteMan(node.m_board[s]) || node.m_board[s] == WHITE_KING)) ++s;
        }
        if (s >= 64 || node.m_board[s] == EMPTY || !IsWhiteMan(node.m_board[s]) || node.m_board[s] == WHITE_KING) return 0;
    }
    if (!IsAttackedByBlack(node, FileOf(s), RankOf(s))) return 0;
    std::uint8_t aAttackers[kAttackerListCapacity];
    const int n = ListBlackAttackers(node, FileOf(s), RankOf(s), aAttackers);
    // The king may not take a guarded man: that capture is not tried.
    const bool bGuarded = IsAttackedByWhite(node, FileOf(s), RankOf(s));
    int nOut = 0;
    for (int i = 0; i < n; ++i) {
        const int nFrom = aAttackers[i] & ATTACKER_SQUARE_MASK;
        if (bGuarded && node.m_board[nFrom] == BLACK_KING) continue;
        pOut[nOut++] = MakeMove(nFrom, s);
    }
    return nOut;
}

// A node is held at its entry while its thread is paused; true when a stop ends the wait (the
// thread is then marked interrupted). Meanwhile the node is the line the thread stands at.
[[gnu::always_inline]] inline bool IsStoppedWhileHeld(const TChessboard& node, TSearchThreadData& data,
                                                      TSearchStatePlain& td, TChessProblem* pProblem) {
    while (data.m_State.m_ucStopFlag.load(std::memory_order_relaxed) != 0) {
        if (data.m_State.m_ucStopFlag.load(std::memory_order_relaxed) >= 2 ||
            (pProblem && pProblem->Run().m_RunControl.IsStopRequestedFor(td.m_nThreadNumber))) {
            td.m_bSearchInterrupted = 1;
            return true;
        }
        platform::SleepMs(10);
        ReportHeldNode(node);
    }
    return false;
}

// The heuristics of a reply's White node: in the pass under special heuristics a line that
// qualifies goes on in a one-colour mode, Black's bishop lifted (the key is proved again with it
// on the board); a reply that leaves the queen-rook pattern frees White's moves again.
[[gnu::always_inline]] inline void AdjustReplyHeuristics(const TChessboard& node, TChessboard& child,
                                                         TChessProblem* pProblem) {
    if (node.m_ucSearchType == 1 && (child.Heur & SH_ONECOLORPLAYPOSSIBLE))
        (void)SwitchOnOneColourMode(child, pProblem && pProblem->m_bLaterPositionRun);
    if ((child.Heur & SH_ZUGZWANGTRIANGLES) && SpecialHeuristicsHooks().fnMatchesZugzwangPattern &&
        !SpecialHeuristicsHooks().fnMatchesZugzwangPattern(child)) {
        child.Heur &= ~SH_ZUGZWANGTRIANGLES;
        child.HeurParams = ComputeHeurParams(child);
    }
}

// The temporary register's answer for a reply's White node, when it gives one the node may take
// (true: rOut is kReplyMated or the byte to return). bChildProbed: whether the child's own entry
// would ask the register the same question again; its probe is skipped then (the answer can only
// be the one just read, or a result another thread stored since, which the search finds anyway).
template <bool bLogMoves, bool bLight>
[[gnu::always_inline]] inline bool AnswerReplyFromRegister(const TChessboard& node, TChessboard& child,
                                                           TSearchStatePlain& td, TChessProblem* pProblem,
                                                           bool& bChildProbed, int& rOut) {
    if (child.m_nRootMoves >= kRegisterRootPlies && BoardIdentifiesPosition(child)) {
        bChildProbed = !(td.m_nQuickerMateNesting && td.m_nQuickerMateExtraMoves);
        std::uint8_t a;
        {
            TOneColorPlaceholder placeholder(child);
            a = !bLight && BuildsOnHeuristicMates(child) ? RegisterFindResultUnderHeuristics(child, child.m_nMoves)
                                                         : RegisterFindResult(child, child.m_nMoves);
        }
        if (a == kRegisterHeuristicMate) a = kRegisterMate;
        const std::int8_t sa = std::int8_t(a);
        if (sa <= -2 || (sa == -1 && node.m_ucSearchType >= 2)) {
            // no verdict: go on
        } else if (a == 1 && bLight && IsBestDefenceMode(pProblem) && !td.m_nQuickerMateNesting &&
                   !LookUpAnalysedPositionAndCount(*pProblem, child)) {
            // best-defence mode: a mate without its analysed-position record is searched
        } else if (a == 1) {
            ++td.m_nPendingRegisterHits;
            if constexpr (bLogMoves) LogText(child, "Mate found (pos.in temp.reg.)");
            rOut = kReplyMated;
            return true;
        } else {
            ++td.m_nPendingRegisterHits;
            if constexpr (bLogMoves) {
                td.m_nDoubtfulReason = a == 0 ? 0 : -1;
                LogResult(child, a);
            }
            rOut = a;
            return true;
        }
    }
    return false;
}

// Quicker mates: the ladder of probes picked by the pass and the problem's depth (off by
// default: on the peer set it costs more than it saves), else mate in one. True: the reply is
// mated.
template <bool bLogMoves, bool bLight>
[[gnu::always_inline]] inline bool IsReplyMatedQuicker(TChessboard& child, [[maybe_unused]] const TSearchStatePlain& td,
                                                       bool& bChildProbed) {
    const bool bLadder = !bLight && IsQuickerMateLadderEnabled();
    if (bLadder) bChildProbed = false;  // the ladder's probes may store on the way
    if (bLight ? ProbeQuickerMateLight(child) : (bLadder ? ProbeQuickerMateLadder(child) : LookForQuickerMate1(child))) {
        if constexpr (bLogMoves) {
            if (td.m_bQuickerMateLonger)
                LogText(child, "QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
        }
        return true;
    }
    return false;
}

// Early in a long line of a pass whose relaxation dropped the guard list, a reply that steps
// next to a guarded man is answered with the list on first: a mate so found is a mate (true,
// rOut kReplyMated), an interruption ends the node (true); otherwise the reply is searched as
// the pass stands.
template <bool bLogMoves, int nReplyOrdering>
[[gnu::always_inline]] inline bool AnswerWithGuardListOn(const TChessboard& node, TChessboard& child,
                                                         const TSearchStatePlain& td, int nPlies, int& rOut) {
    if constexpr (nReplyOrdering != 2) {
        if (td.m_bDLFURelaxed && nPlies >= 17 && node.m_nRootMoves - nPlies < 7 && node.m_ucSearchType < 2 &&
            !(child.Heur & SH_DONTLETFIGUREUNBLOCK) && LastMoveTouchesDLFUSquare(child)) {
            const std::uint32_t uHeur = child.Heur, uParams = child.HeurParams;
            child.Heur |= SH_DONTLETFIGUREUNBLOCK;
            child.HeurParams = ComputeHeurParams(child);
            const TSearchResult rGuarded = FindMate<bLogMoves, nReplyOrdering, false>(child, true);
            child.Heur = uHeur;
            child.HeurParams = uParams;
            if (rGuarded >= 1 && rGuarded <= 0x7F) {
                rOut = kReplyMated;
                return true;
            }
            if (td.m_bSearchInterrupted) {
                rOut = RESULT_NO_MATE;
                return true;
            }
        }
    }
    return false;
}

// What White's answer r to a reply makes of the node: a reply White does not mate refutes the
// node (and becomes the ply's killer reply), a stop or a doubt ends it, a repetition above it
// carries up; kReplyMated goes on with the next reply.
[[gnu::always_inline]] inline int ReadWhiteAnswer(const TChessboard& node, TSearchStatePlain& td, int nPlies,
                                                  const TMove& listed, TSearchResult r) {
    if (r == 0) {
        KillerRepliesOf(td, node)[std::size_t(nPlies)] = listed;
        return RESULT_NO_MATE;
    }
    if (r >= 0xFE) return r;
    if (r >= 0x80) {
        const std::uint16_t R = td.m_ashRepetitionPly[std::size_t(nPlies - 1)];
        if (R > nPlies) {
            td.m_ashRepetitionPly[std::size_t(nPlies)] = R;
            return r;
        }
        return node.m_ucSearchType == 1 ? RESULT_DOUBTFUL : RESULT_NO_MATE;
    }
    return kReplyMated;
}

// A helper of a split takes the node's shared replies, each claimed with TakeNext, so that every
// reply of the list is searched by exactly one thread.
[[gnu::always_inline]] inline void TakeHandedReplies(TSharedMoveList& handed, TMove* aList, int& nCount, int& nFirst,
                                                     TSharedMoveList*& pShared) {
    nCount = std::min<int>(handed.m_nCount, kBlackListSize + 8);
    std::copy(handed.m_aMoves.begin(), handed.m_aMoves.begin() + nCount, aList);
    pShared = &handed;
    nFirst = pShared->TakeNext();
}

// The installed reply scorer orders the replies at the greater depths. In the pass without
// heuristics it starts where its full form does: below that its light form ordered worse than
// checks and captures first and cost more than it saved (a six-mover of the peer set searched
// twice the nodes with it).
template <bool bLogMoves, bool bLight>
[[gnu::always_inline]] inline TBlackReplyScorer ChooseReplyScorer(TChessboard& node, int nPlies) {
    const bool bScoredDepth = node.m_ucSearchType < 2 || nPlies >= kPlainPassReplyScorerPlies;
    return bScoredDepth && (nPlies > 4 || (nPlies == 4 && (node.Heur != 0 || CountBlackKingFlightSquares(node) < 4)))
               ? BlackReplyScorerFor(bLight, bLogMoves)
               : nullptr;
}

// A Black pass while a bishop is kept off the board in one-colour mode, appended to the list.
[[gnu::always_inline]] inline void ListOneColourPass(const TChessboard& node, TMove* aList, int& nCount) {
    if (node.OneColorPlayState() != 0 && !node.IsBlackInCheck() && nCount < kBlackListSize + 8) {
        const int nK = node.BlackKingSquare();
        aList[nCount++] = MakeMove(nK, nK);
    }
}

// The scorer keeps every legal reply (the one-colour pass scored with them) or settles the node
// exactly: true, the node ends with rOut.
template <bool bLogMoves>
[[gnu::always_inline]] inline bool ScoreReplies(TChessboard& node, const TSearchStatePlain& td, int nPlies,
                                                TBlackReplyScorer fnScorer, TMove* aList, int& nCount,
                                                TSearchResult& rOut) {
    ListOneColourPass(node, aList, nCount);
    const int nScored = fnScorer(node, nCount, aList);
    if (nScored == -2) {
        if constexpr (bLogMoves) LogResult(node, RESULT_NO_MATE);
        rOut = RESULT_NO_MATE;
        return true;
    }
    if (nScored == -1) {
        if constexpr (bLogMoves) LogResult(node, RESULT_DOUBTFUL);
        rOut = RESULT_DOUBTFUL;
        return true;
    }
    if (nScored <= -3) {
        // The scorer raised the repetition entry of this ply to the repeated position's plies.
        const std::uint16_t R = td.m_ashRepetitionPly[std::size_t(nPlies)];
        rOut = R > nPlies ? RESULT_REPETITION : RESULT_DOUBTFUL;
        return true;
    }
    nCount = std::min(nScored, nCount);
    return false;
}

// The replies that check the White king first, then those that take a White man (they refute
// most often), then the others, each part in generation order.
[[gnu::always_inline]] inline void OrderChecksAndCapturesFirst(TChessboard& node, TMove* aList, int nCount) {
    TMoveBuffer<kBlackListSize + 8> aRestBuffer;
    TMove* const aRest = aRestBuffer;
    {
        // Captures first, each part in list order (std::stable_partition would take its
        // buffer from the heap).
        int nCaptures = 0, nOthers = 0;
        for (int k = 0; k < nCount; ++k) {
            if (node.m_board[aList[k].m_to] != EMPTY)
                aList[nCaptures++] = aList[k];
            else
                aRest[nOthers++] = aList[k];
        }
        std::copy(aRest, aRest + nOthers, aList + nCaptures);
    }
    std::uint8_t aChecks[kBlackListSize + 8];
    for (int k = 0; k < nCount; ++k) {
        const std::int8_t v = BlackMoveCheckVerdict(node, aList[k]);
        if (v != MOVE_NOT_JUDGED) {
            aChecks[k] = v == MOVE_GIVES_CHECK ? 1 : 0;
            continue;
        }
        TChessboard& probe = PrepareChild(node);
        TMove m = aList[k];
        aChecks[k] = MakeBlackMove(probe, m, 0) != 0 && probe.IsWhiteInCheck() ? 1 : 0;
    }
    int nOut = 0;
    int nRest = 0;
    for (int k = 0; k < nCount; ++k) {
        if (aChecks[k]) aList[nOut++] = aList[k];
        else aRest[nRest++] = aList[k];
    }
    std::copy(aRest, aRest + nRest, aList + nOut);
}

// The node's own replies: every legal reply but the killer searched already, ordered by the
// reply scorer at the greater depths (which keeps every legal reply or settles the node: true,
// rOut), else from four plies on checks and captures first; then the first Black node's key
// square, the one-colour pass, and a refutation a loaded register file claims to the front.
template <bool bLogMoves, bool bLight>
[[gnu::always_inline]] inline bool ListOwnReplies(TChessboard& node, const TSearchStatePlain& td, int nPlies,
                                                  TMove* aList, int& nCount, const TMove& killer, bool bKillerDone,
                                                  TSearchResult& rOut) {
    nCount = GenerateAllBlackReplies(node, aList);
    if (bKillerDone) DropListedMove(aList, nCount, killer);  // searched already
    const TBlackReplyScorer fnScorer = ChooseReplyScorer<bLogMoves, bLight>(node, nPlies);
    bool bPassListed = false;
    if (fnScorer) {
        bPassListed = true;
        if (ScoreReplies<bLogMoves>(node, td, nPlies, fnScorer, aList, nCount, rOut)) return true;
    } else if (nPlies >= 4) {
        OrderChecksAndCapturesFirst(node, aList, nCount);
    }
    // The first Black node may name a key square for the queen against the diagonal rook.
    SetFirstReplyKeySquare(node);
    if (!bPassListed) ListOneColourPass(node, aList, nCount);
    if (nPlies > 2 && node.m_nRootMoves >= kRegisterRootPlies && node.OneColorPlayState() == 0)
        if (const TAggregatedTemporaryChessboardRegister* pReg = NodeRegister(node); pReg && pReg->HasClaims())
            MoveClaimedRefutationFirst(node, *pReg, aList, nCount);
    return false;
}

// Sharing the replies with idle threads of the run, as a White node shares its moves: only the
// plain search's own lists, outside probes and scorers (the loop opens the split once a reply
// was mated: a node refuted by its first reply never pays for a split).
template <bool bLogMoves, bool bLight>
[[gnu::always_inline]] inline bool MayShareReplies(const TChessboard& node, const TSearchStatePlain& td,
                                                   const TMoveSplitHooks& splitHooks, const TSharedMoveList* pShared,
                                                   const TChessProblem* pProblem) {
    return !bLogMoves && !bLight && td.m_pSplitRun != nullptr && splitHooks.fnOpen != nullptr && pShared == nullptr &&
           node.m_nMoves >= LeastSharedPlies(true) && !td.m_nQuickerMateNesting && !td.m_bProbeFirstNode &&
           !td.m_bScorerBusy && !td.m_bScorerRootBusy &&
           !td.m_nWhiteScorerNesting && !td.m_nReplyScoringNesting && !td.m_nReplyProbeNesting &&
           !(node.Heur & SH_ZUGZWANGTRIANGLES) && !IsBestDefenceMode(pProblem);
}

// The reply k is mated. When the mate took the man just promoted, the other promotion kinds of
// the same pawn move were stored as mated: they leave the list (not a shared list, whose replies
// are claimed by index; there they are found in the register).
[[gnu::always_inline]] inline void SkipMatedPromotionKinds(TSearchStatePlain& td, int nPlies, const TMove& reply,
                                                           TMove* aList, int& nCount, int& k,
                                                           const TSharedMoveList* pShared) {
    if (pShared) {
        td.m_bMateTookPromotedMan = 0;
    } else if (reply.PromotionKind() != 0 && td.m_bMateTookPromotedMan) {
        td.m_bMateTookPromotedMan = 0;
        int j = k + 1;
        while (j < nCount && aList[j].m_from == aList[k].m_from && aList[j].m_to == aList[k].m_to) ++j;
        if (j < nCount) {
            int nOut = j;
            for (int s = j; s < nCount; ++s)
                if (!(aList[s].m_from == aList[k].m_from && aList[s].m_to == aList[k].m_to)) aList[nOut++] = aList[s];
            nCount = nOut;
            k = j - 1;
            td.m_aucPlyMoveCount[std::size_t(nPlies)] = std::uint8_t(std::min(nCount, 255));
        }
    }
}

// The node's share of a split is mated: it waits for the helpers and takes their answers as its
// own. True: the node ends with rOut (a helper's refutation, or an interruption).
[[gnu::always_inline]] inline bool FoldReplySplit(TSplitGuard& split, TSearchStatePlain& td, int nPlies,
                                                  TSearchResult& rOut) {
    if (split.m_pSplit) {
        TMoveSplit* const pSplit = std::exchange(split.m_pSplit, nullptr);
        TMoveSplitFold fold;
        split.m_hooks.fnClose(*pSplit, false, fold);
        if (fold.m_bRefuted) {
            // The refuting helper's repetition entry belongs to this node's answer.
            std::uint16_t& rep = td.m_ashRepetitionPly[std::size_t(nPlies)];
            rep = std::max(rep, fold.m_nRepetitionPly);
            rOut = fold.m_ucRefutation;
            return true;
        }
        if (fold.m_bInterrupted) {
            td.m_bSearchInterrupted = 1;
            rOut = RESULT_NO_MATE;
            return true;
        }
    }
    return false;
}

}  // namespace

template <bool bLogMoves, int nReplyOrdering>
TSearchResult FindMateBlackReplies(TChessboard& node) {
    static_assert(nReplyOrdering == 0 || nReplyOrdering == 2,
                  "built: the model instance of FindMateBlackReplies, its moves-log twin and the light ordering");
    constexpr bool bLight = nReplyOrdering == 2;
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    TChessProblem* const pProblem = node.m_pProblem;
    const int nPlies = node.m_nMoves;
    td.m_ashRepetitionPly[std::size_t(nPlies)] = 0;
    // Until this node publishes its own list, its ply holds no list: a list left there by an
    // earlier node of the ply points into a frame that has returned, and the progress panel reads
    // the lists of every ply above the node it reports.
    PublishPlyList(td, nPlies, nullptr, 0);
    // A helper of a split starts here with the node's shared replies; nothing below sees them.
    TSharedMoveList* const pHandedReplies = std::exchange(td.m_pSharedReplyList, nullptr);

    if (IsStoppedWhileHeld(node, data, td, pProblem)) return RESULT_NO_MATE;

    // No plies left: mate exactly when Black is checkmated.
    if (nPlies == 0) return node.IsBlackInCheck() && !CanBlackDefendCheck(node) ? RESULT_MATE : RESULT_NO_MATE;

    // The replies' White nodes are leaves that no table answers (FindMate asks the tables first).
    const bool bLeafWithoutTables = nPlies == 2 && !TableProbesEnabled(node);
    auto EvaluateReply = [&](TChessboard& child, const TMove& listed) __attribute__((always_inline)) -> int {
        // Only this reply's own search may report that its mate took the promoted man.
        td.m_bMateTookPromotedMan = 0;
        AdjustReplyHeuristics(node, child, pProblem);
        bool bChildProbed = false;
        int rEarly = kReplyMated;
        if (nPlies > 2) {
            if (AnswerReplyFromRegister<bLogMoves, bLight>(node, child, td, pProblem, bChildProbed, rEarly)) return rEarly;
            if (IsReplyMatedQuicker<bLogMoves, bLight>(child, td, bChildProbed)) return kReplyMated;
        }
        // White's answer.
        if (AnswerWithGuardListOn<bLogMoves, nReplyOrdering>(node, child, td, nPlies, rEarly)) return rEarly;
        // The light ordering has probed the register for the child itself.
        TSearchResult r;
        if constexpr (!bLogMoves && !bLight) {
            r = bLeafWithoutTables && IsPlainLeaf(child, td) ? FindMateAtLeaf(child, td)
                                                            : FindMate<bLogMoves, nReplyOrdering, false>(child, !bChildProbed);
        } else {
            r = FindMate<bLogMoves, nReplyOrdering, false>(child, !bLight && !bChildProbed);
        }
        if constexpr (bLogMoves) {
            if (r == 0 || r >= 0xFE) LogResult(child, r);
        }
        return ReadWhiteAnswer(node, td, nPlies, listed, r);
    };

    bool bMadeAny = false;

    // Each reply's position is asked of the register as soon as it is made, and the probe waits
    // on memory more than on work: the bucket of a reply is hinted before the reply is made, the
    // next one's while this one is searched.
    const bool bHints = nPlies > 2 && node.m_nRootMoves >= kRegisterRootPlies && !bLight && pProblem != nullptr;
    const std::uint32_t uNodeHash = bHints ? ComputeChessboardHash(node.m_board) : 0;
    auto HintReply = [&](const TMove& m) {
        if (bHints) RegisterPrefetch(node, ReplyBoardHash(uNodeHash, node.m_board, m));
    };

    // A reply tried before any list is generated: kNotMade when the make-move refuses it (it is
    // not a move of this position, or it leaves the Black king in check), else what it proves.
    constexpr int kNotMade = -2;
    auto TryBeforeList = [&](const TMove& listed) __attribute__((always_inline)) -> int {
        HintReply(listed);
        TChessboard& child = PrepareChild(node);
        TMove reply = listed;
        const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(child, reply, 0));
        if (ucMade == 0) return kNotMade;
        bMadeAny = true;
        if (nPlies > 2) (void)MarkReversiblePliesOf(child);  // White's moves below look up the line
        if constexpr (bLogMoves) LogMove(child);
        if (ucMade == 255) return RESULT_NO_MATE;
        const int r = EvaluateReply(child, listed);
        if (r == kReplyMated) td.m_bMateTookPromotedMan = 0;
        return r;
    };

    // The captures of White's last man refute at once (see ListCapturesOfWhitesLastMan).
    if (pHandedReplies == nullptr && nPlies >= kLastManCapturePlies) {
        TMove aTakes[kAttackerListCapacity];
        const int nTakes = ListCapturesOfWhitesLastMan(node, aTakes);
        for (int t = 0; t < nTakes; ++t) {
            if (PollRunStop(node)) return RESULT_NO_MATE;
            const int r = TryBeforeList(aTakes[t]);
            if (r != kNotMade && r != kReplyMated) return std::uint8_t(r);
        }
    }

    // The reply that last refuted at this ply is tried next: most nodes are refuted by it. It is
    // made only when it is a move of this position (castling is not).
    const TMove killer = KillerRepliesOf(td, node)[std::size_t(nPlies)];
    bool bKillerDone = false;
    if (pHandedReplies == nullptr && IsKillerReplyPlayable(node, killer)) {
        if (PollRunStop(node)) return RESULT_NO_MATE;
        const int r = TryBeforeList(killer);
        bKillerDone = r != kNotMade;
        if (bKillerDone && r != kReplyMated) return std::uint8_t(r);
    }

    // The replies: a helper's shared ones, or the node's own list.
    TMoveBuffer<kBlackListSize + 8> aListBuffer;  // unwritten: the count bounds every read
    TMove* const aList = aListBuffer;
    int nCount = 0;
    int nFirst = 0;
    // A list shared with other threads: each reply is claimed with TakeNext, so every reply of
    // the list is searched by exactly one of them.
    TSharedMoveList* pShared = nullptr;
    TSearchResult rAnswer = RESULT_NO_MATE;
    if (pHandedReplies != nullptr)
        TakeHandedReplies(*pHandedReplies, aList, nCount, nFirst, pShared);
    else if (ListOwnReplies<bLogMoves, bLight>(node, td, nPlies, aList, nCount, killer, bKillerDone, rAnswer))
        return rAnswer;
    PublishPlyList(td, nPlies, aList, nCount);

    const TMoveSplitHooks& splitHooks = MoveSplitHooks();
    const bool bMaySplit = MayShareReplies<bLogMoves, bLight>(node, td, splitHooks, pShared, pProblem);
    TSplitGuard split{splitHooks};

    if (nFirst < nCount) HintReply(aList[nFirst]);
    for (int k = nFirst; k < nCount; k = pShared ? int(pShared->TakeNext()) : k + 1) {
        if (PollRunStop(node)) return RESULT_NO_MATE;
        if (bMaySplit && split.m_pSplit == nullptr && bMadeAny && nCount - k >= 2) {
            split.m_pSplit = splitHooks.fnOpen(node, nCount, aList, k, true);
            if (split.m_pSplit) {
                pShared = splitHooks.fnList(*split.m_pSplit);
                k = pShared->TakeNext();
                if (k >= nCount) break;
            }
        } else if (pShared && splitHooks.fnGrow) {
            splitHooks.fnGrow(split.m_pSplit, *pShared);
        }
        if (pShared)
            if (const TSharedMoveObserver fnObserve = SharedMoveObserver()) fnObserve(node, aList[k]);

        // Make the reply.
        if (k + 1 < nCount) HintReply(aList[k + 1]);
        TChessboard& child = PrepareChild(node);
        TMove reply = aList[k];
        const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(child, reply, 0));
        if (ucMade == 0) continue;
        bMadeAny = true;
        if (nPlies > 2) (void)MarkReversiblePliesOf(child);
        if constexpr (bLogMoves) LogMove(child);
        td.m_aucPlyMoveIndex[std::size_t(nPlies)] = std::uint8_t(k);
        td.m_aucPlyMoveSlot[std::size_t(nPlies)] = std::uint8_t(k);
        if (ucMade == 255) return RESULT_NO_MATE;

        const int r = EvaluateReply(child, aList[k]);
        if (r != kReplyMated) return std::uint8_t(r);
        SkipMatedPromotionKinds(td, nPlies, reply, aList, nCount, k, pShared);
    }
    if (FoldReplySplit(split, td, nPlies, rAnswer)) return rAnswer;

    // The end of the replies. A helper's share without a refutation: the node's own thread made
    // a reply before it shared the rest.
    if (bMadeAny || pHandedReplies != nullptr) return RESULT_MATE;
    return node.IsBlackInCheck() ? RESULT_MATE : RESULT_NO_MATE;
}

template <bool bLogMoves, int nReplyOrdering>
TSearchResult FindMateBlackRepliesWithRetry(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    const std::uint8_t bStrict = td.m_bStrictKingOnEdge;
    node.Heur |= SH_KEEPKINGONTHEEDGE;
    td.m_bStrictKingOnEdge = 1;
    node.HeurParams = ComputeHeurParams(node);
    TSearchResult r = FindMateBlackReplies<bLogMoves, nReplyOrdering>(node);
    if (!(r >= 1 && r <= 0x7F)) {
        node.Heur = uHeur;
        node.HeurParams = uParams;
        td.m_bStrictKingOnEdge = bStrict;
        r = FindMateBlackReplies<bLogMoves, nReplyOrdering>(node);
    }
    node.Heur = uHeur;
    node.HeurParams = uParams;
    td.m_bStrictKingOnEdge = bStrict;
    return r;
}

template TSearchResult FindMate<false, 0, false>(TChessboard&, bool);
template TSearchResult FindMateBlackReplies<false, 0>(TChessboard&);
template TSearchResult FindMateBlackRepliesWithRetry<false, 0>(TChessboard&);
template TSearchResult FindMate<true, 0, false>(TChessboard&, bool);
template TSearchResult FindMate<false, 0, true>(TChessboard&, bool);
template TSearchResult FindMate<false, 2, false>(TChessboard&, bool);
template TSearchResult FindMate<false, 2, true>(TChessboard&, bool);
template TSearchResult FindMateBlackReplies<false, 2>(TChessboard&);
template TSearchResult FindMate<true, 2, false>(TChessboard&, bool);
template TSearchResult FindMateBlackReplies<true, 2>(TChessboard&);
template TSearchResult FindMateBlackReplies<true, 0>(TChessboard&);
template TSearchResult FindMateBlackRepliesWithRetry<true, 0>(TChessboard&);

}  // namespace tarnwick
