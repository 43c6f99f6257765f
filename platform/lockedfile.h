#pragma once
// Files shared between copies of the program. Advisory locks stand in for the
// sharing modes: a reader holds a shared lock, a writer an exclusive one, and
// neither waits for the other: a refused lock is a failed attempt that the
// caller may retry. A save never touches the old file until the new text is
// complete on disk; it then replaces it in one rename. A save through a
// symbolic link replaces the file the link points to and keeps the link.
//
// The new text is written to a file without a name in the target's folder
// (O_TMPFILE), which a kill at any moment takes away with it; at the commit
// it gets a short name of ours (".zemlevid-XXXXXXXXXX.tmp"), so any name that
// can be opened can also be saved, and is renamed over the target. A file
// system without such files gets a named temporary file from the start. The
// writer holds its temporary file locked while it lives; a file of that
// pattern, made by this user, that no one locks belongs to a save that was
// killed midway, and the next save in that folder removes it. Only a save
// whose path lies plainly in the target's folder sweeps it: not through a
// link into another folder, nor around "." or "..".

#include <sys/types.h>

#include <cstddef>
#include <string>

class SharedFileReader {
public:
    SharedFileReader() = default;
    SharedFileReader(const SharedFileReader&) = delete;
    SharedFileReader& operator=(const SharedFileReader&) = delete;
    ~SharedFileReader();

    // Why the last TryOpen failed. Only a held lock is worth trying again:
    // the others stay as they are until someone changes the file.
    enum class Refusal {
        None,
        Held,          // another copy holds the file exclusively
        NoPermission,  // the user may not read it
        Missing,       // the name names nothing (any more)
        NotAFile,      // a folder, a FIFO or a device in the file's place
        Failed,        // any other error of the system
    };

    // Opens an existing file and takes a shared lock without waiting.
    bool TryOpen(const std::string& path1251);
    Refusal LastRefusal() const { return refusal_; }
    // Bytes read into buffer; 0 at the end of the file, -1 on failure.
    long Read(char* buffer, size_t size);

private:
    bool Refuse(Refusal why);

    int fd_ = -1;
    Refusal refusal_ = Refusal::None;
};

// The system calls through which the writer puts its bytes on disk. Tests
// put their own in to make a disk fail in ways no test machine can arrange
// on demand (ENOSPC in the middle of a file, a flush that fails).
struct FileWriterSystemCalls {
    ssize_t (*Write)(int fd, const void* data, size_t size);
    int (*Sync)(int fd);
};
FileWriterSystemCalls& WriterSystemCalls();

// The pause before another try at a file another copy holds: a few
// milliseconds at random, so that two copies do not keep meeting.
void PauseBeforeRetry();

// Tests turn unnamed temporary files off to exercise the named ones that
// file systems without O_TMPFILE get.
void AllowUnnamedTemporaries(bool allowed);

class AtomicFileWriter {
public:
    // What to do when something other than a regular file (a FIFO, a
    // device) stands at the path: leave it and fail, or put the file there.
    enum class OtherInPlace { Refuse, Replace };

    // Why the last TryBegin, Write or Commit failed, for the user to be told.
    enum class Refusal {
        None,
        Held,            // another copy holds the file
        ReadOnlyFile,    // the file is read-only (no write bit) or the user may not write it
        ReadOnlyFolder,  // no file can be made or renamed in its folder
        FolderMissing,   // its folder is not there (removed, renamed, a file in its way)
        NotAFile,        // a folder, a FIFO, a device or a loop of links in its place
        BadName,         // the name cannot name a file
        DiskFull,        // no room for the new text
        Failed,          // any other error of the system
    };

    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();  // throws the new text away unless committed

    // Locks the existing file (if any) exclusively without waiting and opens
    // a temporary file beside it. False when either is refused. A folder in
    // the file's place is always refused, and so is a read-only file, as
    // Windows refuses to open one for writing.
    bool TryBegin(const std::string& path1251, OtherInPlace other = OtherInPlace::Refuse);
    // TryBegin up to attempts times, pausing between tries while another copy
    // holds the file; a refusal that no retry changes ends it at once.
    bool Begin(const std::string& path1251, int attempts, OtherInPlace other = OtherInPlace::Refuse);
    // Every byte is written or the failure is remembered; Commit then refuses.
    // False once anything has failed.
    bool Write(const char* data, size_t size);
    // Flushes the new text and renames it over the old file. False leaves the
    // old file exactly as it was.
    bool Commit();
    Refusal LastRefusal() const { return refusal_; }

    // While begun: the bytes of the file being replaced, as they are now,
    // read through the lock (empty when there is no file yet). False when
    // reading fails.
    bool ReadOld(std::string& bytes) const;
    bool HasOld() const { return lockFd_ >= 0; }

private:
    void Discard();
    bool CreateTemporary();
    bool Refuse(Refusal why);
    bool NameTemporary();

    std::string target_;     // UTF-8, links followed
    std::string temporary_;  // name in the target's folder; empty while it has none
    int folderFd_ = -1;      // the target's folder, held from TryBegin to the rename
    int lockFd_ = -1;
    int tempFd_ = -1;
    bool failed_ = false;
    Refusal refusal_ = Refusal::None;
};
