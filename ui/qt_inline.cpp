#include "ui/qt_inline.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <memory>

#include <limits>

#include "problem/theme_tags.h"

namespace tarnwick::ui {
namespace {

// One Enter reaches a drop-down box twice: the key filter sees it, and the box itself turns it
// into an "activated" choice. Both ask through this gate, which passes the first and drops the
// other until the queued answer has run (the answer may open a question box, whose event loop
// must not confirm the same box again).
class TConfirmGate {
public:
    // Queues fn on pReceiver's thread unless an answer of this box is queued already.
    void Queue(QObject* pReceiver, std::function<void()> fn) {
        if (m_bQueued) return;
        m_bQueued = true;
        QMetaObject::invokeMethod(
            pReceiver,
            [pGate = m_pSelf, fn = std::move(fn)] {
                if (auto p = pGate.lock()) p->m_bQueued = false;
                fn();
            },
            Qt::QueuedConnection);
    }
    static std::shared_ptr<TConfirmGate> Make() {
        auto p = std::make_shared<TConfirmGate>();
        p->m_pSelf = p;
        return p;
    }

private:
    bool m_bQueued = false;
    std::weak_ptr<TConfirmGate> m_pSelf;
};

// Enter and Escape of an inline control, caught before the control handles them.
class TKeyFilter final : public QObject {
public:
    TKeyFilter(QObject* pParent, int nId, const TInlineCallbacks& callbacks, std::shared_ptr<TConfirmGate> pGate)
        : QObject(pParent), m_nId(nId), m_callbacks(callbacks), m_pGate(std::move(pGate)) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        // While an editor or a tag or variant box is open, its keys are its own: no window
        // shortcut takes them (the problem-number box leaves them to the window).
        if (pEvent->type() == QEvent::ShortcutOverride && m_nId != kProblemComboBoxId && !qobject_cast<QCheckBox*>(pWatched)) {
            pEvent->accept();
            return true;
        }
        if (pEvent->type() != QEvent::KeyPress) return QObject::eventFilter(pWatched, pEvent);
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        // Called later: the handler may destroy the control that saw the key.
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            if (m_callbacks.fnConfirm) m_pGate->Queue(parent()->parent(), [f = m_callbacks.fnConfirm, n = m_nId] { f(n); });
            return true;
        }
        if ((nKey == Qt::Key_Up || nKey == Qt::Key_Down) && m_callbacks.fnBrowses && m_callbacks.fnBrowsed &&
            m_callbacks.fnBrowses(m_nId)) {
            auto* pCombo = qobject_cast<QComboBox*>(parent());
            if (pCombo && !(pCombo->view() && pCombo->view()->isVisible())) {
                const int nIndex = pCombo->currentIndex() + (nKey == Qt::Key_Down ? 1 : -1);
                if (nIndex >= 0 && nIndex < pCombo->count()) {
                    pCombo->setCurrentIndex(nIndex);
                    QMetaObject::invokeMethod(parent()->parent(), [f = m_callbacks.fnBrowsed, n = m_nId, nIndex] { f(n, nIndex); },
                                              Qt::QueuedConnection);
                }
                return true;
            }
        }
        if (nKey == Qt::Key_Escape) {
            if (m_callbacks.fnCancel) QMetaObject::invokeMethod(parent()->parent(), [f = m_callbacks.fnCancel, n = m_nId] { f(n); }, Qt::QueuedConnection);
            return true;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    int m_nId;
    TInlineCallbacks m_callbacks;
    std::shared_ptr<TConfirmGate> m_pGate;
};

class TQtInlineControl final : public platform::IInlineControl {
public:
    TQtInlineControl(QWidget* pParent, int nId, platform::TInlineControlKind eKind, const platform::TRect& rect,
                     const TInlineCallbacks& callbacks)
        : m_nId(nId), m_rect(rect) {
        switch (eKind) {
        case platform::TInlineControlKind::Edit:
            m_pEdit = new QLineEdit(pParent);
            // Qt's own limit of 32767 characters would cut a long description or move comment
            // without a word; the texts have no limit of their own.
            m_pEdit->setMaxLength(std::numeric_limits<int>::max());
            m_pWidget = m_pEdit;
            if (callbacks.fnEdited)
                QObject::connect(m_pEdit, &QLineEdit::textEdited, m_pEdit, [f = callbacks.fnEdited, nId] { f(nId); });
            break;
        case platform::TInlineControlKind::ComboBox:
            m_pCombo = new QComboBox(pParent);
            m_pCombo->setEditable(true);
            m_pCombo->setInsertPolicy(QComboBox::NoInsert);
            m_pWidget = m_pCombo;
            if (callbacks.fnChosen)
                QObject::connect(m_pCombo, &QComboBox::activated, m_pCombo,
                                 [pGate = m_pGate, pParent, f = callbacks.fnChosen, nId](int nIndex) {
                                     pGate->Queue(pParent, [f, nId, nIndex] { f(nId, nIndex); });
                                 });
            break;
        case platform::TInlineControlKind::CheckBox: m_pCheck = new QCheckBox(pParent); m_pWidget = m_pCheck; break;
        }
        m_pWidget->setObjectName(QStringLiteral("inlineControl%1").arg(nId));
        if (callbacks.fnPlace) {
            callbacks.fnPlace(*m_pWidget, rect);
        } else {
            // The drop-down box keeps its own edit height; the list opens below it.
            const int nHeight = m_pCombo ? m_pCombo->sizeHint().height() : rect.m_nBottom - rect.m_nTop;
            m_pWidget->setGeometry(rect.m_nLeft, rect.m_nTop, rect.m_nRight - rect.m_nLeft, nHeight);
        }
        auto* pFilter = new TKeyFilter(m_pWidget, nId, callbacks, m_pGate);
        m_pWidget->installEventFilter(pFilter);
        if (m_pCombo && m_pCombo->lineEdit()) m_pCombo->lineEdit()->installEventFilter(pFilter);
    }
    ~TQtInlineControl() override {
        if (!m_pWidget) return;
        // The keyboard goes back to the window under the box (a box deleted later would keep it
        // until then, and a window with no focus left lets no shortcut through).
        const QWidget* pFocus = QApplication::focusWidget();
        if (QWidget* pParent = m_pWidget->parentWidget(); pParent && pFocus && (pFocus == m_pWidget || m_pWidget->isAncestorOf(pFocus)))
            pParent->setFocus(Qt::OtherFocusReason);
        m_pWidget->hide();
        m_pWidget->deleteLater();
    }

