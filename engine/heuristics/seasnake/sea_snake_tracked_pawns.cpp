/*
 * Chooses, rates and orders moves of White pawns while a Black piece shuttles between two squares.
 * The tracked pawns come from the stop pawns in the thread's search data; the push generator takes
 * such a list and runs each push that passes its earlier tests through the pendulum test, which
 * plays it and looks for checks by the shuttling piece. Captures are rated and sorted separately,
 * from pawn structure. A node without search data has no thread lists, so the filters based on
 * them drop out. The pendulum test also raises a flag in the thread's data, which nothing here
 * lowers.
 */
#include "engine/heuristics/seasnake/sea_snake_tracked_pawns.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Off the board this gives 0xFF, which matches no pawn code, so callers can look at neighbouring
// files without a bounds test of their own.
[[nodiscard]] std::uint8_t At(const TChessboard& node, int f, int r) noexcept {
    return IsFileRankOnBoard(f, r) ? node.m_board[SquareOf(f, r)] : std::uint8_t(0xFF);
}

// A Black pawn on (f, r) that can take on T: it stands there and its pin (if any) allows the
// retaking diagonal.
[[nodiscard]] bool CanRetake(const TChessboard& node, int f, int r, int nTarget) noexcept {
    if (!IsFileRankOnBoard(f, r) || node.m_board[SquareOf(f, r)] != BLACK_PAWN) return false;
    return !BreaksBlackPin(node, SquareOf(f, r), nTarget);
}

// Ranks 1 to 6 are the ones a pawn can stand on. nSkip leaves out one square, so a caller can ask
// whether a second pawn shares the file with a known one; -1 leaves out none.
[[nodiscard]] bool HasBlackPawnOnFile(const TChessboard& node, int f, int nSkip = -1) noexcept {
    if (f < 0 || f > 7) return false;
    for (int r = 1; r <= 6; ++r)
        if (SquareOf(f, r) != nSkip && node.m_board[SquareOf(f, r)] == BLACK_PAWN) return true;
    return false;
}

// The king counts as open road because it can step aside, so it blocks a pawn only for the moment.
[[nodiscard]] bool IsEmptyOrWhiteKing(std::uint8_t c) noexcept { return c == EMPTY || c == WHITE_KING; }

// Null means the node carries no search data; every use of the result has to test for that first.
[[nodiscard]] const TSearchStatePlain* StateOf(const TChessboard& node) noexcept {
    return node.m_pSearchData ? &ThreadState(node) : nullptr;
}

}  // namespace

void AddPawnToCaptureList(const TChessboard& node, TSquareList& list, int nFile, int nRank) {
    const TSearchStatePlain* pTd = StateOf(node);
    const std::uint8_t ucSq = std::uint8_t(SquareOf(nFile, nRank));
    // 1. A guard stays where it is.
    if (pTd && pTd->m_SeaSnakeGuards.Contains(ucSq)) return;
    // 2. A Black pawn blocks the file.
    for (int r = nRank + 1; r <= 6; ++r) {
        // The first man other than the White king decides: a Black pawn rejects, while any other
        // man ends the scan, even with a Black pawn behind it.
        const std::uint8_t c = node.m_board[SquareOf(nFile, r)];
        if (IsEmptyOrWhiteKing(c)) continue;
        if (c == BLACK_PAWN) return;
        break;
    }
    // 3. The mirror file of Black's last move: a Black pawn there with an open road down and no
    // White pawn beside its road keeps this pawn back.
    const int nLastFile = node.m_lastMove.m_to & 7;
    // The mirror lies as far from the pawn's file as the last move's file, on the other side: for
    // a pawn on the e-file (4) and a last move to the d-file (3), 2 * 4 - 3 gives 5, the f-file.
    const int m = 2 * nFile - nLastFile;
    if (m >= 0 && m < 8 && nRank <= 4) {
        for (int r = nRank + 2; r <= 6; ++r) {
            const std::uint8_t c = node.m_board[SquareOf(m, r)];
            if (IsEmptyOrWhiteKing(c)) continue;
            if (c == BLACK_PAWN) {
                const int d = r;
                int k = d - 1;
                while (k >= 0 && IsEmptyOrWhiteKing(node.m_board[SquareOf(m, k)])) --k;
                // The walk fell off the first rank, so nothing but perhaps the White king stands
                // between the Black pawn and promotion.
                if (k < 0) {
                    bool bStopper = false;
                    // A White pawn on rank rr covers rank rr + 1 of the road, so it helps only up
                    // to d - 2: against a Black pawn on the fifth rank (d = 4), pawns on the
                    // second and third ranks count. The pawn being judged is left out, since its
                    // own capture would take it off its file.
                    for (const int nf : {m - 1, m + 1})
                        for (int rr = 1; rr <= d - 2 && !bStopper; ++rr)
                            if (nf >= 0 && nf < 8 && SquareOf(nf, rr) != ucSq && node.m_board[SquareOf(nf, rr)] == WHITE_PAWN)
                                bStopper = true;
                    if (!bStopper) return;
                }
            }
            break;
        }
    }
    (void)list.Add(ucSq);
}

