// The sort-indications dialog: the indications as one line; OK parses it (the dialog stays open
// with the parser's message on a refusal), Cancel changes nothing.
#pragma once

#include <QDialog>

#include "problem/sort_indications.h"

class QLineEdit;

namespace tarnwick::ui {

class TSortIndicationsDialog final : public QDialog {
    Q_OBJECT
public:
    TSortIndicationsDialog(TSortIndications& ind, QWidget* pParent);
    bool Submit();
    QLineEdit* m_pLine = nullptr;

private:
    TSortIndications& m_ind;
};

}  // namespace tarnwick::ui
