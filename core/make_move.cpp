#include "core/make_move.h"

#include <array>

#include "core/attacks.h"
#include "core/board_sets.h"
#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "core/legal_filters.h"

namespace tarnwick {

namespace {

// Unit step from a square towards another when both share a file, rank or diagonal; 0 otherwise.
inline constexpr auto kLineStep = [] {
    std::array<std::array<std::int8_t, 64>, 64> a{};
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y) {
            const int nDf = FileOf(y) - FileOf(x), nDr = RankOf(y) - RankOf(x);
            if ((nDf == 0 && nDr == 0) || (nDf != 0 && nDr != 0 && nDf != nDr && nDf != -nDr)) continue;
            a[std::size_t(x)][std::size_t(y)] = std::int8_t(((nDr > 0) - (nDr < 0)) * 8 + ((nDf > 0) - (nDf < 0)));
        }
    return a;
}();
inline int LineStep(int nFrom, int nTo) noexcept { return kLineStep[std::size_t(nFrom)][std::size_t(nTo)]; }

// Squares from each square to the edge along each unit step (indexed by step + 9).
inline constexpr auto kStepsToEdge = [] {
    std::array<std::array<std::uint8_t, 19>, 64> a{};
    for (int sq = 0; sq < 64; ++sq)
        for (int nDf = -1; nDf <= 1; ++nDf)
            for (int nDr = -1; nDr <= 1; ++nDr) {
                if (nDf == 0 && nDr == 0) continue;
                int n = 0;
                for (int f = FileOf(sq) + nDf, r = RankOf(sq) + nDr; IsFileRankOnBoard(f, r); f += nDf, r += nDr) ++n;
                a[std::size_t(sq)][std::size_t(nDr * 8 + nDf + 9)] = std::uint8_t(n);
            }
    return a;
}();

// First occupied square from nFrom (exclusive) along the unit step nStep, or -1 at the edge.
inline int FirstManBeyond(const std::uint8_t* pB, int nFrom, int nStep) noexcept {
    int s = nFrom;
    for (int n = kStepsToEdge[std::size_t(nFrom)][std::size_t(nStep + 9)]; n > 0; --n) {
        s += nStep;
        if (pB[s]) return s;
    }
    return -1;
}

// How a target square lies from a square, one bit per way a man can reach it in one move, and
// the ways each piece code attacks along: a man on nSq attacks nTarget when the two share a bit
// (and, along a line, nothing stands between). One table read replaces the geometry per kind.
inline constexpr std::uint8_t kReachWhitePawn = 1, kReachBlackPawn = 2, kReachKnight = 4, kReachKing = 8,
                              kReachStraight = 16, kReachDiagonal = 32;
inline constexpr auto kReach = [] {
    std::array<std::array<std::uint8_t, 64>, 64> a{};
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y) {
            const int nDf = FileOf(y) - FileOf(x), nDr = RankOf(y) - RankOf(x);
            std::uint8_t m = 0;
            if ((nDf == 1 || nDf == -1) && nDr == 1) m |= kReachWhitePawn;
            if ((nDf == 1 || nDf == -1) && nDr == -1) m |= kReachBlackPawn;
            if (nDf * nDr == 2 || nDf * nDr == -2) m |= kReachKnight;
            if (nDf >= -1 && nDf <= 1 && nDr >= -1 && nDr <= 1 && (nDf | nDr) != 0) m |= kReachKing;
            if ((nDf == 0) != (nDr == 0)) m |= kReachStraight;
            if (nDf != 0 && (nDf == nDr || nDf == -nDr)) m |= kReachDiagonal;
            a[std::size_t(x)][std::size_t(y)] = m;
        }
    return a;
}();
inline constexpr auto kAttackWays = [] {
    std::array<std::uint8_t, 256> a{};
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t k = PieceKind(std::uint8_t(c));
        std::uint8_t m = 0;
        if (k == FIG_PAWN) m = IsWhiteMan(std::uint8_t(c)) ? kReachWhitePawn : kReachBlackPawn;
        else if (k == FIG_KNIGHT) m = kReachKnight;
        else if (k == FIG_KING) m = kReachKing;
        else if (k == FIG_BISHOP) m = kReachDiagonal;
        else if (k == FIG_ROOK) m = kReachStraight;
        else if (k == FIG_QUEEN) m = kReachStraight | kReachDiagonal;
        a[std::size_t(c)] = m;
    }
    return a;
}();

// The man on nSq attacks nTarget on this board (pawns by their capture direction).
inline bool ManAttacks(const std::uint8_t* pB, int nSq, int nTarget) noexcept {
    const std::uint8_t m = kReach[std::size_t(nSq)][std::size_t(nTarget)] & kAttackWays[pB[nSq]];
    if (m == 0) return false;
    if (!(m & (kReachStraight | kReachDiagonal))) return true;
    const int nStep = LineStep(nSq, nTarget);
    for (int s = nSq + nStep; s != nTarget; s += nStep)
        if (pB[s]) return false;
    return true;
}

// Collects distinct checking squares into an attack summary byte (255, the square, or 64).
struct TCheckSummary {
    int m_nFirst = -1;
    bool m_bSeveral = false;
    void Add(int nSq) noexcept {
        if (m_nFirst < 0)
            m_nFirst = nSq;
        else if (nSq != m_nFirst)
            m_bSeveral = true;
    }
    [[nodiscard]] std::uint8_t Byte() const noexcept {
        return m_bSeveral ? CHECK_DOUBLE : m_nFirst < 0 ? CHECK_NONE : std::uint8_t(m_nFirst);
    }
};

