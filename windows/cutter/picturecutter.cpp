/*
 * Runs the cutter window: it loads a page, moves the edges of a cut-out, zooms, saves the cut-out
 * and starts the cutting of a whole page. CropRect, in page coordinates, is the state the views
 * follow: an edge press changes it, then the full-size cut-out, the reduced page and the strip of
 * numbers are brought in line. One scroll area shows either the cut-out at 100 % or the reduced
 * page below that, and ZoomAbout() swaps them. page_ stays null until a first page has loaded.
 */
#include "windows/cutter/picturecutter.h"

#include "windows/cutter/cuttertooltips.h"
#include "windows/cutter/cutterimage.h"
#include "windows/cutter/edgebuttons.h"
#include "windows/cutter/cutterpage.h"
#include "windows/cutter/pagecutdialog.h"
#include "windows/cutter/pagecutmap.h"
#include "windows/cutter/pagecutrun.h"
#include "windows/cutter/pageview.h"
#include "windows/common/windowlayout.h"
#include "windows/common/zoomkeys.h"
#include "picture/bmpfilewriter.h"
#include "picture/picturefinder.h"
#include "picture/picturepath.h"
#include "windows/common/placedbutton.h"
#include "lib/messagebox.h"
#include "lib/openfiledialog.h"
#include "lib/paths.h"
#include "lib/picturenameprompt.h"
#include "lib/textfields.h"
#include "platform/application.h"
#include "platform/guarded.h"
#include "platform/shownpaths.h"
#include "platform/text1251.h"
#include "platform/textlabel.h"
#include "platform/windowframe.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <sys/stat.h>


namespace {

// The designed place and size, outer frame included.
constexpr QRect kDesignedFrame(192, 124, 928, 480);

// Designer labels size themselves to their text, whatever the font's widths.
QLabel* MakeLabel(QWidget* parent, const char* caption, int top, int width) {
    auto* label = new TextLabel(parent);
    label->setGeometry(720, top, width, 13);
    label->setText(QString::fromUtf8(caption));
    label->AutoSize();
    label->setAutoFillBackground(true);  // opaque over a large picture
    return label;
}

QLineEdit* MakeMarginEdit(QWidget* parent, QLabel* label, int top) {
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setGeometry(760, top, 33, 21);
    label->setBuddy(edit);
    return edit;
}

// The strip of numbers along the window's bottom, out of the picture's way.
constexpr int kNumbersHeight = 18;
// The picture pane ends where the controls begin.
constexpr int kPaneWidth = 700;

// What «Загрузить...» offers: every format a scan comes in, and any file
// (the format is told by the content, not the name).
const char* kPageFilters =
    "Картинки (*.bmp *.png *.jpg *.jpeg *.jpe *.tif *.tiff *.BMP *.PNG *.JPG *.JPEG *.JPE *.TIF *.TIFF);;"
    "BMP (*.bmp *.BMP);;PNG (*.png *.PNG);;JPEG (*.jpg *.jpeg *.jpe *.JPG *.JPEG *.JPE);;"
    "TIFF (*.tif *.tiff *.TIF *.TIFF);;Все файлы (*)";

// Replaces the file whole or not at all.
void WritePicture(const QImage& picture, const std::string& path) {
    // The name is tested before the writer is called; either failure ends in the same message with
    // the path.
    if (!NamesPictureFile(path) || !WriteBmpFile(picture, path))
        throw std::runtime_error(Text1251("Не удалось записать картинку:\n") + path);
}

}  // namespace

PictureCutter::PictureCutter(QWidget* parent) : QWidget(parent, Qt::Window), wholeBound_(kCutterWholePageBytes) {
    // Closing only hides the window (the default for a widget that is not
    // deleted on close), so it keeps its pictures and settings.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Вырезка картинок"));
    // Its buttons' tooltips show while another window of the program is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    move(kDesignedFrame.topLeft());
    // Qt holds back the resize event of a window not yet shown, so resizeEvent() does not run
    // before its controls exist.
    resize(kDesignedFrame.size());
    // Has to come first: the tab order, the handlers and the tooltips all use the controls created
    // here.
    CreateControls();
    SetTabOrder();
    ConnectHandlers();
    SetCutterToolTips(*this);
}