// The square beside the target on the pawn's own file splits the cases. Without a Black pawn
// there, the answer depends on who can retake; with one there, on which White pawns can still
// catch that pawn on its way down.
std::int8_t RateTrackedPawnCapture(const TChessboard& node, int pf, int pr, int tf, int tr) noexcept {
    const int nTarget = SquareOf(tf, tr);
    const bool bNoPawns = node.m_nBlackPawns == 0;
    const bool bLeft = CanRetake(node, tf - 1, tr + 1, nTarget);
    const bool bRight = CanRetake(node, tf + 1, tr + 1, nTarget);
    if (At(node, pf, tr) != BLACK_PAWN) {
        // Retakers would have to stand on rank tr + 1, and no pawn can stand on the eighth rank.
        if (tr >= 6 || bNoPawns) return 1;
        if (!bLeft && !bRight) return 1;
        const TSearchStatePlain* pTd = StateOf(node);
        // The entombed pawn is looked up by its place alone, so it rejects the capture even when
        // its pin would forbid the retake.
        for (const int df : {-1, 1})
            if (At(node, tf + df, tr + 1) == BLACK_PAWN && pTd &&
                pTd->m_SeaSnakeEntombedPawns.Contains(std::uint8_t(SquareOf(tf + df, tr + 1))))
                return 0;
        // A second White pawn behind on the same file is asked about before the doubled Black
        // pawns below, so with both present the capture is rated as forcing.
        for (int r = 0; r < pr; ++r)
            if (node.m_board[SquareOf(pf, r)] == WHITE_PAWN) return -1;
        for (const int df : {-1, 1})
            if (At(node, tf + df, tr + 1) == BLACK_PAWN && HasBlackPawnOnFile(node, tf + df, SquareOf(tf + df, tr + 1)))
                return 0;
        return -1;
    }
    // The capturing pawn is blocked: who else can take onto its file below it.
    int e = -1;
    // When the capture can be retaken, e keeps the target's file, and the first lone White guard
    // found on that file is passed over below.
    if (tr < 6 && !bNoPawns && (bLeft || bRight)) e = tf;
    bool bPassed = false;
    // For a pawn on e4 capturing on the fifth rank, k starts at 3: pawns on d3 and f3 guard e4,
    // then those on d2 and f2 guard e3. Two guards of one square, or one that is not passed over,
    // make the capture forcing. So does a White pawn lower on the file; k < pr keeps the capturing
    // pawn from counting as that one.
    for (int k = tr - 1; k >= 1; --k) {
        if (k < pr && node.m_board[SquareOf(pf, k)] == WHITE_PAWN) return -1;
        int nCapturers = 0, nCapturerFile = -1;
        for (const int df : {-1, 1})
            if (At(node, pf + df, k - 1) == WHITE_PAWN) {
                ++nCapturers;
                nCapturerFile = pf + df;
            }
        if (nCapturers >= 2) return -1;
        if (nCapturers == 1) {
            if (e >= 0 && nCapturerFile == e && !bPassed) {
                bPassed = true;
                continue;
            }
            return -1;
        }
    }
    return 0;
}

