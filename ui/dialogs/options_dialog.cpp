#include "ui/dialogs/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "ui/model/texts.h"
#include "ui/model/window_model.h"

namespace tarnwick::ui {
namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }
std::wstring W(const QLineEdit* p) { return p->text().toStdWString(); }

QComboBox* Choices(std::initializer_list<const char*> aTexts, int nIndex) {
    auto* p = new QComboBox;
    for (const char* sz : aTexts) p->addItem(QString::fromUtf8(sz));
    p->setCurrentIndex(nIndex);
    return p;
}

}  // namespace

TOptionsDialog::TOptionsDialog(TWindowModel& model, QWidget* pParent) : QDialog(pParent), m_model(model) {
    setWindowTitle(Q(Text(TText::OptionsCaption)));
    const TOptionsFields f = model.OptionsFields();
    auto Edit = [](const std::wstring& s) { return new QLineEdit(Q(s)); };
    m_pThreads = Edit(f.m_sThreads);
    m_pLevels = Edit(f.m_sLevels);
    m_pTempRatio = Edit(f.m_sTempRatio);
    m_pScheduler = Edit(f.m_sScheduler);
    m_pObserver = Edit(f.m_sObserver);
    m_pObserver->setEnabled(false);
    m_pPrecalcRatio = Edit(f.m_sPrecalcRatio);
    m_pOnlineLevels = Edit(f.m_sOnlineLevels);
    m_pAutoSaveMinutes = Edit(f.m_sAutoSaveMinutes);
    m_pAutoSaveMB = Edit(f.m_sAutoSaveMB);
    m_pQuickMode = new QRadioButton(QStringLiteral("Yes (quick mode)"));
    m_pSafeMode = new QRadioButton(QStringLiteral("No (safe mode)"));
    (f.m_bQuickMode ? m_pQuickMode : m_pSafeMode)->setChecked(true);
    auto Check = [](bool b) {
        auto* p = new QCheckBox;
        p->setChecked(b);
        return p;
    };
    m_pCustomScheduler = Check(f.m_bCustomScheduler);
    m_pClearRegister = Check(f.m_bClearRegisterOnStart);
    m_pPromptHeuristics = Check(f.m_bPromptHeuristics);
    m_pShowMainVariant = Check(f.m_bShowMainVariant);
    m_pLogMoves = Check(f.m_bLogMoves);
    m_pManualControl = Check(f.m_bManualEngineControl);
    m_pUseMainVariant = Choices({"No", "Yes", "Also other variants"}, f.m_nUseMainVariant);
    m_pMinimizeToTray = Choices({"No", "Yes", "Only with Ctrl key"}, f.m_nMinimizeToTray);
    // The setting's values 0, 2, 1 in the order the dialog lists them.
    m_pWarnSecondInstance = Choices({"No", "Yes", "Only info in status bar"},
                                    f.m_nWarnSecondInstance == 0 ? 0 : f.m_nWarnSecondInstance == 2 ? 1 : 2);
    m_pUsePredefined = Choices({"No", "Yes", "Yes+mark such problems"}, f.m_nUsePredefined);

    auto* pForm = new QFormLayout;
    auto* pThreadRow = new QHBoxLayout;
    pThreadRow->addWidget(m_pThreads);
    pThreadRow->addWidget(m_pLevels);
    pForm->addRow(QStringLiteral("Num.of threads ^ num.of multithreading levels"), pThreadRow);
    auto* pModeRow = new QHBoxLayout;
    pModeRow->addWidget(m_pQuickMode);
    pModeRow->addWidget(m_pSafeMode);
    pForm->addRow(QStringLiteral("Add repeated positions to temporary data"), pModeRow);
    pForm->addRow(QStringLiteral("Max. % of RAM that temporary data of a problem can occupy"), m_pTempRatio);
    pForm->addRow(QStringLiteral("Num.of scheduler levels (default=6, off=0)"), m_pScheduler);
    pForm->addRow(QStringLiteral("Custom scheduler"), m_pCustomScheduler);
    pForm->addRow(QStringLiteral("Use main variant as sort indications for engine (can speed up solving)"), m_pUseMainVariant);
    pForm->addRow(QStringLiteral("Num.of observer levels (default=0, off=0)"), m_pObserver);
    pForm->addRow(QStringLiteral("Max. % of memory that precalculated/Nalimov data can occupy"), m_pPrecalcRatio);
    pForm->addRow(QStringLiteral("Num.of move levels with solutions taken from lichess.org (default=1, off=0, even in GUI off=-1)"),
                  m_pOnlineLevels);
    pForm->addRow(QStringLiteral("Always clear temporary data when starting solving"), m_pClearRegister);
    pForm->addRow(QStringLiteral("Always display heuristics selection dialog"), m_pPromptHeuristics);
    pForm->addRow(QStringLiteral("Always display main variant when navigating to a problem"), m_pShowMainVariant);
    pForm->addRow(QStringLiteral("Minimize program to notification area (sys.tray)"), m_pMinimizeToTray);
    pForm->addRow(QStringLiteral("Write full log of analysis (unrecommended)"), m_pLogMoves);
    pForm->addRow(QStringLiteral("Warn if not the first instance of program"), m_pWarnSecondInstance);
    pForm->addRow(QStringLiteral("Enable manual engine control"), m_pManualControl);
    pForm->addRow(QStringLiteral("Use predefined optimized settings for known compositions"), m_pUsePredefined);
    auto* pAutoRow = new QHBoxLayout;
    pAutoRow->addWidget(m_pAutoSaveMinutes);
    pAutoRow->addWidget(m_pAutoSaveMB);
    pForm->addRow(QStringLiteral("Autosave of temporary data every (min.); file size (MB):"), pAutoRow);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* pSave = pButtons->addButton(Q(Text(TText::OptSaveSettings)), QDialogButtonBox::ActionRole);
    pSave->setObjectName(QStringLiteral("save"));
    connect(pButtons, &QDialogButtonBox::accepted, this, [this] { Submit(false); });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pSave, &QPushButton::clicked, this, [this] { Submit(true); });
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);
}

