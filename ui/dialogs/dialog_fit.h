// How large a dialog may open: within the available area of its screen (that of its owner, else
// the primary one), less room for the window's frame and title.
#pragma once

#include <QSize>

class QMessageBox;
class QWidget;

namespace tarnwick::ui {

// The area of a small laptop screen (1366x768, a panel and a title bar off) where no screen
// is known.
inline constexpr QSize kSmallScreenDialogArea{1340, 690};

[[nodiscard]] QSize FittingDialogSize(const QWidget* pOwner);

// A message box whose text is too tall for the screen shows it in a scrolled area, its
// buttons below in sight.
void FitMessageBoxToScreen(QMessageBox& box);

}  // namespace tarnwick::ui
