#include "engine/search/node/node_threat.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/predicates.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/node/node_black_men.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/node/node_safe_moves.h"

namespace tarnwick {

namespace {

// The question needs nPlies plies at the node: a node with fewer is asked as a copy that has them
// (the thread's per-ply tables are indexed by plies remaining, which must not run below zero).
template <class F>
bool WithPlies(TChessboard& node, int nPlies, F&& fn) {
    if (node.m_nMoves >= nPlies) return fn(node);
    TChessboard copy = node;
    copy.m_nMoves = std::uint16_t(nPlies);
    return fn(copy);
}

}  // namespace

bool BlackHasLegalMove(TChessboard& node) {
    if (node.WhiteToMove()) {
        return WithPlies(node, 3, [](TChessboard& b) {
            TChessboard pass;
            CopyChild(pass, b);
            MakeWhitePass(pass);
            return BlackHasLegalMove(pass);
        });
    }
    return WithPlies(node, 2, [](TChessboard& b) {
        const TChessboard* pParent = b.m_pParent;
        const bool bCheckRule = pParent && b.m_lastMove.IsPass() && pParent->IsWhiteInCheck();
        TMove aMoves[kMaxMovesPerNode];
        for (int s = 0; s < 64; ++s) {
            if (!IsBlackMan(b.m_board[s])) continue;
            if (bCheckRule) {
                // The man giving check could now take the White king.
                if (s == pParent->m_cWhiteKingCheck) return true;
                const std::uint8_t n = GenerateBlackManMoves(b, s, aMoves);
                if (FilterLegalBlackMoves(b, aMoves, n) > 0) return true;
            } else if (BlackManHasSafeMove(b, s, false)) {
                return true;
            }
        }
        return false;
    });
}

namespace {

// bLenient: a man left hanging as the last moved one still counts as safe.
bool BlackManHasSafeMoveAs(TChessboard& node, int nSq, bool bCapturesOnly, bool bLenient) {
    return WithPlies(node, 2, [&](TChessboard& b) {
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t n = GenerateBlackManMoves(b, nSq, aMoves);
        TChessboard child;
        for (std::uint8_t i = 0; i < n; ++i) {
            const TMove& m = aMoves[i];
            if (bCapturesOnly && b.m_board[m.m_to] == EMPTY &&
                !(IsBlackPawn(b.m_board[m.m_from]) && FileOf(m.m_from) != FileOf(m.m_to)))
                continue;
            CopyChild(child, b);
            TMove mm = m;
            const std::int8_t v = MakeBlackMove(child, mm, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) return true;
            if (!IsQuietMoveEnPrise(child) && !CanWhiteTakeUncoveredBlackQueen(child) &&
                (bLenient || !IsLastMovedPieceHanging(child)) && !IsWhiteMateInOne(child))
                return true;
        }
        return false;
    });
}

}  // namespace

bool BlackManHasSafeMove(TChessboard& node, int nSq, bool bCapturesOnly) {
    return BlackManHasSafeMoveAs(node, nSq, bCapturesOnly, false);
}

bool BlackManHasSafeMoveLenient(TChessboard& node, int nSq, bool bCapturesOnly) {
    return BlackManHasSafeMoveAs(node, nSq, bCapturesOnly, true);
}

namespace {

// Black to move: the Black king has a move that is rejected or after which White has no mate in
// one.
bool BlackKingAvoidsMateInOne(TChessboard& node) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackManMoves(node, node.BlackKingSquare(), aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS || !IsWhiteMateInOne(child)) return true;
    }
    return false;
}

}  // namespace

