/*
 * Reads and writes text files as lists of lines and reports through `how` why something went
 * wrong. A load reads the file piece by piece, feeding the raw bytes to a stamp and the text to
 * SplitLines. A save keeps a fixed order on one AtomicFileWriter: BeginSave, then, where the old
 * content matters, ReadOld, then FinishSave, which writes and commits. Reading the old content
 * between these two steps ties the check or the edit to the very file being replaced.
 */
#include "lib/textlist.h"

#include "lib/paths.h"
#include "platform/folders.h"
#include "platform/lockedfile.h"

#include <cstring>
#include <memory>

namespace {

// FNV-1a, 64 bits, fed piece by piece.
void Mix(uint64_t& hash, const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ull;
    }
}
constexpr uint64_t kHashStart = 14695981039346656037ull;

TextFileStamp StampOf(const std::string& bytes) {
    // An empty file that exists still differs from a missing one: Exists is true and Hash is the
    // start value, while a default stamp has false and 0.
    TextFileStamp stamp{true, bytes.size(), kHashStart};
    Mix(stamp.Hash, bytes.data(), bytes.size());
    return stamp;
}

// Whether the bytes a piece leaves out hold any text: zero bytes alone (a
// file padded with them) lose nothing.
bool DropsText(const char* dropped, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (dropped[i] != 0) return true;
    return false;
}

// Appends what one piece of the file contributes: its bytes up to its first
// zero byte. Notes in how when that leaves text out.
void TakePiece(const char* piece, size_t size, std::string& text, TextListRead& how) {
    const void* zero = std::memchr(piece, 0, size);
    const size_t used = zero ? size_t(static_cast<const char*>(zero) - piece) : size;
    // Only the first problem is noted, so a later one doesn't hide it. The cut ends this piece
    // alone: the caller goes on with the next piece, whose text is appended straight after.
    if (how == TextListRead::Whole && DropsText(piece + used, size - used)) how = TextListRead::StoppedAtZero;
    text.append(piece, used);
}

TextListWrite WriteReason(AtomicFileWriter::Refusal why) {
    using Refusal = AtomicFileWriter::Refusal;
    switch (why) {
    case Refusal::Held: return TextListWrite::Held;
    case Refusal::ReadOnlyFile: return TextListWrite::ReadOnlyFile;
    case Refusal::ReadOnlyFolder: return TextListWrite::ReadOnlyFolder;
    case Refusal::FolderMissing: return TextListWrite::FolderMissing;
    case Refusal::NotAFile: return TextListWrite::NotAFile;
    case Refusal::BadName: return TextListWrite::BadName;
    case Refusal::DiskFull: return TextListWrite::DiskFull;
    case Refusal::None:
    case Refusal::Failed: break;
    }
    return TextListWrite::Failed;
}

std::string TextOf(const TextList& list) {
    size_t total = 0;
    // Two more for the CR LF that follows each line.
    for (const std::string& line : list) total += line.size() + 2;
    std::string text;
    text.reserve(total);
    for (const std::string& line : list) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Begins the replacement of the file the path names (whatever the case of
// its name, as Windows would), with the store's retries.
bool BeginSave(AtomicFileWriter& file, const std::string& path, TextListWrite& how) {
    // Writing to the name found on disk keeps a save from making a second file that differs only
    // in case. With no such file, the path as given names the new one.
    const std::string existing = TextFileOnDisk(path);
    if (file.Begin(existing.empty() ? path : existing, TextListStore::kAttempts)) return true;
    how = WriteReason(file.LastRefusal());
    return false;
}

bool FinishSave(AtomicFileWriter& file, const std::string& text, TextListWrite& how) {
    // An empty text writes no piece but is still committed, which leaves an empty file. Success is
    // judged by Commit alone.
    for (size_t offset = 0; offset < text.size(); offset += TextListStore::kPieceSize)
        file.Write(text.data() + offset, std::min(TextListStore::kPieceSize, text.size() - offset));
    if (!file.Commit()) {
        how = WriteReason(file.LastRefusal());
        return false;
    }
    how = TextListWrite::Written;
    return true;
}

}  // namespace

std::string TextFileOnDisk(const std::string& path) {
    if (path.empty()) return {};
    if (IsAcceptedFileAttribute(AttributesOf(path, ExtractName(path)))) return path;
    return FindFileNoCase(path);
}

TextList SplitLines(const std::string& text) {
    TextList lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text, start, i - start);
            // CR LF counts as one line end, so "a\r\n\nb" gives a, an empty line and b.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // A last line without a line end is kept as well; after "a\r\n" start equals the size and
    // nothing is added.
    if (start < text.size()) lines.emplace_back(text, start, text.size() - start);
    return lines;
}