TOptionsFields TOptionsDialog::Fields() const {
    TOptionsFields f;
    f.m_sThreads = W(m_pThreads);
    f.m_sLevels = W(m_pLevels);
    f.m_sTempRatio = W(m_pTempRatio);
    f.m_sScheduler = W(m_pScheduler);
    f.m_sObserver = W(m_pObserver);
    f.m_sPrecalcRatio = W(m_pPrecalcRatio);
    f.m_sOnlineLevels = W(m_pOnlineLevels);
    f.m_sAutoSaveMinutes = W(m_pAutoSaveMinutes);
    f.m_sAutoSaveMB = W(m_pAutoSaveMB);
    f.m_bQuickMode = m_pQuickMode->isChecked();
    f.m_bCustomScheduler = m_pCustomScheduler->isChecked();
    f.m_bClearRegisterOnStart = m_pClearRegister->isChecked();
    f.m_bPromptHeuristics = m_pPromptHeuristics->isChecked();
    f.m_bShowMainVariant = m_pShowMainVariant->isChecked();
    f.m_bLogMoves = m_pLogMoves->isChecked();
    f.m_bManualEngineControl = m_pManualControl->isChecked();
    f.m_nUseMainVariant = std::uint8_t(m_pUseMainVariant->currentIndex());
    f.m_nMinimizeToTray = std::uint8_t(m_pMinimizeToTray->currentIndex());
    const int nWarn = m_pWarnSecondInstance->currentIndex();
    f.m_nWarnSecondInstance = std::uint8_t(nWarn == 0 ? 0 : nWarn == 1 ? 2 : 1);
    f.m_nUsePredefined = std::uint8_t(m_pUsePredefined->currentIndex());
    return f;
}

bool TOptionsDialog::Submit(bool bSave) {
    const TOptionsCheck c = m_model.ApplyOptionsFields(Fields(), bSave);
    for (const TOptionsNotice& n : c.m_vNotices)
        platform::AskUser(n.m_sText, Text(n.m_bWarning ? TText::Warning : TText::Information), platform::TPromptButtons::Ok,
                          platform::TPromptIcon::Information);
    if (c.m_bOk) accept();
    return c.m_bOk;
}

}  // namespace tarnwick::ui
