#include "windows/editor/editorshortcuts.h"

#include "windows/editor/Unit2.h"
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

void InstallEditorShortcuts(TForm2& editor, QWidget* window) {
    if (!window) return;
    QPointer<TForm2> form(&editor);
    const auto undo = [form] {
        if (QLineEdit* field = TextFieldWithKeyboard()) return field->undo();
        if (form) form->UndoChange();
    };
    const auto redo = [form] {
        if (QLineEdit* field = TextFieldWithKeyboard()) return field->redo();
        if (form) form->RedoChange();
    };
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::Key_Z), Qt::WindowShortcut, undo);
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Qt::WindowShortcut, redo);
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::Key_Y), Qt::WindowShortcut, redo);
    // The buttons' own commands, exactly as a click runs them.
    const auto click = [form](QPushButton* TForm2::*button) {
        return [form, button] {
            if (form) (form->*button)->click();
        };
    };
    // Ctrl+S saves the whole map, every moved picture (the button saves the
    // selected one).
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::Key_S), Qt::WindowShortcut, [form] {
        if (form) form->SavePendingChanges();
    });
    OnKeys(window, QKeySequence(Qt::Key_F5), Qt::WindowShortcut, click(&TForm2::Button20));
    // Delete belongs to the picture list only: elsewhere it stays a text key.
    if (editor.ListBox1->window() == window)
        OnKeys(editor.ListBox1, QKeySequence(Qt::Key_Delete), Qt::WidgetShortcut, click(&TForm2::Button2));
}