bool BlackKeepsResourceAfterEveryWhiteMove(TChessboard& node) {
    return WithPlies(node, 3, [](TChessboard& b) {
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t n = GenerateWhiteMoveList(b, aMoves);
        TChessboard child;
        for (std::uint8_t i = 0; i < n; ++i) {
            CopyChild(child, b);
            TMove m = aMoves[i];
            if (!MakeWhiteMove(child, m)) continue;
            int nFlights = 0;
            {
                const TTemporaryPieceRemoval lifted(child, child.BlackKingSquare());
                nFlights = CountBlackKingFlightSquares(child);
            }
            if (nFlights > 0 && BlackKingAvoidsMateInOne(child)) continue;
            // What Black wins back at once: the dearest White man it takes, or a promotion.
            if (BestBlackCaptureValue(child) == 0 && BestBlackPromotionCaptureValue(child) == 0) return false;
        }
        return true;
    });
}

bool BlackManHasSafeMoveOrCounterplay(TChessboard& node, int nSq, bool bCapturesOnly) {
    return WithPlies(node, 4, [&](TChessboard& b) {
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t n = GenerateBlackManMoves(b, nSq, aMoves);
        const bool bPawn = PieceKind(b.m_board[nSq]) == FIG_PAWN;
        TChessboard child;
        for (std::uint8_t i = 0; i < n; ++i) {
            const TMove& m = aMoves[i];
            const bool bFileChange = FileOf(m.m_from) != FileOf(m.m_to);
            if (bCapturesOnly && b.m_board[m.m_to] == EMPTY && !(bPawn && bFileChange)) continue;
            CopyChild(child, b);
            TMove mm = m;
            const std::int8_t v = MakeBlackMove(child, mm, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) return true;
            // A man that can be won still counts while Black keeps a resource against every White
            // move (asked once per move).
            int nResource = -1;
            auto keeps = [&] {
                if (nResource < 0) nResource = BlackKeepsResourceAfterEveryWhiteMove(child) ? 1 : 0;
                return nResource == 1;
            };
            if ((IsQuietMoveEnPrise(child) || CanWhiteTakeUncoveredBlackQueen(child)) && !keeps()) continue;
            if (IsLastMovedPieceHanging(child) && !keeps()) continue;
            if (IsWhiteMateInOne(child)) continue;
            if (!bPawn || bFileChange) return true;
            // A push is lost when a White pawn covers the square, two White men take there and no
            // Black man but the king defends it.
            const int tf = FileOf(m.m_to), tr = RankOf(m.m_to);
            std::uint8_t aAttackers[kAttackerListCapacity];
            const bool bLost = IsSquareAttackedByWhitePawn(b, tf, tr) &&
                               ListWhiteAttackersXrayUnpinned(child, tf, tr, aAttackers) >= 2 &&
                               !IsAttackedByBlackExceptKing(child, tf, tr);
            if (!bLost) return true;
        }
        return false;
    });
}

bool IsQuietMoveEnPrise(TChessboard& node) noexcept {
    const TChessboard* pParent = node.m_pParent;
    const TMove& last = node.m_lastMove;
    if (!pParent || last.IsPass() || last.m_to >= 64 || pParent->m_board[last.m_to] != EMPTY) return false;
    const int nTo = last.m_to;
    const std::uint8_t ucMan = node.m_board[nTo];
    if (!IsBlackMan(ucMan) || PieceKind(ucMan) == FIG_KING) return false;
    TExchangeLists lists;
    lists.m_pBoard = node.m_board;
    lists.m_nAttacking = ListWhiteAttackersXray(node, FileOf(nTo), RankOf(nTo), lists.m_attacking);
    lists.m_nDefending = ListBlackAttackersXray(node, FileOf(nTo), RankOf(nTo), lists.m_defending);
    return lists.EvaluateCapture(PieceValueTable[PieceKind(ucMan)]) > 0;
}

bool CanWhiteTakeUncoveredBlackQueen(TChessboard& node) noexcept {
    if (node.m_nBlackQueens != 1 || !node.m_pParent || node.m_lastMove.IsPass()) return false;
    const int nLeft = node.m_lastMove.m_from;
    int nQueen = -1;
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == BLACK_QUEEN) nQueen = s;
    if (nQueen < 0 || !geom::SharesDiagonal(nQueen, nLeft)) return false;
    return CanWhiteCaptureOn(node, FileOf(nQueen), RankOf(nQueen));
}

}  // namespace tarnwick
