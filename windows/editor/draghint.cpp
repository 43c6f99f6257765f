/*
 * Puts a tooltip-like label beside a given screen point, flipping it across the pointer where the
 * screen ends. Off every screen it is moved without these checks.
 */
#include "windows/editor/draghint.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

namespace {

// Clear of the pointer's arrow.
constexpr QPoint kFromPointer(16, 20);

}  // namespace

DragHint::DragHint(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("DragHint"));
    setTextFormat(Qt::PlainText);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(3);
}

void DragHint::ShowAt(const QString& text, QPoint globalPos) {
    if (text != this->text()) {
        setText(text);
        adjustSize();
    }
    QPoint place = globalPos + kFromPointer;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        // Near the right or bottom edge it goes to the other side of the pointer.
        const QRect area = screen->geometry();
        // QRect::right() is left + width - 1, hence the + 1. With the pointer at 1900 on a screen
        // from 0 to 1919 and a hint 100 wide, 1916 + 100 passes 1920, so x becomes 1900 - 8 - 100
        // = 1792.
        if (place.x() + width() > area.right() + 1) place.setX(globalPos.x() - kFromPointer.x() / 2 - width());
        if (place.y() + height() > area.bottom() + 1) place.setY(globalPos.y() - kFromPointer.y() / 2 - height());
        // After the flips, so that a hint too large for the other side still keeps its top left
        // corner on the screen.
        place.setX(std::max(place.x(), area.left()));
        place.setY(std::max(place.y(), area.top()));
    }
    move(place);
    if (!isVisible()) show();
}
