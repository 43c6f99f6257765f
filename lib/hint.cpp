#include "lib/hint.h"

#include "lib/hintpicture.h"
#include "platform/application.h"
#include "platform/boxtext.h"
#include "platform/canvas.h"
#include "platform/imagecontrol.h"
#include "platform/screenflush.h"
#include "platform/text1251.h"
#include "platform/textlabel.h"
#include "platform/x11desktop.h"

#include <QApplication>
#include <QBitmap>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {
constexpr int32_t kDefaultFill = 0x00FFFF;  // yellow
constexpr int32_t kDefaultFontColor = 1;
constexpr int32_t kDefaultFontSize = 10;
// A window manager maps a new window within moments; this only guards
// against one that never does.
constexpr int kViewableTimeoutMs = 1000;

std::vector<const tHint*>& LiveHints() {
    static std::vector<const tHint*> hints;
    return hints;
}
}  // namespace

tHint::tHint(const std::string& Text, int32_t Left, int32_t Top, int32_t FillColor, int32_t FontColor,
             int32_t FontSize, uint8_t TailCorner)
    : text_(Text),
      left_(Left),
      top_(Top),
      fillColor_(FillColor <= 0 ? kDefaultFill : FillColor),
      fontColor_(FontColor <= 0 ? kDefaultFontColor : FontColor),
      fontSize_(FontSize <= 0 ? kDefaultFontSize : FontSize),
      tailCorner_(TailCorner) {
    // No input, no focus, above other windows, placed exactly where asked.
    window_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                     Qt::WindowTransparentForInput |
                                                     Qt::WindowDoesNotAcceptFocus |
                                                     Qt::X11BypassWindowManagerHint);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setAttribute(Qt::WA_NoSystemBackground);
    window_->setFocusPolicy(Qt::NoFocus);
    picture_ = new ImageControl(window_.get());
    picture_->setObjectName(QStringLiteral("Picture"));
    label_ = new TextLabel(window_.get());
    label_->setObjectName(QStringLiteral("Label"));
    LiveHints().push_back(this);
    Redraw();
}

tHint::~tHint() { std::erase(LiveHints(), this); }

void tHint::StackAllBelow(const QWidget* window) {
    if (!window || !X11Desktop::Available()) return;
    for (const tHint* hint : LiveHints()) {
        QWidget* balloon = hint->window_.get();
        if (!balloon->isVisible()) continue;
        if (!X11Desktop::StackBelow(balloon->winId(), window->winId(), kViewableTimeoutMs)) return;
    }
}

QLabel* tHint::Label() const { return label_; }

void tHint::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    Redraw();
}

void tHint::Redraw() {
    window_->move(left_, top_);

    // The picture and the label are set up afresh; the label lies above the picture.
    picture_->SetAutoSize(false);
    QFont font = QApplication::font();
    font.setPointSize(fontSize_);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::Window, ColorToRgb(uint32_t(fillColor_)));
    palette.setColor(QPalette::WindowText, ColorToRgb(uint32_t(fontColor_)));
    label_->setPalette(palette);
    label_->setAutoFillBackground(true);
    label_->setText(ShownLines(ToQString(text_)));
    label_->AutoSize();
    label_->raise();

    const HintLayout layout = LayOutHint(label_->size(), tailCorner_);
    label_->move(layout.LabelPos);
    window_->resize(layout.Client);
    picture_->setGeometry(QRect(QPoint(0, 0), layout.Client));

    // Kept on the screen towards the right and the bottom only.
    int left = left_, top = top_;
    const int maxLeft = Application::ScreenWidth() - window_->width();
    const int maxTop = Application::WorkArea().height() - window_->height();
    if (left > maxLeft) left = maxLeft;
    if (top > maxTop) top = maxTop;
    window_->move(left, top);

    const QImage picture = DrawHintPicture(layout, tailCorner_, uint32_t(fillColor_));
    picture_->SetPicture(picture);
    // With MaskInColor the black pixels are the ones the bitmap's region leaves
    // out (the tests check it pixel by pixel).
    window_->setMask(QBitmap::fromImage(picture.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskInColor)));

    ShowOnScreenNow(window_.get());
}
