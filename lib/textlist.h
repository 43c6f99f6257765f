#pragma once
// The text-list store: every catalogue and map file is read and written whole
// through it, as 1251 lines, with retries while another copy of the program
// holds the file.

#include <string>
#include <vector>

using TextList = std::vector<std::string>;

// Replaces the list by the lines of the file. A missing file empties the list
// and gives false; a file that stays locked gives false and keeps the list.
bool LoadTextList(TextList& list, const std::string& path);

// Replaces the file by the lines, each ending in CR LF. The old file stays
// untouched unless the whole new text was written.
bool SaveTextList(const TextList& list, const std::string& path);

void DeleteTextLine(TextList& list, long long index);
std::string GetTextLine(const TextList& list, long long index);

// Splits a file's text into lines: CR LF, lone CR and lone LF each end a line;
// a line end at the very end adds no empty line.
TextList SplitLines(const std::string& text);

namespace TextListStore {
constexpr int kAttempts = 300;
constexpr size_t kPieceSize = 61440;
}  // namespace TextListStore
