/*
 * Keeps a node's derived data in step with its 64-square board array: man counters, king
 * coordinates and the short lists of White piece squares. Derive builds them from scratch for
 * InitFromBoard and UpdateFromBoard; PlacePiece and UncountPiece then adjust them man by man, and
 * the temporary move and removal objects pair those two so that the destructor puts the men back.
 * The White lists hold only while m_bWhitePieceSquaresValid is 1: a man that does not fit clears
 * it, and here only Derive and RefreshWhitePieceSquares set it again. The history methods read the
 * chain of parent nodes and their last moves instead.
 */
#include "core/chessboard.h"

#include <cstring>

#include "core/attacks.h"
#include "core/heuristic_hooks.h"

namespace tarnwick {

namespace {

// A root with a parent is a later position of the problem (moves were played on the board before
// the search started); the move-origin walk only looks past the root in that case. The problem
// record lives above the core, so its flag is read through the hook the search installs.
bool IsLaterPositionRun(const TChessProblem* pProblem) noexcept {
    // Without a problem or an installed hook the answer is false, so CameFromBlackPawn does not
    // look past a search root.
    return pProblem && g_heuristicHooks.fnIsLaterPositionRun && g_heuristicHooks.fnIsLaterPositionRun(*pProblem);
}

// Counter of a man code, or null for codes that are not counted (kings, marked pawn, junk).
std::uint8_t* CounterOf(TChessboard& b, std::uint8_t ucCode) noexcept {
    switch (ucCode) {
    case WHITE_QUEEN: return &b.m_nWhiteQueens;
    case BLACK_QUEEN: return &b.m_nBlackQueens;
    case WHITE_ROOK: return &b.m_nWhiteRooks;
    case BLACK_ROOK: return &b.m_nBlackRooks;
    case WHITE_BISHOP: return &b.m_nWhiteBishops;
    case BLACK_BISHOP: return &b.m_nBlackBishops;
    case WHITE_KNIGHT: return &b.m_nWhiteKnights;
    case BLACK_KNIGHT: return &b.m_nBlackKnights;
    case WHITE_PAWN: return &b.m_nWhitePawns;
    case BLACK_PAWN: return &b.m_nBlackPawns;
    default: return nullptr;
    }
}

// InitFromBoard turns each fault into its own exception text; UpdateFromBoard folds them all into
// false.
enum class TDeriveFault { None, PawnOnEdgeRank, KingCount, BothKingsAttacked };

// The derivation shared by InitFromBoard and UpdateFromBoard; stops at the first fault.
TDeriveFault Derive(TChessboard& b, bool bClearHeuristics) noexcept {
    b.m_nWhiteQueens = b.m_nBlackQueens = b.m_nWhiteRooks = b.m_nBlackRooks = 0;
    b.m_nWhiteBishops = b.m_nBlackBishops = b.m_nWhiteKnights = b.m_nBlackKnights = 0;
    b.m_nWhitePawns = b.m_nBlackPawns = 0;
    // Starts as valid and is cleared by the first White man that finds no slot. The counters go on
    // counting after that, so they stay right even when the lists are not.
    b.m_bWhitePieceSquaresValid = 1;
    int nWhiteKings = 0, nBlackKings = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        switch (c) {
        case EMPTY: break;
        case WHITE_KING:
            b.m_cWhiteKingFile = std::int8_t(s & 7);
            // A square index is rank * 8 + file: 28 gives file 28 & 7 = 4 and rank 28 >> 3 = 3,
            // which is e4.
            b.m_cWhiteKingRank = std::int8_t(s >> 3);
            ++nWhiteKings;
            break;
        case BLACK_KING:
            b.m_cBlackKingFile = std::int8_t(s & 7);
            b.m_cBlackKingRank = std::int8_t(s >> 3);
            ++nBlackKings;
            break;
        case WHITE_PAWN:
        case BLACK_PAWN:
            // Leaves at once, so the counters then cover only the squares before this one and the
            // check fields keep their old values.
            if ((s >> 3) == 0 || (s >> 3) == 7) return TDeriveFault::PawnOnEdgeRank;
            ++*CounterOf(b, c);
            break;
        case WHITE_QUEEN:
            if (b.m_bWhitePieceSquaresValid) {
                if (b.m_nWhiteQueens == 0) b.m_whiteQueenSquare = std::uint8_t(s);
                else b.m_bWhitePieceSquaresValid = 0;
            }
            ++b.m_nWhiteQueens;
            break;
        case WHITE_ROOK:
        case WHITE_KNIGHT: {
            std::uint8_t& n = c == WHITE_ROOK ? b.m_nWhiteRooks : b.m_nWhiteKnights;
            std::uint8_t* pSlots = c == WHITE_ROOK ? b.m_whiteRookSquares : b.m_whiteKnightSquares;
            if (b.m_bWhitePieceSquaresValid) {
                // The count before the increment is the index of the next free slot. Rooks on 0, 7
                // and 35 fill the slots with 0 and 7; the third clears the flag and the count
                // still becomes 3.
                if (n < 2) pSlots[n] = std::uint8_t(s);
                else b.m_bWhitePieceSquaresValid = 0;
            }
            ++n;
            break;
        }
        case WHITE_BISHOP:
            // Two bishops fit only when they stand on different square colours. c1 and f1 fill
            // both slots; c1 and e3 share a colour, so the second one clears the flag.
            if (b.m_bWhitePieceSquaresValid) {
                if (b.m_nWhiteBishops == 0) b.m_whiteBishopSquares[0] = std::uint8_t(s);
                else if (b.m_nWhiteBishops == 1 && SquareColor(s) != SquareColor(b.m_whiteBishopSquares[0]))
                    b.m_whiteBishopSquares[1] = std::uint8_t(s);
                else b.m_bWhitePieceSquaresValid = 0;
            }
            ++b.m_nWhiteBishops;
            break;
        case BLACK_BISHOP:
        case BLACK_ROOK:
        case BLACK_QUEEN:
        case BLACK_KNIGHT:
            ++*CounterOf(b, c);
            break;
        default: break;  // the marked pawn and unknown codes are neither counted nor checked
        }
    }
    // Must come before the attack queries below, which start from the king coordinates found in
    // the loop.
    if (nWhiteKings != 1 || nBlackKings != 1) return TDeriveFault::KingCount;
    b.m_cWhiteKingCheck = FindBlackAttackersOfSquare(b, b.m_cWhiteKingFile, b.m_cWhiteKingRank, nullptr, nullptr);
    b.m_cBlackKingCheck = FindWhiteAttackersOfSquare(b, b.m_cBlackKingFile, b.m_cBlackKingRank, nullptr, nullptr);
    b.UpdateBlackKingEdgeDistance();
    b.m_ucLineState &= std::uint8_t(~LINE_STATE_CAPTURE_COUNTERS_MASK);
    // Bit 0x80 in a check field means that the king is not attacked. One king in check passes; the
    // fault is raised only when the bit is missing from both fields.
    if (!(b.m_cWhiteKingCheck & 0x80) && !(b.m_cBlackKingCheck & 0x80)) return TDeriveFault::BothKingsAttacked;
    if (bClearHeuristics) {
        b.Heur = 0;
        b.m_shPositionTraits = 0;
    }
    return TDeriveFault::None;
}

}  // namespace

