#pragma once
// The directory services the library needs: the current directory, listing a
// folder with Windows-style attribute words, creating one folder.

#include <cstdint>
#include <string>
#include <vector>

namespace FileAttribute {
constexpr uint32_t ReadOnly = 0x01;
constexpr uint32_t Hidden = 0x02;
constexpr uint32_t Directory = 0x10;
constexpr uint32_t Archive = 0x20;
constexpr uint32_t Device = 0x40;  // sockets, devices, fifos: no word a file may carry
}  // namespace FileAttribute

struct FolderEntry {
    std::string Name;     // 1251
    uint32_t Attributes;  // derived from stat
};

bool SetCurrentFolder(const std::string& folder1251);
std::string CurrentFolder();

// Every entry of the folder but "." and "..", in the order the system gives.
// False when the folder cannot be read.
bool ListFolder(const std::string& folder1251, std::vector<FolderEntry>& entries);

// The attribute word of one path (follows links); 0 when it does not exist.
uint32_t AttributesOf(const std::string& path1251, const std::string& name1251);

bool CreateFolder(const std::string& folder1251);
