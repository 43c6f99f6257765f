// PLACEHOLDER until the input dialog lands: QInputDialog.
#include "lib/inputdialog.h"

#include "platform/application.h"
#include "platform/text1251.h"

#include <QInputDialog>

void InputDialog(const std::string& caption, const TextLines& prompts, const TextLines& defaults,
                 const TextLines&, const std::vector<char>&, const TextLines&, const std::vector<ButtonHandler>&,
                 TextLines& result) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        nullptr, ToQString(caption.empty() ? Application::Title() : caption),
        ToQString(prompts.empty() ? "" : prompts[0]), QLineEdit::Normal,
        ToQString(defaults.empty() ? "" : defaults[0]), &ok);
    result.clear();
    if (ok) result.push_back(TrimSpaces(FromQString(text)));
}

void InputDialog(const std::string& caption, const TextLines& prompts, const TextLines& defaults,
                 const TextLines& masks, const std::vector<char>& passwordChars, TextLines& result) {
    InputDialog(caption, prompts, defaults, masks, passwordChars, {}, {}, result);
}

std::string InputValue(const std::string& caption, const std::string& prompt, const std::string& defaultText) {
    return InputValue(caption, prompt, defaultText, "", '\0');
}

std::string InputValue(const std::string& caption, const std::string& prompt, const std::string& defaultText,
                       const std::string& mask, char passwordChar) {
    TextLines result;
    InputDialog(caption, {prompt}, {defaultText}, {mask}, {passwordChar}, result);
    return result.empty() ? std::string() : result[0];
}

std::string InputFileName(const std::string& caption, const std::string& prompt) {
    return InputFileName(caption, prompt, "");
}

std::string InputFileName(const std::string& caption, const std::string& prompt, const std::string& defaultText) {
    return InputValue(caption, prompt, defaultText);
}

std::string TrimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

long long MaxOf(const std::vector<long long>& values) {
    long long best = values.at(0);
    for (long long v : values) best = std::max(best, v);
    return best;
}

long long MinOf(const std::vector<long long>& values) {
    long long best = values.at(0);
    for (long long v : values) best = std::min(best, v);
    return best;
}
