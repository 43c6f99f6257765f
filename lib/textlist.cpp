#include "lib/textlist.h"

#include "lib/paths.h"
#include "platform/lockedfile.h"

#include <cstring>
#include <memory>

namespace {

// Whether the bytes a piece leaves out hold any text: zero bytes alone (a
// file padded with them) lose nothing.
bool DropsText(const char* dropped, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (dropped[i] != 0) return true;
    return false;
}

}  // namespace

TextList SplitLines(const std::string& text) {
    TextList lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text, start, i - start);
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text, start, text.size() - start);
    return lines;
}

bool LoadTextList(TextList& list, const std::string& path, TextListRead& how) {
    // Windows finds a file whatever the case of its name; so do we.
    const std::string actual = FindFileNoCase(path);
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
    for (;;) {
        const long got = file.Read(buffer.get(), TextListStore::kPieceSize);
        if (got < 0 && how == TextListRead::Whole) how = TextListRead::ReadFailed;
        if (got <= 0) break;
        // A piece contributes its bytes up to its first zero byte.
        const void* zero = std::memchr(buffer.get(), 0, size_t(got));
        const size_t used = zero ? size_t(static_cast<const char*>(zero) - buffer.get()) : size_t(got);
        if (how == TextListRead::Whole && DropsText(buffer.get() + used, size_t(got) - used))
            how = TextListRead::StoppedAtZero;
        text.append(buffer.get(), used);
    }
    list = SplitLines(text);
    return true;
}

bool LoadTextList(TextList& list, const std::string& path) {
    TextListRead how;
    return LoadTextList(list, path, how);
}

bool SaveTextList(const TextList& list, const std::string& path) {
    size_t total = 0;
    for (const std::string& line : list) total += line.size() + 2;
    std::string text;
    text.reserve(total);
    for (const std::string& line : list) {
        text += line;
        text += "\r\n";
    }

    // Replace the file whose name matches whatever its case, as Windows would.
    const std::string existing = FindFileNoCase(path);
    const std::string target = existing.empty() ? path : existing;
    AtomicFileWriter file;
    if (!file.Begin(target, TextListStore::kAttempts)) return false;
    for (size_t offset = 0; offset < text.size(); offset += TextListStore::kPieceSize)
        file.Write(text.data() + offset, std::min(TextListStore::kPieceSize, text.size() - offset));
    return file.Commit();
}

void DeleteTextLine(TextList& list, long long index) {
    if (index >= 0 && index < (long long)list.size()) list.erase(list.begin() + index);
}

std::string GetTextLine(const TextList& list, long long index) {
    if (index >= 0 && index < (long long)list.size()) return list[size_t(index)];
    return {};
}
