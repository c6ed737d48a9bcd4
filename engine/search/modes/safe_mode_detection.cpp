#include "engine/search/modes/safe_mode_detection.h"

#include <algorithm>
#include <atomic>

#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/evasions.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/modes/safe_mode_mobility.h"
#include "engine/search/shortcuts/single_queen_mate.h"
#include "engine/search/node/slider_pins.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

// Installed once at start-up, before any search thread runs.
TSafeModeSeaSnakeProbe g_fnSeaSnakeProbe = nullptr;
TSafeModeGuardListPrune g_fnGuardListPrune = nullptr;

// The sea-snake pawn rule: a Black pawn free to advance (the square below empty, no White man
// diagonally below it) with two more Black pawns behind it on its file (up to the first White
// pawn) keeps SafeMode off.
[[nodiscard]] bool HasBackedFreeBlackPawn(const TChessboard& node) noexcept {
    for (int f = 0; f < 8; ++f)
        for (int r = 1; r <= 6; ++r) {
            const int s = SquareOf(f, r);
            if (node.m_board[s] != BLACK_PAWN) continue;
            if (node.m_board[s - 8] != EMPTY) continue;
            if ((f > 0 && IsWhiteMan(node.m_board[s - 9])) || (f < 7 && IsWhiteMan(node.m_board[s - 7]))) continue;
            int nBehind = 0;
            for (int q = r + 1; q <= 6; ++q) {
                const std::uint8_t c = node.m_board[SquareOf(f, q)];
                if (c == WHITE_PAWN) break;
                nBehind += c == BLACK_PAWN;
            }
            if (nBehind >= 2) return true;
        }
    return false;
}

[[nodiscard]] bool CoveredByWhitePawn(const TChessboard& b, int s) noexcept {
    return IsSquareAttackedByWhitePawn(b, FileOf(s), RankOf(s));
}

bool BishopPenned(const TChessboard& b, int nSq, TSquareList64& visited) {
    visited.Add(std::uint8_t(nSq));
    static constexpr int aDirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : aDirs) {
        const int ff = FileOf(nSq) + d[0], fr = RankOf(nSq) + d[1];
        if (ff < 0 || ff > 7 || fr < 0 || fr > 7) continue;
        const int F = SquareOf(ff, fr);
        if (IsBlackMan(b.m_board[F]) || visited.Contains(std::uint8_t(F))) continue;
        visited.Add(std::uint8_t(F));
        const std::uint8_t cF = b.m_board[F];
        const bool bFCovered = CoveredByWhitePawn(b, F);
        if (IsWhiteMan(cF) && cF != WHITE_PAWN && cF != WHITE_KING) return false;
        if ((cF == WHITE_PAWN || cF == WHITE_KING) && bFCovered) continue;
        for (int x = ff + d[0], y = fr + d[1]; x >= 0 && x < 8 && y >= 0 && y < 8; x += d[0], y += d[1]) {
            const int s = SquareOf(x, y);
            const std::uint8_t c = b.m_board[s];
            if (IsBlackMan(c)) break;
            visited.Add(std::uint8_t(s));
            const bool bCovered = CoveredByWhitePawn(b, s);
            if (c == EMPTY) {
                if (!bCovered) return false;
                continue;
            }
            if ((c == WHITE_PAWN || c == WHITE_KING) && bCovered) break;
            return false;
        }
        if (!bFCovered) {
            for (const int df : {-1, 1})
                for (const int dr : {-1, 1}) {
                    const int x = ff + df, y = fr + dr;
                    if (x < 0 || x > 7 || y < 0 || y > 7) continue;
                    const int s = SquareOf(x, y);
                    if (IsBlackMan(b.m_board[s]) || visited.Contains(std::uint8_t(s))) continue;
                    if (!BishopPenned(b, s, visited)) return false;
                }
        }
    }
    return true;
}

[[nodiscard]] bool Force(const TChessboard& node) noexcept {
    ForceSafeMode(node);
    return true;
}

[[nodiscard]] bool IsOnDLFUSquare(const TChessboard& node, std::uint8_t sq) noexcept {
    return std::find(std::begin(node.DLFUSquares), std::end(node.DLFUSquares), sq) != std::end(node.DLFUSquares);
}

template <class TList>
[[nodiscard]] bool ListHolds(const TChessboard& node, const TList& list, std::uint8_t ucMan) noexcept {
    for (std::size_t i = 0; i < list.Size(); ++i)
        if (node.m_board[list.m_squares[i]] == ucMan) return true;
    return false;
}

