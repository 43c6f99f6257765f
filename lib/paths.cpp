#include "lib/paths.h"

#include "platform/executable.h"
#include "platform/folders.h"
#include "platform/foldernames.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The attribute words a found entry may carry to count as a file.
constexpr std::array<uint32_t, 38> kAcceptedAttributes = {
    0x01,   0x02,   0x03,   0x04,   0x05,   0x06,   0x07,   0x20,   0x21,   0x22,
    0x23,   0x24,   0x25,   0x26,   0x27,   0x80,   0x120,  0x121,  0x122,  0x800,
    0x820,  0x821,  0x822,  0x823,  0x824,  0x825,  0x826,  0x2006, 0x2020, 0x2021,
    0x2022, 0x2023, 0x2024, 0x2025, 0x2026, 0x2820, 0x2821, 0x2822,
};

std::vector<std::string> SharedDataFolders() {
    const char* env = std::getenv("XDG_DATA_DIRS");
    const std::string list = env && *env ? env : "/usr/local/share:/usr/share";
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t colon = std::min(list.find(':', start), list.size());
        std::string folder = list.substr(start, colon - start);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // Named in UTF-8 by the desktop, as any path Linux gives. A relative
        // entry is invalid there: it would depend on the current directory,
        // which the existence test moves.
        if (!folder.empty() && folder[0] == '/') folders.push_back(FolderName1251(folder));
        start = colon + 1;
    }
    return folders;
}

}  // namespace

std::string ExecutablePath() { return RunningExecutablePath(); }

std::string ProgramFolder() { return ExtractFolder(ExecutablePath()); }

PathParts SplitPath(const std::string& path) {
    size_t s = 0;  // position from 1 of the last separator, 0 for none
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i])) s = i + 1;
    size_t d = path.size() + 1;
    for (size_t i = path.size(); i > s; --i)
        if (path[i - 1] == '.') {
            d = i;
            break;
        }
    PathParts parts;
    if (s > 1) parts.Folder = path.substr(0, s - 1);
    parts.Name = path.substr(s, d - 1 - s);
    if (d <= path.size()) parts.Extension = path.substr(d);
    return parts;
}

std::string ExtractFolder(const std::string& path) { return SplitPath(path).Folder; }

std::string ExtractName(const std::string& path) {
    const PathParts parts = SplitPath(path);
    std::string result = parts.Name + "." + parts.Extension;
    while (parts.Extension.empty() && !result.empty() && result.back() == '.') result.pop_back();
    return result;
}

std::string LowerCase1251(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x41 && byte <= 0x5A) || (byte >= 0xC0 && byte <= 0xDF)) c = char(byte + 0x20);
    }
    return text;
}

std::string UpperCase1251(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x61 && byte <= 0x7A) || byte >= 0xE0) c = char(byte - 0x20);
    }
    return text;
}

bool IsAcceptedFileAttribute(uint32_t attributes) {
    return std::find(kAcceptedAttributes.begin(), kAcceptedAttributes.end(), attributes) !=
           kAcceptedAttributes.end();
}

std::string FindFileNoCase(const std::string& path) {
    const std::string folder = ExtractFolder(path) + kPathSeparator;
    if (!SetCurrentFolder(folder)) return {};
    const std::string pattern = LowerCase1251(ExtractName(path));
    // A wildcard would match other names; such a name is never a file here.
    if (pattern.empty() || pattern.find_first_of("*?") != std::string::npos) return {};
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries)) return {};
    for (const FolderEntry& entry : entries) {
        if (IsAcceptedFileAttribute(entry.Attributes) && LowerCase1251(entry.Name) == pattern)
            return folder + entry.Name;
    }
    return {};
}

bool FileExistsNoCase(const std::string& path) { return !FindFileNoCase(path).empty(); }

