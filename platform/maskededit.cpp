#include "platform/maskededit.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <algorithm>

namespace {

// The application's own look, except for the password character.
class PasswordCharStyle : public QProxyStyle {
public:
    explicit PasswordCharStyle(QChar passwordChar)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), passwordChar_(passwordChar) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return passwordChar_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar passwordChar_;
};

}  // namespace

MaskedEdit::MaskedEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &MaskedEdit::CutAtLineBreak);
}

void MaskedEdit::CutAtLineBreak() {
    const QString current = text();
    const auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    const auto firstBreak = std::find_if(current.begin(), current.end(), isBreak);
    if (firstBreak == current.end()) return;
    // The inserted text ends at the cursor: drop its lines after the first,
    // keep what stood after it.
    const int cut = int(firstBreak - current.begin());
    const int resume = std::max(cursorPosition(), cut);
    QString kept = current.left(cut) + current.mid(resume);
    kept.erase(std::remove_if(kept.begin(), kept.end(), isBreak), kept.end());
    setText(kept);
    setCursorPosition(cut);
}

MaskedEdit::~MaskedEdit() {
    // Hand the edit back to the application's style before ours goes.
    if (passwordStyle_) setStyle(nullptr);
}

void MaskedEdit::SetPasswordChar(QChar passwordChar) {
    if (passwordChar.isNull()) {
        setEchoMode(Normal);
        if (passwordStyle_) {
            setStyle(nullptr);
            passwordStyle_.reset();
        }
        return;
    }
    // The edit reads the character from its style when the style changes.
    auto style = std::make_unique<PasswordCharStyle>(passwordChar);
    setStyle(style.get());
    passwordStyle_ = std::move(style);
    setEchoMode(Password);
}
