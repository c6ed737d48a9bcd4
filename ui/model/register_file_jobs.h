// The saves and loads of a register file from the window: each runs on a thread of its own while
// the window goes on painting with a progress box and its Stop. The class holds whether one is
// going; what the work and the box share is the work's TRegisterFileWork.
#pragma once

#include <functional>

namespace tarnwick::ui {

class IWindowView;
class TFileReads;
struct TRegisterFileWork;

class TRegisterFileJobs {
public:
    [[nodiscard]] bool IsGoing() const noexcept { return m_bGoing; }

    // Runs fnWork (a save or a load of a register file, as work says) on another thread while
    // pView (none: a wait without events) goes on painting with a progress box and its Stop
    // (work.m_bStop), and the work counts what it has done for the box. The window takes no
    // command meanwhile, as while a file is read (reads is held); fnStateChanged is called as the
    // work begins and again as it ends. True when the user stopped it. A box the work asks for
    // after a confirmed quit stopped it is not shown (work.m_bQuiet).
    bool Run(IWindowView* pView, TFileReads& reads, const std::function<void()>& fnStateChanged, TRegisterFileWork& work,
             const std::function<void(TRegisterFileWork& work)>& fnWork);

private:
    bool m_bGoing = false;
};

}  // namespace tarnwick::ui