// A slider of the attacking side (bWhiteAttacks) now sees nKing along the line through the
// vacated square nVia: the first man beyond nVia, seen from the king.
template <bool bWhiteAttacks>
inline int SliderThrough(const TChessboard& b, int nKing, int nVia) noexcept {
    const int nStep = LineStep(nKing, nVia);
    if (nStep == 0) return -1;
    const bool bStraight = nStep == 1 || nStep == -1 || nStep == 8 || nStep == -8;
    if constexpr (bWhiteAttacks) {
        if (bStraight ? !(b.m_nWhiteRooks | b.m_nWhiteQueens) : !(b.m_nWhiteBishops | b.m_nWhiteQueens)) return -1;
    } else {
        if (bStraight ? !(b.m_nBlackRooks | b.m_nBlackQueens) : !(b.m_nBlackBishops | b.m_nBlackQueens)) return -1;
    }
    const int s = FirstManBeyond(b.m_board, nKing, nStep);
    if (s < 0) return -1;
    const std::uint8_t c = b.m_board[s];
    if constexpr (bWhiteAttacks)
        return (bStraight ? IsWhiteLineSlider(c) : IsWhiteDiagonalSlider(c)) ? s : -1;
    else
        return (bStraight ? IsBlackLineSlider(c) : IsBlackDiagonalSlider(c)) ? s : -1;
}

// Attack summary on nKing after a move of the attacking side: only the moved man (on nTo), a
// castled rook, and sliders uncovered through the vacated squares can give check.
template <bool bWhiteAttacks>
[[gnu::always_inline]] inline std::uint8_t CheckAfterMove(const TChessboard& b, int nKing, int nTo, int nRookTo, int nFrom,
                                                          int nCaptured) noexcept {
    const bool bDirect = ManAttacks(b.m_board, nTo, nKing);
    const int nThrough = SliderThrough<bWhiteAttacks>(b, nKing, nFrom);
    if (nRookTo < 0 && nCaptured < 0) {  // most moves: the moved man and the vacated square only
        if (bDirect) return nThrough >= 0 && nThrough != nTo ? CHECK_DOUBLE : std::uint8_t(nTo);
        return nThrough >= 0 ? std::uint8_t(nThrough) : CHECK_NONE;
    }
    TCheckSummary sum;
    if (bDirect) sum.Add(nTo);
    if (nRookTo >= 0 && ManAttacks(b.m_board, nRookTo, nKing)) sum.Add(nRookTo);
    if (nThrough >= 0) sum.Add(nThrough);
    if (nCaptured >= 0)
        if (const int s = SliderThrough<bWhiteAttacks>(b, nKing, nCaptured); s >= 0) sum.Add(s);
    return sum.Byte();
}

// Castling rook: its square holds the root's code and no move of the line (from the parent
// upwards) arrived on it.
inline bool IsRookUntouchedOnLine(const TChessboard& child, int nRookSq) noexcept {
    const TChessboard* p = child.m_pParent ? child.m_pParent : &child;
    for (; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == nRookSq) return false;
    return p->m_board[nRookSq] == child.m_board[nRookSq];
}

inline bool IsValidPromotionKind(std::uint8_t k) noexcept {
    return k == FIG_QUEEN || k == FIG_ROOK || k == FIG_BISHOP || k == FIG_KNIGHT;
}

inline bool HasSameColouredWhiteBishops(const TChessboard& b) noexcept {
    if (b.m_nWhiteBishops < 2) return false;
    int aColour[2] = {0, 0};
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_BISHOP && ++aColour[SquareColor(s)] > 1) return true;
    return false;
}

inline void ReplaceGuardSquare(TChessboard& b, int nOld, int nNew) noexcept {
    for (std::uint8_t& s : b.DLFUSquares)
        if (s == nOld) {
            s = std::uint8_t(nNew);
            return;
        }
}

inline bool FreeGuardSquare(TChessboard& b, int nSq) noexcept {
    for (std::uint8_t& s : b.DLFUSquares)
        if (s == nSq) {
            s = SQ_NONE;
            return true;
        }
    return false;
}

}  // namespace

// The window's forms leave out the engine's verdicts on the line: the White one takes no bishop
// off the board at the root in one-colour state 3, plays the king onto a frozen man's square,
// and never refuses for material (a bare Black king against bishops only marks the traits); the
// Black ones never answer "hopeless" and always test the king's safety; the replay form also
// leaves the register marks as they were. All clear the per-ply word as the engine's do: the
// window's nodes share the thread's words with the search that starts from them.
enum class TMakeForm : std::uint8_t { Engine, Gui, Replay };

