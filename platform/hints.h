#pragma once
// Pop-up hints that stay up for the application's hint hide pause (Qt's own
// tool tips hide after about ten seconds).

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

// Shows text as widget's hint at globalPos. It stays up for the hint hide
// pause, or until the mouse leaves rect (widget coordinates; an empty rect
// means the whole widget) or the user clicks or types.
void ShowHintText(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect);

// Makes every widget hint (QWidget::toolTip) of the application stay up for
// the hint hide pause, unless the widget sets its own duration. Once is enough.
void InstallHintHidePause();
