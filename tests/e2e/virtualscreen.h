#pragma once
// An Xvfb screen of its own for one test, with no window manager: windows
// have no frames and stand exactly where the program puts them.

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class VirtualScreen {
public:
    struct Options {
        QSize Size{1024, 768};
        // What the desktop's bars leave free, as _NET_WORKAREA says; none
        // means the whole screen.
        std::optional<QRect> WorkArea;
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

    QProcess xvfb_;
    QString display_;
    QString error_;
};
