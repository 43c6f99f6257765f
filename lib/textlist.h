#pragma once
// The text-list store: every catalogue and map file is read and written whole
// through it, as 1251 lines, with retries while another copy of the program
// holds the file.

#include <cstdint>
#include <functional>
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

// Why a save did not write the file; the file is then as it was.
enum class TextListWrite {
    Written,
    Held,            // another program held it through every retry
    ReadOnlyFile,    // the file is read-only, or the user may not write it
    ReadOnlyFolder,  // its folder lets no file be made or renamed
    FolderMissing,   // its folder is not there (removed or renamed)
    NotAFile,        // a folder, a FIFO or a device stands in its place
    BadName,         // the name cannot name a file
    DiskFull,        // no room for the new text
    Failed,          // any other error of the system
    Changed,         // the file is no longer what it was when read (SaveTextListIfUnchanged)
    NotWhole,        // the file as it is now cannot be read whole (ChangeTextFile)
};

// What a file held when it was last read or written by us: enough to tell
// whether anyone has changed it since.
struct TextFileStamp {
    bool Exists = false;
    uint64_t Size = 0;
    uint64_t Hash = 0;
    bool operator==(const TextFileStamp&) const = default;
};
// The stamp of a file that holds exactly these lines, as saving writes them.
TextFileStamp StampOfLines(const TextList& list);

// Replaces the list by the lines of the file. A missing file empties the list
// and gives false; a file that cannot be opened (held by another program
// through every retry, forbidden, no plain file) gives false and keeps the
// list. A zero byte or a read error does not stop the load: what was read
// is taken and the result is true, and `how` tells that it is not all.
bool LoadTextList(TextList& list, const std::string& path, TextListRead& how);
bool LoadTextList(TextList& list, const std::string& path);
// The same, also giving the stamp of the bytes that were read.
bool LoadTextList(TextList& list, const std::string& path, TextListRead& how, TextFileStamp& stamp);

// Replaces the file by the lines, each ending in CR LF. The old file stays
// untouched unless the whole new text was written.
bool SaveTextList(const TextList& list, const std::string& path);
bool SaveTextList(const TextList& list, const std::string& path, TextListWrite& how);

// A save that first checks, under the file's lock, that the file still holds
// what stamp says; otherwise nothing is written, `how` is Changed and stamp
// becomes that of the file as it is now, so that a second call writes over
// exactly that. On success stamp becomes that of the text written.
bool SaveTextListIfUnchanged(const TextList& list, const std::string& path, TextFileStamp& stamp,
                             TextListWrite& how);

// Reads the file as it is now under its lock, lets change edit its lines
// (exists is false when there is no file yet, the lines then empty) and
// writes the result, all while no other copy can write the file in between.
// A file that cannot be read whole now is not written (NotWhole).
bool ChangeTextFile(const std::string& path, const std::function<void(TextList& lines, bool exists)>& change,
                    TextListWrite& how);

// The file a text-list path names on disk: the name as written when it names
// a file (so '?' and '*' are plain letters of a name), otherwise the file
// whose name differs only in case; empty when there is neither.
std::string TextFileOnDisk(const std::string& path);

void DeleteTextLine(TextList& list, long long index);
std::string GetTextLine(const TextList& list, long long index);

// Splits a file's text into lines: CR LF, lone CR and lone LF each end a line;
// a line end at the very end adds no empty line.
TextList SplitLines(const std::string& text);

namespace TextListStore {
constexpr int kAttempts = 300;
constexpr size_t kPieceSize = 61440;
}  // namespace TextListStore
