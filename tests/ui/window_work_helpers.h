// What the window tests of work beside the window share: the paints that come while it runs,
// the progress box it shows and that box's Stop, and a register of many small results.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QProgressDialog>
#include <QTest>

#include <cstddef>
#include <functional>
#include <utility>

#include "registers/temporary/temporary_register.h"
#include "ui/main_window.h"

namespace tarnwick::ui::test {

// Counts the paints of the main window's widgets that come while fnWorking says the work runs.
class TPaintsWhile final : public QObject {
public:
    TPaintsWhile(TMainWindow& window, std::function<bool()> fnWorking)
        : m_window(window), m_fnWorking(std::move(fnWorking)) {}
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint && m_fnWorking())
            if (auto* p = qobject_cast<QWidget*>(pObject); p && (p == &m_window || m_window.isAncestorOf(p))) ++m_nPaints;
        return false;
    }
    int m_nPaints = 0;

private:
    TMainWindow& m_window;
    std::function<bool()> m_fnWorking;
};

// The box's one button, Stop, clicked.
inline void ClickStop(QProgressDialog& progress) {
    const auto vButtons = progress.findChildren<QAbstractButton*>();
    QCOMPARE(vButtons.size(), qsizetype(1));
    QCOMPARE(vButtons.front()->text(), QStringLiteral("Stop"));
    vButtons.front()->click();
}

// The progress box shown now (of that object name, when one is given), or null.
inline QProgressDialog* ShownProgress(const QString& sName = {}) {
    for (QWidget* p : QApplication::topLevelWidgets())
        if (auto* pProgress = qobject_cast<QProgressDialog*>(p);
            pProgress && pProgress->isVisible() && (sName.isEmpty() || pProgress->objectName() == sName))
            return pProgress;
    return nullptr;
}

// nResults distinct positions of two kings and a White man, each a no-mate of 3 plies (what a #2
// writes to a file).
inline void FillRegister(TAggregatedTemporaryChessboardRegister& reg, std::size_t nResults) {
    reg.SetHashSize(0x4000, true);
    std::size_t nStored = 0;
    for (int k = 0; k < 64 && nStored < nResults; ++k)
        for (int K = 0; K < 64 && nStored < nResults; ++K)
            for (int q = 0; q < 64 && nStored < nResults; ++q) {
                if (k == K || q == k || q == K) continue;
                TBoard64 board{};
                board[std::size_t(K)] = 0x41;
                board[std::size_t(k)] = 0x81;
                board[std::size_t(q)] = 0x50;
                reg.StoreResult(3, board, false, 0, 0, 1);
                ++nStored;
            }
}

}  // namespace tarnwick::ui::test
