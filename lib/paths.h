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

// Letter case as Windows ignores it when it opens a file: every letter of
// the 1251 code page that has a case pair is made small (Ё, Ї, Ў, Ђ and the
// rest, besides Latin and the Russian alphabet). Only the stand-in for
// Windows' own file look-up folds this way; names the program compares
// itself go through LowerCase1251.
std::string FoldCase1251(std::string text);

// One listing of a folder, for finding many files and sub-folders in it
// whatever their case (FoldCase1251) without listing the folder again for each.
// A name that matches exactly wins over one that differs only in case.
class NoCaseFolder {
public:
    explicit NoCaseFolder(std::string folder);
    // The real path of the file called name in this folder, or empty.
    std::string Find(const std::string& name) const;
    // The real path of the sub-folder called name, or empty.
    std::string FindFolder(const std::string& name) const;
    const std::string& Folder() const { return folder_; }

private:
    using Names = std::unordered_map<std::string, std::string>;  // folded name -> real name
    std::string Lookup(const Names& names, const std::string& name) const;

    std::string folder_;
    Names files_;
    Names folders_;
};
