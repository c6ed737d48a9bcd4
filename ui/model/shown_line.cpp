#include "ui/model/shown_line.h"

#include "problem/chess_problem.h"
#include "solving/user_moves.h"

namespace tarnwick::ui {

TShownLine::TShownLine() : m_aNodes(std::make_unique<TChessboard[]>(kNodeStackSize)) {}

std::size_t TShownLine::Reset(const TChessboard& start, const std::vector<TMove>& vLine) {
    m_aNodes[0] = PlainCopy(start);
    m_aNodes[0].m_pParent = nullptr;
    m_aNodes[0].m_pProblem = nullptr;
    m_vLine.clear();
    m_vTexts.clear();
    m_vRedo.clear();
    for (const TMove& m : vLine)
        if (!PlayNoRedo(m)) break;
    return m_vLine.size();
}

bool TShownLine::PlayNoRedo(const TMove& move) {
    const std::size_t n = m_vLine.size();
    const TChessboard& node = m_aNodes[n];
    if (node.m_nMoves == 0 || n + 1 >= std::size_t(kNodeStackSize)) return false;
    std::string sText = GuiMoveText(node, move);
    if (!MakeGuiMove(node, move, m_aNodes[n + 1])) return false;
    TMove m = move;
    m.m_score = 0;
    m_vLine.push_back(m);
    m_vTexts.push_back(std::move(sText));
    return true;
}

TUserMoveResult TShownLine::Play(const TMove& move) {
    if (Shown().m_nMoves == 0) return TUserMoveResult::NoPliesLeft;
    if (AtStart()) {
        // The first move needs a valid start position with Black's king not in check.
        TChessboard check = m_aNodes[0];
        if (!check.UpdateFromBoard(false) || check.IsBlackInCheck()) return TUserMoveResult::InvalidStart;
    }
    if (!PlayNoRedo(move)) return TUserMoveResult::Illegal;
    if (!m_vRedo.empty() && IsSameMove(m_vRedo.back().m_move, move))
        m_vRedo.pop_back();
    else
        m_vRedo.clear();
    return TUserMoveResult::Made;
}

bool TShownLine::TakeBack() {
    if (m_vLine.empty()) return false;
    m_vRedo.push_back(TRedoEntry{m_vLine.back(), m_vTexts.back()});
    m_vLine.pop_back();
    m_vTexts.pop_back();
    return true;
}

void TShownLine::TakeBackAll() {
    while (TakeBack()) {
    }
}

bool TShownLine::Redo() {
    if (m_vRedo.empty()) return false;
    if (!PlayNoRedo(m_vRedo.back().m_move)) return false;
    m_vRedo.pop_back();
    return true;
}

namespace {

// Castling rights as a board alone gives them (2: the a-rook, 1: the h-rook) against those the
// start position and the line leave.
bool CastlingReadsDifferently(const TShownLine& line, bool bWhite) {
    const TChessboard& shown = line.Shown();
    const TChessboard& start = line.Start();
    const int nKing = bWhite ? 4 : 60, nRookA = bWhite ? 0 : 56, nRookH = bWhite ? 7 : 63;
    const std::uint8_t ucKing = bWhite ? WHITE_KING : BLACK_KING, ucRook = bWhite ? WHITE_ROOK : BLACK_ROOK;
    if (shown.m_board[nKing] != ucKing) return false;
    if (shown.m_board[nRookA] != ucRook && shown.m_board[nRookH] != ucRook) return false;
    const int nAlone = (shown.m_board[nRookA] == ucRook ? 2 : 0) + (shown.m_board[nRookH] == ucRook ? 1 : 0);
    const auto Arrived = [&](int nSquare) {
        for (const TMove& m : line.Line())
            if ((m.m_to & 63) == nSquare) return true;
        return false;
    };
    int nLine = 0;
    if (start.m_board[nKing] == ucKing && !Arrived(nKing)) {
        if (shown.m_board[nRookA] == ucRook && start.m_board[nRookA] == ucRook && !Arrived(nRookA)) nLine += 2;
        if (shown.m_board[nRookH] == ucRook && start.m_board[nRookH] == ucRook && !Arrived(nRookH)) nLine += 1;
    }
    return nAlone != nLine;
}

// The last move was a pawn's double step that an enemy pawn beside it can take en passant.
bool EnPassantOpen(const TChessboard& shown) {
    if (!shown.m_pParent) return false;
    const int nTo = shown.m_lastMove.m_to & 63, nFrom = shown.m_lastMove.m_from & 63;
    const bool bWhiteToMove = shown.WhiteToMove();
    const int nLow = bWhiteToMove ? 32 : 24;
    if (nTo < nLow || nTo > nLow + 7 || nFrom != (bWhiteToMove ? nTo + 16 : nTo - 16)) return false;
    if (shown.m_board[nTo] != (bWhiteToMove ? BLACK_PAWN : WHITE_PAWN)) return false;
    const std::uint8_t ucCheck = bWhiteToMove ? shown.m_cWhiteKingCheck : shown.m_cBlackKingCheck;
    if ((ucCheck & 0x80) == 0 && ucCheck != nTo) return false;
    const std::uint8_t ucTaker = bWhiteToMove ? WHITE_PAWN : BLACK_PAWN;
    return (FileOf(nTo) > 0 && shown.m_board[nTo - 1] == ucTaker) || (FileOf(nTo) < 7 && shown.m_board[nTo + 1] == ucTaker);
}

}  // namespace

bool TShownLine::ReadsDifferentlyAlone() const {
    if (m_vLine.empty()) return false;
    return EnPassantOpen(Shown()) || CastlingReadsDifferently(*this, true) || CastlingReadsDifferently(*this, false);
}

std::unique_ptr<TChessboard[]> TShownLine::CopyLineNodes() const {
    if (m_vLine.empty()) return nullptr;
    auto p = std::make_unique<TChessboard[]>(m_vLine.size());
    for (std::size_t i = 0; i < m_vLine.size(); ++i) p[i] = m_aNodes[i + 1];
    return p;
}

}  // namespace tarnwick::ui
