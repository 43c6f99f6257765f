/*
 * Collects the settings for cutting a page and shows at once what they would produce. The controls
 * themselves store the settings: Choice() reads them into a request, Plan() turns that into pieces
 * or a problem, and ShowPlan() passes the result to the summary, the preview and the cut button.
 * Changing a setting that shapes the plan runs ShowPlan() again, so the button is enabled only
 * while the plan works. The place on the map does not affect the plan.
 */
#include "windows/cutter/pagecutdialog.h"

#include "windows/cutter/pageview.h"
#include "windows/common/countedword.h"
#include "platform/text1251.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

constexpr int kPreviewSide = 360;

// The range goes in before the value: QSpinBox clamps a value to the range in force, which is 0 to
// 99 in a new box.
QSpinBox* NumberBox(int least, int most, int value) {
    auto* box = new QSpinBox;
    box->setRange(least, most);
    box->setValue(value);
    box->setAccelerated(true);
    return box;
}

// Two number boxes on one line with a sign between them: "2 × 2".
QWidget* Pair(QSpinBox* first, const char* between, QSpinBox* second) {
    // Adding the boxes to the row's layout makes the row their parent, so they live and die with
    // it.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(first);
    line->addWidget(new QLabel(QString::fromUtf8(between)));
    line->addWidget(second);
    line->addStretch();
    return row;
}

// Clamped before narrowing to int, so that -5 becomes 0 and 5,000,000,000 becomes 1,000,000
// instead of wrapping.
int Margin(int64_t value) { return int(std::clamp<int64_t>(value, 0, 1000000)); }

}  // namespace

PageCutDialog::PageCutDialog(QWidget* parent, const QImage& overview, QSize pageSize, const PageCutRequest& start,
                             const std::string& mapName, QPoint firstPlace)
    : QDialog(parent), pageSize_(pageSize) {
    setWindowTitle(QStringLiteral("Нарезать страницу"));
    // At least 1 even for an empty page size, because std::clamp and the boxes below need an upper
    // bound no lower than their least value.
    const int most = std::max(1, std::max(pageSize.width(), pageSize.height()));

    // The grid is preselected when the start has rows or has no piece size, otherwise the piece
    // size is. The two buttons exclude each other because they end up with the same parent once
    // the layouts are installed.
    ByGrid = new QRadioButton(QStringLiteral("Ряды × столбцы:"));
    Rows = NumberBox(1, 100, std::max(1, start.Rows));
    Columns = NumberBox(1, 100, std::max(1, start.Columns));
    BySize = new QRadioButton(QStringLiteral("Размер куска:"));
    // Without an earlier piece size 1000 is offered, limited to the page's longer side: on an 800
    // × 600 page both boxes start at 800.
    PieceWidth = NumberBox(1, most, std::clamp(start.PieceWidth > 0 ? start.PieceWidth : 1000, 1, most));
    PieceHeight = NumberBox(1, most, std::clamp(start.PieceHeight > 0 ? start.PieceHeight : 1000, 1, most));
    (start.Rows > 0 || start.PieceWidth <= 0 ? ByGrid : BySize)->setChecked(true);
    Overlap = NumberBox(0, most, start.Overlap);
    LeftMargin = NumberBox(0, 1000000, Margin(start.LeftMargin));
    TopMargin = NumberBox(0, 1000000, Margin(start.TopMargin));
    RightMargin = NumberBox(0, 1000000, Margin(start.RightMargin));
    BottomMargin = NumberBox(0, 1000000, Margin(start.BottomMargin));
    Name = new QLineEdit(ToQString(start.Name));
    AddToMap = new QCheckBox(mapName.empty() ? QStringLiteral("Добавить на карту (карта не открыта)")
                                             : QStringLiteral("Добавить на карту «%1»").arg(ToQString(mapName)));
    // An open map is the default target. Without one the box is disabled as well as unticked, and
    // Choice() tests both.
    AddToMap->setChecked(!mapName.empty());
    AddToMap->setEnabled(!mapName.empty());
    // Map coordinates may be negative, hence the full range of int.
    MapLeft = NumberBox(INT_MIN, INT_MAX, firstPlace.x());
    MapTop = NumberBox(INT_MIN, INT_MAX, firstPlace.y());
    Summary = new QLabel;
    Summary->setWordWrap(true);
    Summary->setMinimumWidth(280);
    Preview = new PageView(nullptr);
    // The larger reduction wins and nothing is enlarged: a 7200 × 3600 page gives 360 / 7200 =
    // 0.05 and a preview of 360 × 180, while a 300 × 200 page stays at 1.0. The inner max keeps an
    // empty size from dividing by zero.
    const double fit = std::min(1.0, std::min(double(kPreviewSide) / std::max(1, pageSize.width()),
                                              double(kPreviewSide) / std::max(1, pageSize.height())));
    Preview->SetPage(overview, pageSize);
    Preview->SetScale(fit);

    auto* form = new QFormLayout;
    form->addRow(ByGrid, Pair(Rows, "×", Columns));
    form->addRow(BySize, Pair(PieceWidth, "×", PieceHeight));
    form->addRow(QStringLiteral("Перекрытие, точек:"), Overlap);
    auto* margins = new QGridLayout;
    margins->addWidget(new QLabel(QStringLiteral("слева")), 0, 0);
    margins->addWidget(LeftMargin, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("сверху")), 0, 2);
    margins->addWidget(TopMargin, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("справа")), 1, 0);
    margins->addWidget(RightMargin, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("снизу")), 1, 2);
    margins->addWidget(BottomMargin, 1, 3);
    auto* marginBox = new QGroupBox(QStringLiteral("Поля (Автовырезка), точек"));
    marginBox->setLayout(margins);
    form->addRow(marginBox);
    form->addRow(QStringLiteral("Имя кусков:"), Name);
    form->addRow(new QLabel(QStringLiteral("Куски называются «имя-ряд-столбец».")));
    form->addRow(AddToMap);
    form->addRow(QStringLiteral("Первый кусок на карте:"), Pair(MapLeft, ",", MapTop));
    form->addRow(Summary);

    auto* buttons = new QDialogButtonBox;
    Cut = buttons->addButton(QStringLiteral("Нарезать"), QDialogButtonBox::AcceptRole);
    Cut->setDefault(true);  // Enter in the name cuts
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* sides = new QHBoxLayout;
    sides->addLayout(form);
    auto* previewBox = new QVBoxLayout;
    previewBox->addWidget(Preview, 0, Qt::AlignTop | Qt::AlignLeft);
    previewBox->addStretch();
    sides->addLayout(previewBox);
    // Constructed on the dialog, this layout becomes the dialog's own, and the widgets in the
    // nested layouts become its children.
    auto* all = new QVBoxLayout(this);
    all->addLayout(sides);
    all->addWidget(buttons);

    // Connected only now, when the boxes have their starting values: ShowPlan() reads every
    // setting and writes to Cut, Summary and Preview, so it must not run while these are still
    // being created.
    for (QSpinBox* box : {Rows, Columns, PieceWidth, PieceHeight, Overlap, LeftMargin, TopMargin, RightMargin, BottomMargin})
        connect(box, &QSpinBox::valueChanged, this, &PageCutDialog::ShowPlan);
    // Switching the kind toggles both buttons, so the plan is made twice; each run reads the
    // controls afresh.
    for (QRadioButton* kind : {ByGrid, BySize}) connect(kind, &QRadioButton::toggled, this, &PageCutDialog::ShowPlan);
    connect(Name, &QLineEdit::textChanged, this, &PageCutDialog::ShowPlan);
    connect(AddToMap, &QCheckBox::toggled, this, [this](bool on) {
        MapLeft->setEnabled(on);
        MapTop->setEnabled(on);
    });
    // The toggled signal comes only with a change, so the starting state has to be set by hand.
    MapLeft->setEnabled(AddToMap->isChecked());
    MapTop->setEnabled(AddToMap->isChecked());
    // The first plan, so that the summary, the grid and the cut button are right before anything
    // is changed.
    ShowPlan();
    Name->setFocus();
    Name->selectAll();
}

