/*
 * Each query runs a command-line X tool on the display given at construction and parses its
 * printed text; each action hands xdotool a mouse or keyboard command. Nothing is cached between
 * calls, so the waits simply repeat a query through WaitUntil until the answer fits. Input goes to
 * whatever is under the pointer or holds the focus, so a caller finds a window, waits for its
 * focus and only then types.
 */
#include "desktop.h"

#include "polling.h"
#include "tools.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

bool Contains(const std::vector<WindowId>& windows, WindowId window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

std::vector<WindowId> Desktop::Search(const QStringList& arguments) const {
    const ToolOutput output = RunTool("xdotool", QStringList{"search", "--onlyvisible"} + arguments, display_);
    std::vector<WindowId> windows;
    for (const QByteArray& line : output.Out.split('\n')) {
        bool ok = false;
        // Window ids come one per line in decimal. The empty piece after the last newline fails to
        // parse and is dropped, so a search without matches gives an empty list.
        const WindowId window = line.trimmed().toULong(&ok);
        if (ok) windows.push_back(window);
    }
    return windows;
}

std::vector<WindowId> Desktop::WindowsTitled(const QString& title) const {
    // Every shown top-level window: a child of the root window, or of the
    // frame a window manager put around it.
    std::vector<WindowId> titled;
    for (WindowId window : Search({"--maxdepth", "2", ""}))
        if (Title(window) == title) titled.push_back(window);
    return titled;
}

std::optional<QString> Desktop::Title(WindowId window) const {
    // The UTF-8 title that desktops show. WM_NAME, which xdotool's --name
    // reads, holds the title in the program's locale encoding, and in a
    // "C" locale that is not the text at all.
    const ToolOutput output = RunTool("xprop", {"-id", QString::number(window), "-notype", "_NET_WM_NAME"}, display_);
    const QString text = QString::fromUtf8(output.Out).trimmed();
    const qsizetype start = text.indexOf(" = \"");
    if (output.ExitCode != 0 || start < 0 || !text.endsWith('"')) return std::nullopt;
    // Cuts out what stands between the quotes: in _NET_WM_NAME = "Map" the match starts at 12 of
    // 20 characters, so 3 characters are taken from 16.
    QString title = text.mid(start + 4, text.size() - start - 5);
    title.replace("\\\"", "\"").replace("\\\\", "\\");
    return title;
}

QMargins Desktop::FrameExtents(WindowId window) const {
    const ToolOutput output =
        RunTool("xprop", {"-id", QString::number(window), "-notype", "_NET_FRAME_EXTENTS"}, display_);
    const QString text = QString::fromUtf8(output.Out);
    const qsizetype equals = text.indexOf(" = ");
    if (output.ExitCode != 0 || equals < 0) return {};
    const QStringList values = text.mid(equals + 3).split(',');
    if (values.size() != 4) return {};
    // left, right, top, bottom
    return QMargins(values[0].trimmed().toInt(), values[2].trimmed().toInt(), values[1].trimmed().toInt(),
                    values[3].trimmed().toInt());
}

std::optional<QRect> Desktop::Outer(WindowId window) const {
    const std::optional<WindowPlace> place = Place(window);
    if (!place) return std::nullopt;
    // With those margins a 300 x 200 client at (100, 120) gives a 302 x 225 rectangle at (99,
    // 100).
    return place->Client.marginsAdded(FrameExtents(window));
}

std::vector<WindowId> Desktop::WindowsOf(long long pid) const {
    return Search({"--pid", QString::number(pid)});
}

std::optional<WindowPlace> Desktop::Place(WindowId window) const {
    const ToolOutput output = RunTool("xwininfo", {"-id", QString::number(window)}, display_);
    if (output.ExitCode != 0) return std::nullopt;
    const QString text = QString::fromUtf8(output.Out);
    auto number = [&](const char* label) {
        // The sign is optional because a window may stand partly left of or above the screen; a
        // missing label reads as -1.
        const QRegularExpression pattern(QString(label) + R"(:\s*(-?\d+))");
        const QRegularExpressionMatch match = pattern.match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    WindowPlace place;
    place.Client = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                         number("Height"));
    place.Viewable = text.contains("IsViewable");
    return place;
}

WindowId Desktop::WaitForWindow(const QString& title, const std::vector<WindowId>& besides) const {
    WindowId found = 0;
    WaitUntil([&] {
        for (WindowId window : WindowsTitled(title))
            if (!Contains(besides, window)) found = window;
        return found != 0;
    });
    return found;
}

WindowId Desktop::WaitForNewWindowOf(long long pid, const std::vector<WindowId>& known) const {
    WindowId found = 0;
    WaitUntil([&] {
        for (WindowId window : WindowsOf(pid))
            if (!Contains(known, window)) found = window;
        return found != 0;
    });
    return found;
}

bool Desktop::WaitUntilGone(WindowId window) const {
    return WaitUntil([&] {
        const std::optional<WindowPlace> place = Place(window);
        // A destroyed window has no place and a hidden one is not viewable; either counts as gone.
        return !place || !place->Viewable;
    });
}

bool Desktop::WaitForFocus(WindowId window) const {
    return WaitUntil([&] {
        const ToolOutput output = RunTool("xdotool", {"getwindowfocus"}, display_);
        return output.ExitCode == 0 && output.Out.trimmed().toULong() == window;
    });
}

void Desktop::Click(QPoint screen) const {
    RunTool("xdotool", {"mousemove", QString::number(screen.x()), QString::number(screen.y()), "click", "1"}, display_);
}

void Desktop::Key(const QString& keys) const { RunTool("xdotool", {"key", keys}, display_); }

void Desktop::Type(const QString& text) const {
    // The "--" ends the options, so text that begins with a dash is still typed.
    RunTool("xdotool", {"type", "--delay", "15", "--", text}, display_, 60000);
}

QImage Desktop::Screenshot() const {
    const ToolOutput output = RunTool("import", {"-window", "root", "ppm:-"}, display_);
    // Unreadable output leaves a null image, which stays null through the conversion, so callers
    // can test for it.
    QImage shot = QImage::fromData(output.Out, "PPM");
    return shot.convertToFormat(QImage::Format_RGB32);
}