template <TMakeForm eForm>
std::uint8_t MakeWhiteMoveIn(TChessboard& b, TMove& move, std::uint64_t uSafeKingSteps = 0) noexcept {
    constexpr bool bGui = eForm != TMakeForm::Engine;
    const THeuristicHooks& hooks = g_heuristicHooks;

    // 1. One-colour modes.
    if (b.OneColorPlayState() != 0 && hooks.fnWhiteOneColorStep &&
        !(bGui && b.OneColorPlayState() == 3 && b.m_nMoves == b.m_nRootMoves) &&
        hooks.fnWhiteOneColorStep(b, move) == THookVerdict::Refuse)
        return 0;

    // 2-5. The mover lands (promoted when the move says so), the from-square empties.
    const int f = move.m_from, t = move.m_to;
    const std::uint8_t ucMover = b.m_board[f];
    if (!IsWhiteMan(ucMover)) return 0;
    const std::uint8_t k = PieceKind(ucMover);
    std::uint8_t c = b.m_board[t];
    const bool bEnPassant = k == FIG_PAWN && c == EMPTY && FileOf(t) != FileOf(f);
    move.m_score = bEnPassant ? 1 : 0;
    const std::uint8_t ucPromotion = move.PromotionKind();
    if (k == FIG_PAWN && (ucPromotion != 0 || RankOf(t) == 7)) {
        // A move text may carry any kind: only a pawn reaching the last rank as one of the four
        // pieces keeps the node sound.
        if (RankOf(t) != 7 || !IsValidPromotionKind(ucPromotion)) return 0;
        b.m_board[t] = std::uint8_t(FIG_WHITE | ucPromotion);
        b.CountWhitePromotion(&move);
        if (ucPromotion == FIG_QUEEN) b.m_usNodeFlags |= NODE_FLAG_QUEEN_PROMOTION;
        if (ucPromotion & FIG_ROOK)
            b.m_shPositionTraits &= std::uint16_t(~TRAIT_BLACK_KING_UNHEMMED);
        else if ((b.m_shPositionTraits & TRAIT_BLACK_KING_UNHEMMED) && hooks.fnWhitePromotionTraitsStep)
            hooks.fnWhitePromotionTraitsStep(b, move);
    } else if (ucPromotion != 0) {
        return 0;
    } else {
        b.m_board[t] = ucMover;
    }
    b.m_board[f] = EMPTY;

    // 6. By kind; the legality tests.
    const int nKing = b.WhiteKingSquare();
    int nRookTo = -1, nCapturedSq = t;
    auto exposesKing = [&b, nKing](int nVia) { return SliderThrough<false>(b, nKing, nVia) >= 0; };
    auto kingSafety = [&]() {
        if (b.IsWhiteInCheck()) return !IsAttackedByBlackBitwise(b, b.WhiteKingSquare());
        return !exposesKing(f);
    };
    switch (k) {
    case FIG_KING: {
        const int nDf = FileOf(t) - FileOf(f);
        if (f == 4 && (nDf == 2 || nDf == -2)) {
            const int nRookFrom = nDf > 0 ? f + 3 : f - 4;
            nRookTo = nDf > 0 ? f + 1 : f - 1;
            if (!IsRookUntouchedOnLine(b, nRookFrom)) return 0;
            b.m_board[nRookTo] = b.m_board[nRookFrom];
            b.m_board[nRookFrom] = EMPTY;
            if (b.m_whiteRookSquares[0] == nRookFrom)
                b.m_whiteRookSquares[0] = std::uint8_t(nRookTo);
            else
                b.m_whiteRookSquares[1] = std::uint8_t(nRookTo);
        }
        if (!bGui && (b.Heur & SH_SINGLEQUEENMATE) && hooks.fnIsFrozenMan && hooks.fnIsFrozenMan(b, std::uint8_t(f)))
            return 0;
        if (!((uSafeKingSteps >> t) & 1) && IsAttackedByBlackBitwise(b, t)) return 0;
        b.m_cWhiteKingFile = std::int8_t(FileOf(t));
        b.m_cWhiteKingRank = std::int8_t(RankOf(t));
        break;
    }
    case FIG_QUEEN:
        b.m_whiteQueenSquare = std::uint8_t(t);
        if (!kingSafety()) return 0;
        break;
    case FIG_ROOK:
    case FIG_BISHOP:
    case FIG_KNIGHT: {
        std::uint8_t* pSlots = k == FIG_ROOK     ? b.m_whiteRookSquares
                               : k == FIG_BISHOP ? b.m_whiteBishopSquares
                                                 : b.m_whiteKnightSquares;
        if (pSlots[0] == f)
            pSlots[0] = std::uint8_t(t);
        else
            pSlots[1] = std::uint8_t(t);
        if (!kingSafety()) return 0;
        break;
    }
    case FIG_PAWN:
        if (bEnPassant) {
            nCapturedSq = t - 8;
            if (RankOf(f) != 4 || b.m_board[nCapturedSq] != BLACK_PAWN) return 0;
            b.m_board[nCapturedSq] = EMPTY;
            c = BLACK_PAWN;
            if (b.IsWhiteInCheck()) {
                if (IsAttackedByBlackBitwise(b, b.WhiteKingSquare())) return 0;
            } else if (exposesKing(nCapturedSq) || exposesKing(f)) {
                return 0;
            }
        } else if (!kingSafety()) {
            return 0;
        }
        break;
    default: return 0;  // no White man on the from-square
    }

    // 7. Captured-man bookkeeping.
    if (c != EMPTY) {
        UncountTakenBlackMan(b, c);
        const unsigned nLogged = (b.m_ucLineState & LINE_STATE_WHITE_CAPTURES_MASK) >> 4;
        if (nLogged < 3) {
            if (b.m_pSearchData && hooks.fnLogCapture)
                hooks.fnLogCapture(b, true, nLogged, c, std::uint8_t(nCapturedSq));
            b.m_ucLineState = std::uint8_t(b.m_ucLineState + 0x10);
        }
        if (b.Heur && hooks.fnWhiteCaptureStep && hooks.fnWhiteCaptureStep(b, move, c) == THookVerdict::Refuse) {
            if constexpr (!bGui) return 0;
            b.m_shPositionTraits |= TRAIT_BLACK_ONLY_KING;   // its only refusal: a bare Black king
        }
    }

    // 8-10. The move is stored, the Black king's check state recomputed, one ply less.
    b.m_lastMove = move;
    b.m_cBlackKingCheck = CheckAfterMove<true>(b, b.BlackKingSquare(), t, nRookTo, f, bEnPassant ? nCapturedSq : -1);
    --b.m_nMoves;

    // 11. After a capture: guard squares, precalculated data, material and relaxation rules.
    if (c != EMPTY) {
        if ((b.Heur & SH_DONTLETFIGUREUNBLOCK) && FreeGuardSquare(b, nCapturedSq) && (b.Heur & SH_KEYSQUARE) &&
            hooks.fnWhiteKeySquareStep)
            hooks.fnWhiteKeySquareStep(b, move, c);
        if (hooks.fnUpdatePrecalculatedDataFlag) hooks.fnUpdatePrecalculatedDataFlag(b);
        if (!bGui && b.Heur && hooks.fnWhiteAfterCaptureStep &&
            hooks.fnWhiteAfterCaptureStep(b, move, c) == THookVerdict::Refuse)
            return 0;
        if (b.Heur && hooks.fnWhiteAutoRelaxStep) hooks.fnWhiteAutoRelaxStep(b, move, c);
    }

    // 12. First-move marker.
    if ((b.m_usNodeFlags & NODE_FLAG_CONSTRUCTED) && !(move.m_promotion & MOVE_MARK_WHITE))
        b.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_CONSTRUCTED);

    // 13. After a promotion.
    if (ucPromotion != 0) {
        if (hooks.fnUpdatePrecalculatedDataFlag) hooks.fnUpdatePrecalculatedDataFlag(b);
        if (b.Heur && hooks.fnWhitePromotionStoredStep) hooks.fnWhitePromotionStoredStep(b, move);
        if ((b.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP) && !(b.m_nWhiteBishops == 1 && b.m_nWhitePawns > 0))
            b.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_WRONG_BISHOP);
    }

    // 14-16.
    ClearPlyWord(b);
    b.m_cWhiteKingCheck = CHECK_NONE;
    return 1;
}

