/*
 * Converts between boards, custom position types, table indexes and type names. A type is a list
 * of free men, who range over squares, and a list of fixed men, who keep theirs. Finish derives
 * everything else from those two lists (square numbering, radixes, index count, text), so it has
 * to run after either list changes and before an index is taken. FromBoard sorts a board's men
 * into the lists, but lets Parse check the limits by passing it the type as text. IndexOfBoard and
 * Decode are the two directions of one mixed-radix number, and the register key reuses the pawn
 * rule of FromBoard.
 */
#include "tables/custom_type.h"

#include <algorithm>
#include <bit>

#include "core/types.h"

namespace tarnwick::tables {
namespace {

// Serves both as the alphabet of men and as the order of the fixed groups in a type's text.
// Reordering it changes that text, and with it the file names built from it.
constexpr std::string_view kFixedKindOrder = "KQRBNPkqrbnp";

bool IsManLetter(char ch) { return ch != 0 && kFixedKindOrder.find(ch) != std::string_view::npos; }

// Squares count from a1 = 0 along the ranks to h8 = 63, so 12 gives "e2".
std::string SquareText(int nSq) { return {char('a' + nSq % 8), char('1' + nSq / 8)}; }

// The free men's letters, then the fixed men by kind, each kind's squares ascending.
std::string PosTypeText(const std::vector<TCustomType::TFreeMan>& aFree,
                        const std::vector<TCustomType::TFixedMan>& aFixed) {
    // The fixed men may come in any order, as they are regrouped here, but the free men keep
    // theirs, because their order is also the order of the index digits. "Qk+Pb3a2" therefore
    // reads back as "Qk+Pa2b3", while "kQ" and "Qk" stay different types.
    std::string s;
    for (const auto& man : aFree) {
        s += man.m_cLetter;
        if (man.m_nTop >= 0) s += "(" + SquareText(man.m_nTop) + ")";
    }
    for (char ch : kFixedKindOrder) {
        std::vector<int> an;
        for (const auto& man : aFixed)
            if (man.m_cLetter == ch) an.push_back(man.m_nSquare);
        if (an.empty()) continue;
        std::sort(an.begin(), an.end());
        s += '+';
        s += ch;
        for (int n : an) s += SquareText(n);
    }
    return s;
}

// The top rank (0-7) a free Black pawn on nSq can have come from: up its file while the square
// above is neither fixed nor claimed by an earlier pawn and no fixed White man stands beside it.
int ConfinedPawnTopRank(int nSq, const std::uint8_t* pBoard, std::uint64_t nFixed, std::uint64_t& nClaimed) {
    // Callers must pass the pawns of a file from the top down with one shared nClaimed, since a
    // pawn is only stopped by a top that was claimed before it. With no fixed men near, pawns on
    // e5 and e4 get e7 and then e6.
    int r = nSq / 8;
    const int f = nSq % 8;
    int s = nSq;
    while (r < 6) {
        const int a = s + 8;
        if ((nFixed >> a) & 1) break;
        // The test looks beside the square the pawn has reached, not the next one. With a fixed
        // White man on d5, a pawn on e4 still climbs to e5 and stops there, giving rank 4.
        if (f > 0 && ((nFixed >> (s - 1)) & 1) && IsWhiteMan(pBoard[s - 1])) break;
        if (f < 7 && ((nFixed >> (s + 1)) & 1) && IsWhiteMan(pBoard[s + 1])) break;
        if ((nClaimed >> a) & 1) break;
        ++r;
        s = a;
    }
    nClaimed |= 1ull << (f + 8 * r);
    return r;
}

// The fixed men of a board by the rules of FromBoard.
std::uint64_t FixedMenOf(const std::uint8_t* pBoard) {
    // White's men are fixed except queens, and Black's except the king and pawns. Pawns need the
    // second pass below, because their state depends on the men under them.
    std::uint64_t n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = pBoard[sq];
        if (c == EMPTY) continue;
        if (IsWhiteMan(c) ? c != WHITE_QUEEN : (c != BLACK_KING && c != BLACK_PAWN)) n |= 1ull << sq;
    }
    // Black pawns from the second rank up: fixed when every square below down to the second
    // rank already is.
    for (int f = 0; f < 8; ++f)
        for (int r = 1; r < 8; ++r) {
            // Ranks go upwards so that a pawn found fixed can support the next one: pawns on a2
            // and a3 are both fixed, the first having nothing to check. A queen or Black king
            // below leaves the pawn free, as neither is in the mask.
            const int sq = f + 8 * r;
            if (pBoard[sq] != BLACK_PAWN) continue;
            bool bBelow = true;
            for (int q = r - 1; q >= 1 && bBelow; --q) bBelow = (n >> (f + 8 * q)) & 1;
            if (bBelow) n |= 1ull << sq;
        }
    return n;
}

// Free Black pawns in key order: file a to h, each file from the top down.
std::vector<int> FreeBlackPawnsInOrder(const std::uint8_t* pBoard, std::uint64_t nFixed) {
    std::vector<int> a;
    for (int f = 0; f < 8; ++f)
        for (int r = 7; r >= 0; --r) {
            const int sq = f + 8 * r;
            if (pBoard[sq] == BLACK_PAWN && !((nFixed >> sq) & 1)) a.push_back(sq);
        }
    return a;
}

}  // namespace

