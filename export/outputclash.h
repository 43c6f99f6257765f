#pragma once
// An export must never write over a file it reads: the output may name a
// picture of the map, the map file or the catalogue by another spelling, a
// symbolic or a hard link. Files are compared by device and inode.

#include <optional>
#include <string>
#include <vector>

// The first of files (1251 paths) that is the same file as output (1251),
// by its index; none when output names no existing file or none of them.
std::optional<size_t> SameFileAs(const std::string& output, const std::vector<std::string>& files);
