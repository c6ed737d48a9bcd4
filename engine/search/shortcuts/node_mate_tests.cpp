#include "engine/search/shortcuts/node_mate_tests.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/scoring_helpers.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/node/line_move_tests.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/node/node_mobility.h"
#include "engine/search/node/white_moves_to_square.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_probe.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);
// Checking moves followed by the captures of every White man (at most 16 men x 8 captures).
constexpr int kSecondMoveListSize = int(kCheckingMovesCapacity) + 16 * kMaxCapturesPerMan;
// The register is used only below roots of more plies than this.
constexpr int kRegisterMinRootPlies = 9;

constexpr std::uint16_t kTraitsNoFlightPruning = 0x20;

// A White bishop, rook or queen.
[[nodiscard]] bool IsSliderCode(std::uint8_t c) noexcept {
    const std::uint8_t k = PieceKind(c);
    return IsWhiteMan(c) && (k == FIG_BISHOP || k == FIG_ROOK || k == FIG_QUEEN);
}

// A capture made to nTo stands where it hits the Black king's lines: on an open line to it, or as
// a slider with a single man between itself and the king.
[[nodiscard]] bool IsCaptureOnKingLine(const TChessboard& child, int nTo) noexcept {
    return IsOnOpenLineToBlackKing(child, nTo) ||
           (IsSliderCode(child.m_board[nTo]) && HasSingleBlockerToBlackKing(child, nTo));
}

void RecordMatingMove(TChessboard& node, const TMove& move, TMove* pOut) noexcept {
    if (node.m_pSearchData) ThreadState(node).m_MatingMove = move;
    if (pOut) *pOut = move;
}

// ---- mate in two ----------------------------------------------------------------------------------

// Black to move after White's first move: every made reply is mated at once (and one was made),
// or Black is checkmated. A hopeless reply (255) fails; stalemate fails.
bool EveryReplyMatedAtOnce(TChessboard& child) {
    TMove aBlack[kListSize];
    const std::uint8_t nBlack = GenerateBlackReplyList(child, aBlack);
    return EveryMadeBlackReply(child, aBlack, nBlack, [](TChessboard& grandchild, const TMove&) { return IsWhiteMateInOne(grandchild); });
}

// White to move, at least three plies: the first White move (in list order) after which every
// Black reply allows mate in one.
bool MateInTwoSearch(TChessboard& node, bool bChecksOnly, TMove* pMating) {
    TMove aWhite[kListSize];
    const std::uint8_t n = bChecksOnly ? GenerateWhiteCheckingMoves(node, aWhite) : GenerateWhiteMoveList(node, aWhite);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (EveryReplyMatedAtOnce(child)) {
            if (pMating) *pMating = m;
            return true;
        }
    }
    return false;
}

// A node that looks less than three plies ahead is searched as a copy that does: the searches
// below always go two White moves deep, and the thread's per-ply tables are indexed by plies.
template <class F>
bool OnThreePlyCopy(TChessboard& node, F&& fn) {
    TChessboard copy = node;
    copy.m_nMoves = 3;
    return fn(copy);
}

// ---- mate in three ------------------------------------------------------------------------------

// Black to move after White's checking second move: every legal reply is mated at once (at most
// two of them), or Black is checkmated.
bool FewRepliesAllMated(TChessboard& node, int nMaxReplies) {
    TMove aLegal[kListSize];
    const std::uint8_t nLegal = GenerateLegalBlackMoves(node, aLegal);
    if (nLegal > nMaxReplies) return false;
    if (nLegal == 0) return node.IsBlackInCheck();
    TChessboard reply;
    for (std::uint8_t j = 0; j < nLegal; ++j) {
        CopyChild(reply, node);
        TMove r = aLegal[j];
        const std::int8_t v = MakeBlackMove(reply, r, 0);
        if (v == MAKE_HOPELESS) return false;
        if (v == MAKE_DONE && !IsWhiteMateInOne(reply)) return false;
    }
    return true;
}

// White to move (at least three plies): a checking move that leaves Black at most two legal
// replies, each mated at once.
bool SecondMoveByCheck(TChessboard& g) {
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(g, aChecks);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, g);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m) || !child.IsBlackInCheck()) continue;
        if (FewRepliesAllMated(child, 2)) return true;
    }
    return false;
}

