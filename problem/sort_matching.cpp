/*
 * Tests White moves against sort indications by comparing the board before a move, the board after
 * it and the move itself. RateSortIndications turns the first matching element of a move number
 * into a rating. An element may also require that White's earlier moves matched, which sends
 * control up the chain of parent nodes and back into the same element test, so the m_pParent and
 * m_lastMove links must be intact. Separately, the expected order of White's first moves is
 * checked by marking the first differing entry, and CheckExpectedSortWhiteMoves later reads and
 * removes that mark.
 */
#include "problem/sort_matching.h"

#include <cstring>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/pins.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

bool SameMoveKey(const TMove& a, const TMove& b) noexcept {
    return a.m_from == b.m_from && a.m_to == b.m_to && a.PromotionKind() == b.PromotionKind();
}

int CheckState(const TChessboard& after) noexcept {
    // The high bit means no check. Otherwise the byte is CHECK_DOUBLE or, as IsSafeMove uses it,
    // the square of the single checking piece.
    const std::uint8_t c = after.m_cBlackKingCheck;
    if (c & 0x80) return 0;
    return c == CHECK_DOUBLE ? 2 : 1;
}

bool IsCapture(const TChessboard& before, const TMove& move) noexcept {
    if (before.m_board[move.m_to] != EMPTY) return true;
    // A pawn that changes file onto an empty square captures en passant, so the target square
    // alone does not tell. The move must not yet be made on this board.
    return PieceKind(before.m_board[move.m_from]) == FIG_PAWN && FileOf(move.m_from) != FileOf(move.m_to);
}

// False when Black can take the moved piece on its target square: with the king, with another
// piece or en passant. The king may be lifted off the board on the way, so the caller passes a
// working copy.
bool IsSafeMove(TChessboard& after, const TMove& move) {
    const int t = move.m_to;
    const int nKing = after.BlackKingSquare();
    const int d = KingDistance(t, nKing);
    const std::uint8_t c = after.m_cBlackKingCheck;
    const bool bCheckByOther = !(c & 0x80) && c != t;  // discovered or double check
    if (bCheckByOther) {
        // While another piece gives check, taking the moved piece with anything but the king
        // leaves that check standing, so only an adjacent king matters.
        if (d != 1) return true;
        // The king comes off first because a white line piece behind it would guard t once the
        // king steps there; a king left in place would hide that guard.
        TTemporaryPieceRemoval lift(after, nKing);
        return IsAttackedByWhiteScan(after, FileOf(t), RankOf(t));
    }
    if (d <= 1 && !IsAttackedByWhite(after, FileOf(t), RankOf(t))) return false;
    std::uint8_t nEntry = 0;
    if (FindBlackAttackerNoKing(after, FileOf(t), RankOf(t), &nEntry)) return false;
    // En passant against a double step: a pawn going from 12 to 28 can be taken by black pawns on
    // 27 or 29, which land on 20 (t - 8). A capture that exposes Black's own king does not count.
    if (after.m_board[t] == WHITE_PAWN && RankOf(t) == 3 && move.m_from == t - 16 && !after.WhiteToMove()) {
        for (const int nSide : {-1, 1}) {
            const int nFile = FileOf(t) + nSide;
            if (nFile < 0 || nFile > 7) continue;
            const int s = SquareOf(nFile, 3);
            if (!IsBlackPawn(after.m_board[s])) continue;
            const TMove ep = MakeMove(s, t - 8);
            if (!IsBlackMoveExposingKing(after, &ep)) return false;
        }
    }
    return true;
}

// The node whose last move is White's move k, going up from a node whose last move is
// White's move nFrom; null when the line is shorter.
const TChessboard* UpWhiteMoves(const TChessboard* p, int nFrom, int k) noexcept {
    // Two half-moves separate consecutive White moves: from move 5 up to move 3 takes 2 * (5 - 3)
    // = 4 steps.
    for (int i = 0; i < 2 * (nFrom - k) && p; ++i) p = p->m_pParent;
    return p;
}

}  // namespace

bool IsNodePathMatchingMoves(const TVariant& variant, const TChessboard& node, int nCount) {
    const auto& vMoves = variant.GetMoves();
    if (nCount < 1 || std::size_t(nCount) > vMoves.size()) return false;
    const TChessboard* p = &node;
    for (int i = nCount - 1; i >= 0; --i) {
        // A node without a parent was not reached by a move, so a line shorter than nCount is no
        // match.
        if (!p || !p->m_pParent) return false;
        if (!SameMoveKey(vMoves[std::size_t(i)].m_Move, p->m_lastMove)) return false;
        p = p->m_pParent;
    }
    return true;
}