bool EvaluatePawnCaptureForPendulum(TChessboard& node, int pf, int pr, int tf, int tr, int nPiece, bool& bFlag,
                                    const std::array<std::int8_t, 64>* pIsland, int nP1) {
    bFlag = false;
    const int nTarget = SquareOf(tf, tr);
    // With no piece square, or with the move taking the shuttling piece itself, there is no check
    // to fear and the move is not rejected.
    if (nPiece > 63 || nTarget == nPiece) return false;
    TChessboard child;
    CopyChild(child, node);
    TMove move{std::uint8_t(SquareOf(pf, pr)), std::uint8_t(nTarget), std::uint8_t(tr == 7 ? FIG_QUEEN : 0), 0};
    if (!MakeWhiteMove(child, move)) return false;
    const std::uint8_t ucPiece = child.m_board[nPiece];
    const int nKing = child.WhiteKingSquare();
    // A bishop keeps its square colour: from c8 (2 + 7, odd) it can never check a king on e1 (4 +
    // 0, even), so its moves need not be tried.
    if (ucPiece == BLACK_BISHOP && ((FileOf(nPiece) + RankOf(nPiece)) & 1) != ((FileOf(nKing) + RankOf(nKing)) & 1))
        return false;
    if (!IsBlackMan(ucPiece)) return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackManMoves(child, nPiece, aMoves);
    TSquareList checks;
    TChessboard grand;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(grand, child);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(grand, m, 0);
        // A hopeless verdict ends the listing, but the checks gathered before it are still
        // weighed.
        if (v == MAKE_HOPELESS) break;
        if (v == MAKE_REFUSED) continue;
        if (grand.IsWhiteInCheck()) (void)checks.Add(aMoves[i].m_to);
    }
    TSearchStatePlain* pTd = node.m_pSearchData ? &ThreadState(node) : nullptr;
    for (const std::uint8_t c : checks) {
        if (c == nP1) continue;
        // A check is discounted only when the island map marks its square and the king is at most
        // one step away; without a map this test drops out.
        if (pIsland && (*pIsland)[c] != 0 && KingDistance(c, nKing) < 2) continue;
        bFlag = true;
        if (pTd) pTd->m_bSeaSnakePendulumCheck = 1;
        // These are the squares the pawn covered before it moved: a push from e4 gives up d5 and
        // f5, so a check landing there is one the move itself allowed. Other useful checks only
        // leave bFlag set.
        if (Abs(FileOf(c) - pf) == 1 && RankOf(c) == pr + 1) return true;
    }
    return false;
}