std::uint8_t MakeWhiteMove(TChessboard& b, TMove& move) noexcept { return MakeWhiteMoveIn<TMakeForm::Engine>(b, move); }
std::uint8_t MakeWhiteMoveKnowingSafeKingSteps(TChessboard& b, TMove& move, std::uint64_t uSafeKingSteps) noexcept {
    // Only the king's steps from his square read the set: never castling, never another man.
    const int nKing = b.WhiteKingSquare();
    if (move.m_from != nKing || unsigned(nKing) >= 64) uSafeKingSteps = 0;
    else uSafeKingSteps &= detail::kSetKingRing[std::size_t(nKing)];
    return MakeWhiteMoveIn<TMakeForm::Engine>(b, move, uSafeKingSteps);
}
bool MakeWhiteMoveForGui(TChessboard& b, TMove& move) noexcept { return MakeWhiteMoveIn<TMakeForm::Gui>(b, move) != 0; }

bool MakeWhitePass(TChessboard& b) noexcept {
    const std::uint8_t ucKing = std::uint8_t(b.WhiteKingSquare());
    b.m_lastMove.m_from = ucKing;
    b.m_lastMove.m_to = ucKing;
    b.m_lastMove.m_promotion = 0;
    --b.m_nMoves;
    ClearPlyWord(b);
    return true;
}

