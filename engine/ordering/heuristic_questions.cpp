#include "engine/ordering/heuristic_questions.h"

#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/seasnake/white_king_route.h"

namespace tarnwick {

namespace {
TOrderingQuestionStandIns g_standIns{};  // none outside a test's scope
}  // namespace

bool ReplyHasBlackEscapeByCheck(TChessboard& node) noexcept {
    if (g_standIns.fnHasBlackEscapeByCheck) [[unlikely]]
        return g_standIns.fnHasBlackEscapeByCheck(node);
    return HasBlackEscapeByCheck(node);
}

bool ReplyHasUnattackedWhiteCheck(TChessboard& node) noexcept {
    if (g_standIns.fnHasUnattackedWhiteCheck) [[unlikely]]
        return g_standIns.fnHasUnattackedWhiteCheck(node);
    return HasUnattackedWhiteCheck(node);
}

std::uint8_t OrderingWhiteKingApproachStep(TChessboard& node) {
    if (g_standIns.fnFindWhiteKingApproachStep) [[unlikely]]
        return g_standIns.fnFindWhiteKingApproachStep(node);
    return FindWhiteKingApproachStep(node);
}

bool OrderingCanBlackPieceMove(TChessboard& node) noexcept {
    if (g_standIns.fnCanBlackPieceMove) [[unlikely]]
        return g_standIns.fnCanBlackPieceMove(node);
    return CanBlackPieceMove(node);
}

// The old table is saved in the initialiser list, before the body overwrites it. The new table
// replaces it whole, so a null entry means the real test even inside an outer scope that had set
// one.
TOrderingStandInScope::TOrderingStandInScope(const TOrderingQuestionStandIns& standIns) noexcept
    : m_Previous(g_standIns) {
    g_standIns = standIns;
}

TOrderingStandInScope::~TOrderingStandInScope() { g_standIns = m_Previous; }

}  // namespace tarnwick
