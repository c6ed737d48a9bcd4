/*
 * Decides whether White can win by walking his king up to the Black king, and searches short
 * forced lines that lead there. FindWhiteKingMarchLine plays a White candidate and Black's single
 * answer, asks CanWhiteKingMarchToBlackKing about the result and, failing that, goes a level
 * deeper while depth remains. The shape test takes its conditions in turn and stops at the first
 * that fails, leaning on the mobility and mate tests above it. The parity of m_nMoves tells the
 * side to move, odd for White, so a copy with a changed count must keep the parity it means.
 */
#include "engine/heuristics/positions/white_king_march.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "engine/patterns/hemmed_in.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "engine/patterns/man_route.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "core/safe_moves.h"
#include "engine/heuristics/positions/black_to_move_copy.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/search/node/man_route_search.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/node_mobility.h"
#include "engine/search/node/node_threat.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

bool IsFreeOfShortWhiteMate(TChessboard& c) {
    if (c.m_nMoves <= 1) return !IsWhiteMateInOne(c);
    if (c.m_nMoves <= 3) return !IsMateInTwo(c);
    if (c.m_nMoves <= 5) return !IsMateInThree(c);
    // Five plies hold three White moves and two replies: with 9 left, the copy is asked at 5. The
    // cut is to an odd number, so White stays on move, and c keeps its own count.
    TChessboard capped = c;
    capped.m_nMoves = 5;
    return !IsMateInThree(capped);
}

namespace {

[[nodiscard]] bool NoMateLeft(TChessboard& c) { return IsFreeOfShortWhiteMate(c); }

// Exactly one made Black reply passes fnQualifies(child, reply), written to out; a hopeless reply
// fails at once. The reply is given as listed, not as the make-move left it.
template <class F>
bool FindOnlyQualifyingReply(TChessboard& node, TMove& out, F&& fnQualifies) {
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    TChessboard child;
    int nFound = 0;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aReplies[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        if (!fnQualifies(child, aReplies[i])) continue;
        // A second hit settles the answer, so the remaining replies are not made. out still holds
        // the first hit then, and means something only when the result is true.
        if (++nFound > 1) return false;
        out = aReplies[i];
    }
    return nFound == 1;
}

}  // namespace

// One step along each diagonal is enough. A Black man on the neighbouring square shuts the whole
// diagonal; otherwise a longer move runs along the same line as this step, so a pin allows both or
// neither.
bool CanBlackBishopMove(const TChessboard& node, int f, int r) noexcept {
    const int s = SquareOf(f, r);
    for (const int df : {-1, 1})
        for (const int dr : {-1, 1}) {
            const int g = f + df, h = r + dr;
            if (g < 0 || g > 7 || h < 0 || h > 7 || IsBlackMan(node.m_board[SquareOf(g, h)])) continue;
            if (!BreaksBlackPin(node, s, SquareOf(g, h))) return true;
        }
    return false;
}

bool BlackManHasLegalMove(const TChessboard& node, int f, int r) {
    const int s = SquareOf(f, r);
    const std::uint8_t c = node.m_board[s];
    if (!IsBlackMan(c)) return false;
    // The mark bit is taken off so that a marked man is handled as its kind.
    switch (c & ~FIG_MARKED) {
    case BLACK_KING: {
        TChessboard b = node;
        return BlackKingHasFlightSquare(b, f, r);
    }
    case BLACK_PAWN: {
        if (r == 0) return false;
        // The double step needs no test of its own: it requires this same square to be empty and
        // stays on the same file, so whenever it is possible the single step is too. Rank 0 was
        // turned away above, as s - 8 would fall off the board.
        if (node.m_board[s - 8] == EMPTY && !BreaksBlackPin(node, s, s - 8)) return true;
        for (const int df : {-1, 1}) {
            const int g = f + df;
            if (g < 0 || g > 7) continue;
            const int t = SquareOf(g, r - 1);
            if (IsWhiteMan(node.m_board[t]) && !BreaksBlackPin(node, s, t)) return true;
            // En passant beside a pawn that has just made its double step.
            const TMove& last = node.m_lastMove;
            // Example: a Black pawn on e4 (square 28) after White's d2-d4 (11 to 27). With g = 3
            // the White pawn is found on d4, and t is d3 (19), which must be empty.
            if (r == 3 && node.m_board[SquareOf(g, 3)] == WHITE_PAWN && last.m_to == SquareOf(g, 3) && last.m_from == SquareOf(g, 1) &&
                node.m_board[t] == EMPTY) {
                TChessboard b = node;
                // Both pawns leave the fourth rank at once, which can open it towards the Black
                // king. A pin test on the capturing pawn alone would not cover that, hence a
                // legality test of its own.
                if (!IsBlackEnPassantIllegal(b, s, t)) return true;
            }
        }
        return false;
    }
    case BLACK_ROOK:
        return CanBlackRookMove(node, f, r);
    case BLACK_BISHOP:
        return CanBlackBishopMove(node, f, r);
    case BLACK_QUEEN:
        return CanBlackRookMove(node, f, r) || CanBlackBishopMove(node, f, r);
    case BLACK_KNIGHT:
        return CanBlackKnightMove(node, f, r);
    default:
        return false;
    }
}

