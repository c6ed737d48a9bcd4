/*
 * Follows forcing lines by recursion: play a White move on a copy, find Black's only way out, play
 * it on a second copy and ask the same question there. ChainLevel does this for checks, with
 * TChain choosing the screening and the way Black's answer is found, and the public chain
 * functions differ only in the kind, limit and first test they pass. FindMateByQuietThreats is a
 * separate recursion over quiet moves. In both, no remaining answer proves the mate, while several
 * answers abandon the move.
 */
#include "engine/search/shortcuts/check_chain_mates.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/search/shortcuts/node_mate_tests.h"

namespace tarnwick {

namespace {

int Distance(int a, int b) noexcept {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

// Flights of the Black king counted with the king lifted off its square.
int LiftedBlackKingFlights(TChessboard& b) noexcept {
    // A standing king hides the squares behind it from a White slider, so they would look like
    // flights. The king must go back before returning, because this is the caller's own board.
    const int k = b.BlackKingSquare();
    b.m_board[k] = EMPTY;
    const int n = CountBlackKingFlightSquares(b);
    b.m_board[k] = BLACK_KING;
    return n;
}

// SingleEscape takes Black's answer from FindSingleEscapeFromMateInOne, the other two from
// FindSingleBlackDefence; AnyChecks alone skips the screening.
enum class TChain : std::uint8_t { SingleEscape, AllowingCapture, AnyChecks };

bool ChainBelow(TChessboard& node, int nLimit, TChain eKind);

// One level of the chain: the checks of the node, each followed through Black's single answer.
// bMateInOneFirst is false only at the top level of StartMateByChecksAllowingCapture.
bool ChainLevel(TChessboard& node, int nLimit, TChain eKind, bool bMateInOneFirst) {
    if (bMateInOneFirst && IsWhiteMateInOne(node)) return true;
    // The smaller of the plies left and the limit counts. With nine plies left and a limit of 7,
    // the levels run with 7, 5, 3 and 1, and the last tests mate in one only.
    const int m = std::min<int>(node.m_nMoves, nLimit);
    if (m <= 1) return false;
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(node, aChecks);
    TChessboard child;
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& check = aChecks[i];
        bool bAdmittedAsCapture = false;
        if (eKind != TChain::AnyChecks && !PassesCheckScreening(node, check)) {
            // The exception is remembered, because it also permits Black's answer to take the
            // checking man further down.
            if (eKind != TChain::AllowingCapture || !IsCheckAdmittedAsCapture(node, check)) continue;
            bAdmittedAsCapture = true;
        }
        CopyChild(child, node);
        TMove made = check;
        if (!MakeWhiteMove(child, made)) continue;
        TMove answer{};
        const std::uint8_t a = eKind == TChain::SingleEscape ? FindSingleEscapeFromMateInOne(child, answer)
                                                              : FindSingleBlackDefence(child, answer, SQ_NONE);
        if (a == 0) continue;
        // Two or more is a code, not a number of answers: Black has no way out, so the mate is
        // proven.
        if (a >= 2) return true;
        const bool bTakesChecker = answer.m_to == check.m_to;
        if (bTakesChecker && eKind != TChain::AnyChecks && !bAdmittedAsCapture) continue;
        CopyChild(reply, child);
        // A refused or hopeless answer proves nothing for White, so the loop moves on to the next
        // check.
        if (MakeBlackMove(reply, answer, 0) == MAKE_DONE && ChainBelow(reply, m - 2, eKind)) return true;
    }
    return false;
}

bool ChainBelow(TChessboard& node, int nLimit, TChain eKind) { return ChainLevel(node, nLimit, eKind, true); }

}  // namespace

std::uint8_t FindSingleEscapeFromMateInOne(TChessboard& node, TMove& out) {
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    TChessboard reply;
    bool bMade = false;
    int nEscapes = 0;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(reply, node);
        TMove r = aReplies[i];
        const std::int8_t v = MakeBlackMove(reply, r, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return 0;
        bMade = true;
        if (IsWhiteMateInOne(reply)) continue;
        // A second escape settles the result, so the remaining replies are not tried. By then out
        // already holds the first escape, so callers may use it only when the return value is 1.
        if (++nEscapes > 1) return 0;
        out = aReplies[i];
    }
    if (nEscapes == 1) return 1;
    // No escape was found. A reply that was made, or a check, means mate; neither means stalemate,
    // which gives 0.
    return node.IsBlackInCheck() || bMade ? 2 : 0;
}

bool IsSquareAttackedAfterMove(TChessboard& node, int f, int r, const TMove& m) noexcept {
    std::uint8_t aSaved[64];
    // The whole board is saved because castling and en passant change more than two squares. Only
    // m_board is altered, so counters and king squares keep their values from before the move.
    std::copy(node.m_board, node.m_board + 64, aSaved);
    const std::uint8_t ucMover = node.m_board[m.m_from];
    const std::uint8_t ucKind = m.PromotionKind();
    node.m_board[m.m_from] = EMPTY;
    // A promotion keeps the top two bits of the pawn and replaces its kind.
    node.m_board[m.m_to] = ucKind != 0 ? std::uint8_t((ucMover & 0xC0) | ucKind) : ucMover;
    if (PieceKind(ucMover) == FIG_KING && std::abs(FileOf(m.m_from) - FileOf(m.m_to)) > 1) {
        // Castling: the rook jumps over the king.
        const bool bShort = FileOf(m.m_to) > FileOf(m.m_from);
        // A king going from file 4 to file 6 brings the rook from 7 to 5; going to file 2 brings
        // it from 0 to 3.
        const int nRank = RankOf(m.m_from);
        const int nRookFrom = SquareOf(bShort ? 7 : 0, nRank), nRookTo = SquareOf(bShort ? 5 : 3, nRank);
        node.m_board[nRookTo] = node.m_board[nRookFrom];
        node.m_board[nRookFrom] = EMPTY;
    } else if (PieceKind(ucMover) == FIG_PAWN && FileOf(m.m_from) != FileOf(m.m_to) && aSaved[m.m_to] == EMPTY) {
        // The taken pawn stands on the target's file and the mover's rank: e5 takes d6 clears d5.
        // The emptiness test reads the saved board, since the target is already overwritten.
        node.m_board[SquareOf(FileOf(m.m_to), RankOf(m.m_from))] = EMPTY;  // en passant
    }
    const bool bAttacked = IsAttackedByBlackExceptKing(node, f, r);
    std::copy(aSaved, aSaved + 64, node.m_board);
    return bAttacked;
}

bool PassesCheckScreening(TChessboard& node, const TMove& m) noexcept {
    // In a discovered check the slider behind gives the check, so its square is tested, not the
    // moved man's.
    const int x = FindDiscoveringSlider(node, m);
    if (x >= 0) return !IsSquareAttackedAfterMove(node, FileOf(x), RankOf(x), m);
    const int tf = FileOf(m.m_to), tr = RankOf(m.m_to);
    std::uint8_t ucEntry = 0;
    // Men are lifted on a scratch copy: putting them back may reorder the node's cached squares.
    TChessboard scratch = node;
    // With the moving man lifted, lines that its departure opens count for both sides in the
    // attacker tests.
    TTemporaryPieceRemoval lifted(scratch, m.m_from);
    if (FindBlackAttackerNoKing(scratch, tf, tr, &ucEntry)) return false;
    if (Distance(m.m_to, scratch.BlackKingSquare()) == 1) {
        // The king would leave its square to capture, so it is lifted too and a White line through
        // that square counts as support.
        TTemporaryPieceRemoval king(scratch, scratch.BlackKingSquare());
        if (!FindWhiteAttackerPinMarked(scratch, tf, tr, &ucEntry)) return false;
    }
    return true;
}

bool IsCheckAdmittedAsCapture(TChessboard& node, const TMove& m) noexcept {
    if (node.m_nWhiteQueens == 0 || node.m_board[m.m_to] == EMPTY) return false;
    if (node.m_board[m.m_from] == WHITE_QUEEN && node.m_nWhiteQueens == 1) return false;
    // Before the capture is played, the king may have one flight at most, which keeps the
    // exception to nearly enclosed kings.
    return LiftedBlackKingFlights(node) <= 1;
}

bool FindMateByChecksWithSingleEscape(TChessboard& node, int nLimit) {
    return ChainBelow(node, nLimit, TChain::SingleEscape);
}

bool FindMateByChecksAllowingCapture(TChessboard& node, int nLimit) {
    return ChainBelow(node, nLimit, TChain::AllowingCapture);
}

bool FindMateByAnyChecks(TChessboard& node, int nLimit) { return ChainBelow(node, nLimit, TChain::AnyChecks); }

bool StartMateByChecksAllowingCapture(TChessboard& node) {
    if (node.m_nMoves <= 1) return false;
    // Passing false skips the mate-in-one test at this level only; the levels below make it again.
    return ChainLevel(node, 7, TChain::AllowingCapture, false);
}

bool FindMateByQuietThreats(TChessboard& node) {
    if (node.m_nMoves <= 1) return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    TChessboard child;
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (BlackKingHasFlightSquare(child, child.m_cBlackKingFile, child.m_cBlackKingRank)) continue;
        bool bHeavyFree = false;
        // The scan runs only if Black has a rook or queen. Moves are filtered for legality, so a
        // pinned one without a legal move counts as immobile.
        if (child.m_nBlackRooks + child.m_nBlackQueens > 0) {
            for (int s = 0; s < 64 && !bHeavyFree; ++s) {
                if ((child.m_board[s] & 0x88) != 0x88) continue;
                TMove aOwn[kMaxMovesPerNode];
                const std::uint8_t k = GenerateBlackManMoves(child, s, aOwn);
                bHeavyFree = FilterLegalBlackMoves(child, aOwn, k) > 0;
            }
        }
        // These tests come before the escape search, which has to play out Black's replies.
        if (bHeavyFree || child.IsBlackInCheck() || !ThreatensMateInOne(child)) continue;
        TMove escape{};
        const std::uint8_t d = FindSingleEscapeFromMateInOne(child, escape);
        if (d == 0) continue;
        // Black is not in check here and stalemate would have given 0, so 2 means that every reply
        // runs into mate in one.
        if (d >= 2) return true;
        // An escape onto a square that held a man before White's move is not followed.
        if (node.m_board[escape.m_to] != EMPTY) continue;
        CopyChild(reply, child);
        // No limit is passed down: the depth is bounded by the node's own ply count, tested on
        // entry.
        if (MakeBlackMove(reply, escape, 0) == MAKE_DONE && FindMateByQuietThreats(reply)) return true;
    }
    return false;
}

}  // namespace tarnwick