// The frame of the restricted three-move searches: every White first move, every Black reply
// either mated at once or refuted by fnSecond (asked only with three or more plies left at the
// reply). fnPostponed, when given, may take a reply that fnSecond did not refute and decide at the
// end. Returns true with the mating move; *pLonger tells whether a second move was needed.
template <class FSecond, class FFinish>
bool ThreeMoveFrame(TChessboard& node, TMove* pMating, bool* pLonger, FSecond&& fnSecond, FFinish&& fnFinish) {
    TMove aWhite[kListSize];
    TMove aBlack[kListSize];
    const std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite);
    TChessboard child;
    TChessboard grandchild;
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (!MakeWhiteMove(child, m)) continue;
        const std::uint8_t nBlack = GenerateBlackReplyList(child, aBlack);
        bool bMade = false, bFails = false, bLonger = false;
        int nPostponed = 0;
        TMove postponed{};
        for (std::uint8_t j = 0; j < nBlack && !bFails; ++j) {
            CopyChild(grandchild, child);
            TMove r = aBlack[j];
            const std::int8_t v = MakeBlackMove(grandchild, r, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) {
                bFails = true;
                break;
            }
            bMade = true;
            if (IsWhiteMateInOne(grandchild)) continue;
            if (grandchild.m_nMoves < 3) {
                bFails = true;
                break;
            }
            const int nSecond = fnSecond(grandchild);
            if (nSecond > 0) {
                bLonger = true;
            } else if (nSecond < 0) {
                // Held back for the finishing test (one such reply at most).
                if (++nPostponed == 1) postponed = r;
            } else {
                bFails = true;
            }
        }
        if (bFails) continue;
        if (nPostponed > 0) {
            if (nPostponed > 1 || !fnFinish(child, postponed)) continue;
            bLonger = true;
        }
        if (bMade || child.IsBlackInCheck()) {
            if (pMating) *pMating = m;
            if (pLonger) *pLonger = bLonger;
            return true;
        }
    }
    return false;
}

bool NoFinish(TChessboard&, const TMove&) { return false; }

// ---- forcing mate lines ---------------------------------------------------------------------------

// Squares next to the Black king, off its own men, that White does not cover with the king lifted.
int CountBlackKingFlights(TChessboard& b) noexcept {
    const int nKing = b.BlackKingSquare();
    const int kf = FileOf(nKing), kr = RankOf(nKing);
    b.m_board[nKing] = EMPTY;
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((!df && !dr) || !IsFileRankOnBoard(kf + df, kr + dr)) continue;
            if (IsBlackMan(b.m_board[SquareOf(kf + df, kr + dr)])) continue;
            if (!IsAttackedByWhiteScan(b, kf + df, kr + dr)) ++n;
        }
    b.m_board[nKing] = BLACK_KING;
    return n;
}

// Black to move after a White check: 0 Black has more than one flight (two with an excluded
// square), two or more defences, a hopeless reply (255), or is stalemated; 1 exactly one defence
// (in *pDefence); 2 no defence at all. A defence is a made reply that takes the checking man,
// moves the king, or is not answered by mate in one. Replies onto nExcluded are passed over.
int FindSingleBlackDefence(TChessboard& node, TMove* pDefence, int nExcluded) {
    if (CountBlackKingFlights(node) > (nExcluded != 255 ? 2 : 1)) return 0;
    TMove aReplies[kListSize];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    const int nChecker = node.m_cBlackKingCheck < 64 ? node.m_cBlackKingCheck : -1;
    const int nKing = node.BlackKingSquare();
    bool bMade = false;
    int nDefences = 0;
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (aReplies[i].m_to == nExcluded) continue;
        CopyChild(reply, node);
        TMove r = aReplies[i];
        const std::int8_t v = MakeBlackMove(reply, r, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return 0;
        bMade = true;
        const bool bDefence = r.m_to == nChecker || r.m_from == nKing || !IsWhiteMateInOne(reply);
        if (!bDefence) continue;
        if (++nDefences > 1) return 0;
        *pDefence = aReplies[i];
    }
    if (!bMade && !node.IsBlackInCheck()) return 0;
    return nDefences == 1 ? 1 : 2;
}

// White to move: mate in one, or within min(plies remaining, nLimit) plies a check after which
// every Black reply is met the same way.
bool FindMateByChecksWithinLimit(TChessboard& node, int nLimit) {
    const int d = std::min<int>(node.m_nMoves, nLimit);
    if (d < 1) return false;
    if (IsWhiteMateInOne(node)) return true;
    if (d < 3) return false;
    TMove aChecks[kCheckingMovesCapacity];
    TMove aReplies[kListSize];
    const std::uint8_t n = GenerateWhiteCheckingMoves(node, aChecks);
    TChessboard child;
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m) || !child.IsBlackInCheck()) continue;
        const std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
        bool bAll = true;
        for (std::uint8_t j = 0; j < nReplies && bAll; ++j) {
            CopyChild(reply, child);
            TMove r = aReplies[j];
            const std::int8_t v = MakeBlackMove(reply, r, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS || !FindMateByChecksWithinLimit(reply, d - 2)) bAll = false;
        }
        if (bAll) return true;  // every reply mated in time (Black in check without a reply: mate)
    }
    return false;
}

// A White pawn's diagonal step onto an empty square: an en-passant capture.
bool IsEnPassantShape(const TChessboard& b, const TMove& m) noexcept {
    return PieceKind(b.m_board[m.m_from]) == FIG_PAWN && FileOf(m.m_from) != FileOf(m.m_to) && b.m_board[m.m_to] == EMPTY;
}

