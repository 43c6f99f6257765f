#pragma once
// File names, paths and the existence test. Paths are 1251 strings; on Linux
// the separator is '/', and folder strings never end with it.

#include <cstdint>
#include <string>
#include <unordered_map>

constexpr char kPathSeparator = '/';

struct PathParts {
    std::string Folder;
    std::string Name;
    std::string Extension;  // without its dot
};

std::string ExecutablePath();
std::string ProgramFolder();

PathParts SplitPath(const std::string& path);  // accepts '/' and '\'
std::string ExtractFolder(const std::string& path);
std::string ExtractName(const std::string& path);

std::string LowerCase1251(std::string text);
std::string UpperCase1251(std::string text);

// True when the path names an ordinary file, whatever the case of its Latin and
// Cyrillic letters. Makes the file's folder the current directory.
bool FileExistsNoCase(const std::string& path);
// The same test, giving the file's real path (empty when there is none).
std::string FindFileNoCase(const std::string& path);

// Whether a directory entry's attribute word counts as a file.
bool IsAcceptedFileAttribute(uint32_t attributes);

// Relative paths ('.' or '/' first) against the program folder; any-drive
// paths ("?:/rest") against the desktop's shared data folders.
std::string ResolvePath(const std::string& path);
std::string ResolveRelative(std::string relative, std::string base);

// Creates every missing folder along the path; failures are passed over.
void ForceFolders(const std::string& folder);

// One listing of a folder, for finding many files in it whatever their case
// without listing the folder again for each.
class NoCaseFolder {
public:
    explicit NoCaseFolder(std::string folder);
    // The real path of the file called name in this folder, or empty.
    std::string Find(const std::string& name) const;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::unordered_map<std::string, std::string> files_;  // lower-case name -> real name
};
