/*
 * Judges how far a Black bishop or rook can still get, and collects the squares left to it.
 * Attacker counts sort out the plain cases; what remains is tried on the board and put to short
 * mate tests. The trials change the caller's node and put it back from a full copy, so the node
 * must not be shared while they run. White men that take a square away are gathered in watchers,
 * while men in guards are passed over as captors. For the rook, the box test comes first and the
 * search over whole lines follows if it fails.
 */
#include "engine/heuristics/seasnake/black_line_squares.h"

#include <algorithm>
#include <array>
#include <deque>

#include "core/attackers.h"
#include "core/attacks.h"
#include "engine/patterns/black_line_escapes.h"
#include "core/checking_moves.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/search/shortcuts/all_replies_mated.h"
#include "engine/state/heur_params.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"

namespace tarnwick {

namespace {

using TAttackers = std::array<std::uint8_t, kAttackerListCapacity>;

// The mask keeps the table index between 0 and 31 whatever the board byte holds.
[[nodiscard]] int ValueOf(std::uint8_t c) noexcept { return PieceValueTable[c & 0x1F]; }

// A Black pawn on nSq with its square in front taken and nothing to capture cannot move.
[[nodiscard]] bool IsBlockedBlackPawn(const TChessboard& node, int nSq) noexcept {
    // Rank 0 is turned away first, so the square in front, nSq - 8, is on the board. The file
    // tests below stop a wrap round the edge: from a4 (24), nSq - 9 would give 15, which is h2.
    if (node.m_board[nSq] != BLACK_PAWN || RankOf(nSq) == 0) return false;
    const int f = FileOf(nSq);
    if (node.m_board[nSq - 8] == EMPTY) return false;
    return !(f > 0 && IsWhiteMan(node.m_board[nSq - 9])) && !(f < 7 && IsWhiteMan(node.m_board[nSq - 7]));
}

[[nodiscard]] bool CanBlackPawnTake(const TChessboard& node, int nSq) noexcept {
    const int f = FileOf(nSq);
    return RankOf(nSq) > 0 && ((f > 0 && IsWhiteMan(node.m_board[nSq - 9])) || (f < 7 && IsWhiteMan(node.m_board[nSq - 7])));
}

// The first occupied square beyond nMan, walking away from nSlider, holds the Black king.
[[nodiscard]] bool KingBehind(const TChessboard& node, int nMan, int nSlider) noexcept {
    // The signs give the walking direction, so the two squares must already be known to share a
    // line. With the slider on a1 and the man on c3 the walk starts on d4.
    const int df = Sign(FileOf(nMan) - FileOf(nSlider)), dr = Sign(RankOf(nMan) - RankOf(nSlider));
    for (int x = FileOf(nMan) + df, y = RankOf(nMan) + dr; IsFileRankOnBoard(x, y); x += df, y += dr) {
        const std::uint8_t c = node.m_board[SquareOf(x, y)];
        if (c != EMPTY) return c == BLACK_KING;
    }
    return false;
}

// Moves the White king to an empty neighbouring square at least nMinDistance from nSq that Black
// does not attack; a king already far enough stays. The first square that leaves Black no escape
// by check is taken, failing that the first playable one. False means there was none, and the node
// is unchanged.
bool StepWhiteKing(TChessboard& node, int nSq, int nMinDistance) {
    const int k = SquareOf(node.m_cWhiteKingFile, node.m_cWhiteKingRank);
    if (KingDistance(k, nSq) >= nMinDistance) return true;
    const std::uint8_t ucCheck = node.m_cBlackKingCheck;
    int nRemembered = -1;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int x = FileOf(k) + df, y = RankOf(k) + dr;
            if ((df == 0 && dr == 0) || !IsFileRankOnBoard(x, y)) continue;
            const int s = SquareOf(x, y);
            if (s == nSq || node.m_board[s] != EMPTY || KingDistance(s, nSq) < nMinDistance) continue;
            // The king is off the board during the attack test. Otherwise he would shield the
            // square behind him from a rook that checks him along the rank.
            node.m_board[k] = EMPTY;
            const bool bAttacked = IsAttackedByBlack(node, x, y);
            node.m_board[k] = WHITE_KING;
            if (bAttacked) continue;
            node.m_board[k] = EMPTY;
            node.PlacePiece(s, WHITE_KING);
            // The king's departure can open a White line to the Black king, so the check mark is
            // worked out afresh before the escape test.
            node.m_cBlackKingCheck =
                FindWhiteAttackersOfSquare(node, node.m_cBlackKingFile, node.m_cBlackKingRank, nullptr, nullptr);
            if (!HasBlackEscapeByCheck(node)) return true;
            // Kept as the fallback; the king then goes back, so that the next neighbour is tried
            // from the same position.
            if (nRemembered < 0) nRemembered = s;
            node.m_board[s] = EMPTY;
            node.PlacePiece(k, WHITE_KING);
            node.m_cBlackKingCheck = ucCheck;
        }
    if (nRemembered < 0) return false;
    node.m_board[k] = EMPTY;
    node.PlacePiece(nRemembered, WHITE_KING);
    return true;
}

// Lifts the man on nSq with its counter (the board square emptied).
void Lift(TChessboard& node, int nSq) noexcept {
    const std::uint8_t c = node.m_board[nSq];
    if (c == EMPTY) return;
    node.UncountPiece(nSq, c);
    node.m_board[nSq] = EMPTY;
}

}  // namespace

