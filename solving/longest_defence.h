// The best defence of a lost position: when every Black reply is mated within the plies left,
// the replies after which White's shortest mate is longest hold out best. Each reply's shortest
// mate is found exactly by the engine's own search (a mate within k moves of the position after
// the reply), with what the run already knows: bounds from the defence search's register, the
// length the best reply so far holds out (a reply is searched only at lengths that can still
// make it a best one), and the mates in one and two the quick exact checks find.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/search/main/solve.h"

namespace tarnwick {

class TChessProblem;

struct TLongestDefence {
    std::vector<TMove> m_vBest;     // the replies that hold out longest, in generation order
    int m_nMateMoves = 0;           // White's shortest mate after them (moves); 0 none found
    int m_nLegalReplies = 0;
    bool m_bComplete = false;       // every reply was decided (not stopped); when stopped, m_vBest
                                    // and m_nMateMoves are the best of the replies decided so far
    // In a lost position with several replies: the one reply not mated quickly, when exactly one
    // escapes White's short mates (see short_mate_probes.h).
    std::optional<TMove> m_onlyShortMateEscape;
    // m_vBest was ranked by the trials (defence_ranking.h): its order is the one to report, and
    // the replies from m_nSeparator on are those after which White's only mate is the threat.
    bool m_bRanked = false;
    std::size_t m_nSeparator = std::size_t(-1);
    // The trials that rank equally long defences ended early: a stop, or a search that failed.
    // m_vBest is then the unranked list (each holds out longest; which is best is not known).
    enum class TRankingEnd : std::uint8_t { NotCut, Stopped, Failed };
    TRankingEnd m_eRankingEnd = TRankingEnd::NotCut;
};

// White to move at child: whether White mates within nMoves, by an exact search of the position
// (castling and en-passant rights as its line left them); nothing when stopped or failed. pNodes
// (may be null) counts the search's nodes.
[[nodiscard]] std::optional<bool> MatesWithin(const TChessboard& child, int nMoves, const std::atomic<bool>* pStop,
                                              std::atomic<std::uint64_t>* pNodes = nullptr);

// What a best-defence run knows of White's shortest mate after each of Black's legal replies at
// a node (Black to move), kept as bounds per reply and narrowed on demand: by the quick exact
// checks (mate in one, in two) and by the engine's search, one search at a time, on a problem of
// the object's own whose register keeps what each search proved for the next. Every answer is
// exact or none (stopped, or a search failed).
class TReplyMates {
public:
    // pStop (may be null) ends every search asked for once raised; pNodes (may be null) counts
    // the nodes of the searches.
    TReplyMates(const TChessboard& node, const std::atomic<bool>* pStop, std::atomic<std::uint64_t>* pNodes);
    ~TReplyMates();
    TReplyMates(const TReplyMates&) = delete;
    TReplyMates& operator=(const TReplyMates&) = delete;

    [[nodiscard]] std::size_t Count() const noexcept { return m_vReplies.size(); }
    [[nodiscard]] const TMove& Reply(std::size_t i) const noexcept { return m_vReplies[i]; }
    [[nodiscard]] const TChessboard& After(std::size_t i) const noexcept { return m_vAfter[i]; }
    // White's moves left after a reply (the node's plies less one, halved up).
    [[nodiscard]] int MovesAfterReply() const noexcept { return m_nMovesLeft; }
    // The reply mates White: no mate of White's follows it.
    [[nodiscard]] bool MatesWhite(std::size_t i) const noexcept { return m_vMatesWhite[i] != 0; }
    // White's shortest mate after reply i is at least Lower(i) moves and, when Upper(i) is at
    // most MovesAfterReply(), at most Upper(i) (above: no mate within the moves left is possible).
    [[nodiscard]] int Lower(std::size_t i) const noexcept { return m_vLower[i]; }
    [[nodiscard]] int Upper(std::size_t i) const noexcept { return m_vUpper[i]; }
    [[nodiscard]] bool IsStopped() const noexcept { return m_pStop && m_pStop->load(); }

    // White mates within nMoves (at most MovesAfterReply()) after reply i: from the bounds, the
    // quick exact checks or a search. None when stopped or a search failed.
    [[nodiscard]] std::optional<bool> MatesWithin(std::size_t i, int nMoves);
    // Every reply is mated within the moves left (the defence search proved it).
    void TakeAllMated() noexcept;
    // What the defence search of the node proved (the problem it searched, Black to move at the
    // same node): each reply's bounds from its register's main store, and the order of its work
    // per reply (most first, the replies it searched longest are the likely longest defences).
    // The register is lent to the searches that follow and given back by the destructor.
    void TakeDefenceSearch(TChessProblem& defence);
    // Every first move of White that mates within nPlies (odd) at position (White to move, on
    // the line of the node's replies), or with bTwoAreEnough the first two found, searched
    // exactly on the object's own problem (its register, or the defence search's lent); none
    // when stopped or a search failed.
    [[nodiscard]] std::optional<std::vector<TMove>> MatingMoves(const TChessboard& position, int nPlies,
                                                                bool bTwoAreEnough = false);
    // The replies in the order the longest defence searches them.
    [[nodiscard]] const std::vector<std::size_t>& SearchOrder() const noexcept { return m_vOrder; }
    // The reply that looks longest by what is known so far: the longest known to hold out (its
    // lower bound), of those the first in the search order; none when every reply mates White.
    [[nodiscard]] std::optional<std::size_t> LikeliestLongest() const noexcept;

private:
    [[nodiscard]] std::optional<bool> Search(std::size_t i, int nMoves);
    [[nodiscard]] std::optional<TSolveOutcome> SearchPosition(const TChessboard& position, int nMoves, bool bAllKeys,
                                                              bool bTwoAreEnough = false);
    void Learn(std::size_t i, int nMoves, bool bMate) noexcept;

    const std::atomic<bool>* m_pStop;
    std::atomic<std::uint64_t>* m_pNodes;
    TChessboard m_node;   // the positions after the replies are linked to it
    int m_nMovesLeft = 0;
    std::vector<TMove> m_vReplies;
    std::vector<TChessboard> m_vAfter;
    std::vector<char> m_vMatesWhite;
    std::vector<int> m_vLower, m_vUpper;
    std::vector<std::size_t> m_vOrder;
    struct TSearcher;
    std::unique_ptr<TSearcher> m_pSearcher;
};

// Black to move at node with its plies left. A reply after which no mate within the plies
// exists is not a defence of a lost position: it is returned alone with m_nMateMoves 0.
[[nodiscard]] TLongestDefence FindLongestDefence(const TChessboard& node, const std::atomic<bool>* pStop = nullptr);
// The same with what the run knows of the replies (and its searches, stop and node count).
[[nodiscard]] TLongestDefence FindLongestDefence(TReplyMates& mates);

// Among defences of equal worth, a pawn's promotion to a queen is shown before the same pawn
// move's under-promotion listed first: the first one is exchanged with the first later queen
// promotion of the same squares, when there is one.
void PreferQueenPromotion(std::vector<TMove>& vDefences) noexcept;

}  // namespace tarnwick
