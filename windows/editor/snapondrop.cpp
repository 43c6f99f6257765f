/*
 * Aligns a picture as soon as it is dropped and lets Esc undo that alignment while it is still the
 * last thing done. Dropped records the result in last_ and enables the Esc shortcuts; Fresh
 * compares that record with the map, the undo history and the selection; Forget clears it. Install
 * must run first, since without an editor window Dropped aligns nothing.
 */
#include "windows/editor/snapondrop.h"

#include "windows/editor/aligncommands.h"
#include "windows/editor/draghint.h"
#include "windows/editor/editorcontrols.h"
#include "windows/editor/editorundo.h"
#include "windows/editor/shownmap.h"
#include "windows/common/listselection.h"
#include "platform/guarded.h"
#include "platform/text1251.h"

#include <QCursor>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {

// Long enough to read two lines, short enough not to linger over the map.
constexpr int kNoteMilliseconds = 3000;
// A name of megabytes must not make the note wider than the screen.
constexpr int kNoteNameWidth = 400;

// Disabled until a snap exists, so at other times Esc is left to whatever else in the window
// handles it.
QShortcut* EscIn(QWidget* window) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setEnabled(false);
    return shortcut;
}

}  // namespace

SnapOnDrop::SnapOnDrop(ShownMap& map, EditorUndo& undo, AlignCommands& align, const EditorControls& controls,
                       std::function<void()> takeBack)
    : map_(map), undo_(undo), align_(align), controls_(controls), takeBack_(std::move(takeBack)) {}

void SnapOnDrop::Install(QWidget* editor, QWidget* view) {
    editor_ = editor;
    escInEditor_ = EscIn(editor);
    escInView_ = EscIn(view);
    for (QShortcut* esc : {escInEditor_, escInView_})
        QObject::connect(esc, &QShortcut::activated, editor, [this] { RunGuarded([this] { TakeBack(); }); });
    noteTimer_ = new QTimer(editor);
    noteTimer_->setSingleShot(true);
    QObject::connect(noteTimer_, &QTimer::timeout, noteTimer_, [this] {
        if (note_) note_->hide();
    });
    // Another picture chosen, or any button: the snap is no longer the last thing done.
    QObject::connect(controls_.PictureList, &QListWidget::currentRowChanged, editor, [this](int row) {
        // A signal for the snapped row itself keeps the snap; with none remembered last_.Row is
        // -1.
        if (row != last_.Row) Forget();
    });
    // findChildren sees only the buttons that exist now; one made later would not end the snap.
    for (QPushButton* button : editor->findChildren<QPushButton*>())
        QObject::connect(button, &QPushButton::clicked, editor, [this] { Forget(); });
}

SnapOnDrop::~SnapOnDrop() = default;

void SnapOnDrop::SetOn(bool on) {
    on_ = on;
    if (!on) Forget();
}

void SnapOnDrop::Dropped(int row) {
    // Comes before the checks, so even a drop that is not aligned ends the previous snap.
    Forget();
    if (!on_ || !editor_ || !map_.TileOf(row)) return;
    const AlignedPiece placed = align_.AlignQuietly(row);
    const QString name = NoteName(row);
    if (placed.Moved) {
        // Position and change count are read after the alignment, because Fresh must match the
        // state the snap left behind.
        const QPoint at = map_.Model().Position(size_t(row));
        last_ = {true, row, at, undo_.Changes()};
        escInEditor_->setEnabled(true);
        escInView_->setEnabled(true);
        Note(QStringLiteral("«%1» подогнана к соседям\nx = %2, y = %3   (Esc — вернуть, где отпущена)")
                 .arg(name)
                 .arg(at.x())
                 .arg(at.y()));
        return;
    }
    if (placed.Reason == AlignReason::Aligned) {
        Note(QStringLiteral("«%1» уже совпадает с соседями").arg(name));
        return;
    }
    // It stays where it was let go, and the person sees why.
    QString why = QString::fromStdString(DescribeReason(placed.Reason));
    if (placed.Reason == AlignReason::NeighbourUnreadable && !placed.Detail.empty())
        why += QStringLiteral(" (%1)").arg(ToQString(placed.Detail));
    // Both arguments go in at one pass, so a "%2" inside the name stays as it is.
    Note(QStringLiteral("«%1» осталась, где отпущена:\n%2").arg(name, why));
}

QString SnapOnDrop::NoteName(int row) const {
    return QFontMetrics(editor_->font())
        .elidedText(ToQString(map_.Model().PictureName(size_t(row))), Qt::ElideMiddle, kNoteNameWidth);
}

bool SnapOnDrop::Fresh() const {
    // TileOf is asked before Position, so a row that no longer exists is never looked up in the
    // model.
    return last_.Active && undo_.Changes() == last_.Changes && map_.TileOf(last_.Row) &&
           map_.Model().Position(size_t(last_.Row)) == last_.At && SelectedIndex(controls_.PictureList) == last_.Row;
}

bool SnapOnDrop::TakeBack() {
    if (!Fresh()) {
        Forget();
        return false;
    }
    // Kept aside because Forget resets last_ to row -1. Forget also hides the note, so it has to
    // precede the new one.
    const int row = last_.Row;
    Forget();
    takeBack_();
    const QPoint at = map_.Model().Position(size_t(row));
    Note(QStringLiteral("«%1» возвращена, где отпущена: x = %2, y = %3").arg(NoteName(row)).arg(at.x()).arg(at.y()));
    return true;
}

void SnapOnDrop::Forget() {
    // Cleared even before Install, when the shortcuts and the timer are still null.
    last_ = {};
    if (!editor_) return;
    escInEditor_->setEnabled(false);
    escInView_->setEnabled(false);
    noteTimer_->stop();
    if (note_) note_->hide();
}

void SnapOnDrop::Note(const QString& text) {
    if (!note_) {
        note_ = new DragHint(editor_);
        note_->setObjectName(QStringLiteral("SnapNote"));
    }
    note_->ShowAt(text, QCursor::pos());
    // Starting a running timer restarts it, so a note that replaces another gets its full three
    // seconds.
    noteTimer_->start(kNoteMilliseconds);
}