bool TChessboard::InitFromBoard(bool bClearHeuristics) {
    switch (Derive(*this, bClearHeuristics)) {
    case TDeriveFault::PawnOnEdgeRank: throw ChessException("Pawns cannot occupy 1st nor 8th line of the chessboard.");
    case TDeriveFault::KingCount: throw ChessException("Illegal number of kings.");
    case TDeriveFault::BothKingsAttacked: throw ChessException("Both kings attacked.");
    case TDeriveFault::None: break;
    }
    return true;
}

// On false the node is left as far as Derive got, so its derived fields are not to be relied on.
bool TChessboard::UpdateFromBoard(bool bClearHeuristics) noexcept {
    return Derive(*this, bClearHeuristics) == TDeriveFault::None;
}

// Overwrites the square without uncounting a man already there, so the caller must uncount that
// one first. The check fields are not recomputed.
void TChessboard::PlacePiece(int nSq, std::uint8_t ucCode) noexcept {
    m_board[nSq] = ucCode;
    switch (ucCode) {
    case WHITE_KING:
        m_cWhiteKingFile = std::int8_t(nSq & 7);
        m_cWhiteKingRank = std::int8_t(nSq >> 3);
        break;
    case BLACK_KING:
        m_cBlackKingFile = std::int8_t(nSq & 7);
        m_cBlackKingRank = std::int8_t(nSq >> 3);
        UpdateBlackKingEdgeDistance();
        break;
    case WHITE_QUEEN:
        if (m_bWhitePieceSquaresValid) {
            if (m_nWhiteQueens == 0) m_whiteQueenSquare = std::uint8_t(nSq);
            else m_bWhitePieceSquaresValid = 0;
        }
        ++m_nWhiteQueens;
        break;
    case WHITE_ROOK:
    case WHITE_KNIGHT: {
        std::uint8_t& n = ucCode == WHITE_ROOK ? m_nWhiteRooks : m_nWhiteKnights;
        std::uint8_t* pSlots = ucCode == WHITE_ROOK ? m_whiteRookSquares : m_whiteKnightSquares;
        if (m_bWhitePieceSquaresValid) {
            if (n < 2) pSlots[n] = std::uint8_t(nSq);
            else m_bWhitePieceSquaresValid = 0;
        }
        ++n;
        break;
    }
    case WHITE_BISHOP:
        if (m_bWhitePieceSquaresValid) {
            if (m_nWhiteBishops == 0) m_whiteBishopSquares[0] = std::uint8_t(nSq);
            else if (m_nWhiteBishops == 1 && SquareColor(nSq) != SquareColor(m_whiteBishopSquares[0]))
                m_whiteBishopSquares[1] = std::uint8_t(nSq);
            else m_bWhitePieceSquaresValid = 0;
        }
        ++m_nWhiteBishops;
        break;
    default:
        // A code without a counter, such as the marked pawn or EMPTY, is just written to the
        // board.
        if (std::uint8_t* pCounter = CounterOf(*this, ucCode)) ++*pCounter;
        break;
    }
}

