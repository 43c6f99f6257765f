#include "demo/createonly.h"

#include "lib/paths.h"
#include "platform/text1251.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

CreateResult CreateOnly(const std::string& path1251, const std::function<bool(const std::string&)>& write) {
    if (FileExistsNoCase(path1251)) return CreateResult::Kept;
    const std::string temporary = ExtractFolder(path1251) + kPathSeparator + "." + ExtractName(path1251) +
                                  ".new-" + std::to_string(getpid());
    const std::string temporaryUtf8 = ToUtf8(temporary);
    if (!write(temporary)) {
        std::remove(temporaryUtf8.c_str());
        return CreateResult::Failed;
    }
    // A hard link refuses an existing name, where a rename would replace it.
    const int linked = link(temporaryUtf8.c_str(), ToUtf8(path1251).c_str());
    const int linkError = errno;
    std::remove(temporaryUtf8.c_str());
    if (linked == 0) return CreateResult::Created;
    return linkError == EEXIST ? CreateResult::Kept : CreateResult::Failed;
}
