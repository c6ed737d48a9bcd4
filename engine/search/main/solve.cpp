#include "engine/search/main/solve.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

#include "core/fen.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/engine_run.h"
#include "engine/search/main/start_position.h"
#include "engine/search/stores/table_probe.h"
#include "problem/chess_problem.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "problem/options.h"

namespace tarnwick {

namespace {

// A square for the neutral last move of a history: not one whose arrival would cancel a castling.
// The side that made the last move passes with its own king where it can.
[[nodiscard]] int NeutralSquare(const TChessboard& root) noexcept {
    const int nBlack = root.BlackKingSquare(), nWhite = root.WhiteKingSquare();
    auto bNeutral = [](int sq) { return sq != 0 && sq != 4 && sq != 7 && sq != 56 && sq != 60 && sq != 63; };
    const int nMover = root.WhiteToMove() ? nBlack : nWhite, nOther = root.WhiteToMove() ? nWhite : nBlack;
    if (bNeutral(nMover)) return nMover;
    if (bNeutral(nOther)) return nOther;
    return 27;
}

}  // namespace

bool TRootHistory::Apply(TChessboard& root, std::string_view sCastling, std::string_view sEnPassant) {
    const bool bWhiteToMove = root.WhiteToMove();
    const bool bEnPassant = !sEnPassant.empty() && sEnPassant != "-";
    if (!IsEnPassantFieldValid(root, sEnPassant, bWhiteToMove)) return false;
    // The pawn of the side not to move that has just made its double step.
    const int nFile = bEnPassant ? sEnPassant[0] - 'a' : 0;
    const int nFrom = bEnPassant ? SquareOf(nFile, bWhiteToMove ? 6 : 1) : -1;
    const int nTo = bEnPassant ? SquareOf(nFile, bWhiteToMove ? 4 : 3) : -1;
    m_node = root;
    m_node.m_pParent = nullptr;
    m_node.m_nMoves = 0;  // never taken for a repeated position
    bool bNeeded = bEnPassant;
    for (const int nRook : WithheldCastlingRookSquares(root, sCastling, true)) {
        // The position the line starts from lacks that rook: the right is gone.
        m_node.m_board[nRook] = EMPTY;
        bNeeded = true;
    }
    if (!bNeeded) return true;
    if (bEnPassant) {
        m_node.m_board[nTo] = EMPTY;
        m_node.m_board[nFrom] = bWhiteToMove ? BLACK_PAWN : WHITE_PAWN;
        root.m_lastMove = MakeMove(nFrom, nTo);
    } else {
        const int sq = NeutralSquare(root);
        root.m_lastMove = MakeMove(sq, sq);
    }
    root.m_pParent = &m_node;
    return true;
}

namespace {

bool IsWholeNumber(std::string_view s) noexcept {
    return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string CheckFENFields(const TChessboard& board, const std::vector<std::string_view>& aFields) {
    if (aFields.size() != 1 && aFields.size() != 4 && aFields.size() != 6)
        return "the FEN has " + std::to_string(aFields.size()) +
               " fields: give the placement alone, or placement, side to move, castling and en passant, "
               "and optionally the two move counters";
    if (aFields.size() == 1) return {};
    if (aFields[1] != "w" && aFields[1] != "b")
        return "the side to move must be w or b, not '" + platform::PrintableText(aFields[1], 20) + "'";
    const std::string_view sCastling = aFields[2];
    if (sCastling != "-") {
        static constexpr std::string_view kOrder = "KQkq";
        std::size_t nNext = 0;
        for (const char c : sCastling) {
            const std::size_t n = kOrder.find(c, nNext);
            if (n == std::string_view::npos)
                return "the castling field must be '-' or some of KQkq in that order, not '" +
                       platform::PrintableText(sCastling, 20) + "'";
            nNext = n + 1;
            const bool bWhite = c == 'K' || c == 'Q';
            const int nKing = bWhite ? 4 : 60, nRook = (c == 'K' ? 7 : c == 'Q' ? 0 : c == 'k' ? 63 : 56);
            if (board.m_board[nKing] != (bWhite ? WHITE_KING : BLACK_KING) ||
                board.m_board[nRook] != (bWhite ? WHITE_ROOK : BLACK_ROOK))
                return std::string("castling right ") + c + " needs the " + (bWhite ? "white" : "black") +
                       " king on " + (bWhite ? "e1" : "e8") + " and a rook on " +
                       (c == 'K' ? "h1" : c == 'Q' ? "a1" : c == 'k' ? "h8" : "a8");
        }
    }
    const std::string_view sEnPassant = aFields[3];
    if (sEnPassant != "-" && (sEnPassant.size() != 2 || sEnPassant[0] < 'a' || sEnPassant[0] > 'h' ||
                              (sEnPassant[1] != '3' && sEnPassant[1] != '6')))
        return "the en-passant field must be '-' or a square on the third or sixth rank, not '" +
               platform::PrintableText(sEnPassant, 20) + "'";
    if (aFields.size() == 6) {
        if (!IsWholeNumber(aFields[4]))
            return "the halfmove counter must be a whole number, not '" + platform::PrintableText(aFields[4], 20) + "'";
        if (!IsWholeNumber(aFields[5]) || aFields[5].find_first_not_of('0') == std::string_view::npos)
            return "the move number must be a whole number from 1, not '" + platform::PrintableText(aFields[5], 20) + "'";
    }
    return {};
}

bool SetUpRootFromFen(TChessboard& root, TRootHistory& history, std::string_view sFen, int nMoves, std::string& sError) {
    if (nMoves < 1 || 2 * nMoves - 1 > 599) {
        sError = "the number of moves must be 1 to 300";
        return false;
    }
    // The fields after the placement: side to move, castling, en passant.
    const std::vector<std::string_view> aFields = SplitFENFields(sFen);
    if (aFields.size() >= 2 && aFields[1] != "w") {
        sError = aFields[1] == "b" ? "only positions with White to move can be solved as mate in n"
                                   : "the side to move must be w or b, not '" + platform::PrintableText(aFields[1], 20) + "'";
        return false;
    }
    bool bMismatch = false, bEnPassant = false;
    try {
        if (!ParseFEN(root, sFen, bMismatch, bEnPassant)) {
            sError = "malformed FEN placement";
            return false;
        }
    } catch (const ChessException& e) {
        sError = e.GetText();
        return false;
    } catch (const std::string& s) {
        sError = s;
        return false;
    }
    if (std::string sWrong = CheckFENFields(root, aFields); !sWrong.empty()) {
        sError = std::move(sWrong);
        return false;
    }
    root.m_pParent = nullptr;
    root.m_lastMove = TMove{};
    root.m_nMoves = std::uint16_t(2 * nMoves - 1);
    root.m_nRootMoves = std::uint16_t(2 * nMoves - 1);
    try {
        CheckStartPositionSides(root, root.m_nMoves);
    } catch (const ChessException& e) {
        sError = e.GetText();
        return false;
    }
    const std::string_view sCastling = aFields.size() >= 3 ? aFields[2] : std::string_view("KQkq");
    const std::string_view sEnPassant = aFields.size() >= 4 ? aFields[3] : std::string_view("-");
    if (!history.Apply(root, sCastling, sEnPassant)) {
        sError = EnPassantFault(sEnPassant, true);
        return false;
    }
    return true;
}

std::string EnPassantFault(std::string_view sEnPassant, bool bWhiteToMove) {
    if (sEnPassant.size() != 2) return "the en-passant square does not fit the position";
    if (sEnPassant[1] != (bWhiteToMove ? '6' : '3'))
        return std::string("the en-passant square must be on the ") + (bWhiteToMove ? "sixth" : "third") +
               " rank with " + (bWhiteToMove ? "White" : "Black") + " to move";
    // The square passed, the pawn's square now and the square it came from.
    const char cFile = sEnPassant[0];
    const std::string sPassed{cFile, bWhiteToMove ? '6' : '3'};
    const std::string sOn{cFile, bWhiteToMove ? '5' : '4'};
    const std::string sFrom{cFile, bWhiteToMove ? '7' : '2'};
    return "the en-passant square " + sPassed + " does not fit the position: it needs a " +
           (bWhiteToMove ? "black" : "white") + " pawn on " + sOn + " that has just come from " + sFrom + " (" +
           sPassed + " and " + sFrom + " empty)";
}

bool SetUpProblemFromFen(TChessProblem& problem, TRootHistory& history, std::string_view sFen, int nMoves,
                         std::string& sError) {
    TChessboard* pRoot = problem.GetPosition();
    if (!pRoot) {
        sError = "the problem has no position node";
        return false;
    }
    if (!SetUpRootFromFen(*pRoot, history, sFen, nMoves, sError)) return false;
    pRoot->m_pProblem = &problem;
    problem.m_nKind = std::uint8_t(ProblemKind::Mate);
    problem.SetPlies(std::uint16_t(2 * nMoves - 1));
    // A problem a run sets up for one of its steps reads the run's tables.
    AdoptRunTables(problem);
    return true;
}

void SearchMateInOneThread(TChessProblem& problem, TMoveList& solutions, TSolveOutcome& outcome) {
    TChessboard* pRoot = problem.GetPosition();
    const int nPlies = problem.m_nSearchPlies > 0 ? problem.m_nSearchPlies : problem.m_nPlies;
    // Every position is checked before it is solved; a refused one fails this problem only.
    InitProblemStartPosition(*pRoot, std::uint16_t(nPlies), false);
    TFindMateEntryResult entry;
    auto fnSearch = [&] {
        const bool bFresh = Options().m_bClearRegisterOnStartSolving;
        // With the detection on, the first pass runs under the special heuristics it
        // chooses at the root (the entry goes straight on to the plain pass when it
        // chooses none).
        const bool bDetect = nPlies > 3 && IsSpecialHeuristicsDetectionOn(&problem) && SpecialHeuristicsHooks().fnDetect;
        const std::uint8_t ucFirstPass = bDetect ? 1 : 2;
        entry = FindMateEntry(pRoot, nPlies, &solutions,
                              TFindMateEntryOptions{.m_bFreshRegister = bFresh, .m_ucFirstPass = ucFirstPass});
    };
    // The search needs a stack that holds the deepest line with room to spare: a caller
    // started with one (the driver's command thread) runs it itself, which spares a short
    // problem of a long collection a thread's start and end; any other gets a thread.
    if (platform::CurrentThreadStackBytes() >= kSearchThreadStackBytes) {
        fnSearch();
    } else {
        platform::TThreadOptions options;
        options.m_nStackBytes = kSearchThreadStackBytes;
        platform::TThread thread(fnSearch, options);
        thread.Join();
        if (std::exception_ptr p = thread.Exception()) std::rethrow_exception(p);
    }
    outcome.m_eCompletion = entry.m_eCompletion;
    outcome.m_uRootHeur = ThreadState(*pRoot).m_uRootHeur;
    outcome.m_ucRootEdgeForm = ThreadState(*pRoot).m_ucRootEdgeForm;
}

std::string MoveToLongAlgebraic(const TMove& move) { return MoveCoordinates(move); }

const char* CompletionName(TSearchCompletion e) noexcept {
    switch (e) {
    case TSearchCompletion::Complete: return "complete";
    case TSearchCompletion::Stopped: return "stopped";
    case TSearchCompletion::Failed: return "failed";
    }
    return "failed";
}

}  // namespace tarnwick