// The White slider whose line to the Black king the move opens, or -1.
int DiscoveringSlider(const TChessboard& b, const TMove& m) noexcept {
    if (IsEnPassantShape(b, m)) {
        const std::uint8_t x = TestMoveCheckLines(b, m);
        return x < 64 ? x : -1;
    }
    const int nKing = b.BlackKingSquare();
    const std::uint8_t ucMover = b.m_board[m.m_from];
    std::uint8_t aBoard[64];
    std::copy(b.m_board, b.m_board + 64, aBoard);
    aBoard[m.m_from] = EMPTY;
    aBoard[m.m_to] = ucMover;
    auto through = [&](int nSq) -> int {
        if (!geom::SharesLine(nKing, nSq) || !geom::IsClear(aBoard, nKing, nSq)) return -1;
        if (nSq != m.m_to && geom::SharesLine(nKing, m.m_to) &&
            geom::StepTowards(nKing, m.m_to) == geom::StepTowards(nKing, nSq))
            return -1;  // the mover stays on the line
        const int nDf = (FileOf(nSq) > FileOf(nKing)) - (FileOf(nSq) < FileOf(nKing));
        const int nDr = (RankOf(nSq) > RankOf(nKing)) - (RankOf(nSq) < RankOf(nKing));
        const int t = geom::FirstManOnRay(aBoard, nSq, nDf, nDr);
        if (t < 0 || t == m.m_to) return -1;
        const bool bDiagonal = nDf != 0 && nDr != 0;
        return (bDiagonal ? IsWhiteDiagonalSlider(aBoard[t]) : IsWhiteLineSlider(aBoard[t])) ? t : -1;
    };
    return through(m.m_from);
}

// The checking move m passes the pre-tests of the forcing line (see FindForcingMateLine).
bool IsForcingCheckWorthTrying(const TChessboard& node, const TMove& m) noexcept {
    TChessboard scratch = node;
    const int nSlider = DiscoveringSlider(node, m);
    if (nSlider >= 0) {
        // Black must not attack the discovering slider once the move is made.
        TTemporaryPieceMove played(scratch, m.m_from, m.m_to, m.PromotionKind());
        if (PieceKind(node.m_board[m.m_from]) == FIG_PAWN && FileOf(m.m_from) != FileOf(m.m_to) && node.m_board[m.m_to] == EMPTY)
            scratch.m_board[SquareOf(FileOf(m.m_to), RankOf(m.m_from))] = EMPTY;
        return !IsAttackedByBlack(scratch, FileOf(nSlider), RankOf(nSlider));
    }
    const int tf = FileOf(m.m_to), tr = RankOf(m.m_to);
    std::uint8_t ucEntry = 0;
    {
        TTemporaryPieceRemoval lifted(scratch, m.m_from);
        if (FindBlackAttackerNoKing(scratch, tf, tr, &ucEntry)) return false;
        if (KingDistance(m.m_to, node.BlackKingSquare()) == 1) {
            TTemporaryPieceRemoval king(scratch, node.BlackKingSquare());
            if (!FindWhiteAttackerPinMarked(scratch, tf, tr, &ucEntry)) return false;
        }
    }
    return true;
}

// ---- the short forced-mate searches ---------------------------------------------------------------

// A queen just promoted on nTo stays: next to the Black king White still covers the square with
// the king lifted, and no other Black man can take her.
bool IsPromotedQueenSafe(TChessboard& b, int nTo) {
    const int f = FileOf(nTo), r = RankOf(nTo);
    const int nKing = b.BlackKingSquare();
    if (KingDistance(nTo, nKing) == 1) {
        b.m_board[nKing] = EMPTY;
        const bool bCovered = IsAttackedByWhiteScan(b, f, r);
        b.m_board[nKing] = BLACK_KING;
        if (!bCovered) return false;
    }
    std::uint8_t ucEntry = 0;
    return !FindBlackAttackerNoKing(b, f, r, &ucEntry);
}

// A mate in two on the reply node R (White to move), never looking past R's plies remaining.
bool MateInTwoWithinPlies(TChessboard& r) {
    if (r.m_nMoves < 3) return false;
    if (r.m_nMoves == 3) return IsMateInTwo(r);
    TChessboard copy = r;
    copy.m_nMoves = 3;
    return IsMateInTwo(copy);
}