template <class TList>
void RemoveFromList(TList& list, std::uint8_t sq) noexcept {
    for (std::size_t i = 0; i < list.m_count; ++i)
        if (list.m_squares[i] == sq) {
            for (std::size_t j = i + 1; j < list.m_count; ++j) list.m_squares[j - 1] = list.m_squares[j];
            --list.m_count;
            return;
        }
}

[[nodiscard]] int WhitePieces(const TChessboard& b) noexcept { return WhiteOfficers(b); }

// Flight squares of the Black king with the king lifted off the board (put back).
[[nodiscard]] int LiftedBlackKingFlights(TChessboard& b) noexcept {
    const int k = b.BlackKingSquare();
    b.m_board[k] = EMPTY;
    const int n = CountBlackKingFlightSquares(b);
    b.m_board[k] = BLACK_KING;
    return n;
}

[[nodiscard]] bool BlackKingHasFlight(TChessboard& b) noexcept {
    return BlackKingHasFlightSquare(b, b.m_cBlackKingFile, b.m_cBlackKingRank);
}

// White men in the box around the Black king (the king's square excluded).
[[nodiscard]] int CountWhiteMenNearBlackKing(const TChessboard& b) noexcept {
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_cBlackKingFile + df, r = b.m_cBlackKingRank + dr;
            if ((df != 0 || dr != 0) && f >= 0 && f <= 7 && r >= 0 && r <= 7) n += IsWhiteMan(b.m_board[SquareOf(f, r)]);
        }
    return n;
}

// Rule 9's guard-list addition: the only mobile Black man joins the list when no quiet White move
// leaves Black a useful move. When the detection's re-test keeps the new entry, the king is held
// on the edge itself: the surround and extended-edge forms give way to the strict edge.
void AddSoleMobileManToGuardList(TChessboard& node, std::uint8_t sq, bool bEdgeSwitch) {
    if (!node.m_pSearchData || sq >= 64) return;
    TSearchStatePlain& td = ThreadState(node);
    if (td.m_DLFU.m_ucCount >= 8 || sq == node.BlackKingSquare() || IsOnDLFUSquare(node, sq)) return;
    const bool bPawn = (node.m_board[sq] & ~FIG_MARKED) == BLACK_PAWN;
    if (bPawn && !td.m_DLFU.m_bPawns && node.m_nMoves != node.m_nRootMoves) return;
    if (MinBlackMobilityAfterQuietWhiteMove(node) != 0) return;
    // The list notes a pawn itself (allowed at the root, where the detector runs).
    const std::uint8_t ucIndex = AddDLFUSquare(node, sq);
    if (ucIndex == 255) return;
    if (!bEdgeSwitch || !g_fnGuardListPrune || g_fnGuardListPrune(node, int(ucIndex)) != 0) return;
    node.Heur = (node.Heur & ~(SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE)) | SH_KEEPKINGONTHEEDGE;
    td.m_bStrictKingOnEdge = 1;
    td.m_bAlmostStrictKingOnEdge = 1;
    node.HeurParams = ComputeHeurParams(node);
}

// Rules 11b-12: the lone Black bishop shut in, or a White bishop move that takes the king's last
// flight; the lone White king against a king with one flight among many pieces.
enum class TVerdict { Force, Stop, Next };

[[nodiscard]] TVerdict BishopRule(TChessboard& node, const TSquareList& LB, const TSquareList64& LW, int nW) {
    if (LB.Size() == 0 || node.m_board[LB.m_squares[0]] != BLACK_BISHOP || !ListHolds(node, LW, WHITE_BISHOP) || nW == 1 ||
        IsBlackBishopPenned(node, LB.m_squares[0], nullptr))
        return TVerdict::Force;
    int nBishop = -1;
    for (std::size_t i = 0; i < LW.Size() && nBishop < 0; ++i)
        if (node.m_board[LW.m_squares[i]] == WHITE_BISHOP) nBishop = LW.m_squares[i];
    TMove aMoves[kListSize];
    const std::uint8_t n = GenerateWhiteManMoves(node, nBishop, aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) && !BlackKingHasFlight(child)) return TVerdict::Next;
    }
    return TVerdict::Force;
}

