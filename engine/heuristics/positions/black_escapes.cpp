/*
 * Finds or counts Black men that have a move avoiding a quick White mate or the loss of the moved
 * man, by making each move in a child node and testing the result. A node with White to move is
 * first turned into its White pass child, so the counting always runs with Black to move. If White
 * passed while in check, the counters give special treatment to the checking man. The last two
 * functions look from White's side for a move that threatens mate.
 */
#include "engine/heuristics/positions/black_escapes.h"

#include "core/attacks.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/node_scoring.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/search/node/node_threat.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Pieces leaves out king and pawns, AllButPawns lets the king in, and All takes every Black man.
enum class TMen : std::uint8_t { Pieces, AllButPawns, All };

[[nodiscard]] bool Examined(std::uint8_t c, TMen eMen) noexcept {
    if (!IsBlackMan(c)) return false;
    switch (eMen) {
    case TMen::Pieces: return c != BLACK_KING && PieceKind(c) != FIG_PAWN;
    case TMen::AllButPawns: return PieceKind(c) != FIG_PAWN;
    default: return true;
    }
}

// A Black-to-move node reached by a pass that White made while in check.
[[nodiscard]] bool IsPassInCheck(const TChessboard& b) noexcept {
    return b.m_lastMove.IsPass() && b.m_pParent && b.m_pParent->IsWhiteInCheck();
}

// The White pass child of a White-to-move node.
TChessboard& WhitePassChild(TChessboard& node) noexcept {
    TChessboard& child = PrepareChild(node);
    MakeWhitePass(child);
    return child;
}

[[nodiscard]] bool HasLegalMove(TChessboard& b, int s) noexcept {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackManMoves(b, s, aMoves);
    // An empty list skips the filter; otherwise the number of legal moves left is the answer.
    return n && FilterLegalBlackMoves(b, aMoves, n);
}

// The moves of the man on s (legal or as generated); fnTry(child, result) for each move the
// make-move does not refuse; stops at the first true.
template <class F>
bool AnyMove(TChessboard& b, int s, bool bLegal, F&& fnTry) {
    TMove aMoves[kMaxMovesPerNode];
    std::uint8_t n = GenerateBlackManMoves(b, s, aMoves);
    if (bLegal) n = FilterLegalBlackMoves(b, aMoves, n);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(b);
        TMove m = aMoves[i];
        // The result is handed to fnTry because callers treat MAKE_HOPELESS differently from an
        // ordinary child. Refused moves never reach fnTry, so unfiltered lists may be used too.
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v != MAKE_REFUSED && fnTry(child, v)) return true;
    }
    return false;
}

// How far White's mate is looked for after a Black move.
enum class TMateDepth : std::uint8_t { One, Plain, Two };

// The child (White to move) is mated within the depth; in two moves: a mate in one with one ply
// left, else a mate in two on a copy with three plies.
[[nodiscard]] bool IsMatedWithin(TChessboard& child, TMateDepth eDepth) {
    switch (eDepth) {
    case TMateDepth::One: return IsWhiteMateInOne(child);
    case TMateDepth::Plain: return PlainMateCheckDeep(child);
    case TMateDepth::Two: {
        if (child.m_nMoves <= 1) return IsWhiteMateInOne(child);
        // The ply count is changed on a copy so that the child keeps its own.
        TChessboard copy = child;
        copy.m_nMoves = 3;
        return IsMateInTwo(copy);
    }
    }
    return false;
}

// The mate-in-one family: the men escaping a mate within the depth, up to nStop.
unsigned CountEscapingMateInOne(TChessboard& node, TMen eMen, unsigned nStop, bool bLegal, TSquareList* pList,
                                TMateDepth eDepth = TMateDepth::One) {
    // The pass hands the move to Black, so the recursion goes only one level deep. A limit of 1
    // turns the count into a yes or no; 127 is more than the 64 squares can reach.
    if (node.WhiteToMove()) return CountEscapingMateInOne(WhitePassChild(node), eMen, nStop, bLegal, pList, eDepth);
    const bool bPassInCheck = IsPassInCheck(node);
    // The square of the man checking White's king, or -1, which no square equals.
    const int nChecker = bPassInCheck ? node.m_pParent->m_cWhiteKingCheck : -1;
    unsigned n = 0;
    for (int s = 0; s < 64 && n < nStop; ++s) {
        if (!Examined(node.m_board[s], eMen)) continue;
        bool bCounts;
        // White has left its king in check, so no mate test is made. The checker counts at once,
        // and another man counts if it has any legal move.
        if (bPassInCheck) {
            bCounts = s == nChecker || HasLegalMove(node, s);
        } else {
            bCounts = AnyMove(node, s, bLegal, [eDepth](TChessboard& child, std::int8_t v) {
                // A move rated hopeless is not searched for a mate; it counts as an escape.
                return v == MAKE_HOPELESS || !IsMatedWithin(child, eDepth);
            });
        }
        if (bCounts) {
            ++n;
            if (pList) pList->Add(std::uint8_t(s));
        }
    }
    return n;
}