void ScoreAndSortPawnCaptures(TChessboard& node, TMove* pMoves, int nCount) {
    TChessboard child;
    for (int i = 0; i < nCount; ++i) {
        TMove& mv = pMoves[i];
        CopyChild(child, node);
        TMove m = mv;
        if (!MakeWhiteMove(child, m)) {
            // 127 is the largest signed byte, so refused moves sort behind all the others.
            mv.m_score = 127;
            continue;
        }
        const int ff = mv.m_from & 63, tf = FileOf(mv.m_to), tr = RankOf(mv.m_to);
        if (node.m_board[ff] != WHITE_PAWN || FileOf(ff) == tf) {
            mv.m_score = 0;
            continue;
        }
        bool bExposed = false;
        // This reads the node before the capture, so pins are those of the present position; a
        // capture on the seventh rank or higher has no Black pawn above it to retake.
        if (tr < 6 && node.m_nBlackPawns > 0)
            bExposed = CanRetake(node, tf - 1, tr + 1, mv.m_to) || CanRetake(node, tf + 1, tr + 1, mv.m_to);
        int nScore = bExposed ? 0 : -10;
        // The mirror file lies on the far side of the start file: e takes d gives 2 * 4 - 3 = 5,
        // the f-file. When neither the start file nor the mirror holds a Black pawn, the score
        // drops by 5, and a mirror off the board counts as free.
        const int nMirror = 2 * FileOf(ff) - tf;
        if (!HasBlackPawnOnFile(node, FileOf(ff)) && (nMirror < 0 || nMirror > 7 || !HasBlackPawnOnFile(node, nMirror)))
            nScore = bExposed ? -5 : -15;
        // The field is unsigned, so -15 is stored as 241; the sort casts it back to signed,
        // without which the best captures would come last. The order is -15, -10, -5, 0, and equal
        // scores keep their order.
        mv.m_score = std::uint8_t(std::int8_t(nScore));
    }
    std::stable_sort(pMoves, pMoves + nCount,
                     [](const TMove& a, const TMove& b) { return std::int8_t(a.m_score) < std::int8_t(b.m_score); });
}

int GenerateTrackedPawnPushes(TChessboard& node, const TSquareList& pawns, int nPiece, TMove* pMoves,
                              const std::array<std::int8_t, 64>* pIsland, int nP1) {
    const TSearchStatePlain* pTd = StateOf(node);
    const int nBlackKing = node.BlackKingSquare();
    int n = 0;
    for (const std::uint8_t b : pawns) {
        const int f = FileOf(b), r = RankOf(b);
        if (node.m_board[b] != WHITE_PAWN || r >= 7) continue;
        // 1. A capture square beside the Black king that White does not hold twice.
        bool bSkip = false;
        // The pawn covers both of these squares from where it stands and gives that up by moving,
        // so two holders are needed for one to remain. A failure here drops the double step as
        // well.
        for (const int df : {-1, 1}) {
            if (!IsFileRankOnBoard(f + df, r + 1)) continue;
            const int c = SquareOf(f + df, r + 1);
            std::uint8_t aList[kAttackerListCapacity];
            if (KingDistance(c, nBlackKing) == 1 && ListWhiteAttackers(node, f + df, r + 1, aList) < 2) bSkip = true;
        }
        if (bSkip) continue;
        // 2. The single push.
        const int nPush = b + 8;
        if (node.m_board[nPush] == EMPTY) {
            bool bOk = true;
            if (r < 5) {
                for (const int df : {-1, 1}) {
                    // A Black pawn here could take the pushed pawn. The push then stands only if a
                    // White pawn covers the landing square, another stands on that Black pawn's
                    // file no higher than the landing rank, and every attacker listed is in the
                    // thread's piece list.
                    if (At(node, f + df, r + 2) != BLACK_PAWN) continue;
                    bool bCovered = IsSquareAttackedByWhitePawn(node, f, r + 1);
                    bool bBeside = false;
                    for (int rr = 1; rr <= r + 1 && !bBeside; ++rr) bBeside = At(node, f + df, rr) == WHITE_PAWN;
                    bool bQuiet = true;
                    std::uint8_t aList[kAttackerListCapacity];
                    const std::uint8_t nA = ListBlackAttackersNoKing(node, f, r + 1, aList);
                    for (std::uint8_t k = 0; k < nA && bQuiet; ++k)
                        if (!(pTd && pTd->m_SeaSnakePieceList.Contains(aList[k] & ATTACKER_SQUARE_MASK))) bQuiet = false;
                    if (!(bCovered && bBeside && bQuiet)) bOk = false;
                }
            }
            if (bOk && BreaksWhitePin(node, b, nPush)) bOk = false;
            if (bOk && pTd && pTd->m_SeaSnakePushMates.Contains(std::uint8_t(nPush))) bOk = false;
            bool bFlag = false;
            // This test plays the push and every reply of the shuttling piece, so it comes after
            // the cheap board tests. It also sets bFlag, which decides the ordering below.
            if (bOk && EvaluatePawnCaptureForPendulum(node, f, r, f, r + 1, nPiece, bFlag, pIsland, nP1)) bOk = false;
            if (bOk && pTd && pTd->m_SeaSnakeStopPawns.Contains(b)) {
                // A stop pawn keeps its post while a free Black piece covers the square ahead.
                node.m_board[b] = EMPTY;
                std::uint8_t aList[kAttackerListCapacity];
                const std::uint8_t nA = ListBlackAttackersNoKing(node, f, r + 1, aList);
                // The pawn was lifted so that a Black line piece behind it on the file shows up as
                // covering the square ahead; it must be back before anything else reads the node.
                node.m_board[b] = WHITE_PAWN;
                for (std::uint8_t k = 0; k < nA && bOk; ++k) {
                    const int a = aList[k] & ATTACKER_SQUARE_MASK;
                    // A free piece is one that is neither a pawn nor in the thread's piece list.
                    if (node.m_board[a] != BLACK_PAWN && !pTd->m_SeaSnakePieceList.Contains(std::uint8_t(a))) bOk = false;
                }
            }
            if (bOk) {
                // The swap below moves one entry: for a promotion the queen move goes to the front
                // and the other three stay. The last push to qualify ends up first.
                const int nFirst = n;
                if (r == 6) {
                    for (const std::uint8_t k : {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT})
                        pMoves[n++] = TMove{b, std::uint8_t(nPush), k, 0};
                } else {
                    pMoves[n++] = TMove{b, std::uint8_t(nPush), 0, 0};
                }
                // Pushes that leave the shuttling piece no useful check lead.
                if (nFirst > 0 && !bFlag) std::swap(pMoves[0], pMoves[nFirst]);
            }
        }
        // 3. The double step.
        if (r == 1 && node.m_board[b + 8] == EMPTY && node.m_board[b + 16] == EMPTY) {
            const int nTo = b + 16;
            bool bOk = !(pTd && pTd->m_SeaSnakePushMates.Contains(std::uint8_t(nTo)));
            // For e2-e4, Black pawns on d4 or f4 could take en passant and those on d5 or f5 could
            // take on e4; any of them rules the double step out.
            for (const int df : {-1, 1})
                if (At(node, f + df, 3) == BLACK_PAWN || At(node, f + df, 4) == BLACK_PAWN) bOk = false;
            bool bFlag = false;
            // The double step is judged apart from the single push, so it can be listed when that
            // was refused. Its bFlag is not used for ordering.
            if (bOk && !BreaksWhitePin(node, b, nTo) &&
                !EvaluatePawnCaptureForPendulum(node, f, 1, f, 3, nPiece, bFlag, pIsland, nP1))
                pMoves[n++] = TMove{b, std::uint8_t(nTo), 0, 0};
        }
    }
    return n;
}