// Second-move search at G (White to move): 1 a second move refutes the reply, 0 none does.
template <bool bDeep>
bool ShortSecondMove(TChessboard& g, bool bCapturableCheck) {
    TMove aCand[kSecondMoveListSize];
    int n = 0;
    const bool bAllMoves = bDeep && bCapturableCheck;
    if (bAllMoves) {
        n = GenerateWhiteMoveList(g, aCand);
    } else {
        n = GenerateWhiteCheckingMoves(g, aCand);
        for (int s = 0; s < 64; ++s)
            if (IsWhiteMan(g.m_board[s])) n += GenerateWhitePieceCaptures(g, s, aCand + n);
    }
    TMove aLegal[kListSize];
    TChessboard child;
    TChessboard reply;
    for (int i = 0; i < n; ++i) {
        const TMove& cand = aCand[i];
        const bool bCapture = g.m_board[cand.m_to] != EMPTY && !cand.IsPass();
        CopyChild(child, g);
        TMove m = cand;
        if (!MakeWhiteMove(child, m)) continue;
        if (!bAllMoves && !child.IsBlackInCheck()) {
            const bool bAccepted = (bCapture && IsCaptureOnKingLine(child, m.m_to)) ||
                                   (m.PromotionKind() == FIG_QUEEN && IsPromotedQueenSafe(child, m.m_to));
            if (!bAccepted) continue;
        }
        const std::uint8_t nLegal = GenerateLegalBlackMoves(child, aLegal);
        if (nLegal == 0) {
            if (child.IsBlackInCheck()) return true;
            continue;  // stalemate
        }
        if (nLegal > 2 && child.IsBlackInCheck()) continue;
        bool bAll = true;
        for (std::uint8_t j = 0; j < nLegal && bAll; ++j) {
            CopyChild(reply, child);
            TMove r = aLegal[j];
            const std::int8_t v = MakeBlackMove(reply, r, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) {
                bAll = false;
                break;
            }
            if (IsWhiteMateInOne(reply)) continue;
            if constexpr (bDeep) {
                if (nLegal > 2) {
                    if (reply.m_nMoves > 1 && IsWhiteMateInOneForShortSearch(reply)) continue;
                    if ((bCapturableCheck || CanWhiteCaptureChecker(reply)) && MateInTwoWithinPlies(reply)) continue;
                }
            }
            bAll = false;
        }
        if (bAll) return true;
    }
    return false;
}

// The one postponed reply (a capturable check the second level did not answer): a White pawn
// move onto its square after which every Black move allows mate in two.
bool PostponedReplyAnswered(TChessboard& child, const TMove& replyMove) {
    TChessboard reply;
    CopyChild(reply, child);
    TMove r = replyMove;
    if (MakeBlackMove(reply, r, 0) != MAKE_DONE) return false;
    // The pawn move and the two White moves after it must fit into the plies remaining.
    if (reply.m_nMoves < 5) return false;
    TMove aPawn[16];
    const std::uint8_t n = GenerateWhitePawnMovesOntoSquare(reply, r.m_to, aPawn);
    TChessboard after;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(after, reply);
        TMove m = aPawn[i];
        if (MakeWhiteMove(after, m) && AllBlackRepliesAllowMateInTwo(after)) return true;
    }
    return false;
}

template <bool bDeep>
bool ShortForcedMate(TChessboard& node, TMove* pMatingMove) {
    if (!node.WhiteToMove()) return false;
    TMove mating{};
    bool bLonger = false;
    auto fnSecond = [](TChessboard& g) -> int {
        const bool bCapturableCheck = bDeep && CanWhiteCaptureChecker(g);
        if (ShortSecondMove<bDeep>(g, bCapturableCheck)) return 1;
        return bCapturableCheck ? -1 : 0;
    };
    auto fnFinish = [](TChessboard& child, const TMove& r) {
        if constexpr (bDeep) return PostponedReplyAnswered(child, r);
        return NoFinish(child, r);
    };
    if (node.m_nMoves < 3) {
        const bool b = OnThreePlyCopy(node, [&](TChessboard& c) { return ThreeMoveFrame(c, &mating, &bLonger, fnSecond, fnFinish); });
        if (b) RecordMatingMove(node, mating, pMatingMove);
        return b;
    }
    const bool bMate = ThreeMoveFrame(node, &mating, &bLonger, fnSecond, fnFinish);
    if (bMate) {
        RecordMatingMove(node, mating, pMatingMove);
        StoreShortSearchResult(node, bLonger ? (bDeep ? 9 : 5) : 3, true);
    } else {
        // Every first move left a reply that is not mated at once: no mate in two.
        StoreShortSearchResult(node, 3, false);
    }
    return bMate;
}

// ---- IsWhiteMateInOneForShortSearch -------------------------------------------------------------

// The flight pruning of the mate-in-one scan: 1 no White move can mate (and no extension is
// tried), 0 go on; *pPawnsOnly: only pawns may give a direct check.
int PruneByBlackKingFlights(const TChessboard& b, bool* pPawnsOnly) noexcept {
    *pPawnsOnly = false;
    if (b.m_nWhiteQueens || (b.m_shPositionTraits & kTraitsNoFlightPruning) || !b.m_bWhitePieceSquaresValid) return 0;
    const int nPieces = b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
    if (nPieces > 1) return 0;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    if (kf == 0 || kf == 7 || kr == 0 || kr == 7) return 0;
    for (int f = 0; f < 8; ++f)
        if (b.m_board[SquareOf(f, 6)] == WHITE_PAWN) return 0;
    std::uint8_t ucPair = 0, ucRow = 0;
    const int n = ComputeBlackKingFlightMap(b, &ucPair, &ucRow);
    if (nPieces == 0) return n != 0;
    if (b.m_nWhiteBishops) {
        if (n > 2) return 1;
        if (n == 2 && !ucPair) *pPawnsOnly = true;
    } else if (b.m_nWhiteRooks) {
        if (n > 2) return 1;
    } else {
        if (n > 3) return 1;
        if (n == 3) {
            if (!ucRow) return 1;
            *pPawnsOnly = true;
        }
    }
    return 0;
}

