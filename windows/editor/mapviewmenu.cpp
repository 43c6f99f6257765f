/*
 * Builds the map view's context menu, waits on it and runs what was chosen. The callbacks in
 * commands decide which items can be picked: an empty one greys its item. The choice is copied
 * into local flags, so the menu can be closed before a command starts, and may even have been
 * destroyed while it was up. At most one command runs for a showing, through RunGuarded.
 */
#include "windows/editor/mapviewmenu.h"

#include "platform/guarded.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

const char* const kAlignPictureKeys = "Ctrl+L";
const char* const kAlignWholeMapKeys = "Ctrl+Shift+L";
const char* const kSnapOnDropKeys = "Ctrl+K";
const char* const kSaveForWebKeys = "Ctrl+Shift+S";

namespace {

// The keys become part of the item's text and no shortcut is set on the action, so this menu shows
// them but does not make them work.
QAction* AddItem(QMenu& menu, const QString& text, const char* keys, const QString& tip, const char* name) {
    // After a tab Qt shows the keys at the right edge, as a menu bar's items do.
    QAction* action = menu.addAction(text + QLatin1Char('\t') +
                                     QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText));
    action->setToolTip(tip);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

void ShowMapViewMenu(QWidget* parent, QPoint globalPoint, const MapViewMenuCommands& commands) {
    // exec runs an event loop of its own, in which the parent, and this child menu with it, can be
    // deleted; the QPointer then turns null where a plain pointer would dangle.
    QPointer<QMenu> menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    QAction* picture = AddItem(*menu, QStringLiteral("Подогнать к соседям"), kAlignPictureKeys,
                               QStringLiteral("Сдвинуть выбранную картинку туда, где её края совпадают с соседними "
                                              "картинками; если места не найти наверняка, картинка остаётся"),
                               "AlignPicture");
    picture->setEnabled(bool(commands.AlignPicture));
    QAction* wholeMap = AddItem(*menu, QStringLiteral("Подогнать всю карту"), kAlignWholeMapKeys,
            QStringLiteral("Подогнать все картинки друг к другу; выбранная картинка (или первая) стоит на месте; "
                           "Esc прерывает"),
            "AlignWholeMap");
    wholeMap->setEnabled(bool(commands.AlignWholeMap));
    QAction* snap = AddItem(*menu, QStringLiteral("Подгонять при отпускании"), kSnapOnDropKeys,
            QStringLiteral("Картинка, которую перетащили и отпустили, сразу подгоняется к соседям; Esc сразу после "
                           "или Ctrl+Z возвращает её туда, где её отпустили"),
            "SnapOnDrop");
    snap->setCheckable(true);
    snap->setChecked(commands.SnapOnDrop);
    snap->setEnabled(bool(commands.SetSnapOnDrop));
    menu->addSeparator();
    QAction* web = AddItem(*menu, QStringLiteral("Сохранить для веба..."), kSaveForWebKeys,
            QStringLiteral("Записать карту, как она показана (с несохранёнными сдвигами), в папку плитками "
                           "со страницей index.html, которую открывает любой браузер"),
            "SaveForWeb");
    web->setEnabled(bool(commands.SaveForWeb));
    // Null when the menu is closed without a choice, which leaves all four flags false.
    const QAction* chosen = menu->exec(globalPoint);
    // Told apart before the menu goes, its items with it.
    const bool alignPicture = chosen && chosen == picture;
    const bool alignWholeMap = chosen && chosen == wholeMap;
    const bool turnSnap = chosen && chosen == snap;
    const bool saveForWeb = chosen && chosen == web;
    // Gone already when the window it belonged to went while it was up.
    if (menu) menu->close();
    if (alignPicture && commands.AlignPicture) RunGuarded(commands.AlignPicture);
    if (alignWholeMap && commands.AlignWholeMap) RunGuarded(commands.AlignWholeMap);
    // The new state comes from commands, not from the action, which may be gone by now: SnapOnDrop
    // false calls SetSnapOnDrop(true).
    if (turnSnap && commands.SetSnapOnDrop) RunGuarded([&] { commands.SetSnapOnDrop(!commands.SnapOnDrop); });
    if (saveForWeb && commands.SaveForWeb) RunGuarded(commands.SaveForWeb);
}
