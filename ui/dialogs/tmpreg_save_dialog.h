// The save dialog of register files: the expected largest file size in MB and compression. OK
// refuses a size that is not above 0 and stays open.
#pragma once

#include <QDialog>

class QLineEdit;
class QCheckBox;

namespace tarnwick::ui {

class TTmpRegSaveDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TTmpRegSaveDialog(QWidget* pParent);
    // OK: true (and the dialog closes) when the size is accepted.
    bool Submit();
    [[nodiscard]] int SizeMB() const noexcept { return m_nSizeMB; }
    [[nodiscard]] bool Compress() const noexcept { return m_bCompress; }

    QLineEdit* m_pSize = nullptr;
    QCheckBox* m_pCompress = nullptr;

private:
    int m_nSizeMB = 10;
    bool m_bCompress = true;
};

}  // namespace tarnwick::ui
