/*
 * Plays out the moves of one Black man and looks for a forced White answer to each, from the
 * cheapest test to the dearest: mate in one, a short mate within the plies left, then a capture
 * that mates against the replies. IsBlackManFrozen drives this and hands immediate mates to
 * CollectMateGuards, while the origin squares of longer refutations wait in a local set until the
 * man has proved frozen. The positions live in node-stack slots that the next PrepareChild on the
 * same parent overwrites, so anything needed later is copied out first.
 */
#include "engine/heuristics/probes/frozen_man_probe.h"

#include <algorithm>
#include <set>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// A copy of node in its next slot with its remaining plies capped at nPlies, for the searches that
// must not look deeper.
template <class F>
bool Capped(TChessboard& node, int nPlies, F&& fn) {
    // A node already within the cap is searched in place and no slot is written. The cap counts
    // half-moves: 5 is just enough for a mate in three, White moving on plies 1, 3 and 5.
    if (node.m_nMoves <= nPlies) return fn(node);
    // The slot of the node's own children: the capped copy's children go below it.
    TChessboard& copy = node.m_pSearchData->StackNode(node.m_nMoves);
    copy = node;
    copy.m_nMoves = std::uint16_t(nPlies);
    return fn(copy);
}

// White mates after a Black reply within the plies left (the capture step's bound).
bool RepliedMated(TChessboard& reply) {
    // The test grows with the plies left: 1 allows a mate in one, 3 a mate in two, and above 5 the
    // search is deep but never looks further than 9 plies.
    const int r = reply.m_nMoves;
    if (r <= 1) return IsWhiteMateInOne(reply);
    if (r <= 3) return IsMateInTwoNoLookup(reply);
    if (r <= 5) return FindShortForcedMateNoLookup(reply);
    return Capped(reply, 9, [](TChessboard& c) { return FindShortForcedMateDeepNoLookup(c); });
}

