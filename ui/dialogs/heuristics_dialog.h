// The heuristics dialog: the root's special heuristics and search options as the engine chose
// them; OK checks and writes them (the dialog stays open with the message on bad input),
// Cancel stops the run.
#pragma once

#include <QDialog>

#include <array>
#include <map>
#include <optional>
#include <string>

#include "ui/model/heuristics_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace tarnwick::ui {

class THeuristicsDialog final : public QDialog {
    Q_OBJECT
public:
    THeuristicsDialog(TChessboard& node, QWidget* pParent);
    [[nodiscard]] THeuristicsFields Fields() const;
    // OK: true when the fields were accepted and written (the dialog then closes).
    bool Submit();
    // "Show": reads the fields into the root as OK does and lists the passes they lead to (the
    // text shown; nothing when the fields were refused).
    std::optional<std::wstring> ShowPasses();

    std::map<std::uint32_t, QCheckBox*> m_mapBoxes;
    QLineEdit* m_pMainDiagonal = nullptr;
    QLineEdit* m_pKeyLine = nullptr;
    QLineEdit* m_pKeyDiagonal1 = nullptr;
    QLineEdit* m_pKeyDiagonal2 = nullptr;
    QComboBox* m_pFFMLevel = nullptr;
    QLineEdit* m_pFFMRelax = nullptr;
    QComboBox* m_pVerify = nullptr;
    QCheckBox* m_pRelax = nullptr;
    QCheckBox* m_pFallback = nullptr;
    QCheckBox* m_pPass2 = nullptr;
    QLineEdit* m_pQuickerMate = nullptr;
    // Dynamic relaxation of the edge heuristics.
    QCheckBox* m_pRelaxOnAdvancedPawn = nullptr;
    QLineEdit* m_pRelaxCaptures = nullptr;
    QCheckBox* m_pRelaxCountPawns = nullptr;
    QLineEdit* m_pDeferCheck = nullptr;
    QCheckBox* m_pRelaxExtEdgeOnly = nullptr;
    QCheckBox* m_pSkipDeferNoBalance = nullptr;
    QCheckBox* m_pAutoRelax = nullptr;
    QCheckBox* m_pFFMKingAreaCaptures = nullptr;
    QCheckBox* m_pFFMCycleTwice = nullptr;
    // The forms and options of the king-confinement, keep-figures, promoted-man and guarded-men
    // heuristics (their bits' boxes are in m_mapBoxes, but for the promoted man's two).
    QCheckBox* m_pDontLetKingMove = nullptr;
    QCheckBox* m_pKingMoveExceptions = nullptr;
    QCheckBox* m_pEdgeInclCorner = nullptr;
    QCheckBox* m_pExtEdgeBackToEdgeOnly = nullptr;
    QCheckBox* m_pSurroundedStrict = nullptr;
    QCheckBox* m_pKeepPawns = nullptr;
    QCheckBox* m_pKeepPromotablePawns = nullptr;
    QCheckBox* m_pPromoted = nullptr;
    QRadioButton* m_pPromotedQueen = nullptr;
    QRadioButton* m_pPromotedFigure = nullptr;
    QCheckBox* m_pPromotedStrict = nullptr;
    QCheckBox* m_pApplyDLFUDynamically = nullptr;
    // The parameters of the corner, key-figure and guarded-men heuristics.
    QLineEdit* m_pNearCorner = nullptr;
    QRadioButton* m_pNearCornerSquares = nullptr;
    QRadioButton* m_pNearCornerMoves = nullptr;
    QLineEdit* m_pKeyFigure = nullptr;
    std::array<QLineEdit*, 8> m_apGuarded{};
    // The sea snake's squares and moves, the zugzwang's moves.
    QLineEdit* m_pSeaSnakeApproach = nullptr;
    QLineEdit* m_pSeaSnakeTurnBack = nullptr;
    QLineEdit* m_pSeaSnakePendulum1 = nullptr;
    QLineEdit* m_pSeaSnakePendulum2 = nullptr;
    QLineEdit* m_pSeaSnakeOnlyAfter = nullptr;
    QLineEdit* m_pZugzwangMoves = nullptr;
    class QPushButton* m_pShow = nullptr;
    // The single queen's mating squares, beside its box (shown only).
    QLabel* m_pQueenMateSquares = nullptr;

private:
    // The dialog's parts, top to bottom; each makes its widgets and adds them to the layout.
    void AddHeuristicBoxes(QVBoxLayout& layout, const THeuristicsFields& f);
    void AddHeuristicForms(QVBoxLayout& layout, const THeuristicsFields& f);
    QWidget* NewPromotedKindRow(const THeuristicsFields& f);
    void AddSearchFields(QVBoxLayout& layout, const THeuristicsFields& f);
    void AddHeuristicParameters(QVBoxLayout& layout, const THeuristicsFields& f);
    void AddEdgeRelaxation(QVBoxLayout& layout, const THeuristicsFields& f);
    void AddPassOptions(QVBoxLayout& layout, const THeuristicsFields& f);
    void AddButtons(QVBoxLayout& layout);

    TChessboard& m_node;
};

}  // namespace tarnwick::ui
