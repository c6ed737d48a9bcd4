// Whole-node comparisons of the fast attack, pin and attacker tests with the naive references,
// and of a node's derived fields with a fresh derivation of its board. Each returns an empty
// string when everything agrees, else a description of the first disagreement; they are run on
// random positions and on every node of the perft trees.
#pragma once

#include <cstring>
#include <set>
#include <string>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/fen.h"
#include "core/pins.h"
#include "tests/core/naive_reference.h"

namespace tarnwick::testing {

// Every failure is reported this way: the position, a square and the test concerned. Checks that
// concern the whole node pass square 0 just to fill the place.
inline std::string Where(const TChessboard& b, int t, const char* what) {
    return GetFENString(b, false) + " " + SquareName(t) + ": " + what;
}

// Attacked by White when lines blocked only by White men other than pawns count as open.
inline bool NaiveThroughOwnPieces(const std::uint8_t* pBoard, int t) {
    for (int m = 0; m < 64; ++m) {
        const std::uint8_t c = pBoard[m];
        if (!IsColor(c, true)) continue;
        const int kind = c & 0x1F;
        // These men have no line that could be opened, so the plain attack rule decides for them
        // and the walk below is left to sliders.
        if (kind == FIG_KING || kind == FIG_PAWN || kind == FIG_KNIGHT) {
            if (NaiveAttacks(pBoard, m, t)) return true;
            continue;
        }
        if (!Aligned(m, t)) continue;
        // The figure codes are tested as bits here, so a queen passes on both kinds of line only
        // by carrying both the bishop and the rook bit.
        if (Diagonal(m, t) ? !(c & FIG_BISHOP) : !(c & FIG_ROOK)) continue;
        bool bOpen = true;
        // The walk covers the squares strictly between the two ends. A rook a1 with a knight on a2
        // reaches a4; with a White pawn or any Black man on a2 it does not.
        for (int s = m + Step(m, t); s != t; s += Step(m, t))
            if (pBoard[s] && (!IsColor(pBoard[s], true) || pBoard[s] == WHITE_PAWN)) bOpen = false;
        if (bOpen) return true;
    }
    return false;
}

// The side can take on t legally with some man, en passant aside.
inline bool NaiveCanTake(const std::uint8_t* pBoard, int t, bool bWhite) {
    for (int m = 0; m < 64; ++m) {
        const std::uint8_t c = pBoard[m];
        if (!IsColor(c, bWhite) || m == t || !NaiveAttacks(pBoard, m, t)) continue;
        std::uint8_t aAfter[64];
        std::memcpy(aAfter, pBoard, 64);
        // The capture is played on a copy and the king is looked up afterwards. A king that takes
        // is therefore judged on its new square, and a pinned man is ruled out by the line it
        // opens.
        aAfter[t] = c;
        aAfter[m] = 0;
        if (!NaiveAttackedBy(aAfter, KingOf(aAfter, bWhite), !bWhite)) return true;
    }
    return false;
}

// Counters, king squares, check bytes and White's cached squares against the board.
inline std::string CheckDerivedFields(const TChessboard& b) {
    // The copy is derived again from its squares alone, so fields updated move by move can be held
    // against a fresh start. The node itself is not touched.
    TChessboard fresh = b;
    if (!fresh.UpdateFromBoard(false)) return GetFENString(b, false) + ": the board does not derive";
    const std::uint8_t* p = b.m_board;
    // The comparison takes ten bytes from the White queen counter on, so the man counters must
    // stay ten adjacent one-byte fields with that one first. Reordering them in the node would
    // change what is compared.
    if (std::memcmp(&b.m_nWhiteQueens, &fresh.m_nWhiteQueens, 10) != 0) return Where(b, 0, "man counters");
    if (b.WhiteKingSquare() != fresh.WhiteKingSquare() || b.BlackKingSquare() != fresh.BlackKingSquare())
        return Where(b, 0, "king squares");
    // The check bytes are held against the naive summary and not the fresh copy, since a mistake
    // in the derivation would show up in both nodes and go unnoticed.
    if (b.m_cWhiteKingCheck != NaiveSummary(p, b.WhiteKingSquare(), false)) return Where(b, 0, "White check byte");
    if (b.m_cBlackKingCheck != NaiveSummary(p, b.BlackKingSquare(), true)) return Where(b, 0, "Black check byte");
    if (b.BlackKingEdgeDistance() != fresh.BlackKingEdgeDistance()) return Where(b, 0, "edge distance");
    // The cached squares count only while the flag is set; a node without a valid cache passes
    // whatever the slots hold.
    if (b.m_bWhitePieceSquaresValid) {
        if (!fresh.m_bWhitePieceSquaresValid) return Where(b, 0, "cache claimed valid");
        // The slots may be in either order, as sets are compared. At most two are read, so a valid
        // cache cannot go with three rooks: two listed squares would never equal three.
        auto holds = [&](const std::uint8_t* slots, int n, std::uint8_t code) {
            std::set<int> listed, want;
            for (int i = 0; i < n && i < 2; ++i) listed.insert(slots[i]);
            for (int s = 0; s < 64; ++s)
                if (p[s] == code) want.insert(s);
            return listed == want;
        };
        if (!holds(b.m_whiteRookSquares, b.m_nWhiteRooks, WHITE_ROOK) ||
            !holds(b.m_whiteBishopSquares, b.m_nWhiteBishops, WHITE_BISHOP) ||
            !holds(b.m_whiteKnightSquares, b.m_nWhiteKnights, WHITE_KNIGHT) ||
            !holds(&b.m_whiteQueenSquare, b.m_nWhiteQueens, WHITE_QUEEN))
            return Where(b, 0, "cached White piece squares");
    }
    return {};
}

inline std::string CheckAttacks(TChessboard& b) {
    const TChessboard before = b;
    const std::uint8_t* p = b.m_board;
    for (int t = 0; t < 64; ++t) {
        const int f = FileOf(t), r = RankOf(t);
        const bool bWhite = NaiveAttackedBy(p, t, true);
        // The two White attack tests are independent ways to the same answer, so both are compared
        // with one naive result.
        if (IsAttackedByWhite(b, f, r) != bWhite) return Where(b, t, "IsAttackedByWhite");
        if (IsAttackedByWhiteScan(b, f, r) != bWhite) return Where(b, t, "IsAttackedByWhiteScan");
        if (IsAttackedByBlack(b, f, r) != NaiveAttackedBy(p, t, false)) return Where(b, t, "IsAttackedByBlack");
        if (IsAttackedByBlackExceptKing(b, f, r) != NaiveAttackedBy(p, t, false, false))
            return Where(b, t, "IsAttackedByBlackExceptKing");
        if (IsAttackedByWhiteThroughOwnPieces(b, f, r) != NaiveThroughOwnPieces(p, t))
            return Where(b, t, "IsAttackedByWhiteThroughOwnPieces");
        for (bool bSide : {true, false}) {
            std::uint8_t aPairs[128];
            std::uint64_t nPairs = 0;
            const std::uint8_t ucSummary = bSide ? FindWhiteAttackersOfSquare(b, f, r, aPairs, &nPairs)
                                                 : FindBlackAttackersOfSquare(b, f, r, aPairs, &nPairs);
            // The summary and the pair list come from one call, and both must be right.
            if (ucSummary != NaiveSummary(p, t, bSide)) return Where(b, t, "attack summary");
            std::set<int> listed, expected;
            // An attacker is stored as file then rank, so the pair 3, 4 is square 35. The buffer
            // of 128 bytes has room for 64 pairs.
            for (std::uint64_t i = 0; i < nPairs; ++i) listed.insert(aPairs[2 * i] + 8 * aPairs[2 * i + 1]);
            for (int m = 0; m < 64; ++m)
                if (IsColor(p[m], bSide) && !(p[m] & FIG_KING) && NaiveAttacks(p, m, t)) expected.insert(m);
            // The king is not expected among the pairs. Comparing the count as well catches an
            // attacker listed twice, which the set would hide.
            if (listed != expected || nPairs != expected.size()) return Where(b, t, "attacker pair list");
            // The 77 is an arbitrary marker: when no list is asked for, the counter must keep the
            // value it had.
            std::uint64_t nUntouched = 77;
            (void)(bSide ? FindWhiteAttackersOfSquare(b, f, r, nullptr, &nUntouched)
                         : FindBlackAttackersOfSquare(b, f, r, nullptr, &nUntouched));
            if (nUntouched != 77) return Where(b, t, "null list touched the counter");
        }
        // A man lifted for the test (not the king: it is found by its square bytes).
        int nEmptied = (t * 37 + 11) % 64;
        // The multiplier 37 is odd, so as t runs from 0 to 63 the formula gives each square once:
        // 11, 48, 21 and so on. A square holding the White king is passed over for the next one.
        if (p[nEmptied] == WHITE_KING) nEmptied = (nEmptied + 1) % 64;
        std::uint8_t aLifted[64];
        std::memcpy(aLifted, p, 64);
        aLifted[nEmptied] = 0;
        if (IsAttackedByWhiteWithSquareEmptied(b, f, r, nEmptied) != NaiveAttackedBy(aLifted, t, true))
            return Where(b, nEmptied, "IsAttackedByWhiteWithSquareEmptied");
        // Same scheme with another odd multiplier, starting 5, 34, 63, so the two tests work on
        // different squares. Here the Black king is the man that must stay.
        int nCleared = (t * 29 + 5) % 64;
        if (p[nCleared] == BLACK_KING) nCleared = (nCleared + 1) % 64;
        std::uint8_t aBefore[64];
        std::memcpy(aBefore, p, 64);
        std::memcpy(aLifted, p, 64);
        aLifted[nCleared] = 0;
        // The test must also leave the board as it was. Checking at once names the square
        // involved, which the comparison at the end could not.
        if (IsSquareAttackedWithSquareCleared(b, f, r, nCleared) != NaiveAttackedBy(aLifted, t, false) ||
            std::memcmp(aBefore, p, 64) != 0)
            return Where(b, nCleared, "IsSquareAttackedWithSquareCleared");
    }
    // In a double check the byte holds no square, and taking one checker would not end the check,
    // so the question is put for a single checker alone.
    if (b.IsBlackInCheck() && b.m_cBlackKingCheck != CHECK_DOUBLE) {
        const int c = b.m_cBlackKingCheck;
        if (CanBlackTakeChecker(b, FileOf(c), RankOf(c)) != NaiveCanTake(p, c, false))
            return Where(b, c, "CanBlackTakeChecker");
    }
    if (b.IsWhiteInCheck()) {
        const int c = b.m_cWhiteKingCheck;
        // White's test has a narrower meaning than Black's: it expects true only if the checker is
        // the man that moved last. A discovered check therefore expects false even where the
        // checker could be taken. The double check is sorted out first, before the byte is used as
        // a square.
        const bool bWant = c != CHECK_DOUBLE && b.m_lastMove.m_to == c && NaiveCanTake(p, c, true);
        // The mask keeps the index on the board for the report, as the byte may be the
        // double-check code.
        if (CanWhiteCaptureChecker(b) != bWant) return Where(b, c & 63, "CanWhiteCaptureChecker");
    }
    if (std::memcmp(&b, &before, sizeof(b)) != 0) return Where(b, 0, "an attack test left the node changed");
    return {};
}

// The man on sq is pinned so that it cannot move along the line to its king.
inline bool NaiveManPinned(const std::uint8_t* pBoard, int sq) {
    const std::uint8_t c = pBoard[sq];
    // Bit 0x40 marks a White man, so each man is measured against its own king.
    const int k = KingOf(pBoard, (c & 0x40) != 0);
    if (!NaiveShieldsKing(pBoard, sq, k)) return false;
    // A rook between its king and a rook on the same file can still move along that file and is
    // not called pinned; a bishop or knight there is.
    if (Diagonal(sq, k) ? (c & FIG_BISHOP) : (c & FIG_ROOK)) return false;  // slides along the pin line
    // A Black pawn on its king's file can still push if the square below is empty. With the king
    // on e8 (60) and a pawn on e7 (52), square 44 decides. There is no such exception for a White
    // pawn, so the two colours differ here.
    if (c == BLACK_PAWN && FileOf(sq) == FileOf(k) && !pBoard[sq - 8]) return false;
    return true;
}

// The en-passant capture from nFrom to nTo, played on a copy of the board, leaves the mover's
// king attacked.
inline bool NaiveEnPassantExposes(const std::uint8_t* pBoard, int nFrom, int nTo, bool bWhite) {
    // Two men leave the same rank at once, which a pin test for a single man does not see. For e5
    // (36) takes d6 (43) the captured pawn stands on file 3 of the mover's rank: 3 + 8 * 4 = 35,
    // which is d5.
    std::uint8_t a[64];
    std::memcpy(a, pBoard, 64);
    a[nTo] = a[nFrom];
    a[nFrom] = 0;
    a[FileOf(nTo) + 8 * RankOf(nFrom)] = 0;
    return NaiveAttackedBy(a, KingOf(a, bWhite), !bWhite);
}

// After the White en-passant capture a White slider attacks the Black king.
inline bool NaiveEnPassantSliderCheck(const std::uint8_t* pBoard, int nFrom, int nTo) {
    std::uint8_t a[64];
    std::memcpy(a, pBoard, 64);
    a[nTo] = a[nFrom];
    a[nFrom] = 0;
    a[FileOf(nTo) + 8 * RankOf(nFrom)] = 0;
    const int k = KingOf(a, false);
    for (int x = 0; x < 64; ++x) {
        const int kind = a[x] & 0x1F;
        // Only sliders are counted, so a check given by the capturing pawn itself from its new
        // square does not make the answer true.
        if (IsColor(a[x], true) && (kind == FIG_BISHOP || kind == FIG_ROOK || kind == FIG_QUEEN) &&
            NaiveAttacks(a, x, k))
            return true;
    }
    return false;
}

inline std::string CheckPins(TChessboard& b) {
    const TChessboard before = b;
    const std::uint8_t* p = b.m_board;
    for (int s = 0; s < 64; ++s) {
        const int f = FileOf(s), r = RankOf(s);
        // The pin tests are asked only about squares on a line with the king. Empty squares on
        // such a line are included, and so are men of either colour.
        if (Aligned(s, b.BlackKingSquare()) &&
            IsPinnedToBlackKing(b, f, r) != NaiveShieldsKing(p, s, b.BlackKingSquare()))
            return Where(b, s, "IsPinnedToBlackKing");
        if (Aligned(s, b.WhiteKingSquare()) &&
            IsPinnedToWhiteKing(b, f, r) != NaiveShieldsKing(p, s, b.WhiteKingSquare()))
            return Where(b, s, "IsPinnedToWhiteKing");
        const std::uint8_t c = p[s];
        if (!c || (c & FIG_KING)) continue;
        // This answer is about the man's freedom to move, so a slider that shields its king along
        // its own line counts as free here, though the shield test above says yes.
        const bool bPinned = (c & 0x40) ? IsWhiteManPinned(b, f, r) : IsBlackManPinned(b, f, r);
        if (bPinned != NaiveManPinned(p, s)) return Where(b, s, "Is...ManPinned");
    }
    // Every en-passant capture the board offers, whether or not the last move allows it.
    for (int s = 32; s < 40; ++s) {
        // Squares 32 to 39 are the fifth rank. Positions with White in check are left out, so what
        // is tested is the exposure caused by the capture and not a check that was already there.
        if (p[s] != WHITE_PAWN || b.IsWhiteInCheck()) continue;
        for (int d : {-1, 1}) {
            const int c = s + d;
            // The file comparison stops a step over the edge: from h5 (39) one to the right is 40,
            // which is a6. The square behind the Black pawn must be empty, as the capturing pawn
            // lands there.
            if (FileOf(c) != FileOf(s) + d || p[c] != BLACK_PAWN || p[c + 8]) continue;
            const TMove move = MakeMove(s, c + 8);
            if (IsWhiteMoveExposingKing(b, &move) != NaiveEnPassantExposes(p, s, c + 8, true))
                return Where(b, s, "IsWhiteMoveExposingKing");
            // With Black already in check a slider attack after the capture need not be a
            // discovered one, so that case is skipped.
            if (!b.IsBlackInCheck() && EnPassantGivesDiscoveredCheck(b, s, c + 8) != NaiveEnPassantSliderCheck(p, s, c + 8))
                return Where(b, s, "EnPassantGivesDiscoveredCheck");
        }
    }
    // The mirror case on the fourth rank, squares 24 to 31, with the landing square one rank
    // lower.
    for (int s = 24; s < 32; ++s) {
        if (p[s] != BLACK_PAWN || b.IsBlackInCheck()) continue;
        for (int d : {-1, 1}) {
            const int c = s + d;
            if (FileOf(c) != FileOf(s) + d || p[c] != WHITE_PAWN || p[c - 8]) continue;
            const TMove move = MakeMove(s, c - 8);
            if (IsBlackMoveExposingKing(b, &move) != NaiveEnPassantExposes(p, s, c - 8, false))
                return Where(b, s, "IsBlackMoveExposingKing");
        }
    }
    if (std::memcmp(&b, &before, sizeof(b)) != 0) return Where(b, 0, "a pin test left the node changed");
    return {};
}

using TListFn = std::uint8_t (*)(const TChessboard&, int, int, std::uint8_t*) noexcept;
using TFindFn = bool (*)(const TChessboard&, int, int, std::uint8_t*) noexcept;

// The flags describe what a list function promises. With king the king is included; with markPins
// pinned attackers are listed and flagged, and without it they are left out; with xray attackers
// standing behind others are listed too.
struct TListMember {
    const char* name;
    TListFn fn;
    bool white, king, markPins, xray;
};

// One loop tests every row, so a wrong flag makes a correct function fail. The columns after the
// function are colour, king, pin marks and X-ray, in that order.
inline constexpr TListMember kListMembers[] = {
    {"ListWhiteAttackersXray", ListWhiteAttackersXray, true, true, true, true},
    {"ListBlackAttackersXray", ListBlackAttackersXray, false, true, true, true},
    {"ListWhiteAttackersNoKingXray", ListWhiteAttackersNoKingXray, true, false, true, true},
    {"ListBlackAttackersNoKingXray", ListBlackAttackersNoKingXray, false, false, true, true},
    {"ListWhiteAttackersPinMarked", ListWhiteAttackersPinMarked, true, true, true, false},
    {"ListBlackAttackersXrayUnpinned", ListBlackAttackersXrayUnpinned, false, true, false, true},
    {"ListWhiteAttackers", ListWhiteAttackers, true, true, false, false},
    {"ListBlackAttackers", ListBlackAttackers, false, true, false, false},
    {"ListWhiteAttackersNoKing", ListWhiteAttackersNoKing, true, false, false, false},
    {"ListBlackAttackersNoKing", ListBlackAttackersNoKing, false, false, false, false},
};

// The same flags for the functions that stop at one attacker; there is no X-ray flag because such
// an entry is never accepted from them.
struct TFindMember {
    const char* name;
    TFindFn fn;
    bool white, king, markPins;
};

inline constexpr TFindMember kFindMembers[] = {
    {"FindWhiteAttackerNoKing", FindWhiteAttackerNoKing, true, false, false},
    {"FindBlackAttackerNoKing", FindBlackAttackerNoKing, false, false, false},
    {"FindWhiteAttacker", FindWhiteAttacker, true, true, false},
    {"FindBlackAttacker", FindBlackAttacker, false, true, false},
    {"FindWhiteAttackerPinMarked", FindWhiteAttackerPinMarked, true, true, true},
    {"FindBlackAttackerNoKingPinMarked", FindBlackAttackerNoKingPinMarked, false, false, true},
};

inline std::string CheckAttackers(TChessboard& b) {
    const TChessboard before = b;
    for (int t = 0; t < 64; ++t) {
        const int f = FileOf(t), r = RankOf(t);
        // The array is indexed by the white flag, so Black's attackers must come first (false is
        // 0) and White's second.
        const TNaiveAttackers naive[2] = {NaiveAttackers(b.m_board, t, false), NaiveAttackers(b.m_board, t, true)};
        for (const TListMember& m : kListMembers) {
            const TNaiveAttackers& a = naive[m.white];
            std::uint8_t list[kAttackerListCapacity];
            const int n = m.fn(b, f, r, list);
            int i = 0;
            // When a king attacks the square and the function includes it, it must be the first
            // entry and carry no flag bits.
            if (m.king && a.nKing >= 0) {
                if (n == 0 || list[0] != a.nKing) return Where(b, t, m.name);
                i = 1;
            }
            std::set<int> direct, xray, pinned;
            for (; i < n; ++i) {
                const int s = list[i] & ATTACKER_SQUARE_MASK;
                // A square may appear once in the whole list, so a man reported both directly and
                // as an X-ray attacker fails.
                if (direct.count(s) || xray.count(s)) return Where(b, t, m.name);
                (list[i] & ATTACKER_XRAY ? xray : direct).insert(s);
                if (list[i] & ATTACKER_PINNED) pinned.insert(s);
            }
            std::set<int> wantDirect, wantXray, wantPinned;
            // Without pin marks a pinned attacker must be missing altogether; with them it is
            // expected and its flag is checked separately.
            for (int s : a.direct)
                if (m.markPins || !a.pinned.count(s)) wantDirect.insert(s);
            if (m.xray)
                for (int s : a.xray)
                    if (m.markPins || !a.pinned.count(s)) wantXray.insert(s);
            if (m.markPins)
                for (int s : a.pinned)
                    if (wantDirect.count(s) || wantXray.count(s)) wantPinned.insert(s);
            if (direct != wantDirect || xray != wantXray || pinned != wantPinned) return Where(b, t, m.name);
        }
        for (const TFindMember& m : kFindMembers) {
            const TNaiveAttackers& a = naive[m.white];
            // The value is a marker that shows whether the function wrote its output; when nothing
            // is found it must still be there.
            std::uint8_t entry = 0xEE;
            const bool bFound = m.fn(b, f, r, &entry);
            // A king that attacks the square is expected ahead of every other man, so no further
            // candidates are considered.
            if (m.king && a.nKing >= 0) {
                if (!bFound || entry != a.nKing) return Where(b, t, m.name);
                continue;
            }
            std::set<int> candidates;
            for (int s : a.direct)
                if (m.markPins || !a.pinned.count(s)) candidates.insert(s);
            if (bFound != !candidates.empty()) return Where(b, t, m.name);
            if (!bFound) {
                if (entry != 0xEE) return Where(b, t, m.name);
                continue;
            }
            const int s = entry & ATTACKER_SQUARE_MASK;
            // Any of the candidates will do, but its pin flag must agree with the naive pins.
            // Where pins are not marked the pinned men are no candidates, so the flag must be
            // clear.
            if (!candidates.count(s) || ((entry & ATTACKER_PINNED) != 0) != (a.pinned.count(s) == 1) ||
                (entry & ATTACKER_XRAY))
                return Where(b, t, m.name);
        }
        // The first-found tests return the first entry of the matching list.
        std::uint8_t list[kAttackerListCapacity], entry = 0;
        // The comparison includes the flag bits, so the order in which the list is built is part
        // of what callers may rely on. An empty list skips the test.
        if (ListBlackAttackersNoKing(b, f, r, list) && (!FindBlackAttackerNoKing(b, f, r, &entry) || entry != list[0]))
            return Where(b, t, "FindBlackAttackerNoKing order");
        if (ListWhiteAttackersPinMarked(b, f, r, list) &&
            (!FindWhiteAttackerPinMarked(b, f, r, &entry) || entry != list[0]))
            return Where(b, t, "FindWhiteAttackerPinMarked order");
    }
    // The comparison covers the whole node once, after all squares and functions.
    if (std::memcmp(&b, &before, sizeof(b)) != 0) return Where(b, 0, "an attacker test left the node changed");
    return {};
}

}  // namespace tarnwick::testing