template <TMakeForm eForm>
std::int8_t MakeBlackMoveIn(TChessboard& b, TMove& move, std::uint8_t ucLegal) noexcept {
    constexpr bool bGui = eForm != TMakeForm::Engine;
    if constexpr (bGui) ucLegal = 0;
    const THeuristicHooks& hooks = g_heuristicHooks;
    const int f = move.m_from, t = move.m_to;

    // 1. Pass.
    if (f == t) {
        --b.m_nMoves;
        ClearPlyWord(b);
        b.m_lastMove = move;
        b.m_cWhiteKingCheck = CHECK_NONE;
        return MAKE_DONE;
    }

    // 2. The mover, the captured man, pawn rules and en passant.
    const TMove prevMove = b.m_lastMove;  // White's move into the parent
    const std::uint8_t ucMover = b.m_board[f];
    if (!IsBlackMan(ucMover)) return MAKE_REFUSED;
    const std::uint8_t k = PieceKind(ucMover);
    std::uint8_t c = b.m_board[t];
    int nCapturedSq = t;
    bool bEnPassant = false;
    move.m_score = 0;
    if (k == FIG_PAWN) {
        if ((ucMover & FIG_MARKED) && FileOf(f) == FileOf(t)) return MAKE_REFUSED;
        if ((b.Heur & SH_USEBLOCKBLACKPAWNSLEVEL) && hooks.fnBlackPawnBlockStep &&
            hooks.fnBlackPawnBlockStep(b) == THookVerdict::Refuse)
            return MAKE_REFUSED;
        if (c == EMPTY && FileOf(t) != FileOf(f)) {
            // Only a capture of the White pawn beside: anything else would corrupt the counters.
            if (RankOf(f) != 3 || b.m_board[t + 8] != WHITE_PAWN) return MAKE_REFUSED;
            bEnPassant = true;
            move.m_score = 1;
            c = WHITE_PAWN;
            nCapturedSq = t + 8;
            b.m_board[nCapturedSq] = EMPTY;
            if (b.Heur & SH_DONTLETFIGUREUNBLOCK) FreeGuardSquare(b, nCapturedSq);
        }
    }

    // 3. The mover lands (promoted when the move says so), the from-square empties.
    const std::uint8_t ucPromotion = move.PromotionKind();
    if (k == FIG_PAWN && (ucPromotion != 0 || RankOf(t) == 0)) {
        if (RankOf(t) != 0 || !IsValidPromotionKind(ucPromotion)) return MAKE_REFUSED;
        b.m_board[t] = std::uint8_t(FIG_BLACK | ucPromotion);
        b.CountBlackPromotion(&move);
        if (b.m_pSearchData && hooks.fnBlackPromotionStep) hooks.fnBlackPromotionStep(b);
        if ((b.m_usNodeFlags & NODE_FLAG_PROMOTED_BLACK_MASK) != NODE_FLAG_PROMOTED_BLACK_MASK) ++b.m_usNodeFlags;
    } else if (ucPromotion != 0) {
        return MAKE_REFUSED;
    } else {
        b.m_board[t] = ucMover;
    }
    b.m_board[f] = EMPTY;

    // 4. Castling: the rook goes along when it is its root self, untouched by the line.
    int nRookTo = -1;
    if (k == FIG_KING && f == 60 && (t == 62 || t == 58)) {
        const int nRookFrom = t > f ? f + 3 : f - 4;
        nRookTo = t > f ? f + 1 : f - 1;
        if (!IsRookUntouchedOnLine(b, nRookFrom)) return MAKE_REFUSED;
        b.m_board[nRookTo] = BLACK_ROOK;
        b.m_board[nRookFrom] = EMPTY;
        if (b.Heur & SH_DONTLETFIGUREUNBLOCK) ReplaceGuardSquare(b, nRookFrom, nRookTo);
    }

    // 5. Captured-man bookkeeping.
    if (c != EMPTY) {
        bool bPiece = true;
        switch (c) {
        case WHITE_PAWN: --b.m_nWhitePawns; bPiece = false; break;
        case WHITE_BISHOP: --b.m_nWhiteBishops; break;
        case WHITE_ROOK: --b.m_nWhiteRooks; break;
        case WHITE_QUEEN: --b.m_nWhiteQueens; break;
        case WHITE_KNIGHT: --b.m_nWhiteKnights; break;
        default: bPiece = false; break;
        }
        const unsigned nLogged = (b.m_ucLineState & LINE_STATE_BLACK_CAPTURES_MASK) >> 2;
        if (nLogged < 3) {
            if (b.m_pSearchData && hooks.fnLogCapture)
                hooks.fnLogCapture(b, false, nLogged, c, std::uint8_t(nCapturedSq));
            b.m_ucLineState = std::uint8_t(b.m_ucLineState + 0x04);
        }
        if (bPiece) {
            if (b.m_bWhitePieceSquaresValid) {
                std::uint8_t* pSlots = c == WHITE_ROOK     ? b.m_whiteRookSquares
                                       : c == WHITE_BISHOP ? b.m_whiteBishopSquares
                                       : c == WHITE_KNIGHT ? b.m_whiteKnightSquares
                                                           : nullptr;
                const std::uint8_t nLeft = c == WHITE_ROOK     ? b.m_nWhiteRooks
                                           : c == WHITE_BISHOP ? b.m_nWhiteBishops
                                                               : b.m_nWhiteKnights;
                if (pSlots && nLeft > 0 && pSlots[0] == t) pSlots[0] = pSlots[1];
            } else if (b.m_nWhiteQueens <= 1 && b.m_nWhiteRooks <= 2 && b.m_nWhiteBishops <= 2 &&
                       b.m_nWhiteKnights <= 2 && !HasSameColouredWhiteBishops(b)) {
                b.RefreshWhitePieceSquares();
            }
            if (hooks.fnBlackPieceCaptureStep) hooks.fnBlackPieceCaptureStep(b, move, c);
        }
        if ((c == WHITE_ROOK || c == WHITE_QUEEN) && (move.m_promotion & MOVE_MARK_BLACK) &&
            (b.Heur & SH_SAVEQUEENROOK) && b.m_pSearchData && hooks.fnBlackMarkedCaptureStep)
            hooks.fnBlackMarkedCaptureStep(b);
    }

    // 6-7. King moves and the legality tests.
    bool bHopeless = false;
    if (k == FIG_KING) {
        b.m_cBlackKingFile = std::int8_t(FileOf(t));
        b.m_cBlackKingRank = std::int8_t(RankOf(t));
        b.UpdateBlackKingEdgeDistance();
        if (!ucLegal && IsAttackedByWhite(b, FileOf(t), RankOf(t))) return MAKE_REFUSED;
        if (b.Heur && (move.m_promotion & MOVE_MARK_BLACK) && b.m_pSearchData && hooks.fnBlackMarkedKingMoveStep)
            hooks.fnBlackMarkedKingMoveStep(b);
        if ((b.Heur & SH_KEYWHITEFIGURE) && hooks.fnBlackKeyFigureStep) hooks.fnBlackKeyFigureStep(b, move);
        if (!bGui && b.Heur && hooks.fnBlackKingMoveStep && hooks.fnBlackKingMoveStep(b, move) == THookVerdict::Hopeless)
            bHopeless = true;
    } else if (!ucLegal) {
        const int nKing = b.BlackKingSquare();
        if (b.IsBlackInCheck()) {
            if (IsAttackedByWhite(b, b.m_cBlackKingFile, b.m_cBlackKingRank)) return MAKE_REFUSED;
        } else {
            if (bEnPassant && SliderThrough<true>(b, nKing, nCapturedSq) >= 0) return MAKE_REFUSED;
            if (SliderThrough<true>(b, nKing, f) >= 0) return MAKE_REFUSED;
        }
    }

    // 8-9. The move is stored, the White king's check state recomputed, one ply less.
    b.m_lastMove = move;
    b.m_cWhiteKingCheck =
        CheckAfterMove<false>(b, b.WhiteKingSquare(), t, nRookTo, f, bEnPassant ? nCapturedSq : -1);
    --b.m_nMoves;

    // 10. Guard squares and the key square.
    if (b.Heur & SH_DONTLETFIGUREUNBLOCK) ReplaceGuardSquare(b, f, t);
    if ((b.Heur & SH_KEYSQUARE) && hooks.fnBlackKeySquareStep) hooks.fnBlackKeySquareStep(b, move);

    // 11.
    b.m_cBlackKingCheck = CHECK_NONE;

    // 12-14. Material verdicts, precalculated data, single-queen-mate activation.
    if (!bHopeless) {
        const std::uint8_t ucPrevPromotion = prevMove.PromotionKind();
        const bool bWatched = (b.m_usNodeFlags & 0x0C00) != 0;
        if (bWatched || c != EMPTY || ucPrevPromotion == FIG_BISHOP || ucPrevPromotion == FIG_KNIGHT) {
            if (!bGui && b.Heur && hooks.fnBlackMaterialStep &&
                hooks.fnBlackMaterialStep(b, move, c) == THookVerdict::Hopeless)
                bHopeless = true;
            else if (eForm != TMakeForm::Replay && hooks.fnUpdatePrecalculatedDataFlag)
                hooks.fnUpdatePrecalculatedDataFlag(b);
        } else if (eForm != TMakeForm::Replay && ucPromotion != 0 && hooks.fnUpdatePrecalculatedDataFlag) {
            hooks.fnUpdatePrecalculatedDataFlag(b);
        }
        if (!bHopeless && hooks.fnBlackSingleQueenMateStep && b.m_pSearchData && b.m_nMoves > 9 &&
            b.m_ucSearchType == 1 && b.m_nWhitePawns == 0 && b.m_nWhiteRooks == 0 && b.m_nWhiteQueens == 1) {
            bool bMaterialChanged = c != EMPTY || ucPrevPromotion != 0;
            if (!bMaterialChanged && b.m_pParent && b.m_pParent->m_pParent && !prevMove.IsPass())
                bMaterialChanged = b.m_pParent->m_pParent->m_board[prevMove.m_to] != EMPTY;
            if (bMaterialChanged) hooks.fnBlackSingleQueenMateStep(b);
        }
    }

    // 15-16.
    ClearPlyWord(b);
    return bHopeless ? MAKE_HOPELESS : MAKE_DONE;
}

