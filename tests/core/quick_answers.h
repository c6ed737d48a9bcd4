// The quick answers of the evasion and defence tests on one node against its naive legal moves.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/evasions.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/core/naive_moves.h"

namespace tarnwick::testing {

// Index 35 is file 3 and rank 4 and gives "d5", the form in which the naive moves begin.
inline std::string QuickSquareName(int nSq) { return {char('a' + FileOf(nSq)), char('1' + RankOf(nSq))}; }

// A legal king step (not castling) among the naive moves.
inline bool HasKingStep(const std::vector<std::string>& naive, int nKing) {
    // Moves are matched by their first two characters. Castling such as e1g1 shifts the file by
    // two and is filtered out, while e1f1 passes.
    const std::string sKing = QuickSquareName(nKing);
    return std::any_of(naive.begin(), naive.end(),
                       [&](const std::string& s) { return s.compare(0, 2, sKing) == 0 && std::abs(s[2] - s[0]) <= 1; });
}

// Returns an empty string on agreement, else the name of the first test that failed and the
// position.
inline std::string CheckQuickAnswers(TChessboard& node) {
    const auto naive = NaiveLegalMoves(node);
    const std::string sFen = GetFENString(node, false);
    if (!node.WhiteToMove()) {
        // Some legal move must exist exactly when the check can be met, so a true answer with an
        // empty list, or a false one with moves in it, is the error.
        if (node.IsBlackInCheck() && CanBlackDefendCheck(node) == naive.empty()) return "CanBlackDefendCheck " + sFen;
        const int k = node.BlackKingSquare();
        if (BlackKingHasFlightSquare(node, FileOf(k), RankOf(k)) != HasKingStep(naive, k)) return "BlackKingHasFlightSquare " + sFen;
        // This question is put only to positions without check.
        if (!node.IsBlackInCheck() && HasBlackExactlyOneLegalMove(node) != (naive.size() == 1))
            return "HasBlackExactlyOneLegalMove " + sFen;
        return "";
    }
    const int k = node.WhiteKingSquare();
    if (CanWhiteKingEscape(node) != HasKingStep(naive, k)) return "CanWhiteKingEscape " + sFen;
    if (node.IsWhiteInCheck()) {
        // Each pawn's evasions, once made, are exactly that pawn's legal moves.
        for (int s = 0; s < 64; ++s) {
            if (node.m_board[s] != WHITE_PAWN) continue;
            TMove aMoves[kMaxMovesPerNode];
            const int n = GenerateWhitePawnEvasions(node, FileOf(s), RankOf(s), aMoves);
            std::vector<std::string> made, expected;
            for (int i = 0; i < n; ++i) {
                TChessboard child = node;
                child.m_pParent = &node;
                // The generator may offer moves that leave the king in check; those are refused
                // when made and drop out of the comparison.
                if (MakeWhiteMove(child, aMoves[i])) made.push_back(MoveToUci(aMoves[i]));
            }
            const std::string sFrom = QuickSquareName(s);
            for (const auto& m : naive)
                if (m.compare(0, 2, sFrom) == 0) expected.push_back(m);
            // Only the made moves are sorted, so the comparison relies on the naive list already
            // being in text order. A move generated twice also counts as a mismatch.
            std::sort(made.begin(), made.end());
            if (made != expected) return "GenerateWhitePawnEvasions " + sFen;
        }
    }
    return "";
}


}  // namespace tarnwick::testing
