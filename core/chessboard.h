// TChessboard: the position and search node. A child is a byte copy of its parent with one move
// made on it (there is no unmake), so the node stays a trivially copyable 144-byte record and
// copying it never allocates. The thread's search data is only pointed to; cloning it together
// with a node is the search's business, done by a named function there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/heuristic_flags.h"
#include "core/types.h"

namespace tarnwick {

class TChessProblem;       // problem/chess_problem.h, above the core: only pointed to here
struct TSearchThreadData;  // engine/search; core never reads its layout

// Search result byte, produced by the searches and kept in nodes and registers.
using TSearchResult = std::uint8_t;
inline constexpr TSearchResult RESULT_NO_MATE = 0;
inline constexpr TSearchResult RESULT_MATE = 1;
inline constexpr TSearchResult RESULT_FFM_DEPTH_END = 0xFC;
inline constexpr TSearchResult RESULT_REPETITION = 0xFD;
inline constexpr TSearchResult RESULT_DOUBTFUL = 0xFF;

// m_usNodeFlags bits.
inline constexpr std::uint16_t NODE_FLAG_CONSTRUCTED = 0x0004;       // bit 2, set by the constructor
inline constexpr std::uint16_t NODE_FLAG_EDGE_DISTANCE_MASK = 0x0018; // bits 3-4: Black king's edge distance
inline constexpr int NODE_FLAG_EDGE_DISTANCE_SHIFT = 3;
inline constexpr std::uint16_t NODE_FLAG_QUEEN_PROMOTION = 0x0080;   // bit 7, White promoted to a queen
inline constexpr std::uint16_t NODE_FLAG_BLACK_MARK_5 = 0x0020;      // bits 5, 6, 8: Black make-move markers
inline constexpr std::uint16_t NODE_FLAG_BLACK_MARK_6 = 0x0040;
inline constexpr std::uint16_t NODE_FLAG_BLACK_MARK_8 = 0x0100;
inline constexpr std::uint16_t NODE_FLAG_WHITE_KING_MARCH = 0x4000; // the root detection found a White king march

// m_ucLineState: bits 0-1 OneColorPlayState, bits 2-3 and 4-5 the capture counters of the two
// sides kept by the make-moves, bits 6-7 unused.
inline constexpr std::uint8_t LINE_STATE_ONE_COLOR_MASK = 0x03;
inline constexpr std::uint8_t LINE_STATE_CAPTURE_COUNTERS_MASK = 0x3C;

// Layout (x86-64):
//   offset size field
//   0      64   m_board                      piece code per square
//   64     8    m_pProblem                   TChessProblem*, null until a solver sets it
//   72     8    DLFUSquares                  squares kept blocked by SH_DONTLETFIGUREUNBLOCK, 255 free
//   80     8    m_pParent                    node this one was made from; null at a root
//   88     8    m_pSearchData                owning thread's TSearchThreadData, null for a plain position
//   96     4    m_lastMove                   move from the parent; score byte 1 after en passant, else 0
//   100    2    m_nMoves                     plies remaining; odd = White to move
//   102    2    m_nRootMoves                 m_nMoves of the search root (root: both equal)
//   104    4    Heur                         active special heuristics
//   108    4    HeurParams                   their packed parameters
//   112    2    m_shPositionTraits           traits found at the root by the detection
//   114    2    m_usNodeFlags                flag word (NODE_FLAG_*)
//   116    1    m_ucLineState                OneColorPlayState and capture counters
//   117    1    m_ucSearchType               1 after construction and in level searches, 2 root drivers, 0 two callers
//   118    4    m_cWhiteKingFile/Rank, m_cBlackKingFile/Rank
//   122    2    m_cWhiteKingCheck, m_cBlackKingCheck   255 none, checker's square, 64 double
//   124    10   m_nWhiteQueens ... m_nBlackPawns       man counters, White/Black pairs
//   134    2    m_whiteRookSquares           first two White rooks
//   136    2    m_whiteBishopSquares         first two White bishops
//   138    2    m_whiteKnightSquares         first two White knights
//   140    1    m_whiteQueenSquare
//   141    1    m_bWhitePieceSquaresValid    1 while the cached squares above are complete
//   142    2    m_usReversibleMark           the search's count of reversible plies above the node; 0 unknown
//   = 144
struct TChessboard {
    std::uint8_t m_board[64];
    TChessProblem* m_pProblem;
    std::uint8_t DLFUSquares[8];
    TChessboard* m_pParent;
    TSearchThreadData* m_pSearchData;
    TMove m_lastMove;
    std::uint16_t m_nMoves;
    std::uint16_t m_nRootMoves;
    std::uint32_t Heur;
    std::uint32_t HeurParams;
    std::uint16_t m_shPositionTraits;
    std::uint16_t m_usNodeFlags;
    std::uint8_t m_ucLineState;
    std::uint8_t m_ucSearchType;
    std::int8_t m_cWhiteKingFile;
    std::int8_t m_cWhiteKingRank;
    std::int8_t m_cBlackKingFile;
    std::int8_t m_cBlackKingRank;
    // Check bytes are kept unsigned: a value with the top bit set (255) means "no check".
    std::uint8_t m_cWhiteKingCheck;
    std::uint8_t m_cBlackKingCheck;
    std::uint8_t m_nWhiteQueens, m_nBlackQueens;
    std::uint8_t m_nWhiteRooks, m_nBlackRooks;
    std::uint8_t m_nWhiteBishops, m_nBlackBishops;
    std::uint8_t m_nWhiteKnights, m_nBlackKnights;
    std::uint8_t m_nWhitePawns, m_nBlackPawns;
    std::uint8_t m_whiteRookSquares[2];
    std::uint8_t m_whiteBishopSquares[2];
    std::uint8_t m_whiteKnightSquares[2];
    std::uint8_t m_whiteQueenSquare;
    std::uint8_t m_bWhitePieceSquaresValid;
    // How many of the moves leading to this node are reversible (no capture, no pawn move), as the
    // search worked it out when it made the node, tagged with the squares of m_lastMove: a copy
    // that made another move without restamping it reads as unknown. 0 (the constructor's) is
    // unknown; the search (engine/search/main/find_mate.h) reads and writes it.
    std::uint16_t m_usReversibleMark;

