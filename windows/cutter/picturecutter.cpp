#include "windows/cutter/picturecutter.h"

#include "windows/cutter/cuttertooltips.h"
#include "windows/cutter/cutterimage.h"
#include "windows/cutter/edgebuttons.h"
#include "picture/bmpfilewriter.h"
#include "picture/croppicture.h"
#include "picture/picturefile.h"
#include "picture/picturefinder.h"
#include "picture/picturepath.h"
#include "windows/common/placedbutton.h"
#include "lib/inputdialog.h"
#include "lib/openfiledialog.h"
#include "lib/paths.h"
#include "lib/textfields.h"
#include "platform/guarded.h"
#include "platform/shownpaths.h"
#include "platform/text1251.h"
#include "platform/textlabel.h"
#include "platform/windowframe.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <algorithm>
#include <stdexcept>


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

// The same reader as the map view's: what one can read, so can the other.
QImage ReadPicture(const std::string& path) {
    QImage picture;
    if (!LoadPictureFile(path, picture))
        throw std::runtime_error(Text1251("Не удалось прочитать картинку:\n") + path);
    if (!IsCropFormat(picture.format())) {
        picture = picture.convertToFormat(QImage::Format_RGB32);
        if (picture.isNull()) throw std::bad_alloc();
    }
    return picture;
}

// Replaces the file whole or not at all.
void WritePicture(const QImage& picture, const std::string& path) {
    if (!NamesPictureFile(path) || !WriteBmpFile(picture, path))
        throw std::runtime_error(Text1251("Не удалось записать картинку:\n") + path);
}

}  // namespace

PictureCutter::PictureCutter(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Closing only hides the window (the default for a widget that is not
    // deleted on close), so it keeps its pictures and settings.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Вырезка картинок"));
    // Its buttons' tooltips show while another window of the program is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    move(kDesignedFrame.topLeft());
    resize(kDesignedFrame.size());
    CreateControls();
    SetTabOrder();
    ConnectHandlers();
    SetCutterToolTips(*this);
}

void PictureCutter::showEvent(QShowEvent* event) {
    // The designed size and place are those of the outer frame, caption bar
    // included; later showings keep what the user made of them.
    if (!placedByFrame_) {
        placedByFrame_ = true;
        SetOuterGeometry(this, kDesignedFrame);
    }
    QWidget::showEvent(event);
}

void PictureCutter::CreateControls() {
    // First, so that every control lies above the picture.
    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    ScrollBox->viewport()->setBackgroundRole(QPalette::Window);
    ScrollBox->setGeometry(rect());
    CutOut = new CutterImage(nullptr);
    ScrollBox->setWidget(CutOut);
    Loaded = new CutterImage(this);
    Loaded->move(112, 0);
    Loaded->hide();

    LeftLabel = MakeLabel(this, "Слева", 272, 31);
    TopLabel = MakeLabel(this, "Сверху", 296, 35);
    RightLabel = MakeLabel(this, "Справа", 320, 37);
    BottomLabel = MakeLabel(this, "Снизу", 344, 30);
    Load = MakeButton(this, "Загрузить...", 704, 8, 75, 25);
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
}

void PictureCutter::SetTabOrder() {
    std::vector<QWidget*> order{Load};
    order.insert(order.end(), EdgeButtons.begin(), EdgeButtons.end());
    order.insert(order.end(), {Save, AutoCutOnLoad, LeftMargin, TopMargin, RightMargin, BottomMargin});
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void PictureCutter::ConnectHandlers() {
    ConnectGuarded(Load, &QPushButton::clicked, this, &PictureCutter::ChooseAndLoadPicture);
    ConnectGuarded(Save, &QPushButton::clicked, this, &PictureCutter::AskNameAndSavePicture);
    for (size_t i = 0; i < EdgeButtons.size(); ++i)
        connect(EdgeButtons[i], &QPushButton::clicked, this, [this, i] { RunGuarded([&] { MoveEdge(int(i)); }); });
}

void PictureCutter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ScrollBox->setGeometry(rect());
}

void PictureCutter::ShowCrop(int32_t left, int32_t top, int32_t width, int32_t height) {
    CutOut->ShowPart(Loaded->Picture(), {left, top, width, height});
}

void PictureCutter::ChooseAndLoadPicture() {
    const QString file = ChooseFileToOpen(this, QStringLiteral("Картинки (*.bmp)"));
    if (file.isEmpty()) return;
    LoadPicture(PathFromShown(file));
}

void PictureCutter::LoadPicture(const std::string& path) {
    // Read first: a file that is no picture leaves the window as it was.
    const QImage picture = ReadPicture(path);
    Loaded->SetPicture(picture);
    Loaded->SetControlSize(picture.width(), picture.height());
    CutOut->SetPicture(picture);
    CutOut->SetControlSize(picture.width(), picture.height());
    CropRect = {0, 0, picture.width(), picture.height()};
    if (AutoCutOnLoad->isChecked()) AutoCut();
}

void PictureCutter::AutoCut() {
    struct Margin {
        QLineEdit* Edit;
        int Tens;  // index of the edge's "-10" button; its "-1" follows
        bool AcrossWidth;
    };
    const Margin margins[] = {{LeftMargin, 0, true}, {TopMargin, 4, false}, {RightMargin, 8, true}, {BottomMargin, 12, false}};
    // Once nothing is left across the edge, further presses change nothing a
    // user could want: they stop, so absurd margins end at once.
    auto press = [this](int index, int64_t times, bool acrossWidth) {
        for (int64_t i = 0; i < times && (acrossWidth ? CropRect.Width : CropRect.Height) > 0; ++i)
            EdgeButtons[size_t(index)]->click();
    };
    for (const Margin& margin : margins) {
        const int64_t n = ParseNumber(FromQString(margin.Edit->text()));
        press(margin.Tens, n / 10, margin.AcrossWidth);
        press(margin.Tens + 1, n % 10, margin.AcrossWidth);
    }
}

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
}

void PictureCutter::AskNameAndSavePicture() {
    const std::string name = InputFileName(Text1251("Ввод имени файла"), Text1251("Сохранить картинку под именем:"));
    if (name.empty()) return;
    SavePicture(name);
}

void PictureCutter::SavePicture(const std::string& name) {
    // Where the map view looks for a picture of that name: into the folders
    // and over the file that are there whatever their letter case.
    const std::string path = PicturePath(name);
    setWindowTitle(ShownText(path));
    const std::string target = PictureFinder().WritePath(path);
    if (NamesPictureFile(target)) ForceFolders(ExtractFolder(target));
    if (!CutOut->HasPicture()) return;  // nothing loaded yet: nothing to write
    const QImage& picture = CutOut->Picture();
    if (picture.isNull()) throw std::runtime_error(Text1251("Вырезка пуста, картинка не записана:\n") + path);
    WritePicture(picture, target);
}
