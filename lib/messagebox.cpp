#include "lib/messagebox.h"

#include "lib/hint.h"
#include "lib/builtinpictures.h"
#include "lib/paths.h"
#include "platform/application.h"
#include "platform/boxtext.h"
#include "platform/guarded.h"
#include "platform/imagecontrol.h"
#include "platform/modalwindows.h"
#include "platform/shownpaths.h"
#include "platform/soundplayer.h"
#include "platform/text1251.h"
#include "platform/textlabel.h"

#include "platform/dialogwindow.h"
#include "platform/windowframe.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <array>
#include <memory>

namespace {

constexpr int kIconLeft = 8, kIconTop = 8, kIconSize = 32;
constexpr int kLabelWrapWidth = 600;
constexpr int kButtonWidth = 75, kButtonHeight = 25;
constexpr int kMinClientWidth = 256;

// The desktop theme's dialog sounds stand in for the Windows ones of kinds 0..3.
constexpr std::array<const char*, 4> kSoundPaths = {
    "?:/sounds/freedesktop/stereo/dialog-error.oga",
    "?:/sounds/freedesktop/stereo/dialog-warning.oga",
    "?:/sounds/freedesktop/stereo/dialog-information.oga",
    "?:/sounds/freedesktop/stereo/window-question.oga",
};

QImage IconOfKind(const BuiltInPictures& pictures, uint8_t kind) {
    switch (kind) {
        case 0: return pictures.ErrorIcon();
        case 1: return pictures.WarningIcon();
        case 2: return pictures.InformationIcon();
        case 3: return pictures.QuestionIcon();
        default: return {};
    }
}

// Given captions move towards the first place, keeping their order; with none
// given, one blank button remains.
void CloseUpCaptions(std::string& first, std::string& second, std::string& third) {
    do {
        if (first.empty()) {
            first.swap(second);
            second.swap(third);
        }
        if (second.empty()) second.swap(third);
        if (first.empty() && second.empty() && third.empty()) first.assign(1, ' ');
    } while (first.empty());
}

class MessageBoxWindow : public DialogWindow {
public:

    uint8_t Result() const { return result_; }
    SoundPlayer& Player() { return player_; }

    void Press(uint8_t position) {
        result_ = position;
        done(position);
    }

private:
    uint8_t result_ = 3;  // closing without a button leaves 3
    SoundPlayer player_;  // goes with the box, and so does its sound
};

// The one open box; a second call while it is up gets 3 at once.
MessageBoxWindow* g_openBox = nullptr;
int g_boxesOverOpenBox = 0;

MessageBoxSink& Sink() {
    static MessageBoxSink sink;
    return sink;
}

void PlayKindSound(SoundPlayer& player, uint8_t kind) {
    if (kind >= kSoundPaths.size()) return;
    const std::string path = ResolvePath(kSoundPaths[kind]);
    if (!path.empty() && FileExistsNoCase(path)) player.Play(path);  // failure: a silent box
}

QString CaptionOrTitle(const std::string& caption) {
    return ShownText(caption.empty() ? Application::Title() : caption);
}

}  // namespace

const char* AnswerButtonName(uint8_t position) {
    static constexpr std::array<const char*, 3> kNames = {"FirstAnswer", "SecondAnswer", "ThirdAnswer"};
    return position >= 1 && position <= kNames.size() ? kNames[position - 1u] : "";
}

