#pragma once
// Reduced copies of the map's pictures for zoomed-out views. Level k (k >= 1)
// is the picture reduced by 2^k on each axis (size ceil(w / 2^k) x
// ceil(h / 2^k), never below 1 x 1), area-averaged, each level made from the
// level above it (level 0 = the file's pixels). Made on the global thread
// pool, kept in memory (bounded) and on disk (ReducedStore).
//
// Asking is cheap: a look-up in memory. What is missing is gathered until
// the event loop turns, then got in one batch in the background: each path
// looked at once (its file's identity), the files of many paths (hard links)
// got once, what the disk store has read in one go, the rest decoded on the
// cores and stored. Everything but that background work runs on the thread
// that made the object (the user-interface one).

#include "picture/pictureidentity.h"
#include "picture/reducedmemory.h"

#include <QImage>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class FolderWatch;
class QTimer;
class ReducedWork;

class ReducedPictures : public QObject {
    Q_OBJECT
public:
    // cacheFolder: the folder of the disk store (1251, as the program's
    // paths); empty: $XDG_CACHE_HOME/zemlevid (default ~/.cache/zemlevid).
    // No writable folder: memory only, silently.
    explicit ReducedPictures(std::string cacheFolder = {}, QObject* parent = nullptr);
    // Waits for nothing: tasks that end later touch nothing freed.
    ~ReducedPictures() override;

    // filePath: the picture file's real path as the tiles keep it (1251).
    // The reduced picture (Format_RGB32) at once when it is in memory (a
    // level past the picture's last gives its last, 1 x 1), and the levels
    // beside it start coming, so that a step of the zoom finds them at hand
    // (their arrival alone tells nothing: no repaint is owed). Otherwise null,
    // and getting it starts (disk store first, else the file decoded and every
    // level made and stored); Arrived() follows. Repeated calls for a picture
    // on its way start nothing new; a file that could not be read is not
    // tried again by this object. A file shown is watched for changes: a
    // file changed meanwhile gets its levels made anew, and Arrived() tells.
    // Where the kernel tells of changes in the path's folder (FolderWatch),
    // that is all; a file of several names is also looked at by one of them
    // every few seconds (a write through a name in another folder is no
    // event here), and a path in a folder that cannot be watched is looked
    // at itself every few seconds. Level below 1: null, nothing started.
    QImage Get(const std::string& filePath, int level);

    // The same by a key kept for the path: a view asking for many pictures
    // at every paint takes each path's key once and asks by it, which saves
    // hashing the path at every call.
    using PathKey = uint32_t;
    PathKey Key(const std::string& filePath);
    QImage Get(PathKey key, int level);

    // Gets the level of the path's picture into memory ahead of a zoom, when
    // the disk store holds it: nothing is decoded and nothing told (a Get
    // meanwhile makes it wanted, and then its arrival is told, or its file
    // decoded when the store did not hold it). For the whole map's level
    // after an opening: the zoom finds it at hand.
    // Asks are gathered until SendPrepared, so that the paths of one file
    // are read once however many turns of the event loop the asking took.
    void Prepare(PathKey key, int level);
    void SendPrepared();
    // Whether the disk store's file exists in the cache folder (as given to
    // the constructor): a program that never zoomed out has none, and need
    // not make one by getting anything ready.
    static bool StoreExists(const std::string& cacheFolder = {});

    // Forgets what was asked and not started (the view moved on); started
    // work finishes and is kept.
    void CancelPending();
    // The file at filePath is to be read anew: its reduced copies go from
    // memory and from the disk store, and the next ask decodes it.
    void Renew(const std::string& filePath);
    // Bytes of reduced pixels kept in memory at most (default 256 MB); least
    // recently used given back first.
    void SetMemoryBound(int64_t bytes);
    // How often the file of a path shown is looked at again (default 5 s),
    // whether or not the view paints meanwhile.
    void SetLookAgain(std::chrono::milliseconds every);
    // Whether folders are watched for changes (default yes); without, every
    // path shown is looked at again every period, as on a network share.
    void SetFolderWatching(bool watch);
    // Bytes of levels made and not yet on disk, past which decoding waits
    // for the store (ReducedWork); and the most there were at once.
    void SetInFlightBound(int64_t bytes);
    int64_t PeakInFlightBytes() const;

