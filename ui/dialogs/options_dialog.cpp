/*
 * Shows the program's options as editable controls and hands them back to the window model as one
 * set. The constructor takes the current values from the model, creates the controls, lets
 * LayOutRows arrange them in a grid and connects the buttons. OK and Save both end in Submit,
 * which gathers the controls through Fields and passes them to ApplyOptionsFields, whose answer
 * decides whether the dialog closes. The model is held by reference, so it has to outlive the
 * dialog. The order of the radio buttons ties LayOutRows to Fields, and a change to one needs the
 * matching change in the other.
 */
#include "ui/dialogs/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "platform/system_info.h"
#include "problem/options.h"
#include "platform/prompt.h"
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
    // The help text sits inside rich text, so it is escaped: an ampersand or angle bracket of its
    // own would otherwise be read as markup. The pre-wrap style keeps its line breaks.
    p->setToolTip(QStringLiteral("<p style='white-space:pre-wrap; max-width:750px'>") +
                  Q(OptionsHelpText(e, GetLanguageIndex())).toHtmlEscaped() + QStringLiteral("</p>"));
    p->setToolTipDuration(32000);
}

// The room between the controls of one row: a label beside a field never touches its frame
// (the layout's own spacing is none in some styles).
constexpr int kRowSpacing = 6;

// A row of radio buttons, one of them checked; the group reads back the index.
QHBoxLayout* Radios(QButtonGroup* pGroup, std::initializer_list<std::wstring> aTexts, int nChecked,
                    std::initializer_list<TOptionsHelp> aHelp, QWidget* pParent) {
    auto* pRow = new QHBoxLayout;
    int i = 0;
    auto itHelp = aHelp.begin();
    for (const std::wstring& s : aTexts) {
        auto* p = new QRadioButton(Q(s), pParent);
        // The help list may be shorter than the list of texts; the buttons past its end simply get
        // no balloon.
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
    const TOptionsLabels l = OptionsLabels(GetLanguageIndex(), OnlineTablebaseAddress(Options()));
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
    // The user can see this value but not edit it. Fields still reads its text, so it goes back to
    // the model with the others.
    m_pObserver->setEnabled(false);
    m_pPrecalcRatio = Edit(f.m_sPrecalcRatio, TOptionsHelp::PrecalcRatio);
    m_pOnlineLevels = Edit(f.m_sOnlineLevels, TOptionsHelp::OnlineLevels);
    m_pAutoSaveMinutes = Edit(f.m_sAutoSaveMinutes, TOptionsHelp::AutoSaveMinutes);
    m_pAutoSaveMB = Edit(f.m_sAutoSaveMB, TOptionsHelp::AutoSaveMB);
    // These two belong to no button group: they exclude each other as radio buttons under the same
    // parent. The other radio buttons have groups of their own and so do not interfere with this
    // pair.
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
    // The groups must exist before LayOutRows runs, since it fills them with buttons. The dialog
    // owns them as their parent.
    m_pUseMainVariant = new QButtonGroup(this);
    m_pMinimizeToTray = new QButtonGroup(this);
    m_pWarnSecondInstance = new QButtonGroup(this);
    m_pManualControl = new QButtonGroup(this);
    m_pUsePredefined = new QButtonGroup(this);
    const std::uint64_t nPhysical = platform::GetMemoryStatus().m_nTotalPhys;
    // The widening to 64 bits comes before the shift from megabytes to bytes: 4096 MB gives
    // 4294967296 bytes, one more than 32 bits can hold.
    m_pTempAmount = new QLabel(Q(FormatMemoryAmount(-1, nPhysical, std::uint64_t(Options().m_nTempRegMemoryLimitMB) << 20)));
    // Dividing by 100 first keeps the product small at the cost of a few bytes: 25 percent of
    // 17179869184 gives 171798691 * 25 = 4294967275, 21 bytes below the exact quarter.
    m_pPrecalcAmount = new QLabel(Q(FormatMemoryAmount(
        -1, nPhysical, std::uint64_t(Options().m_nMaxMemRatioForPrecalculatedData) * (nPhysical / 100))));
    // While the user types a percentage the amount beside it says what OK will do: the amount
    // the register will get, within its cap, or that the text is refused.
    auto Follow = [nPhysical](QLineEdit* pEdit, QLabel* pAmount, TRatioField eField) {
        // The label is the context of the connection, so the connection ends with it. The amounts
        // set above come from the stored options and stay until the text first changes, because
        // the fields were filled before this connection was made.
        connect(pEdit, &QLineEdit::textChanged, pAmount, [pEdit, pAmount, nPhysical, eField] {
            pAmount->setText(Q(TypedMemoryAmount(W(pEdit), eField, nPhysical, GetLanguageIndex())));
        });
    };
    Follow(m_pTempRatio, m_pTempAmount, TRatioField::TempRegister);
    Follow(m_pPrecalcRatio, m_pPrecalcAmount, TRatioField::PrecalculatedData);

    // All the controls have to be created by now, because LayOutRows measures them and puts them
    // into rows.
    QGridLayout* pGrid = LayOutRows(l, f);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    pButtons->button(QDialogButtonBox::Ok)->setText(Q(l.m_sOk));
    pButtons->button(QDialogButtonBox::Cancel)->setText(Q(l.m_sCancel));
    // A button with the action role does not emit accepted, so Save needs its own connection to
    // clicked below.
    QPushButton* pSave = pButtons->addButton(Q(l.m_sSave), QDialogButtonBox::ActionRole);
    pSave->setObjectName(QStringLiteral("save"));
    // The signal goes to Submit and not straight to accept, which is what lets a refusal keep the
    // dialog open.
    connect(pButtons, &QDialogButtonBox::accepted, this, [this] { Submit(false); });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pSave, &QPushButton::clicked, this, [this] { Submit(true); });
    LayOutScrolledFields(*this, pGrid, pButtons);
}