// The figure rule (16): SH_KEYWHITEFIGURE with Black down to one man that can take (two while
// White is in check) and at most one other White man with a safe move.
[[nodiscard]] bool KeyFigureRule(TChessboard& node) {
    if (!(node.Heur & SH_KEYWHITEFIGURE)) return false;
    const int c = CountBlackMenWithLegalCaptureNoList(node);
    if (c != (node.IsWhiteInCheck() ? 2 : 1)) return false;
    TSquareList64 LK;
    (void)CountWhiteMenWithSafeMove(node, &LK);
    if (!node.m_pSearchData) return LK.Size() <= 1;
    const TSearchStatePlain& td = ThreadState(node);
    RemoveFromList(LK, td.m_cKeyFigureSquare);
    if (LK.Size() <= 1) return true;
    // The rook on the edge behind its blocking man, the Black king on the same edge line: White's
    // other free men must be idle against the king's inner neighbours.
    const int k = td.m_cKeyFigureSquare, s2 = td.m_ucKeyShieldSquare;
    if (!(node.Heur & SH_KEEPKINGONTHEEDGE) || node.BlackKingEdgeDistance() != 0 || k >= 64 || s2 >= 64 ||
        node.m_board[k] != WHITE_ROOK)
        return false;
    const auto OnEdge = [](int q) { return FileOf(q) == 0 || FileOf(q) == 7 || RankOf(q) == 0 || RankOf(q) == 7; };
    if (!OnEdge(k) || !OnEdge(s2)) return false;
    const int bk = node.BlackKingSquare();
    const bool bOnLine = FileOf(k) == FileOf(s2) ? FileOf(bk) == FileOf(k) : RankOf(bk) == RankOf(k);
    if (!bOnLine) return false;
    // The king's neighbours one step in from the edge it stands on.
    std::uint8_t aInner[8];
    int nInner = 0;
    const int bf = FileOf(bk), br = RankOf(bk);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = bf + df, r = br + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const bool bInnerFile = (bf == 0 && f == 1) || (bf == 7 && f == 6);
            const bool bInnerRank = (br == 0 && r == 1) || (br == 7 && r == 6);
            if (bInnerFile || bInnerRank) aInner[nInner++] = std::uint8_t(SquareOf(f, r));
        }
    int nIdle = 0;
    for (std::size_t i = 0; i < LK.Size(); ++i) {
        const int m = LK.m_squares[i];
        bool bAttacks = false;
        for (int j = 0; j < nInner && !bAttacks; ++j)
            bAttacks = aInner[j] != m && PieceAttacksSquare(node, aInner[j], m);
        if (!bAttacks) ++nIdle;
    }
    return nIdle <= 1;
}