// Both verdicts put the moved man on its target for the length of the tests and ask the same
// questions on the same board as the make-move does: the counters are the parent's, which the
// make-move changes only by a promotion (the new piece stands on the target and is found by the
// direct test) or by a capture of the other side's men (not read by these tests).
std::int8_t WhiteMoveCheckVerdict(TChessboard& b, const TMove& move) noexcept {
    if (b.Heur != 0 || b.OneColorPlayState() != 0) return MOVE_NOT_JUDGED;
    const int f = move.m_from, t = move.m_to;
    if (f >= 64 || t >= 64 || f == t) return MOVE_NOT_JUDGED;
    const std::uint8_t ucMover = b.m_board[f];
    if (!IsWhiteMan(ucMover)) return MOVE_IS_REFUSED;
    const std::uint8_t k = PieceKind(ucMover);
    const std::uint8_t c = b.m_board[t];
    if (IsWhiteMan(c) || c == BLACK_KING) return MOVE_NOT_JUDGED;
    const std::uint8_t ucPromotion = move.PromotionKind();
    std::uint8_t ucPlaced = ucMover;
    if (k == FIG_PAWN) {
        if (c == EMPTY && FileOf(t) != FileOf(f)) return MOVE_NOT_JUDGED;  // en passant
        if (ucPromotion != 0 || RankOf(t) == 7) {
            if (RankOf(t) != 7 || !IsValidPromotionKind(ucPromotion)) return MOVE_IS_REFUSED;
            ucPlaced = std::uint8_t(FIG_WHITE | ucPromotion);
        }
    } else if (ucPromotion != 0) {
        return MOVE_IS_REFUSED;
    } else if (k == FIG_KING) {
        const int nDf = FileOf(t) - FileOf(f);
        if (f == 4 && (nDf == 2 || nDf == -2)) return MOVE_NOT_JUDGED;  // castling
    }
    b.m_board[t] = ucPlaced;
    b.m_board[f] = EMPTY;
    bool bLegal;
    if (k == FIG_KING)
        bLegal = !IsAttackedByBlackBitwise(b, t);
    else if (b.IsWhiteInCheck())
        bLegal = !IsAttackedByBlackBitwise(b, b.WhiteKingSquare());
    else
        bLegal = SliderThrough<false>(b, b.WhiteKingSquare(), f) < 0;
    bool bCheck = false;
    if (bLegal) {
        const int nKing = b.BlackKingSquare();
        bCheck = ManAttacks(b.m_board, t, nKing) || SliderThrough<true>(b, nKing, f) >= 0;
    }
    b.m_board[f] = ucMover;
    b.m_board[t] = c;
    return !bLegal ? MOVE_IS_REFUSED : bCheck ? MOVE_GIVES_CHECK : MOVE_GIVES_NO_CHECK;
}

TWhiteMoveChecks::TWhiteMoveChecks(TChessboard& b) noexcept : m_b(b) {
    if (b.Heur != 0 || b.OneColorPlayState() != 0) return;
    if (b.IsWhiteInCheck()) {
        m_bInCheck = true;
        return;
    }
    m_bUsable = true;
    const std::uint8_t* pB = b.m_board;
    const int K = b.BlackKingSquare(), W = b.WhiteKingSquare();
    for (const std::int8_t nOff : KnightJumpTable(K)) m_uKnightChecks |= std::uint64_t(1) << (K + nOff);
    // A White pawn on s attacks s + 7 (towards the a-file) and s + 9.
    if (RankOf(K) >= 1) {
        if (FileOf(K) < 7) m_uPawnChecks |= std::uint64_t(1) << (K - 7);
        if (FileOf(K) > 0) m_uPawnChecks |= std::uint64_t(1) << (K - 9);
    }
    // Along each ray of either king, read from the occupied squares: its squares up to the first
    // man, and that man (when White's) with a slider of the line next behind him.
    const std::uint64_t uOccupied = SquaresOccupied(pB);
    auto nearest = [](std::uint64_t u, int d) { return d < 4 ? std::countr_zero(u) : 63 - std::countl_zero(u); };
    for (int d = 0; d < 8; ++d) {
        const bool bStraight = d == 0 || d == 1 || d == 4 || d == 5;
        const auto& aRays = detail::kSetRays[std::size_t(d)];
        std::uint64_t uRay = aRays[std::size_t(K)];
        if (const std::uint64_t uMen = uRay & uOccupied) {
            const int nFirst = nearest(uMen, d);
            uRay &= ~aRays[std::size_t(nFirst)];
            if (IsWhiteMan(pB[nFirst]))
                if (const std::uint64_t uBehind = aRays[std::size_t(nFirst)] & uOccupied) {
                    const std::uint8_t c = pB[nearest(uBehind, d)];
                    if (bStraight ? IsWhiteLineSlider(c) : IsWhiteDiagonalSlider(c)) m_uDiscoverers |= std::uint64_t(1) << nFirst;
                }
        }
        (bStraight ? m_uLineChecks : m_uDiagonalChecks) |= uRay;
        if (const std::uint64_t uMen = aRays[std::size_t(W)] & uOccupied) {
            const int nFirst = nearest(uMen, d);
            if (IsWhiteMan(pB[nFirst]))
                if (const std::uint64_t uBehind = aRays[std::size_t(nFirst)] & uOccupied) {
                    const std::uint8_t c = pB[nearest(uBehind, d)];
                    if (bStraight ? IsBlackLineSlider(c) : IsBlackDiagonalSlider(c)) m_uPinned |= std::uint64_t(1) << nFirst;
                }
        }
    }
}

