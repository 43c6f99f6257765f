/*
 * Ties key sequences to commands in one window and runs each through RunGuarded. Undo and redo go
 * to a focused line edit first; the other keys run a command copied from the caller or click one
 * of the editor's buttons. What acts on the editor first checks that owner still exists, since the
 * window may outlive it. The installer runs once per window, and Delete is bound only in the
 * window that holds the picture list.
 */
#include "windows/editor/editorshortcuts.h"

#include "windows/editor/editorcontrols.h"
#include "windows/editor/mapviewmenu.h"
#include "platform/guarded.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <functional>
#include <utility>

namespace {

// A text field that has the keyboard, if any: its own undo and redo come first.
QLineEdit* TextFieldWithKeyboard() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

// The window is both the shortcut's parent and the connection's context, so both end with it and
// need no separate clean-up.
void OnKeys(QWidget* window, const QKeySequence& keys, Qt::ShortcutContext context, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, window, [action = std::move(action)] { RunGuarded(action); });
}

}  // namespace

void InstallEditorShortcuts(QObject* owner, const EditorControls& controls, const EditorKeyCommands& commands,
                            QWidget* window) {
    if (!window) return;
    QPointer<QObject> alive(owner);
    // A focused field takes the key even when it has nothing to undo, so typing never falls
    // through to a map step. The command is held by copy: commands need not outlive the installing
    // call.
    const auto undo = [alive, run = commands.Undo] {
        if (QLineEdit* field = TextFieldWithKeyboard()) return field->undo();
        if (alive) run();
    };
    const auto redo = [alive, run = commands.Redo] {
        if (QLineEdit* field = TextFieldWithKeyboard()) return field->redo();
        if (alive) run();
    };
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::Key_Z), Qt::WindowShortcut, undo);
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Qt::WindowShortcut, redo);
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::Key_Y), Qt::WindowShortcut, redo);
    // The buttons' own commands, exactly as a click runs them.
    const auto click = [alive, &controls](QPushButton* EditorControls::*button) {
        // The button is looked up in controls at the key press, so controls must live as long as
        // owner. A disabled button ignores click(), and its key then does nothing.
        return [alive, &controls, button] {
            if (alive) (controls.*button)->click();
        };
    };
    // Ctrl+S saves the whole map, every moved picture (the button saves the
    // selected one).
    OnKeys(window, QKeySequence(Qt::CTRL | Qt::Key_S), Qt::WindowShortcut, [alive, run = commands.SaveAll] {
        if (alive) run();
    });
    // These four commands may be left empty, and their keys then do nothing; Undo, Redo and
    // SaveAll are called without that test and must be set.
    for (const auto& command : {std::pair{kAlignPictureKeys, commands.AlignPicture},
                                std::pair{kAlignWholeMapKeys, commands.AlignWholeMap},
                                std::pair{kSnapOnDropKeys, commands.TurnSnapOnDrop},
                                std::pair{kSaveForWebKeys, commands.SaveForWeb}})
        OnKeys(window, QKeySequence(QString::fromLatin1(command.first)), Qt::WindowShortcut,
               [alive, run = command.second] {
                   if (alive && run) run();
               });
    OnKeys(window, QKeySequence(Qt::Key_F5), Qt::WindowShortcut, click(&EditorControls::ReloadPicture));
    // Delete belongs to the picture list only: elsewhere it stays a text key.
    if (controls.PictureList->window() == window)
        OnKeys(controls.PictureList, QKeySequence(Qt::Key_Delete), Qt::WidgetShortcut, click(&EditorControls::DeletePicture));
}
