#pragma once
// An Xvfb screen of its own for one test. Without a window manager windows
// have no frames and stand exactly where the program puts them; with one
// (openbox) they get frames, caption buttons and Alt+F4 as on a desktop.

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <optional>

class VirtualScreen {
public:
    struct Options {
        QSize Size{1024, 768};
        // What the desktop's bars leave free, as _NET_WORKAREA says; none
        // means the whole screen.
        std::optional<QRect> WorkArea;
        bool WindowManager = false;
    };

    explicit VirtualScreen(const Options& options);
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool Started() const { return !display_.isEmpty(); }
    const QString& Error() const { return error_; }
    const QString& Display() const { return display_; }  // ":71"

private:
    bool StartOn(int number, const Options& options);
    bool StartWindowManager(const QString& display);

    QProcess xvfb_;
    QProcess windowManager_;
    QTemporaryDir windowManagerHome_;
    QString display_;
    QString error_;
};