// A quiet or capturing move of a man that is not the king and does not promote: the direct check
// from the target (the rays were read with the man on his square; a man leaving a ray of the king
// along that ray would have been checking already), the uncovered slider behind the from-square
// unless the man stays on that ray, and the pin.
// The squares next to the White king that Black attacks once the king has left his square (the
// lines through it open), by the same men and behind the same counters' gates as
// IsAttackedByBlackBitwise asks about on the board after the king's step: a man never attacks
// his own square, so a Black man the step takes counts for no square the answer is read at.
std::uint64_t TWhiteMoveChecks::BlackAttacksNextToKing() noexcept {
    if (m_bKingStepsRead) return m_uKingStepAttacks;
    m_bKingStepsRead = true;
    const TChessboard& b = m_b;
    const std::uint8_t* pB = b.m_board;
    const int W = b.WhiteKingSquare();
    const std::uint64_t uTargets = detail::kSetKingRing[std::size_t(W)];
    std::uint64_t u = detail::kSetKingRing[std::size_t(b.BlackKingSquare())];
    const std::uint64_t uPawns = SquaresMatching(pB, 0x82, 0x82);  // IsBlackPawn: marked pawns too
    u |= ((uPawns & ~detail::kSetFileA) >> 9) | ((uPawns & ~detail::kSetFileH) >> 7);
    if (b.m_nBlackKnights)
        for (std::uint64_t uKnights = SquaresMatching(pB, 0xFF, BLACK_KNIGHT); uKnights; uKnights &= uKnights - 1)
            u |= detail::kSetKnightJumps[std::size_t(__builtin_ctzll(uKnights))];
    const bool bDiagonals = (b.m_nBlackQueens | b.m_nBlackBishops) != 0;
    const bool bLines = (b.m_nBlackQueens | b.m_nBlackRooks) != 0;
    if ((bDiagonals || bLines) && (uTargets & ~u)) {
        const TBlackSliderSets sets = ReadBlackSliderSets(pB);
        const std::uint64_t uOccupied = sets.m_uOccupied & ~(std::uint64_t(1) << W);
        if (bDiagonals) u |= detail::SlidersReachAmong<false, true>(sets.m_uDiagonal, uOccupied, uTargets & ~u);
        if (bLines && (uTargets & ~u)) u |= detail::SlidersReachAmong<true, false>(sets.m_uStraight, uOccupied, uTargets & ~u);
    }
    m_uKingStepAttacks = u & uTargets;
    return m_uKingStepAttacks;
}

// A step of the White king onto a square next to him, judged as WhiteMoveCheckVerdict judges it,
// the target's safety read from the node's set instead of tested square by square.
std::int8_t TWhiteMoveChecks::KingStepVerdict(const TMove& move) noexcept {
    const int f = move.m_from, t = move.m_to;
    if (f != m_b.WhiteKingSquare() || move.PromotionKind() != 0 || !((detail::kSetKingRing[std::size_t(f)] >> t) & 1))
        return WhiteMoveCheckVerdict(m_b, move);
    const std::uint8_t c = m_b.m_board[t];
    if (IsWhiteMan(c) || c == BLACK_KING) return MOVE_NOT_JUDGED;
    if ((BlackAttacksNextToKing() >> t) & 1) return MOVE_IS_REFUSED;
    m_uSafeKingSteps |= std::uint64_t(1) << t;
    // Safe: the king never gives check himself, the step may uncover a White line.
    const std::uint8_t ucKing = m_b.m_board[f];
    m_b.m_board[t] = ucKing;
    m_b.m_board[f] = EMPTY;
    const bool bCheck = SliderThrough<true>(m_b, m_b.BlackKingSquare(), f) >= 0;
    m_b.m_board[f] = ucKing;
    m_b.m_board[t] = c;
    return bCheck ? MOVE_GIVES_CHECK : MOVE_GIVES_NO_CHECK;
}

// While White is in check: WhiteMoveCheckVerdict, a king step judged legal noted as safe.
std::int8_t TWhiteMoveChecks::InCheckVerdict(const TMove& move) noexcept {
    const std::int8_t v = WhiteMoveCheckVerdict(m_b, move);
    if (v != MOVE_IS_REFUSED && v != MOVE_NOT_JUDGED) {
        const int f = move.m_from, t = move.m_to;  // on the board: the verdict judged the move
        if (m_b.m_board[f] == WHITE_KING && move.PromotionKind() == 0 && ((detail::kSetKingRing[std::size_t(f)] >> t) & 1))
            m_uSafeKingSteps |= std::uint64_t(1) << t;
    }
    return v;
}