// The tolerance rule: a man counts with its first safe move; a man whose move the heuristics
// reject, or whose every move was tried without a safe one but one left the moved piece en prise,
// is a sacrifice candidate: the first such man is forgiven (not counted), every later one counts.
template <class FSafe>
unsigned CountWithTolerance(TChessboard& node, TMen eMen, unsigned nStop, bool bMateExcludesEnPrise, FSafe&& fnSafe) {
    // Take three men in square order: a sacrifice candidate, a man with a safe move, and another
    // candidate. The first is forgiven and n stays 0, the second makes it 1, the third makes it 2.
    if (node.WhiteToMove()) {
        return CountWithTolerance(WhitePassChild(node), eMen, nStop, bMateExcludesEnPrise, fnSafe);
    }
    const bool bPassInCheck = IsPassInCheck(node);
    const int nChecker = bPassInCheck ? node.m_pParent->m_cWhiteKingCheck : -1;
    unsigned n = 0;
    bool bForgiven = false;
    TMove aMoves[kMaxMovesPerNode];
    for (int s = 0; s < 64 && n < nStop; ++s) {
        if (!Examined(node.m_board[s], eMen)) continue;
        if (bPassInCheck) {
            n += s == nChecker || HasLegalMove(node, s);
            continue;
        }
        // The generator runs first, as an argument, and the filter then works on the list it has
        // filled.
        const std::uint8_t nMoves = FilterLegalBlackMoves(node, aMoves, GenerateBlackManMoves(node, s, aMoves));
        bool bSafe = false, bCandidate = false;
        for (std::uint8_t i = 0; i < nMoves && !bSafe; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            const std::int8_t v = MakeBlackMove(child, m, 0);
            if (v == MAKE_REFUSED) continue;
            // A hopeless result makes the man a candidate and ends its loop, so its remaining
            // moves are not tried.
            if (v == MAKE_HOPELESS) {
                bCandidate = true;
                break;
            }
            if (fnSafe(child)) {
                bSafe = true;
            } else if (IsQuietMoveEnPrise(child) && (!bMateExcludesEnPrise || !IsWhiteMateInOne(child))) {
                bCandidate = true;
            }
        }
        if (bSafe) {
            ++n;
        } else if (bCandidate) {
            if (bForgiven) ++n;
            bForgiven = true;
        }
    }
    return n;
}

}  // namespace

std::uint8_t CountBlackPiecesEscapingMateInOne(TChessboard& node) noexcept {
    return std::uint8_t(CountEscapingMateInOne(node, TMen::Pieces, 127, true, nullptr));
}

bool HasBlackPieceEscapingMateInOne(TChessboard& node) noexcept {
    return CountEscapingMateInOne(node, TMen::Pieces, 1, true, nullptr) != 0;
}

bool HasBlackPieceEscapingPlainMate(TChessboard& node) {
    return CountEscapingMateInOne(node, TMen::Pieces, 1, true, nullptr, TMateDepth::Plain) != 0;
}

int CountBlackPiecesAvoidingMateInTwo(TChessboard& node) {
    return int(CountEscapingMateInOne(node, TMen::Pieces, 127, true, nullptr, TMateDepth::Two));
}

std::uint8_t CountBlackMenEscapingMateInOne(TChessboard& node) noexcept {
    return std::uint8_t(CountEscapingMateInOne(node, TMen::AllButPawns, 127, true, nullptr));
}

std::uint8_t ListBlackMenEscapingMateInOne(TChessboard& node, TSquareList* pList) noexcept {
    // The moves go in as generated, without the legality filter, so only a refusal by the
    // make-move drops one.
    return std::uint8_t(CountEscapingMateInOne(node, TMen::All, 255, false, pList));
}

