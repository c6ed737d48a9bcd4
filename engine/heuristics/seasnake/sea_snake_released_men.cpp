/*
 * Keeps the thread's list of White men set free along the current line and turns it into candidate
 * moves. Entries come from an explicit release or from a Black pawn's capture, and a trait bit on
 * the node tells whether the list belongs to this line. The generator first brings the listed
 * squares up to date by replaying the line, then compares each move with a pass by the replies it
 * leaves Black, and finally adds the stop pawns' moves. Frozen men, listed men and stop pawns are
 * read from the same thread data, which has to be filled beforehand.
 */
#include "engine/heuristics/seasnake/sea_snake_released_men.h"

#include <vector>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "engine/heuristics/seasnake/island_king_square.h"
#include "engine/heuristics/probes/key_capture_probe.h"
#include "engine/search/node/node_mobility.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Membership goes by square alone; the man standing there is not looked at.
[[nodiscard]] bool IsFrozenPiece(const TSearchStatePlain& td, int nSq) noexcept {
    return td.m_SeaSnakePieceList.Contains(std::uint8_t(nSq));
}

// Black's legal moves in pos that do not start from a frozen Black piece.
int CountFreeBlackMoves(TChessboard& pos, const TSearchStatePlain& td) {
    // Black must be to move in pos. The filter leaves the legal moves at the front of the array,
    // and the low six bits of m_from are the starting square.
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(pos, aMoves);
    const std::uint8_t nLegal = FilterLegalBlackMoves(pos, aMoves, n);
    int k = 0;
    for (std::uint8_t i = 0; i < nLegal; ++i)
        if (!IsFrozenPiece(td, aMoves[i].m_from & 63)) ++k;
    return k;
}

// Where the man of nSq stands now: the line is walked up (while it carries the released bit) to
// the White move that left nSq and replayed from there. 255: taken, or not found on the line.
std::uint8_t TraceReleasedMan(const TChessboard& node, int nSq) {
    std::vector<const TChessboard*> vLine;
    int nFound = -1;
    // The walk runs from the newest position to older ones, so vLine[0] is the node itself and the
    // most recent White move from nSq is the one found.
    for (const TChessboard* p = &node; p && p->m_pParent && (p->m_shPositionTraits & TRAITS_SEASNAKE_RELEASED);
         p = p->m_pParent) {
        vLine.push_back(p);
        if (!p->WhiteToMove() && !p->m_lastMove.IsPass() && (p->m_lastMove.m_from & 63) == nSq) {
            nFound = int(vLine.size()) - 1;
            break;
        }
    }
    if (nFound < 0) return 255;
    int t = nSq;
    // Replay runs from old to new. A man released on 27 that went 27 to 35 and later 35 to 43 ends
    // with t = 43; a Black move landing on t in between gives 255.
    for (int i = nFound; i >= 0; --i) {
        const TMove& m = vLine[std::size_t(i)]->m_lastMove;
        if (m.IsPass()) continue;
        const bool bWhiteMove = !vLine[std::size_t(i)]->WhiteToMove();
        if (bWhiteMove && (m.m_from & 63) == t) t = m.m_to;
        else if (!bWhiteMove && m.m_to == t) return 255;
    }
    return std::uint8_t(t);
}

}  // namespace

void ReleaseWhiteMan(TChessboard& node, int nSq) {
    TSearchStatePlain& td = ThreadState(node);
    // The bit is tested before it is set: setting it first would keep the entries of another line
    // in the list.
    if (!(node.m_shPositionTraits & TRAITS_SEASNAKE_RELEASED)) td.m_SeaSnakeReleasedMen.Clear();
    node.m_shPositionTraits |= TRAITS_SEASNAKE_RELEASED;
    (void)td.m_SeaSnakeReleasedMen.Add(std::uint8_t(nSq));
}

void NoteReleasedPawn(TChessboard& node) {
    if (!(node.m_shPositionTraits & TRAITS_SEASNAKE_RELEASED) || !node.m_pParent || node.m_lastMove.IsPass()) return;
    const TMove& last = node.m_lastMove;
    const int nFrom = last.m_from & 63;
    // A change of file marks a capture, and a pawn that promoted is no longer BLACK_PAWN. The
    // bound keeps nFrom - 8 on the board. After a pawn from e5 (36) takes on d4 (27), the White
    // pawn on e4 (28) is released.
    if (node.m_board[last.m_to] != BLACK_PAWN || FileOf(nFrom) == FileOf(last.m_to) || nFrom < 8) return;
    if (node.m_board[nFrom - 8] == WHITE_PAWN) (void)ThreadState(node).m_SeaSnakeReleasedMen.Add(std::uint8_t(nFrom - 8));
}

