#pragma once
// A line edit with an edit mask (Qt's input-mask notation) and a password
// character of the caller's choosing. QLineEdit's password mode shows the
// style's one character; a small per-edit style supplies ours instead.
// Like a single-line edit on Windows, it never holds a line break: what is
// pasted, dropped or set keeps only its first line, since a name with a line
// break would become two lines of the list it is stored in.

#include <QLineEdit>
#include <memory>

class QStyle;

class MaskedEdit : public QLineEdit {
public:
    explicit MaskedEdit(QWidget* parent = nullptr);
    ~MaskedEdit() override;

    // The character shown in place of every typed one; a null character
    // shows the text in the clear.
    void SetPasswordChar(QChar passwordChar);

private:
    void CutAtLineBreak();

    std::unique_ptr<QStyle> passwordStyle_;
};