    // What the work cost so far: files decoded, levels read from the disk
    // store (for the benchmark, and to see that hard links are read once).
    int64_t FilesDecoded() const;
    int64_t LevelsFromStore() const;

signals:
    // Some reduced pictures asked for came in, or a file shown changed (at
    // most one signal per turn of the event loop, and while pictures keep
    // coming at most one every 30 ms: each may cost the view a repaint).
    void Arrived();
    // The file at filePath could not be read as a picture (gone, not a
    // picture, changed into something unreadable): its place keeps its box.
    void Unreadable(const std::string& filePath);

private:
    void Flush();
    void Deliver();
    void LookAgain();
    void FolderChanged(const std::string& folder, const std::string& name);
    void FolderLost(const std::string& folder);

    // What is known of one path: its file, the levels on their way.
    struct PathState {
        std::string Path;
        PictureIdentity Identity;
        bool Known = false;  // Identity holds the path's file, no need to look again
        bool Unreadable = false;
        uint64_t Asked = 0;    // levels on their way, a bit each; bit 0: a look at the file
        uint64_t Readied = 0;  // of Asked, levels only got ready (Prepare): nobody waits for them
        uint64_t NearAsked = 0;  // levels whose neighbours were asked for this path
        uint64_t Checked = 0;  // the period in which the file was looked at last
        uint64_t ShownIn = 0;  // the period in which it was last shown
        // The picture it showed last, while memory kept it.
        ReducedMemory::Entry* Shown = nullptr;
        int ShownLevel = 0;
        uint64_t ShownRemovals = 0;
        // Changes to its file are told by its folder's watch: never looked
        // at on the timer.
        bool Watched = false;
        // The path looked at for its file (and all its names), while its
        // folder is watched; itself when it is the one.
        PathKey Looker = 0;
        uint32_t Folder = kNoFolder;  // index in folders_
        uint64_t LookFlush = 0;  // the batch that took its last look
    };
    static constexpr uint32_t kNoFolder = ~uint32_t(0);
    struct Folder {
        std::string Path;  // 1251, as the paths in it
        std::string Name;  // the file system's bytes, as the watch tells it
        bool Watched = false;
        uint64_t Since = 0;  // looks from this batch on come after the watch began
    };
    // By key: the path's text is copied for the work only when the batch
    // goes, after the paint that asked.
    struct Ask {
        PathKey Key;
        int Level;
        bool Known;
        PictureIdentity Identity;
        bool OnlyStored = false;
    };

    void Batch(Ask ask);
    void AskNeighbours();
    void Look(PathKey key);
    uint32_t FolderOf(PathKey key);
    // Watches the folders of the paths looked at, where they can be.
    void WatchFolders();
    // The file the path named changed or went: the path no longer looks
    // for it, and its other names are looked at.
    void LeaveFile(PathKey key);

    std::shared_ptr<ReducedWork> work_;
    std::unique_ptr<QObject> receiver_;  // queued deliveries go with it
    ReducedMemory memory_;
    // By key; Get by key is an index (it runs once per tile and paint).
    std::vector<PathState> paths_;
    std::unordered_map<std::string, PathKey> keys_;
    // The paths of each file, to clear what they asked when its levels come.
    std::unordered_map<PictureIdentity, std::vector<PathKey>, PictureIdentityHash> pathsOf_;
    // The path that looks for each file on the timer.
    std::unordered_map<PictureIdentity, PathKey, PictureIdentityHash> lookerOf_;
    FolderWatch* watch_ = nullptr;  // null: folders are not watched
    std::vector<Folder> folders_;
    std::unordered_map<std::string, uint32_t> folderIndex_;  // by Folder::Path
    std::unordered_map<std::string, uint32_t> folderByName_;  // by Folder::Name
    uint32_t lastFolder_ = kNoFolder;
    uint64_t flushes_ = 0;  // batches sent
    // Levels shown whose neighbours are to be asked for, and the
    // neighbouring levels asked, by file: the paths of one file ask once.
    std::vector<std::pair<PathKey, int>> nearQueue_;
    std::unordered_map<PictureIdentity, uint64_t, PictureIdentityHash> neighboursAsked_;
    std::vector<Ask> batch_;
    std::vector<Ask> prepared_;  // Prepare's asks, until SendPrepared
    QTimer* periodTimer_ = nullptr;
    uint64_t period_ = 1;  // counts the periods after which files are looked at again
    uint64_t lastShownIn_ = 0;  // the period of the last picture shown
    std::chrono::steady_clock::time_point lastDelivery_;
    bool deliveryDelayed_ = false;
};