void TCustomType::Finish() {
    // The mask comes first, as the numbering and the pawn ranges both read it. The squares without
    // a fixed man are then numbered from a1 upwards, with one array for each direction and -1 for
    // a fixed square.
    m_nFixedMask = 0;
    for (const auto& man : m_aFixed) m_nFixedMask |= 1ull << man.m_nSquare;
    int nFree = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if ((m_nFixedMask >> sq) & 1) {
            m_anFreeNumber[std::size_t(sq)] = -1;
        } else {
            m_anFreeNumber[std::size_t(sq)] = std::int8_t(nFree);
            m_anSquareOfNumber[std::size_t(nFree++)] = std::uint8_t(sq);
        }
    }
    m_bEqualLetters = false;
    for (std::size_t k = 0; k < m_aFree.size(); ++k)
        for (std::size_t j = 0; j < k; ++j) m_bEqualLetters |= m_aFree[j].m_cLetter == m_aFree[k].m_cLetter;
    m_anRadix.clear();
    m_nCount = 1;
    for (auto& man : m_aFree) {
        if (man.m_nTop >= 0) {
            man.m_nRange = 1;
            // The range counts the top square and ends above the first fixed man below it: top e7
            // with a fixed man on e4 leaves e7, e6 and e5, a range of 3.
            for (int s = man.m_nTop - 8; s > 0 && !((m_nFixedMask >> s) & 1); s -= 8) ++man.m_nRange;
            m_anRadix.push_back(std::uint64_t(man.m_nRange));
        } else {
            m_anRadix.push_back(std::uint64_t(nFree));
        }
        // Within the limits of Parse this stays below 64 to the 7th power, or 2^42, and cannot
        // overflow.
        m_nCount *= m_anRadix.back();
    }
    m_sPosType = PosTypeText(m_aFree, m_aFixed);
}