// A man that can itself move along the slider's line is not held by it, hence the exclusions by
// piece type. The line is tested before KingBehind, which relies on it. A White queen is
// considered on her diagonals here, not on ranks and files.
bool IsBlackManPinnedBySlider(const TChessboard& node, int nMan, int nSlider) noexcept {
    const std::uint8_t m = node.m_board[nMan], l = node.m_board[nSlider];
    const int df = FileOf(nMan) - FileOf(nSlider), dr = RankOf(nMan) - RankOf(nSlider);
    if ((l == WHITE_BISHOP || l == WHITE_QUEEN) && m != BLACK_BISHOP && m != BLACK_QUEEN) {
        if (df == 0 || (df != dr && df != -dr)) return false;
        if (m == BLACK_PAWN && dr == 1) return false;  // it could take the slider
        // A pawn without a move loses nothing by the pin, so it is not reported.
        if (IsBlockedBlackPawn(node, nMan)) return false;
    } else if (l == WHITE_ROOK && m != BLACK_ROOK && m != BLACK_QUEEN) {
        if (df != 0 && dr != 0) return false;
        // Along a rank the pin stops the pawn's push, so it counts unless the pawn is blocked.
        // Along a file the push stays on the line, so the pin matters when the pawn has something
        // to take.
        if (m == BLACK_PAWN) {
            if (dr == 0 && IsBlockedBlackPawn(node, nMan)) return false;
            if (df == 0 && !CanBlackPawnTake(node, nMan)) return false;
        }
    } else {
        return false;
    }
    return geom::IsClear(node.m_board, nSlider, nMan) && KingBehind(node, nMan, nSlider);
}

