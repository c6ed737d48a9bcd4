#pragma once
// The run-control word of a problem: how the window, solving control and the search
// threads tell each other to pause, switch or stop.
//
// State and selector live together in one atomic 64-bit word and change only by
// compare-and-swap, so a request can never be half written or silently overwritten:
//
//   bits  0..31  selector (int32: -1 all threads, else the unique id of one thread)
//   bits 32..39  state    (RunState)
//   bits 40..63  zero
//
// Requests rank stop > pause > switch > run. A weaker request never replaces a stronger
// one, so no stop or pause is lost: a switch that finishes puts its saved state back
// only if the word still holds that very switch (a pause or stop that came meanwhile
// stays), and a pause or resume never clears a stop. Only `Reset` (solving control,
// between runs) goes back to "run" unconditionally.
//
// A stop aimed at one thread (TryRaiseRunState(Stop, id)) shares this one word with all
// other requests; per-thread cancellation that must never be narrowed or lost belongs
// in the thread's own data (the engine's thread records carry their own stop flag).

#include <atomic>
#include <cstdint>

namespace tarnwick {

enum class RunState : std::uint8_t { Run = 0, Pause = 1, Switch = 2, Stop = 3 };

inline constexpr std::int32_t kAllThreads = -1;

// The precedence of requests: a larger rank wins.
[[nodiscard]] constexpr int RunStateRank(RunState e) noexcept {
    switch (e) {
    case RunState::Run: return 0;
    case RunState::Switch: return 1;
    case RunState::Pause: return 2;
    case RunState::Stop: return 3;
    }
    return 3;
}

struct TRunStateValue {
    RunState m_eState = RunState::Run;
    std::int32_t m_nSelector = kAllThreads;

    // The state applies to thread nThread (all threads, or exactly this one).
    [[nodiscard]] constexpr bool Concerns(std::int32_t nThread) const noexcept {
        return m_nSelector == kAllThreads || m_nSelector == nThread;
    }
    friend constexpr bool operator==(const TRunStateValue&, const TRunStateValue&) = default;
};

// The parameters of a pending switch: reorder the moves of one thread at one ply.
struct TSwitchRequest {
    std::int32_t m_nThread = kAllThreads;   // thread asked to reorder
    std::int16_t m_nPly = 0;                // remaining-ply bound; 599 = the problem's move count
    std::uint8_t m_nMode = 0;               // 1 swap current and next move; other: move it to the end
    std::uint8_t m_nArgument = 0;           // 0: the switch carries m_nMove entered by the user
    std::uint32_t m_nMove = 0;              // the entered move, the 4 bytes of a TMove
};

class TRunControlWord {
public:
    TRunControlWord() noexcept = default;
    TRunControlWord(const TRunControlWord&) = delete;
    TRunControlWord& operator=(const TRunControlWord&) = delete;

    [[nodiscard]] static constexpr std::uint64_t Pack(TRunStateValue v) noexcept {
        return (std::uint64_t(std::uint8_t(v.m_eState)) << 32) | std::uint32_t(v.m_nSelector);
    }
    [[nodiscard]] static constexpr TRunStateValue Unpack(std::uint64_t n) noexcept {
        return {RunState(std::uint8_t(n >> 32)), std::int32_t(std::uint32_t(n))};
    }

