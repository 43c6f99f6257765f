#include "platform/application.h"

#include "platform/modalwindows.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {
std::string g_title;
int g_hintHidePause = 2500;
uint32_t g_errorMode = 0;
bool g_endRequested = false;

// The program keeps no settings, but Qt's dialogs keep theirs (the file
// dialog its folders, sizes and history) in the user's QtProject.conf, in the
// native format. Pointed at a folder that can never exist, Qt finds the file
// unwritable and writes nothing, not even a folder or a lock file; reading
// finds nothing, so the dialogs start the same way on every run.
void KeepNoQtSettings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("/dev/null"));
}
}  // namespace

namespace Application {

void InitialisePlatform() {
    // "MS Sans Serif" 8 pt has no Linux twin. Liberation Sans (Arial's
    // metrics) at 8 pt fits every caption in the controls' fixed sizes, where
    // the wider DejaVu Sans clips several; any sans-serif face stands in.
    QFont font(QStringLiteral("Liberation Sans"), 8);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    // The program's own formatting is Russian whatever the system's
    // language: dates, numbers, the kinds of files.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The platform's own dialogs (the open-file dialog) speak Russian too.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    // A cutter's source picture can be far beyond Qt's default 128 MB; a
    // failed allocation is then an ordinary unreadable picture.
    QImageReader::setAllocationLimit(0);
    KeepNoQtSettings();
    BringBackMinimisedModalWindows();
}

void RequestEnd() {
    g_endRequested = true;
    // A modal window closed as by its close box answers as cancelled; what
    // its caller does next cannot bring up another (see EndRequested).
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    // Every running event loop, the modal ones included, returns; any loop
    // started from now on returns at once.
    QCoreApplication::exit(0);
}

bool EndRequested() { return g_endRequested; }

void SetTitle(const std::string& title1251) { g_title = title1251; }
std::string Title() { return g_title; }

QRect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int ScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

void SetHintHidePause(int milliseconds) { g_hintHidePause = milliseconds; }
int HintHidePause() { return g_hintHidePause; }

void SetErrorMode(uint32_t mode) { g_errorMode = mode; }
uint32_t ErrorMode() { return g_errorMode; }

}  // namespace Application
