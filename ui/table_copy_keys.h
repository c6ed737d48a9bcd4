// Ctrl and Shift held over the window, handed to the tables: a ".lz4" table copy unpacked while
// both are held (in a build with "CustomizedVersion" on) also writes its unpacked values beside
// itself. The loads run on search threads, which cannot read the keyboard; the window keeps the
// tables' flag as its key events change the keys.
#pragma once

#include <QObject>

namespace tarnwick::ui {

class TTableCopyKeys : public QObject {
public:
    explicit TTableCopyKeys(QObject* pParent);
    ~TTableCopyKeys() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Set(bool bControl, bool bShift);

    bool m_bControl = false;
    bool m_bShift = false;
};

}  // namespace tarnwick::ui
