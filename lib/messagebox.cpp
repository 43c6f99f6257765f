// PLACEHOLDER until the message box lands: plain Qt boxes.
#include "lib/messagebox.h"

#include "platform/application.h"
#include "platform/text1251.h"

#include <QMessageBox>

namespace {
QString CaptionOrTitle(const std::string& caption) {
    return ToQString(caption.empty() ? Application::Title() : caption);
}
}  // namespace

uint8_t ShowMessageBox(const std::string& caption, const std::string& text, const std::string&,
                       const std::string&, const std::string&, uint8_t) {
    QMessageBox::information(nullptr, CaptionOrTitle(caption), ToQString(text));
    return 1;
}

uint8_t MessageOk(const std::string& caption, const std::string& text) {
    return ShowMessageBox(caption, text, "OK", "", "", 2);
}

uint8_t AskYesNo(const std::string& caption, const std::string& text) {
    return QMessageBox::question(nullptr, CaptionOrTitle(caption), ToQString(text)) == QMessageBox::Yes ? 1 : 2;
}

void PlainMessage(const std::string& caption, const std::string& text) {
    QMessageBox::information(nullptr, CaptionOrTitle(caption), ToQString(text));
}