bool IsSortIndicationApplicable(const TSortIndications& ind, const SortIndication& e, TChessboard& before,
                                const TChessboard& after, const TMove& move) {
    // The first failing condition settles the answer; the board copy needed for the safety test is
    // left to the end.
    if (e.m_nTo != move.m_to) return false;
    if (e.m_nFrom != SQ_NONE && e.m_nFrom != move.m_from) return false;
    if (e.m_nCapture != SORT_CAPTURE_ANY && (e.m_nCapture == 1) != IsCapture(before, move)) return false;
    if (e.m_nPiece && before.m_board[move.m_from] != e.m_nPiece) return false;
    // m_nCheck is a minimum: 1 accepts a single or a double check, 2 only a double one.
    if (CheckState(after) < e.m_nCheck) return false;
    if (e.m_nPromotion && move.PromotionKind() != e.m_nPromotion) return false;
    if (e.m_bRequiresEarlier && !AreEarlierSortIndicationsMet(ind, e.m_nMoveNumber, after)) return false;
    // Before White's move n the line holds 2n - 2 half-moves: for n = 3 the variant's first 4
    // entries must lead to before. Move 1 has none, and a count of 0 would be refused, hence the
    // test for 2.
    if (e.m_pVariant && e.m_nMoveNumber >= 2 && !IsNodePathMatchingMoves(*e.m_pVariant, before, 2 * e.m_nMoveNumber - 2))
        return false;
    if (!e.m_sFenPattern.empty() && !IsBoardMatchingFENPattern(before.m_board, e.m_sFenPattern)) return false;
    if (e.m_bSafe) {
        TChessboard work;
        std::memcpy(static_cast<void*>(&work), &after, sizeof(TChessboard));
        if (!IsSafeMove(work, move)) return false;
    }
    return true;
}

std::uint8_t RateSortIndications(const TSortIndications& ind, std::int16_t nNumber, TChessboard& before,
                                 const TChessboard& after, const TMove& move) {
    auto rate = [&](std::int16_t n) -> std::uint8_t {
        const auto* pElements = FindSortIndicationsForMove(ind, n);
        if (!pElements) return 0;
        for (const SortIndication& e : *pElements) {
            if (!IsSortIndicationApplicable(ind, e, before, after, move)) continue;
            if (e.m_bStrong) return 255;
            // The cap of 254 keeps 255 for strong elements. A pattern without letters gives 0,
            // which reads like no match and lets number 0 be tried.
            if (!e.m_sFenPattern.empty()) {
                std::size_t nLetters = 0;
                for (char c : e.m_sFenPattern)
                    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++nLetters;
                return std::uint8_t(nLetters > 254 ? 254 : nLetters);
            }
            return 1;
        }
        return 0;
    };
    const std::uint8_t n = rate(nNumber);
    return n || nNumber == 0 ? n : rate(0);
}

bool AreEarlierSortIndicationsMet(const TSortIndications& ind, std::int16_t nNumber, const TChessboard& after) {
    const auto& map = ind.GetElements();
    int nPrevious = nNumber;
    const TChessboard* pNode = &after;
    // Stepping back from lower_bound visits only numbers below nNumber, highest first, so pNode
    // only climbs. With keys 0, 2 and 3 and nNumber 5 it goes up 4 nodes to move 3, 2 more to move
    // 2, and stops at 0.
    for (auto it = map.lower_bound(nNumber); it != map.begin();) {
        --it;
        const int k = it->first;
        if (k <= 0) return true;
        if (it->second.empty()) continue;
        pNode = UpWhiteMoves(pNode, nPrevious, k);
        nPrevious = k;
        if (!pNode || !pNode->m_pParent) return false;
        TChessboard before;
        std::memcpy(static_cast<void*>(&before), pNode->m_pParent, sizeof(TChessboard));
        const TMove& move = pNode->m_lastMove;
        const SortIndication* pMatch = nullptr;
        for (const SortIndication& e : it->second)
            if (IsSortIndicationApplicable(ind, e, before, *pNode, move)) {
                pMatch = &e;
                break;
            }
        // Elements of number 0 stand in when none of the move's own number applies.
        if (!pMatch)
            if (const auto* pZero = FindSortIndicationsForMove(ind, 0))
                for (const SortIndication& e : *pZero)
                    if (IsSortIndicationApplicable(ind, e, before, *pNode, move)) {
                        pMatch = &e;
                        break;
                    }
        if (!pMatch) return false;
        // A pattern without letters rates 0 in RateSortIndications, and here too it does not meet
        // the requirement.
        if (!pMatch->m_bStrong && !pMatch->m_sFenPattern.empty()) {
            bool bLetter = false;
            for (char c : pMatch->m_sFenPattern)
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) bLetter = true;
            if (!bLetter) return false;
        }
    }
    return true;
}