uint8_t ShowMessageBox(const std::string& caption, const std::string& text, const std::string& button1,
                       const std::string& button2, const std::string& button3, uint8_t kind) {
    std::array<std::string, 3> captions = {button1, button2, button3};
    CloseUpCaptions(captions[0], captions[1], captions[2]);
    if (g_openBox && g_boxesOverOpenBox == 0) return 3;
    // The program is ending: no box may hold it up any more.
    if (Application::EndRequested()) return 3;
    if (Sink()) return Sink()(caption.empty() ? Application::Title() : caption, text, kind);

    auto box = std::make_unique<MessageBoxWindow>();
    // A box shown over another gives the place back to the one below.
    struct RestoreOpenBox {
        MessageBoxWindow* below;
        ~RestoreOpenBox() { g_openBox = below; }
    } restoreOpenBox{g_openBox};
    g_openBox = box.get();
    box->setWindowTitle(CaptionOrTitle(caption));

    auto* icon = new ImageControl(box.get());
    icon->setObjectName(QStringLiteral("Icon"));
    icon->setGeometry(kIconLeft, kIconTop, kIconSize, kIconSize);
    icon->SetTransparent(true);

    auto* label = new TextLabel(box.get());
    label->setObjectName(QStringLiteral("Text"));
    label->resize(kLabelWrapWidth, label->height());
    label->SetWordWrap(true);
    label->setText(ShownLines(BoxText(ShownText(text))));
    label->move(kind == 4 ? kIconLeft : kIconLeft + kIconSize + 8, 8);
    label->AutoSize();

    const int clientWidth = std::max(kMinClientWidth, label->x() + label->width() + 8);
    const int buttonTop = std::max(label->y() + label->height(), kIconTop + kIconSize) + 8;

    std::array<QPushButton*, 3> buttons{};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(ToQString(captions[i]), box.get());
        button->setObjectName(QString::fromLatin1(AnswerButtonName(uint8_t(i + 1))));
        button->resize(kButtonWidth, kButtonHeight);
        button->setVisible(i == 0 || !captions[i].empty());
        const auto position = uint8_t(i + 1);
        MessageBoxWindow* window = box.get();
        QObject::connect(button, &QPushButton::clicked, window,
                         [window, position] { RunGuarded([&] { window->Press(position); }); });
        buttons[i] = button;
    }
    buttons[0]->setDefault(true);

    const int half = buttons[0]->width() / 2;
    int left = clientWidth / 2 - half;
    if (!captions[1].empty()) left -= half + 5;
    if (!captions[2].empty()) left -= half + 5;
    for (QPushButton* button : buttons) {
        button->move(left, buttonTop);
        left += button->width() + 8;
    }
    const int clientHeight = buttons[0]->y() + buttons[0]->height() + 8;
    box->setFixedSize(clientWidth, clientHeight);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1024, 768);
    CentreOuterFrame(box.get(), screen);  // the frame a window manager draws counts

    // A pictures store for this box only, released once the box has closed.
    std::unique_ptr<BuiltInPictures> pictures;
    if (kind <= 3) {
        pictures = std::make_unique<BuiltInPictures>();
        icon->SetPicture(IconOfKind(*pictures, kind));
        PlayKindSound(box->Player(), kind);  // started before the box shows, never waited for
    }

    // Once the box is on the screen, a balloon (an opening's progress) must
    // not cover it.
    QTimer::singleShot(0, box.get(), [window = box.get()] { tHint::StackAllBelow(window); });
    box->exec();
    pictures.reset();
    return box->Result();
}

void SetMessageBoxSink(MessageBoxSink sink) { Sink() = std::move(sink); }

BoxesOverOpenBox::BoxesOverOpenBox() { ++g_boxesOverOpenBox; }
BoxesOverOpenBox::~BoxesOverOpenBox() { --g_boxesOverOpenBox; }

uint8_t MessageOk(const std::string& caption, const std::string& text) {
    return ShowMessageBox(caption, text, "OK", "", "", 2);
}

uint8_t AskYesNo(const std::string& caption, const std::string& text) {
    return ShowMessageBox(caption, text, Text1251("Да"), Text1251("Нет"), "", 3);
}

void PlainMessage(const std::string& caption, const std::string& text) {
    if (Application::EndRequested()) return;
    CentredMessageBox box(QMessageBox::NoIcon, CaptionOrTitle(caption), ShownLines(ShownText(text)),
                          QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setIcon(QIcon());  // the system's box has a bare OK button
    box.exec();
}