// Touches only the counter and the slots; emptying the square is the caller's job. The man must
// have been counted before, since an 8-bit counter at 0 would wrap to 255.
void TChessboard::UncountPiece(int nSq, std::uint8_t ucCode) noexcept {
    std::uint8_t* pCounter = CounterOf(*this, ucCode);
    if (!pCounter) return;
    std::uint8_t* pSlots = ucCode == WHITE_ROOK     ? m_whiteRookSquares
                           : ucCode == WHITE_BISHOP ? m_whiteBishopSquares
                           : ucCode == WHITE_KNIGHT ? m_whiteKnightSquares
                                                    : nullptr;
    // Keeps the used slots packed at the front. With rooks in slots 0 and 7, removing the one on 0
    // moves 7 into the first slot; removing the one on 7 needs no move, as the lower count already
    // drops the second slot.
    if (pSlots && *pCounter > 1 && m_bWhitePieceSquaresValid && pSlots[0] == nSq) pSlots[0] = pSlots[1];
    --*pCounter;
}

// Rebuilds the slots from the board but takes the counters as given, so these must be right
// beforehand. A kind with count 0 keeps its old slot contents, which the count tells readers to
// ignore.
void TChessboard::RefreshWhitePieceSquares() noexcept {
    auto fill = [this](std::uint8_t ucCode, std::uint8_t nCount, std::uint8_t* pSlots, int nSlots) {
        if (!nCount) return;
        int s = 0;
        while (s < 64 && m_board[s] != ucCode) ++s;
        // SQ_NONE marks a man that is counted but not found on the board. The second search then
        // starts at 65, ends at once and gives SQ_NONE too.
        pSlots[0] = s < 64 ? std::uint8_t(s) : SQ_NONE;
        if (nCount > 1 && nSlots > 1) {
            int t = s + 1;
            while (t < 64 && m_board[t] != ucCode) ++t;
            pSlots[1] = t < 64 ? std::uint8_t(t) : SQ_NONE;
        }
    };
    fill(WHITE_QUEEN, m_nWhiteQueens, &m_whiteQueenSquare, 1);
    fill(WHITE_ROOK, m_nWhiteRooks, m_whiteRookSquares, 2);
    fill(WHITE_BISHOP, m_nWhiteBishops, m_whiteBishopSquares, 2);
    fill(WHITE_KNIGHT, m_nWhiteKnights, m_whiteKnightSquares, 2);
    m_bWhitePieceSquaresValid = 1;
}