void MatchExpectedSortWhiteMoves(TChessProblem& problem, const TMove* pMoves, std::uint8_t nCount, TChessboard* pNode) {
    auto& vExpected = problem.m_vExpectedSortWhiteMoves.m_moves;
    if (vExpected.empty()) return;
    problem.m_bExpectedOrderChecked = 1;
    if (pNode && GetProblemEngineHooks().fnScoreWhiteMoves) {
        // The hook works on a copy, so the caller's list stays as it was. The nested call passes a
        // null node, which keeps it from scoring again.
        TMove aCopy[252];
        const std::uint8_t n = nCount > 252 ? 252 : nCount;
        std::memcpy(aCopy, pMoves, n * sizeof(TMove));
        const std::uint8_t nKept = GetProblemEngineHooks().fnScoreWhiteMoves(*pNode, n, aCopy);
        MatchExpectedSortWhiteMoves(problem, aCopy, nKept, nullptr);
        return;
    }
    const bool bMirror = problem.m_bMirrored || problem.m_bMirroredLists;
    for (std::size_t i = 0; i < vExpected.size(); ++i) {
        TMove want = vExpected[i];
        if (bMirror) {
            // Mirrors left to right: the rank bits stay and the file becomes 7 minus itself, so 12
            // becomes 11. Only the copy is turned; the stored list keeps its own orientation.
            want.m_from = std::uint8_t((want.m_from & 0xF8) + 7 - (want.m_from & 7));
            want.m_to = std::uint8_t((want.m_to & 0xF8) + 7 - (want.m_to & 7));
        }
        // An expected list longer than the prepared one fails at its first missing move, while
        // extra prepared moves are not compared.
        if (i >= nCount || !SameMoveKey(want, pMoves[i])) {
            // Adding 64 lifts squares 0 to 63 out of the board's range, so 12 becomes 76; that is
            // the mark.
            vExpected[i].m_from = std::uint8_t(vExpected[i].m_from + 64);
            vExpected[i].m_to = std::uint8_t(vExpected[i].m_to + 64);
            problem.RequestStop();
            break;
        }
    }
    if (problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVESONLY) problem.RequestStop();
}

std::string CheckExpectedSortWhiteMoves(TChessProblem& problem) {
    auto& vExpected = problem.m_vExpectedSortWhiteMoves.m_moves;
    for (std::size_t i = 0; i < vExpected.size(); ++i) {
        // Only 64 to 127 is a mark. Taking the 64 off again restores the move, so a second call
        // does not report it anew.
        if (vExpected[i].m_from < 64 || vExpected[i].m_from >= 128) continue;
        vExpected[i].m_from = std::uint8_t(vExpected[i].m_from - 64);
        vExpected[i].m_to = std::uint8_t(vExpected[i].m_to - 64);
        return "ExpectedSortWhiteMoves failed: move " + std::to_string(i + 1);
    }
    return {};
}

void RememberCandidatePosition(TChessProblem& problem, TChessboard& node, const TMove& move,
                               const TSquareList& squares) {
    TFirstMoveIndication value;
    if (move.IsPass()) {
        std::memcpy(value.m_aNode.data(), &node, sizeof(TChessboard));
    } else {
        TChessboard child;
        std::memcpy(static_cast<void*>(&child), &node, sizeof(TChessboard));
        // The byte copy left node's own parent here; the child must hang under node itself before
        // the move is made.
        child.m_pParent = &node;
        TMove m = move;
        (void)MakeWhiteMove(child, m);
        std::memcpy(value.m_aNode.data(), &child, sizeof(TChessboard));
    }
    value.m_Squares = squares;
    // The table is made on first use. Storing under a move already present replaces its position
    // and squares.
    if (!problem.m_pFirstMoveIndications) problem.m_pFirstMoveIndications = std::make_unique<TFirstMoveIndications>();
    (*problem.m_pFirstMoveIndications)[move] = value;
}

}  // namespace tarnwick