std::optional<TCustomType> TCustomType::Parse(std::string_view s, std::string& sError) {
    // Reads the free men up to the first '+', then the fixed groups, then checks the limits over
    // the whole type. Each refusal sets sError and returns nothing. The text of the result comes
    // from Finish, so it can differ from the input in the order of the fixed men.
    TCustomType t;
    std::size_t i = 0;
    // Returns -1 for anything but a complete square, including the end of the text, which is what
    // ends the square loop of a fixed group.
    auto fnSquare = [&](std::size_t at) -> int {
        if (at + 1 >= s.size() || s[at] < 'a' || s[at] > 'h' || s[at + 1] < '1' || s[at + 1] > '8') return -1;
        return (s[at] - 'a') + 8 * (s[at + 1] - '1');
    };
    const std::string sQuoted = "\"" + std::string(s) + "\"";
    while (i < s.size() && s[i] != '+') {
        if (!IsManLetter(s[i])) {
            sError = sQuoted + ": '" + std::string(1, s[i]) + "' is no man";
            return std::nullopt;
        }
        TFreeMan man;
        man.m_cLetter = s[i];
        man.m_ucCode = PieceCodeOfLetter[std::uint8_t(s[i])];
        ++i;
        if (i < s.size() && s[i] == '(') {
            man.m_nTop = fnSquare(i + 1);
            if (man.m_nTop < 0 || i + 3 >= s.size() || s[i + 3] != ')') {
                sError = sQuoted + ": a range is written as p(d7)";
                return std::nullopt;
            }
            i += 4;
        }
        t.m_aFree.push_back(man);
    }
    while (i < s.size()) {
        // "+", a letter, then squares
        if (s[i] != '+' || i + 1 >= s.size() || !IsManLetter(s[i + 1])) {
            sError = sQuoted + ": a fixed group is written as +Pa2b3";
            return std::nullopt;
        }
        const char ch = s[i + 1];
        i += 2;
        const std::size_t nBefore = t.m_aFixed.size();
        // Whatever follows the last square has to start a new group, so "+Pa2x" is refused on the
        // next turn of the outer loop.
        for (int nSq; (nSq = fnSquare(i)) >= 0; i += 2)
            t.m_aFixed.push_back({ch, PieceCodeOfLetter[std::uint8_t(ch)], nSq});
        if (t.m_aFixed.size() == nBefore) {
            sError = sQuoted + ": +" + std::string(1, ch) + " names no square";
            return std::nullopt;
        }
    }
    // Within the limits: at most seven free men, no man confined but Black pawns, unconfined
    // letters once, one confined pawn a file, one man a square, one king of each colour.
    std::uint64_t nFixed = 0;
    for (const auto& man : t.m_aFixed) {
        if ((nFixed >> man.m_nSquare) & 1) {
            sError = sQuoted + ": two fixed men on " + SquareText(man.m_nSquare);
            return std::nullopt;
        }
        nFixed |= 1ull << man.m_nSquare;
    }
    int nWhiteKings = 0, nBlackKings = 0;
    std::string sUnconfined, sConfined;
    std::uint8_t nFiles = 0;
    for (const auto& man : t.m_aFree) {
        if (man.m_nTop >= 0) {
            const auto nFileBit = std::uint8_t(1u << (man.m_nTop % 8));
            if (man.m_cLetter != 'p' || (nFiles & nFileBit) || ((nFixed >> man.m_nTop) & 1)) {
                sError = sQuoted + ": only Black pawns are confined, one a file, below no fixed man";
                return std::nullopt;
            }
            nFiles |= nFileBit;
            sConfined += man.m_cLetter;
        } else {
            // Equal unconfined letters are accepted, as in "QQk"; FindManSquare tells such men
            // apart by scan order.
            sUnconfined += man.m_cLetter;
        }
        nWhiteKings += man.m_cLetter == 'K';
        nBlackKings += man.m_cLetter == 'k';
    }
    // A confined pawn and a free one would both be found among the pawns of the scan.
    for (char ch : sConfined)
        if (sUnconfined.find(ch) != std::string::npos) {
            sError = sQuoted + ": a free " + std::string(1, ch) + " beside a confined one";
            return std::nullopt;
        }
    for (const auto& man : t.m_aFixed) {
        nWhiteKings += man.m_cLetter == 'K';
        nBlackKings += man.m_cLetter == 'k';
    }
    // The kings are counted over both lists, so each may be free or fixed but must appear exactly
    // once. The cap on free men also bounds the square array in IndexOfBoard.
    if (t.m_aFree.empty() || t.m_aFree.size() > kMostFreeMen || t.m_aFixed.empty() || nWhiteKings != 1 ||
        nBlackKings != 1) {
        sError = sQuoted + ": a custom type has one to seven free men, fixed men and one king of each colour";
        return std::nullopt;
    }
    t.Finish();
    return t;
}

