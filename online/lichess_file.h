// The ".lichess" cache file of a problem: a sequence of records with no header, little-endian.
// offset  size     field
//    0     1       L, the length of the query text (below 256)
//    1     1       move count, low byte (must equal the count at 6 + L)
//    2     L       the query text (FEN with '_' for blanks), no terminator
//  2+L     1       result (i8)
//  3+L     2       dtm (i16)
//  5+L     1       dtz
//  6+L     2       move count (0..255)
//  8+L     8 x n   the moves (TablebaseMove layout)
// The file comes from disk and may be damaged or hostile: the decoder reads only inside the
// bytes it is given and stops at the first record that is cut short or inconsistent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "online/tablebase_answer.h"

namespace tarnwick {

// The record of one answer; empty when the text is 256 bytes or longer or the answer has more
// than 255 moves (such answers are never written).
[[nodiscard]] std::vector<std::uint8_t> EncodeLiChessRecord(const std::string& sQuery, const TablebaseAnswer& answer);

struct TLiChessDecodeResult {
    std::size_t m_nRecords = 0;   // records handed on
    bool m_bDamaged = false;      // stopped at a bad record (the ones before it were handed on)
    std::size_t m_nBadOffset = 0; // where the bad record starts
};

// Calls fnRecord(query, answer) for each whole record in order; a false return from fnRecord
// marks that record bad and stops the walk.
TLiChessDecodeResult DecodeLiChessRecords(std::span<const std::uint8_t> spData,
                                          const std::function<bool(const std::string&, const TablebaseAnswer&)>& fnRecord);

// White's or Black's legal moves in the node (plain chess: the node's heuristics are ignored).
[[nodiscard]] std::vector<TMove> CollectLegalMoves(const TChessboard& node);
// Every move of the answer is one of the legal moves, and none is listed twice.
[[nodiscard]] bool AreAnswerMovesLegal(const TablebaseAnswer& answer, const std::vector<TMove>& vLegal);

// Reads a query text (FEN with '_' for blanks) into a node of its own, with the side to move
// from the text; false for a text that is no readable FEN of a valid position.
[[nodiscard]] bool ReadQueryPosition(const std::string& sQuery, TChessboard& node);

}  // namespace tarnwick
