// Answers of the loopback server from the Gaviota tables (up to three men).
#include <mutex>
#include <sstream>

#include "core/make_move.h"
#include "core/movegen.h"
#include "online/lichess_file.h"
#include "tests/support/online/loopback_server.h"

#ifdef TARNWICK_GAVIOTA_TABLES
#include <gtb-probe.h>
#endif

namespace tarnwick::test {

namespace {

struct TValue {
    int m_nResult = -2;  // for the side to move: 1 win, 0 draw, -1 loss, -2 unknown
    int m_nDtm = 0;      // plies, signed for the side to move; only with m_bKnown
    bool m_bKnown = false;
};

#ifdef TARNWICK_GAVIOTA_TABLES
std::mutex g_csProbe;

bool InitTables() {
    static const bool s_bOk = [] {
        const char* aPaths[] = {TARNWICK_GAVIOTA_TABLES, nullptr};
        tb_init(0, tb_CP4, aPaths);
        tbcache_init(1 << 20, 50);
        return (tb_availability() & 3) == 3;
    }();
    return s_bOk;
}

unsigned char GaviotaPiece(std::uint8_t c) {
    switch (PieceKind(c)) {
    case PieceKind(WHITE_KING): return tb_KING;
    case PieceKind(WHITE_QUEEN): return tb_QUEEN;
    case PieceKind(WHITE_ROOK): return tb_ROOK;
    case PieceKind(WHITE_BISHOP): return tb_BISHOP;
    case PieceKind(WHITE_KNIGHT): return tb_KNIGHT;
    default: return tb_PAWN;
    }
}
#endif

int CountMen(const TChessboard& b) {
    int n = 0;
    for (const std::uint8_t c : b.m_board) n += c != EMPTY;
    return n;
}

TValue Probe(const TChessboard& b) {
    TValue v;
    const int nMen = CountMen(b);
    if (nMen == 2) return TValue{0, 0, true};
    if (nMen > 3) return v;
#ifdef TARNWICK_GAVIOTA_TABLES
    std::lock_guard lock(g_csProbe);
    if (!InitTables()) return v;
    unsigned aW[4], aB[4];
    unsigned char aWp[4], aBp[4];
    int w = 0, k = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = b.m_board[sq];
        if (c == EMPTY) continue;
        if (IsWhiteMan(c)) {
            aW[w] = unsigned(sq);
            aWp[w++] = GaviotaPiece(c);
        } else {
            aB[k] = unsigned(sq);
            aBp[k++] = GaviotaPiece(c);
        }
    }
    aW[w] = tb_NOSQUARE;
    aWp[w] = tb_NOPIECE;
    aB[k] = tb_NOSQUARE;
    aBp[k] = tb_NOPIECE;
    unsigned nInfo = 0, nPlies = 0;
    const unsigned nStm = b.WhiteToMove() ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
    if (!tb_probe_hard(nStm, tb_NOSQUARE, tb_NOCASTLE, aW, aB, aWp, aBp, &nInfo, &nPlies)) return v;
    if (nInfo == tb_DRAW) return TValue{0, 0, true};
    if (nInfo != tb_WMATE && nInfo != tb_BMATE) return v;
    const bool bMoverWins = (nInfo == tb_WMATE) == b.WhiteToMove();
    return TValue{bMoverWins ? 1 : -1, bMoverWins ? int(nPlies) : -int(nPlies), true};
#else
    return v;
#endif
}

void WriteValue(std::ostringstream& os, const TValue& v) {
    os << "\"category\":\"" << (!v.m_bKnown ? "unknown" : v.m_nResult > 0 ? "win" : v.m_nResult < 0 ? "loss" : "draw")
       << "\",\"dtz\":null,\"dtm\":";
    if (v.m_bKnown && v.m_nResult != 0) os << v.m_nDtm;
    else os << "null";
}

std::string Uci(const TMove& m) {
    std::string s;
    s += char('a' + (m.m_from & 7));
    s += char('1' + (m.m_from >> 3));
    s += char('a' + (m.m_to & 7));
    s += char('1' + (m.m_to >> 3));
    switch (m.PromotionKind()) {
    case 12: s += 'q'; break;
    case 8: s += 'r'; break;
    case 4: s += 'b'; break;
    case 16: s += 'n'; break;
    default: break;
    }
    return s;
}

}  // namespace

bool HaveGaviotaTables() {
#ifdef TARNWICK_GAVIOTA_TABLES
    std::lock_guard lock(g_csProbe);
    return InitTables();
#else
    return false;
#endif
}

std::optional<std::string> GaviotaAnswerJson(const std::string& sFen) {
    std::string sQuery = sFen;
    for (char& c : sQuery)
        if (c == ' ') c = '_';
    TChessboard node{};
    if (!ReadQueryPosition(sQuery, node)) return std::nullopt;
    std::ostringstream os;
    os << '{';
    WriteValue(os, Probe(node));
    os << ",\"moves\":[";
    bool bFirst = true;
    for (const TMove& legal : CollectLegalMoves(node)) {
        TChessboard child;
        CopyChild(child, node);
        TMove m = legal;
        const bool bMade = node.WhiteToMove() ? MakeWhiteMove(child, m) != 0 : MakeBlackMove(child, m, 0) != 0;
        if (!bMade) continue;
        os << (bFirst ? "" : ",") << "{\"uci\":\"" << Uci(legal) << "\",";
        WriteValue(os, Probe(child));
        os << '}';
        bFirst = false;
    }
    os << "]}";
    return os.str();
}

}  // namespace tarnwick::test
