// The ordering layers of the default road (the scorers of White's moves, the special scorer's
// route, the scorers of Black's replies, the quicker-mate ladder and the trial of the root's
// first moves) held off for the searches of
// one thread: such a search orders as the plain road does. Every layer's switch reads the hold,
// so the searches under it and every probe below them see the layers off.
//
// The default road's budget (engine/state/road_budget.h) holds them off for the searches that
// stand for the plain road: in a bare ending the road's scorers may cost many times the plain
// search they order (a knight against a pawn, no mate in eleven: 54 million nodes against 9.8).
#pragma once

namespace tarnwick {

namespace detail {
inline thread_local bool t_bOrderingLayersHeldOff = false;
}

[[nodiscard]] inline bool AreOrderingLayersHeldOff() noexcept { return detail::t_bOrderingLayersHeldOff; }

// Holds the layers off for the thread while it lives (bOn false: leaves the hold as it is).
class TOrderingLayersHeldOff {
public:
    explicit TOrderingLayersHeldOff(bool bOn = true) noexcept : m_bWas(detail::t_bOrderingLayersHeldOff) {
        if (bOn) detail::t_bOrderingLayersHeldOff = true;
    }
    ~TOrderingLayersHeldOff() { detail::t_bOrderingLayersHeldOff = m_bWas; }
    TOrderingLayersHeldOff(const TOrderingLayersHeldOff&) = delete;
    TOrderingLayersHeldOff& operator=(const TOrderingLayersHeldOff&) = delete;

private:
    bool m_bWas;
};

}  // namespace tarnwick
