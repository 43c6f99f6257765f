#pragma once
// The pyramid's folder appears complete or not at all. Everything is written
// into a new folder beside it (".NAME.zemlevid-XXXXXX"), renamed to NAME at
// the end; a failure or a stop removes it. An existing NAME is replaced only
// when it is empty or one of ours: it holds the mark file ".zemlevid-tiles"
// (whose first line says what made it) and nothing but what a pyramid
// holds, so files a person put there are never removed. The old folder is
// swapped out in one rename and then removed. Paths are the file system's
// bytes (UTF-8).

#include <optional>
#include <string>

inline constexpr const char* kTilesMark = ".zemlevid-tiles";
inline constexpr const char* kTilesMarkFirstLine = "zemlevid tile pyramid";

// Why the folder at path may not be written over, in Russian (UTF-8); none
// when nothing is there, or an empty folder, or one of ours.
std::optional<std::string> ReplaceRefusal(const std::string& path);

// Writes a whole file at a path relative to folder; 0 or the errno. Safe
// on any thread.
int WriteFileAt(int folder, const std::string& relative, const void* data, size_t size);

class TileFolder {
public:
    TileFolder() = default;
    ~TileFolder();
    TileFolder(const TileFolder&) = delete;
    TileFolder& operator=(const TileFolder&) = delete;

    // Makes the new folder beside path. False (Error() set) when it cannot.
    bool Begin(const std::string& path);
    int Fd() const { return fd_; }
    // A folder inside the new one (parents first). False: Error() set.
    bool MakeFolder(const std::string& relative);
    bool WriteFile(const std::string& relative, const std::string& bytes);

    // Writes the mark, flushes the folder to the disk and puts it in place
    // of path. False: nothing changed at path, the new folder is gone, Error() set.
    bool Commit(const std::string& markText);

    // The system's errno for the first failure; EEXIST when another folder
    // appeared at the path meanwhile.
    int Error() const { return error_; }
    // Where an old pyramid was left when it could not be removed whole; empty: none.
    const std::string& LeftAside() const { return leftAside_; }

private:
    bool Fail(int error);
    void RemoveNew();

    std::string target_, new_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
    std::string leftAside_;
};