bool IsPromotionSquareGuardedOnce(TChessboard& node, int f, int r) {
    if (r != 7) return false;
    const int s = SquareOf(f, r);
    if (node.m_board[s] != EMPTY || node.m_board[s - 8] != WHITE_PAWN) return false;
    // With the pawn lifted, a rook or queen below it on the file reaches the promotion square as
    // well: a White one makes the test fail, a Black one is counted among the attackers.
    const TTemporaryPieceRemoval lifted(node, s - 8);
    std::uint8_t e = 0;
    if (FindWhiteAttackerNoKing(node, f, r, &e)) return false;
    std::uint8_t aList[kAttackerListCapacity];
    return ListBlackAttackersXray(node, f, r, aList) == 1;
}

bool BlackManHasMoveAvoidingMateInOne(TChessboard& node, int nSq) {
    auto avoids = [](TChessboard& pos, int s) {
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t n = GenerateBlackManMoves(pos, s, aMoves);
        TChessboard child;
        for (std::uint8_t i = 0; i < n; ++i) {
            CopyChild(child, pos);
            TMove m = aMoves[i];
            const std::int8_t v = MakeBlackMove(child, m, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS || !IsWhiteMateInOne(child)) return true;
        }
        return false;
    };
    // An even ply count means Black is already on move, so the man is tried in the node as it
    // stands.
    if ((node.m_nMoves & 1) == 0) return avoids(node, nSq);
    if (!node.IsWhiteInCheck()) {
        TChessboard pass;
        CopyChild(pass, node);
        (void)MakeWhitePass(pass);
        return avoids(pass, nSq);
    }
    // A side in check cannot pass, so the evasions stand in for the pass: the man needs a saving
    // move after each one that can be made. When none can be made the answer is true.
    TMove aEvasions[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckEvasions(node, aEvasions);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aEvasions[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        if (m.m_to == nSq || !avoids(child, nSq)) return false;
    }
    return true;
}

int CountFreeBlackPieces(TChessboard& node) {
    TBlackToMove side(node);
    TChessboard& b = side.m_node;
    // ThreadState is read only when the node has search data. Without it, or with the heuristic
    // off, nListed is 0 and no man is left out.
    const bool bGuarded = (node.Heur & SH_DONTLETFIGUREUNBLOCK) != 0 && node.m_pSearchData;
    const int nListed = bGuarded ? ThreadState(node).m_DLFU.m_ucCount : 0;
    int nFree = 0;
    TMove aMoves[kMaxMovesPerNode];
    TChessboard child;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsBlackMan(c) || c == BLACK_KING || (c & ~FIG_MARKED) == BLACK_PAWN) continue;
        bool bListed = false;
        for (int i = 0; i < nListed && i < 8; ++i) bListed |= node.DLFUSquares[i] == s;
        if (bListed) continue;
        // The man that was giving check when White passed counts as free without its moves being
        // tried.
        if (s == side.m_nChecker) {
            ++nFree;
            continue;
        }
        const std::uint8_t n = GenerateBlackManMoves(b, s, aMoves);
        for (std::uint8_t i = 0; i < n; ++i) {
            CopyChild(child, b);
            TMove m = aMoves[i];
            const std::int8_t v = MakeBlackMove(child, m, 0);
            if (v == MAKE_REFUSED) continue;
            // One good move is enough, and the break keeps a piece from being counted once per
            // move. A hopeless result counts as good before the mate and en prise tests are asked.
            if (v == MAKE_HOPELESS || (!IsWhiteMateInOne(child) && !IsQuietMoveEnPrise(child))) {
                ++nFree;
                break;
            }
        }
    }
    return nFree;
}