[[nodiscard]] bool MobilityRules(TChessboard& node, bool bEdgeSwitch) {
    const int W = WhiteMaterial(node), B = BlackMaterial(node);
    const bool bDLFU = (node.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
    // 7. The men with something useful to do.
    TSquareList LB;
    TSquareList64 LW;
    const int nB = CountBlackMenWithUsefulMove(node, &LB);
    int nW = CountWhiteMenWithUsefulMove(node, &LW);
    if (nB == 1 && nW >= 1) {
        // Black's one mobile man is a piece and White's king is free: a shuttle White's other men
        // can hold is the sea snake's pattern, which the heuristics narrow hardest.
        const std::uint8_t ucSole = LB.m_squares[0];
        if (LW.Contains(std::uint8_t(node.WhiteKingSquare())) && ucSole != node.BlackKingSquare() &&
            !IsBlackPawn(node.m_board[ucSole]) &&
            !ListHolds(node, LW, WHITE_PAWN) && g_fnSeaSnakeProbe && g_fnSeaSnakeProbe(node))
            return Force(node);
        if (bDLFU && IsOnDLFUSquare(node, LB.m_squares[0]) && ListHolds(node, LW, WHITE_PAWN)) return false;
    }
    // 8. The key figure does not count as a free man.
    if ((node.Heur & SH_KEYWHITEFIGURE) && node.m_pSearchData) {
        const std::uint8_t k = ThreadState(node).m_cKeyFigureSquare;
        if (LW.Contains(k)) {
            RemoveFromList(LW, k);
            --nW;
        }
    }
    bool bSkipTo13 = false;
    // 9. Black ahead in material.
    if (B > W) {
        if (nB == 1 && bDLFU) AddSoleMobileManToGuardList(node, LB.m_squares[0], bEdgeSwitch);
        if (!bDLFU && B >= 4 * W && nB >= 6) {
            if (WhitePieces(node) == 1) return Force(node);
            bSkipTo13 = true;
        }
    }
    // 10.
    if (nB > 1 || nW > 2) bSkipTo13 = true;
    if (!bSkipTo13) {
        // 11.
        bool bTo11b = false;
        if (LB.Size() == 1 && bDLFU && IsOnDLFUSquare(node, LB.m_squares[0])) {
            if (nW <= 1) return Force(node);
            if (nW == 2)
                for (std::size_t i = 0; i < 2 && i < LW.Size(); ++i) {
                    const std::uint8_t c = node.m_board[LW.m_squares[i]];
                    if ((c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN) &&
                        FindBlackManPinnedBySlider(node, LW.m_squares[i]) != 0)
                        return Force(node);
                }
        }
        if (ListHolds(node, LW, WHITE_QUEEN) || ListHolds(node, LW, WHITE_ROOK)) {
            bTo11b = false;
        } else if (ListHolds(node, LW, WHITE_KING)) {
            if (nW >= 2 && KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) == 2 && !BlackKingHasFlight(node)) {
                bTo11b = true;
            } else {
                const bool bCrowded = CountWhiteMenNearBlackKing(node) + CountBlackMenNearBlackKing(node) >= 6;
                const bool bBlackBishopOnly = node.m_nBlackBishops == 1 && node.m_nBlackKnights == 0 &&
                                              node.m_nBlackQueens == 0 && node.m_nBlackRooks == 0;
                const bool bWhiteKnightOnly = node.m_nWhiteKnights == 1 && node.m_nWhiteBishops == 0 &&
                                              node.m_nWhiteRooks == 0 && node.m_nWhiteQueens == 0;
                bTo11b = bCrowded && bBlackBishopOnly && bWhiteKnightOnly;
            }
        } else {
            bTo11b = true;
        }
        if (bTo11b && BishopRule(node, LB, LW, nW) == TVerdict::Force) return Force(node);
        // 12.
        if (nW == 1 && LW.Size() == 1 && node.m_board[LW.m_squares[0]] == WHITE_KING && LB.Size() == 1 &&
            node.m_board[LB.m_squares[0]] == BLACK_KING && LiftedBlackKingFlights(node) == 1 && WhitePieces(node) >= 3 &&
            BlackOfficers(node) >= 3)
            return Force(node);
    }
    // 13. Minor pieces against more material, the king on the edge without flights but watched.
    {
        const TChessboard* pRoot = node.m_pSearchData && ThreadState(node).m_pRootNode ? ThreadState(node).m_pRootNode : &node;
        if (node.BlackKingEdgeDistance() == 0 && node.m_nWhiteKnights + node.m_nWhiteBishops <= 2 &&
            node.m_nWhiteRooks + node.m_nWhiteQueens == 0 && WhiteMaterial(*pRoot) < BlackMaterial(*pRoot) &&
            !BlackKingHasFlight(node) && CountWhiteControllersOfBlackKingZone(node) != 0)
            return Force(node);
    }
    // 14. Only the Black king moves usefully, yet several men can take.
    if (nB == 1 && node.m_board[LB.m_squares[0]] == BLACK_KING) {
        TSquareList LB2 = LB;
        if (CountBlackMenWithUsefulMoveB(node, &LB2) == 1 && CountBlackMenWithLegalCapture(node, &LB2) > 1 &&
            LiftedBlackKingFlights(node) == 1 && WhitePieces(node) <= 2 && !DetectSingleQueenMate(node))
            return Force(node);
    }
    // 15. A long guard list beside many extra guarded squares with White's heavy men to spare; a
    // free Black king that a mate threat still catches.
    if (node.m_pSearchData) {
        const TSearchStatePlain& td = ThreadState(node);
        if (td.m_DLFU.m_ucCount >= 7 && td.m_ExtraDLFU.m_count >= 7 && node.m_nWhiteQueens + node.m_nWhiteRooks >= 2)
            return Force(node);
    }
    if (BlackKingHasFlight(node) && HasWhiteMateThreatIgnoringChecks(node)) return Force(node);
    // 16.
    return KeyFigureRule(node) && Force(node);
}

// Rules 6-16: the mobility rules.
[[nodiscard]] bool DetectBySafeModeMobility(TChessboard& node, bool bEdgeSwitch) {
    // 6. White in check: only the figure rule.
    if (node.IsWhiteInCheck()) return KeyFigureRule(node) && Force(node);
    return MobilityRules(node, bEdgeSwitch);
}

}  // namespace

void SetSafeModeSeaSnakeProbe(TSafeModeSeaSnakeProbe fn) noexcept { g_fnSeaSnakeProbe = fn; }

void SetSafeModeGuardListPrune(TSafeModeGuardListPrune fn) noexcept { g_fnGuardListPrune = fn; }

TSafeModeSeaSnakeProbe GetSafeModeSeaSnakeProbe() noexcept { return g_fnSeaSnakeProbe; }

bool IsSafeModeOn(const TChessboard& node) noexcept {
    return node.m_pProblem && std::atomic_ref<std::uint8_t>(node.m_pProblem->m_bSafeMode).load() != 0;
}

