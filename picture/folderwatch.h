#pragma once
// The kernel tells which entries of some folders changed (inotify): a file
// written, replaced by a rename, made, removed or its times set. Looking
// again at every shown picture every few seconds costs a stat a file; a
// watched folder costs nothing until something in it changes.
//
// Only folders on local file systems are watched: on a network or FUSE file
// system the kernel does not hear of changes made elsewhere, so a watch
// there would keep a changed picture unseen. There, as where no watch can be
// had (inotify's limits), Watch says no and the caller looks again itself.
// Events carry names as the file system stores them, and a change made
// through another name of the file (a hard link in another folder, a
// symbolic link's target) is not an event of this folder.

#include <QObject>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Starts watching folder (the file system's bytes, no trailing slash);
    // false when it cannot be (not a local file system, no inotify, its
    // limits reached). Asking again for a watched folder is cheap.
    bool Watch(const std::string& folder);

signals:
    // Something at folder/name changed (folder as given to Watch).
    void Changed(const std::string& folder, const std::string& name);
    // Events were lost (the kernel's queue overflowed), or the folder itself
    // went or moved: whatever was watched there must be looked at again.
    // folder empty: every folder.
    void Lost(const std::string& folder);

private:
    void ReadEvents();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    // By watch descriptor: the spellings of one folder share its watch.
    std::unordered_map<int, std::vector<std::string>> folders_;
    std::unordered_map<std::string, int> watches_;  // by folder
};

// Whether the kernel hears of every change to files on the file system that
// holds folder (a local one).
bool LocalFileSystem(const std::string& folder);