// Updates counters and slots only; the board is not written here.
void TChessboard::CountWhitePromotion(const TMove* pMove) noexcept {
    --m_nWhitePawns;
    const std::uint8_t nTo = pMove->m_to;
    switch (pMove->PromotionKind()) {
    case FIG_BISHOP:
        // The bishop count doubles as the slot index. With a bishop on c1, promoting on g8 fills
        // the second slot, while h8 has the colour of c1 and clears the flag.
        if (m_bWhitePieceSquaresValid && m_nWhiteBishops < 2 &&
            (m_nWhiteBishops == 0 || SquareColor(nTo) != SquareColor(m_whiteBishopSquares[0])))
            m_whiteBishopSquares[m_nWhiteBishops] = nTo;
        else m_bWhitePieceSquaresValid = 0;
        ++m_nWhiteBishops;
        break;
    case FIG_ROOK:
        if (m_bWhitePieceSquaresValid && m_nWhiteRooks < 2) m_whiteRookSquares[m_nWhiteRooks] = nTo;
        else m_bWhitePieceSquaresValid = 0;
        ++m_nWhiteRooks;
        break;
    case FIG_KNIGHT:
        if (m_bWhitePieceSquaresValid && m_nWhiteKnights < 2) m_whiteKnightSquares[m_nWhiteKnights] = nTo;
        else m_bWhitePieceSquaresValid = 0;
        ++m_nWhiteKnights;
        break;
    case FIG_QUEEN:
        // Counted before the test, unlike the other kinds, so 1 here means that the new queen is
        // the only one.
        ++m_nWhiteQueens;
        if (m_bWhitePieceSquaresValid) {
            if (m_nWhiteQueens == 1) m_whiteQueenSquare = nTo;
            else m_bWhitePieceSquaresValid = 0;
        }
        break;
    default: break;
    }
}

void TChessboard::CountBlackPromotion(const TMove* pMove) noexcept {
    --m_nBlackPawns;
    // Black has no square lists, so the counter is all there is to update.
    if (std::uint8_t* pCounter = CounterOf(*this, std::uint8_t(FIG_BLACK | pMove->PromotionKind()))) ++*pCounter;
}

// Follows the man that stood on nSq at the oldest node of the chain to its square in this node, or
// gives SQ_NONE when it was captured on the way.
std::uint8_t TChessboard::TrackSquareFromRoot(int nSq) const noexcept {
    if (!m_pParent) return std::uint8_t(nSq);
    const TChessboard* aLine[600];
    int n = 0;
    for (const TChessboard* p = this; p->m_pParent && n < 600; p = p->m_pParent) aLine[n++] = p;
    int s = nSq;
    // The array was filled from this node backwards, so counting down replays the moves oldest
    // first. A man on 0 that moves to 32 is tracked as 32, and a later move by another man to 32
    // ends the track.
    for (int i = n - 1; i >= 0; --i) {
        const TMove& m = aLine[i]->m_lastMove;
        if (m.IsPass()) continue;
        if (m.m_from == s) s = m.m_to;
        else if (m.m_to == s) return SQ_NONE;
    }
    return std::uint8_t(s);
}