// True when a rook or bishop cannot leave its line to nTarget. The first square on either side is
// enough to look at, since closing it shuts the whole ray. The board edge, a White man, or a Black
// man that is guarded and not pinned by this piece closes a side; an empty square leaves it open.
// Other pieces, the queen included, give false.
bool IsWhiteGuardTiedToLine(const TChessboard& node, int nGuard, int nTarget) noexcept {
    const std::uint8_t g = node.m_board[nGuard];
    auto Passes = [&](int x, int y) {
        if (!IsFileRankOnBoard(x, y)) return true;
        const int s = SquareOf(x, y);
        const std::uint8_t c = node.m_board[s];
        if (IsWhiteMan(c)) return true;
        return IsBlackMan(c) && IsAttackedByBlack(node, x, y) && !IsBlackManPinnedBySlider(node, s, nGuard);
    };
    const int gf = FileOf(nGuard), gr = RankOf(nGuard);
    if (g == WHITE_ROOK) {
        if (gr == RankOf(nTarget)) return Passes(gf, gr - 1) && Passes(gf, gr + 1);
        if (gf == FileOf(nTarget)) return Passes(gf - 1, gr) && Passes(gf + 1, gr);
        return false;
    }
    if (g == WHITE_BISHOP) {
        const int dx = Sign(FileOf(nTarget) - gf), dy = Sign(RankOf(nTarget) - gr);
        // These squares lie on the crossing diagonal. For a bishop on c1 aiming at f4, dx and dy
        // are 1: b2 is tested and the other square falls below the board, so a White man on b2 is
        // enough to tie the bishop.
        return Passes(gf - dx, gr + dy) && Passes(gf + dx, gr - dy);
    }
    return false;
}

// Two Black attackers that are neither in guards nor frozen open the square whatever White has
// there. Otherwise one White attacker closes it and is added to watchers. A White man in guards is
// passed over, unless it is tied to this very line, and the White king is left out.
bool IsSquareOpenToBlackPiece(const TChessboard& node, int f, int r, const TSquareList& guards, TSquareList& watchers,
                              const TSquareList64& frozen) noexcept {
    TAttackers black{}, white{};
    const int nBlack = ListBlackAttackersXray(node, f, r, black.data());
    if (nBlack > 1) {
        int nFree = 0;
        for (int i = 0; i < nBlack; ++i) {
            const std::uint8_t s = black[std::size_t(i)] & ATTACKER_SQUARE_MASK;
            if (!guards.Contains(s) && !frozen.Contains(s)) ++nFree;
        }
        // With a bishop and a rook bearing on the square and the rook frozen, nFree is 1, so the
        // White attackers decide.
        if (nFree > 1) return true;
    }
    const int nWhite = ListWhiteAttackersXray(node, f, r, white.data());
    for (int i = 0; i < nWhite; ++i) {
        const std::uint8_t s = white[std::size_t(i)] & ATTACKER_SQUARE_MASK;
        if (node.m_board[s] == WHITE_KING) continue;
        if (!guards.Contains(s) || IsWhiteGuardTiedToLine(node, s, SquareOf(f, r))) {
            watchers.Add(s);
            return false;
        }
    }
    return true;
}

// Distance 2 puts nSq out of the king's reach.
bool StepWhiteKingAwayFrom(TChessboard& node, int nSq) { return StepWhiteKing(node, nSq, 2); }
// Distance 1 merely asks for a square other than nSq; given the king's own square, it makes him
// step to a neighbour.
bool StepWhiteKingOutOfCheck(TChessboard& node, int nSq) { return StepWhiteKing(node, nSq, 1); }