std::string ResolveRelative(std::string relative, std::string base) {
    if (relative.empty()) return {};
    if (relative.back() == kPathSeparator) relative.pop_back();
    if (!base.empty() && base.back() == kPathSeparator) base.pop_back();
    std::string result = relative;
    while (!relative.empty() && relative[0] == '.') {
        const size_t p = relative.find(kPathSeparator);
        // A component with no separator after it ("..", ".name") cannot be
        // taken off; the path stays as it has been resolved so far.
        if (p == std::string::npos) break;
        if (p == 2) base = ExtractFolder(base);
        relative.erase(0, p + 1);
        result = base + kPathSeparator + relative;
    }
    return result;
}

std::string ResolvePath(const std::string& path) {
    if (path.empty()) return path;
    std::string work = path;
    if (work[0] == kPathSeparator) work = "." + work;
    if (work[0] == '.') return ResolveRelative(work, ProgramFolder());
    if (work.compare(0, 2, std::string(":") + kPathSeparator) == 0) work = "?" + work;
    // Drive letters mean nothing on Linux: any "X:/rest" is looked for under
    // the desktop's shared data folders, in their order.
    if (work.size() < 3 || work[1] != ':' || work[2] != kPathSeparator) return path;
    const std::string rest = work.substr(3, 258);
    for (const std::string& folder : SharedDataFolders()) {
        // The file's real name, since Linux opens nothing by another case.
        const std::string found = FindFileNoCase(folder + kPathSeparator + rest);
        if (!found.empty()) return found;
    }
    return path;
}

void ForceFolders(const std::string& folder) {
    for (size_t i = 0; i < folder.size(); ++i)
        if (folder[i] == kPathSeparator) CreateFolder(folder.substr(0, i));
    CreateFolder(folder);
}

std::string FoldCase1251(std::string text) {
    static const std::array<unsigned char, 256> kSmall = [] {
        std::array<unsigned char, 256> small{};
        for (int byte = 0; byte < 256; ++byte) small[size_t(byte)] = (unsigned char)byte;
        for (int byte = 'A'; byte <= 'Z'; ++byte) small[size_t(byte)] = (unsigned char)(byte + 0x20);
        for (int byte = 0xC0; byte <= 0xDF; ++byte) small[size_t(byte)] = (unsigned char)(byte + 0x20);
        // The capitals outside the two alphabets and their small letters:
        // Ђ Ѓ Љ Њ Ќ Ћ Џ Ў Ј Ґ Ё Є Ї І Ѕ.
        constexpr std::array<std::pair<unsigned char, unsigned char>, 15> kPairs = {{
            {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
            {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
            {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
        }};
        for (const auto& [capital, smallLetter] : kPairs) small[capital] = smallLetter;
        return small;
    }();
    for (char& c : text) c = char(kSmall[static_cast<unsigned char>(c)]);
    return text;
}

NoCaseFolder::NoCaseFolder(std::string folder) : folder_(std::move(folder)) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder_, entries)) return;
    for (const FolderEntry& entry : entries) {
        Names* names = IsAcceptedFileAttribute(entry.Attributes) ? &files_
                       : entry.Attributes == FileAttribute::Directory ? &folders_
                                                                      : nullptr;
        if (!names) continue;
        // The first of several names equal but for case stands for all of
        // them; an exact name is found by its own key below.
        names->emplace(FoldCase1251(entry.Name), entry.Name);
        names->emplace('/' + entry.Name, entry.Name);  // no name holds a '/'
    }
}

std::string NoCaseFolder::Lookup(const Names& names, const std::string& name) const {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    // A name spelled as it is on disk is that entry, whatever signs it holds;
    // only the search under another case would take a '?' or '*' as a
    // wildcard, or a '\' as a separator.
    auto found = names.find('/' + name);
    if (found == names.end() && name.find_first_of("*?\\") == std::string::npos)
        found = names.find(FoldCase1251(name));
    if (found == names.end()) return {};
    return (folder_ == "/" ? std::string() : folder_) + kPathSeparator + found->second;
}

std::string NoCaseFolder::Find(const std::string& name) const { return Lookup(files_, name); }

std::string NoCaseFolder::FindFolder(const std::string& name) const { return Lookup(folders_, name); }