// The checking move m of the man ucMover (made: child) is one the scan tries with the extended
// test: a promotion, castling, an en passant that checks by itself, or a discovered check by a
// man whose scan looks for discoveries on that line.
bool IsExtendedCandidate(const TChessboard& node, const TChessboard& child, const TMove& m, bool bPawnsOnly) noexcept {
    const std::uint8_t ucMover = node.m_board[m.m_from];
    const std::uint8_t ucKind = PieceKind(ucMover);
    const int nKing = node.BlackKingSquare();
    const std::uint8_t ucCheck = child.m_cBlackKingCheck;
    const bool bDirect = ucCheck == m.m_to || (ucCheck == CHECK_DOUBLE && [&] {
        // The man on the destination checks by itself as well.
        const std::uint8_t c = child.m_board[m.m_to];
        if (PieceKind(c) == FIG_PAWN) return RankOf(nKing) == RankOf(m.m_to) + 1 && (FileOf(nKing) - FileOf(m.m_to) == 1 || FileOf(m.m_to) - FileOf(nKing) == 1);
        if (PieceKind(c) == FIG_KNIGHT) {
            const int df = FileOf(nKing) - FileOf(m.m_to), dr = RankOf(nKing) - RankOf(m.m_to);
            return df * df + dr * dr == 5;
        }
        if (PieceKind(c) == FIG_KING) return false;
        const bool bDiag = geom::SharesDiagonal(m.m_to, nKing);
        if (!geom::SharesLine(m.m_to, nKing)) return false;
        if (bDiag ? !IsWhiteDiagonalSlider(c) : !IsWhiteLineSlider(c)) return false;
        return geom::IsClear(child.m_board, m.m_to, nKing);
    }());
    if (ucKind == FIG_KING && KingDistance(m.m_from, m.m_to) == 2) return !bPawnsOnly;  // castling
    if (m.PromotionKind() != 0) return true;
    const bool bEnPassant = ucKind == FIG_PAWN && FileOf(m.m_from) != FileOf(m.m_to) && node.m_board[m.m_to] == EMPTY;
    if (bEnPassant && bDirect) return true;
    const bool bDiscovered = ucCheck != m.m_to && (ucCheck == CHECK_DOUBLE || ucCheck < 64);
    if (!bDiscovered || bEnPassant) return false;
    const bool bDiagonalLine = geom::SharesDiagonal(m.m_from, nKing);
    switch (ucKind) {
    case FIG_QUEEN: return false;
    case FIG_ROOK: return bDiagonalLine;
    case FIG_BISHOP: return !bDiagonalLine;
    default: return true;
    }
}

}  // namespace

// ---- register rules -------------------------------------------------------------------------------

int LookUpShortSearchResult(TChessboard& node, int nBound) {
    if (node.m_nRootMoves <= kRegisterMinRootPlies) return -1;
    bool bProbe = node.m_nMoves >= 3;
    if (!bProbe && node.m_pSearchData) {
        const TSearchStatePlain& td = ThreadState(node);
        bProbe = td.m_nQuickerMateNesting != 0 && td.m_nQuickerMateExtraMoves != 0;
    }
    if (!bProbe || !BoardIdentifiesPosition(node)) return -1;
    TAggregatedTemporaryChessboardRegister* pReg = NodeRegister(node);
    if (!pReg || pReg->HashSize() == 0) return -1;
    std::uint8_t r;
    {
        TOneColorBishopPlacement placement(node);
        // The main store only: its answers hold in plain chess, and so under any heuristics.
        r = pReg->FindResult(std::uint16_t(nBound), node.m_board, 0, 0);
    }
    if (r == kRegisterMate) return 1;
    if (r == kRegisterNoMate) return 0;
    return -1;
}

void StoreShortSearchResult(TChessboard& node, std::uint16_t nPlies, bool bMate) {
    if (node.m_nRootMoves <= kRegisterMinRootPlies || node.m_nMoves < 3) return;
    TAggregatedTemporaryChessboardRegister* pReg = NodeRegister(node);
    if (!pReg || pReg->HashSize() == 0) return;
    std::int32_t nThread = 0;
    if (node.m_pSearchData) {
        const TSearchState& state = node.m_pSearchData->m_State;
        if (state.m_ucStopFlag.load(std::memory_order_relaxed) >= 2) return;
        if (state.m_Plain.m_bNoRegisterStore || state.m_Plain.m_bSearchInterrupted) return;
        nThread = state.m_Plain.m_nThreadNumber;
    }
    if (node.m_pProblem) {
        const TRunStateValue run = node.m_pProblem->GetRunState();
        if (std::uint8_t(run.m_eState) >= std::uint8_t(RunState::Switch) && run.Concerns(nThread)) return;
    }
    if (!BoardIdentifiesPosition(node)) return;
    if (node.Heur == 0 && node.OneColorPlayState() != 0) return;
    TOneColorBishopPlacement placement(node);
    if (node.Heur != 0) {
        // White moves refused and Black replies judged hopeless under the heuristics: the verdict
        // holds only under them, so it is filed under their key and never in the main store.
        pReg->StoreSubRegisterResult(nPlies, node, !bMate);
        return;
    }
    pReg->StoreResultBudgeted(nPlies, node, bMate);
}

