// How large a dialog may open: within the available area of its screen (that of its owner, else
// the primary one), less room for the window's frame and title.
#pragma once

#include <QSize>

class QDialog;
class QLayout;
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
// Once a box shows: when its label got less height than its wrapped text needs (the box sizes
// itself from an estimate, which a fractional display scale or the frame a window manager adds
// can leave short), the box grows by the lines missing, within the screen.
void GrowMessageBoxToItsText(QMessageBox& box);

// Lays the dialog out as its fields (a layout on no widget yet) in a scrolled area with the
// buttons below it, always in sight, and opens it as large as the fields want within its
// screen: on a small screen, or with large fonts, the fields scroll and every button stays
// reachable. The dialog opens with the focus in its first field; a button set as the default
// before stays the default.
void LayOutScrolledFields(QDialog& dialog, QLayout* pFields, QWidget* pButtons);

}  // namespace tarnwick::ui