void ForceSafeMode(const TChessboard& node) noexcept {
    if (node.m_pProblem) std::atomic_ref<std::uint8_t>(node.m_pProblem->m_bSafeMode).store(1);
}

bool DetectForcedSafeMode(TChessboard& node, std::uint8_t ucFlightFlag, bool bEdgeSwitch) {
    // 1. Already on, or too short a problem to be cut by the heuristics.
    if (IsSafeModeOn(node) || node.m_nMoves < 13) return false;
    // 2. The sea-snake heuristic, or a Black king with flights: free Black pawns keep it off.
    if ((node.Heur & SH_SEASNAKE) || ucFlightFlag != 0) {
        if (node.m_pSearchData && ThreadState(node).m_nSeaSnakeListedMen != 0) return false;
        if (HasBackedFreeBlackPawn(node)) return false;
        ForceSafeMode(node);
        return true;
    }
    // 3. A lone White pawn.
    if (WhiteOfficers(node) == 0 && node.m_nWhitePawns == 1) return false;
    // 4. The sweeping rook.
    if (node.Heur & SH_SWEEPINGWHITEROOK) {
        ForceSafeMode(node);
        return true;
    }
    // 5. One Black piece and no pawn against more than twice its material.
    if (node.m_nBlackPawns == 0 && BlackOfficers(node) == 1 && WhiteMaterial(node) > 2 * BlackMaterial(node)) {
        ForceSafeMode(node);
        return true;
    }
    return DetectBySafeModeMobility(node, bEdgeSwitch);
}

void RunForcedSafeModeDetectors(TChessboard& node, std::uint8_t ucFlights, bool bEdgeSwitch) {
    if ((node.Heur & SH_DONTLETFIGUREUNBLOCK) && node.m_pSearchData && CountBlackPawnsOnDLFUSquares(node) != 0)
        ThreadState(node).m_DLFU.m_bPawns = 1;
    if (!IsSafeModeOn(node)) (void)DetectForcedSafeMode(node, ucFlights, bEdgeSwitch);
    if (!IsSafeModeOn(node)) (void)ForceSafeModeForLoneWhiteMan(node);
}

bool ForceSafeModeForLoneWhiteMan(const TChessboard& node) noexcept {
    if (node.Heur & (SH_REDUCTIONTOGLOBREGPOS | SH_SINGLEQUEENMATE | SH_DONTLETFIGUREUNBLOCK)) return false;
    if (WhiteOfficers(node) + node.m_nWhitePawns != 1) return false;
    ForceSafeMode(node);
    return true;
}

std::uint8_t CountBlackPawnsOnDLFUSquares(const TChessboard& node) noexcept {
    if (!node.m_pSearchData) return 0;
    const TSearchStatePlain& td = ThreadState(node);
    const TChessboard* pBoard = &node;
    if (node.m_nMoves != node.m_nRootMoves && td.m_pRootNode) pBoard = td.m_pRootNode;
    int n = 0;
    for (int i = 0; i < td.m_DLFU.m_ucCount && i < 8; ++i) {
        const std::uint8_t s = td.m_DLFU.m_aucSquares[std::size_t(i)];
        if (s < 64 && (pBoard->m_board[s] == BLACK_PAWN || pBoard->m_board[s] == BLACK_PAWN_MARKED)) ++n;
    }
    return std::uint8_t(n);
}

bool HasWhiteMateThreatIgnoringChecks(TChessboard& node) {
    TMove aWhite[kListSize];
    const std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite, kListSize);
    TChessboard child;
    TChessboard reply;
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aBlack[kListSize];
        std::uint8_t nBlack = GenerateBlackReplyList(child, aBlack, kListSize);
        nBlack = FilterLegalBlackMoves(child, aBlack, nBlack);
        if (nBlack == 0) {
            if (child.IsBlackInCheck()) return true;
            continue;
        }
        bool bSpoiled = false;
        for (std::uint8_t j = 0; j < nBlack && !bSpoiled; ++j) {
            CopyChild(reply, child);
            TMove r = aBlack[j];
            const std::int8_t v = MakeBlackMove(reply, r, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) {
                bSpoiled = true;
                break;
            }
            if (reply.IsWhiteInCheck()) continue;
            bSpoiled = !IsWhiteMateInOne(reply);
        }
        if (!bSpoiled) return true;
    }
    return false;
}

bool IsBlackBishopPenned(const TChessboard& node, int nSq, TSquareList64* pVisited) {
    TSquareList64 local;
    return BishopPenned(node, nSq, pVisited ? *pVisited : local);
}

}  // namespace tarnwick
