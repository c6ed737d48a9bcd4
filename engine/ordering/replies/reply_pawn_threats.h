// Black's running pawns as the full reply scorer sees them: the two lists of one call (the pawns
// the threat test accepts and the passed pawns to watch) and the terms that read them. A king
// reply that walks toward a listed pawn, a reply that blocks in front of one or leaves it to be
// taken, a pawn stepping down while another runs: they move up or down the order. Ordering
// only; every test leaves the positions as they came.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Computed once per scorer call (PrepareReplyPawnThreats) and read by every reply.
struct TReplyPawnThreats {
    TSquareList m_First;   // pawns the threat test accepts (running, White's king outside their square)
    TSquareList m_Second;  // passed pawns the test only watches (king inside the square, or blocked)
    // Entry i belongs to m_First's entry i: 0 White cannot take the pawn, 1 takes it but loses the
    // man (never while Black holds material), 2 takes it safely. Written only with few officers.
    std::array<std::uint8_t, TSquareList::kCapacity> m_aucValues{};
    bool m_bFewWhiteOfficers = false;   // not reduced and White has at most two officers
    bool m_bBlackHoldsMaterial = false; // Black's counterplay is dangerous (asked only with a list)
    bool m_bFlag = false;               // a list holds a pawn and Black holds material
};

// Fills the lists of the node (Black to move). Nothing is listed in light mode, under the
// forced-mate heuristic or without Black pawns, and then no term below changes a score.
void PrepareReplyPawnThreats(TChessboard& node, bool bLight, bool bReduced, TReplyPawnThreats& threats) noexcept;

// The number of listed squares on the first three ranks (up to a3) whose square one rank lower
// lies within two king steps of the Black king.
[[nodiscard]] int CountListSquaresNearBlackKingRank(const TChessboard& node, const TSquareList& list) noexcept;

// A king reply while a pawn runs: the change of the king's edge weight does not count when the
// king, too far from White's king or against at most one White officer, keeps more flights than
// one (two otherwise) in the child.
[[nodiscard]] bool PawnThreatsCancelKingEdgeTerm(const TChessboard& child, const TReplyPawnThreats& threats,
                                                 int nReplyFlights) noexcept;

// A king reply toward (or away from) the listed pawns, each weighted by how near it stands to
// promotion: nearer comes first, more so beside a watched pawn and its way down. node and child:
// before and after the king's move.
void ScoreKingPawnDistanceTerms(const TChessboard& node, const TChessboard& child, const TReplyPawnThreats& threats,
                                int& nPrimary, int& nFine) noexcept;

// Every reply with few White officers: how White's chance of taking each running pawn changed
// (the pawn that moved is followed; one that promoted is left out), and for a man's reply what
// happened to the square below the pawn. node and child: before and after the reply.
void ScoreRunningPawnUpdate(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                            const TReplyPawnThreats& threats, int& nFine) noexcept;

// A king reply and the squares beside the king's new square: an unprotected White man there the
// king could not reach before (a pawn with men ahead of it counts less), and Black's own pawns
// there: a running pawn the king frees from a pin, or one White still stops, or one stepping on
// whose way White holds. nEdgeTerm: the reply's edge-weight change already in the fine score; a
// pawn that cannot promote safely with the king that close takes a positive one back (and clears
// it). node and child: before and after the king's move.
void ScoreKingNeighbourTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucCaptured,
                             bool bReduced, const TReplyPawnThreats& threats, int& nPrimary, int& nFine,
                             int& nEdgeTerm) noexcept;

// After a reply (child, White to move, its parent the node before it): the Black pawn on nSq has a
// free way down, White cannot take it or Black takes back, and on some square of its way the reply
// took away White's capture or gave Black one where White has one.
[[nodiscard]] bool BlackPawnPathImprovedByReply(TChessboard& child, int nSq) noexcept;
// Some listed square holds a Black pawn whose way the reply improved.
[[nodiscard]] bool AnyListedBlackPawnQualifies(TChessboard& child, const TSquareList& list) noexcept;

// A White king, a White pawn or a Black pawn stands on file f or a file beside it on the ranks
// below nRanks (0 to nRanks - 1); officers and the Black king do not count.
[[nodiscard]] bool TestAdjacentFiles(const TChessboard& b, int f, int nRanks) noexcept;
// The same men on file f or a file beside it from rank r + 1 up to the seventh rank.
[[nodiscard]] bool AnyManOnFilesAhead(const TChessboard& b, int f, int r) noexcept;

// A reply that is not a pawn move and lands right below a running pawn blocks it: 1, else 0.
[[nodiscard]] int PawnBlockingTerm(const TMove& reply, std::uint8_t ucMover, const TReplyPawnThreats& threats) noexcept;

// A listed pawn (the watched ones first) stands on a rank below nRank.
[[nodiscard]] bool HasListedPawnBelowRank(const TReplyPawnThreats& threats, int nRank) noexcept;

}  // namespace tarnwick
