/*
 * Builds, copies, resets and frees the record that a search thread works from: a heap stack of
 * nodes plus the search state. AttachSearchData makes a fresh record for a root, while
 * CopyNodeWithSearchData goes through Clone to duplicate an existing one for another node. Both
 * leave a raw owning pointer in the node, which FreeSearchData deletes. Two process-wide hooks let
 * a moves log follow records as they are cloned and destroyed.
 */
#include "engine/state/search_thread_data.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/threads.h"
#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

namespace {

std::atomic<void (*)(const TSearchThreadData&, const TSearchThreadData&)> g_fnShareMovesLog{nullptr};
std::atomic<void (*)(const TSearchThreadData&) noexcept> g_fnCloseMovesLog{nullptr};

// The heap refused the node stack; the message is the one users see.
struct TStackAllocError : std::bad_alloc {
    [[nodiscard]] const char* what() const noexcept override { return "Cannot allocate memory"; }
};
}  // namespace

// The index stops at the count, so late callers cannot push it further: with three moves, calls
// return 0, 1, 2, then 3 every time.
std::uint8_t TSharedMoveList::TakeNext() {
    std::lock_guard lock(m_mutex);
    if (m_nNext < m_nCount) return m_nNext++;
    return m_nCount;
}

TSearchState::TSearchState(const TSearchState& other) {
    Reset(false);
    *this = other;
    m_Plain.m_apPlyMoveList.fill(nullptr);
}

TSearchState& TSearchState::operator=(const TSearchState& other) {
    if (this == &other) return *this;
    m_RootMates = other.m_RootMates;
    m_vecAuxRecords = other.m_vecAuxRecords;
    m_pIslandAnalyses = other.m_pIslandAnalyses;
    m_Plain = other.m_Plain;
    m_Plain.m_nPendingNodeCount = 0;  // the other thread adds its own counts
    m_Plain.m_nPendingRegisterHits = 0;
    m_ucStopFlag.store(other.m_ucStopFlag.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

TSearchState::~TSearchState() = default;

void TSearchState::ResetPlyTables() noexcept {
    m_Plain.m_aucPlyMoveSlot.fill(255);
    m_Plain.m_aucPlyMoveIndex.fill(255);
    m_Plain.m_aucPlyMoveCount.fill(0);
    m_Plain.m_apPlyMoveList.fill(nullptr);
    m_Plain.m_pDriverMoves.fill(nullptr);
}

void TSearchState::Reset(bool bKeepRoot) {
    TSearchStatePlain& p = m_Plain;
    TChessboard* pRoot = p.m_pRootNode;
    TChessboard* pInitial = p.m_pInitialNode;
    // Fields the reset leaves alone keep their value: save them around the re-initialisation.
    const auto aZugzwangPattern = p.m_ZugzwangPattern;
    const TMove matingMove = p.m_MatingMove;
    const TMove recordedMatingMove = p.m_RecordedMatingMove;
    const auto aRepetition = p.m_ashRepetitionPly;
    const auto frozen1 = p.m_aucFrozenMen1;
    const auto frozen2 = p.m_aucFrozenMen2;
    // Every plain field falls back to its member initialiser here, so a new field that must
    // survive a reset needs its own save and restore around this line.
    p = TSearchStatePlain{};
    p.m_ZugzwangPattern = aZugzwangPattern;
    p.m_MatingMove = matingMove;
    p.m_RecordedMatingMove = recordedMatingMove;
    p.m_ashRepetitionPly = aRepetition;
    p.m_aucFrozenMen1 = frozen1;
    p.m_aucFrozenMen2 = frozen2;
    if (bKeepRoot) {
        p.m_pRootNode = pRoot;
        p.m_pInitialNode = pInitial;
    }
    // Must follow the block assignment, whose initialisers leave slots and indices at 0, a valid
    // index, instead of 255.
    ResetPlyTables();
    m_ucStopFlag.store(0, std::memory_order_relaxed);
    p.m_uResetTick = platform::GetTickCount();
}

TSearchThreadData::TSearchThreadData(TChessboard* pRoot) {
    m_pNodeStack.reset(new (std::nothrow) TChessboard[kSearchStackSize]);
    // A throw here skips the destructor, so the close hook never sees a half-built record.
    if (!m_pNodeStack) throw TStackAllocError();
    for (int i = 0; i < kSearchStackSize; ++i) {
        TChessboard& n = m_pNodeStack[std::size_t(i)];
        std::memset(static_cast<void*>(&n), 0, sizeof(TChessboard));
    }
    m_State.m_Plain.m_pRootNode = pRoot;
    m_State.m_Plain.m_pInitialNode = pRoot;
}

// The moves log this record wrote to is let go with it (closed when no clone writes to it).
TSearchThreadData::~TSearchThreadData() {
    // Runs before the members are destroyed, so the hook can still read the state.
    if (const auto fnClose = g_fnCloseMovesLog.load(std::memory_order_acquire)) fnClose(*this);
}

void SetMovesLogHooks(const TMovesLogHooks& hooks) noexcept {
    g_fnShareMovesLog.store(hooks.m_fnShare, std::memory_order_release);
    g_fnCloseMovesLog.store(hooks.m_fnClose, std::memory_order_release);
}

std::unique_ptr<TSearchThreadData> TSearchThreadData::Clone(TChessboard* pNode) const {
    auto pCopy = std::make_unique<TSearchThreadData>(pNode);
    for (int i = 0; i < kSearchStackSize; ++i) {
        pCopy->m_pNodeStack[std::size_t(i)] = m_pNodeStack[std::size_t(i)];
        // The node copy brought along the source's record pointer; left as it was, work on the
        // clone's stack would reach the other thread's state.
        pCopy->m_pNodeStack[std::size_t(i)].m_pSearchData = pCopy.get();
    }
    pCopy->m_State = m_State;
    // The copied list addresses point into this thread's move lists: never read in the copy.
    pCopy->m_State.m_Plain.m_apPlyMoveList.fill(nullptr);
    // Set again because the state assignment replaced the constructor's values with the source's
    // root and initial node.
    pCopy->m_State.m_Plain.m_pRootNode = pNode;
    pCopy->m_State.m_Plain.m_pInitialNode = pNode;
    // The copy's first lines go to this thread's file.
    if (const auto fnShare = g_fnShareMovesLog.load(std::memory_order_acquire)) fnShare(*this, *pCopy);
    return pCopy;
}

void AttachSearchData(TChessboard& root) {
    // Clears the pointer too, so a failed allocation below leaves null, not a dangling address.
    FreeSearchData(root);
    root.m_pSearchData = new TSearchThreadData(&root);
}

void CopyNodeWithSearchData(TChessboard& dst, const TChessboard& src) {
    dst = src;
    // Drops the pointer shared with src before Clone can throw; otherwise freeing dst would delete
    // src's record. Any record dst held beforehand must already be freed.
    dst.m_pSearchData = nullptr;
    if (src.m_pSearchData) dst.m_pSearchData = src.m_pSearchData->Clone(&dst).release();
}

// Call this only for the node that owns the record, since children from PrepareChild carry the
// same pointer. Repeating it on one node is harmless.
void FreeSearchData(TChessboard& node) noexcept {
    delete node.m_pSearchData;
    node.m_pSearchData = nullptr;
}

}  // namespace tarnwick