PictureCutter::~PictureCutter() = default;

void PictureCutter::showEvent(QShowEvent* event) {
    // The designed size and place are those of the outer frame, caption bar
    // included; on a screen too small for it, as much of it as the work area
    // holds. Later showings keep what the user made of them.
    if (!placedByFrame_) {
        placedByFrame_ = true;
        SetOuterGeometry(this, FitOnWorkArea(kDesignedFrame, Application::WorkArea()));
    }
    QWidget::showEvent(event);
}

void PictureCutter::CreateControls() {
    // First, so that every control lies above the picture.
    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    ScrollBox->viewport()->setBackgroundRole(QPalette::Window);
    // Made without a parent because setWidget() below gives it to the scroll area. That area would
    // delete it on receiving another widget, so ZoomAbout() takes it out first.
    CutOut = new CutterImage(nullptr);
    CutOut->setMouseTracking(true);
    ScrollBox->setWidget(CutOut);
    // Waits hidden as the window's child until a zoom below 100 % moves it into the scroll area.
    PageShown = new PageView(this);
    PageShown->hide();
    // Stays hidden: it holds the loaded page, from which ShowCrop() takes each new cut-out.
    Loaded = new CutterImage(this);
    Loaded->move(112, 0);
    Loaded->hide();
    Numbers = new QLabel(this);
    Numbers->setAutoFillBackground(true);
    Numbers->setIndent(4);
    Numbers->setFrameShape(QFrame::StyledPanel);

    LeftLabel = MakeLabel(this, "Слева", 272, 31);
    TopLabel = MakeLabel(this, "Сверху", 296, 35);
    RightLabel = MakeLabel(this, "Справа", 320, 37);
    BottomLabel = MakeLabel(this, "Снизу", 344, 30);
    Load = MakeButton(this, "Загрузить...", 704, 8, 75, 25);
    // A button keeps its index in kEdgeButtons; MoveEdge(), AutoCut() and the tooltips find it by
    // that.
    for (size_t i = 0; i < kEdgeButtons.size(); ++i)
        EdgeButtons[i] = MakeButton(this, kEdgeButtons[i].Caption, kEdgeButtons[i].Left, kEdgeButtons[i].Top, 33, 25);
    Save = MakeButton(this, "Сохранить...", 720, 216, 75, 25);
    AutoCutOnLoad = new QCheckBox(QStringLiteral("Автовырезка картинок"), this);
    // Wider only when its caption needs more than the designed width.
    AutoCutOnLoad->setGeometry(720, 248, std::max(137, AutoCutOnLoad->sizeHint().width()), 17);
    AutoCutOnLoad->setAutoFillBackground(true);
    LeftMargin = MakeMarginEdit(this, LeftLabel, 272);
    TopMargin = MakeMarginEdit(this, TopLabel, 296);
    RightMargin = MakeMarginEdit(this, RightLabel, 320);
    BottomMargin = MakeMarginEdit(this, BottomLabel, 344);
    // Under the margins it uses, where it covers nothing.
    CutWholePage = MakeButton(this, "Нарезать страницу...", 720, 376, 129, 25);
    // LoadPicture() enables it once there is a page to cut.
    CutWholePage->setEnabled(false);
    PlaceNumbersStrip();
    ShowNumbers();
}