    // Node construction: empty board, king bytes and DLFUSquares 255, null problem, parent and
    // search data, Heur, HeurParams, m_nRootMoves and traits 0, flags = bit 2, OneColorPlayState 0,
    // m_ucSearchType 1. Check bytes, counters and cached squares are derived by InitFromBoard.
    // Inline: a node declared only to be overwritten by a copy costs nothing once inlined.
    TChessboard() noexcept;

    // Derives every board field from m_board and validates. Throws ChessException "Pawns cannot
    // occupy 1st nor 8th line of the chessboard.", "Illegal number of kings." or "Both kings
    // attacked."; fields written before the throw stay written. bClearHeuristics also zeroes Heur
    // and m_shPositionTraits (HeurParams stays).
    bool InitFromBoard(bool bClearHeuristics);
    // The same derivation, reporting the three faults by returning false.
    [[nodiscard]] bool UpdateFromBoard(bool bClearHeuristics) noexcept;

    // Writes code on the (empty) square and counts it, keeping king bytes and the cache in step.
    void PlacePiece(int nSq, std::uint8_t ucCode) noexcept;
    // Takes the man on nSq out of the counters (the board is not touched).
    void UncountPiece(int nSq, std::uint8_t ucCode) noexcept;
    void RefreshWhitePieceSquares() noexcept;
    void CountWhitePromotion(const TMove* pMove) noexcept;
    void CountBlackPromotion(const TMove* pMove) noexcept;
    // Writes the Black king's edge distance into the flag word.
    void UpdateBlackKingEdgeDistance() noexcept;

