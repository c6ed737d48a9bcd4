/*
 * Keeps a map from identifier to live in-memory control, and picks the factory the process hands
 * out. A control enters its factory's map on construction and leaves it on destruction, both under
 * the factory's mutex, so the factory must outlive its controls. An atomic pointer holds the
 * installed factory.
 */
#include "platform/inline_edit.h"

#include <atomic>

namespace tarnwick::platform {

std::unique_ptr<IInlineControl> THeadlessInlineControlFactory::Create(int nId,
                                                                      TInlineControlKind eKind,
                                                                      const TRect& rect) {
    return std::make_unique<THeadlessInlineControl>(*this, nId, eKind, rect);
}

// The lock covers the lookup alone; the pointer is not owned and dangles once the control's holder
// destroys it.
THeadlessInlineControl* THeadlessInlineControlFactory::Find(int nId) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_mapLive.find(nId);
    return it == m_mapLive.end() ? nullptr : it->second;
}

void THeadlessInlineControlFactory::Forget(const THeadlessInlineControl* pControl) {
    std::lock_guard lock(m_mutex);
    const auto it = m_mapLive.find(pControl->Id());
    // With controls A and then B both created as 5, the entry is B's, so destroying A must not
    // erase it.
    if (it != m_mapLive.end() && it->second == pControl) m_mapLive.erase(it);
}

THeadlessInlineControl::THeadlessInlineControl(THeadlessInlineControlFactory& owner, int nId,
                                               TInlineControlKind eKind, const TRect& rect)
    : m_owner(owner), m_nId(nId), m_eKind(eKind), m_rect(rect) {
    std::lock_guard lock(owner.m_mutex);
    // A repeated identifier overwrites the entry: the newest control is the one found.
    owner.m_mapLive[nId] = this;
}

THeadlessInlineControl::~THeadlessInlineControl() { m_owner.Forget(this); }

namespace {
std::atomic<IInlineControlFactory*> g_pFactory{nullptr};
}

THeadlessInlineControlFactory& HeadlessInlineControls() {
    // Never destroyed: controls held by other statics unregister themselves at exit, after
    // function-local statics created later than them are gone.
    static THeadlessInlineControlFactory* const s_pFactory = new THeadlessInlineControlFactory;
    return *s_pFactory;
}

IInlineControlFactory& GetInlineControlFactory() {
    IInlineControlFactory* p = g_pFactory.load(std::memory_order_acquire);
    return p ? *p : HeadlessInlineControls();
}

void SetInlineControlFactory(IInlineControlFactory* pFactory) {
    // Pairs with the acquire load, so a thread that gets the pointer also sees the factory's
    // earlier initialisation.
    g_pFactory.store(pFactory, std::memory_order_release);
}

}  // namespace tarnwick::platform
