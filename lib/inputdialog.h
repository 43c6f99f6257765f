#pragma once
// The multi-field input dialog and its one-field prompts. A field's text comes
// back trimmed of blanks, and only when the user confirmed; an empty result
// means cancelled. At most one input dialog is open at a time.

#include <QtGlobal>
#include <functional>
#include <string>
#include <vector>

class QPushButton;

using TextLines = std::vector<std::string>;
using ButtonHandler = std::function<void(QPushButton* sender)>;

// One field per prompt, default text or mask, whichever list is longest (at
// least one); an extra button beside field k for each of the first handlers.
// Entries beyond the end of their list count as empty. The result list is
// cleared and, when confirmed, filled with one text per field.
void InputDialog(const std::string& caption, const TextLines& prompts, const TextLines& defaults,
                 const TextLines& masks, const std::vector<char>& passwordChars,
                 const TextLines& buttonCaptions, const std::vector<ButtonHandler>& buttonHandlers,
                 TextLines& result);
void InputDialog(const std::string& caption, const TextLines& prompts, const TextLines& defaults,
                 const TextLines& masks, const std::vector<char>& passwordChars, TextLines& result);

std::string InputValue(const std::string& caption, const std::string& prompt, const std::string& defaultText);
std::string InputValue(const std::string& caption, const std::string& prompt, const std::string& defaultText,
                       const std::string& mask, char passwordChar);

std::string InputFileName(const std::string& caption, const std::string& prompt);
std::string InputFileName(const std::string& caption, const std::string& prompt, const std::string& defaultText);

// The "Обзор..." handler of InputFileName: the open-file dialog's choice goes
// into the first field of the open input dialog.
void BrowseFileName(QPushButton* sender);
// Sets the first field of the open input dialog (none open: nothing), as a
// browse handler does.
void SetFirstInputField(const std::string& text);

std::string TrimSpaces(const std::string& text);
long long MaxOf(const std::vector<long long>& values);
long long MinOf(const std::vector<long long>& values);
