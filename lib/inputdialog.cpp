/*
 * Builds a modal dialog with a prompt and an entry field per row, optionally with a button beside
 * a field, and hands back the trimmed answers. The longest InputDialog does the work; the shorter
 * one, InputValue and InputFileName only fill in its arguments. While it runs, the dialog, its
 * fields and the outcome are held in file-wide variables, through which the button handlers and
 * SetFirstInputField reach them. For that reason only one such dialog can be open at a time.
 */
#include "lib/inputdialog.h"

#include "lib/messagebox.h"
#include "lib/openfiledialog.h"
#include "lib/textlist.h"
#include "platform/application.h"
#include "platform/boxtext.h"
#include "platform/guarded.h"
#include "platform/maskededit.h"
#include "platform/shownpaths.h"
#include "platform/text1251.h"

#include "platform/dialogwindow.h"
#include "platform/windowframe.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

constexpr int kMinimumWidth = 200;
constexpr int kPromptWrapWidth = 700;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// The one input dialog that may be open, its fields in field order (the
// button handlers reach them here) and whether it was confirmed.
QDialog* g_openDialog = nullptr;
// Not owned: the dialog deletes the fields, so the list must be emptied whenever the dialog goes.
std::vector<MaskedEdit*> g_fields;
uint8_t g_outcome = 2;

constexpr uint8_t kConfirmed = 1;
constexpr uint8_t kNotConfirmed = 2;

// "Отмена" is no cancel button, so Esc must not close the dialog either.

template <class T>
T EntryOrEmpty(const std::vector<T>& list, size_t index) {
    // Lets the caller's lists be shorter than the number of rows: a missing text reads as empty, a
    // missing password character as '\0'.
    return index < list.size() ? list[index] : T{};
}

QString DisplayText(const std::string& text1251) { return ShownLines(ShownText(text1251)); }

// The size of a prompt that wraps at wrapWidth: the width of its longest line
// and the height of all its lines. An empty prompt still takes one line.
QSize WrappedTextSize(const QFont& font, const QString& text, int wrapWidth) {
    const QFontMetrics metrics(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
    // The height of 1 << 20 is only a bound no prompt reaches; the rectangle returned is that of
    // the text itself. A single space stands in for an empty prompt to get the height of one line.
    return metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), flags, text.isEmpty() ? QStringLiteral(" ") : text)
        .size();
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, top, kButtonWidth, kButtonHeight);
    return button;
}

// One non-empty field is enough to confirm. When all are empty the outcome stays kNotConfirmed,
// and the dialog remains open behind the message for another try.
void OkClick() {
    // The raw texts count: a field of blanks is an answer, trimmed later.
    for (const MaskedEdit* field : g_fields)
        if (!field->text().isEmpty()) g_outcome = kConfirmed;
    if (g_outcome == kNotConfirmed)
        PlainMessage("", Text1251("Пожалуйста, введите требуемые данные!"));
    else
        g_openDialog->accept();
}

// Leaves g_outcome at kNotConfirmed, which is what makes the result empty.
void CancelClick() { g_openDialog->reject(); }

// By the outer frame, so the dialog sits mid-screen also under a window manager.
void CentreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    CentreOuterFrame(window, screen ? screen->geometry() : QRect(0, 0, 1024, 768));
}

}  // namespace