    [[nodiscard]] TRunStateValue Load() const noexcept {
        return Unpack(m_nWord.load(std::memory_order_acquire));
    }
    // The state as thread nThread must obey it: Run when the request concerns another thread. A
    // stop or pause for all threads of the followed word (FollowStopAndPauseOf) comes first.
    [[nodiscard]] RunState StateFor(std::int32_t nThread) const noexcept {
        if (m_pFollowed) {
            const TRunStateValue f = m_pFollowed->Load();
            if (f.m_nSelector == kAllThreads && (f.m_eState == RunState::Stop || f.m_eState == RunState::Pause))
                return f.m_eState;
        }
        const TRunStateValue v = Load();
        return v.Concerns(nThread) ? v.m_eState : RunState::Run;
    }
    [[nodiscard]] bool IsStopRequestedFor(std::int32_t nThread) const noexcept {
        return StateFor(nThread) == RunState::Stop;
    }
    [[nodiscard]] bool IsStopRequestedForAll() const noexcept {
        if (m_pFollowed && m_pFollowed->IsStopRequestedForAll()) return true;
        const TRunStateValue v = Load();
        return v.m_eState == RunState::Stop && v.m_nSelector == kAllThreads;
    }
    // The searches that obey this word also obey a stop or a pause for all threads of pOther: the
    // word of a problem copied for one step of a run follows the run's word, so the step stops
    // and pauses with the run. Set before the searches start, and pOther outlives them; null ends
    // it. Nothing written to this word reaches pOther.
    void FollowStopAndPauseOf(const TRunControlWord* pOther) noexcept { m_pFollowed = pOther; }

    // Sets state and selector unless a stop is in force (then false).
    bool TrySetRunState(RunState eState, std::int32_t nSelector) noexcept {
        return Update([&](TRunStateValue cur, TRunStateValue& next) {
            if (cur.m_eState == RunState::Stop) return false;
            next = {eState, nSelector};
            return true;
        });
    }
    // Sets state and selector unless the request is weaker than the one in force, or as
    // strong but aimed at another single thread (a request for all is never narrowed).
    bool TryRaiseRunState(RunState eState, std::int32_t nSelector) noexcept {
        return Update([&](TRunStateValue cur, TRunStateValue& next) {
            const int nNew = RunStateRank(eState), nCur = RunStateRank(cur.m_eState);
            if (nNew < nCur) return false;
            if (nNew == nCur && nSelector != kAllThreads && nSelector != cur.m_nSelector) return false;
            next = {eState, nSelector};
            return true;
        });
    }
    // Stop for all threads; always succeeds and outranks everything.
    void RequestStop() noexcept {
        m_nWord.store(Pack({RunState::Stop, kAllThreads}), std::memory_order_release);
    }
    // Pause all threads (or one); refused during a stop. Replaces a pending switch.
    bool RequestPause(std::int32_t nSelector = kAllThreads) noexcept {
        return TryRaiseRunState(RunState::Pause, nSelector);
    }
    // Ends a pause; refused (false) during a stop; a word in another state stays as it is.
    bool Resume() noexcept {
        return Update([](TRunStateValue cur, TRunStateValue& next) {
            if (cur.m_eState == RunState::Stop) return false;
            if (cur.m_eState == RunState::Pause) next = {RunState::Run, kAllThreads};
            return true;
        });
    }
    // Publishes a switch for one thread. Refused while a stop, a pause or another switch
    // is in force. The parameters are written before the state becomes visible.
    bool RequestSwitch(const TSwitchRequest& req) noexcept {
        std::uint64_t nCur = m_nWord.load(std::memory_order_acquire);
        for (;;) {
            const TRunStateValue cur = Unpack(nCur);
            if (cur.m_eState != RunState::Run) return false;
            m_nSwitchPly.store(req.m_nPly, std::memory_order_relaxed);
            m_nSwitchMode.store(req.m_nMode, std::memory_order_relaxed);
            m_nSwitchArgument.store(req.m_nArgument, std::memory_order_relaxed);
            m_nSwitchMove.store(req.m_nMove, std::memory_order_relaxed);
            m_nSavedWord.store(nCur, std::memory_order_relaxed);
            if (m_nWord.compare_exchange_weak(nCur, Pack({RunState::Switch, req.m_nThread}),
                                              std::memory_order_acq_rel, std::memory_order_acquire))
                return true;
        }
    }
    // The parameters of the switch in force; valid after StateFor(thread) returned Switch.
    [[nodiscard]] TSwitchRequest GetSwitchRequest() const noexcept {
        return {Load().m_nSelector, m_nSwitchPly.load(std::memory_order_relaxed),
                m_nSwitchMode.load(std::memory_order_relaxed),
                m_nSwitchArgument.load(std::memory_order_relaxed),
                m_nSwitchMove.load(std::memory_order_relaxed)};
    }
    [[nodiscard]] TRunStateValue GetSavedState() const noexcept {
        return Unpack(m_nSavedWord.load(std::memory_order_relaxed));
    }
    // The thread that consumed its switch puts the saved state back. Only the switch for
    // nThread is replaced: a pause or stop that came meanwhile stays, so the caller never
    // needs to retry. True when the saved state was put back.
    bool FinishSwitch(std::int32_t nThread) noexcept {
        std::uint64_t nExpected = Pack({RunState::Switch, nThread});
        const std::uint64_t nSaved = m_nSavedWord.load(std::memory_order_relaxed);
        return m_nWord.compare_exchange_strong(nExpected, nSaved, std::memory_order_acq_rel,
                                               std::memory_order_acquire);
    }
    // Ends a switch that no thread consumed: the saved state comes back.
    void ClearSwitchRequest() noexcept {
        std::uint64_t nCur = m_nWord.load(std::memory_order_acquire);
        while (Unpack(nCur).m_eState == RunState::Switch) {
            if (m_nWord.compare_exchange_weak(nCur, m_nSavedWord.load(std::memory_order_relaxed),
                                              std::memory_order_acq_rel, std::memory_order_acquire))
                return;
        }
    }
    // Back to "run" for all threads: only between runs, when no search thread is active.
    void Reset() noexcept { m_nWord.store(Pack({}), std::memory_order_release); }
    // The start of a run: back to "run" like Reset, except that a stop for all threads already
    // in force stays (a Ctrl-C that came as the run was being set up); the run then ends at once
    // as stopped. True when the word is now "run".
    bool ResetUnlessStoppedForAll() noexcept {
        return Update([](TRunStateValue cur, TRunStateValue& next) {
            if (cur.m_eState == RunState::Stop && cur.m_nSelector == kAllThreads) return false;
            next = {};
            return true;
        });
    }

