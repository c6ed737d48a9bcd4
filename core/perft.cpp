/*
 * Builds a searchable position from FEN text and counts or visits the tree of moves below it.
 * Black's generated list is already legal, while White's is pseudo-legal and a move counts once
 * the make-move accepts it. The recursive functions play each move on a copy in a preallocated
 * array of boards, one slot per ply, so siblings reuse a slot and no move is taken back.
 */
#include "core/perft.h"

#include <sstream>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"

namespace tarnwick {

TFenPosition::TFenPosition(std::string_view sFen, int nMoves) : m_pLine(std::make_unique<std::array<TChessboard, 6>>()) {
    auto& line = *m_pLine;
    // The one reading of a FEN, with the reasons solve gives for what it refuses.
    std::string sRead;
    if (std::string sWrong = ReadFenPosition(line[0], sFen, sRead); !sWrong.empty()) throw ChessException(sWrong);
    const std::vector<std::string_view> aFields = SplitFENFields(sRead);
    m_bWhiteToMove = line[0].WhiteToMove();
    const std::string_view sCastling = aFields.size() >= 3 ? aFields[2] : std::string_view();
    const std::string_view sEnPassant = aFields.size() >= 4 ? aFields[3] : std::string_view("-");
    // Without a castling field KQkq stands in, so a short FEN is taken to declare all four rights
    // and none is reported as withheld.
    m_sWithheldCastling = WithheldCastlingLetters(line[0], aFields.size() >= 3 ? sCastling : std::string_view("KQkq"));
    // Either way White makes nMoves moves and the last ply: for nMoves = 3, White to move gets 5
    // plies (W B W B W) and Black to move 6 (B W B W B W).
    const std::uint16_t nPlies = std::uint16_t(m_bWhiteToMove ? 2 * nMoves - 1 : 2 * nMoves);

    // Adds a line entry that differs from its predecessor just in parent and last move; the men
    // stay where they are. The parent is set after the copy, which would otherwise overwrite it.
    auto append = [&](const TMove& move) {
        TChessboard& prev = line[std::size_t(m_nLast)];
        TChessboard& next = line[std::size_t(++m_nLast)];
        next = prev;
        next.m_pParent = &prev;
        next.m_lastMove = move;
    };

    // Castlings the board allows but the FEN does not declare: a line entry on the rook's square.
    for (const int nRook : WithheldCastlingRookSquares(line[0], sCastling, aFields.size() >= 3))
        append(MakeMove(nRook, nRook));

    // En passant: the double step that passed over the given square.
    if (sEnPassant != "-") {
        // "e3" gives 4 + 8 * 2 = 20, so the White pawn went from 12 to 28; "e6" gives 44, a Black
        // pawn from 52 to 36. This entry goes in last, since the right depends on the last move.
        const int nSq = (sEnPassant[0] - 'a') + 8 * (sEnPassant[1] - '1');
        if (sEnPassant[1] == '6')
            append(MakeMove(nSq + 8, nSq - 8));  // Black pawn from rank 7 to rank 5
        else
            append(MakeMove(nSq - 8, nSq + 8));  // White pawn from rank 2 to rank 4
    }

    for (int i = 0; i <= m_nLast; ++i) {
        line[std::size_t(i)].m_nMoves = nPlies;
        line[std::size_t(i)].m_nRootMoves = nPlies;
    }
}

std::string MoveToUci(const TMove& move) {
    if (move.IsPass()) return "0000";
    return MoveCoordinates(move);
}

namespace {

// White's pseudo-legal moves, all batches: the move counts' and the window's generator, not the
// searches' (engine/state/move_lists.cpp).
std::uint8_t GeneratePseudoLegalWhiteMoves(TChessboard& node, TMove* pMoves) {
    // nCursor carries the generator's place from one batch to the next and must keep its value
    // between calls; nAll is where the next batch is written.
    std::uint8_t nAll = 0, nCount = 0, nCursor = 0;
    if (node.IsWhiteInCheck()) {
        GenerateNextWhiteManMoves(node, pMoves, &nCount, &nCursor);
        return nCount;
    }
    while (GenerateNextWhiteManMoves(node, pMoves + nAll, &nCount, &nCursor)) nAll = std::uint8_t(nAll + nCount);
    return nAll;
}

// Makes move on slot as a child of node; false when the make-move refuses it.
bool MakeChild(TChessboard& node, TMove move, TChessboard& slot) {
    CopyChild(slot, node);
    return node.WhiteToMove() ? MakeWhiteMove(slot, move) != 0 : MakeBlackMove(slot, move, 1) != 0;
}

// pSlots[0] takes this node's children in turn and the rest of the array serves the deeper plies,
// so the caller provides at least nDepth slots.
std::uint64_t PerftRec(TChessboard& node, int nDepth, TChessboard* pSlots, const std::function<bool()>* pStop) {
    // Asked well above the leaves: a deep count ends soon after a stop, at no cost to the count.
    if (pStop && nDepth >= 4 && (*pStop)()) throw TPerftStopped{};
    TMoveBuffer<kMaxMovesPerNode> aMoves;
    if (!node.WhiteToMove()) {
        const std::uint8_t n = GenerateLegalBlackMoves(node, aMoves);
        // These moves are legal as generated, so the last ply is counted without making them;
        // White's have to be tried even at depth 1.
        if (nDepth == 1) return n;
        std::uint64_t nTotal = 0;
        for (std::uint8_t i = 0; i < n; ++i)
            if (MakeChild(node, aMoves[i], pSlots[0])) nTotal += PerftRec(pSlots[0], nDepth - 1, pSlots + 1, pStop);
        return nTotal;
    }
    const std::uint8_t n = GeneratePseudoLegalWhiteMoves(node, aMoves);
    std::uint64_t nTotal = 0;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (!MakeChild(node, aMoves[i], pSlots[0])) continue;
        nTotal += nDepth == 1 ? 1 : PerftRec(pSlots[0], nDepth - 1, pSlots + 1, pStop);
    }
    return nTotal;
}

void WalkRec(TChessboard& node, int nDepth, TChessboard* pSlots, const std::function<void(TChessboard&)>& fn) {
    // fn runs before this node's moves are generated, so a change it makes to the node shapes the
    // walk below.
    fn(node);
    if (nDepth == 0) return;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = node.WhiteToMove() ? GeneratePseudoLegalWhiteMoves(node, aMoves) : GenerateLegalBlackMoves(node, aMoves);
    for (std::uint8_t i = 0; i < n; ++i)
        if (MakeChild(node, aMoves[i], pSlots[0])) WalkRec(pSlots[0], nDepth - 1, pSlots + 1, fn);
}

}  // namespace

