#include "ui/model/table_details.h"

#include <algorithm>

#include "engine/search/main/find_mate.h"
#include "solving/user_moves.h"
#include "tables/pos_type.h"
#include "ui/model/edit_history.h"

namespace tarnwick::ui {

namespace {

// Plenty of plies, the side to move kept: the look-ahead below never runs out of stipulation.
TChessboard Deep(const TChessboard& node) {
    TChessboard copy = PlainCopy(node);
    copy.m_nMoves = std::uint16_t(node.WhiteToMove() ? 201 : 200);
    copy.m_nRootMoves = copy.m_nMoves;
    return copy;
}

// Only the king, no pawns: that side can never mate.
bool HasBareKing(const TChessboard& node, bool bWhite) {
    int n = 0;
    for (const std::uint8_t c : node.m_board)
        if (c != EMPTY && IsWhiteMan(c) == bWhite) ++n;
    return n == 1;
}

bool IsWhiteMateInOne(const TChessboard& node) {
    for (const TMove& m : GuiLegalMoves(node)) {
        TChessboard child;
        if (MakeGuiMove(node, m, child) && IsCheckmated(child)) return true;
    }
    return false;
}

// White has two knights and nothing else against a bare Black king: no mate can be forced, so
// only a mate at once counts.
bool IsTwoKnightsAgainstBareKing(const TChessboard& node) {
    int nKnights = 0, nOthers = 0;
    for (const std::uint8_t c : node.m_board) {
        if (c == EMPTY || (c & FIG_KIND_MASK) == FIG_KING) continue;
        if (IsWhiteMan(c) && (c & FIG_KIND_MASK) == FIG_KNIGHT) ++nKnights;
        else ++nOthers;
    }
    return nKnights == 2 && nOthers == 0;
}

// A White-to-move position after Black's move: plies of White's mate, 0 none, -1 not available.
// The material screens decide only where they are exact: a bare White king never mates, two
// knights against a bare king mate only at once.
int ValueForWhite(const TChessboard& node, tables::TGlobalRegisterMap& map) {
    if (HasBareKing(node, true)) return 0;
    if (IsTwoKnightsAgainstBareKing(node)) return IsWhiteMateInOne(node) ? 1 : 0;
    const int v = GetPrecalculatedValue(node, map);
    if (v >= 0) return v;
    return IsWhiteMateInOne(node) ? 1 : -1;
}

// The table's value of node's board with White to move, whatever rights the line holds.
int TableValueOfBoard(const TChessboard& node, tables::TGlobalRegisterMap& map) {
    const std::uint64_t nKey = tables::GetPosTypeKey(node);
    if (nKey == 0) return -1;
    const auto pRegister = map.GetOrLoad(nKey);
    if (!pRegister) return -1;
    const tables::TTableValue value = pRegister->IsMateByIndex(node);
    if (!value.IsKnown()) return -1;
    return value.Kind() == tables::TTableValue::TKind::Mate ? int(value.Plies()) : 0;
}

// Black's mates are read from the tables on the colour-swapped board: Black to move in node
// becomes White to move there. Plies of Black's mate, 0 none, -1 not available (also when node's
// line still holds a castling right or an open en-passant capture, which the tables do not know).
// The swapped board has no line of its own: node's answers for it.
int ValueForBlack(const TChessboard& node, tables::TGlobalRegisterMap& map) {
    if (node.WhiteToMove() || !HasNoCastlingOrEnPassantRights(node)) return -1;
    if (HasBareKing(node, false)) return 0;
    TChessboard flipped;
    ColourSwappedBoard(node.m_board, flipped.m_board);
    flipped.m_nMoves = flipped.m_nRootMoves = std::uint16_t(node.m_nMoves + 1);
    if (!flipped.UpdateFromBoard(true)) return -1;
    return TableValueOfBoard(flipped, map);
}

// White to move in node and unable to mate: the key of Black's mate over White's answers (-n,
// Black's move that led here counted), 32767 when some answer escapes, -32768 when some answer
// cannot be looked up.
std::int16_t BlackMateAfterEveryWhiteMove(const TChessboard& node, tables::TGlobalRegisterMap& map) {
    const std::vector<TMove> vAnswers = GuiLegalMoves(node);
    if (vAnswers.empty()) return IsCheckmated(node) ? std::int16_t(-1) : kDetailsNoMate;
    int m = 0;
    for (const TMove& answer : vAnswers) {
        TChessboard next;
        if (!MakeGuiMove(node, answer, next)) continue;
        const int k = ValueForBlack(next, map);
        if (k < 0) return kDetailsNotAvailable;
        if (k == 0) return kDetailsNoMate;
        m = std::max(m, k + 1);
    }
    return m == 0 ? kDetailsNoMate : std::int16_t(-(m / 2) - 1);
}

}  // namespace

int GetPrecalculatedValue(const TChessboard& node, tables::TGlobalRegisterMap& map) {
    if (!node.WhiteToMove() || !HasNoCastlingOrEnPassantRights(node)) return -1;
    return TableValueOfBoard(node, map);
}

std::uint8_t AnalyseMovesWithPrecalculatedData(const TChessboard& shown, tables::TGlobalRegisterMap& map, TDetailsMap& out) {
    out.clear();
    if (shown.m_nMoves < 2) return 0;
    std::uint8_t ucComplete = 1;
    const TChessboard node = Deep(shown);
    const bool bBlackBare = HasBareKing(node, false);
    for (const TMove& move : GuiLegalMoves(node)) {
        TChessboard after;
        if (!MakeGuiMove(node, move, after)) continue;
        std::int16_t nKey = kDetailsNotAvailable;
        if (node.WhiteToMove()) {
            const std::vector<TMove> vReplies = GuiLegalMoves(after);
            if (vReplies.empty()) {
                nKey = IsCheckmated(after) ? 1 : kDetailsNoMate;
            } else {
                // The worst case over Black's replies, stopping at an escape or a gap.
                int nWorst = 0;
                bool bEscape = false, bGap = false;
                for (const TMove& reply : vReplies) {
                    TChessboard next;
                    if (!MakeGuiMove(after, reply, next)) continue;
                    const int v = ValueForWhite(next, map);
                    if (v < 0) bGap = true;
                    else if (v == 0) bEscape = true;
                    else nWorst = std::max(nWorst, v);
                    if (bGap || bEscape) break;
                }
                if (bGap) nKey = kDetailsNotAvailable;
                else if (!bEscape) nKey = std::int16_t(nWorst / 2 + 2);
                else {
                    // Black escapes White's mate: does Black mate instead?
                    nKey = kDetailsNoMate;
                    const int k = ValueForBlack(after, map);
                    if (k > 0) nKey = std::int16_t(-(k / 2) - 1);
                    else if (k < 0) ucComplete = 0;
                }
            }
        } else {
            const int v = ValueForWhite(after, map);
            if (v > 0) nKey = std::int16_t(v / 2 + 1);
            else if (v < 0) nKey = kDetailsNotAvailable;
            else {
                // White cannot mate after this move: does Black mate, whatever White answers?
                nKey = kDetailsNoMate;
                if (!bBlackBare) {
                    const std::int16_t nBlack = BlackMateAfterEveryWhiteMove(after, map);
                    if (nBlack == kDetailsNotAvailable) ucComplete = 0;
                    else nKey = nBlack;
                }
            }
        }
        out[nKey].push_back({move, GuiMoveText(node, move), kTablebaseDtzUnknown});
    }
    return ucComplete;
}

std::shared_ptr<const tables::TGlobalRegister> DisplayRegister(const TChessboard& node, tables::TGlobalRegisterMap& map,
                                                               int nMaxMen) {
    const std::uint64_t nKey = tables::GetPosTypeKey(node);
    if (nKey == 0) return nullptr;
    const std::optional<std::string> sType = tables::PosTypeFromKey(nKey);
    if (!sType || int(sType->size()) > nMaxMen) return nullptr;
    return map.GetOrLoad(nKey);
}

std::vector<TDetailsCell> LayOutTableDetails(const TDetailsMap& map, const TChessboard& node, bool bComplete) {
    const bool bBlackHasMen = !HasBareKing(node, false);
    return LayOutDetails(map, node, [&](std::int16_t v) -> std::pair<std::string, std::uint32_t> {
        if (v == kDetailsNotAvailable) return {"n.a.", 0x000000};
        if (v < 0) return {"L#" + std::to_string(-int(v)), 0xFA052E};
        if (v == 0 || v == kDetailsNoMate)
            return {!bComplete && bBlackHasMen ? "No #" : "Draw", 0xFCAD03};
        return {"#" + std::to_string(v), 2 * int(v) - 1 > int(node.m_nMoves) ? 0x333F8Au : 0x2AAB0Au};
    });
}

}  // namespace tarnwick::ui
