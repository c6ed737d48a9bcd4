// The save dialog of register files: the expected largest file size in MB and compression. OK
// refuses a size the command line's "register save --mb" would refuse (a whole number from 1 to
// 4294967295), says why, and stays open.
#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QCheckBox;

namespace tarnwick::ui {

class TTmpRegSaveDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TTmpRegSaveDialog(QWidget* pParent);
    // OK: true (and the dialog closes) when the size is accepted.
    bool Submit();
    [[nodiscard]] std::uint32_t SizeMB() const noexcept { return m_nSizeMB; }
    [[nodiscard]] bool Compress() const noexcept { return m_bCompress; }

    QLineEdit* m_pSize = nullptr;
    QCheckBox* m_pCompress = nullptr;

private:
    std::uint32_t m_nSizeMB = 32;
    bool m_bCompress = true;
};

}  // namespace tarnwick::ui