// Looks for a capture after which every legal Black reply is met by a mate from
// PlainMateCheckDeep. The recapture tests are cheap and drop many candidates before any reply is
// made. pMove may be null and is written on success alone.
bool FindWinningWhiteCapture(TChessboard& node, TMove* pMove) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    const int K = node.BlackKingSquare();
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& mv = aMoves[i];
        // En passant lands on an empty square, so the test for a Black man on the target would
        // miss it; a pawn changing file onto an empty square gives it away.
        const bool bEnPassant = node.m_board[mv.m_from] == WHITE_PAWN && FileOf(mv.m_from) != FileOf(mv.m_to) &&
                                node.m_board[mv.m_to] == EMPTY;
        if (mv.IsPass() || (!IsBlackMan(node.m_board[mv.m_to]) && !bEnPassant)) continue;
        TChessboard child = node;
        // The copy brings along node's own parent pointer, so the link to node is set by hand.
        child.m_pParent = &node;
        TMove m = mv;
        if (!MakeWhiteMove(child, m)) continue;
        const int T = mv.m_to;
        std::uint8_t ucEntry = 0;
        // With no check, or a check from the capturing man itself, taking back on T answers the
        // capture, so a target Black can retake is dropped.
        if (!child.IsBlackInCheck() || child.m_cBlackKingCheck == T) {
            if (KingDistance(T, K) == 1 && !IsAttackedByWhite(child, FileOf(T), RankOf(T))) continue;
            if (FindBlackAttackerNoKing(child, FileOf(T), RankOf(T), &ucEntry)) continue;
        } else if (KingDistance(T, K) == 1) {
            // A check from elsewhere is not met by another man taking on T, so the king's own
            // capture is what remains to rule out. He is lifted because a White line through his
            // square covers T as well.
            child.m_board[K] = EMPTY;
            const bool bCovered = IsAttackedByWhiteScan(child, FileOf(T), RankOf(T));
            child.m_board[K] = BLACK_KING;
            if (!bCovered) continue;
        }
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
        bool bMade = false, bWins = true;
        for (std::uint8_t j = 0; j < nReplies && bWins; ++j) {
            TChessboard reply = child;
            reply.m_pParent = &child;
            TMove r = aReplies[j];
            const std::int8_t v = MakeBlackMove(reply, r, 0);
            if (v == MAKE_REFUSED) continue;
            bMade = true;
            bWins = v != MAKE_HOPELESS && PlainMateCheckDeep(reply);
        }
        // With no reply made bWins still has its starting value, so the check is needed to tell
        // mate from stalemate.
        if (bWins && (bMade || child.IsBlackInCheck())) {
            if (pMove) *pMove = mv;
            return true;
        }
    }
    return false;
}

// Asks whether White mates once the man on nFrom stands on nTo; equal squares test the position as
// it is. A shift that gives no valid position, or leaves Black in check, also yields false, and
// the rook tests, which negate the answer, then take the square as safe.
bool DoesWhiteMateAfterBlackShift(TChessboard& node, int nFrom, int nTo) {
    const TChessboard before = node;
    bool bResult = false;
    bool bValid = true;
    if (nFrom != nTo) {
        const std::uint8_t c = node.m_board[nFrom];
        node.m_board[nFrom] = EMPTY;
        node.m_board[nTo] = c;
        // The board was written directly, so the state derived from it has to be rebuilt before
        // any test reads it.
        bValid = node.UpdateFromBoard(true) && !node.IsBlackInCheck();
        if (bValid) node.HeurParams = ComputeHeurParams(node);
    }
    if (bValid) {
        auto AfterBlackPass = [&](auto&& fnTest) {
            if (node.WhiteToMove()) return fnTest(node);
            // Black cannot pass while in check, so no mate is claimed there.
            if (node.IsBlackInCheck()) return false;
            TChessboard pass;
            MakeBlackPassChild(node, pass);
            return fnTest(pass);
        };
        // When the shifted man gives check and White can take it, the plain mate check is used in
        // place of the quick mate in two.
        if (node.m_cWhiteKingCheck == nTo && CanWhiteCaptureOn(node, FileOf(nTo), RankOf(nTo)))
            bResult = AfterBlackPass([](TChessboard& b) { return PlainMateCheck(b); });
        else
            bResult = AfterBlackPass([](TChessboard& b) { return IsQuickMateInTwo(b); });
    }
    node = before;
    return bResult;
}

