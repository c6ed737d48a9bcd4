#include "ui/dialogs/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "online/lichess_lookup.h"
#include "platform/system_info.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/text_utils.h"
#include "ui/dialogs/dialog_fit.h"
#include "ui/model/texts.h"
#include "ui/model/window_model.h"

namespace tarnwick::ui {
namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }
std::wstring W(const QLineEdit* p) { return p->text().toStdWString(); }

// The help balloons: the text wraps within 750 pixels and stays 32 seconds.
void Help(QWidget* p, TOptionsHelp e) {
    p->setToolTip(QStringLiteral("<p style='white-space:pre-wrap; max-width:750px'>") +
                  Q(OptionsHelpText(e)).toHtmlEscaped() + QStringLiteral("</p>"));
    p->setToolTipDuration(32000);
}

// The online tablebase's address as the label names it: the configured one, or the default.
std::wstring OnlineAddress() {
    std::string s = Options().m_sOnlineTablebaseURL.empty() ? std::string(kDefaultOnlineTablebaseURL)
                                                            : Options().m_sOnlineTablebaseURL;
    return platform::Utf8ToWide(s);
}

// A row of radio buttons, one of them checked; the group reads back the index.
QHBoxLayout* Radios(QButtonGroup* pGroup, std::initializer_list<std::wstring> aTexts, int nChecked,
                    std::initializer_list<TOptionsHelp> aHelp, QWidget* pParent) {
    auto* pRow = new QHBoxLayout;
    int i = 0;
    auto itHelp = aHelp.begin();
    for (const std::wstring& s : aTexts) {
        auto* p = new QRadioButton(Q(s), pParent);
        if (itHelp != aHelp.end()) Help(p, *itHelp++);
        pGroup->addButton(p, i);
        p->setChecked(i == nChecked);
        pRow->addWidget(p);
        ++i;
    }
    pRow->addStretch();
    return pRow;
}

}  // namespace

