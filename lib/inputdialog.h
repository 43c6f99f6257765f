#pragma once
// The multi-field input dialog and its one-field prompts.

#include <QtGlobal>
#include <functional>
#include <string>
#include <vector>

class QPushButton;

using TextLines = std::vector<std::string>;
using ButtonHandler = std::function<void(QPushButton* sender)>;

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

std::string TrimSpaces(const std::string& text);
long long MaxOf(const std::vector<long long>& values);
long long MinOf(const std::vector<long long>& values);
