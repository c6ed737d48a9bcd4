// A White rook on the Black king's file or rank, or a White bishop on its diagonal, held off the
// king by one Black man that cannot move along that line: the figure White should keep on its
// line (SH_KEYWHITEFIGURE). The detection of the root's heuristics asks for it.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Looks for the key figure; when found sets SH_KEYWHITEFIGURE in the node's Heur and records the
// figure's square, the shielding man's square and the kind of line in the thread state. The node
// needs search data.
[[nodiscard]] bool DetectKeyWhiteFigure(TChessboard& node);

// The figure on nFigure, shielded by the Black man on nShield, keeps its hold: White has no two
// heavy pieces for a square beside the king's line that Black leaves unguarded, and Black cannot
// take the figure safely.
[[nodiscard]] bool IsKeyFigureSetupSound(TChessboard& node, int nFigure, int nShield);

// White queens plus the White rooks that bear on (f, r), directly or over one free corner square
// that Black does not attack, number more than one.
[[nodiscard]] bool WhiteHasTwoHeavyPiecesForSquare(const TChessboard& node, int f, int r) noexcept;

struct TKeyFigure {
    std::uint8_t m_ucSquare = 255;
    bool m_bRepeated = false;
};
// Where the key White figure of SH_KEYWHITEFIGURE now stands behind a Black screen on a line from
// the Black king ({255, false} when none). m_bRepeated: the recorded rook itself, off the king's
// lines, while the king's last step left them and Black's shuffle back repeats.
[[nodiscard]] TKeyFigure FindKeyWhiteFigure(TChessboard& node);

}  // namespace tarnwick
