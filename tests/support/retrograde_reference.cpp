#include "tests/support/retrograde_reference.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "core/make_move.h"
#include "core/perft.h"
#include "core/types.h"

namespace tarnwick::test {
namespace {

std::uint64_t KeyOf(const std::array<std::uint8_t, 64>& aBoard, bool bWhiteToMove) {
    std::uint64_t nKey = bWhiteToMove ? 1 : 0;
    for (int s = 0; s < 64; ++s) {
        if (aBoard[std::size_t(s)] == EMPTY) continue;
        const std::uint64_t nKind = (aBoard[std::size_t(s)] & 0x3F) | (aBoard[std::size_t(s)] & 0x80 ? 64 : 0);
        nKey = nKey * 8191 + (nKind << 6 | std::uint64_t(s)) + 1;  // a polynomial hash, collisions checked
    }
    return nKey;
}

// The materials one capture or promotion away, and theirs, and so on (the one asked included).
std::set<std::string> Closure(const std::string& sMaterial) {
    std::set<std::string> seen{sMaterial};
    std::vector<std::string> aTodo{sMaterial};
    while (!aTodo.empty()) {
        const std::string s = aTodo.back();
        aTodo.pop_back();
        std::vector<std::string> aNext;
        for (std::size_t i = 0; i < s.size(); ++i) {
            aNext.push_back(s.substr(0, i) + s.substr(i + 1));
            if (s[i] == 'P')
                for (char ch : std::string_view("QRBN")) {
                    std::string t = s;
                    t[i] = ch;
                    aNext.push_back(t);
                }
        }
        for (auto& t : aNext) {
            std::sort(t.begin(), t.end());
            if (seen.insert(t).second) aTodo.push_back(t);
        }
    }
    return seen;
}

// Every placement of the kings and men on distinct squares (pawns on ranks 2 to 7; equal men
// in ascending square order, so a set of squares is listed once).
void Place(const std::string& sMen, std::size_t nAt, int nMinSquare, std::array<std::uint8_t, 64>& aBoard,
           const std::function<void(const std::array<std::uint8_t, 64>&)>& fn) {
    if (nAt == sMen.size()) {
        fn(aBoard);
        return;
    }
    const std::uint8_t ucCode = PieceCodeOfLetter[std::uint8_t(sMen[nAt])];
    const bool bPawn = sMen[nAt] == 'P' || sMen[nAt] == 'p';
    for (int s = nMinSquare; s < 64; ++s) {
        if (aBoard[std::size_t(s)] != EMPTY || (bPawn && (s < 8 || s >= 56))) continue;
        aBoard[std::size_t(s)] = ucCode;
        const bool bSameNext = nAt + 1 < sMen.size() && sMen[nAt + 1] == sMen[nAt];
        Place(sMen, nAt + 1, bSameNext ? s + 1 : 0, aBoard, fn);
        aBoard[std::size_t(s)] = EMPTY;
    }
}

}  // namespace

std::string FenOfBoard(const std::array<std::uint8_t, 64>& aBoard, bool bWhiteToMove) {
    std::string s;
    for (int r = 7; r >= 0; --r) {
        int nEmpty = 0;
        for (int f = 0; f < 8; ++f) {
            const std::uint8_t c = aBoard[std::size_t(f + 8 * r)];
            if (c == EMPTY) {
                ++nEmpty;
                continue;
            }
            if (nEmpty) s += char('0' + nEmpty);
            nEmpty = 0;
            s += LetterOfPieceCode[c];
        }
        if (nEmpty) s += char('0' + nEmpty);
        if (r) s += '/';
    }
    return s + (bWhiteToMove ? " w - - 0 1" : " b - - 0 1");
}

TRetrogradeReference::TRetrogradeReference(std::string_view sMaterialIn) {
    std::string sMaterial(sMaterialIn);
    if (sMaterial.find('p') != std::string::npos) throw std::invalid_argument("Black pawns are not handled");
    std::sort(sMaterial.begin(), sMaterial.end());
    // States: every legal position of every material of the closure, both sides to move.
    for (const auto& sMen : Closure(sMaterial)) {
        std::array<std::uint8_t, 64> aBoard{};
        Place("Kk" + sMen, 0, 0, aBoard, [&](const std::array<std::uint8_t, 64>& a) {
            for (bool bWhite : {true, false}) {
                try {
                    TFenPosition position(FenOfBoard(a, bWhite), 5);
                    TChessboard& node = position.Node();
                    if (bWhite ? node.IsBlackInCheck() : node.IsWhiteInCheck()) continue;
                    const std::uint64_t nKey = KeyOf(a, bWhite);
                    if (!m_ids.emplace(nKey, std::uint32_t(m_aStates.size())).second)
                        throw std::logic_error("state key collision");
                    m_aStates.push_back({a, bWhite, bWhite ? node.IsWhiteInCheck() : node.IsBlackInCheck(),
                                         sMen == sMaterial, 0, 0});
                } catch (const std::logic_error&) {
                    throw;
                } catch (...) {
                    // no legal position (touching kings, both in check)
                }
            }
        });
    }
    // Edges: the legal moves, each to the state of its child.
    for (auto& state : m_aStates) {
        TFenPosition position(FenOfBoard(state.m_aBoard, state.m_bWhiteToMove), 5);
        TChessboard& node = position.Node();
        state.m_nFirstEdge = std::uint32_t(m_anEdges.size());
        for (const TMove& move : LegalMoves(node)) {
            TChessboard child = node;
            child.m_pParent = &node;
            TMove m = move;
            if (state.m_bWhiteToMove ? MakeWhiteMove(child, m) == 0 : MakeBlackMove(child, m, 1) == 0)
                throw std::logic_error("a legal move was refused");
            std::array<std::uint8_t, 64> aChild;
            std::copy(std::begin(child.m_board), std::end(child.m_board), aChild.begin());
            const auto it = m_ids.find(KeyOf(aChild, !state.m_bWhiteToMove));
            if (it == m_ids.end()) throw std::logic_error("a move leaves the materials solved");
            m_anEdges.push_back(it->second);
        }
        state.m_nEdges = std::uint32_t(m_anEdges.size()) - state.m_nFirstEdge;
    }
    // Levels: Black to move is lost within n - 1 when mated or every reply is a White mate of
    // at most n - 1; White to move mates in n when some move reaches such a position.
    m_anValue.assign(m_aStates.size(), 0);
    std::vector<char> abLost(m_aStates.size(), 0);
    for (int n = 1;; ++n) {
        bool bChanged = false;
        for (std::size_t i = 0; i < m_aStates.size(); ++i) {
            const TState& st = m_aStates[i];
            if (st.m_bWhiteToMove || abLost[i]) continue;
            bool bLost = st.m_nEdges == 0 ? st.m_bInCheck : true;
            for (std::uint32_t e = 0; e < st.m_nEdges && bLost; ++e) {
                const int v = m_anValue[m_anEdges[st.m_nFirstEdge + e]];
                bLost = v >= 1 && v <= n - 1;
            }
            if (bLost) abLost[i] = bChanged = true;
        }
        for (std::size_t i = 0; i < m_aStates.size(); ++i) {
            const TState& st = m_aStates[i];
            if (!st.m_bWhiteToMove || m_anValue[i] != 0) continue;
            for (std::uint32_t e = 0; e < st.m_nEdges; ++e)
                if (abLost[m_anEdges[st.m_nFirstEdge + e]]) {
                    m_anValue[i] = n;
                    bChanged = true;
                    break;
                }
        }
        if (!bChanged) break;
    }
}

int TRetrogradeReference::WhiteMateIn(const std::array<std::uint8_t, 64>& aBoard) const {
    const auto it = m_ids.find(KeyOf(aBoard, true));
    if (it == m_ids.end() || m_aStates[it->second].m_aBoard != aBoard) return -1;
    return m_anValue[it->second];
}

void TRetrogradeReference::ForEachWhiteToMove(
    const std::function<void(const std::array<std::uint8_t, 64>&, int)>& fn) const {
    for (std::size_t i = 0; i < m_aStates.size(); ++i)
        if (m_aStates[i].m_bWhiteToMove && m_aStates[i].m_bMain) fn(m_aStates[i].m_aBoard, m_anValue[i]);
}

}  // namespace tarnwick::test