std::optional<TCustomType> TCustomType::FromBoard(const std::uint8_t* pBoard, std::string& sError) {
    // The board's men become free or fixed by FixedMenOf alone. Two free Black pawns on one file
    // get two tops on that file, which Parse then refuses, so such a board has no type.
    const std::uint64_t nFixed = FixedMenOf(pBoard);
    TCustomType t;
    // Free men: White's (queens) in kind order, the Black king, then the free Black pawns.
    for (char ch : std::string_view("KQRBNPkqrbn")) {
        const std::uint8_t c = PieceCodeOfLetter[std::uint8_t(ch)];
        for (int sq = 0; sq < 64; ++sq)
            if (pBoard[sq] == c && !((nFixed >> sq) & 1)) t.m_aFree.push_back({ch, c, -1, 0});
    }
    std::uint64_t nClaimed = 0;
    for (int sq : FreeBlackPawnsInOrder(pBoard, nFixed)) {
        const int r = ConfinedPawnTopRank(sq, pBoard, nFixed, nClaimed);
        t.m_aFree.push_back({'p', BLACK_PAWN, sq % 8 + 8 * r, 0});
    }
    for (int sq = 0; sq < 64; ++sq)
        if ((nFixed >> sq) & 1) t.m_aFixed.push_back({LetterOfPieceCode[pBoard[sq]], pBoard[sq], sq});
    std::string sText;
    {
        // The probe may break the limits and its index count may wrap, which does no harm because
        // only its text is read.
        TCustomType probe = t;
        probe.Finish();
        sText = probe.m_sPosType;
    }
    // The limits are those of a parsed type.
    return Parse(sText, sError);
}

// Ascending squares of the fixed Black pawns. Above the maximum the list is emptied rather than
// cut short, so such a type counts as having no capturable pawn at all.
std::vector<int> TCustomType::CapturablePawnSquares() const {
    std::vector<int> a;
    for (const auto& man : m_aFixed)
        if (man.m_ucCode == BLACK_PAWN) a.push_back(man.m_nSquare);
    std::sort(a.begin(), a.end());
    if (a.size() > kMostCapturablePawns) a.clear();
    return a;
}

// Bit n of nSquares drops the fixed man on square n. The freed squares join the numbering and can
// lengthen a pawn's range, so an index of this type means nothing in the new one. The limits are
// not checked again: without a king, Decode refuses every index.
TCustomType TCustomType::WithoutFixedMen(std::uint64_t nSquares) const {
    TCustomType t;
    t.m_aFree = m_aFree;
    for (const auto& man : m_aFixed)
        if (!((nSquares >> man.m_nSquare) & 1)) t.m_aFixed.push_back(man);
    t.Finish();
    return t;
}

// Bit k of nMask keeps the free man at place k of m_aFree, not a man on square k. The men kept
// stay in order, and confined pawns keep their tops.
TCustomType TCustomType::WithFreeMen(std::uint32_t nMask) const {
    TCustomType t;
    for (std::size_t k = 0; k < m_aFree.size(); ++k)
        if ((nMask >> k) & 1) t.m_aFree.push_back(m_aFree[k]);
    t.m_aFixed = m_aFixed;
    t.Finish();
    return t;
}

int TCustomType::FindManSquare(const std::uint8_t* pBoard, std::size_t k) const noexcept {
    const TFreeMan& man = m_aFree[k];
    if (man.m_nTop >= 0) {
        // No test for fixed men is needed here, because the range ends before the first one.
        for (int i = 0, sq = man.m_nTop; i < man.m_nRange; ++i, sq -= 8)
            if (pBoard[sq] == man.m_ucCode) return sq;
        return -1;
    }
    // The letters of this kind before k: this letter takes the man after their men.
    std::size_t nSkip = 0;
    for (std::size_t i = 0; i < k; ++i) nSkip += m_aFree[i].m_cLetter == man.m_cLetter;
    // The count must come last in the condition, so that only men of this kind on unfixed squares
    // use it up. For the second Q of "QQk" it starts at 1: the first queen lowers it to 0 and the
    // second is taken.
    const auto fnTake = [&](int sq) { return pBoard[sq] == man.m_ucCode && !((m_nFixedMask >> sq) & 1) && nSkip-- == 0; };
    if (man.m_ucCode == BLACK_PAWN) {
        for (int f = 0; f < 8; ++f)
            for (int r = 6; r >= 1; --r)
                if (fnTake(f + 8 * r)) return f + 8 * r;
        return -1;
    }
    for (int sq = 0; sq < 64; ++sq)
        if (fnTake(sq)) return sq;
    return -1;
}