// Traces the man on nSq back through its own moves until one starts from a square that held a
// black pawn. A pawn that has moved therefore answers true as well as a man it promoted to. A
// negative nMaxSteps removes the step limit.
bool TChessboard::CameFromBlackPawn(int nSq, int nMaxSteps) const noexcept {
    if (!m_pParent) return false;
    if (IsSearchRoot() && !IsLaterPositionRun(m_pProblem)) return false;
    int s = nSq;
    if (!m_lastMove.IsPass() && m_lastMove.m_to == s) {
        s = m_lastMove.m_from;
        if (m_pParent->m_board[s] == BLACK_PAWN) return true;
    }
    // Every second ancestor holds a move of the same side as this node's last move.
    const TChessboard* p = m_pParent;
    for (int nStep = 0; nMaxSteps < 0 || nStep < nMaxSteps; ++nStep) {
        if (!p->m_pParent) return false;
        const TChessboard* q = p->m_pParent;  // P2, P4, ...
        if (!q->m_pParent) return false;
        const TMove& m = q->m_lastMove;
        if (!m.IsPass() && m.m_to == s) {
            s = m.m_from;
            if (q->m_pParent->m_board[s] == BLACK_PAWN) return true;
        }
        p = q->m_pParent;
        if (!p) return false;
    }
    return false;
}

// Tells whether at least n pairs of a White check and a Black reply led back to an earlier
// position, apart from men White captured meanwhile. At least one capture and one knight move by
// White are required.
bool TChessboard::IsKnightCheckingCycle(int n) const noexcept {
    if (int(m_nRootMoves) - int(m_nMoves) < 2 * n || !m_pParent || !m_nWhiteKnights) return false;
    int nPairs = 0, nCaptures = 0, nKnightMoves = 0;
    const TChessboard* q = this;
    for (;;) {
        const TChessboard* p = q->m_pParent;
        if (!p) return false;
        const TMove& mq = q->m_lastMove;  // Black's move into q
        // A capture by Black ends the search: White would have a man fewer than in any earlier
        // position, and the comparison below does not allow for that.
        if (!mq.IsPass() && p->m_board[mq.m_to]) return false;
        const TChessboard* g = p->m_pParent;
        if (!g || (p->m_cBlackKingCheck & 0x80)) return false;
        const TMove& mp = p->m_lastMove;  // White's checking move into p
        if (!mp.IsPass() && g->m_board[mp.m_to]) ++nCaptures;
        if (p->m_board[mp.m_to] == WHITE_KNIGHT) ++nKnightMoves;
        q = g;
        ++nPairs;
        if (nPairs >= n && nCaptures && nKnightMoves) {
            bool bSame = true;
            // Each square must match the earlier board, or be empty now where a man with code bit
            // 0x80 stood. If the boards differ, the walk goes on to older pairs.
            for (int s = 0; s < 64 && bSame; ++s)
                bSame = m_board[s] == g->m_board[s] || (m_board[s] == EMPTY && (g->m_board[s] & 0x80));
            if (bSame) return true;
        }
    }
}

