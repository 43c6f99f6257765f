#include "windows/cutter/Unit3.h"

#include "windows/editor/buttontooltips.h"
#include "windows/cutter/cutterimage.h"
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

TForm3* Form3 = nullptr;

namespace {

enum class Edge { Left, Top, Right, Bottom };

struct EdgeButtonPlace {
    const char* Caption;
    int Left;
    int Top;
    Edge Moves;
    int32_t Step;  // below zero moves the edge inwards
};

// Button2 .. Button17: four per edge, the inward steps first.
constexpr std::array<EdgeButtonPlace, 16> kEdgeButtons = {{
    {"-10", 720, 56, Edge::Left, -10},    {"-1", 752, 56, Edge::Left, -1},
    {"1", 816, 56, Edge::Left, 1},        {"10", 848, 56, Edge::Left, 10},
    {"-10", 784, 8, Edge::Top, -10},      {"-1", 784, 32, Edge::Top, -1},
    {"1", 784, 80, Edge::Top, 1},         {"10", 784, 104, Edge::Top, 10},
    {"-10", 720, 184, Edge::Right, -10},  {"-1", 752, 184, Edge::Right, -1},
    {"1", 784, 184, Edge::Right, 1},      {"10", 816, 184, Edge::Right, 10},
    {"-10", 848, 88, Edge::Bottom, -10},  {"-1", 848, 112, Edge::Bottom, -1},
    {"1", 848, 136, Edge::Bottom, 1},     {"10", 848, 160, Edge::Bottom, 10},
}};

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

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window) {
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

void TForm3::showEvent(QShowEvent* event) {
    // The designed size and place are those of the outer frame, caption bar
    // included; later showings keep what the user made of them.
    if (!placedByFrame_) {
        placedByFrame_ = true;
        SetOuterGeometry(this, kDesignedFrame);
    }
    QWidget::showEvent(event);
}

void TForm3::CreateControls() {
    // First, so that every control lies above the picture.
    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    ScrollBox->viewport()->setBackgroundRole(QPalette::Window);
    ScrollBox->setGeometry(rect());
    Image1 = new CutterImage(nullptr);
    ScrollBox->setWidget(Image1);
    Image2 = new CutterImage(this);
    Image2->move(112, 0);
    Image2->hide();

    Label1 = MakeLabel(this, "Слева", 272, 31);
    Label2 = MakeLabel(this, "Сверху", 296, 35);
    Label3 = MakeLabel(this, "Справа", 320, 37);
    Label4 = MakeLabel(this, "Снизу", 344, 30);
    Button1 = MakeButton(this, "Загрузить...", 704, 8, 75, 25);
    for (size_t i = 0; i < kEdgeButtons.size(); ++i)
        EdgeButtons[i] = MakeButton(this, kEdgeButtons[i].Caption, kEdgeButtons[i].Left, kEdgeButtons[i].Top, 33, 25);
    Button18 = MakeButton(this, "Сохранить...", 720, 216, 75, 25);
    CheckBox1 = new QCheckBox(QStringLiteral("Автовырезка картинок"), this);
    // Wider only when its caption needs more than the designed width.
    CheckBox1->setGeometry(720, 248, std::max(137, CheckBox1->sizeHint().width()), 17);
    CheckBox1->setAutoFillBackground(true);
    Edit1 = MakeMarginEdit(this, Label1, 272);
    Edit2 = MakeMarginEdit(this, Label2, 296);
    Edit3 = MakeMarginEdit(this, Label3, 320);
    Edit4 = MakeMarginEdit(this, Label4, 344);
}

void TForm3::SetTabOrder() {
    std::vector<QWidget*> order{Button1};
    order.insert(order.end(), EdgeButtons.begin(), EdgeButtons.end());
    order.insert(order.end(), {Button18, CheckBox1, Edit1, Edit2, Edit3, Edit4});
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm3::ConnectHandlers() {
    ConnectGuarded(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    ConnectGuarded(Button18, &QPushButton::clicked, this, &TForm3::Button18Click);
    using Handler = void (TForm3::*)();
    constexpr std::array<Handler, 16> kEdgeHandlers = {
        &TForm3::Button2Click,  &TForm3::Button3Click,  &TForm3::Button4Click,  &TForm3::Button5Click,
        &TForm3::Button6Click,  &TForm3::Button7Click,  &TForm3::Button8Click,  &TForm3::Button9Click,
        &TForm3::Button10Click, &TForm3::Button11Click, &TForm3::Button12Click, &TForm3::Button13Click,
        &TForm3::Button14Click, &TForm3::Button15Click, &TForm3::Button16Click, &TForm3::Button17Click,
    };
    for (size_t i = 0; i < EdgeButtons.size(); ++i)
        ConnectGuarded(EdgeButtons[i], &QPushButton::clicked, this, kEdgeHandlers[i]);
}

void TForm3::Button2Click() { EdgeButtonClick(0); }
void TForm3::Button3Click() { EdgeButtonClick(1); }
void TForm3::Button4Click() { EdgeButtonClick(2); }
void TForm3::Button5Click() { EdgeButtonClick(3); }
void TForm3::Button6Click() { EdgeButtonClick(4); }
void TForm3::Button7Click() { EdgeButtonClick(5); }
void TForm3::Button8Click() { EdgeButtonClick(6); }
void TForm3::Button9Click() { EdgeButtonClick(7); }
void TForm3::Button10Click() { EdgeButtonClick(8); }
void TForm3::Button11Click() { EdgeButtonClick(9); }
void TForm3::Button12Click() { EdgeButtonClick(10); }
void TForm3::Button13Click() { EdgeButtonClick(11); }
void TForm3::Button14Click() { EdgeButtonClick(12); }
void TForm3::Button15Click() { EdgeButtonClick(13); }
void TForm3::Button16Click() { EdgeButtonClick(14); }
void TForm3::Button17Click() { EdgeButtonClick(15); }

void TForm3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ScrollBox->setGeometry(rect());
}

void TForm3::ShowCrop(int32_t left, int32_t top, int32_t width, int32_t height) {
    Image1->ShowPart(Image2->Picture(), {left, top, width, height});
}

void TForm3::Button1Click() {
    const QString file = ChooseFileToOpen(this, QStringLiteral("Картинки (*.bmp)"));
    if (file.isEmpty()) return;
    LoadPicture(PathFromShown(file));
}

void TForm3::LoadPicture(const std::string& path) {
    // Read first: a file that is no picture leaves the window as it was.
    const QImage picture = ReadPicture(path);
    Image2->SetPicture(picture);
    Image2->SetControlSize(picture.width(), picture.height());
    Image1->SetPicture(picture);
    Image1->SetControlSize(picture.width(), picture.height());
    CropRect = {0, 0, picture.width(), picture.height()};
    if (CheckBox1->isChecked()) AutoCut();
}

void TForm3::AutoCut() {
    struct Margin {
        QLineEdit* Edit;
        int Tens;  // index of the edge's "-10" button; its "-1" follows
        bool AcrossWidth;
    };
    const Margin margins[] = {{Edit1, 0, true}, {Edit2, 4, false}, {Edit3, 8, true}, {Edit4, 12, false}};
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

void TForm3::EdgeButtonClick(int index) {
    const EdgeButtonPlace& button = kEdgeButtons.at(size_t(index));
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
        Image1->ChangeControlSize(dWidth, dHeight);
    } else {
        Image1->ChangeControlSize(dWidth, dHeight);
        ShowCrop(CropRect.Left, CropRect.Top, CropRect.Width, CropRect.Height);
    }
}

void TForm3::Button18Click() {
    const std::string name = InputFileName(Text1251("Ввод имени файла"), Text1251("Сохранить картинку под именем:"));
    if (name.empty()) return;
    SavePicture(name);
}

void TForm3::SavePicture(const std::string& name) {
    // Where the map view looks for a picture of that name: into the folders
    // and over the file that are there whatever their letter case.
    const std::string path = PicturePath(name);
    setWindowTitle(ShownText(path));
    const std::string target = PictureFinder().WritePath(path);
    if (NamesPictureFile(target)) ForceFolders(ExtractFolder(target));
    if (!Image1->HasPicture()) return;  // nothing loaded yet: nothing to write
    const QImage& picture = Image1->Picture();
    if (picture.isNull()) throw std::runtime_error(Text1251("Вырезка пуста, картинка не записана:\n") + path);
    WritePicture(picture, target);
}
