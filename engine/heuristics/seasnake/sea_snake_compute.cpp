#include "engine/heuristics/seasnake/sea_snake_compute.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "engine/patterns/black_line_escapes.h"
#include "core/evasions.h"
#include "core/board_queries.h"
#include "core/mate_tests.h"
#include "engine/heuristics/seasnake/black_line_squares.h"
#include "engine/heuristics/positions/black_pawn_stop.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsBlackOfficerCode(std::uint8_t c) noexcept {
    return IsBlackMan(c) && PieceKind(c) != FIG_KING && PieceKind(c) != FIG_PAWN;
}

void RemoveSquare(TSquareList& list, std::uint8_t s) noexcept {
    for (std::size_t i = 0; i < list.m_count; ++i)
        if (list.m_squares[i] == s) {
            for (std::size_t j = i + 1; j < list.m_count; ++j) list.m_squares[j - 1] = list.m_squares[j];
            --list.m_count;
            return;
        }
}

[[nodiscard]] bool OnDiagonalThrough(int a, int b) noexcept {
    return a == b || Abs(FileOf(a) - FileOf(b)) == Abs(RankOf(a) - RankOf(b));
}

// The Black pawn on nSq would run to promotion unless something stops it: the promotion square
// empty, the way down free of all but Black pawns, and the promotion square covered by White and
// not by Black. Such a pawn must be stopped by the shuttling piece's squares.
[[nodiscard]] bool IsRunnerHeldAtPromotion(const TChessboard& node, int nSq) noexcept {
    const int f = FileOf(nSq);
    if (node.m_board[SquareOf(f, 0)] != EMPTY) return false;
    for (int y = RankOf(nSq) - 1; y > 0; --y) {
        const std::uint8_t c = node.m_board[SquareOf(f, y)];
        if (c != EMPTY && !IsBlackPawn(c)) return false;
    }
    return IsAttackedByWhite(node, f, 0) && !IsAttackedByBlack(node, f, 0);
}

struct TComputation {
    TChessboard& node;
    TSeaSnakeLists& lists;
    bool bStored;
    bool bAfterPass;
    TSeaSnakeState record;
    TSquareList runners;

    // The piece joins the list of men that are frozen but could move.
    void Misfit(int s) { lists.m_frozenMobile.Add(std::uint8_t(s)); }
    bool Frozen(int s) { return IsBlackManFrozen(node, s, lists.m_refutations); }
    TSquareList& Guards() { return lists.m_refutations.m_guards; }

    // Pawn rule; false: no pattern.
    bool Pawn(int s) {
        const int f = FileOf(s), r = RankOf(s);
        std::uint8_t ucCover = 255;
        if (IsBlackPawnStopped(node, f, r, Guards(), lists.m_stopPawns, &ucCover, 255, bAfterPass)) return true;
        if (bStored) {
            Misfit(s);
            return true;
        }
        if (r >= node.m_cWhiteKingRank && Abs(f - node.m_cWhiteKingFile) <= 1) {
            std::uint8_t aList[kAttackerListCapacity];
            const std::uint8_t n = ListBlackAttackersNoKing(node, f, r, aList);
            if (n == 0) return true;
            bool bAllGuards = Guards().m_count > 0;
            for (std::uint8_t i = 0; i < n && bAllGuards; ++i)
                if (!Guards().Contains(aList[i] & ATTACKER_SQUARE_MASK)) bAllGuards = false;
            if (bAllGuards) return true;
        }
        if (!IsRunnerHeldAtPromotion(node, s)) return false;
        runners.Add(std::uint8_t(s));
        return true;
    }

    // The White king steps in as a guard for a second collection of a piece with one square.
    template <class F>
    void KingStep(int s, TSquareList& squares, F&& fnCollect) {
        const std::uint8_t nKing = std::uint8_t(node.WhiteKingSquare());
        if (KingDistance(s, nKing) <= 1 || Guards().Contains(nKing)) return;
        Guards().Add(nKing);
        fnCollect(squares);
        RemoveSquare(Guards(), nKing);
    }

