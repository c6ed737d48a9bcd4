/*
 * Lowers the ordering key of a White king or pawn move when Black's replies run into table mates
 * with the White rook and Black's pawns off the board. AddNoMoveProbeTerm gates the work;
 * FindMateByNoMoveRegister edits the child, plays the replies and asks the slot for mate lengths,
 * and the longest one becomes the score drop. The slot is one object for the whole process, filled
 * by the first position that reaches it. A missing table or an uncovered reply comes out as 0,
 * which means no drop.
 */
#include "engine/ordering/white_scorer/score_white_moves_no_move.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/make_move.h"
#include "core/node_restore.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_coverage.h"
#include "engine/search/stores/table_probe.h"
#include "engine/ordering/white_scorer/white_scorer_terms.h"
#include "tables/global_register.h"
#include "tables/pos_type.h"

namespace tarnwick {

// Only the first call's position reaches the reader; later calls get the same pointer whatever
// their material, null after a failed load.
const TNoMoveTable* TNoMoveTableSlot::Get(const TChessboard& position) {
    std::call_once(m_once, [&] {
        ++m_nLoadAttempts;
        if (!m_fnReader) return;
        try {
            // An exception must not leave the lambda: call_once would then treat the load as not
            // done and run it again on the next Get.
            m_pTable = m_fnReader(kNoMoveTableFile, position);
        } catch (...) {
            m_pTable.reset();  // a reader that throws counts as a failed load
        }
    });
    return m_pTable.get();
}

namespace {

class TRegisterNoMoveTable final : public TNoMoveTable {
public:
    explicit TRegisterNoMoveTable(std::unique_ptr<tables::TGlobalRegister> pRegister) noexcept
        : m_pRegister(std::move(pRegister)) {}
    std::optional<std::int16_t> MateValue(const TChessboard& position) const override {
        // Comparing keys first keeps a position of another material from being looked up in this
        // register.
        if (tables::GetPosTypeKey(position) != m_pRegister->Key()) return std::nullopt;
        const tables::TTableValue v = m_pRegister->IsMateByIndex(position);
        switch (v.Kind()) {
            // The cap keeps a length above 32767 from turning negative in the 16-bit result.
            case tables::TTableValue::TKind::Mate: return std::int16_t(std::min<int>(v.Plies(), 0x7FFF));
            case tables::TTableValue::TKind::NoMate: return std::int16_t(0);
            default: return std::int16_t(-1);
        }
    }

private:
    std::unique_ptr<tables::TGlobalRegister> m_pRegister;
};

bool HasEnabledTable(const TChessboard& position) {
    return IsTableFound(TableHoldingOf(position, TTableLoad::Always));
}

}  // namespace

std::unique_ptr<TNoMoveTable> ReadNoMoveRegister(const std::string& sPath, const TChessboard& position) {
    // Throws for a material without a layout: the slot counts that as a failed load.
    auto pRegister = std::make_unique<tables::TGlobalRegister>(tables::GetPosTypeKey(position));
    std::string sError;
    std::error_code ec;
    const std::filesystem::path workingDir = std::filesystem::current_path(ec);
    if (ec || !pRegister->LoadExplicit(workingDir, sPath, sError)) return nullptr;
    return std::make_unique<TRegisterNoMoveTable>(std::move(pRegister));
}

TNoMoveTableSlot& ProcessNoMoveTable() {
    static TNoMoveTableSlot slot(&ReadNoMoveRegister, &HasEnabledTable);
    return slot;
}

namespace {

[[nodiscard]] int CountMenOtherThanKings(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nBlackQueens + b.m_nWhiteRooks + b.m_nBlackRooks + b.m_nWhiteBishops +
           b.m_nBlackBishops + b.m_nWhiteKnights + b.m_nBlackKnights + b.m_nWhitePawns + b.m_nBlackPawns;
}

}  // namespace

std::uint16_t FindMateByNoMoveRegister(TChessboard& child, TNoMoveTableSlot& slot) {
    const TNodeRestore restore(child);
    // Lift the White rook and the Black pawns.
    for (int sq = 0; sq < 64; ++sq)
        if (child.m_board[sq] == WHITE_ROOK) {
            // Board and count change together because CountMenOtherThanKings reads the counts, not
            // the squares. Only the first rook from a1 is lifted.
            child.m_board[sq] = EMPTY;
            --child.m_nWhiteRooks;
            break;
        }
    for (int sq = 8; sq < 56; ++sq)
        if (child.m_board[sq] == BLACK_PAWN) {
            child.m_board[sq] = EMPTY;
            --child.m_nBlackPawns;
        }
    // The board was edited directly, so the flag for White's piece squares is cleared before
    // replies are generated.
    child.m_bWhitePieceSquaresValid = 0;

    TMove aReplies[kMoveListCapacity + 8];
    int nReplies = GenerateAllBlackReplies(child, aReplies);
    if (child.OneColorPlayState() != 0 && !child.IsBlackInCheck()) {
        const std::uint8_t ucKing = std::uint8_t(child.BlackKingSquare());
        // A king entry with equal from and to squares adds a reply in which Black stays put; it is
        // left out while Black is in check.
        aReplies[nReplies++] = TMove{ucKing, ucKing, 0, 0};
    }
    std::uint16_t nResult = 1;
    for (int i = 0; i < nReplies; ++i) {
        TChessboard& next = PrepareChild(child);
        TMove m = aReplies[i];
        const std::uint8_t ucMade = MakeBlackMove(next, m, 0);
        if (ucMade == 0) continue;
        if (ucMade == 255) return 0;
        if (CountMenOtherThanKings(next) == 0) return 0;  // the king took the pawn
        if (!slot.HasOrdinaryTable(next)) return 0;
        if (RemainingCastlingRights(next, true) != 0 || RemainingCastlingRights(next, false) != 0) continue;
        const TNoMoveTable* pTable = slot.Get(next);
        if (!pTable) return 0;
        const std::optional<std::int16_t> ov = pTable->MateValue(next);
        if (!ov) return 0;
        const int v = *ov;
        // One reply without a mate, or with one too long, spoils the whole probe: with 5 plies in
        // child, 7 still passes and 9 returns 0.
        if (v == 0 || v > child.m_nMoves + 2) return 0;
        if (v > nResult) nResult = std::uint16_t(v);
    }
    return nResult;
}

// Falls by 80/28 per full move with integer division: v = 1 gives 20 + 80 = 100, v = 5 gives 20 +
// 2080 / 28 = 94, v = 57 and above give 20.
int NoMoveProbeScoreDrop(std::uint16_t v) noexcept {
    const int m = std::min(v / 2, 28);
    return 20 + (2240 - 80 * m) / 28;
}

bool HasPassedWhitePawnBelow(const TChessboard& position, int nSquare) noexcept {
    const int f = FileOf(nSquare);
    for (int r = RankOf(nSquare) - 1; r >= 1; --r) {
        // Ranks count from 0. From e6 with White on e4 and Black on d5, the e4 pawn is passed over
        // and the walk goes on to e3 and e2.
        const std::uint8_t ucMan = position.m_board[8 * r + f];
        if (ucMan == BLACK_PAWN) return false;
        if (ucMan != WHITE_PAWN) continue;
        bool bBlocked = false;
        for (int rr = r + 1; rr <= 6 && !bBlocked; ++rr)
            for (int ff = std::max(f - 1, 0); ff <= std::min(f + 1, 7); ++ff)
                if (position.m_board[8 * rr + ff] == BLACK_PAWN) bBlocked = true;
        if (!bBlocked) return true;
    }
    return false;
}

void AddNoMoveProbeTerm(const TWhiteScorerFrame& frame, const TChessboard& node, TChessboard& child, TWhiteMoveScore& s) {
    if (!frame.m_bNoMoveProbeShape) return;
    const std::uint8_t ucKind = PieceKind(s.m_ucMovingMan);
    const bool bKing = ucKind == FIG_KING;
    if (!bKing && !(ucKind == FIG_PAWN && RankOf(s.m_nTo) < 7)) return;
    int nPawn = -1;
    for (int sq = 8; sq < 56 && nPawn < 0; ++sq)
        if (child.m_board[sq] == WHITE_PAWN) nPawn = sq;
    if (nPawn < 0) return;
    const int r = RankOf(nPawn), b = node.m_cBlackKingRank;
    // Compares the pawn's steps to the last rank with the Black king's rank before the move. A
    // pawn on the fifth rank needs 3 steps: with the king on the seventh (b = 6) the probe runs,
    // with it on the fifth (b = 4) it does not.
    if (7 - r >= b - 1) return;
    const std::uint16_t v = FindMateByNoMoveRegister(child, ProcessNoMoveTable());
    if (v > 0) {
        const int x = NoMoveProbeScoreDrop(v);
        // The coarse part counts four times in the final key, so it carries the multiple of 16 and
        // the fine part the rest: x = 94 gives 80 / 4 = 20 coarse and 14 fine, again 94 in total.
        s.m_nCoarse -= (x - x % 16) / 4;
        s.m_nFine -= x % 16;
    }
    // Runs even when the probe found nothing, and raises the key. The child has been restored by
    // now, so Black's pawns are back on the board for this test.
    if (bKing && HasPassedWhitePawnBelow(child, s.m_nTo)) s.m_nCoarse += b != 7 ? 2 : 1;
}

}  // namespace tarnwick