bool CanWhiteKingMarchToBlackKing(TChessboard& node, bool bRequireDLFU) {
    // 1. A Black rook or queen; the guard list when asked for.
    if (node.m_nBlackRooks + node.m_nBlackQueens == 0) return false;
    // Without bRequireDLFU the heuristic may be off, and condition 3 is then passed over.
    const bool bGuarded = (node.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
    if (bRequireDLFU && !bGuarded) return false;
    // 2. Kings apart, a flight for the Black king, a safe White check.
    const int K = node.BlackKingSquare(), W = node.WhiteKingSquare();
    if (KingDistance(K, W) <= 3) return false;
    if (!BlackKingHasFlightSquare(node, FileOf(K), RankOf(K)) || !HasSafeWhiteCheck(node)) return false;
    // 3. A guarded Black man that can still move.
    if (bGuarded && node.m_pSearchData) {
        const int nListed = ThreadState(node).m_DLFU.m_ucCount;
        bool bMobile = false;
        for (int i = 0; i < nListed && i < 8 && !bMobile; ++i) {
            const int s = node.DLFUSquares[i];
            if (s < 64 && IsBlackMan(node.m_board[s]) && BlackManHasLegalMove(node, FileOf(s), RankOf(s))) bMobile = true;
        }
        // An empty guard list ends the test here too, as bMobile was never set.
        if (!bMobile) return false;
    }
    // 4. At most two free White officers, at most one free Black piece.
    int f = CountBlockedInWhitePieces(node);
    if (f == 0) f = IsWhitePieceBlockingSupportedBlackPawn(node) ? 1 : 0;
    // Example: four officers with two hemmed in leave two free, which passes; four with one hemmed
    // in leave three, which fails.
    const int nFreeOfficers = WhiteOfficers(node) - f;
    if (nFreeOfficers < 0 || nFreeOfficers > 2 || CountFreeBlackPieces(node) >= 2) return false;
    // 5.-6. A walk of the White king to the Black king over squares Black does not hold.
    std::uint8_t aMap[64];
    for (int s = 0; s < 64; ++s) {
        // The two kings' squares are the ends of the route and stay open whatever attacks them.
        // Elsewhere a White man closes a square, while a Black man not covered by another leaves
        // it open, so the march may capture. The Black king's own attacks are left out, since they
        // would shut the squares beside him and no route could arrive.
        bool bOpen = s == W || s == K;
        if (!bOpen && !IsWhiteMan(node.m_board[s]))
            bOpen = !IsAttackedByBlackExceptKing(node, FileOf(s), RankOf(s)) || IsPromotionSquareGuardedOnce(node, FileOf(s), RankOf(s));
        aMap[s] = bOpen ? 1 : ROUTE_CLOSED;
    }
    std::uint8_t aPath[kRoutePathCapacity];
    const std::uint8_t nLength = FindPieceRouteInSearch(node, FileOf(W), RankOf(W), FileOf(K), RankOf(K), aMap, aPath);
    if (nLength == ROUTE_NONE || nLength < 2) return false;
    // 7. Black has no check to interrupt the march.
    {
        // One ply less hands the move to Black on the copy: 9 left for White becomes 8 for Black.
        TChessboard black = node;
        black.m_nMoves = std::uint16_t(black.m_nMoves - 1);
        if (BlackHasCheckingMove(black)) return false;
    }
    // 8. No Black pawn next to the king has a move that avoids a mate in one.
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int g = FileOf(K) + df, h = RankOf(K) + dr;
            if ((df == 0 && dr == 0) || g < 0 || g > 7 || h < 0 || h > 7) continue;
            const int s = SquareOf(g, h);
            if ((node.m_board[s] & ~FIG_MARKED) == BLACK_PAWN && BlackManHasMoveAvoidingMateInOne(node, s)) return false;
        }
    return true;
}

bool FindOnlyBlackReply(TChessboard& node, TMove& out) {
    {
        // The king is lifted so that he does not shield squares behind him on a line of check. The
        // block ends the removal before the replies are generated, which need him on the board.
        const TTemporaryPieceRemoval lifted(node, node.BlackKingSquare());
        if (CountBlackKingFlightSquares(node) > 1) return false;
    }
    const bool bInCheck = node.IsBlackInCheck();
    const int K = node.BlackKingSquare();
    return FindOnlyQualifyingReply(node, out, [&](TChessboard& child, const TMove& reply) {
        // Out of check, any reply that can be made qualifies, so true then means a single playable
        // reply. In check, taking the checker or moving the king qualifies as it is; another
        // reply, such as an interposition, must also leave White no mate in one.
        return !bInCheck || reply.m_to == node.m_cBlackKingCheck || reply.m_from == K || !IsWhiteMateInOne(child);
    });
}

// Unlike FindOnlyBlackReply, this puts king moves and captures of the checker to the mate tests as
// well. The mate in one is asked first, so the longer test runs only on children that survive it.
bool FindOnlyBlackDefence(TChessboard& node, TMove& out) {
    return FindOnlyQualifyingReply(
        node, out, [](TChessboard& child, const TMove&) { return !IsWhiteMateInOne(child) && NoMateLeft(child); });
}