// ---- mate in two ----------------------------------------------------------------------------------

bool IsMateInTwo(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    if (node.m_nMoves < 3) return OnThreePlyCopy(node, [](TChessboard& c) { return MateInTwoSearch(c, false, nullptr); });
    const int nKnown = LookUpShortSearchResult(node, 3);
    if (nKnown >= 0) return nKnown == 1;
    const bool bMate = MateInTwoSearch(node, false, nullptr);
    StoreShortSearchResult(node, 3, bMate);
    return bMate;
}

bool IsMateInTwoWithCastling(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    if (node.m_nMoves < 3) return OnThreePlyCopy(node, [](TChessboard& c) { return MateInTwoSearch(c, true, nullptr); });
    const int nKnown = LookUpShortSearchResult(node, 3);
    if (nKnown >= 0) return nKnown == 1;
    // Only checks are tried, so a failure proves nothing and is not stored.
    const bool bMate = MateInTwoSearch(node, true, nullptr);
    if (bMate) StoreShortSearchResult(node, 3, true);
    return bMate;
}

bool IsMateInTwoNoLookup(TChessboard& node, TMove* pMatingMove) {
    if (!node.WhiteToMove()) return false;
    TMove mating{};
    bool bMate;
    if (node.m_nMoves < 3) {
        bMate = OnThreePlyCopy(node, [&](TChessboard& c) { return MateInTwoSearch(c, false, &mating); });
    } else {
        bMate = MateInTwoSearch(node, false, &mating);
        StoreShortSearchResult(node, 3, bMate);
    }
    if (bMate) RecordMatingMove(node, mating, pMatingMove);
    return bMate;
}

bool IsMateInTwoForEvaluation(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    if (node.m_nMoves < 3) return OnThreePlyCopy(node, [](TChessboard& c) { return MateInTwoSearch(c, false, nullptr); });
    return MateInTwoSearch(node, false, nullptr);
}

// ---- mate in three --------------------------------------------------------------------------------

bool IsMateInThree(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    auto fnSecond = [](TChessboard& g) -> int { return SecondMoveByCheck(g) ? 1 : 0; };
    if (node.m_nMoves < 3)
        return OnThreePlyCopy(node, [&](TChessboard& c) { return ThreeMoveFrame(c, nullptr, nullptr, fnSecond, NoFinish); });
    const int nKnown = LookUpShortSearchResult(node, std::min<int>(node.m_nMoves, 5));
    if (nKnown >= 0) return nKnown == 1;
    bool bLonger = false;
    const bool bMate = ThreeMoveFrame(node, nullptr, &bLonger, fnSecond, NoFinish);
    StoreShortSearchResult(node, bMate && bLonger ? 5 : 3, bMate);
    return bMate;
}

bool IsMateInThreeNoLookup(TChessboard& node, TMove* pMatingMove) {
    if (!node.WhiteToMove()) return false;
    auto fnSecond = [](TChessboard& g) -> int { return SecondMoveByCheck(g) ? 1 : 0; };
    TMove mating{};
    bool bLonger = false;
    bool bMate;
    if (node.m_nMoves < 3) {
        bMate = OnThreePlyCopy(node, [&](TChessboard& c) { return ThreeMoveFrame(c, &mating, &bLonger, fnSecond, NoFinish); });
    } else {
        bMate = ThreeMoveFrame(node, &mating, &bLonger, fnSecond, NoFinish);
        StoreShortSearchResult(node, bMate && bLonger ? 5 : 3, bMate);
    }
    if (bMate) RecordMatingMove(node, mating, pMatingMove);
    return bMate;
}

// ---- forcing mate lines ---------------------------------------------------------------------------

int FindDiscoveringSlider(const TChessboard& b, const TMove& m) noexcept { return DiscoveringSlider(b, m); }

