#pragma once
// «Нарезать страницу...»: how the loaded page is cut into pieces (rows ×
// columns or a piece size, an overlap, the margins of «Автовырезка», the
// pieces' name) and where the first piece goes on the open map, with the
// grid shown on the page as it will be cut, before anything is written.

#include "picture/pageplan.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <string>

class PageView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

struct PageCutChoice {
    PageCutRequest Request;
    bool AddToMap = false;
    QPoint FirstPlace;  // where the first piece goes on the map
};

class PageCutDialog : public QDialog {
    Q_OBJECT
public:
    // overview: the page reduced; margins as «Автовырезка» has them; mapName
    // empty when no map is open.
    PageCutDialog(QWidget* parent, const QImage& overview, QSize pageSize, const PageCutRequest& start,
                  const std::string& mapName, QPoint firstPlace);

    PageCutChoice Choice() const;
    // The plan the choice makes now, and what is wrong with it.
    PlanProblem Plan(PagePlan& plan) const;

    QRadioButton* ByGrid;
    QSpinBox* Rows;
    QSpinBox* Columns;
    QRadioButton* BySize;
    QSpinBox* PieceWidth;
    QSpinBox* PieceHeight;
    QSpinBox* Overlap;
    QSpinBox* LeftMargin;
    QSpinBox* TopMargin;
    QSpinBox* RightMargin;
    QSpinBox* BottomMargin;
    QLineEdit* Name;
    QCheckBox* AddToMap;
    QSpinBox* MapLeft;
    QSpinBox* MapTop;
    QLabel* Summary;  // the pieces the plan makes, or why there are none
    PageView* Preview;
    QPushButton* Cut;

private:
    // The preview and the summary follow every change.
    void ShowPlan();

    QSize pageSize_;
};