// Safe means that no usable White attacker wins the rook on nTarget and that its arrival there
// does not let White mate. Pinned attackers and those in guards are not usable; if none is left,
// the mate trial alone decides.
bool IsSquareSafeForBlackRook(TChessboard& node, int nTarget, int nRook, const TSquareList& guards) {
    const int tf = FileOf(nTarget), tr = RankOf(nTarget);
    TAttackers white{}, black{};
    const int nWhite = ListWhiteAttackersNoKingXray(node, tf, tr, white.data());
    int nCheapest = -1, nValue = 1000;
    for (int i = 0; i < nWhite; ++i) {
        const std::uint8_t e = white[std::size_t(i)];
        const std::uint8_t s = e & ATTACKER_SQUARE_MASK;
        if ((e & ATTACKER_PINNED) || guards.Contains(s)) continue;
        if (ValueOf(node.m_board[s]) < nValue) {
            nValue = ValueOf(node.m_board[s]);
            nCheapest = s;
        }
    }
    if (nCheapest >= 0) {
        // A pawn attack normally settles it. The exception is a lone attacker with nTarget next to
        // the Black king, where the count of Black defenders is still consulted.
        if (node.m_board[nCheapest] == WHITE_PAWN && (nWhite > 1 || KingDistance(nTarget, node.BlackKingSquare()) > 1))
            return false;
        // The rook's own entry is no defence of the square it moves to. If nRook is the single
        // attacker listed, the rook would be lost; a second Black man, say a pawn on b6 covering
        // a5, passes the case on to the mate trial.
        const int nBlack = ListBlackAttackersXray(node, tf, tr, black.data());
        if (nBlack == 0 || (nBlack == 1 && (black[0] & ATTACKER_SQUARE_MASK) == nRook)) return false;
    }
    return !DoesWhiteMateAfterBlackShift(node, nRook, nTarget);
}

// The stricter sister of IsSquareSafeForBlackRook for squares further along a line: any pawn
// picked as cheapest attacker refuses the square, and the man that refuses it goes into watchers.
// A refusal by the mate trial adds no watcher.
bool IsLineSquareSafeForBlackRook(TChessboard& node, int nTarget, int nRook, std::uint8_t* pbOneAttacker,
                                  TSquareList& watchers) {
    const int tf = FileOf(nTarget), tr = RankOf(nTarget);
    TAttackers white{}, black{};
    const int nWhite = ListWhiteAttackersNoKingXray(node, tf, tr, white.data());
    const std::uint8_t ucCheapest = PickCheapestWhiteAttacker(node, nWhite, white.data(), nTarget);
    if (ucCheapest != 255) {
        if (node.m_board[ucCheapest] == WHITE_PAWN) {
            watchers.Add(ucCheapest);
            return false;
        }
        // Written only once an attacker other than a pawn is found, so the caller must set a
        // starting value.
        if (pbOneAttacker) *pbOneAttacker = nWhite == 1 ? 1 : 0;
        const int nBlack = ListBlackAttackersXray(node, tf, tr, black.data());
        if (nBlack == 0 || (nBlack == 1 && (black[0] & ATTACKER_SQUARE_MASK) == nRook)) {
            watchers.Add(ucCheapest);
            return false;
        }
    }
    return !DoesWhiteMateAfterBlackShift(node, nRook, nTarget);
}

// Walks the four lines from nFrom, while the rook still stands on nRook and blocks like any Black
// man. One safe square, or a White rook or queen to take, is an escape. The watchers gathered are
// kept if there is no escape and rolled back if there is one.
bool HasBlackRookLineEscape(TChessboard& node, int nFrom, int nRook, TSquareList& watchers) {
    const TSquareList saved = watchers;
    static constexpr int kDirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : kDirs)
        for (int x = FileOf(nFrom) + d[0], y = RankOf(nFrom) + d[1]; IsFileRankOnBoard(x, y); x += d[0], y += d[1]) {
            const int s = SquareOf(x, y);
            const std::uint8_t c = node.m_board[s];
            if (IsBlackMan(c)) break;
            // Empty squares next to the rook are left to the single-step tests of
            // IsBlackRookBoxedIn, but the walk goes on past them. From a7 with the rook on a8, b7
            // is skipped and c7 is judged.
            if (c == EMPTY && KingDistance(s, nRook) <= 1) continue;
            std::uint8_t ucOne = 0;
            if (c == WHITE_ROOK || c == WHITE_QUEEN || IsLineSquareSafeForBlackRook(node, s, nRook, &ucOne, watchers)) {
                watchers = saved;
                return true;
            }
            if (c != EMPTY) break;
        }
    return false;
}