// Afterwards result is empty if the dialog was not confirmed, otherwise it has one entry per
// field, in order. Fields left blank give empty entries, so the positions match the prompts.
void InputDialog(const std::string& caption, const TextLines& prompts, const TextLines& defaults,
                 const TextLines& masks, const std::vector<char>& passwordChars,
                 const TextLines& buttonCaptions, const std::vector<ButtonHandler>& buttonHandlers,
                 TextLines& result) {
    // A call made while a dialog is open, say from a button handler, returns at once and leaves
    // result as it was.
    if (g_openDialog) return;

    // The longest list decides: 2 prompts and 3 defaults make 3 rows, the last with an empty
    // prompt. There is at least one row even for empty lists, which the front() and back() calls
    // below rely on. Password characters and buttons add no rows.
    const size_t fieldCount = std::max({size_t(1), prompts.size(), defaults.size(), masks.size()});
    // Handlers beyond the last row are ignored, and a caption without a handler makes no button.
    const size_t buttonCount = std::min(fieldCount, buttonHandlers.size());
    int runningWidth = kMinimumWidth;

    // Whatever happens, no reference to a destroyed dialog stays behind.
    struct ForgetDialog {
        ~ForgetDialog() {
            g_fields.clear();
            g_openDialog = nullptr;
        }
    } forgetDialog;
    // Declared after forgetDialog, so that when an exception unwinds, the dialog is destroyed
    // first and the variables are cleared right after it.
    auto dialog = std::make_unique<DialogWindow>();
    g_openDialog = dialog.get();
    g_fields.clear();
    dialog->setWindowTitle(ToQString(caption.empty() ? Application::Title() : caption));

    std::vector<QWidget*> tabOrder;
    int top = 8;
    for (size_t i = 0; i < fieldCount; ++i) {
        auto* label = new QLabel(dialog.get());
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setText(DisplayText(EntryOrEmpty(prompts, i)));
        const QSize labelSize = WrappedTextSize(label->font(), label->text(), kPromptWrapWidth);
        label->setGeometry(8, top, labelSize.width(), labelSize.height());
        runningWidth = std::max(runningWidth, labelSize.width());

        auto* edit = new MaskedEdit(dialog.get());
        // The mask comes before the default text, so that it applies to it.
        const char passwordChar = EntryOrEmpty(passwordChars, i);
        if (passwordChar != '\0') edit->SetPasswordChar(ToQString(std::string(1, passwordChar)).at(0));
        edit->setInputMask(ToQString(EntryOrEmpty(masks, i)));
        edit->setText(ToQString(EntryOrEmpty(defaults, i)));
        // The width stays 0 for now, since it depends on the widest prompt of all the rows.
        edit->setGeometry(8, label->y() + label->height() + 8, 0, edit->sizeHint().height());
        // An ampersand in a prompt marks the key that jumps to its field.
        label->setBuddy(edit);
        g_fields.push_back(edit);
        tabOrder.push_back(edit);
        top = edit->y() + edit->height() + 8;
    }
    // Every field gets the width of the widest prompt, but at least 200. This must precede the
    // buttons, which are placed by the fields' right edges.
    for (MaskedEdit* edit : g_fields) edit->resize(runningWidth, edit->height());

    for (size_t k = 0; k < buttonCount; ++k) {
        const MaskedEdit* edit = g_fields[k];
        QPushButton* button = MakeButton(dialog.get(), ToQString(EntryOrEmpty(buttonCaptions, k)),
                                         edit->x() + edit->width() + 8, edit->y() - 4);
        // A copy, because the lambda must hold its own handler. An empty handler leaves a button
        // that does nothing.
        const ButtonHandler handler = buttonHandlers[k];
        QObject::connect(button, &QPushButton::clicked, button, [button, handler] {
            RunGuarded([&] {
                if (handler) handler(button);
            });
        });
        // Widens the dialog so that 8 pixels remain to the right of the button. With fields 200
        // wide the button spans 216 to 291, runningWidth becomes 283 and the client width 299.
        runningWidth = std::max(runningWidth, button->x() + button->width() - 8);
        tabOrder.push_back(button);
    }

    const int clientWidth = runningWidth + 16;
    const MaskedEdit* lastEdit = g_fields.back();
    const int buttonTop = lastEdit->y() + lastEdit->height() + 8;
    // The pair stands around the middle with 8 pixels between: at a client width of 299, OK starts
    // at 70 and ends at 145, and the other starts at 153.
    QPushButton* ok = MakeButton(dialog.get(), QStringLiteral("OK"), clientWidth / 2 - kButtonWidth - 4, buttonTop);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, ok, [] { RunGuarded(OkClick); });
    QPushButton* cancel = MakeButton(dialog.get(), QStringLiteral("Отмена"), clientWidth / 2 + 4, buttonTop);
    QObject::connect(cancel, &QPushButton::clicked, cancel, [] { RunGuarded(CancelClick); });
    tabOrder.push_back(ok);
    tabOrder.push_back(cancel);
    // Tab visits all the fields first, then the buttons beside them, then OK and the last button.
    for (size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    dialog->setFixedSize(clientWidth, ok->y() + ok->height() + 8);
    CentreOnScreen(dialog.get());

    // Reset before each run, as the variable still holds the previous dialog's outcome. It alone
    // decides below, not the value exec() returns, so closing the window in another way counts as
    // not confirmed.
    g_outcome = kNotConfirmed;
    // Typing replaces the default text, as when tabbing into a field.
    g_fields.front()->selectAll();
    g_fields.front()->setFocus();
    dialog->exec();

    result.clear();
    // Two confirmed fields holding "  ab " and "" give {"ab", ""}.
    if (g_outcome == kConfirmed)
        for (const MaskedEdit* field : g_fields) result.push_back(TrimSpaces(FromQString(field->text())));
    g_fields.clear();
    dialog.reset();
}

