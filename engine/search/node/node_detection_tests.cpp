#include "engine/search/node/node_detection_tests.h"

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "engine/patterns/detection_patterns.h"
#include "core/heuristic_hooks.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "engine/search/node/node_safe_moves.h"
#include "engine/search/node/node_scoring.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// The first man beyond nSq walking away from nKing, or -1 at the edge.
int FirstManBeyond(const std::uint8_t* pBoard, int nKing, int nSq) noexcept {
    const int nDf = (FileOf(nSq) > FileOf(nKing)) - (FileOf(nSq) < FileOf(nKing));
    const int nDr = (RankOf(nSq) > RankOf(nKing)) - (RankOf(nSq) < RankOf(nKing));
    return geom::FirstManOnRay(pBoard, nSq, nDf, nDr);
}

bool IsWhiteSliderBeyond(const std::uint8_t* pBoard, int nKing, int nSq, bool bDiagonal) noexcept {
    const int t = FirstManBeyond(pBoard, nKing, nSq);
    return t >= 0 && (bDiagonal ? IsWhiteDiagonalSlider(pBoard[t]) : IsWhiteLineSlider(pBoard[t]));
}

}  // namespace

bool EnPassantGivesDiscoveredCheck(TChessboard& node, const TMove& move) noexcept {
    const int nFrom = move.m_from, nTo = move.m_to;
    const int nTaken = SquareOf(FileOf(nTo), RankOf(nFrom));
    const int nKing = node.BlackKingSquare();
    std::uint8_t* pBoard = node.m_board;
    if (geom::SharesDiagonal(nTaken, nKing) && geom::IsClear(pBoard, nTaken, nKing) &&
        IsWhiteSliderBeyond(pBoard, nKing, nTaken, true))
        return true;
    if (RankOf(nKing) == 4 && nTaken != nKing) {
        const std::uint8_t ucPawn = pBoard[nFrom];
        pBoard[nFrom] = EMPTY;
        const bool bHit = geom::IsClear(pBoard, nTaken, nKing) && IsWhiteSliderBeyond(pBoard, nKing, nTaken, false);
        pBoard[nFrom] = ucPawn;
        if (bHit) return true;
    }
    if (geom::SharesFileOrRank(nFrom, nKing)) {
        const std::uint8_t ucPawn = pBoard[nTaken];
        pBoard[nTaken] = EMPTY;
        const bool bHit = geom::IsClear(pBoard, nFrom, nKing) && IsWhiteSliderBeyond(pBoard, nKing, nFrom, false);
        pBoard[nTaken] = ucPawn;
        if (bHit) return true;
    }
    if (geom::SharesDiagonal(nFrom, nKing) && !geom::SharesDiagonal(nTo, nKing) && geom::IsClear(pBoard, nFrom, nKing) &&
        IsWhiteSliderBeyond(pBoard, nKing, nFrom, true))
        return true;
    return false;
}

int FindPinnedBlackPieceOnRank(const TChessboard& node, int nSq) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int f0 = FileOf(nSq), r = RankOf(nSq);
    if (f0 == kf) return 0;
    const int nStep = kf > f0 ? 1 : -1;
    for (int f = f0 + nStep; f >= 0 && f < 8; f += nStep) {
        const int s = SquareOf(f, r);
        const std::uint8_t c = node.m_board[s];
        if (c == EMPTY) continue;
        if (!IsBlackMan(c) || PieceKind(c) == FIG_KING || r == kr) return 0;
        const int df = f - kf, dr = r - kr;
        if (f != kf && df != dr && df != -dr) return 0;
        return IsPinnedToBlackKing(node, f, r) ? s : 0;
    }
    return 0;
}

bool IsSquareOnWhiteRookLine(const TChessboard& node, int nFile, int nRank) noexcept {
    int aSliders[20];
    int n = 0;
    if (node.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i) aSliders[n++] = node.m_whiteRookSquares[i];
        if (node.m_nWhiteQueens) aSliders[n++] = node.m_whiteQueenSquare;
    } else {
        for (int s = 0; s < 64 && n < 20; ++s)
            if (node.m_board[s] == WHITE_ROOK || node.m_board[s] == WHITE_QUEEN) aSliders[n++] = s;
    }
    const int nSq = SquareOf(nFile, nRank);
    for (int i = 0; i < n; ++i) {
        const int s = aSliders[i];
        if (!geom::SharesFileOrRank(s, nSq)) continue;
        int nBetween = 0;
        const int nStep = geom::StepTowards(s, nSq);
        for (int t = s + nStep; t != nSq; t += nStep) nBetween += node.m_board[t] != EMPTY;
        if (nBetween <= 1) return true;
    }
    return false;
}