    // Copies the value of another word (record copy; no thread may use either meanwhile).
    void CopyValueFrom(const TRunControlWord& other) noexcept {
        m_nWord.store(other.m_nWord.load(std::memory_order_acquire), std::memory_order_release);
        m_nSavedWord.store(other.m_nSavedWord.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_nSwitchPly.store(other.m_nSwitchPly.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_nSwitchMode.store(other.m_nSwitchMode.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_nSwitchArgument.store(other.m_nSwitchArgument.load(std::memory_order_relaxed),
                                std::memory_order_relaxed);
        m_nSwitchMove.store(other.m_nSwitchMove.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }

private:
    const TRunControlWord* m_pFollowed = nullptr;
    // fnDecide(current, next&) -> false refuses; true installs next (left equal to current:
    // no change). Retries until the compare-and-swap sees the value it decided on.
    template <class TDecide>
    bool Update(TDecide fnDecide) noexcept {
        std::uint64_t nCur = m_nWord.load(std::memory_order_acquire);
        for (;;) {
            const TRunStateValue cur = Unpack(nCur);
            TRunStateValue next = cur;
            if (!fnDecide(cur, next)) return false;
            if (next == cur) return true;
            if (m_nWord.compare_exchange_weak(nCur, Pack(next), std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                return true;
        }
    }

    std::atomic<std::uint64_t> m_nWord{Pack({})};
    std::atomic<std::uint64_t> m_nSavedWord{Pack({})};
    std::atomic<std::int16_t> m_nSwitchPly{0};
    std::atomic<std::uint8_t> m_nSwitchMode{0};
    std::atomic<std::uint8_t> m_nSwitchArgument{0};
    std::atomic<std::uint32_t> m_nSwitchMove{0};
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

}  // namespace tarnwick
