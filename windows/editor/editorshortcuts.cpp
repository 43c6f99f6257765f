#include "windows/editor/editorshortcuts.h"

#include "windows/editor/mapeditor.h"
#include "platform/guarded.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <functional>

namespace {

// A text field that has the keyboard, if any: its own undo and redo come first.
QLineEdit* TextFieldWithKeyboard() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

void OnKeys(QWidget* window, const QKeySequence& keys, Qt::ShortcutContext context, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, window, [action = std::move(action)] { RunGuarded(action); });
}

}  // namespace

void InstallEditorShortcuts(MapEditor& editor, QWidget* window) {
    if (!window) return;
    QPointer<MapEditor> alive(&editor);
    const auto undo = [alive] {
        if (QLineEdit* field = TextFieldWithKeyboard()) return field->undo();
        if (alive) alive->UndoChange();
    };
    const auto redo = [alive] {
        if (QLineEdit* field = TextFieldWithKeyboard()) return field->redo();
        if (alive) alive->RedoChange();
    };
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::Key_Z), Qt::WindowShortcut, undo);
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Qt::WindowShortcut, redo);
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::Key_Y), Qt::WindowShortcut, redo);
    // The buttons' own commands, exactly as a click runs them.
    const auto click = [alive](QPushButton* EditorControls::*button) {
        return [alive, button] {
            if (alive) (alive->Controls.*button)->click();
        };
    };
    // Ctrl+S saves the whole map, every moved picture (the button saves the
    // selected one).
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::Key_S), Qt::WindowShortcut, [alive] {
        if (alive) alive->SavePendingChanges();
    });
    OnKeys(window, QKeySequence(Qt::Key_F5), Qt::WindowShortcut, click(&EditorControls::ReloadPicture));
    // Delete belongs to the picture list only: elsewhere it stays a text key.
    if (editor.Controls.PictureList->window() == window)
        OnKeys(editor.Controls.PictureList, QKeySequence(Qt::Key_Delete), Qt::WidgetShortcut, click(&EditorControls::DeletePicture));
}
