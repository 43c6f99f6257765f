#pragma once
// The text-list store: every catalogue and map file is read and written whole
// through it, as 1251 lines, with retries while another copy of the program
// holds the file.

#include <string>
#include <vector>

using TextList = std::vector<std::string>;

// What a load found. A caller that writes the list back must know when the
// list is not the whole file: the save would throw the rest away.
enum class TextListRead {
    Whole,         // the list holds every line of the file
    StoppedAtZero, // a piece held a zero byte with text after it; that text is not in the list
    ReadFailed,    // reading broke off with an error; the rest is not in the list
    Missing,       // no such file: the list is empty
    Held,          // another program held it through every retry: the list is unchanged
    NoPermission,  // the user may not read it: the list is unchanged
    NotOpenable,   // no plain file, or it could not be opened: the list is unchanged
};

// True for the loads that replaced the list by what was read.
constexpr bool WasRead(TextListRead how) {
    return how == TextListRead::Whole || how == TextListRead::StoppedAtZero || how == TextListRead::ReadFailed;
}

// Replaces the list by the lines of the file. A missing file empties the list
// and gives false; a file that cannot be opened (held by another program
// through every retry, forbidden, no plain file) gives false and keeps the
// list. A zero byte or a read error does not stop the load: what was read
// is taken and the result is true, and `how` tells that it is not all.
bool LoadTextList(TextList& list, const std::string& path, TextListRead& how);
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
