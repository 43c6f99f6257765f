/*
 * Fills a hidden temporary file beside the target through the caller's writer, then gives it the
 * target's name by a hard link, so the name appears with complete content behind it.
 */
#include "demo/createonly.h"

#include "lib/paths.h"
#include "platform/text1251.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

CreateResult CreateOnly(const std::string& path1251, const std::function<bool(const std::string&)>& write) {
    if (FileExistsNoCase(path1251)) return CreateResult::Kept;
    // The process id keeps two runs at once from writing into one temporary file.
    const std::string temporary = ExtractFolder(path1251) + kPathSeparator + "." + ExtractName(path1251) +
                                  ".new-" + std::to_string(getpid());
    const std::string temporaryUtf8 = ToUtf8(temporary);
    if (!write(temporary)) {
        std::remove(temporaryUtf8.c_str());
        return CreateResult::Failed;
    }
    // A hard link refuses an existing name, where a rename would replace it.
    const std::string targetUtf8 = ToUtf8(path1251);
    CreateResult result = CreateResult::Created;
    if (link(temporaryUtf8.c_str(), targetUtf8.c_str()) != 0) {
        if (errno == EEXIST) {
            result = CreateResult::Kept;
        } else if (FileExistsNoCase(path1251)) {  // a file system without hard links
            result = CreateResult::Kept;
        } else if (std::rename(temporaryUtf8.c_str(), targetUtf8.c_str()) != 0) {
            result = CreateResult::Failed;
        }
    }
    // After a link this drops the spare name; after a rename there is nothing left to remove.
    std::remove(temporaryUtf8.c_str());
    return result;
}