std::uint64_t TCustomType::IndexOfSquares(const int* pnSquares) const noexcept {
    // The first free man is the most significant digit. For "Qk+Ka1" there are 63 free squares, so
    // Q on c1 (number 1) and k on h8 (number 62) give 1 * 63 + 62 = 125. Each square must be one
    // its man can stand on, as a fixed square's -1 would become a huge digit.
    std::uint64_t n = 0;
    for (std::size_t k = 0; k < m_aFree.size(); ++k) {
        const TFreeMan& man = m_aFree[k];
        const int sq = pnSquares[k];
        const std::uint64_t d = man.m_nTop >= 0 ? std::uint64_t((man.m_nTop - sq) / 8)
                                                : std::uint64_t(m_anFreeNumber[std::size_t(sq)]);
        n = n * m_anRadix[k] + d;
    }
    return n;
}

std::optional<std::uint64_t> TCustomType::IndexOfBoard(const std::uint8_t* pBoard) const noexcept {
    // With the fixed men in place and the total equal, finding a different man for each free
    // letter proves that the board holds nothing else.
    for (const auto& man : m_aFixed)
        if (pBoard[man.m_nSquare] != man.m_ucCode) return std::nullopt;
    std::size_t nMen = 0;
    for (int sq = 0; sq < 64; ++sq) nMen += pBoard[sq] != EMPTY;
    if (nMen != m_aFixed.size() + m_aFree.size()) return std::nullopt;
    int anSquares[kMostFreeMen];
    std::uint64_t nTaken = 0;
    for (std::size_t k = 0; k < m_aFree.size(); ++k) {
        const int sq = FindManSquare(pBoard, k);
        // Two letters finding one man leave another man unaccounted for.
        if (sq < 0 || ((nTaken >> sq) & 1)) return std::nullopt;
        nTaken |= 1ull << sq;
        anSquares[k] = sq;
    }
    return IndexOfSquares(anSquares);
}

// Returns false for an index that stands for no position, and the placement is then only partly
// filled. With equal letters, several indexes decode to one board: "QQk" has both orders of the
// queens, while IndexOfBoard gives only the one in scan order. Adjacent kings and checks are not
// tested here.
bool TCustomType::Decode(std::uint64_t nIndex, TPlacement& placement) const noexcept {
    if (nIndex >= m_nCount) return false;
    placement.m_aBoard.fill(EMPTY);
    // The last man is the least significant digit, so the digits come off in reverse. With
    // "Qk+Ka1", 125 % 63 = 62 puts k on h8, and 125 / 63 = 1 puts Q on c1.
    for (std::size_t k = m_aFree.size(); k-- > 0;) {
        const TFreeMan& man = m_aFree[k];
        const std::uint64_t d = nIndex % m_anRadix[k];
        nIndex /= m_anRadix[k];
        const int sq = man.m_nTop >= 0 ? man.m_nTop - 8 * int(d) : m_anSquareOfNumber[std::size_t(d)];
        const int nRank = sq / 8;
        if (placement.m_aBoard[std::size_t(sq)] != EMPTY) return false;
        if ((man.m_ucCode == WHITE_PAWN || man.m_ucCode == BLACK_PAWN) && (nRank == 0 || nRank == 7)) return false;
        placement.m_aBoard[std::size_t(sq)] = man.m_ucCode;
    }
    // Free men cannot stand on these squares, since neither the numbering nor a pawn's range
    // contains a fixed one, so nothing is overwritten.
    for (const auto& man : m_aFixed) placement.m_aBoard[std::size_t(man.m_nSquare)] = man.m_ucCode;
    placement.m_nWhiteKing = placement.m_nBlackKing = -1;
    for (int sq = 0; sq < 64; ++sq) {
        if (placement.m_aBoard[std::size_t(sq)] == WHITE_KING) placement.m_nWhiteKing = sq;
        if (placement.m_aBoard[std::size_t(sq)] == BLACK_KING) placement.m_nBlackKing = sq;
    }
    return placement.m_nWhiteKing >= 0 && placement.m_nBlackKing >= 0;
}