std::int8_t TWhiteMoveChecks::Verdict(const TMove& move) noexcept {
    if (!m_bUsable) return m_bInCheck ? InCheckVerdict(move) : MOVE_NOT_JUDGED;
    const int f = move.m_from, t = move.m_to;
    if (f >= 64 || t >= 64 || f == t) return MOVE_NOT_JUDGED;
    const std::uint8_t ucMover = m_b.m_board[f];
    const std::uint8_t k = PieceKind(ucMover);
    if (ucMover == WHITE_KING) return KingStepVerdict(move);
    if (!IsWhiteMan(ucMover) || k == FIG_KING || move.PromotionKind() != 0) return WhiteMoveCheckVerdict(m_b, move);
    const std::uint8_t c = m_b.m_board[t];
    if (IsWhiteMan(c) || c == BLACK_KING) return MOVE_NOT_JUDGED;
    if (k == FIG_PAWN && (RankOf(t) == 7 || (c == EMPTY && FileOf(t) != FileOf(f))))
        return WhiteMoveCheckVerdict(m_b, move);
    const std::uint64_t uFrom = std::uint64_t(1) << f, uTo = std::uint64_t(1) << t;
    if ((m_uPinned & uFrom) && LineStep(m_b.WhiteKingSquare(), t) != LineStep(m_b.WhiteKingSquare(), f))
        return MOVE_IS_REFUSED;
    bool bCheck;
    switch (k) {
    case FIG_PAWN: bCheck = (m_uPawnChecks & uTo) != 0; break;
    case FIG_KNIGHT: bCheck = (m_uKnightChecks & uTo) != 0; break;
    case FIG_BISHOP: bCheck = (m_uDiagonalChecks & uTo) != 0; break;
    case FIG_ROOK: bCheck = (m_uLineChecks & uTo) != 0; break;
    case FIG_QUEEN: bCheck = ((m_uLineChecks | m_uDiagonalChecks) & uTo) != 0; break;
    default: return WhiteMoveCheckVerdict(m_b, move);
    }
    if (!bCheck && (m_uDiscoverers & uFrom)) {
        const int K = m_b.BlackKingSquare();
        bCheck = LineStep(K, t) != LineStep(K, f);
    }
    return bCheck ? MOVE_GIVES_CHECK : MOVE_GIVES_NO_CHECK;
}

std::int8_t BlackMoveCheckVerdict(TChessboard& b, const TMove& move) noexcept {
    if (b.Heur != 0 || b.OneColorPlayState() != 0) return MOVE_NOT_JUDGED;
    const int f = move.m_from, t = move.m_to;
    if (f >= 64 || t >= 64 || f == t) return MOVE_NOT_JUDGED;
    const std::uint8_t ucMover = b.m_board[f];
    if (!IsBlackMan(ucMover)) return MOVE_IS_REFUSED;
    const std::uint8_t k = PieceKind(ucMover);
    const std::uint8_t c = b.m_board[t];
    // A captured White piece leaves White's cached squares first: the make-move's tests read them.
    if (c != EMPTY && c != WHITE_PAWN) return MOVE_NOT_JUDGED;
    const std::uint8_t ucPromotion = move.PromotionKind();
    std::uint8_t ucPlaced = ucMover;
    if (k == FIG_PAWN) {
        if ((ucMover & FIG_MARKED) && FileOf(f) == FileOf(t)) return MOVE_IS_REFUSED;
        if (c == EMPTY && FileOf(t) != FileOf(f)) return MOVE_NOT_JUDGED;  // en passant
        if (ucPromotion != 0 || RankOf(t) == 0) {
            if (RankOf(t) != 0 || !IsValidPromotionKind(ucPromotion)) return MOVE_IS_REFUSED;
            ucPlaced = std::uint8_t(FIG_BLACK | ucPromotion);
        }
    } else if (ucPromotion != 0) {
        return MOVE_IS_REFUSED;
    } else if (k == FIG_KING && f == 60 && (t == 62 || t == 58)) {
        return MOVE_NOT_JUDGED;  // castling
    }
    b.m_board[t] = ucPlaced;
    b.m_board[f] = EMPTY;
    bool bLegal;
    if (k == FIG_KING)
        bLegal = !IsAttackedByWhite(b, FileOf(t), RankOf(t));
    else if (b.IsBlackInCheck())
        bLegal = !IsAttackedByWhite(b, b.m_cBlackKingFile, b.m_cBlackKingRank);
    else
        bLegal = SliderThrough<true>(b, b.BlackKingSquare(), f) < 0;
    bool bCheck = false;
    if (bLegal) {
        const int nKing = b.WhiteKingSquare();
        bCheck = ManAttacks(b.m_board, t, nKing) || SliderThrough<false>(b, nKing, f) >= 0;
    }
    b.m_board[f] = ucMover;
    b.m_board[t] = c;
    return !bLegal ? MOVE_IS_REFUSED : bCheck ? MOVE_GIVES_CHECK : MOVE_GIVES_NO_CHECK;
}

std::int8_t MakeBlackMove(TChessboard& b, TMove& move, std::uint8_t ucLegal) noexcept {
    return MakeBlackMoveIn<TMakeForm::Engine>(b, move, ucLegal);
}
bool MakeBlackMoveForGui(TChessboard& b, TMove& move, std::uint8_t ucFlag) noexcept {
    return MakeBlackMoveIn<TMakeForm::Gui>(b, move, ucFlag) != MAKE_REFUSED;
}
bool MakeBlackMoveForReplay(TChessboard& b, TMove& move, std::uint8_t ucFlag) noexcept {
    return MakeBlackMoveIn<TMakeForm::Replay>(b, move, ucFlag) != MAKE_REFUSED;
}

}  // namespace tarnwick