    // The square where the man that stood on nSq at the root stands now; 255 when captured.
    [[nodiscard]] std::uint8_t TrackSquareFromRoot(int nSq) const noexcept;
    // Whether the man on nSq came from a Black pawn along the line (see chessboard.cpp); with
    // nMaxSteps >= 0 the walk goes at most that many moves of the same side further up.
    [[nodiscard]] bool CameFromBlackPawn(int nSq, int nMaxSteps = -1) const noexcept;
    [[nodiscard]] bool IsKnightCheckingCycle(int n) const noexcept;

    // Inline accessors of derived facts.
    [[nodiscard]] bool WhiteToMove() const noexcept { return (m_nMoves & 1) != 0; }
    [[nodiscard]] bool IsSearchRoot() const noexcept { return m_nMoves == m_nRootMoves; }
    [[nodiscard]] int WhiteKingSquare() const noexcept { return m_cWhiteKingFile + 8 * m_cWhiteKingRank; }
    [[nodiscard]] int BlackKingSquare() const noexcept { return m_cBlackKingFile + 8 * m_cBlackKingRank; }
    [[nodiscard]] bool IsWhiteInCheck() const noexcept { return (m_cWhiteKingCheck & 0x80) == 0; }
    [[nodiscard]] bool IsBlackInCheck() const noexcept { return (m_cBlackKingCheck & 0x80) == 0; }
    [[nodiscard]] std::uint8_t OneColorPlayState() const noexcept { return m_ucLineState & LINE_STATE_ONE_COLOR_MASK; }
    [[nodiscard]] int BlackKingEdgeDistance() const noexcept {
        return (m_usNodeFlags & NODE_FLAG_EDGE_DISTANCE_MASK) >> NODE_FLAG_EDGE_DISTANCE_SHIFT;
    }
    // The node at the end of the parent chain: the thread's root, whose board decides castling.
    [[nodiscard]] const TChessboard* RootNode() const noexcept {
        const TChessboard* p = this;
        while (p->m_pParent) p = p->m_pParent;
        return p;
    }
};

inline TChessboard::TChessboard() noexcept
    : m_board{},
      m_pProblem(nullptr),
      DLFUSquares{SQ_NONE, SQ_NONE, SQ_NONE, SQ_NONE, SQ_NONE, SQ_NONE, SQ_NONE, SQ_NONE},
      m_pParent(nullptr),
      m_pSearchData(nullptr),
      m_lastMove{},
      m_nMoves(0),
      m_nRootMoves(0),
      Heur(0),
      HeurParams(0),
      m_shPositionTraits(0),
      m_usNodeFlags(NODE_FLAG_CONSTRUCTED),
      m_ucLineState(0),
      m_ucSearchType(1),
      m_cWhiteKingFile(-1),
      m_cWhiteKingRank(-1),
      m_cBlackKingFile(-1),
      m_cBlackKingRank(-1),
      m_cWhiteKingCheck(CHECK_NONE),
      m_cBlackKingCheck(CHECK_NONE),
      m_nWhiteQueens(0), m_nBlackQueens(0),
      m_nWhiteRooks(0), m_nBlackRooks(0),
      m_nWhiteBishops(0), m_nBlackBishops(0),
      m_nWhiteKnights(0), m_nBlackKnights(0),
      m_nWhitePawns(0), m_nBlackPawns(0),
      m_whiteRookSquares{SQ_NONE, SQ_NONE},
      m_whiteBishopSquares{SQ_NONE, SQ_NONE},
      m_whiteKnightSquares{SQ_NONE, SQ_NONE},
      m_whiteQueenSquare(SQ_NONE),
      m_bWhitePieceSquaresValid(0),
      m_usReversibleMark(0) {}

// Inline: every king move of Black's make-move writes it.
inline void TChessboard::UpdateBlackKingEdgeDistance() noexcept {
    const int nFile = EDGE_DISTANCE_TABLE[std::size_t(m_cBlackKingFile & 7)];
    const int nRank = EDGE_DISTANCE_TABLE[std::size_t(m_cBlackKingRank & 7)];
    const int nDist = nFile < nRank ? nFile : nRank;
    m_usNodeFlags = std::uint16_t((m_usNodeFlags & ~NODE_FLAG_EDGE_DISTANCE_MASK) |
                                  (nDist << NODE_FLAG_EDGE_DISTANCE_SHIFT));
}

static_assert(sizeof(TChessboard) == 144);
static_assert(std::is_trivially_copyable_v<TChessboard> && std::is_standard_layout_v<TChessboard>);
static_assert(offsetof(TChessboard, m_pProblem) == 64);
static_assert(offsetof(TChessboard, DLFUSquares) == 72);
static_assert(offsetof(TChessboard, m_pParent) == 80);
static_assert(offsetof(TChessboard, m_pSearchData) == 88);
static_assert(offsetof(TChessboard, m_lastMove) == 96);
static_assert(offsetof(TChessboard, m_nMoves) == 100);
static_assert(offsetof(TChessboard, m_nRootMoves) == 102);
static_assert(offsetof(TChessboard, Heur) == 104);
static_assert(offsetof(TChessboard, HeurParams) == 108);
static_assert(offsetof(TChessboard, m_shPositionTraits) == 112);
static_assert(offsetof(TChessboard, m_usNodeFlags) == 114);
static_assert(offsetof(TChessboard, m_ucLineState) == 116);
static_assert(offsetof(TChessboard, m_ucSearchType) == 117);
static_assert(offsetof(TChessboard, m_cWhiteKingFile) == 118);
static_assert(offsetof(TChessboard, m_cWhiteKingCheck) == 122);
static_assert(offsetof(TChessboard, m_nWhiteQueens) == 124);
static_assert(offsetof(TChessboard, m_nBlackPawns) == 133);
static_assert(offsetof(TChessboard, m_whiteRookSquares) == 134);
static_assert(offsetof(TChessboard, m_whiteQueenSquare) == 140);
static_assert(offsetof(TChessboard, m_bWhitePieceSquaresValid) == 141);
static_assert(offsetof(TChessboard, m_usReversibleMark) == 142);

// Moves a man for the length of a scope (board, counters, cache and king bytes; check bytes and
// edge-distance bits are not touched; en passant is not modelled). A pawn reaching the last rank
// becomes the promotion kind, a queen when the kind is 0.
class TTemporaryPieceMove {
public:
    TTemporaryPieceMove(TChessboard& node, int nFrom, int nTo, std::uint8_t ucPromotionKind = 0) noexcept;
    ~TTemporaryPieceMove();
    TTemporaryPieceMove(const TTemporaryPieceMove&) = delete;
    TTemporaryPieceMove& operator=(const TTemporaryPieceMove&) = delete;

private:
    TChessboard& m_node;
    std::uint8_t m_ucMover;
    std::uint8_t m_ucPlaced;
    std::uint8_t m_ucCaptured;
    std::uint8_t m_ucFrom;
    std::uint8_t m_ucTo;
};

// Takes the man on a square off the board and out of the counters until the end of the scope.
class TTemporaryPieceRemoval {
public:
    TTemporaryPieceRemoval(TChessboard& node, int nSq) noexcept;
    ~TTemporaryPieceRemoval();
    TTemporaryPieceRemoval(const TTemporaryPieceRemoval&) = delete;
    TTemporaryPieceRemoval& operator=(const TTemporaryPieceRemoval&) = delete;

private:
    TChessboard& m_node;
    std::uint8_t m_ucCode;
    std::uint8_t m_ucSquare;
};

}  // namespace tarnwick