bool LoadTextList(TextList& list, const std::string& path, TextListRead& how, TextFileStamp& stamp) {
    stamp = TextFileStamp{};
    // Windows finds a file whatever the case of its name; so do we.
    const std::string actual = TextFileOnDisk(path);
    if (actual.empty()) {
        list.clear();
        how = TextListRead::Missing;
        return false;
    }
    SharedFileReader file;
    // Only a lock held by another copy passes; no retry changes the rest.
    for (int attempt = 1; !file.TryOpen(actual); ++attempt) {
        switch (file.LastRefusal()) {
        case SharedFileReader::Refusal::Held:
            // The continue goes to the for loop and counts the attempt. With 300 attempts there
            // are at most 299 pauses; the 300th refusal gives Held.
            if (attempt < TextListStore::kAttempts) {
                PauseBeforeRetry();
                continue;
            }
            how = TextListRead::Held;
            return false;
        case SharedFileReader::Refusal::Missing:
            list.clear();
            how = TextListRead::Missing;
            return false;
        case SharedFileReader::Refusal::NoPermission: how = TextListRead::NoPermission; return false;
        default: how = TextListRead::NotOpenable; return false;
        }
    }
    const auto buffer = std::make_unique<char[]>(TextListStore::kPieceSize);
    std::string text;
    how = TextListRead::Whole;
    stamp = TextFileStamp{true, 0, kHashStart};
    for (;;) {
        const long got = file.Read(buffer.get(), TextListStore::kPieceSize);
        // A read error after a zero byte keeps StoppedAtZero; either value tells the caller that
        // the list is not the whole file.
        if (got < 0 && how == TextListRead::Whole) how = TextListRead::ReadFailed;
        if (got <= 0) break;
        // The stamp covers all bytes read, also those TakePiece leaves out. It describes the file,
        // not the list: a file with lone LF ends has another stamp than StampOfLines gives for its
        // lines.
        stamp.Size += uint64_t(got);
        Mix(stamp.Hash, buffer.get(), size_t(got));
        TakePiece(buffer.get(), size_t(got), text, how);
    }
    list = SplitLines(text);
    return true;
}

TextFileStamp StampOfLines(const TextList& list) { return StampOf(TextOf(list)); }

bool LoadTextList(TextList& list, const std::string& path, TextListRead& how) {
    TextFileStamp stamp;
    return LoadTextList(list, path, how, stamp);
}

bool LoadTextList(TextList& list, const std::string& path) {
    TextListRead how;
    return LoadTextList(list, path, how);
}

bool SaveTextList(const TextList& list, const std::string& path, TextListWrite& how) {
    const std::string text = TextOf(list);
    AtomicFileWriter file;
    // FinishSave needs a writer that has begun, so it runs only when BeginSave succeeds; the one
    // that fails sets how.
    return BeginSave(file, path, how) && FinishSave(file, text, how);
}

bool SaveTextList(const TextList& list, const std::string& path) {
    TextListWrite how;
    return SaveTextList(list, path, how);
}

bool SaveTextListIfUnchanged(const TextList& list, const std::string& path, TextFileStamp& stamp,
                             TextListWrite& how) {
    const std::string text = TextOf(list);
    AtomicFileWriter file;
    if (!BeginSave(file, path, how)) return false;
    std::string old;
    if (!file.ReadOld(old)) {
        how = TextListWrite::NotWhole;
        return false;
    }
    // A missing file counts as the default stamp, so a caller who found no file can create one,
    // but gets Changed if another copy has made it since.
    const TextFileStamp now = file.HasOld() ? StampOf(old) : TextFileStamp{};
    if (now != stamp) {
        stamp = now;  // so that a second call writes over exactly this
        how = TextListWrite::Changed;
        return false;
    }
    // On failure stamp still equals what the file held, so the caller can try again with it.
    if (!FinishSave(file, text, how)) return false;
    stamp = StampOf(text);
    return true;
}

bool ChangeTextFile(const std::string& path, const std::function<void(TextList& lines, bool exists)>& change,
                    TextListWrite& how) {
    AtomicFileWriter file;
    if (!BeginSave(file, path, how)) return false;
    std::string old;
    TextListRead read = TextListRead::Whole;
    if (!file.ReadOld(old)) read = TextListRead::ReadFailed;
    std::string text;
    // Cuts the old bytes by the store's piece size and applies the same zero byte rule as a load.
    // Zero padding is dropped, while text after a zero byte within a piece makes the result
    // NotWhole.
    for (size_t offset = 0; offset < old.size(); offset += TextListStore::kPieceSize)
        TakePiece(old.data() + offset, std::min(TextListStore::kPieceSize, old.size() - offset), text, read);
    // Must come before change is called: editing a partial list and writing it back would lose the
    // rest of the file.
    if (read != TextListRead::Whole) {
        how = TextListWrite::NotWhole;
        return false;
    }
    TextList lines = SplitLines(text);
    change(lines, file.HasOld());
    // The lines are joined anew, so every line end becomes CR LF, even in lines that change left
    // alone.
    return FinishSave(file, TextOf(lines), how);
}

void DeleteTextLine(TextList& list, long long index) {
    // The index is signed so that a negative one, like one past the end, does nothing.
    if (index >= 0 && index < (long long)list.size()) list.erase(list.begin() + index);
}

// An index out of range gives the same empty text as an empty line; callers who must tell them
// apart have to check the size.
std::string GetTextLine(const TextList& list, long long index) {
    if (index >= 0 && index < (long long)list.size()) return list[size_t(index)];
    return {};
}