std::uint8_t TestMoveCheckLines(const TChessboard& b, const TMove& m) noexcept {
    const int k = b.BlackKingSquare(), c = m.m_from, d = m.m_to;
    const int p = SquareOf(FileOf(d), RankOf(c));  // the taken pawn
    std::uint8_t a[64];
    std::copy(b.m_board, b.m_board + 64, a);
    a[d] = a[c];
    a[c] = EMPTY;
    a[p] = EMPTY;
    // The slider behind the emptied square s on the king's line through it, of the line's kind.
    const auto Behind = [&](int s, bool bDiagonal) -> int {
        if (!(bDiagonal ? geom::SharesDiagonal(k, s) : geom::SharesFileOrRank(k, s)) || !geom::IsClear(a, k, s))
            return -1;
        const int df = (FileOf(s) > FileOf(k)) - (FileOf(s) < FileOf(k));
        const int dr = (RankOf(s) > RankOf(k)) - (RankOf(s) < RankOf(k));
        const int t = geom::FirstManOnRay(a, s, df, dr);
        return t >= 0 && (bDiagonal ? IsWhiteDiagonalSlider(a[t]) : IsWhiteLineSlider(a[t])) ? t : -1;
    };
    int t = Behind(p, true);
    if (t < 0 && RankOf(k) == RankOf(c)) t = Behind(c, false);  // both pawns leave the rank
    if (t < 0) t = Behind(p, false);
    // On the diagonal through c a pawn arriving on d, beyond c or between, keeps the line shut.
    if (t < 0) t = Behind(c, true);
    // The file the capturing pawn leaves opens too.
    if (t < 0 && FileOf(k) == FileOf(c)) t = Behind(c, false);
    return t >= 0 ? std::uint8_t(t) : std::uint8_t(255);
}

bool FindForcingMateLine(TChessboard& node) {
    if (!node.WhiteToMove() || node.m_nMoves <= 1) return false;
    const int nLimit = std::min<int>(7, node.m_nMoves);
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(node, aChecks);
    TChessboard child;
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (!IsForcingCheckWorthTrying(node, aChecks[i])) continue;
        CopyChild(child, node);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove defence{};
        const int nAnswer = FindSingleBlackDefence(child, &defence, 255);
        if (nAnswer == 2) return true;
        if (nAnswer != 1 || defence.m_to == m.m_to) continue;
        CopyChild(reply, child);
        if (MakeBlackMove(reply, defence, 0) == MAKE_DONE && FindMateByChecksWithinLimit(reply, nLimit - 2)) return true;
    }
    return false;
}

// ---- short forced mates ---------------------------------------------------------------------------

bool IsWhiteMateInOneForShortSearch(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    // The mate-in-two extensions need a second White move within the plies remaining.
    const bool bExtend = node.m_nMoves > 1;
    const int nKing = node.BlackKingSquare();
    TChessboard child;
    if (node.IsWhiteInCheck()) {
        TMove aEvasions[kListSize];
        const std::uint8_t n = GenerateWhiteCheckEvasions(node, aEvasions);
        for (std::uint8_t i = 0; i < n; ++i) {
            const TMove& e = aEvasions[i];
            const bool bCapture = node.m_board[e.m_to] != EMPTY && !e.IsPass();
            CopyChild(child, node);
            TMove m = e;
            if (!MakeWhiteMove(child, m)) continue;
            if (child.IsBlackInCheck()) {
                if (!CanBlackDefendCheck(child)) return true;
                continue;
            }
            if (!bExtend || !bCapture) continue;
            if ((KingDistance(m.m_to, nKing) <= 1 || IsCaptureOnKingLine(child, m.m_to)) && AllBlackRepliesAllowMateInOne(child))
                return true;
        }
        return false;
    }

    bool bPawnsOnly = false;
    if (PruneByBlackKingFlights(node, &bPawnsOnly)) return false;

    // Every mate is a check: the checking moves hold every mating move.
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t nChecks = GenerateWhiteCheckingMoves(node, aChecks);
    for (std::uint8_t i = 0; i < nChecks; ++i) {
        CopyChild(child, node);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m) || !child.IsBlackInCheck()) continue;
        if (!CanBlackDefendCheck(child)) return true;
        if (bExtend && IsExtendedCandidate(node, child, aChecks[i], bPawnsOnly) && AllBlackRepliesAllowMateInOne(child))
            return true;
    }
    if (!bExtend) return false;

    // The capture pass: captures on a line to the Black king after which every reply is mated.
    TMove aCaptures[16 * kMaxCapturesPerMan];
    int nCaptures = 0;
    for (int s = 0; s < 64; ++s)
        if (IsWhiteMan(node.m_board[s])) nCaptures += GenerateWhitePieceCaptures(node, s, aCaptures + nCaptures);
    for (int i = 0; i < nCaptures; ++i) {
        CopyChild(child, node);
        TMove m = aCaptures[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (IsCaptureOnKingLine(child, m.m_to) && AllBlackRepliesAllowMateInOne(child)) return true;
    }
    return false;
}

bool FindShortForcedMateNoLookup(TChessboard& node, TMove* pMatingMove) {
    return ShortForcedMate<false>(node, pMatingMove);
}

bool FindShortForcedMateDeepNoLookup(TChessboard& node, TMove* pMatingMove) {
    return ShortForcedMate<true>(node, pMatingMove);
}

// ---- verdicts from the registers ----------------------------------------------------------------