void PictureCutter::SetTabOrder() {
    std::vector<QWidget*> order{Load};
    order.insert(order.end(), EdgeButtons.begin(), EdgeButtons.end());
    order.insert(order.end(),
                 {Save, AutoCutOnLoad, LeftMargin, TopMargin, RightMargin, BottomMargin, CutWholePage});
    // Each call links one neighbouring pair, so the sequence in the vector becomes the tab chain.
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void PictureCutter::ConnectHandlers() {
    ConnectGuarded(Load, &QPushButton::clicked, this, &PictureCutter::ChooseAndLoadPicture);
    ConnectGuarded(Save, &QPushButton::clicked, this, &PictureCutter::AskNameAndSavePicture);
    ConnectGuarded(CutWholePage, &QPushButton::clicked, this, &PictureCutter::CutPageIntoPieces);
    // The index is captured by value, since the handler runs long after the loop has ended.
    for (size_t i = 0; i < EdgeButtons.size(); ++i)
        connect(EdgeButtons[i], &QPushButton::clicked, this, [this, i] { RunGuarded([&] { MoveEdge(int(i)); }); });
    // PageView reports page coordinates already; positions over CutOut are converted in
    // eventFilter().
    connect(PageShown, &PageView::PointerAt, this, [this](QPoint at) {
        pointerOnPage_ = true;
        pointer_ = at;
        ShowNumbers();
    });
    // The filter follows the pointer over CutOut, notices it leaving either picture, and takes
    // Ctrl with the wheel from the viewport before it scrolls.
    CutOut->installEventFilter(this);
    PageShown->installEventFilter(this);
    ScrollBox->viewport()->installEventFilter(this);
    InstallZoomCommands(this, {[this] { RunGuarded([this] { ZoomOut(); }); }, [this] { RunGuarded([this] { ZoomIn(); }); },
                               [this] { RunGuarded([this] { SetZoom(1.0); }); },
                               [this] { RunGuarded([this] { SetZoom(FitZoom()); }); }});
}

void PictureCutter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceNumbersStrip();
}

void PictureCutter::PlaceNumbersStrip() {
    // The max keeps the height from going negative in a window lower than the strip.
    ScrollBox->setGeometry(0, 0, width(), std::max(0, height() - kNumbersHeight));
    Numbers->setGeometry(0, std::max(0, height() - kNumbersHeight), width(), kNumbersHeight);
}

