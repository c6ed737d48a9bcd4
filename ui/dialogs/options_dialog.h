// The options dialog's widgets: fields filled from the model, OK and Save settings check them
// through the model (the dialog stays open on a refusal, with the message shown), Cancel keeps
// every setting.
#pragma once

#include <QDialog>

#include "ui/model/options_dialog.h"

class QLineEdit;
class QCheckBox;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QRadioButton;

namespace tarnwick::ui {

class TWindowModel;

class TOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    TOptionsDialog(TWindowModel& model, QWidget* pParent);
    // The fields as the user left them.
    [[nodiscard]] TOptionsFields Fields() const;
    // OK (bSave false) or Save settings: true when accepted (the dialog then closes).
    bool Submit(bool bSave);

    QLineEdit* m_pThreads = nullptr;
    QLineEdit* m_pLevels = nullptr;
    QLineEdit* m_pTempRatio = nullptr;
    QLineEdit* m_pScheduler = nullptr;
    QLineEdit* m_pObserver = nullptr;
    QLineEdit* m_pPrecalcRatio = nullptr;
    QLineEdit* m_pOnlineLevels = nullptr;
    QLineEdit* m_pAutoSaveMinutes = nullptr;
    QLineEdit* m_pAutoSaveMB = nullptr;
    QRadioButton* m_pQuickMode = nullptr;
    QRadioButton* m_pSafeMode = nullptr;
    QCheckBox* m_pCustomScheduler = nullptr;
    QCheckBox* m_pClearRegister = nullptr;
    QCheckBox* m_pPromptHeuristics = nullptr;
    QCheckBox* m_pShowMainVariant = nullptr;
    QCheckBox* m_pLogMoves = nullptr;
    // The choices as radio groups; each button's id is its place in the row.
    QButtonGroup* m_pManualControl = nullptr;
    QButtonGroup* m_pUseMainVariant = nullptr;
    QButtonGroup* m_pMinimizeToTray = nullptr;
    QButtonGroup* m_pWarnSecondInstance = nullptr;
    QButtonGroup* m_pUsePredefined = nullptr;
    // The memory amounts beside the two percentage fields.
    QLabel* m_pTempAmount = nullptr;
    QLabel* m_pPrecalcAmount = nullptr;

private:
    // The settings' rows: each label on the left, its controls on the right.
    QGridLayout* LayOutRows(const TOptionsLabels& l, const TOptionsFields& f);
    TWindowModel& m_model;
};

}  // namespace tarnwick::ui