    // The steps shared by the pieces after their squares are known: the second square dropped
    // for a frozen piece, a piece with one square that could still step marked.
    void Settle(int s, TSquareList& squares) {
        if (squares.m_count == 2 && Frozen(s)) squares.m_count = 1;
        if (squares.m_count == 1 && CanBlackPieceStep(node, s)) Misfit(s);
    }

    // The probe of a piece whose squares do not fit; false: no pattern.
    bool Probe(int s) {
        if (Frozen(s)) return true;
        if (bStored) {
            Misfit(s);
            return true;
        }
        return false;
    }

    bool Bishop(int s, TSquareList& squares) {
        const bool bCollected = CollectBlackBishopSquares(node, s, squares, Guards(), lists.m_watchers,
                                                          lists.m_refutations.m_mateByCapture, lists.m_frozenPieces);
        if (!bCollected || squares.m_count > 2) {
            if (!Frozen(s)) {
                if (bStored) {
                    Misfit(s);
                } else {
                    const std::uint8_t nPawn = FindWhitePawnBesideBlackBishop(node, s);
                    if (nPawn == 0) return false;
                    const int nPromotion = nPawn + 8;
                    TSquareList kept;
                    for (std::size_t i = 0; i < squares.m_count; ++i)
                        if (OnDiagonalThrough(squares.m_squares[i], nPromotion)) kept.Add(squares.m_squares[i]);
                    squares = kept;
                }
            }
        }
        if (squares.m_count == 1)
            KingStep(s, squares, [&](TSquareList& list) {
                (void)CollectBlackBishopSquares(node, s, list, Guards(), lists.m_watchers,
                                                lists.m_refutations.m_mateByCapture, lists.m_frozenPieces);
            });
        Settle(s, squares);
        return true;
    }

    bool Rook(int s, TSquareList& squares, bool& bWide) {
        const std::uint8_t ucMark = ExtendBlackRookSquares(node, s, squares, Guards(), lists.m_watchers, lists.m_frozenPieces);
        bWide = ucMark == 2;
        if (ucMark == 0 || squares.m_count > std::size_t(ucMark) + 1)
            if (!Probe(s)) return false;
        if (squares.m_count == 1)
            KingStep(s, squares, [&](TSquareList& list) {
                (void)ExtendBlackRookSquares(node, s, list, Guards(), lists.m_watchers, lists.m_frozenPieces);
            });
        Settle(s, squares);
        return true;
    }

    bool Queen(int s, TSquareList& squares) {
        squares.Add(std::uint8_t(s));
        const TSquareList savedWatchers = lists.m_watchers;
        bool bFreeNeighbour = false;
        for (int df = -1; df <= 1 && !bFreeNeighbour; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int x = FileOf(s) + df, y = RankOf(s) + dr;
                if ((df == 0 && dr == 0) || !IsFileRankOnBoard(x, y) || IsBlackMan(node.m_board[SquareOf(x, y)])) continue;
                bFreeNeighbour = true;
                break;
            }
        bool bProbe = false;
        if (bFreeNeighbour && !IsBlackQueenImmobile(node, FileOf(s), RankOf(s), squares, lists.m_watchers)) {
            lists.m_watchers = savedWatchers;
            bProbe = true;
        } else {
            bProbe = squares.m_count >= 3;
        }
        if (bProbe && !Probe(s)) return false;
        Settle(s, squares);
        return true;
    }

    bool Knight(int s) {
        for (const std::int8_t d : detail::kKnightJumps.m_aRows[detail::kKnightJumps.m_aRowOfSquare[std::size_t(s)]]) {
            const int t = s + d;
            if (IsBlackMan(node.m_board[t]) || IsSquareAttackedByWhitePawn(node, FileOf(t), RankOf(t))) continue;
            if (!Probe(s)) return false;
            break;
        }
        if (!IsBlackKnightBlocked(node, FileOf(s), RankOf(s), true)) Misfit(s);
        return true;
    }