// A free man other than a Black pawn adds the same digit wherever it stands. Fixed men outside
// nCapturable count only in the starting number, except the White king, whose square is added. The
// Black king adds no digit.
std::uint64_t GetCustomRegisterKey(const std::uint8_t* pBoard, std::uint64_t nFixed, std::uint64_t nCapturable) {
    int nMen = 0;
    for (int sq = 0; sq < 64; ++sq) nMen += pBoard[sq] != EMPTY;
    if (nMen - std::popcount(nFixed) > int(kMostFreeMen)) return 0;
    std::uint64_t v = std::uint64_t(std::popcount(nFixed));
    const auto fnFixed = [&](int sq) { return (nFixed >> sq) & 1; };
    const auto fnCapturable = [&](int sq) { return (nCapturable >> sq) & 1; };
    for (int sq = 0; sq < 64; ++sq)
        if (pBoard[sq] == WHITE_KING) v = fnFixed(sq) ? v * 64 + std::uint64_t(sq) : v * 16 + 2;
    struct TDigit {
        std::uint8_t m_ucCode;
        std::uint64_t m_nDigit;
    };
    constexpr TDigit aKinds[] = {{WHITE_QUEEN, 3},  {WHITE_ROOK, 4},  {WHITE_BISHOP, 5}, {WHITE_KNIGHT, 6},
                                 {WHITE_PAWN, 7},   {BLACK_QUEEN, 9}, {BLACK_ROOK, 10},  {BLACK_BISHOP, 11},
                                 {BLACK_KNIGHT, 12}};
    for (const auto& kind : aKinds)
        for (int sq = 0; sq < 64; ++sq) {
            if (pBoard[sq] != kind.m_ucCode) continue;
            if (!fnFixed(sq))
                v = v * 16 + kind.m_nDigit;
            else if (fnCapturable(sq))
                v = (v * 128 + 8 + std::uint64_t(sq % 8)) * 9 + std::uint64_t(sq / 8);
        }
    std::uint64_t nClaimed = 0;
    // Same order as FreeBlackPawnsInOrder, which the claims depend on. A free pawn enters by its
    // file and top rather than its square, so with nothing in the way one on e5 and one on e4 both
    // add file 4 and top 6.
    for (int f = 0; f < 8; ++f)
        for (int r = 7; r >= 0; --r) {
            const int sq = f + 8 * r;
            if (pBoard[sq] != BLACK_PAWN) continue;
            if (!fnFixed(sq)) {
                const int t = ConfinedPawnTopRank(sq, pBoard, nFixed, nClaimed);
                v = ((v * 16 + 13) * 8 + std::uint64_t(f)) * 9 + std::uint64_t(t);
            } else if (fnCapturable(sq)) {
                v = (v * 128 + 8 + std::uint64_t(f)) * 9 + std::uint64_t(r);
            }
        }
    // The last step makes the key odd, even if the product has wrapped, so it never equals the 0
    // returned for too many free men.
    return v * 2 + 1;
}

// Puts '_' after each lower-case man, which keeps names apart where the file system ignores case.
// "Qkp(e7)+Pa2+pb3" becomes "Qk_p_(e7)+Pa2+p_b3".
std::string CustomPosTypeToFileName(std::string_view sPosType) {
    std::string s;
    int nDepth = 0;
    for (char ch : sPosType) {
        s += ch;
        if (ch == '(') ++nDepth;
        if (ch == ')') --nDepth;
        // The letter b is both a file and a man. The depth test keeps the b of "p(b7)" unmarked,
        // and the tests below do the same for squares in a fixed group.
        if (nDepth == 0 && ch >= 'a' && ch <= 'z' && IsManLetter(ch)) {
            // squares after a fixed letter ("+Pa2") are file letters, not men: only a letter
            // that starts a man gets the mark
            const std::size_t n = s.size();
            const bool bAfterPlus = n >= 2 && s[n - 2] == '+';
            bool bInFree = true;
            for (char c : s.substr(0, n - 1))
                if (c == '+') bInFree = false;
            if (bAfterPlus || bInFree) s += '_';
        }
    }
    return s;
}

}  // namespace tarnwick::tables
