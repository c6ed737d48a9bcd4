/*
 * Picks a reply by looking one move ahead: each legal move is made on a copy of the board and the
 * result is scored as material less what the opponent can then win by captures. That loss comes
 * from a recursive capture search, which is cut short when a count of attackers and defenders
 * finds nothing worth taking. Attackers are counted after pinned men, and those lined up behind
 * them, have been taken out of the lists.
 */
#include "solving/engine_reply.h"

#include <algorithm>
#include <array>

#include "core/attackers.h"
#include "solving/user_moves.h"

namespace tarnwick {

namespace {

[[nodiscard]] int ValueOf(std::uint8_t c) noexcept { return PieceValueTable[PieceKind(c)]; }

// The colour bit of the side whose man stands on nSq.
[[nodiscard]] std::uint8_t ColourOn(const TChessboard& b, int nSq) noexcept {
    return std::uint8_t(b.m_board[nSq] & (FIG_WHITE | FIG_BLACK));
}

// The effective attackers of one colour on a square.
int CountAttackers(const TChessboard& b, std::uint8_t ucColour, int nSq) {
    std::array<std::uint8_t, kAttackerListCapacity> a{};
    const int n = ucColour == FIG_WHITE ? ListWhiteAttackersXray(b, FileOf(nSq), RankOf(nSq), a.data())
                                        : ListBlackAttackersXray(b, FileOf(nSq), RankOf(nSq), a.data());
    return EffectiveAttackerCount(a.data(), n);
}

// Kings are counted at their table value too, which cancels out in the difference of the two sides
// while each has one.
int Material(const TChessboard& b, std::uint8_t ucColour) noexcept {
    int n = 0;
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] & ucColour) n += ValueOf(b.m_board[s]);
    return n;
}

// The capture gain can only recurse while men are taken: 30 levels take every man but the kings.
constexpr int kMaxCaptureDepth = 32;

// The result is never negative, since the side to move may decline to capture. Taking a man worth
// 5 with one worth 3 that is then retaken gives 5 - 3 = 2, if nothing further can be won.
int CaptureGainAt(const TChessboard& node, int nDepth) {
    const std::uint8_t ucMover = node.WhiteToMove() ? FIG_WHITE : FIG_BLACK;
    const std::uint8_t ucOpponent = ucMover == FIG_WHITE ? FIG_BLACK : FIG_WHITE;
    if (nDepth >= kMaxCaptureDepth || AreAllMenSafe(node, ucOpponent)) return 0;
    int nBest = 0;
    for (const TMove& m : GuiLegalMoves(node)) {
        // A move to an empty square has the value 0 and is passed over, so the recursion follows
        // captures only.
        const int v = (node.m_board[m.m_to] & ucOpponent) ? ValueOf(node.m_board[m.m_to]) : 0;
        if (v <= 0) continue;
        // A dearer man takes a defended one only with a second attacker behind it.
        if (ValueOf(node.m_board[m.m_from]) > v && CountAttackers(node, ucOpponent, m.m_to) > 0 &&
            CountAttackers(node, ucMover, m.m_to) < 2)
            continue;
        TChessboard child;
        if (!MakeGuiMove(node, m, child)) continue;
        // The child's gain belongs to the other side, hence the subtraction.
        nBest = std::max(nBest, v - CaptureGainAt(child, nDepth + 1));
    }
    return nBest;
}

}  // namespace

// A pinned entry does not count, and if it also carries the X-ray flag, the entry after it is
// dropped as well, and so on while the flag continues. Pinned with X-ray, X-ray, plain gives 3 - 1
// - 1 - 1 = 0; with a plain entry in second place the chain breaks there and 1 is left.
int EffectiveAttackerCount(const std::uint8_t* pList, int nCount) noexcept {
    int n = nCount;
    bool bChain = false;
    for (int i = 0; i < nCount; ++i) {
        if (i > 0 && bChain) {
            if (pList[i - 1] & ATTACKER_XRAY) --n;
            else bChain = false;
        }
        if (pList[i] & ATTACKER_PINNED) {
            --n;
            if (pList[i] & ATTACKER_XRAY) bChain = true;
        }
    }
    return n;
}

bool AreAllMenSafe(const TChessboard& node, std::uint8_t ucColour) {
    const std::uint8_t ucOpponent = ucColour == FIG_WHITE ? FIG_BLACK : FIG_WHITE;
    for (int s = 0; s < 64; ++s) {
        if (!(node.m_board[s] & ucColour)) continue;
        std::array<std::uint8_t, kAttackerListCapacity> a{};
        const int nList = ucOpponent == FIG_WHITE ? ListWhiteAttackersXray(node, FileOf(s), RankOf(s), a.data())
                                                  : ListBlackAttackersXray(node, FileOf(s), RankOf(s), a.data());
        const int nAttackers = EffectiveAttackerCount(a.data(), nList);
        if (nAttackers <= 0) continue;
        // Only the first man listed is compared: if it is worth less than its target, the capture
        // pays however well the target is defended.
        if (ValueOf(node.m_board[a[0] & ATTACKER_SQUARE_MASK]) < ValueOf(node.m_board[s])) return false;
        // Defenders must at least equal the attackers: two against two is safe, two against one is
        // not.
        if (CountAttackers(node, ucColour, s) < nAttackers) return false;
    }
    return true;
}

int CaptureGain(const TChessboard& node) { return CaptureGainAt(node, 0); }

// The child has the opponent to move, so CaptureGain is what the mover stands to lose. Material of
// 30 against 28 with 3 to lose scores (30 - 28 - 3) * 100 = -100 before the positional part.
int EvaluateAfterMove(const TChessboard& child, const TMove& move) {
    const std::uint8_t ucMover = ColourOn(child, move.m_to);
    if (ucMover == 0) return 0;
    const std::uint8_t ucOpponent = ucMover == FIG_WHITE ? FIG_BLACK : FIG_WHITE;
    int nPositional = 0;
    if (child.m_nMoves >= 236) {
        int nCentre = 0;
        // Files and ranks count from 0, so these are the squares c4 to f5, with the d and e files
        // weighing double.
        for (int f = 2; f <= 5; ++f)
            for (int r = 3; r <= 4; ++r) nCentre += CountAttackers(child, ucMover, SquareOf(f, r)) * (f == 3 || f == 4 ? 2 : 1);
        const int nRank = RankOf(move.m_to);
        int nHeavy = 0;
        // A man worth 5 or more costs 10 for each rank it has advanced, its own first rank
        // included: 10 at home, 80 on the far side, mirrored for Black.
        if (ValueOf(child.m_board[move.m_to]) >= 5) nHeavy = ucMover == FIG_WHITE ? -10 * (nRank + 1) : -10 * (8 - nRank);
        nPositional = nHeavy + 5 * nCentre;
    }
    return (Material(child, ucMover) - Material(child, ucOpponent) - CaptureGain(child)) * 100 + nPositional;
}

std::optional<TMove> ChooseEngineReply(const TChessboard& node) {
    std::optional<TMove> best;
    int nBest = -100000;
    for (const TMove& m : GuiLegalMoves(node)) {
        TChessboard child;
        if (!MakeGuiMove(node, m, child)) continue;
        const int n = EvaluateAfterMove(child, m);
        // The strict comparison keeps the first generated of equal moves. With no legal move, in
        // mate or stalemate, the result stays empty.
        if (n > nBest) {
            nBest = n;
            best = m;
        }
    }
    return best;
}

}  // namespace tarnwick