    [[nodiscard]] int Id() const override { return m_nId; }
    [[nodiscard]] platform::TRect Rect() const override { return m_rect; }
    void SetText(std::wstring_view sText) override {
        const QString s = QString::fromWCharArray(sText.data(), qsizetype(sText.size()));
        if (m_pEdit) m_pEdit->setText(s);
        if (m_pCombo) m_pCombo->setEditText(s);
    }
    [[nodiscard]] std::wstring GetText(std::size_t nMaxChars) const override {
        QString s;
        if (m_pEdit) s = m_pEdit->text();
        if (m_pCombo) s = m_pCombo->currentText();
        return s.toStdWString().substr(0, nMaxChars);
    }
    void SelectAllText() override {
        if (m_pEdit) m_pEdit->selectAll();
        if (m_pCombo && m_pCombo->lineEdit()) m_pCombo->lineEdit()->selectAll();
    }
    void AddItem(std::wstring_view sItem) override {
        if (!m_pCombo) return;
        const QString s = QString::fromWCharArray(sItem.data(), qsizetype(sItem.size()));
        m_pCombo->addItem(s);
        // The list opens as wide as its longest entry (a problem's description) within the
        // screen, not as narrow as the box over the board.
        QAbstractItemView* pView = m_pCombo->view();
        if (!pView) return;
        int nWidth = pView->fontMetrics().horizontalAdvance(s) + 2 * pView->frameWidth() + 40;
        if (const QScreen* pScreen = m_pCombo->screen()) nWidth = std::min(nWidth, pScreen->availableGeometry().width() - 20);
        if (nWidth > pView->minimumWidth()) pView->setMinimumWidth(nWidth);
    }
    [[nodiscard]] std::size_t ItemCount() const override { return m_pCombo ? std::size_t(m_pCombo->count()) : 0; }
    void SelectItem(std::size_t nIndex) override {
        if (m_pCombo) m_pCombo->setCurrentIndex(int(nIndex));
    }
    void SetChecked(bool bChecked) override {
        if (m_pCheck) m_pCheck->setChecked(bChecked);
    }
    [[nodiscard]] bool IsChecked() const override { return m_pCheck && m_pCheck->isChecked(); }
    void Show() override {
        if (m_pWidget) m_pWidget->show();
    }
    void SetFocus() override {
        if (m_pWidget) m_pWidget->setFocus();
    }

private:
    int m_nId;
    platform::TRect m_rect;
    std::shared_ptr<TConfirmGate> m_pGate = TConfirmGate::Make();
    QPointer<QWidget> m_pWidget;
    QLineEdit* m_pEdit = nullptr;
    QComboBox* m_pCombo = nullptr;
    QCheckBox* m_pCheck = nullptr;
};

}  // namespace

std::unique_ptr<platform::IInlineControl> TQtInlineControlFactory::Create(int nId, platform::TInlineControlKind eKind,
                                                                         const platform::TRect& rect) {
    if (!m_pParent) return nullptr;
    return std::make_unique<TQtInlineControl>(m_pParent, nId, eKind, rect, m_callbacks);
}

}  // namespace tarnwick::ui
