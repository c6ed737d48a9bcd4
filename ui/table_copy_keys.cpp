#include "ui/table_copy_keys.h"

#include <QEvent>
#include <QKeyEvent>

#include "problem/options.h"
#include "tables/global_register.h"

namespace tarnwick::ui {

TTableCopyKeys::TTableCopyKeys(QObject* pParent) : QObject(pParent) { tables::SetUnpackedCopyKeysHeld(false); }

TTableCopyKeys::~TTableCopyKeys() { tables::SetUnpackedCopyKeysHeld(false); }

void TTableCopyKeys::Set(bool bControl, bool bShift) {
    m_bControl = bControl;
    m_bShift = bShift;
    tables::SetUnpackedCopyKeysHeld(m_bControl && m_bShift && Options().m_bCustomizedVersion);
}

bool TTableCopyKeys::eventFilter(QObject* pWatched, QEvent* pEvent) {
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A modifier's own event may or may not count it among the modifiers (platforms differ):
        // the key pressed or released decides for itself.
        const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
        const bool bPress = pEvent->type() == QEvent::KeyPress;
        bool bControl = pKey->modifiers().testFlag(Qt::ControlModifier);
        bool bShift = pKey->modifiers().testFlag(Qt::ShiftModifier);
        if (pKey->key() == Qt::Key_Control) bControl = bPress;
        if (pKey->key() == Qt::Key_Shift) bShift = bPress;
        Set(bControl, bShift);
        break;
    }
    case QEvent::ApplicationDeactivate:
        // Keys let go in another program are never heard of here.
        Set(false, false);
        break;
    default: break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

}  // namespace tarnwick::ui