// A White capture after the Black move that wins: the loose man taken and every reply mated.
bool FindWinningCapture(TChessboard& child, TMove& out) {
    TMove aCaptures[kMaxMovesPerNode];
    for (int s = 0; s < 64; ++s) {
        if (!IsWhiteMan(child.m_board[s])) continue;
        const std::uint8_t n = GenerateWhitePieceCaptures(child, s, aCaptures);
        for (std::uint8_t i = 0; i < n; ++i) {
            TChessboard& w = PrepareChild(child);
            TMove m = aCaptures[i];
            const std::uint8_t ucTaken = child.m_board[m.m_to];
            if (!MakeWhiteMove(w, m)) continue;
            const int t = m.m_to;
            // A quiet capture must win something and keep it: pawns do not count, and the
            // capturing man must not be takeable, neither by the king (adjacent and the square
            // unguarded by White) nor by another Black man. A capture that gives check skips these
            // tests, because the reply loop below settles it.
            if (!w.IsBlackInCheck()) {
                if (PieceKind(ucTaken) == FIG_PAWN) continue;
                if (KingDistance(t, w.BlackKingSquare()) == 1 && !IsAttackedByWhite(w, FileOf(t), RankOf(t))) continue;
                std::uint8_t ucEntry = 0;
                if (FindBlackAttackerNoKing(w, FileOf(t), RankOf(t), &ucEntry)) continue;
            }
            TMove aReplies[kMaxMovesPerNode];
            const std::uint8_t nReplies = GenerateBlackReplyList(w, aReplies);
            bool bMade = false, bFails = false;
            for (std::uint8_t j = 0; j < nReplies && !bFails; ++j) {
                TChessboard& reply = PrepareChild(w);
                TMove rm = aReplies[j];
                const std::int8_t v = MakeBlackMove(reply, rm, 0);
                if (v == MAKE_REFUSED) continue;
                // Here a reply the heuristics call hopeless counts as a defence and sinks the
                // capture, whereas IsBlackManFrozen counts such a move of the man itself as
                // refuted.
                if (v == MAKE_HOPELESS) {
                    bFails = true;
                    break;
                }
                bMade = true;
                bFails = !RepliedMated(reply);
            }
            // With no playable reply bFails stays false, so the check test is what separates mate,
            // which is accepted, from stalemate, which is not.
            if (!bFails && (bMade || w.IsBlackInCheck())) {
                out = aCaptures[i];
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void CollectMateGuards(TChessboard& node, TSquareList& guards, const TMove& mate) {
    TChessboard& after = PrepareChild(node);
    TMove m = mate;
    if (!MakeWhiteMove(after, m)) return;
    const int K = node.BlackKingSquare();
    // The guards are read from the position before the mating move. The second pass is needed
    // because a man added for a late square can leave just one unlisted guard on a square visited
    // earlier.
    for (int nPass = 0; nPass < 2; ++nPass)
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = FileOf(K) + df, r = RankOf(K) + dr;
                if (f < 0 || f > 7 || r < 0 || r > 7) continue;
                if (IsBlackMan(node.m_board[SquareOf(f, r)]) && SquareOf(f, r) != K) continue;
                std::uint8_t aList[kAttackerListCapacity];
                const std::uint8_t n = ListWhiteAttackersXray(node, f, r, aList);
                if (n == 1) {
                    guards.Add(std::uint8_t(aList[0] & ATTACKER_SQUARE_MASK));
                } else {
                    // With several guards, one is added only when the others are already listed.
                    // If A and B cover a square and A is listed, nNew is 1 and B joins; if neither
                    // is listed, nNew is 2 and the square adds nothing.
                    int nNew = 0, nLast = -1;
                    for (std::uint8_t i = 0; i < n; ++i)
                        if (!guards.Contains(std::uint8_t(aList[i] & ATTACKER_SQUARE_MASK))) {
                            ++nNew;
                            nLast = aList[i] & ATTACKER_SQUARE_MASK;
                        }
                    if (nNew == 1) guards.Add(std::uint8_t(nLast));
                }
            }
    // Against a double check only a king move helps, so Black men that could take the mating man
    // are irrelevant, and so are their pinners.
    if (after.m_cBlackKingCheck == CHECK_DOUBLE) return;
    const int t = m.m_to;
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListBlackAttackersXray(after, FileOf(t), RankOf(t), aList);
    const int KA = after.BlackKingSquare();
    for (std::uint8_t i = 0; i < n; ++i) {
        if (!(aList[i] & ATTACKER_PINNED)) continue;
        const int s = aList[i] & ATTACKER_SQUARE_MASK;
        // The step points from the king through the pinned man and onwards, so the first man met
        // beyond it is the pinner. With the king on e8 and the pinned man on e7 the step is (0,
        // -1), and the walk runs e6, e5 and so on down.
        const int dx = Sign(FileOf(s) - FileOf(KA)), dy = Sign(RankOf(s) - RankOf(KA));
        for (int x = FileOf(s) + dx, y = RankOf(s) + dy; x >= 0 && x < 8 && y >= 0 && y < 8; x += dx, y += dy)
            if (after.m_board[SquareOf(x, y)] != EMPTY) {
                guards.Add(std::uint8_t(SquareOf(x, y)));
                break;
            }
    }
}

bool IsBlackManFrozen(TChessboard& node, int nSq, TFrozenManLists& lists) {
    if (node.WhiteToMove()) {
        TChessboard& pass = PrepareChild(node);
        MakeWhitePass(pass);
        return IsBlackManFrozen(pass, nSq, lists);
    }
    // Guards are added while moves are still being tried, so a late escape has to undo them. The
    // loop does not stop at an escape either, which lets the other two lists gather entries from
    // the remaining moves.
    const TSquareList savedGuards = lists.m_guards;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackManMoves(node, nSq, aMoves);
    std::set<int> origins;
    bool bEscape = false;
    TRefutation eKind = TRefutation::MateInOne;
    // A man without any move skips the loop and ends up frozen, with eKind still at MateInOne.
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (MakeBlackMove(child, m, 0) != MAKE_DONE) continue;  // refused or rejected: refuted
        const int nTarget = m.m_to;
        if (FindMateInOneMove(child)) {
            const TMove mate = ThreadState(child).m_RecordedMatingMove;
            CollectMateGuards(child, lists.m_guards, mate);
            if (mate.m_to == nTarget) lists.m_mateByCapture.Add(std::uint8_t(nTarget));
            const int mt = mate.m_to;
            // The rank tests keep the lookups on the board: from rank index 2 up mt - 8 is at
            // least 8, and from 3 up mt - 16 is at least 8. For e4 (28) the squares looked at are
            // e3 (20) and e2 (12).
            if (RankOf(mt) >= 2 && (node.m_board[mt - 8] == WHITE_PAWN || (RankOf(mt) >= 3 && node.m_board[mt - 16] == WHITE_PAWN)))
                lists.m_pawnPushMates.Add(std::uint8_t(mt));
            continue;
        }
        TMove key{};
        TRefutation eThis = TRefutation::ShortMate;
        const int r = child.m_nMoves;
        bool bRefuted;
        if (r <= 1) {
            bRefuted = IsWhiteMateInOne(child);
            key = ThreadState(child).m_MatingMove;
        } else if (r <= 3) {
            bRefuted = IsMateInTwoNoLookup(child, &key);
        } else {
            bRefuted = Capped(child, 5, [&](TChessboard& c) { return IsMateInThreeNoLookup(c, &key); });
        }
        if (!bRefuted) {
            // The capture is tried only after the short mate has failed, so eThis names the
            // cheaper refutation whenever both exist.
            eThis = TRefutation::WinningCapture;
            bRefuted = FindWinningCapture(child, key);
        }
        if (!bRefuted) {
            bEscape = true;
            continue;
        }
        if (r > 1 || eThis == TRefutation::WinningCapture) {
            // A refutation that rests on the king taking the moved man is not accepted, and the
            // man counts as able to escape.
            if (child.m_board[key.m_from] == WHITE_KING && key.m_to == nTarget) {
                bEscape = true;  // only the king takes the moved man
                continue;
            }
            origins.insert(key.m_from);
        }
        eKind = std::max(eKind, eThis);
    }
    if (bEscape) {
        lists.m_guards = savedGuards;
        return false;
    }
    // The set is also empty when every playable move ran into a mate in one. The pin search then
    // adds to the guards already collected instead of replacing them.
    if (!origins.empty()) {
        for (const int s : origins) lists.m_guards.Add(std::uint8_t(s));
    } else {
        // No accepted move: the White line piece pinning the man to its king keeps it at home.
        const int K = node.BlackKingSquare();
        const int df = FileOf(nSq) - FileOf(K), dr = RankOf(nSq) - RankOf(K);
        // Exactly one zero difference means a shared file or rank; equal non-zero differences mean
        // a diagonal. If nSq is the king's own square both tests are false and no pinner is
        // sought.
        const bool bStraight = (df == 0) != (dr == 0), bDiagonal = df != 0 && Abs(df) == Abs(dr);
        if (bStraight || bDiagonal) {
            bool bOpen = true;
            for (int s = K + Sign(dr) * 8 + Sign(df); s != nSq && bOpen; s += Sign(dr) * 8 + Sign(df)) bOpen = node.m_board[s] == EMPTY;
            if (bOpen)
                for (int x = FileOf(nSq) + Sign(df), y = RankOf(nSq) + Sign(dr); x >= 0 && x < 8 && y >= 0 && y < 8;
                     x += Sign(df), y += Sign(dr)) {
                    // Only the first man behind the frozen one matters. It must be a queen, or a
                    // rook on a straight line or a bishop on a diagonal; anything else blocks the
                    // line and ends the walk.
                    const std::uint8_t c = node.m_board[SquareOf(x, y)];
                    if (c == EMPTY) continue;
                    if (c == WHITE_QUEEN || c == (bStraight ? WHITE_ROOK : WHITE_BISHOP)) lists.m_guards.Add(std::uint8_t(SquareOf(x, y)));
                    break;
                }
        }
    }
    lists.m_eWorst = std::max(lists.m_eWorst, eKind);
    return true;
}

}  // namespace tarnwick