namespace {

// Men on the board, both kings included.
int CountMen(const TChessboard& b) noexcept {
    return 2 + b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nWhitePawns +
           b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights + b.m_nBlackPawns;
}

// The temporary register's answer for a reply (White to move) within nBound plies: kRegisterMate,
// kRegisterNoMate, kRegisterDoubtful (no mate under the same heuristics) or kRegisterUnknown
// (not asked, or no entry; a mate only a sub-register knows is no proof for the plain pass).
std::uint8_t ReplyRegisterAnswer(TChessboard& reply, std::uint16_t nBound) noexcept {
    if (reply.m_nRootMoves <= kRegisterMinRootPlies || !BoardIdentifiesPosition(reply)) return kRegisterUnknown;
    bool bProbe = reply.m_nMoves >= 3;
    if (!bProbe && reply.m_pSearchData) {
        const TSearchStatePlain& td = ThreadState(reply);
        bProbe = td.m_nQuickerMateNesting != 0 && td.m_nQuickerMateExtraMoves != 0;
    }
    TAggregatedTemporaryChessboardRegister* pReg = NodeRegister(reply);
    if (!bProbe || !pReg || pReg->HashSize() == 0) return kRegisterUnknown;
    TOneColorBishopPlacement placement(reply);
    return pReg->FindResult(nBound, reply.m_board, reply.Heur, reply.HeurParams);
}

}  // namespace

std::uint8_t AreAllBlackRepliesMatedByGlobalRegister(TChessboard& node) {
    if (node.WhiteToMove() || node.m_nMoves == 0) return 255;
    const std::uint16_t nLimit = std::uint16_t(node.m_nMoves - 1);
    TMove aReplies[kListSize];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    bool bMade = false, bCovered = true;
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(reply, node);
        TMove r = aReplies[i];
        const std::int8_t v = MakeBlackMove(reply, r, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return 0;
        bMade = true;
        const std::uint8_t a = ReplyRegisterAnswer(reply, nLimit);
        if (a == kRegisterMate) continue;
        if (a == kRegisterNoMate || a == kRegisterDoubtful) return 0;
        // The precalculated data: a table's mate covers the reply, its "no mate within the
        // plies" refutes the claim. No verdict (no table, not a whole position, no length stored,
        // a failed read) leaves the reply uncovered: it never counts as mated.
        const int nVerdict = ProbeTablesForWhite(reply, nLimit);
        if (nVerdict == 0) return 0;
        if (nVerdict < 0) bCovered = false;
    }
    if (!bMade) return node.IsBlackInCheck() ? 1 : 0;
    return bCovered ? 1 : 255;
}

std::uint8_t AreAllBlackRepliesMatedByRegisters(TChessboard& node, std::uint16_t nPlies) {
    if (node.WhiteToMove() || node.m_nMoves == 0) return 0;
    const std::uint16_t nBound = nPlies == 0 ? std::uint16_t(node.m_nMoves - 1) : nPlies;
    TMove aReplies[kListSize];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    bool bProven = true, bMade = false;
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(reply, node);
        TMove r = aReplies[i];
        const std::int8_t v = MakeBlackMove(reply, r, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return 0;
        bMade = true;
        const std::uint16_t nReplyBound = nBound == 65535 ? reply.m_nMoves : nBound;
        // The temporary register: a main-store mate proves the reply, a known "no mate" (or a
        // doubtful one under the same heuristics) refutes the claim.
        const std::uint8_t a = ReplyRegisterAnswer(reply, nReplyBound);
        if (a == kRegisterMate) continue;
        if (a == kRegisterNoMate || a == kRegisterDoubtful) return 0;
        if (IsWhiteMateInOne(reply)) continue;
        // The precalculated tables (when enabled): a proven mate covers the reply, a proven
        // escape refutes the claim; anything else leaves the reply unproven.
        if (const int nVerdict = ProbeTablesForWhite(reply, nReplyBound); nVerdict >= 0) {
            if (nVerdict == 1) continue;
            return 0;
        }
        bProven = false;
    }
    if (!bMade && !node.IsBlackInCheck()) return 0;
    return bProven ? 1 : 255;
}

bool IsSmallMaterialNodeWithMateReply(TChessboard& node) {
    if (!node.WhiteToMove() || node.m_nMoves <= 1 || CountMen(node) > 7 || !node.m_pParent) return false;
    const int nTarget = node.m_lastMove.m_to;
    if (nTarget >= 64 || !IsBlackMan(node.m_board[nTarget])) return false;
    return AnyWhiteCaptureOnto(node, nTarget,
                               [](TChessboard& child) { return AreAllBlackRepliesMatedByGlobalRegister(child) == 1; });
}

// ---- helpers ----------------------------------------------------------------------------------

bool AllBlackRepliesAllowMateInTwo(TChessboard& node) {
    TMove aLegal[kListSize];
    const std::uint8_t n = GenerateLegalBlackMoves(node, aLegal);
    if (n == 0) return node.IsBlackInCheck();
    return EveryMadeBlackReply(node, aLegal, n, [](TChessboard& reply, const TMove&) {
        return IsWhiteMateInOne(reply) || MateInTwoWithinPlies(reply);
    });
}

}  // namespace tarnwick