// Fills only the chosen kind's pair of numbers; the other pair keeps the values of a new request.
// The constructor looks at these same fields to preselect the kind when the choice comes back as a
// start.
PageCutChoice PageCutDialog::Choice() const {
    PageCutChoice choice;
    PageCutRequest& request = choice.Request;
    if (ByGrid->isChecked()) {
        request.Rows = Rows->value();
        request.Columns = Columns->value();
    } else {
        request.PieceWidth = PieceWidth->value();
        request.PieceHeight = PieceHeight->value();
    }
    request.Overlap = Overlap->value();
    request.LeftMargin = LeftMargin->value();
    request.TopMargin = TopMargin->value();
    request.RightMargin = RightMargin->value();
    request.BottomMargin = BottomMargin->value();
    request.Name = FromQString(Name->text().trimmed());
    choice.AddToMap = AddToMap->isEnabled() && AddToMap->isChecked();
    choice.FirstPlace = QPoint(MapLeft->value(), MapTop->value());
    return choice;
}

// Works from the page's size and the settings, without its pixels, which lets ShowPlan() call it
// on every change.
PlanProblem PageCutDialog::Plan(PagePlan& plan) const { return PlanPageCut(pageSize_, Choice().Request, plan); }

void PageCutDialog::ShowPlan() {
    PagePlan plan;
    const PlanProblem problem = Plan(plan);
    Cut->setEnabled(problem == PlanProblem::None);
    std::vector<QRect> grid;
    if (problem == PlanProblem::None) {
        for (const PlannedPiece& piece : plan.Pieces) grid.push_back(piece.InPage);
        // This and the names below rely on a plan without a problem having at least one piece;
        // front() and back() of an empty list are undefined.
        const QRect first = plan.Pieces.front().InPage;
        // Both names go in through one arg() call, so that a first name containing «%7» is not
        // itself taken for a place to fill.
        Summary->setText(QStringLiteral("%1 × %2 = %3, первый %4 × %5 точек: %6 … %7")
                             .arg(plan.Rows)
                             .arg(plan.Columns)
                             .arg(Counted(int64_t(plan.Pieces.size()), "кусок", "куска", "кусков"))
                             .arg(first.width())
                             .arg(first.height())
                             .arg(ToQString(plan.Pieces.front().Name), ToQString(plan.Pieces.back().Name)));
        Summary->setStyleSheet(QString());
    } else {
        Summary->setText(ToQString(PlanProblemText(problem)));
        Summary->setStyleSheet(QStringLiteral("color: #b00000"));
    }
    // Done on a problem too: the empty grid then wipes the one drawn for the last working plan.
    Preview->SetGrid(std::move(grid));
    Preview->SetCutOut({plan.Area.x(), plan.Area.y(), plan.Area.width(), plan.Area.height()});
}
