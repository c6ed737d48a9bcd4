// The instance set of the level search: every tuple <P,V,L,T,D,Q> that has a compiled
// FindMateLevel instance (and a SpawnLevelThreads spawner of the same tuple), with the partner
// instances each one calls. One constexpr table serves the instance files, the spawners, the
// start-up registration into the level-thread dispatch table and the tests, so the set is
// written down exactly once.
//
// Tuple values:
//   P  FFMPassLevel             0-9: the candidate generator of the node
//   V  VerifyHeuristics         -1, 0, +1
//   L  bLogMoves                0, 1
//   T  bUseTempRegister         0, 1
//   D  bDepthCapTest            0, 1
//   Q  quicker-mate depth       9, 11, 32767 on the grid; 0 and 3 in the node-check searches;
//                               -11 and -32767 in the top-node searches of the worker loops
//
// Rows 0-719 are the grid (P x V x L x T x D x Q over 10 x 3 x 2 x 2 x 2 x 3, in that order);
// rows 720-728 the nine tuples outside it. The order is fixed: tools and tests may index it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnwick {

// The template tuple of a FindMateLevel instance.
struct TLevelTuple {
    std::uint8_t FFMPassLevel = 0;
    std::int8_t VerifyHeuristics = -1;
    std::uint8_t bLogMoves = 0;
    std::uint8_t bUseTempRegister = 1;
    std::uint8_t bDepthCapTest = 0;
    std::int16_t m_shLookForQuickerMateDepth = -9;

    friend constexpr bool operator==(const TLevelTuple&, const TLevelTuple&) = default;
};

// One instance and the instances it calls. A partner that the tuple does not call is marked by
// its bHas flag (the tuple field then repeats the row's own tuple).
struct TLevelTupleRow {
    TLevelTuple m_tuple;        // the instance
    TLevelTuple m_child;        // the search of every node after a Black reply (|Q| for a top node)
    TLevelTuple m_retry;        // pass levels 0-2: the level-3 retry of a failed child
    TLevelTuple m_probe;        // pass levels 7-9: the level-2 search after a queen capture
    bool m_bHasRetry = false;
    bool m_bHasProbe = false;
    bool m_bOnGrid = false;     // one of the 720 grid rows
};

inline constexpr std::size_t kLevelGridRows = 720;
inline constexpr std::size_t kLevelTupleCount = 729;
inline constexpr std::array<std::int16_t, 3> kLevelGridDepths{9, 11, 32767};
inline constexpr std::array<std::int8_t, 3> kLevelGridVerify{-1, 0, 1};

// The nine tuples outside the grid, in their row order.
inline constexpr std::array<TLevelTuple, 9> kLevelSpecialTuples{{
    {2, -1, 0, 1, 0, -11},
    {2, -1, 0, 1, 0, -32767},
    {2, 0, 0, 1, 0, -11},
    {2, 0, 0, 1, 0, -32767},
    {2, 1, 0, 1, 0, -11},
    {2, 1, 0, 1, 0, -32767},
    {0, 0, 0, 1, 1, 0},  // the pass-level-0 search of the node check
    {3, 0, 0, 1, 1, 0},  // its level-3 retry
    {3, 0, 0, 1, 0, 3},  // the short level-3 search of the node check
}};

// The single-threaded pair of the White move trial: never in a dispatch table, never split.
inline constexpr TLevelTuple kSingleThreadedTuple{2, 1, 0, 1, 0, 7};
inline constexpr TLevelTuple kSingleThreadedRetryTuple{3, 1, 0, 1, 0, 7};