int FindDiagonalNeighbourNextToBlackKing(const TChessboard& node, int nSq) noexcept {
    constexpr int aSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const int nKing = node.BlackKingSquare();
    for (const auto& d : aSteps) {
        const int f = FileOf(nSq) + d[0], r = RankOf(nSq) + d[1];
        if (IsFileRankOnBoard(f, r) && KingDistance(SquareOf(f, r), nKing) == 1) return SquareOf(f, r);
    }
    return 255;
}

bool HasBlackPieceNotJustPromoted(const TChessboard& node) noexcept {
    const int n = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    if (n == 0) return false;
    if (n > 1 || node.IsSearchRoot()) return true;
    // Black's last move: the node's own with White to move, the parent's with Black to move.
    const TChessboard* pAfterBlack = node.WhiteToMove() ? &node : node.m_pParent;
    if (!pAfterBlack || !pAfterBlack->m_pParent) return true;
    return pAfterBlack->m_lastMove.PromotionKind() == 0;
}

bool IsDeepFFMPass(const TChessboard& node) noexcept {
    return (node.Heur & SH_FINDFORCEDMATE) != 0 && node.m_pSearchData && ThreadState(node).FFMPassLevel >= 4;
}

bool IsFreeBlackOfficerRookByKing(const TChessboard& node) noexcept {
    const int nOfficers = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    const int nGuarded = node.m_pSearchData ? ThreadState(node).m_DLFU.m_ucCount : 0;
    if (nOfficers != nGuarded + 1) return false;
    const int nKing = node.BlackKingSquare();
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (c < BLACK_BISHOP || c == BLACK_PAWN_MARKED) continue;  // Black officers are 0x84 and above
        bool bGuarded = false;
        for (std::uint8_t g : node.DLFUSquares) bGuarded |= g == s;
        if (bGuarded) continue;
        if (c != BLACK_ROOK || KingDistance(s, nKing) > 1) return false;
    }
    return true;
}

bool IsSafeCaptureNearBlackKing(TChessboard& node) noexcept {
    const TChessboard* pParent = node.m_pParent;
    const TMove& last = node.m_lastMove;
    if (!pParent || last.IsPass() || pParent->m_board[last.m_to] == EMPTY) return false;
    if (KingDistance(last.m_to, node.BlackKingSquare()) > 3) return false;
    return !CanBlackTakeOnSquare(node, last.m_to);
}

int CountBlackPawnsOnLowRanks(const TChessboard& node, int k) noexcept {
    int n = 0;
    for (int r = 1; r <= k && r < 8; ++r)
        for (int f = 0; f < 8; ++f) n += node.m_board[SquareOf(f, r)] == BLACK_PAWN;
    return n;
}

bool FindSeparatedBishopRegion(const std::uint8_t* pBoard, int f, int r, std::uint8_t* aPath, int nDepth,
                               TSquareList& border, TSquareList64& region) noexcept {
    const int s = SquareOf(f, r);
    if (nDepth >= 64) return false;
    aPath[nDepth] = std::uint8_t(s);
    region.Add(std::uint8_t(s));
    for (int df : {-1, 1})
        for (int dr : {-1, 1}) {
            const int nf = f + df, nr = r + dr;
            if (!IsFileRankOnBoard(nf, nr)) continue;
            const int n = SquareOf(nf, nr);
            bool bOnPath = false;
            for (int i = 0; i <= nDepth; ++i) bOnPath |= aPath[i] == n;
            if (bOnPath) continue;
            const std::uint8_t c = pBoard[n];
            if (c == EMPTY) {
                constexpr int aOrth[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& o : aOrth)
                    if (IsFileRankOnBoard(nf + o[0], nr + o[1]) && pBoard[SquareOf(nf + o[0], nr + o[1])] != EMPTY) return false;
                if (!FindSeparatedBishopRegion(pBoard, nf, nr, aPath, nDepth + 1, border, region)) return false;
            } else if (c == BLACK_PAWN && nr > 0 && pBoard[n - 8] == WHITE_PAWN) {
                for (int side : {-1, 1}) {
                    if (!IsFileRankOnBoard(nf + side, nr)) continue;
                    if (IsWhiteMan(pBoard[SquareOf(nf + side, nr - 1)])) return false;
                    if (IsBlackMan(pBoard[SquareOf(nf + side, nr)])) return false;
                }
                border.Add(std::uint8_t(n));
            } else {
                return false;
            }
        }
    return true;
}

