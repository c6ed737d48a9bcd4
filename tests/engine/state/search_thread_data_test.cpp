// The thread data of a search: a fresh record, reset, clone and the shared move list.
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

TEST(SearchThreadData, FreshRecord) {
    TChessboard root;
    TSearchThreadData data(&root);
    const TSearchStatePlain& p = data.m_State.m_Plain;
    EXPECT_TRUE(std::all_of(p.m_aucPlyMoveSlot.begin(), p.m_aucPlyMoveSlot.end(), [](auto v) { return v == 255; }));
    EXPECT_TRUE(std::all_of(p.m_aucPlyMoveIndex.begin(), p.m_aucPlyMoveIndex.end(), [](auto v) { return v == 255; }));
    EXPECT_TRUE(std::all_of(p.m_aucPlyMoveCount.begin(), p.m_aucPlyMoveCount.end(), [](auto v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(p.m_apPlyMoveList.begin(), p.m_apPlyMoveList.end(), [](auto v) { return v == nullptr; }));
    EXPECT_EQ(p.FFMPassLevel, 2);
    EXPECT_EQ(p.VerifyHeuristics, -1);
    EXPECT_EQ(p.m_bMovesLogOn, 1);
    EXPECT_EQ(p.m_nThreadNumber, 0);
    EXPECT_EQ(p.m_ucThreadBudget, 1);
    EXPECT_EQ(p.m_pRootNode, &root);
    EXPECT_EQ(p.m_pInitialNode, &root);
}

TEST(SearchThreadData, ResetKeepsOrClearsTheRoot) {
    TChessboard root;
    TSearchThreadData data(&root);
    data.m_State.m_Plain.m_nThreadNumber = 9;
    data.m_State.m_Plain.m_aucPlyMoveSlot[17] = 3;
    data.m_State.Reset(true);
    EXPECT_EQ(data.m_State.m_Plain.m_pRootNode, &root);
    EXPECT_EQ(data.m_State.m_Plain.m_pInitialNode, &root);
    EXPECT_EQ(data.m_State.m_Plain.m_nThreadNumber, 0);
    EXPECT_EQ(data.m_State.m_Plain.m_aucPlyMoveSlot[17], 255);
    data.m_State.Reset(false);
    EXPECT_EQ(data.m_State.m_Plain.m_pRootNode, nullptr);
    EXPECT_EQ(data.m_State.m_Plain.m_pInitialNode, nullptr);
}

TEST(SearchThreadData, CloneRedirectsItsStackAndLeavesTheSource) {
    TChessboard root;
    AttachSearchData(root);
    TSearchThreadData& source = *root.m_pSearchData;
    for (int i = 0; i < kSearchStackSize; ++i) source.StackNode(i).m_pSearchData = &source;
    source.StackNode(5).m_nMoves = 5;
    TMove aList[3];
    source.m_State.m_Plain.m_apPlyMoveList[5] = aList;
    TChessboard other;
    const std::unique_ptr<TSearchThreadData> pClone = source.Clone(&other);
    for (int i = 0; i < kSearchStackSize; ++i) {
        EXPECT_EQ(pClone->StackNode(i).m_pSearchData, pClone.get());
        EXPECT_EQ(source.StackNode(i).m_pSearchData, &source);
    }
    EXPECT_EQ(pClone->StackNode(5).m_nMoves, 5);
    EXPECT_EQ(pClone->m_State.m_Plain.m_pRootNode, &other);
    EXPECT_EQ(pClone->m_State.m_Plain.m_apPlyMoveList[5], nullptr);
    EXPECT_EQ(source.m_State.m_Plain.m_apPlyMoveList[5], aList);

    // The copy constructor clears the per-ply list addresses, the assignment copies them.
    TSearchState copied(source.m_State);
    EXPECT_EQ(copied.m_Plain.m_apPlyMoveList[5], nullptr);
    TSearchState assigned;
    assigned = source.m_State;
    EXPECT_EQ(assigned.m_Plain.m_apPlyMoveList[5], aList);
    FreeSearchData(root);
    EXPECT_EQ(root.m_pSearchData, nullptr);
}

TEST(SearchThreadData, NodeCopyWithSearchDataClonesIt) {
    static_assert(std::is_trivially_copyable_v<TChessboard>);
    TChessboard root;
    AttachSearchData(root);
    TChessboard copy;
    CopyNodeWithSearchData(copy, root);
    ASSERT_NE(copy.m_pSearchData, nullptr);
    EXPECT_NE(copy.m_pSearchData, root.m_pSearchData);
    EXPECT_EQ(copy.m_pSearchData->m_State.m_Plain.m_pRootNode, &copy);
    FreeSearchData(copy);
    FreeSearchData(root);
}

TEST(SharedMoveList, TakeNextClaimsEachMoveOnce) {
    TSharedMoveList list;
    list.m_nCount = 3;
    EXPECT_EQ(list.TakeNext(), 0);
    EXPECT_EQ(list.TakeNext(), 1);
    EXPECT_EQ(list.TakeNext(), 2);
    EXPECT_EQ(list.TakeNext(), 3);
    EXPECT_EQ(list.TakeNext(), 3);
}

}  // namespace
}  // namespace tarnwick