bool DoesCaptureReleaseMan(TChessboard& node, const TMove* pMoves, int nCount) {
    const TSearchStatePlain& td = ThreadState(node);
    for (int i = 0; i < nCount; ++i) {
        const TMove& m = pMoves[i];
        const int nFrom = m.m_from & 63, t = m.m_to;
        const std::uint8_t ucMover = node.m_board[nFrom];
        // These captures release at once, without a look at the attackers of the square; only king
        // captures and plain pawn captures go on.
        if ((ucMover != WHITE_KING && ucMover != WHITE_PAWN) || m.PromotionKind() != 0) return true;
        if (ucMover == WHITE_PAWN) {
            // The file ahead of the capture square: open and covered by frozen men only?
            const bool bBlocked = (RankOf(t) < 7 && IsBlackMan(node.m_board[t + 8])) ||
                                  IsFileAboveContestedByBlack(node, FileOf(t), RankOf(t), t);
            // With an open file the pawn goes straight to the attacker test. Otherwise one of the
            // two squares it could capture on next must hold a listed Black man, or a knight or
            // rook that cannot move: for a pawn landing on d5, these are c6 and e6.
            if (bBlocked) {
                bool bHeld = false;
                for (const int df : {-1, 1}) {
                    const int x = FileOf(t) + df, y = RankOf(t) + 1;
                    if (!IsFileRankOnBoard(x, y)) continue;
                    const int q = SquareOf(x, y);
                    const std::uint8_t c = node.m_board[q];
                    if (IsBlackMan(c) && td.m_SeaSnakeListedMen.Contains(std::uint8_t(q))) bHeld = true;
                    if ((c == BLACK_KNIGHT && !CanBlackKnightMove(node, x, y)) || (c == BLACK_ROOK && !CanBlackRookMove(node, x, y)))
                        bHeld = true;
                }
                if (!bHeld) continue;
            }
        }
        // The Black attackers of the capture square: frozen, or pawns held by a White pawn below.
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t nA = ListBlackAttackers(node, FileOf(t), RankOf(t), aList);
        // Stays true when the list is empty, so a square Black does not attack releases the
        // capturer.
        bool bAll = true;
        for (std::uint8_t k = 0; k < nA && bAll; ++k) {
            const int a = aList[k] & ATTACKER_SQUARE_MASK;
            if (IsFrozenPiece(td, a)) continue;
            // A pawn on e6 is accepted with a White pawn on e5, or on e4 with e5 empty. If it did
            // recapture, it would leave the e-file and clear the way for that White pawn.
            if (node.m_board[a] == BLACK_PAWN && a >= 8) {
                if (node.m_board[a - 8] == WHITE_PAWN) continue;
                if (a >= 16 && RankOf(a) >= 3 && node.m_board[a - 8] == EMPTY && node.m_board[a - 16] == WHITE_PAWN) continue;
            }
            bAll = false;
        }
        if (bAll) return true;
    }
    return false;
}

int GenerateReleasedMenMoves(TChessboard& node, TMove* pMoves) {
    TSearchStatePlain& td = ThreadState(node);
    int n = 0;
    TChessboard pass, child;
    // 1. The released men, whose moves give Black no more than a pass would.
    TSquareList kept;
    // Survivors go into a separate list, so the one being walked is not changed under the loop.
    for (const std::uint8_t c0 : td.m_SeaSnakeReleasedMen) {
        const std::uint8_t c = IsWhiteMan(node.m_board[c0]) ? c0 : TraceReleasedMan(node, c0);
        // The range test must come first, because 255 from the trace would index past the board.
        if (c > 63 || !IsWhiteMan(node.m_board[c]) || node.m_board[c] == WHITE_KING) continue;
        (void)kept.Add(c);
    }
    // Present squares replace the old ones, so the next call starts from these.
    td.m_SeaSnakeReleasedMen = kept;
    int nPassReplies = 0;
    // White in check cannot pass, so nPassReplies stays 0 and a quiet evasion is kept only if it
    // leaves Black no free move.
    if (kept.m_count > 0 && !node.IsWhiteInCheck()) {
        CopyChild(pass, node);
        (void)MakeWhitePass(pass);
        nPassReplies = CountFreeBlackMoves(pass, td);
    }
    for (const std::uint8_t c : kept) {
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t nGen = GenerateWhiteManMoves(node, c, aMoves);
        for (std::uint8_t i = 0; i < nGen; ++i) {
            const int t = aMoves[i].m_to;
            // Taking a listed man goes in without being made or compared.
            if (IsBlackMan(node.m_board[t]) && td.m_SeaSnakeListedMen.Contains(std::uint8_t(t))) {
                pMoves[n++] = aMoves[i];
                continue;
            }
            CopyChild(child, node);
            TMove m = aMoves[i];
            if (!MakeWhiteMove(child, m)) continue;
            // If a pass leaves 5 free replies, a move leaving 5 or fewer is kept and one leaving 6
            // is dropped.
            if (nPassReplies >= CountFreeBlackMoves(child, td)) pMoves[n++] = aMoves[i];
        }
    }
    // 2. and 3. The stop pawns' moves, unless the pawn, inside the boxed king's zone, lets it out.
    const int nKing = node.BlackKingSquare();
    // With the king off his square, White's lines run on through it. He must be back before the
    // moves below are generated and made.
    node.m_board[nKing] = EMPTY;
    const bool bBoxed = CountBlackKingFlightSquares(node) == 0;
    node.m_board[nKing] = BLACK_KING;
    for (const std::uint8_t s0 : td.m_SeaSnakeStopPawns) {
        // Stop pawns are stored by an earlier square; if no White pawn stands there now, the
        // square is followed down from the root. One that was taken or promoted drops out.
        const std::uint8_t s = node.m_board[s0] == WHITE_PAWN ? s0 : node.TrackSquareFromRoot(s0);
        if (s > 63 || node.m_board[s] != WHITE_PAWN) continue;
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t nGen = GenerateWhiteManMoves(node, s, aMoves);
        const bool bZone = bBoxed && IsWhiteManInBlackKingZone(node, s);
        for (std::uint8_t i = 0; i < nGen; ++i) {
            // Only a pawn in the zone of a boxed king needs its moves tried on a copy; for the
            // others, the generator's moves go in as they are.
            if (bZone) {
                CopyChild(child, node);
                TMove m = aMoves[i];
                if (!MakeWhiteMove(child, m)) continue;
                if (CountBlackKingFlightSquares(child) != 0) continue;
            }
            pMoves[n++] = aMoves[i];
        }
    }
    return n;
}

}  // namespace tarnwick