namespace {

// White to move: White promotes safely now or holds a promotion in reserve. (a) a seventh-rank
// pawn promotes at once (push, capture, or in check the capture of a checker on the last rank)
// where Black cannot take the new man; (b) not in check with more than one ply left, a sixth-rank
// pawn goes to the seventh rank with the promotion assured; (c) in check, any promotable pawn.
// At a White-to-move node Black's "can take at once" is the retake rule of the promotion test: no
// Black check to answer, no en passant on the last rank.
[[nodiscard]] bool CanWhitePromoteSafely(TChessboard& node) noexcept {
    for (int p = SquareOf(0, 6); p <= SquareOf(7, 6); ++p)
        if (node.m_board[p] == WHITE_PAWN && DoesSeventhRankPawnPromote(node, p)) return true;
    if (node.IsWhiteInCheck()) return CountPromotableWhitePawns(node) > 0;
    if (node.m_nMoves <= 1) return false;
    for (int p = SquareOf(0, 5); p <= SquareOf(7, 5); ++p)
        if (node.m_board[p] == WHITE_PAWN && DoesSixthRankPawnThreaten(node, p)) return true;
    return false;
}

// Black to move, White with pawns: at least one Black reply can be made and every made reply
// leaves White a promotion threat. A reply after which White can no longer mate (hopeless) ends
// the test as a reply without threat does.
[[nodiscard]] bool DoesEveryBlackReplyLeavePromotion(TChessboard& node) noexcept {
    if (node.m_nWhitePawns == 0) return false;
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    bool bMade = false;
    const bool bEvery = EveryMadeBlackReply(node, aReplies, n, [&bMade](TChessboard& child, const TMove&) {
        bMade = true;
        return HasWhitePromotionThreat(child);
    });
    return bMade && bEvery;
}

}  // namespace

void DecideCustomFFMDepth(TChessboard& node, int nBlackRootMaterial) {
    TSearchStatePlain& td = ThreadState(node);
    auto setCustom = [&td] {
        td.m_bFFMCustom = 1;
        td.m_ucFFMCustomDepth = td.m_ucFFMDepth;
    };
    const int nOfficers = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
    const bool bPromotedRule = (node.Heur & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE)) != 0;
    // The edge pattern.
    if ((node.Heur & SH_KEEPKINGONTHEEDGE) && node.BlackKingEdgeDistance() == 0 && nOfficers <= 2 &&
        KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 3) {
        setCustom();
        if (td.m_ucFFMCustomDepth < 3 && bPromotedRule && nBlackRootMaterial >= 25 && CountBlackPawnsOnLowRanks(node, 2) >= 3)
            td.m_ucFFMCustomDepth = 3;
        return;
    }
    // The promotion pattern: Black's queen checks limited, three Black pawns on the 2nd rank ...
    if (!(node.Heur & SH_DONTLETBLACKQUEENCHECKTWICE) || !bPromotedRule || CountBlackPawnsOnLowRanks(node, 1) < 3) return;
    // ... while White cannot promote safely itself, now or after any Black reply ...
    if (node.WhiteToMove() ? CanWhitePromoteSafely(node) : DoesEveryBlackReplyLeavePromotion(node)) return;
    // ... the Black king has at most one flight ...
    {
        const TTemporaryPieceRemoval lifted(node, node.BlackKingSquare());
        if (CountBlackKingFlightSquares(node) > 1) return;
    }
    // ... and White's queen, if it has one, is attacked and stuck.
    if (node.m_nWhiteQueens == 0) {
        setCustom();
        return;
    }
    if (node.m_nWhiteQueens >= 2) return;
    for (int s = 0; s < 64; ++s) {
        if (node.m_board[s] != WHITE_QUEEN) continue;
        if (!IsAttackedByBlackExceptKing(node, FileOf(s), RankOf(s)) || WhitePieceHasSafeMove(node, s)) return;
        setCustom();
        return;
    }
}

}  // namespace tarnwick