bool PictureCutter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CutOut && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        pointerOnPage_ = true;
        // CutOut shows only the cut-out, so its own corner is the cut-out's corner on the page:
        // with the cut-out at 300, 200, the mouse at 10, 5 is over page pixel 310, 205.
        pointer_ = QPoint(Add32(CropRect.Left, at.x()), Add32(CropRect.Top, at.y()));
        ShowNumbers();
    } else if ((watched == CutOut || watched == PageShown) && event->type() == QEvent::Leave) {
        pointerOnPage_ = false;
        ShowNumbers();
    } else if (watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl or without a page the event goes on and scrolls as usual.
        if ((wheel->modifiers() & Qt::ControlModifier) && page_) {
            const int steps = wheel->angleDelta().y();
            // A purely sideways turn has no vertical part; it changes no zoom but is still
            // consumed below.
            if (steps != 0) {
                const QPoint anchor = wheel->position().toPoint();
                RunGuarded([&] {
                    // The same steps and limits as ZoomIn() and ZoomOut(), but about the pointer
                    // instead of the pane's corner; a change to the stepping belongs in both
                    // places.
                    const double fit = FitZoom();
                    double next = zoom_;
                    if (steps > 0)
                        next = std::min(1.0, std::exp2(std::floor(std::log2(zoom_) + 1e-9) + 1));
                    else
                        next = std::max(std::min(fit, zoom_), std::exp2(std::ceil(std::log2(zoom_) - 1e-9) - 1));
                    ZoomAbout(next, anchor);
                });
            }
            // Consumed, so that the scroll area does not scroll on the same turn.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PictureCutter::ShowCrop(int32_t left, int32_t top, int32_t width, int32_t height) {
    // A page left in its file has no whole picture to cut from, so CutOut gets just the rectangle
    // and relies on the reader LoadPicture() gave it.
    if (page_ && !page_->IsWhole())
        CutOut->ShowPartOfFile({left, top, width, height});
    else
        CutOut->ShowPart(Loaded->Picture(), {left, top, width, height});
}

void PictureCutter::ChooseAndLoadPicture() {
    const QString file = ChooseFileToOpen(this, QString::fromUtf8(kPageFilters));
    // No file chosen: the page already loaded stays.
    if (file.isEmpty()) return;
    LoadPage(PathFromShown(file));
}

// Loads and then settles the opening zoom, replacing the one LoadPicture() chose. In a pane of 700
// × 462, a 600 × 400 page opens at 100 % and a 1400 × 900 page at 0.5.
void PictureCutter::LoadPage(const std::string& path) {
    LoadPicture(path);
    const QSize size = page_->Size();
    const QRect pane = PicturePane();
    SetZoom(size.width() <= pane.width() && size.height() <= pane.height() ? 1.0 : FitZoom());
}

void PictureCutter::LoadPicture(const std::string& path) {
    // Read first: a file that is no picture leaves the window as it was.
    auto page = std::make_unique<CutterPage>(path, wholeBound_);
    // This destroys the former page. A reader made for it holds only a bare pointer, so both
    // controls must get their new content right below, before anything draws them.
    page_ = std::move(page);
    const QSize size = page_->Size();
    if (page_->IsWhole()) {
        Loaded->SetPicture(page_->Whole());
        CutOut->SetPicture(page_->Whole());
    } else {
        // page_ keeps ownership; the pointer is good until the next load replaces the page and the
        // readers together.
        CutterPage* inFile = page_.get();
        const auto reader = [inFile](const QRect& part) { return inFile->Read(part); };
        Loaded->SetPageInFile(size, reader);
        CutOut->SetPageInFile(size, reader);
    }
    Loaded->SetControlSize(size.width(), size.height());
    CutOut->SetControlSize(size.width(), size.height());
    // The cut-out starts as the whole page. It and the reduced page are set before SetZoom(),
    // which uses both.
    CropRect = {0, 0, size.width(), size.height()};
    PageShown->SetPage(page_->Overview(), size);
    CutWholePage->setEnabled(true);
    setWindowTitle(ShownText(path));
    // A page too large to hold is not seen at 100 % unless asked for.
    SetZoom(page_->IsWhole() ? 1.0 : FitZoom());
    // A new page starts at its top-left corner, whatever part of the former one was in view.
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    // Last, because its presses move the edges of the cut-out and resize the control set up above.
    if (AutoCutOnLoad->isChecked()) AutoCut();
}

// Turns each margin into presses of the edge's «-10» and «-1» buttons: a left margin of 37 gives 3
// of the first and 7 of the second. Going through click() runs the same handler as a press by
// hand, so MoveEdge() keeps the views in step.
void PictureCutter::AutoCut() {
    struct Margin {
        QLineEdit* Edit;
        int Tens;  // index of the edge's "-10" button; its "-1" follows
        bool AcrossWidth;
    };
    // The numbers are positions in kEdgeButtons, four buttons to an edge with «-10» first;
    // reordering that table means changing them.
    const Margin margins[] = {{LeftMargin, 0, true}, {TopMargin, 4, false}, {RightMargin, 8, true}, {BottomMargin, 12, false}};
    // Once nothing is left across the edge, further presses change nothing a
    // user could want: they stop, so absurd margins end at once.
    auto press = [this](int index, int64_t times, bool acrossWidth) {
        for (int64_t i = 0; i < times && (acrossWidth ? CropRect.Width : CropRect.Height) > 0; ++i)
            EdgeButtons[size_t(index)]->click();
    };
    for (const Margin& margin : margins) {
        // A negative number yields counts of zero or less, so nothing is pressed for it.
        const int64_t n = ParseNumber(FromQString(margin.Edit->text()));
        press(margin.Tens, n / 10, margin.AcrossWidth);
        press(margin.Tens + 1, n % 10, margin.AcrossWidth);
    }
}

// Moves one edge and leaves the opposite one in place. For the left edge, step -10 adds 10 to Left
// and takes 10 from Width, so the right side stays; the right and bottom edges change only the
// size. The page's border is no limit: widening from Left 0 by 10 gives Left -10.
void PictureCutter::MoveEdge(int index) {
    const EdgeButton& button = kEdgeButtons.at(size_t(index));
    const int32_t step = button.Step;
    int32_t dWidth = 0;
    int32_t dHeight = 0;
    switch (button.Moves) {
        case Edge::Left:
            CropRect.Left = Add32(CropRect.Left, -step);
            dWidth = step;
            break;
        case Edge::Top:
            CropRect.Top = Add32(CropRect.Top, -step);
            dHeight = step;
            break;
        case Edge::Right: dWidth = step; break;
        case Edge::Bottom: dHeight = step; break;
    }
    CropRect.Width = Add32(CropRect.Width, dWidth);
    CropRect.Height = Add32(CropRect.Height, dHeight);
    // A shrinking picture is cut before its control shrinks, a growing one
    // after its control has grown.
    if (step < 0) {
        ShowCrop(CropRect.Left, CropRect.Top, CropRect.Width, CropRect.Height);
        CutOut->ChangeControlSize(dWidth, dHeight);
    } else {
        CutOut->ChangeControlSize(dWidth, dHeight);
        ShowCrop(CropRect.Left, CropRect.Top, CropRect.Width, CropRect.Height);
    }
    // The reduced page is updated even while hidden, so that it is right when the zoom next brings
    // it up.
    ShowCutOutOnPage();
}

void PictureCutter::AskNameAndSavePicture() {
    const std::string name =
        InputPictureName(Text1251("Ввод имени файла"), Text1251("Сохранить картинку под именем:"), PictureBrowse::Save);
    // An empty name means there is nothing to save under, so it ends without a message.
    if (name.empty()) return;
    // A picture the maps may show is replaced only when the person says so.
    const std::string target = PictureFinder().WritePath(PicturePath(name));
    // The target is worked out as SavePicture() does it, so the question is about the very file
    // that would be replaced. Only an existing regular file raises it, and any answer but 1 leaves
    // that file alone.
    struct stat info {};
    if (NamesPictureFile(target) && stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        AskYesNo(Text1251("Сохранение картинки"),
                 Text1251("Картинка «") + name + Text1251("» уже есть. Заменить?")) != 1)
        return;
    SavePicture(name);
}

void PictureCutter::SavePicture(const std::string& name) {
    // Where the map view looks for a picture of that name: into the folders
    // and over the file that are there whatever their letter case.
    const std::string path = PicturePath(name);
    const std::string target = PictureFinder().WritePath(path);
    if (NamesPictureFile(target)) ForceFolders(ExtractFolder(target));
    if (!CutOut->HasPicture()) return;  // nothing loaded yet: nothing to write
    const QImage& picture = CutOut->Picture();
    // Unlike the case above, a page is loaded here but its cut-out holds no pixels, which is
    // reported as an error instead of passing quietly.
    if (picture.isNull()) throw std::runtime_error(Text1251("Вырезка пуста, картинка не записана:\n") + path);
    // Written to target, the place found on disk, while the message above and the title use path.
    WritePicture(picture, target);
    // The title tells what was saved only once it is.
    setWindowTitle(ShownText(path));
}

// Opens the dialog with the numbers of the last accepted cut, the margins now in the edit fields
// and a name from the page's file, then plans and runs what was chosen. CropRect plays no part:
// the pieces come from the whole page less the margins.
void PictureCutter::CutPageIntoPieces() {
    if (!page_) return;
    PageCutRequest start;
    start.Rows = lastRows_;
    start.Columns = lastColumns_;
    start.PieceWidth = lastPieceWidth_;
    start.PieceHeight = lastPieceHeight_;
    start.Overlap = lastOverlap_;
    start.LeftMargin = ParseNumber(FromQString(LeftMargin->text()));
    start.TopMargin = ParseNumber(FromQString(TopMargin->text()));
    start.RightMargin = ParseNumber(FromQString(RightMargin->text()));
    start.BottomMargin = ParseNumber(FromQString(BottomMargin->text()));
    // Only the last suffix is dropped: «scan.01.tif» offers «scan.01».
    start.Name = FromQString(QFileInfo(ShownText(page_->Path())).completeBaseName());
    const std::string mapName = map_ ? map_->MapName() : std::string();
    // An empty name stands both for no map_ and for no map open in it, so FirstFreePlace() is
    // asked only when there is a map to ask.
    PageCutDialog dialog(this, page_->Overview(), page_->Size(), start, mapName,
                         mapName.empty() ? QPoint() : map_->FirstFreePlace());
    if (dialog.exec() != QDialog::Accepted) return;
    const PageCutChoice choice = dialog.Choice();
    // Remembered on acceptance, so the numbers come back next time even if the cut is then
    // cancelled or fails. Margins and name are not kept here; they are read anew each time.
    lastRows_ = choice.Request.Rows;
    lastColumns_ = choice.Request.Columns;
    lastPieceWidth_ = choice.Request.PieceWidth;
    lastPieceHeight_ = choice.Request.PieceHeight;
    lastOverlap_ = choice.Request.Overlap;
    // The dialog returns settings, not its plan, so the plan is made again from the same page
    // size.
    PagePlan plan;
    const PlanProblem problem = PlanPageCut(page_->Size(), choice.Request, plan);
    if (problem != PlanProblem::None) {
        MessageOk(Text1251("Нарезка страницы"), PlanProblemText(problem));
        return;
    }
    // A null map makes the run write the pieces and leave the map alone.
    RunPageCut(this, *page_->File(), plan, choice.AddToMap ? map_ : nullptr, choice.FirstPlace);
}

// Zoom.

QRect PictureCutter::PicturePane() const {
    // The scroll area spans the window, but the controls lie over its right part, so at most 700
    // pixels count as free for the picture. At least one row remains, which keeps FitZoom() above
    // zero.
    return QRect(0, 0, std::min(kPaneWidth, width()), std::max(1, height() - kNumbersHeight));
}

// The tighter side decides and small pages are not enlarged: a 1400 × 2000 page in a 700 × 462
// pane gives min(1, 0.5, 0.231) = 0.231.
double PictureCutter::FitZoom() const {
    if (!page_) return 1.0;
    const QRect pane = PicturePane();
    const QSize size = page_->Size();
    return std::min({1.0, double(pane.width()) / size.width(), double(pane.height()) / size.height()});
}

// Keeps the page point at the viewport's top-left corner in place.
void PictureCutter::SetZoom(double zoom) { ZoomAbout(zoom, QPoint(0, 0)); }

// Goes to the next power of two above: 0.3 has a log2 of about -1.74, floored to -2, plus 1, which
// gives 0.5. The 1e-9 stops a zoom a rounding error below 0.5 from stepping to 0.5 again.
void PictureCutter::ZoomIn() {
    if (!page_) return;
    // Powers of two, as the map view steps, up to 100 %.
    SetZoom(std::min(1.0, std::exp2(std::floor(std::log2(zoom_) + 1e-9) + 1)));
}

void PictureCutter::ZoomOut() {
    if (!page_) return;
    // No further out than the whole page in the pane.
    const double fit = FitZoom();
    // From 0.3 the next power down is 0.25, but with a fit of 0.28 it stops at 0.28. The inner min
    // serves a zoom already below the fit, as after enlarging the window: at 0.3 with a fit of 0.4
    // it stays at 0.3 instead of growing.
    SetZoom(std::max(std::min(fit, zoom_), std::exp2(std::ceil(std::log2(zoom_) - 1e-9) - 1)));
}

// Turns a viewport point into a page point by the zoom still in force, so ZoomAbout() must call it
// before changing zoom_. At 100 % the scroll area holds only the cut-out, whose corner is added;
// below that it holds the whole page, and 100 pixels in at 0.25 is page pixel 400.
QPointF PictureCutter::PageAt(QPoint viewportPoint) const {
    const QPointF scrolled(ScrollBox->horizontalScrollBar()->value() + viewportPoint.x(),
                           ScrollBox->verticalScrollBar()->value() + viewportPoint.y());
    if (zoom_ >= 1.0) return scrolled + QPointF(CropRect.Left, CropRect.Top);
    return scrolled / zoom_;
}

void PictureCutter::ZoomAbout(double zoom, QPoint anchor) {
    zoom = std::clamp(zoom, 1e-4, 1.0);
    const QPointF kept = PageAt(anchor);
    zoom_ = zoom;
    QWidget* shown = zoom >= 1.0 ? static_cast<QWidget*>(CutOut) : PageShown;
    // Rescaled before the scroll bars are set below, because their ranges follow the widget's
    // size.
    if (zoom < 1.0) PageShown->SetScale(zoom);
    if (ScrollBox->widget() != shown) {
        // Taken out first because setWidget() deletes the widget it replaces, and both are needed
        // again. Reparenting to the window gives the widget an owner while it waits.
        QWidget* previous = ScrollBox->takeWidget();
        if (previous) {
            previous->setParent(this);
            previous->hide();
        }
        ScrollBox->setWidget(shown);
        // A widget put into a scroll area that is already visible stays hidden until shown
        // explicitly.
        shown->show();
    }
    ShowCutOutOnPage();
    // The page point under the anchor stays there.
    const QPointF at = zoom >= 1.0 ? kept - QPointF(CropRect.Left, CropRect.Top) : kept * zoom;
    // The reverse of PageAt() at the new zoom: page point 400 at 0.5 lies at 200 in the widget, so
    // an anchor at 100 needs a scroll value of 100. The bars clamp to their range, so near the
    // page's border the point can still shift.
    ScrollBox->horizontalScrollBar()->setValue(int(std::lround(at.x())) - anchor.x());
    ScrollBox->verticalScrollBar()->setValue(int(std::lround(at.y())) - anchor.y());
}

void PictureCutter::ShowCutOutOnPage() {
    PageShown->SetCutOut(CropRect);
    ShowNumbers();
}

void PictureCutter::ShowNumbers() {
    if (!page_) {
        Numbers->setText(QStringLiteral("Загрузите картинку: BMP, PNG, JPEG или TIFF"));
        return;
    }
    // Added in 64 bits, since two 32-bit values can exceed 32. The result is the first pixel past
    // the cut-out: left 300 and width 200 give 500.
    const int64_t right = int64_t(CropRect.Left) + CropRect.Width;
    const int64_t bottom = int64_t(CropRect.Top) + CropRect.Height;
    QString text = QStringLiteral("Вырезка: слева %1, сверху %2, справа %3, снизу %4 — %5 × %6   Страница %7 × %8")
                       .arg(CropRect.Left)
                       .arg(CropRect.Top)
                       .arg(right)
                       .arg(bottom)
                       .arg(CropRect.Width)
                       .arg(CropRect.Height)
                       .arg(page_->Size().width())
                       .arg(page_->Size().height());
    // Present only while the mouse is over a picture; eventFilter() clears the flag when it
    // leaves.
    if (pointerOnPage_) text += QStringLiteral("   Указатель %1, %2").arg(pointer_.x()).arg(pointer_.y());
    // Three significant digits: a zoom of 0.23125 reads 23.1, and 1.0 reads 100.
    text += QStringLiteral("   Масштаб %1 %").arg(zoom_ * 100, 0, 'g', 3);
    Numbers->setText(text);
}