// True when the bishop keeps at most two squares, its own included, given an empty list on entry.
// False comes back when a third is found, and also at once when White, to move, already has a
// quick mate in two; squares may then be partly filled.
bool CollectBlackBishopSquares(TChessboard& node, int nBishop, TSquareList& squares, TSquareList& guards,
                               TSquareList& watchers, const TSquareList& mateByCapture, const TSquareList64& frozen) {
    if (node.WhiteToMove() && IsQuickMateInTwo(node)) return false;
    squares.Add(std::uint8_t(nBishop));
    const int bf = FileOf(nBishop), br = RankOf(nBishop);
    // White's last move is stored in the node it led to: this node if Black is to move, its parent
    // if White is. The parent may be null, which is tested below.
    const TChessboard* pLastMover = node.WhiteToMove() ? node.m_pParent : &node;
    for (const int df : {-1, 1})
        for (const int dr : {-1, 1})
            for (int x = bf + df, y = br + dr; IsFileRankOnBoard(x, y); x += df, y += dr) {
                const int S = SquareOf(x, y);
                const std::uint8_t c = node.m_board[S];
                if (IsBlackMan(c)) break;
                // A refused empty square does not stop the bishop from passing over it, so the
                // walk continues; a refused capture ends the diagonal.
                if (mateByCapture.Contains(std::uint8_t(S)) || !IsSquareOpenToBlackPiece(node, x, y, guards, watchers, frozen)) {
                    if (c != EMPTY) break;
                    continue;
                }
                const TChessboard before = node;
                Lift(node, nBishop);
                Lift(node, S);
                node.PlacePiece(S, BLACK_BISHOP);
                bool bRefuted = false;
                const int nWhiteKing = SquareOf(node.m_cWhiteKingFile, node.m_cWhiteKingRank);
                // If the White king has just stepped to a square that Black attacks with the
                // bishop on S, the refutation trial is skipped and S goes straight to the pawn
                // test below.
                const bool bKingJustMoved = pLastMover && pLastMover->m_lastMove.m_to == nWhiteKing;
                if (!(bKingJustMoved && IsAttackedByBlack(node, FileOf(nWhiteKing), RankOf(nWhiteKing)))) {
                    StepWhiteKingAwayFrom(node, S);
                    if ((node.Heur & SH_DONTLETFIGUREUNBLOCK) &&
                        std::find(std::begin(node.DLFUSquares), std::end(node.DLFUSquares), std::uint8_t(nBishop)) !=
                            std::end(node.DLFUSquares)) {
                        // The flag applied to the bishop's old square, which is now empty, and the
                        // parameters depend on the flags, so both change together.
                        node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
                        node.HeurParams = ComputeHeurParams(node);
                    }
                    // The bishop's departure has uncovered its own king, so the move is illegal
                    // and S is refuted without a trial.
                    if (IsAttackedByWhite(node, node.m_cBlackKingFile, node.m_cBlackKingRank)) {
                        bRefuted = true;
                    } else {
                        const int k = SquareOf(node.m_cWhiteKingFile, node.m_cWhiteKingRank);
                        const std::uint8_t ucAttack = FindBlackAttackersOfSquare(node, FileOf(k), RankOf(k), nullptr, nullptr);
                        // If the king finds no square out of the attack, the check is recorded so
                        // that the trials below see White in check.
                        if (ucAttack != 255 && !StepWhiteKingOutOfCheck(node, k)) node.m_cWhiteKingCheck = ucAttack;
                        // The mate and capture trials ask for White to move.
                        TMove capture{};
                        if (node.WhiteToMove()) {
                            if (IsQuickMateInTwo(node)) {
                                bRefuted = true;
                            } else if (FindWinningWhiteCapture(node, &capture)) {
                                bRefuted = true;
                                // The captured man covered the bishop on its old square but does
                                // not cover S. The White man that takes it joins guards, so later
                                // squares do not count it as a free captor unless it is tied to
                                // their line.
                                if (capture.m_to != S && !PieceAttacksSquare(node, capture.m_to, S) &&
                                    PieceAttacksSquare(before, capture.m_to, nBishop))
                                    guards.Add(capture.m_from);
                            }
                        }
                    }
                    node = before;
                    if (bRefuted) {
                        if (c != EMPTY) break;
                        continue;
                    }
                } else {
                    node = before;
                }
                // A White pawn below S with a heavy piece behind it: does the pawn's removal and the
                // piece's arrival on S mate?
                if (y > 1 && node.m_board[S - 8] == WHITE_PAWN) {
                    // Finds the first man below the pawn. With S on e5 and a pawn on e4, the walk
                    // looks at e3, e2 and e1, and a rook on any of these counts if nothing stands
                    // before it.
                    int nHeavy = -1;
                    for (int q = y - 2; q >= 0; --q)
                        if (node.m_board[SquareOf(x, q)] != EMPTY) {
                            nHeavy = SquareOf(x, q);
                            break;
                        }
                    if (nHeavy >= 0 && (node.m_board[nHeavy] == WHITE_ROOK || node.m_board[nHeavy] == WHITE_QUEEN)) {
                        const std::uint8_t ucHeavy = node.m_board[nHeavy];
                        Lift(node, nBishop);
                        Lift(node, S - 8);
                        Lift(node, nHeavy);
                        Lift(node, S);
                        node.PlacePiece(S, ucHeavy);
                        bool bMates = false;
                        const int k = SquareOf(node.m_cWhiteKingFile, node.m_cWhiteKingRank);
                        // The arranged position must leave neither king attacked, the White king's
                        // attackers being counted without the Black king; otherwise no mate is
                        // claimed.
                        if (!IsAttackedByBlackExceptKing(node, FileOf(k), RankOf(k)) &&
                            !IsAttackedByWhite(node, node.m_cBlackKingFile, node.m_cBlackKingRank)) {
                            if (node.WhiteToMove()) {
                                // AllRepliesMateInTwo needs Black to move, so White's turn is
                                // passed on a copy first.
                                TChessboard pass = node;
                                pass.m_pParent = &node;
                                MakeWhitePass(pass);
                                bMates = AllRepliesMateInTwo(pass);
                            } else {
                                bMates = AllRepliesMateInTwo(node);
                            }
                        }
                        node = before;
                        if (bMates) {
                            if (c != EMPTY) break;
                            continue;
                        }
                    }
                }
                squares.Add(std::uint8_t(S));
                if (squares.m_count > 2) return false;
                if (c != EMPTY) break;
            }
    return true;
}