QGridLayout* TOptionsDialog::LayOutRows(const TOptionsLabels& l, const TOptionsFields& f) {
    // Two columns, as the settings are read: the label on the left, its controls on the right.
    // A label too long for its column wraps (it never pushes the controls below it), and a
    // number field keeps room for a few digits more than its largest value.
    auto* pGrid = new QGridLayout;
    pGrid->setColumnStretch(1, 1);
    // Halves the style's row spacing but keeps at least 2 pixels: 6 becomes 3, while 3 would
    // become 1 and is raised to 2.
    pGrid->setVerticalSpacing(std::max(2, pGrid->verticalSpacing() / 2));
    int nRow = 0;
    std::vector<QLabel*> vLabels;
    int nControls = 0;   // the widest row of controls
    auto AddRow = [&](const std::wstring& sLabel, QLayout* pControls) {
        auto* pLabel = new QLabel(Q(sLabel));
        pLabel->setWordWrap(true);
        vLabels.push_back(pLabel);
        pControls->setContentsMargins(0, 0, 0, 0);
        // The width is measured after the margins are cleared, and the row must already hold its
        // controls, or the widest row would come out too small for the label width computed at the
        // end.
        nControls = std::max(nControls, pControls->sizeHint().width());
        pGrid->addWidget(pLabel, nRow, 0);
        pGrid->addLayout(pControls, nRow, 1);
        ++nRow;
    };
    auto Row = [](std::initializer_list<QWidget*> aWidgets) {
        auto* pRow = new QHBoxLayout;
        pRow->setSpacing(kRowSpacing);
        for (QWidget* p : aWidgets) pRow->addWidget(p);
        pRow->addStretch();
        return pRow;
    };
    // The widths are fixed before the first AddRow, because AddRow takes each row's size hint into
    // the widest-row measure.
    for (QLineEdit* p : {m_pThreads, m_pLevels, m_pTempRatio, m_pScheduler, m_pObserver, m_pPrecalcRatio, m_pOnlineLevels,
                         m_pAutoSaveMinutes, m_pAutoSaveMB})
        p->setFixedWidth(p->fontMetrics().horizontalAdvance(QStringLiteral("8888888")) + 12);
    AddRow(l.m_sThreads, Row({m_pThreads, new QLabel(QStringLiteral("^")), m_pLevels}));
    AddRow(l.m_sRepeated, Row({m_pQuickMode, m_pSafeMode}));
    AddRow(l.m_sTempRatio, Row({m_pTempRatio, m_pTempAmount}));
    AddRow(l.m_sScheduler, Row({m_pScheduler, new QLabel(Q(l.m_sCustomScheduler)), m_pCustomScheduler}));
    // A value above 1 selects the third button: a 3 is shown as index 2, and Fields then returns
    // 2. The tray and predefined rows below treat their values the same way.
    AddRow(l.m_sUseMainVariant,
           Radios(m_pUseMainVariant, {l.m_aUseMainVariant[0], l.m_aUseMainVariant[1], l.m_aUseMainVariant[2]},
                  f.m_nUseMainVariant > 1 ? 2 : f.m_nUseMainVariant,
                  {TOptionsHelp::UseMainVariantNo, TOptionsHelp::UseMainVariantYes, TOptionsHelp::UseMainVariantOthers}, this));
    AddRow(l.m_sObserver, Row({m_pObserver}));
    AddRow(l.m_sPrecalcRatio, Row({m_pPrecalcRatio, m_pPrecalcAmount}));
    AddRow(l.m_sOnlineLevels, Row({m_pOnlineLevels}));
    AddRow(l.m_sClearRegister, Row({m_pClearRegister}));
    AddRow(l.m_sPromptHeuristics, Row({m_pPromptHeuristics}));
    AddRow(l.m_sShowMainVariant, Row({m_pShowMainVariant}));
    AddRow(l.m_sMinimizeToTray,
           Radios(m_pMinimizeToTray, {l.m_aMinimizeToTray[0], l.m_aMinimizeToTray[1], l.m_aMinimizeToTray[2]},
                  f.m_nMinimizeToTray > 1 ? 2 : f.m_nMinimizeToTray,
                  {TOptionsHelp::MinimizeNo, TOptionsHelp::MinimizeYes, TOptionsHelp::MinimizeCtrl}, this));
    AddRow(l.m_sLogMoves, Row({m_pLogMoves}));
    // The setting's values 0, 2, 1 in the order the dialog lists them.
    AddRow(l.m_sWarnSecondInstance,
           Radios(m_pWarnSecondInstance, {l.m_aWarnSecondInstance[0], l.m_aWarnSecondInstance[1], l.m_aWarnSecondInstance[2]},
                  f.m_nWarnSecondInstance == 0 ? 0 : f.m_nWarnSecondInstance == 2 ? 1 : 2,
                  {TOptionsHelp::WarnNo, TOptionsHelp::WarnYes, TOptionsHelp::WarnStatus}, this));
    AddRow(l.m_sManualControl,
           Radios(m_pManualControl, {l.m_aManualControl[0], l.m_aManualControl[1]}, f.m_bManualEngineControl ? 1 : 0,
                  {TOptionsHelp::ManualNo, TOptionsHelp::ManualYes}, this));
    AddRow(l.m_sUsePredefined,
           Radios(m_pUsePredefined, {l.m_aUsePredefined[0], l.m_aUsePredefined[1], l.m_aUsePredefined[2]},
                  f.m_nUsePredefined > 1 ? 2 : f.m_nUsePredefined,
                  {TOptionsHelp::UsePredefinedNo, TOptionsHelp::UsePredefinedYes, TOptionsHelp::UsePredefinedMark}, this));
    AddRow(l.m_sAutoSave, Row({new QLabel(Q(l.m_sAutoSaveEvery)), m_pAutoSaveMinutes, new QLabel(Q(l.m_sAutoSaveSize)),
                               m_pAutoSaveMB, new QLabel(Q(Text(TText::MegabytesUnit)))}));
    // The labels take what the widest row of controls leaves of the screen (at most three
    // fifths of it); a longer label wraps.
    const int nScreen = FittingDialogSize(parentWidget()).width();
    // With a width of 1000 and controls of 500 the candidates are 600 and 420, so labels may take
    // 420. With 600 and 450 they are 360 and 70, and the lower bound raises the result to 200; on
    // a wide screen the upper bound holds it at 560.
    const int nLabelWidth = std::clamp(std::min(nScreen * 3 / 5, nScreen - nControls - 80), 200, 560);
    for (QLabel* pLabel : vLabels) {
        // A short label asks for no more than its text and 4 pixels. A label longer than the limit
        // gets equal minimum and maximum widths, so it wraps at exactly that width.
        pLabel->setMinimumWidth(std::min(nLabelWidth, pLabel->fontMetrics().horizontalAdvance(pLabel->text()) + 4));
        pLabel->setMaximumWidth(nLabelWidth);
    }
    return pGrid;
}

