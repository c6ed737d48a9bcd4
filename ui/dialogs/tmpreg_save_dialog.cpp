/*
 * Asks for a maximum file size and whether to compress, and keeps the answers for the caller; no
 * file is written here. Submit sets m_nSizeMB and m_bCompress once the size has been read
 * successfully, so they hold the user's choice only after the dialog was accepted.
 */
#include "ui/dialogs/tmpreg_save_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "problem/text_utils.h"
#include "ui/caption_width.h"
#include "ui/model/texts.h"
#include "ui/model/tmpreg_files.h"

namespace tarnwick::ui {

TTmpRegSaveDialog::TTmpRegSaveDialog(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("TmpRegSaveDialog"));
    setWindowTitle(QString::fromStdWString(Text(TText::SaveTmpRegCaption)));
    m_pSize = new QLineEdit(QStringLiteral("32"));
    m_pCompress = new QCheckBox(QString::fromStdWString(Text(TText::CompressData)));
    m_pCompress->setChecked(true);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(m_pSize);
    pRow->addWidget(new QLabel(QString::fromStdWString(Text(TText::MegabytesUnit))));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(pButtons, &QDialogButtonBox::accepted, this, [this] { Submit(); });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QString::fromStdWString(Text(TText::ExpectedMaxFileSize))));
    pLayout->addLayout(pRow);
    pLayout->addWidget(m_pCompress);
    pLayout->addWidget(pButtons);
    // The caption is longer than the fields.
    setMinimumWidth(WidthForCaption(*this, windowTitle()));
}

bool TTmpRegSaveDialog::Submit() {
    const std::wstring sTyped = m_pSize->text().toStdWString();
    const std::optional<std::uint32_t> onMiB = ReadSaveSizeMB(sTyped);
    // This tests whether a number was read, not its value; which sizes are allowed is up to
    // ReadSaveSizeMB. The typed text was kept so that the refusal message can be built from it.
    if (!onMiB) {
        platform::AskUser(SaveSizeRefusedText(sTyped, GetLanguageIndex()), Text(TText::Information),
                          platform::TPromptButtons::Ok, platform::TPromptIcon::Information);
        return false;
    }
    // Both results are stored before accept, so code that reacts to the closing dialog already
    // finds them set.
    m_nSizeMB = *onMiB;
    m_bCompress = m_pCompress->isChecked();
    accept();
    return true;
}

}  // namespace tarnwick::ui