namespace detail {

[[nodiscard]] constexpr int LevelGridVerifyColumn(std::int8_t v) noexcept {
    return v == -1 ? 0 : v == 0 ? 1 : v == 1 ? 2 : -1;
}
[[nodiscard]] constexpr int LevelGridDepthColumn(std::int16_t q) noexcept {
    for (int i = 0; i < 3; ++i)
        if (q == kLevelGridDepths[std::size_t(i)]) return i;
    return -1;
}

[[nodiscard]] constexpr TLevelTuple LevelGridTuple(std::size_t n) noexcept {
    TLevelTuple t;
    t.m_shLookForQuickerMateDepth = kLevelGridDepths[n % 3];
    n /= 3;
    t.bDepthCapTest = std::uint8_t(n % 2);
    n /= 2;
    t.bUseTempRegister = std::uint8_t(n % 2);
    n /= 2;
    t.bLogMoves = std::uint8_t(n % 2);
    n /= 2;
    t.VerifyHeuristics = kLevelGridVerify[n % 3];
    n /= 3;
    t.FFMPassLevel = std::uint8_t(n);
    return t;
}

[[nodiscard]] constexpr TLevelTupleRow MakeLevelTupleRow(const TLevelTuple& t, bool bOnGrid) noexcept {
    TLevelTupleRow row;
    row.m_tuple = t;
    row.m_bOnGrid = bOnGrid;
    // A top node (negative depth) searches its children with the positive depth.
    const std::int16_t q = t.m_shLookForQuickerMateDepth < 0 ? std::int16_t(-t.m_shLookForQuickerMateDepth)
                                                             : t.m_shLookForQuickerMateDepth;
    row.m_child = t;
    row.m_child.m_shLookForQuickerMateDepth = q;
    row.m_retry = t;
    row.m_probe = t;
    if (t.FFMPassLevel <= 2) {
        row.m_bHasRetry = true;
        row.m_retry = row.m_child;
        row.m_retry.FFMPassLevel = 3;
    }
    if (t.FFMPassLevel >= 7) {
        row.m_bHasProbe = true;
        row.m_probe = row.m_child;
        row.m_probe.FFMPassLevel = 2;
        row.m_probe.bLogMoves = 0;
        row.m_probe.bDepthCapTest = 0;
    }
    return row;
}

[[nodiscard]] constexpr std::array<TLevelTupleRow, kLevelTupleCount> MakeLevelTupleTable() noexcept {
    std::array<TLevelTupleRow, kLevelTupleCount> a{};
    for (std::size_t n = 0; n < kLevelGridRows; ++n) a[n] = MakeLevelTupleRow(LevelGridTuple(n), true);
    for (std::size_t n = 0; n < kLevelSpecialTuples.size(); ++n)
        a[kLevelGridRows + n] = MakeLevelTupleRow(kLevelSpecialTuples[n], false);
    return a;
}

}  // namespace detail

// The table: row n is the instance of kLevelTuples[n].m_tuple.
inline constexpr std::array<TLevelTupleRow, kLevelTupleCount> kLevelTuples = detail::MakeLevelTupleTable();

// The row of a tuple, or -1 when the set has no such instance. The three flags count any
// non-zero value as 1.
[[nodiscard]] constexpr int LevelTupleIndex(TLevelTuple t) noexcept {
    t.bLogMoves = t.bLogMoves ? 1 : 0;
    t.bUseTempRegister = t.bUseTempRegister ? 1 : 0;
    t.bDepthCapTest = t.bDepthCapTest ? 1 : 0;
    const int v = detail::LevelGridVerifyColumn(t.VerifyHeuristics);
    const int q = detail::LevelGridDepthColumn(t.m_shLookForQuickerMateDepth);
    if (t.FFMPassLevel <= 9 && v >= 0 && q >= 0)
        return ((((t.FFMPassLevel * 3 + v) * 2 + t.bLogMoves) * 2 + t.bUseTempRegister) * 2 + t.bDepthCapTest) * 3 + q;
    for (std::size_t n = 0; n < kLevelSpecialTuples.size(); ++n)
        if (kLevelSpecialTuples[n] == t) return int(kLevelGridRows + n);
    return -1;
}

// Template arguments of row N, for instantiating one template per row.
template <std::size_t N>
struct TLevelTupleArgs {
    static constexpr TLevelTuple kTuple = kLevelTuples[N].m_tuple;
    static constexpr std::uint8_t P = kTuple.FFMPassLevel;
    static constexpr std::int8_t V = kTuple.VerifyHeuristics;
    static constexpr std::uint8_t L = kTuple.bLogMoves;
    static constexpr std::uint8_t T = kTuple.bUseTempRegister;
    static constexpr std::uint8_t D = kTuple.bDepthCapTest;
    static constexpr std::int16_t Q = kTuple.m_shLookForQuickerMateDepth;
};

namespace detail {
// Every row is found at its own index, and every partner is itself a row.
[[nodiscard]] constexpr bool LevelTupleTableIsClosed() noexcept {
    for (std::size_t n = 0; n < kLevelTupleCount; ++n) {
        const TLevelTupleRow& r = kLevelTuples[n];
        if (LevelTupleIndex(r.m_tuple) != int(n) || LevelTupleIndex(r.m_child) < 0) return false;
        if (r.m_bHasRetry && LevelTupleIndex(r.m_retry) < 0) return false;
        if (r.m_bHasProbe && LevelTupleIndex(r.m_probe) < 0) return false;
    }
    return true;
}
}  // namespace detail

static_assert(kLevelTuples.size() == 729);
static_assert(detail::LevelTupleTableIsClosed());
static_assert(kLevelTuples[726].m_bHasRetry && kLevelTuples[726].m_retry == TLevelTuple{3, 0, 0, 1, 1, 0});
static_assert(LevelTupleIndex(kSingleThreadedTuple) < 0 && LevelTupleIndex(kSingleThreadedRetryTuple) < 0);

}  // namespace tarnwick