std::vector<TMove> LegalMoves(TChessboard& node) {
    TMove aMoves[kMaxMovesPerNode];
    std::vector<TMove> moves;
    if (!node.WhiteToMove()) {
        const std::uint8_t n = GenerateLegalBlackMoves(node, aMoves);
        moves.assign(aMoves, aMoves + n);
        return moves;
    }
    const std::uint8_t n = GeneratePseudoLegalWhiteMoves(node, aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i)
        if (MakeChild(node, aMoves[i], child)) moves.push_back(aMoves[i]);
    return moves;
}

std::uint64_t Perft(TChessboard& node, int nDepth, const std::function<bool()>& fnStop) {
    // At depth 0 the node itself is the one leaf; PerftRec stops at depth 1 and must not be
    // entered with 0.
    if (nDepth <= 0) return 1;
    auto pSlots = std::make_unique<TChessboard[]>(std::size_t(nDepth));
    return PerftRec(node, nDepth, pSlots.get(), fnStop ? &fnStop : nullptr);
}

std::vector<std::pair<TMove, std::uint64_t>> PerftDivide(TChessboard& node, int nDepth,
                                                         const std::function<bool()>& fnStop) {
    std::vector<std::pair<TMove, std::uint64_t>> result;
    auto pSlots = std::make_unique<TChessboard[]>(std::size_t(nDepth) + 1);
    for (const TMove& move : LegalMoves(node)) {
        // The result can be ignored, because LegalMoves has already established that the move
        // stands.
        MakeChild(node, move, pSlots[0]);
        result.emplace_back(move, nDepth <= 1 ? 1
                                              : PerftRec(pSlots[0], nDepth - 1, pSlots.get() + 1,
                                                         fnStop ? &fnStop : nullptr));
    }
    return result;
}

void ForEachTreeNode(TChessboard& node, int nDepth, const std::function<void(TChessboard&)>& fn) {
    auto pSlots = std::make_unique<TChessboard[]>(std::size_t(nDepth) + 1);
    WalkRec(node, nDepth, pSlots.get(), fn);
}

}  // namespace tarnwick