// True when the rook has no line escape from its own square or from a safe neighbouring one, and
// no neighbouring White man it can take. Its own square and the safe neighbours go into squares,
// at most five in one call.
bool IsBlackRookBoxedIn(TChessboard& node, int nRook, TSquareList& squares, const TSquareList& guards,
                        TSquareList& watchers, const TSquareList64& frozen) {
    squares.Add(std::uint8_t(nRook));
    if (HasBlackRookLineEscape(node, nRook, nRook, watchers)) return false;
    static constexpr int kDirs[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& d : kDirs) {
        const int x = FileOf(nRook) + d[0], y = RankOf(nRook) + d[1];
        if (!IsFileRankOnBoard(x, y)) continue;
        const int s = SquareOf(x, y);
        const std::uint8_t c = node.m_board[s];
        if (IsWhiteMan(c)) {
            if (IsSquareOpenToBlackPiece(node, x, y, guards, watchers, frozen)) return false;
        } else if (c == EMPTY && IsSquareSafeForBlackRook(node, s, nRook, guards)) {
            squares.Add(std::uint8_t(s));
            // The rook has not really moved: the neighbour is just the starting point of the walk,
            // and nRook still names the real square.
            if (HasBlackRookLineEscape(node, s, nRook, watchers)) return false;
        }
    }
    return true;
}

