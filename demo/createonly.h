#pragma once
// Writing a file only where none is: the demo folder belongs to its user once
// made, so a rerun fills gaps and never replaces what is there.

#include <functional>
#include <string>

enum class CreateResult { Created, Kept, Failed };

// Writes the file through write (given a temporary path beside the target) and
// puts it in place only if no file of that name exists, whatever its case. A
// file that appears meanwhile wins: the new text is thrown away. Paths are 1251.
CreateResult CreateOnly(const std::string& path1251, const std::function<bool(const std::string& temporary1251)>& write);