TSquareList CollectTrackedPawns(const TChessboard& node) {
    TSquareList pawns;
    const TSearchStatePlain* pTd = StateOf(node);
    if (!pTd) return pawns;
    for (const std::uint8_t s : pTd->m_SeaSnakeStopPawns) {
        // A stop pawn still on its square is taken as it is; otherwise its square is followed from
        // the root. The range test must come before the board is read, and a pawn that was taken
        // or promoted fails the second test.
        const std::uint8_t now = node.m_board[s] == WHITE_PAWN ? s : node.TrackSquareFromRoot(s);
        if (now < 64 && node.m_board[now] == WHITE_PAWN) (void)pawns.Add(now);
    }
    return pawns;
}

bool CanBlackSliderCheckWhiteKing(const TChessboard& node, int nSq) noexcept {
    if (nSq > 63) return false;
    const std::uint8_t c = node.m_board[nSq];
    const int nKing = node.WhiteKingSquare();
    // Both squares must share a file, rank or diagonal, or the walk would step past b and off the
    // board. With bExcludeEnd set, the man on b is not looked at.
    auto LineFree = [&](int a, int b, bool bExcludeEnd) {
        const int df = (FileOf(b) > FileOf(a)) - (FileOf(b) < FileOf(a));
        const int dr = (RankOf(b) > RankOf(a)) - (RankOf(b) < RankOf(a));
        for (int s = a + df + 8 * dr; s != b; s += df + 8 * dr)
            if (node.m_board[s] != EMPTY) return false;
        return bExcludeEnd || node.m_board[b] == EMPTY;
    };
    // Exactly one man may stand between, and it must be White: taking it gives the check. An open
    // line gives false, as does a Black man in the way.
    auto OneWhiteBetween = [&](int a, int b) {
        const int df = (FileOf(b) > FileOf(a)) - (FileOf(b) < FileOf(a));
        const int dr = (RankOf(b) > RankOf(a)) - (RankOf(b) < RankOf(a));
        int nMen = 0;
        bool bWhite = false;
        for (int s = a + df + 8 * dr; s != b; s += df + 8 * dr)
            if (node.m_board[s] != EMPTY) {
                ++nMen;
                bWhite = IsWhiteMan(node.m_board[s]);
            }
        return nMen == 1 && bWhite;
    };
    // The corner is where the slider would land, so it may be empty or hold a White man to take,
    // and both legs to and from it must be clear.
    auto Corner = [&](int nCorner) {
        if (nCorner == nSq || nCorner == nKing || IsBlackMan(node.m_board[nCorner])) return false;
        const bool bFirst = nCorner == nSq || LineFree(nSq, nCorner, true);
        return bFirst && (IsWhiteMan(node.m_board[nCorner]) || node.m_board[nCorner] == EMPTY) && LineFree(nCorner, nKing, true);
    };
    bool bCheck = false;
    // For a rook on a8 and a king on e1 the corners are a1 and e8. A queen is tried along files
    // and ranks only, not along diagonals.
    if (c == BLACK_ROOK || c == BLACK_QUEEN) {
        if (FileOf(nSq) == FileOf(nKing) || RankOf(nSq) == RankOf(nKing))
            bCheck = OneWhiteBetween(nSq, nKing);
        else
            bCheck = Corner(SquareOf(FileOf(nSq), RankOf(nKing))) || Corner(SquareOf(FileOf(nKing), RankOf(nSq)));
    } else if (c == BLACK_BISHOP) {
        if (((FileOf(nSq) + RankOf(nSq)) & 1) != ((FileOf(nKing) + RankOf(nKing)) & 1)) return false;
        const int dx = FileOf(nKing) - FileOf(nSq), dy = RankOf(nKing) - RankOf(nSq);
        if (Abs(dx) == Abs(dy)) {
            bCheck = OneWhiteBetween(nSq, nKing);
        } else {
            // Where the bishop's diagonals meet the king's.
            const int s1 = FileOf(nSq) + RankOf(nSq), d1 = FileOf(nSq) - RankOf(nSq);
            const int s2 = FileOf(nKing) + RankOf(nKing), d2 = FileOf(nKing) - RankOf(nKing);
            // Each pair joins a diagonal of one piece with the crossing diagonal of the other. For
            // a bishop on c8 (sum 9, difference -5) and a king on e2 (sum 5, difference 3), the
            // pair 9 and 3 gives file 6, rank 3, which is g4; the pair 5 and -5 gives file 0, rank
            // 5, which is a6.
            for (const auto& [sum, diff] : {std::pair{s1, d2}, std::pair{s2, d1}}) {
                if (((sum + diff) & 1) != 0) continue;
                const int x = (sum + diff) / 2, y = (sum - diff) / 2;
                if (IsFileRankOnBoard(x, y) && Corner(SquareOf(x, y))) bCheck = true;
            }
        }
    } else {
        return false;
    }
    if (!bCheck) return false;
    return !IsPinnedToBlackKing(node, FileOf(nSq), RankOf(nSq));
}

}  // namespace tarnwick