    // The pattern holds one Black piece that swings between two squares (a rook may roam a wide
    // region) while the others stay put; a second such piece, or a piece with more squares, breaks
    // it. A stored pattern keeps its shuttling piece and only notes the men that no longer fit.
    bool Decide(int s, const TSquareList& squares, bool bWide) {
        if (squares.m_count < 2) return true;
        const bool bCandidate = squares.m_count == 2 || bWide;
        if (!bCandidate) {
            if (!bStored) return false;
            Misfit(s);
            return true;
        }
        if (bStored) {
            if (s != record.m_FirstSquare && s != record.m_SecondSquare) Misfit(s);
            return true;
        }
        if (record.m_FirstSquare != 255) return false;
        record.m_FirstSquare = std::uint8_t(s);
        record.m_SecondSquare = squares.m_squares[0] == s ? squares.m_squares[1] : squares.m_squares[0];
        return true;
    }

    bool Man(int s) {
        const std::uint8_t c = node.m_board[s];
        TSquareList squares;
        bool bWide = false;
        switch (PieceKind(c)) {
        case FIG_PAWN:
            return Pawn(s);
        case FIG_KNIGHT:
            return Knight(s);
        case FIG_BISHOP:
            if (!Bishop(s, squares)) return false;
            break;
        case FIG_ROOK:
            if (!Rook(s, squares, bWide)) return false;
            break;
        case FIG_QUEEN:
            if (!Queen(s, squares)) return false;
            break;
        default:
            return true;
        }
        return Decide(s, squares, bWide);
    }

    // A Black officer that guards the shuttling piece's square must stay frozen once the piece
    // swings away (unless the swing gives check): a freed defender would give Black spare moves.
    bool DefendersHold() {
        const int p2 = record.m_FirstSquare, p1 = record.m_SecondSquare;
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t n = ListBlackAttackersNoKing(node, FileOf(p2), RankOf(p2), aList);
        for (std::uint8_t i = 0; i < n; ++i) {
            const int d = aList[i] & ATTACKER_SQUARE_MASK;
            if (!IsBlackOfficerCode(node.m_board[d]) || p1 > 63 || node.m_board[p1] != EMPTY) continue;
            const TTemporaryPieceMove swing(node, p2, p1);
            const bool bChecks = IsAttackedByWhite(node, node.m_cBlackKingFile, node.m_cBlackKingRank) ||
                                 IsAttackedByBlack(node, node.m_cWhiteKingFile, node.m_cWhiteKingRank);
            if (!bChecks && !Frozen(d)) return false;
        }
        return true;
    }

    [[nodiscard]] bool StopAsked() const noexcept {
        return node.m_pProblem && node.m_pProblem->Run().m_RunControl.IsStopRequestedForAll();
    }

    TSeaSnakeState NoPattern() {
        record.m_FirstSquare = 255;
        return record;
    }