// Searches outward from the rook along files and ranks, queueing each safe square it meets. Every
// square is judged as if the rook came there directly from nRook, and each file and rank is walked
// once, which bounds the search. When it gives up with false, squares keeps what was added so far.
bool IsBlackRookRegionNarrow(TChessboard& node, int nRook, TSquareList& squares, const TSquareList& guards) {
    const int nOwn = IsSquareSafeForBlackRook(node, nRook, nRook, guards) ? 1 : 0;
    std::deque<int> queue{nRook};
    TSquareList64 seen;
    seen.Add(std::uint8_t(nRook));
    std::array<bool, 8> aFileWalked{}, aRankWalked{};
    // These two lists hold file and rank numbers from 0 to 7, not squares.
    TSquareList files, ranks;
    while (!queue.empty()) {
        const int Q = queue.front();
        queue.pop_front();
        for (const bool bVertical : {true, false}) {
            bool& bWalked = bVertical ? aFileWalked[std::size_t(FileOf(Q))] : aRankWalked[std::size_t(RankOf(Q))];
            if (bWalked) continue;
            bWalked = true;
            int nSafe = 0;
            const int aSteps[2][2] = {{bVertical ? 0 : -1, bVertical ? -1 : 0}, {bVertical ? 0 : 1, bVertical ? 1 : 0}};
            for (const auto& d : aSteps)
                for (int x = FileOf(Q) + d[0], y = RankOf(Q) + d[1]; IsFileRankOnBoard(x, y); x += d[0], y += d[1]) {
                    const int s = SquareOf(x, y);
                    const std::uint8_t c = node.m_board[s];
                    if (IsBlackMan(c)) break;
                    if (IsSquareSafeForBlackRook(node, s, nRook, guards)) {
                        ++nSafe;
                        squares.Add(std::uint8_t(s));
                        if (!seen.Contains(std::uint8_t(s))) {
                            seen.Add(std::uint8_t(s));
                            queue.push_back(s);
                        }
                        if (bVertical) files.Add(std::uint8_t(x));
                        else ranks.Add(std::uint8_t(y));
                        // The limit is per line and includes the rook's own square if that is
                        // safe: nOwn 1 and two safe squares make 3, and the region is too wide.
                        // With nOwn 0 it takes three.
                        if (files.m_count >= 2 || ranks.m_count >= 2 || nSafe + nOwn > 2) return false;
                    }
                    // An unsafe empty square does not end the walk, since the rook can pass over
                    // it.
                    if (c != EMPTY) break;
                }
        }
    }
    return true;
}

// Returns 1 if the rook is boxed in, 2 if only the wider region test holds, and 0 if neither does.
// A rook with no neighbour to step to, such as one on a8 with Black men on a7 and b8, gets 1
// without any test.
std::uint8_t ExtendBlackRookSquares(TChessboard& node, int nRook, TSquareList& squares, const TSquareList& guards,
                                    TSquareList& watchers, const TSquareList64& frozen) {
    squares.Add(std::uint8_t(nRook));
    std::uint8_t ucResult = 1;
    static constexpr int kDirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : kDirs) {
        const int x = FileOf(nRook) + d[0], y = RankOf(nRook) + d[1];
        if (!IsFileRankOnBoard(x, y) || IsBlackMan(node.m_board[SquareOf(x, y)])) continue;
        if (!IsBlackRookBoxedIn(node, nRook, squares, guards, watchers, frozen)) {
            if (!IsBlackRookRegionNarrow(node, nRook, squares, guards)) return 0;
            ucResult = 2;
        }
    }
    return ucResult;
}

}  // namespace tarnwick