std::uint8_t CountBlackPiecesWithSafeMove(TChessboard& node) noexcept {
    if (node.WhiteToMove()) return CountBlackPiecesWithSafeMove(WhitePassChild(node));
    const bool bPassInCheck = IsPassInCheck(node);
    const int nChecker = bPassInCheck ? node.m_pParent->m_cWhiteKingCheck : -1;
    std::uint8_t n = 0;
    // Counting stops at 2, so the result is 0, 1 or 2 and tells no more than "several".
    for (int s = 0; s < 64 && n < 2; ++s) {
        if (!Examined(node.m_board[s], TMen::AllButPawns)) continue;
        // Only the checker gets special treatment here. After a pass in check the other men still
        // have to show a safe move, where the mate-in-one counters are content with a legal one.
        if (s == nChecker) {
            ++n;
            continue;
        }
        n += AnyMove(node, s, false, [](TChessboard& child, std::int8_t v) {
            return v == MAKE_HOPELESS || (!IsWhiteMateInOne(child) && !IsQuietMoveEnPrise(child));
        });
    }
    return n;
}

std::uint8_t CountBlackMenWithSafeMove(TChessboard& node) noexcept {
    // Safe means no mate in one and the moved man not en prise. The count stops at 3.
    return std::uint8_t(CountWithTolerance(node, TMen::AllButPawns, 3, true, [](TChessboard& child) {
        return !IsWhiteMateInOne(child) && !IsQuietMoveEnPrise(child);
    }));
}

bool HasBlackPieceSafeSpareMove(TChessboard& node) noexcept {
    // No mate test is made here, only whether the moved man can be taken. Since the first
    // candidate is forgiven, the answer is true for one man with a safe move or for a second
    // candidate.
    return CountWithTolerance(node, TMen::Pieces, 1, false, [](TChessboard& child) { return !IsQuietMoveEnPrise(child); }) != 0;
}

bool HasBlackManSafeMove(TChessboard& node) {
    if (node.WhiteToMove()) return HasBlackManSafeMove(WhitePassChild(node));
    const bool bPassInCheck = IsPassInCheck(node);
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        // The king is passed over, so a position where only he can move gives false.
        if (!IsBlackMan(c) || c == BLACK_KING) continue;
        if (bPassInCheck) {
            if (s == node.m_pParent->m_cWhiteKingCheck || HasLegalMove(node, s)) return true;
        } else if (BlackManHasSafeMove(node, s, false)) {
            return true;
        }
    }
    return false;
}

bool IsMoveMateInTwoThreat(TChessboard& node) noexcept {
    // With one ply left there is no time for a mate in two.
    if (node.m_nMoves == 1 || !node.WhiteToMove()) return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (child.IsBlackInCheck()) {
            TMove aEvasions[kMaxMovesPerNode];
            const std::uint8_t nEvasions = GenerateBlackCheckEvasions(child, aEvasions);
            // This stays true when there is no evasion at all, so a move that mates at once counts
            // as well. One evasion that is hopeless or avoids mate in one refutes the check.
            bool bAllMated = true;
            for (std::uint8_t j = 0; j < nEvasions && bAllMated; ++j) {
                TChessboard& reply = PrepareChild(child);
                TMove e = aEvasions[j];
                const std::int8_t v = MakeBlackMove(reply, e, 0);
                if (v == MAKE_REFUSED) continue;
                bAllMated = v != MAKE_HOPELESS && IsWhiteMateInOne(reply);
            }
            if (bAllMated) return true;
            continue;
        }
        // After a quiet move Black passes, to see whether White then mates in one. The threat
        // counts only if Black cannot take the man that has just moved.
        TChessboard& pass = PrepareChild(child);
        MakeBlackPassChild(child, pass);
        if (IsWhiteMateInOne(pass) && !CanBlackTakeOnSquare(child, m.m_to)) return true;
    }
    return false;
}

bool HasWhiteQuietMateThreat(TChessboard& node) noexcept {
    if (!node.WhiteToMove()) return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        // Checks are left out here, unlike in IsMoveMateInTwoThreat, so Black can be given a pass
        // below.
        if (!MakeWhiteMove(child, m) || child.IsBlackInCheck()) continue;
        // The king must have no flight square and Black must not attack the square White moved to.
        // Both are tested on the child before Black's pass, and a move failing either is dropped
        // without the mate test.
        if (BlackKingHasFlightSquare(child, child.m_cBlackKingFile, child.m_cBlackKingRank)) continue;
        if (IsAttackedByBlack(child, FileOf(m.m_to), RankOf(m.m_to))) continue;
        TChessboard& pass = PrepareChild(child);
        MakeBlackPassChild(child, pass);
        if (IsWhiteMateInOne(pass)) return true;
    }
    return false;
}

}  // namespace tarnwick
