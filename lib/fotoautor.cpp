#include "lib/fotoautor.h"

#include "lib/authordata.h"
#include "lib/builtinpictures.h"
#include "platform/boxtext.h"
#include "platform/guarded.h"
#include "platform/imagecontrol.h"
#include "platform/keystate.h"
#include "platform/text1251.h"

#include <QApplication>
#include "platform/dialogwindow.h"
#include "platform/windowframe.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <chrono>

namespace {

constexpr int kPollInterval = 10;       // ms, both timers
constexpr int kAuthorFormWidth = 400;   // outer width, frame included
constexpr int kCloseButtonWidth = 100;
constexpr int kButtonHeight = 25;       // the usual height of a push button
constexpr int kButtonGap = 10;          // between the button and the bottom edge
constexpr int kNoteMargin = 8;

tFotoAutor::Clock& InjectedClock() {
    static tFotoAutor::Clock clock;
    return clock;
}

// A steady clock: setting the wall clock back must not keep a half-typed
// sequence alive, nor setting it forward cut one short.
double SteadyDays() {
    using Days = std::chrono::duration<double, std::ratio<24 * 60 * 60>>;
    return std::chrono::duration_cast<Days>(std::chrono::steady_clock::now().time_since_epoch()).count();
}


}  // namespace

void tFotoAutor::SetClock(Clock clock) { InjectedClock() = std::move(clock); }

double tFotoAutor::Now() { return InjectedClock() ? InjectedClock()() : SteadyDays(); }

std::unique_ptr<tFotoAutor> tFotoAutor::CreateWatcher() {
    KeyState::Install();
    std::unique_ptr<tFotoAutor> watcher(new tFotoAutor);
    watcher->KeyTimer = new QTimer(QCoreApplication::instance());
    ConnectGuarded(watcher->KeyTimer.data(), &QTimer::timeout, watcher.get(), &tFotoAutor::PollKeys);
    watcher->KeyTimer->setInterval(kPollInterval);
    watcher->KeyTimer->start();
    ClearFlags(watcher->KeyDone);
    watcher->LastKeyTime = Now();
    return watcher;
}

bool tFotoAutor::SequenceKeyDown(int index) {
    const char key = AuthorData::kKeySequence[size_t(index)];
    if (AuthorData::IsDigit(key)) {
        const int n = key - '0';
        return KeyState::IsKeyDown(VirtualKey::Digit(n)) || KeyState::IsKeyDown(VirtualKey::NumpadDigit(n));
    }
    return KeyState::IsKeyDown(VirtualKey::Letter(key));
}

void tFotoAutor::PollKeys() {
    const double now = Now();
    // Key 1 with Shift starts (or keeps alive) the sequence, whatever came before.
    if (KeyState::IsKeyDown(VirtualKey::Shift) && SequenceKeyDown(0)) {
        KeyDone[0] = true;
        LastKeyTime = now;
    }
    if (now >= LastKeyTime + StepTimeOut) {
        ClearFlags(KeyDone);
        return;
    }
    // In sequence order, so keys held down together are taken in one tick.
    for (int k = 1; k < KeyCount; ++k) {
        if (SequenceKeyDown(k) && AllFlagsSet(KeyDone, 0, k - 1)) {
            KeyDone[k] = true;
            LastKeyTime = now;
        }
    }
    if (AllFlagsSet(KeyDone, 0, KeyCount - 1)) {
        ClearFlags(KeyDone);
        // No second window from our own ticks while this one is open; and the
        // watcher keeps watching even if the window could not be shown.
        KeyTimer->stop();
        struct Restart {
            QPointer<QTimer> timer;
            ~Restart() {
                if (timer) timer->start();
            }
        } restart{KeyTimer};
        ShowAuthorWindow().reset();
    }
}

std::unique_ptr<tFotoAutor> tFotoAutor::ShowAuthorWindow() {
    auto source = std::make_unique<BuiltInPictures>();  // only the portrait's source, never shown
    std::unique_ptr<tFotoAutor> window(new tFotoAutor);
    window->BuildAuthorWindow(*source);
    window->AuthorForm->exec();
    source.reset();
    return window;
}

void tFotoAutor::BuildAuthorWindow(const BuiltInPictures& source) {
    AuthorForm = new DialogWindow;  // closes by its button, Shift+Esc or its caption bar
    Portrait = new ImageControl(AuthorForm);
    NoteText = new QLabel(AuthorForm);
    CloseButton = new QPushButton(AuthorForm);
    CloseTimer = new QTimer(QCoreApplication::instance());

    // A fixed dialog frame with a close box only.
    AuthorForm->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    AuthorForm->setWindowTitle(ToQString(AuthorData::AuthorName()));
    // The width is the outer one: take off the frame the window manager
    // draws, learnt before the window is shown.
    AuthorForm->winId();
    const QMargins frame = FrameMargins(AuthorForm);
    const QImage& picture = source.Portrait();
    const int clientWidth = kAuthorFormWidth - frame.left() - frame.right();
    const int clientHeight = picture.height();
    AuthorForm->setFixedSize(clientWidth, clientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) CentreOuterFrame(AuthorForm, screen->geometry());

    // The portrait sizes itself and stands against the right edge.
    Portrait->SetAutoSize(true);
    Portrait->SetPicture(picture);
    Portrait->move(clientWidth - Portrait->width(), 0);

    ConnectGuarded(CloseButton, &QPushButton::clicked, this, &tFotoAutor::CloseAuthorWindow);
    CloseButton->setText(QStringLiteral("Исчезни!"));
    CloseButton->setAutoDefault(false);
    CloseButton->setDefault(false);
    CloseButton->resize(kCloseButtonWidth, kButtonHeight);
    CloseButton->move(Portrait->x() / 2 - CloseButton->width() / 2,
                      clientHeight - CloseButton->height() - kButtonGap);

    // The note fills what the portrait and the button leave, with a margin.
    NoteText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    NoteText->setWordWrap(true);
    NoteText->setGeometry(kNoteMargin, kNoteMargin, Portrait->x() - 2 * kNoteMargin,
                          CloseButton->y() - 2 * kNoteMargin);
    NoteText->setText(ShownLines(ToQString(AuthorData::AuthorNote())));

    ConnectGuarded(CloseTimer, &QTimer::timeout, this, &tFotoAutor::PollCloseKeys);
    CloseTimer->setInterval(kPollInterval);
    CloseTimer->start();
}

void tFotoAutor::PollCloseKeys() {
    if (KeyState::IsKeyDown(VirtualKey::Shift) && KeyState::IsKeyDown(VirtualKey::Escape)) CloseAuthorWindow();
}

void tFotoAutor::CloseAuthorWindow() {
    if (AuthorForm) AuthorForm->close();
}

tFotoAutor::~tFotoAutor() {
    delete AuthorForm;  // its controls go with it
    AuthorForm = nullptr;
    Portrait = nullptr;
    CloseButton = nullptr;
    NoteText = nullptr;
    delete CloseTimer;
    CloseTimer = nullptr;
}

bool tFotoAutor::AllFlagsSet(std::span<const bool> flags, int from, int to) {
    if (from < 0) from = 0;
    if (to > int(flags.size()) - 1) to = int(flags.size()) - 1;
    for (int i = from; i <= to; ++i) {
        if (!flags[size_t(i)]) return false;
    }
    return true;
}

void tFotoAutor::ClearFlags(std::span<bool> flags) {
    for (bool& flag : flags) flag = false;
}
