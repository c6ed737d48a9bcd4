/*
 * Packs the 64 squares into a bit string of varying length and turns that into text and back.
 * SetBoard fills the id through AppendBit and ToAlphanum6 writes it out; FromAlphanum6 and
 * GetBoard go the other way, and SetBoardFromAlphanum6 chains those two for a node. Both
 * directions walk the squares from 0 to 63 and take the least significant bit first, so a change
 * on one side has to be matched on the other.
 */
#include "core/chessboard_id.h"

#include <cstring>
#include <vector>

namespace tarnwick {

namespace {

// The position in this table is the index stored in the id, so reordering the entries changes what
// ids already written as text decode to.
constexpr std::uint8_t kCodeOfIndex[12] = {WHITE_KING,  BLACK_KING,  WHITE_PAWN,   BLACK_PAWN,
                                           WHITE_QUEEN, BLACK_QUEEN, WHITE_ROOK,   BLACK_ROOK,
                                           WHITE_BISHOP, BLACK_BISHOP, WHITE_KNIGHT, BLACK_KNIGHT};

int IndexOfCode(std::uint8_t c) noexcept {
    for (int i = 0; i < 12; ++i)
        if (kCodeOfIndex[i] == c) return i;
    return -1;
}

char Alphanum6Char(int v) noexcept {
    if (v < 10) return char('0' + v);
    if (v < 36) return char('a' + v - 10);
    if (v < 62) return char('A' + v - 36);
    return v == 62 ? '(' : ')';
}

int Alphanum6Value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 36;
    if (c == '(') return 62;
    if (c == ')') return 63;
    return -1;
}

}  // namespace

void TChessboardId::Clear() noexcept {
    m_nBits = 0;
    std::memset(m_aBits, 0, sizeof(m_aBits));
}

void TChessboardId::AppendBit(bool bBit) {
    if (m_nBits >= kMaxBits) throw std::string("Exception in TChessboardId");
    // Only ones are written here, so the bits must already be zero, which Clear sees to.
    if (bBit) m_aBits[m_nBits >> 3] = std::uint8_t(m_aBits[m_nBits >> 3] | (1u << (m_nBits & 7)));
    ++m_nBits;
}

void TChessboardId::SetBoard(const std::uint8_t* pBoard) {
    Clear();
    for (int s = 0; s < 64; ++s) {
        if (!pBoard[s]) {
            AppendBit(false);
            continue;
        }
        const int nIndex = IndexOfCode(pBoard[s]);
        if (nIndex < 0) throw std::string("Unknown figure code");
        AppendBit(true);
        // A black knight, index 11 (binary 1011), becomes 1 for occupied and then 1, 1, 0, 1.
        for (int k = 0; k < 4; ++k) AppendBit((nIndex >> k) & 1);
    }
}

void TChessboardId::GetBoard(std::uint8_t* pBoard) const {
    // Bits left after the last square are ignored: an id read from text has its length rounded up
    // to whole characters. On a throw the squares decoded so far stay written in pBoard.
    int k = 0;
    for (int s = 0; s < 64; ++s) {
        if (k >= m_nBits) throw std::string("Wrong chessboard id");
        if (!GetBit(k++)) {
            pBoard[s] = EMPTY;
            continue;
        }
        if (k + 4 > m_nBits) throw std::string("Wrong chessboard id");
        int nIndex = 0;
        for (int b = 0; b < 4; ++b) nIndex |= int(GetBit(k++)) << b;
        if (nIndex > 11) throw std::string("Unknown figure short code");
        pBoard[s] = kCodeOfIndex[nIndex];
    }
}

bool TChessboardId::FromAlphanum6(std::string_view sText) noexcept {
    Clear();
    // A full 320-bit id is written as 54 characters whose last four bits are filler; those may be
    // read back as long as they are zero, so every text ToAlphanum6 writes can be read.
    if (sText.size() * 6 > std::size_t(kMaxBits) + 5) return false;
    for (const char c : sText) {
        const int v = Alphanum6Value(c);
        if (v < 0) return false;
        for (int b = 0; b < 6; ++b) {
            const bool bBit = (v >> b) & 1;
            if (m_nBits >= kMaxBits) {
                if (bBit) return false;
                continue;
            }
            if (bBit) m_aBits[m_nBits >> 3] = std::uint8_t(m_aBits[m_nBits >> 3] | (1u << (m_nBits & 7)));
            ++m_nBits;
        }
    }
    return true;
}

std::string ToAlphanum6(const TChessboardId& id) {
    std::string s;
    for (int k = 0; k < id.m_nBits; k += 6) {
        int v = 0;
        // Filler bits of the last character read as zero, since neither AppendBit nor
        // FromAlphanum6 sets a bit past m_nBits; the kMaxBits bound keeps GetBit inside the array.
        // The empty board's 64 bits give eleven '0' characters.
        for (int b = 0; b < 6 && k + b < TChessboardId::kMaxBits; ++b) v |= int(id.GetBit(k + b)) << b;
        if (v > 63) throw std::string("Error in ToAlphanum6");
        s.push_back(Alphanum6Char(v));
    }
    return s;
}

bool SetBoardFromAlphanum6(TChessboard& node, std::string_view sText) noexcept {
    TChessboardId id;
    if (!id.FromAlphanum6(sText)) return false;
    // Decoding into a local array leaves the node's board as it was when the text is bad. GetBoard
    // reports faults by throwing, which must not escape this noexcept function.
    std::uint8_t aBoard[64];
    try {
        id.GetBoard(aBoard);
    } catch (...) {
        return false;
    }
    std::memcpy(node.m_board, aBoard, sizeof(aBoard));
    return true;
}

std::string ToAlphanum5(const std::uint8_t* pBits, int nBits) {
    std::string s;
    for (int k = 0; k < nBits; k += 5) {
        int v = 0;
        for (int b = 0; b < 5 && k + b < nBits; ++b) v |= int((pBits[(k + b) >> 3] >> ((k + b) & 7)) & 1) << b;
        if (v > 31) throw std::string("Error in ToAlphanum5");
        s.push_back(v < 10 ? char('0' + v) : char('a' + v - 10));
    }
    return s;
}

std::string GetLetterCaseCode(std::string_view sText) {
    std::vector<std::uint8_t> aBits((sText.size() + 7) / 8 + 1, 0);
    int n = 0;
    for (const char c : sText) {
        const bool bUpper = c >= 'A' && c <= 'Z';
        // Digits and parentheses take no bit: "aB3C" gives 0, 1, 1, which is the value 6, written
        // "6".
        if (!bUpper && !(c >= 'a' && c <= 'z')) continue;
        if (bUpper) aBits[std::size_t(n >> 3)] = std::uint8_t(aBits[std::size_t(n >> 3)] | (1u << (n & 7)));
        ++n;
    }
    return ToAlphanum5(aBits.data(), n);
}

void GetLiChessCacheFileName(const TChessboardId& id, std::string& sOut) {
    const std::string sText = ToAlphanum6(id);
    // The empty board's text has no letter, so its case code is empty and the name holds two dots
    // in a row.
    sOut = "SavedTmpSyzygyData/" + sText + "." + GetLetterCaseCode(sText) + ".lichess";
}

}  // namespace tarnwick
