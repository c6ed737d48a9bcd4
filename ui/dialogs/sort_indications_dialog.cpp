/*
 * Edits a set of sort indications as a single line of text, with the syntax rules listed below the
 * field. The constructor turns the indications into the line, and Submit hands the edited line to
 * ApplySortIndicationsLine together with the same object. That object belongs to the caller and is
 * held by reference, so it must outlive the dialog.
 */
#include "ui/dialogs/sort_indications_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "problem/text_utils.h"
#include "ui/model/sort_indications_text.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

TSortIndicationsDialog::TSortIndicationsDialog(TSortIndications& ind, QWidget* pParent) : QDialog(pParent), m_ind(ind) {
    setWindowTitle(QString::fromStdWString(Text(TText::SortIndicationsCaption)));
    auto* pLayout = new QVBoxLayout(this);
    m_pLine = new QLineEdit(QString::fromStdWString(SortIndicationsLine(ind)));
    m_pLine->setMaxLength(1022);
    pLayout->addWidget(m_pLine);
    for (const TText eLine : {TText::SortSyntaxLine, TText::SortSeparatorLine, TText::SortWorstLine,
                              TText::SortNotCapturedLine, TText::SortNoCaptureLine, TText::SortMoveNumberLine})
        pLayout->addWidget(new QLabel(QString::fromStdWString(Text(eLine))));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(pButtons, &QDialogButtonBox::accepted, this, [this] { (void)Submit(); });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

bool TSortIndicationsDialog::Submit() {
    // A returned text means the line was refused; an empty result means success. Returning before
    // accept keeps the dialog open with the typed line intact.
    if (const auto sError = ApplySortIndicationsLine(m_ind, m_pLine->text().toStdWString(), GetLanguageIndex())) {
        platform::AskUser(*sError, Text(TText::Information), platform::TPromptButtons::Ok, platform::TPromptIcon::Information);
        return false;
    }
    accept();
    return true;
}

}  // namespace tarnwick::ui
