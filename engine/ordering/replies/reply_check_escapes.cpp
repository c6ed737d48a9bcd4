/*
 * Keeps one shared table of function pointers and answers each query through it, or with false
 * while its entry is null.
 */
#include "engine/ordering/replies/reply_check_escapes.h"

namespace tarnwick {

namespace {
TReplyCheckEscapeTests g_tests{};
}  // namespace

// Overwrites all three entries, so a null in the argument switches that test off.
void SetReplyCheckEscapeTests(const TReplyCheckEscapeTests& tests) noexcept { g_tests = tests; }

bool ReplyHasBlackEscapeByCheck(TChessboard& node) noexcept {
    return g_tests.fnHasBlackEscapeByCheck && g_tests.fnHasBlackEscapeByCheck(node);
}

bool ReplyHasUnattackedWhiteCheck(TChessboard& node) noexcept {
    return g_tests.fnHasUnattackedWhiteCheck && g_tests.fnHasUnattackedWhiteCheck(node);
}

bool ReplyCanBlackAvoidMate(TChessboard& node, int nPlies) noexcept {
    return g_tests.fnCanBlackAvoidMate && g_tests.fnCanBlackAvoidMate(node, nPlies);
}

}  // namespace tarnwick
