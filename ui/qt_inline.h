// The Qt form of the inline controls that the logic lays over the window's painting: edit boxes,
// editable drop-down boxes and check boxes, children of the painted client area. Enter, Escape and
// a choice in a drop-down list come back to the window through the callbacks.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/inline_edit.h"

namespace tarnwick::ui {

struct TInlineCallbacks {
    std::function<void(int nId)> fnConfirm;            // Enter
    std::function<void(int nId)> fnCancel;             // Escape
    std::function<void(int nId, int nIndex)> fnChosen; // a list entry was chosen
    std::function<void(int nId)> fnEdited;             // the user changed an edit's text
    // Up or Down in a list whose drop-down is closed moves to the next entry; for the controls
    // fnBrowses names, fnBrowsed hears of it and the list stays open (others keep Qt's handling).
    std::function<bool(int nId)> fnBrowses;
    std::function<void(int nId, int nIndex)> fnBrowsed;
    // Lays a new control over its rectangle of the painting (none: the rectangle's own pixels).
    std::function<void(QWidget& control, const platform::TRect& rect)> fnPlace;
};

class TQtInlineControlFactory final : public platform::IInlineControlFactory {
public:
    TQtInlineControlFactory(QWidget* pParent, TInlineCallbacks callbacks)
        : m_pParent(pParent), m_callbacks(std::move(callbacks)) {}
    std::unique_ptr<platform::IInlineControl> Create(int nId, platform::TInlineControlKind eKind,
                                                     const platform::TRect& rect) override;

private:
    QPointer<QWidget> m_pParent;
    TInlineCallbacks m_callbacks;
};

}  // namespace tarnwick::ui
