#pragma once
// What a person does and sees on the test screen, through xdotool, xwininfo
// and import: find windows by title, click, type, press keys, look.

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

using WindowId = unsigned long;

struct WindowPlace {
    QRect Client;  // screen position and size of the client area
    bool Viewable = false;
};

class Desktop {
public:
    explicit Desktop(QString display) : display_(std::move(display)) {}

    // Shown windows whose title is exactly title.
    std::vector<WindowId> WindowsTitled(const QString& title) const;
    // Shown windows of the process pid.
    std::vector<WindowId> WindowsOf(long long pid) const;
    std::optional<WindowPlace> Place(WindowId window) const;
    std::optional<QString> Title(WindowId window) const;
    // The frame a window manager drew around window (_NET_FRAME_EXTENTS);
    // none without a manager.
    QMargins FrameExtents(WindowId window) const;
    // Client area and frame together, on the screen.
    std::optional<QRect> Outer(WindowId window) const;

    // Waits for a shown window titled title that is none of besides; 0 when
    // none came.
    WindowId WaitForWindow(const QString& title, const std::vector<WindowId>& besides = {}) const;
    // Waits for a shown window of pid that is none of known.
    WindowId WaitForNewWindowOf(long long pid, const std::vector<WindowId>& known) const;
    bool WaitUntilGone(WindowId window) const;
    // Keys go where the keyboard focus is: wait for it before typing.
    bool WaitForFocus(WindowId window) const;

    void Click(QPoint screen) const;
    void Key(const QString& keys) const;  // xdotool key names: "Return", "ctrl+a"
    void Type(const QString& text) const;

    QImage Screenshot() const;  // the whole screen, RGB

private:
    std::vector<WindowId> Search(const QStringList& arguments) const;

    QString display_;
};