// Copies the controls as they stand, without checking anything; number fields stay text, so the
// model can judge what was typed.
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
    // checkedId gives -1 when no button is checked. Without the lower bound of 0 the conversion to
    // eight bits would turn that into 255.
    f.m_nUseMainVariant = std::uint8_t(std::max(0, m_pUseMainVariant->checkedId()));
    f.m_nMinimizeToTray = std::uint8_t(std::max(0, m_pMinimizeToTray->checkedId()));
    const int nWarn = m_pWarnSecondInstance->checkedId();
    // Undoes the order used in LayOutRows: button 0 is value 0, button 1 is value 2 and button 2
    // is value 1. With no button checked the -1 also becomes 0.
    f.m_nWarnSecondInstance = std::uint8_t(nWarn <= 0 ? 0 : nWarn == 1 ? 2 : 1);
    f.m_nUsePredefined = std::uint8_t(std::max(0, m_pUsePredefined->checkedId()));
    return f;
}

bool TOptionsDialog::Submit(bool bSave) {
    // The notices are shown whether or not the fields were accepted, and before the dialog closes,
    // so an accepted set can still bring messages. After a refusal the controls keep what the user
    // typed.
    const TOptionsCheck c = m_model.ApplyOptionsFields(Fields(), bSave);
    for (const TOptionsNotice& n : c.m_vNotices)
        platform::AskUser(n.m_sText, Text(n.m_bWarning ? TText::Warning : TText::Information), platform::TPromptButtons::Ok,
                          platform::TPromptIcon::Information);
    if (c.m_bOk) accept();
    return c.m_bOk;
}

}  // namespace tarnwick::ui
