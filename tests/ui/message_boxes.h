// The window's own message boxes answered as a user answers them: the tests that run on a real
// display with a window manager (and offscreen in the suite) see each box's text and the button
// Enter would take.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>
#include <vector>

namespace tarnwick::ui::test {

// Answers every message box that opens once it has been on the screen a few ticks: with the key
// Enter where the keyboard is (the box's default button takes it, as for a user), or with the
// button given. Keeps each box's text and the button Enter would take.
class TMessageBoxes : public QObject {
public:
    explicit TMessageBoxes(QMessageBox::StandardButton eButton = QMessageBox::NoButton) : m_eButton(eButton) {
        m_poll.setInterval(40);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Tick(); });
        m_poll.start();
    }
    void Answer(QMessageBox::StandardButton eButton) { m_eButton = eButton; }
    [[nodiscard]] const QStringList& Texts() const { return m_vTexts; }
    [[nodiscard]] const std::vector<QMessageBox::StandardButton>& Defaults() const { return m_vDefaults; }

private:
    void Tick() {
        for (QWidget* p : QApplication::topLevelWidgets()) {
            auto* pBox = qobject_cast<QMessageBox*>(p);
            if (!pBox || !pBox->isVisible()) continue;
            if (!m_setSeen.count(pBox)) {
                m_setSeen.insert(pBox);
                m_vTexts << pBox->text();
                m_vDefaults.push_back(pBox->defaultButton() ? pBox->standardButton(pBox->defaultButton())
                                                            : QMessageBox::NoButton);
                m_nTicks = 0;
            }
            if (++m_nTicks < 5) return;
            if (m_eButton == QMessageBox::NoButton) {
                QWidget* pFocus = QApplication::focusWidget();
                QTest::keyClick(pFocus && pBox->isAncestorOf(pFocus) ? pFocus : pBox, Qt::Key_Return);
                return;
            }
            QAbstractButton* pButton = pBox->button(m_eButton);
            if (!pButton) pButton = pBox->button(QMessageBox::Ok);
            if (pButton) pButton->click();
            return;
        }
    }
    QMessageBox::StandardButton m_eButton;
    QTimer m_poll;
    std::set<const void*> m_setSeen;
    QStringList m_vTexts;
    std::vector<QMessageBox::StandardButton> m_vDefaults;
    int m_nTicks = 0;
};

}  // namespace tarnwick::ui::test
