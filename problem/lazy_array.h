#pragma once
// A fixed-size array of zeroed elements that takes its memory only when it is first written.
//
// A problem record carries per-run tables of several kilobytes (marks per ply, stamps per
// relaxation step) that only a search writes. A file of a million problems read for a listing
// or solved one by one must not hold them for every problem: until a search writes, reading an
// element gives zero from one shared table. Any number of threads may take the first write at
// once: one allocation wins, the others are given back.

#include <atomic>
#include <cstddef>

namespace tarnwick {

template <typename T, std::size_t N>
class TLazyArray {
public:
    TLazyArray() = default;
    TLazyArray(const TLazyArray&) = delete;
    TLazyArray& operator=(const TLazyArray&) = delete;
    ~TLazyArray() { delete[] m_pItems.load(std::memory_order_relaxed); }

    [[nodiscard]] static constexpr std::size_t size() noexcept { return N; }

    // Writable access makes the table (zeroed) when there is none yet.
    [[nodiscard]] T& operator[](std::size_t i) { return Items()[i]; }
    [[nodiscard]] T* begin() { return Items(); }
    [[nodiscard]] T* end() { return Items() + N; }

    // Read-only access never allocates: without a table every element reads as zero.
    [[nodiscard]] const T& operator[](std::size_t i) const noexcept { return Readable()[i]; }
    [[nodiscard]] const T* begin() const noexcept { return Readable(); }
    [[nodiscard]] const T* end() const noexcept { return Readable() + N; }

    [[nodiscard]] bool IsAllocated() const noexcept { return m_pItems.load(std::memory_order_acquire) != nullptr; }
    // Gives the memory back; the elements read as zero again. Only while no thread uses them.
    void Release() noexcept { delete[] m_pItems.exchange(nullptr, std::memory_order_acq_rel); }

private:
    static const T* Zeros() noexcept {
        static const T s_aZeros[N]{};
        return s_aZeros;
    }
    const T* Readable() const noexcept {
        const T* p = m_pItems.load(std::memory_order_acquire);
        return p ? p : Zeros();
    }
    T* Items() {
        T* p = m_pItems.load(std::memory_order_acquire);
        if (p) return p;
        T* pNew = new T[N]{};
        if (m_pItems.compare_exchange_strong(p, pNew, std::memory_order_acq_rel)) return pNew;
        delete[] pNew;  // another thread's table won
        return p;
    }

    std::atomic<T*> m_pItems{nullptr};
};

}  // namespace tarnwick