TTemporaryPieceMove::TTemporaryPieceMove(TChessboard& node, int nFrom, int nTo, std::uint8_t ucPromotionKind) noexcept
    : m_node(node),
      m_ucMover(node.m_board[nFrom]),
      m_ucPlaced(node.m_board[nFrom]),
      m_ucCaptured(node.m_board[nTo]),
      m_ucFrom(std::uint8_t(nFrom)),
      m_ucTo(std::uint8_t(nTo)) {
    TChessboard& b = m_node;
    b.m_board[nFrom] = EMPTY;
    // Kings have no counter or slot, so their coordinates are written directly. PlacePiece is not
    // used, so the edge distance of the Black king keeps its value from before the move.
    if (m_ucMover & FIG_KING) {
        if (m_ucCaptured) b.UncountPiece(nTo, m_ucCaptured);
        m_ucPlaced = (m_ucMover & FIG_WHITE) ? WHITE_KING : BLACK_KING;
        b.m_board[nTo] = m_ucPlaced;
        if (m_ucPlaced == WHITE_KING) {
            b.m_cWhiteKingFile = std::int8_t(nTo & 7);
            b.m_cWhiteKingRank = std::int8_t(nTo >> 3);
        } else {
            b.m_cBlackKingFile = std::int8_t(nTo & 7);
            b.m_cBlackKingRank = std::int8_t(nTo >> 3);
        }
        return;
    }
    // The mover leaves the counts before it is placed again. A lone rook going from 0 to 32 then
    // reuses the first slot; otherwise it would count as two, with 0 still listed.
    b.UncountPiece(nFrom, m_ucMover);
    if (m_ucCaptured) {
        b.m_board[nTo] = EMPTY;
        b.UncountPiece(nTo, m_ucCaptured);
    }
    // Squares 56 to 63 are the last rank for White and 0 to 7 for Black. A pawn arriving there
    // without a given kind becomes a queen.
    if (m_ucMover == WHITE_PAWN && nTo >= 56)
        m_ucPlaced = ucPromotionKind ? std::uint8_t(ucPromotionKind | FIG_WHITE) : WHITE_QUEEN;
    else if (PieceKind(m_ucMover) == FIG_PAWN && m_ucMover != WHITE_PAWN && nTo <= 7)
        m_ucPlaced = ucPromotionKind ? std::uint8_t(ucPromotionKind | FIG_BLACK) : BLACK_QUEEN;
    b.PlacePiece(nTo, m_ucPlaced);
}

TTemporaryPieceMove::~TTemporaryPieceMove() {
    TChessboard& b = m_node;
    if (m_ucMover & FIG_KING) {
        b.m_board[m_ucTo] = EMPTY;
        if (m_ucCaptured) b.PlacePiece(m_ucTo, m_ucCaptured);
        b.m_board[m_ucFrom] = m_ucPlaced;
        if (m_ucPlaced == WHITE_KING) {
            b.m_cWhiteKingFile = std::int8_t(m_ucFrom & 7);
            b.m_cWhiteKingRank = std::int8_t(m_ucFrom >> 3);
        } else {
            b.m_cBlackKingFile = std::int8_t(m_ucFrom & 7);
            b.m_cBlackKingRank = std::int8_t(m_ucFrom >> 3);
        }
        return;
    }
    // Undoes the move in reverse, so nested objects must end in the opposite order of their
    // creation. Slot order may change: rooks listed as 0, 7 come back as 7, 0 after the first one
    // moved. A valid flag cleared by the move stays cleared.
    b.m_board[m_ucTo] = EMPTY;
    b.UncountPiece(m_ucTo, m_ucPlaced);
    if (m_ucCaptured) b.PlacePiece(m_ucTo, m_ucCaptured);
    b.PlacePiece(m_ucFrom, m_ucMover);
}

TTemporaryPieceRemoval::TTemporaryPieceRemoval(TChessboard& node, int nSq) noexcept
    : m_node(node), m_ucCode(node.m_board[nSq]), m_ucSquare(std::uint8_t(nSq)) {
    // An empty square is accepted, since EMPTY has no counter. A removed king keeps its
    // coordinates in the node, and PlacePiece writes the same ones when it returns.
    node.m_board[nSq] = EMPTY;
    node.UncountPiece(nSq, m_ucCode);
}

TTemporaryPieceRemoval::~TTemporaryPieceRemoval() { m_node.PlacePiece(m_ucSquare, m_ucCode); }

}  // namespace tarnwick