TOptionsDialog::TOptionsDialog(TWindowModel& model, QWidget* pParent) : QDialog(pParent), m_model(model) {
    const TOptionsLabels l = OptionsLabels(GetLanguageIndex(), OnlineAddress());
    setWindowTitle(Q(l.m_sCaption));
    const TOptionsFields f = model.OptionsFields();
    auto Edit = [](const std::wstring& s, std::optional<TOptionsHelp> eHelp) {
        auto* p = new QLineEdit(Q(s));
        if (eHelp) Help(p, *eHelp);
        return p;
    };
    m_pThreads = Edit(f.m_sThreads, TOptionsHelp::Threads);
    m_pLevels = Edit(f.m_sLevels, TOptionsHelp::Levels);
    m_pTempRatio = Edit(f.m_sTempRatio, TOptionsHelp::TempRatio);
    m_pScheduler = Edit(f.m_sScheduler, TOptionsHelp::Scheduler);
    m_pObserver = Edit(f.m_sObserver, std::nullopt);
    m_pObserver->setEnabled(false);
    m_pPrecalcRatio = Edit(f.m_sPrecalcRatio, TOptionsHelp::PrecalcRatio);
    m_pOnlineLevels = Edit(f.m_sOnlineLevels, TOptionsHelp::OnlineLevels);
    m_pAutoSaveMinutes = Edit(f.m_sAutoSaveMinutes, TOptionsHelp::AutoSaveMinutes);
    m_pAutoSaveMB = Edit(f.m_sAutoSaveMB, TOptionsHelp::AutoSaveMB);
    m_pQuickMode = new QRadioButton(Q(l.m_sQuickMode));
    m_pSafeMode = new QRadioButton(Q(l.m_sSafeMode));
    Help(m_pQuickMode, TOptionsHelp::QuickMode);
    Help(m_pSafeMode, TOptionsHelp::SafeMode);
    (f.m_bQuickMode ? m_pQuickMode : m_pSafeMode)->setChecked(true);
    auto Check = [](bool b, TOptionsHelp eHelp) {
        auto* p = new QCheckBox;
        p->setChecked(b);
        Help(p, eHelp);
        return p;
    };
    m_pCustomScheduler = Check(f.m_bCustomScheduler, TOptionsHelp::CustomScheduler);
    m_pClearRegister = Check(f.m_bClearRegisterOnStart, TOptionsHelp::ClearRegister);
    m_pPromptHeuristics = Check(f.m_bPromptHeuristics, TOptionsHelp::PromptHeuristics);
    m_pShowMainVariant = Check(f.m_bShowMainVariant, TOptionsHelp::ShowMainVariant);
    m_pLogMoves = Check(f.m_bLogMoves, TOptionsHelp::LogMoves);
    m_pUseMainVariant = new QButtonGroup(this);
    m_pMinimizeToTray = new QButtonGroup(this);
    m_pWarnSecondInstance = new QButtonGroup(this);
    m_pManualControl = new QButtonGroup(this);
    m_pUsePredefined = new QButtonGroup(this);
    const std::uint64_t nPhysical = platform::GetMemoryStatus().m_nTotalPhys;
    m_pTempAmount = new QLabel(Q(FormatMemoryAmount(-1, nPhysical, std::uint64_t(Options().m_nTempRegMemoryLimitMB) << 20)));
    m_pPrecalcAmount = new QLabel(Q(FormatMemoryAmount(
        -1, nPhysical, std::uint64_t(Options().m_nMaxMemRatioForPrecalculatedData) * (nPhysical / 100))));
    // While the user types a percentage the amount beside it follows, without a range check.
    auto Follow = [nPhysical](QLineEdit* pEdit, QLabel* pAmount) {
        connect(pEdit, &QLineEdit::textChanged, pAmount, [pEdit, pAmount, nPhysical] {
            if (const std::optional<std::uint32_t> n = ReadDigitsField(W(pEdit)))
                pAmount->setText(Q(FormatMemoryAmount(*n, nPhysical, 0)));
        });
    };
    Follow(m_pTempRatio, m_pTempAmount);
    Follow(m_pPrecalcRatio, m_pPrecalcAmount);

    auto* pForm = new QFormLayout;
    // A row too long for a small screen puts its field below its label.
    pForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    auto* pThreadRow = new QHBoxLayout;
    pThreadRow->addWidget(m_pThreads);
    pThreadRow->addWidget(new QLabel(QStringLiteral("^")));
    pThreadRow->addWidget(m_pLevels);
    pForm->addRow(Q(l.m_sThreads), pThreadRow);
    auto* pModeRow = new QHBoxLayout;
    pModeRow->addWidget(m_pQuickMode);
    pModeRow->addWidget(m_pSafeMode);
    pForm->addRow(Q(l.m_sRepeated), pModeRow);
    auto* pTempRow = new QHBoxLayout;
    pTempRow->addWidget(m_pTempRatio);
    pTempRow->addWidget(m_pTempAmount);
    pForm->addRow(Q(l.m_sTempRatio), pTempRow);
    auto* pSchedulerRow = new QHBoxLayout;
    pSchedulerRow->addWidget(m_pScheduler);
    pSchedulerRow->addWidget(new QLabel(Q(l.m_sCustomScheduler)));
    pSchedulerRow->addWidget(m_pCustomScheduler);
    pForm->addRow(Q(l.m_sScheduler), pSchedulerRow);
    pForm->addRow(Q(l.m_sUseMainVariant),
                  Radios(m_pUseMainVariant, {l.m_aUseMainVariant[0], l.m_aUseMainVariant[1], l.m_aUseMainVariant[2]},
                         f.m_nUseMainVariant > 1 ? 2 : f.m_nUseMainVariant,
                         {TOptionsHelp::UseMainVariantNo, TOptionsHelp::UseMainVariantYes, TOptionsHelp::UseMainVariantOthers},
                         this));
    pForm->addRow(Q(l.m_sObserver), m_pObserver);
    auto* pPrecalcRow = new QHBoxLayout;
    pPrecalcRow->addWidget(m_pPrecalcRatio);
    pPrecalcRow->addWidget(m_pPrecalcAmount);
    pForm->addRow(Q(l.m_sPrecalcRatio), pPrecalcRow);
    pForm->addRow(Q(l.m_sOnlineLevels), m_pOnlineLevels);
    pForm->addRow(Q(l.m_sClearRegister), m_pClearRegister);
    pForm->addRow(Q(l.m_sPromptHeuristics), m_pPromptHeuristics);
    pForm->addRow(Q(l.m_sShowMainVariant), m_pShowMainVariant);
    pForm->addRow(Q(l.m_sMinimizeToTray),
                  Radios(m_pMinimizeToTray, {l.m_aMinimizeToTray[0], l.m_aMinimizeToTray[1], l.m_aMinimizeToTray[2]},
                         f.m_nMinimizeToTray > 1 ? 2 : f.m_nMinimizeToTray,
                         {TOptionsHelp::MinimizeNo, TOptionsHelp::MinimizeYes, TOptionsHelp::MinimizeCtrl}, this));
    pForm->addRow(Q(l.m_sLogMoves), m_pLogMoves);
    // The setting's values 0, 2, 1 in the order the dialog lists them.
    pForm->addRow(Q(l.m_sWarnSecondInstance),
                  Radios(m_pWarnSecondInstance,
                         {l.m_aWarnSecondInstance[0], l.m_aWarnSecondInstance[1], l.m_aWarnSecondInstance[2]},
                         f.m_nWarnSecondInstance == 0 ? 0 : f.m_nWarnSecondInstance == 2 ? 1 : 2,
                         {TOptionsHelp::WarnNo, TOptionsHelp::WarnYes, TOptionsHelp::WarnStatus}, this));
    pForm->addRow(Q(l.m_sManualControl),
                  Radios(m_pManualControl, {l.m_aManualControl[0], l.m_aManualControl[1]}, f.m_bManualEngineControl ? 1 : 0,
                         {TOptionsHelp::ManualNo, TOptionsHelp::ManualYes}, this));
    pForm->addRow(Q(l.m_sUsePredefined),
                  Radios(m_pUsePredefined, {l.m_aUsePredefined[0], l.m_aUsePredefined[1], l.m_aUsePredefined[2]},
                         f.m_nUsePredefined > 1 ? 2 : f.m_nUsePredefined,
                         {TOptionsHelp::UsePredefinedNo, TOptionsHelp::UsePredefinedYes, TOptionsHelp::UsePredefinedMark},
                         this));
    auto* pAutoRow = new QHBoxLayout;
    pAutoRow->addWidget(new QLabel(Q(l.m_sAutoSaveEvery)));
    pAutoRow->addWidget(m_pAutoSaveMinutes);
    pAutoRow->addWidget(new QLabel(Q(l.m_sAutoSaveSize)));
    pAutoRow->addWidget(m_pAutoSaveMB);
    pAutoRow->addWidget(new QLabel(QStringLiteral("MB")));
    pForm->addRow(Q(l.m_sAutoSave), pAutoRow);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    pButtons->button(QDialogButtonBox::Ok)->setText(Q(l.m_sOk));
    pButtons->button(QDialogButtonBox::Cancel)->setText(Q(l.m_sCancel));
    QPushButton* pSave = pButtons->addButton(Q(l.m_sSave), QDialogButtonBox::ActionRole);
    pSave->setObjectName(QStringLiteral("save"));
    connect(pButtons, &QDialogButtonBox::accepted, this, [this] { Submit(false); });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pSave, &QPushButton::clicked, this, [this] { Submit(true); });
    LayOutScrolledFields(*this, pForm, pButtons);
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
    f.m_bManualEngineControl = m_pManualControl->checkedId() == 1;
    f.m_nUseMainVariant = std::uint8_t(std::max(0, m_pUseMainVariant->checkedId()));
    f.m_nMinimizeToTray = std::uint8_t(std::max(0, m_pMinimizeToTray->checkedId()));
    const int nWarn = m_pWarnSecondInstance->checkedId();
    f.m_nWarnSecondInstance = std::uint8_t(nWarn <= 0 ? 0 : nWarn == 1 ? 2 : 1);
    f.m_nUsePredefined = std::uint8_t(std::max(0, m_pUsePredefined->checkedId()));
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