    TSeaSnakeState Run() {
        TSearchStatePlain& td = ThreadState(node);
        if (bStored) record = td.m_SeaSnake;
        else if (BlackKingHasFlightSquare(node, node.m_cBlackKingFile, node.m_cBlackKingRank) && !IsPawnPairFlankingBlackKing(node)) return record;
        // The frozen officers first: the other men's tests count them as fixed. Each test may
        // search a short mate, so a run asked to stop leaves with no pattern at the next man
        // rather than after all of them (the stopped run reads nothing of it).
        for (int s = 0; s < 64; ++s) {
            if (IsBlackOfficerCode(node.m_board[s]) && Frozen(s)) lists.m_frozenPieces.Add(std::uint8_t(s));
            if (StopAsked()) return NoPattern();
        }
        // Everything but the bishops, then the bishops: a bishop's squares read the watchers the
        // rooks' and queens' tests have collected by then.
        for (const bool bBishops : {false, true})
            for (int s = 0; s < 64; ++s) {
                const std::uint8_t c = node.m_board[s];
                if (!IsBlackMan(c) || PieceKind(c) == FIG_KING || (PieceKind(c) == FIG_BISHOP) != bBishops) continue;
                if (lists.m_frozenPieces.Contains(std::uint8_t(s))) continue;
                if (!Man(s) || StopAsked()) return NoPattern();
            }
        if (record.m_FirstSquare < 64 && !bStored && !DefendersHold()) {
            record.m_FirstSquare = 255;
            record.m_SecondSquare = 255;
            return record;
        }
        // A runner pawn would free Black from the pattern, so the shuttling piece's square must stop
        // each one; the square that does is watched.
        if (runners.m_count > 0 && record.m_FirstSquare < 64) {
            std::uint8_t ucStop = 255;
            for (const std::uint8_t s : runners) {
                ucStop = 255;
                if (!IsBlackPawnStopped(node, FileOf(s), RankOf(s), Guards(), lists.m_stopPawns, &ucStop,
                                        record.m_FirstSquare, bAfterPass))
                    return NoPattern();
            }
            record.m_bWatchedManSet = 1;
            record.m_WatchedSquare = ucStop;
            if (ucStop < 64) record.m_WatchedManCode = node.m_board[ucStop];
        } else if (runners.m_count > 0 && !bStored) {
            return NoPattern();  // a runner with nothing to stop it
        }
        td.m_nSeaSnakeListedMen = std::uint8_t(lists.m_frozenMobile.m_count);
        td.m_SeaSnakeListedMen = lists.m_frozenMobile;
        return record;
    }
};

}  // namespace

bool CanBlackPieceStep(const TChessboard& node, int nSq) noexcept {
    const std::uint8_t c = node.m_board[nSq];
    if (!IsBlackOfficerCode(c)) return false;
    auto Free = [&](int x, int y) { return IsFileRankOnBoard(x, y) && !IsBlackMan(node.m_board[SquareOf(x, y)]); };
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (PieceKind(c) == FIG_KNIGHT) {
        for (const std::int8_t d : detail::kKnightJumps.m_aRows[detail::kKnightJumps.m_aRowOfSquare[std::size_t(nSq)]])
            if (!IsBlackMan(node.m_board[nSq + d])) return true;
        return false;
    }
    if (PieceKind(c) & FIG_BISHOP)
        for (const int df : {-1, 1})
            for (const int dr : {-1, 1})
                if (Free(f + df, r + dr)) return true;
    if (PieceKind(c) & FIG_ROOK)
        if (Free(f - 1, r) || Free(f + 1, r) || Free(f, r - 1) || Free(f, r + 1)) return true;
    return false;
}

std::uint8_t FindWhitePawnBesideBlackBishop(const TChessboard& node, int nBishop) noexcept {
    if (RankOf(nBishop) < 6) return 0;
    const int nColour = (FileOf(nBishop) + RankOf(nBishop)) & 1;
    for (int f = 0; f < 8; ++f) {
        const int s = SquareOf(f, 6);
        if (node.m_board[s] != WHITE_PAWN || ((f + 6) & 1) == nColour || KingDistance(s, nBishop) > 1) continue;
        if (node.m_board[s + 8] != EMPTY && s + 8 != nBishop) continue;
        bool bBlocked = false;
        for (const int df : {-1, 1})
            if (f + df >= 0 && f + df < 8 && IsBlackMan(node.m_board[SquareOf(f + df, 7)])) bBlocked = true;
        if (!bBlocked) return std::uint8_t(s);
    }
    return 0;
}

TSeaSnakeState ComputeSeaSnakeState(TChessboard& node, TSeaSnakeLists& lists, bool bUseStored, bool bAfterPass) {
    if (!node.WhiteToMove()) {
        if (node.IsBlackInCheck()) return TSeaSnakeState{};
        TChessboard& pass = node.m_pSearchData->StackNode(node.m_nMoves);
        MakeBlackPassChild(node, pass);
        return ComputeSeaSnakeState(pass, lists, bUseStored, true);
    }
    TComputation c{node, lists, bUseStored, bAfterPass, TSeaSnakeState{}, TSquareList{}};
    return c.Run();
}

}  // namespace tarnwick