int CollectWhiteMarchMoves(TChessboard& node, TMove* pOut) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    // Taken once, before any move: the comparison further down uses the material as it stood in
    // the node, so a capture does not tip it.
    const int W = WhiteMaterial(node), B = BlackMaterial(node);
    int nOut = 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        // Read from the node, because in the child the capturer already stands there. An en
        // passant capture lands on an empty square and so is treated as a quiet move.
        const std::uint8_t ucTaken = node.m_board[aMoves[i].m_to];
        bool bKeep = child.IsBlackInCheck() || HasBlackExactlyOneLegalMove(child);
        if (!bKeep) {
            if (ucTaken != EMPTY && node.m_nWhiteQueens + node.m_nWhiteRooks > 0 && BlackOfficers(node) <= 4) {
                // A capture: a mate in one is wanted when it took a small man off a Black queen
                // White could take, or when the capturer can be taken back; else a mate in two.
                bool bQueenCapturable = false;
                for (int s = 0; s < 64 && !bQueenCapturable; ++s) {
                    if (node.m_board[s] != BLACK_QUEEN) continue;
                    std::uint8_t e = 0;
                    // The king can take the queen only from the next square and only when no Black
                    // man covers her; the same reasoning gives the Black king's recapture below.
                    const bool bByKing = KingDistance(s, node.WhiteKingSquare()) == 1 && !IsAttackedByBlack(node, FileOf(s), RankOf(s));
                    bQueenCapturable = bByKing || FindWhiteAttackerNoKing(node, FileOf(s), RankOf(s), &e);
                }
                const int t = aMoves[i].m_to;
                std::uint8_t e = 0;
                const bool bRetaken =
                    (KingDistance(t, child.BlackKingSquare()) == 1 && !IsAttackedByWhite(child, FileOf(t), RankOf(t))) ||
                    FindBlackAttackerNoKing(child, FileOf(t), RankOf(t), &e);
                const int nKind = ucTaken & FIG_KIND_MASK;
                const bool bSmall = nKind == FIG_PAWN || nKind == FIG_BISHOP || (ucTaken & ~FIG_MARKED) == BLACK_KNIGHT;
                bKeep = ((bSmall && bQueenCapturable) || bRetaken) ? ThreatensMateInOne(child) : ThreatensMateInTwo(child);
            } else {
                bKeep = ThreatensMateInOne(child);
            }
        }
        if (!bKeep && node.m_nMoves > 2 && B < W) {
            int g = 0;
            {
                const TTemporaryPieceRemoval lifted(child, child.BlackKingSquare());
                g = CountBlackKingFlightSquares(child);
            }
            // A captured piece counts; a captured pawn would count when its promotion could be
            // stopped, which this test does not ask.
            const int c = (ucTaken != EMPTY && (ucTaken & ~FIG_MARKED) != BLACK_PAWN) ? 1 : 0;
            bKeep = g <= c && FindThreatenedWhiteHeavyPiece(child) == 255 && BlackHasLegalMove(child) == (g != 0);
        }
        if (bKeep) pOut[nOut++] = aMoves[i];
    }
    return nOut;
}

bool FindWhiteKingMarchLine(TChessboard& node, int nDepth) {
    if (node.m_nMoves <= 3) return false;
    TMove aMoves[kMaxMovesPerNode];
    // The depth picks both halves of a step: at 2 and more, the wide candidate list with
    // FindOnlyBlackDefence; below that, checks with FindOnlyBlackReply. Called with depth 2 and 9
    // plies left, it tries candidates at 9, then checks at 7 and at 5, and asks for the shape at
    // 7, 5 and 3.
    const int n = nDepth > 1 ? CollectWhiteMarchMoves(node, aMoves) : GenerateWhiteCheckingMoves(node, aMoves);
    TChessboard child, grandchild;
    for (int i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        TMove reply{};
        if (!(nDepth < 2 ? FindOnlyBlackReply(child, reply) : FindOnlyBlackDefence(child, reply))) continue;
        CopyChild(grandchild, child);
        if (MakeBlackMove(grandchild, reply, 0) != MAKE_DONE) continue;
        // The shape is asked for before going deeper, so the shorter line wins out. Each level
        // costs two plies and one unit of depth, which bounds the recursion.
        if (CanWhiteKingMarchToBlackKing(grandchild, true) || (nDepth > 0 && FindWhiteKingMarchLine(grandchild, nDepth - 1))) return true;
    }
    return false;
}

}  // namespace tarnwick