void InputDialog(const std::string& caption, const TextLines& prompts, const TextLines& defaults,
                 const TextLines& masks, const std::vector<char>& passwordChars, TextLines& result) {
    InputDialog(caption, prompts, defaults, masks, passwordChars, {}, {}, result);
}

std::string InputValue(const std::string& caption, const std::string& prompt, const std::string& defaultText) {
    // An empty mask and '\0' mean free, visible text.
    return InputValue(caption, prompt, defaultText, "", '\0');
}

std::string InputValue(const std::string& caption, const std::string& prompt, const std::string& defaultText,
                       const std::string& mask, char passwordChar) {
    TextLines result;
    InputDialog(caption, {prompt}, {defaultText}, {mask}, {passwordChar}, result);
    return GetTextLine(result, 0);
}

std::string InputFileName(const std::string& caption, const std::string& prompt) {
    return InputFileName(caption, prompt, "");
}

std::string InputFileName(const std::string& caption, const std::string& prompt, const std::string& defaultText) {
    const std::string shownCaption = caption.empty() ? Application::Title() + Text1251(": Выбор файла") : caption;
    const std::string shownPrompt = prompt.empty() ? Text1251("Введите полное имя файла:") : prompt;
    TextLines result;
    // One prompt and one handler make a single row with the browse button beside it.
    InputDialog(shownCaption, {shownPrompt}, {defaultText}, {}, {}, {Text1251("Обзор...")}, {BrowseFileName},
                result);
    return GetTextLine(result, 0);
}

void BrowseFileName(QPushButton* sender) {
    const QString file = ChooseFileToOpen(sender ? sender->window() : nullptr);
    // Always the first field, whichever row the button stands on.
    if (!file.isEmpty() && !g_fields.empty()) g_fields.front()->setText(file);
}

// Lets a button handler fill in the first field, with text in the program's 1251 encoding. Does
// nothing when no dialog is open.
void SetFirstInputField(const std::string& text) {
    if (!g_fields.empty()) g_fields.front()->setText(ToQString(text));
}

// Removes spaces only; tabs and other blanks stay. For "  ab " first is 2 and the last non-space
// is 3, so 2 characters are kept.
std::string TrimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

long long MaxOf(const std::vector<long long>& values) {
    // The list must not be empty: at(0) throws std::out_of_range then.
    long long best = values.at(0);
    for (size_t i = 1; i < values.size(); ++i) best = std::max(best, values[i]);
    return best;
}

// Needs at least one value, and throws like MaxOf without one.
long long MinOf(const std::vector<long long>& values) {
    long long best = values.at(0);
    for (size_t i = 1; i < values.size(); ++i) best = std::min(best, values[i]);
    return best;
}
