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

#include <functional>
#include <utility>
#include <vector>

namespace tarnwick::ui::test {

// Answers every message box that opens once it has been on the screen a few ticks: with the key
// Enter where the keyboard is (the box's default button takes it, as for a user), with Escape
// there (QMessageBox::Escape), or with the button given (or the one fnChoose picks from the
// box's text). Keeps each box's text and the button Enter would take.
class TMessageBoxes : public QObject {
public:
    using TChoice = std::function<QMessageBox::StandardButton(const QString& sText)>;
    explicit TMessageBoxes(QMessageBox::StandardButton eButton = QMessageBox::NoButton)
        : TMessageBoxes(TChoice([eButton](const QString&) { return eButton; })) {}
    explicit TMessageBoxes(TChoice fnChoose) : m_fnChoose(std::move(fnChoose)) {
        // Each answerer marks the boxes it has seen with a mark of its own: two may live at once.
        static int s_nAnswerers = 0;
        m_sMark = "tarnwickTestSeen" + QByteArray::number(++s_nAnswerers);
        m_poll.setInterval(40);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Tick(); });
        m_poll.start();
    }
    void Answer(QMessageBox::StandardButton eButton) {
        m_fnChoose = [eButton](const QString&) { return eButton; };
    }
    [[nodiscard]] const QStringList& Texts() const { return m_vTexts; }
    [[nodiscard]] const std::vector<QMessageBox::StandardButton>& Defaults() const { return m_vDefaults; }

private:
    void Tick() {
        for (QWidget* p : QApplication::topLevelWidgets()) {
            auto* pBox = qobject_cast<QMessageBox*>(p);
            if (!pBox || !pBox->isVisible()) continue;
            // Marked on the box itself, not known by its address: a box opened after one has
            // closed often takes the address the closed one had (the next question of the same
            // caller, on the same stack).
            if (!pBox->property(m_sMark.constData()).toBool()) {
                pBox->setProperty(m_sMark.constData(), true);
                m_vTexts << pBox->text();
                m_vDefaults.push_back(pBox->defaultButton() ? pBox->standardButton(pBox->defaultButton())
                                                            : QMessageBox::NoButton);
                m_nTicks = 0;
            }
            if (++m_nTicks < 5) return;
            const QMessageBox::StandardButton eButton = m_fnChoose(pBox->text());
            // NoButton: Enter, as a user takes the default; Escape: the Escape key.
            if (eButton == QMessageBox::NoButton || eButton == QMessageBox::Escape) {
                QWidget* pFocus = QApplication::focusWidget();
                QTest::keyClick(pFocus && pBox->isAncestorOf(pFocus) ? pFocus : pBox,
                                eButton == QMessageBox::Escape ? Qt::Key_Escape : Qt::Key_Return);
                return;
            }
            QAbstractButton* pButton = pBox->button(eButton);
            if (!pButton) pButton = pBox->button(QMessageBox::Ok);
            if (pButton) pButton->click();
            return;
        }
    }
    TChoice m_fnChoose;
    QByteArray m_sMark;
    QTimer m_poll;
    QStringList m_vTexts;
    std::vector<QMessageBox::StandardButton> m_vDefaults;
    int m_nTicks = 0;
};

}  // namespace tarnwick::ui::test
