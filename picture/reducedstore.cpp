#include "picture/reducedstore.h"

#include "picture/cachefolder.h"
#include "picture/reducedschema.h"
#include "picture/sqlitefile.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

using namespace ReducedSchema;

namespace {

// Another copy writing holds us up at most this long; then the read or write
// is passed over (the pictures stay in memory).
constexpr int kBusyMs = 5000;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool SameFile(const std::string& path, dev_t device, ino_t inode) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

void DropPicture(SqliteFile& file, int64_t id) {
    SqliteStatement(file, kDropLevels).Bind(1, id).Run();
    SqliteStatement(file, kDropPicture).Bind(1, id).Run();
}

// Within a write: drops the least recently used pictures down to bound;
// gives the ones dropped.
std::vector<int64_t> DropOldest(SqliteFile& file, int64_t bound) {
    int64_t bytes = file.Number(kStoredBytes, 0);
    std::vector<int64_t> dropped;
    if (bytes > bound) {
        SqliteStatement oldest(file, kOldest);
        while (bytes > bound && oldest.Step()) {
            dropped.push_back(oldest.Number(0));
            bytes -= oldest.Number(1);
        }
    }
    for (const int64_t id : dropped) DropPicture(file, id);
    return dropped;
}

}  // namespace

struct ReducedStore::Database {
    SqliteFile File;
    std::string Path;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::unordered_set<int64_t> Used;  // pictures marked used by this store already

    enum class Opened { Ours, Damaged, Unusable };
    Opened Open(const std::string& path);
    // Renames the damaged file aside with its log, unless another copy did already.
    void SetAside();
};

ReducedStore::Database::Opened ReducedStore::Database::Open(const std::string& path) {
    Path = path;
    if (!File.Open(path, kBusyMs)) return File.Damaged() ? Opened::Damaged : Opened::Unusable;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Opened::Unusable;
    Device = info.st_dev, Inode = info.st_ino;
    auto failed = [&] { return File.Damaged() ? Opened::Damaged : Opened::Unusable; };
    // What the file is: ours, new (empty), or another; unknown when it could
    // not be read (another program's marks may be any number, even negative).
    enum class Kind { Ours, Empty, Other, Unknown };
    auto kind = [&] {
        constexpr int64_t kUnread = INT64_MIN;
        const int64_t id = File.Number("PRAGMA application_id", kUnread);
        const int64_t version = File.Number("PRAGMA user_version", kUnread);
        const int64_t objects = File.Number("SELECT count(*) FROM sqlite_master", kUnread);
        if (id == kUnread || version == kUnread || objects == kUnread) return Kind::Unknown;
        if (id == kApplicationId && version == kLayoutVersion) return Kind::Ours;
        return id == 0 && version == 0 && objects == 0 ? Kind::Empty : Kind::Other;
    };
    // Looked at before anything is changed: a file not ours is set aside as it was.
    Kind was = kind();
    if (was == Kind::Unknown) return failed();
    if (was == Kind::Other) return Opened::Damaged;
    // Set before the first table, so deletions can give the file's pages back.
    if (was == Kind::Empty && !File.Exec("PRAGMA auto_vacuum = INCREMENTAL")) return failed();
    // WAL where the file system allows it; the rollback journal works too.
    if (File.Text("PRAGMA journal_mode = WAL").empty() && File.Damaged()) return Opened::Damaged;
    File.Exec("PRAGMA synchronous = NORMAL");
    if (was == Kind::Empty) {
        // Made under the write lock, looked at again: two copies starting at
        // once make the tables once.
        if (!File.Exec("BEGIN IMMEDIATE")) return failed();
        was = kind();
        const bool made = was == Kind::Ours ||
                          (was == Kind::Empty && File.Exec(kSchema) &&
                           File.Exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str()) &&
                           File.Exec(("PRAGMA user_version = " + std::to_string(kLayoutVersion)).c_str()));
        if (!made || !File.Exec("COMMIT")) {
            File.Exec("ROLLBACK");
            // A read-only file, a full disk: not the file's fault.
            return was == Kind::Other ? Opened::Damaged : failed();
        }
    }
    // Our mark on another layout (an older or newer one, a broken one): every
    // statement must compile against what is there.
    for (const char* sql : {kFind, kUse, kVersions, kAddPicture, kAddLevel, kDropLevels, kDropPicture, kOldest,
                            kStoredBytes})
        if (!SqliteStatement(File, sql).Ready()) return Opened::Damaged;
    return Opened::Ours;
}

void ReducedStore::Database::SetAside() {
    File.Close();
    if (!SameFile(Path, Device, Inode)) return;
    const std::string aside = Path + ".damaged";
    std::rename(Path.c_str(), aside.c_str());
    // The log belongs to the file set aside; left here it would be played
    // into the new one.
    std::rename((Path + "-wal").c_str(), (aside + "-wal").c_str());
    ::unlink((Path + "-shm").c_str());
}

ReducedStore::ReducedStore(const std::string& folder, int64_t bound) : folder_(folder), bound_(bound) { Open(); }

ReducedStore::~ReducedStore() = default;

void ReducedStore::Open() {
    db_.reset();
    if (!PrepareCacheFolder(folder_)) return;
    const std::string path = folder_ + "/" + kFileName;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto db = std::make_unique<Database>();
        switch (db->Open(path)) {
        case Database::Opened::Ours:
            db_ = std::move(db);
            SetTransactionBytes(transactionBytes_);
            return;
        case Database::Opened::Unusable:
            return;
        case Database::Opened::Damaged:
            db->SetAside();
            break;
        }
    }
}

bool ReducedStore::OnDisk() const { return db_ != nullptr; }

bool ReducedStore::Damaged() const { return db_ && db_->File.Damaged(); }

void ReducedStore::Recover() {
    if (!Damaged()) return;
    db_->SetAside();
    Open();
}

std::vector<QImage> ReducedStore::Read(const std::vector<Wanted>& wanted) {
    std::vector<QImage> found(wanted.size());
    if (!db_) return found;
    std::vector<int64_t> used;
    SqliteFile& file = db_->File;
    if (file.Exec("BEGIN")) {
        SqliteStatement find(file, kFind);
        for (size_t i = 0; i < wanted.size() && !find.Failed(); ++i) {
            const PictureIdentity& identity = wanted[i].Identity;
            find.Bind(1, identity.Device).Bind(2, identity.Inode).Bind(3, identity.Size);
            find.Bind(4, identity.ModifiedNs).Bind(5, wanted[i].Level).Bind(6, identity.ChangedNs);
            if (find.Step()) {
                const auto blob = static_cast<const char*>(find.Blob(3));
                found[i] = UnpackLevel(int(find.Number(1)), int(find.Number(2)), blob, find.Bytes(3));
                // A level that does not unpack is damage SQLite cannot see.
                if (found[i].isNull()) file.Check(SQLITE_CORRUPT);
                if (!db_->Used.count(find.Number(0))) used.push_back(find.Number(0));
            }
            find.Reset();
        }
        file.Exec("COMMIT");
    }
    if (Damaged()) {
        Recover();
        return std::vector<QImage>(wanted.size());
    }
    MarkUsed(used);
    return found;
}

void ReducedStore::MarkUsed(const std::vector<int64_t>& pictures) {
    if (pictures.empty() || !db_->File.Exec("BEGIN IMMEDIATE")) return;
    SqliteStatement use(db_->File, kUse);
    const int64_t now = NowMs();
    for (const int64_t id : pictures) {
        use.Bind(1, id).Bind(2, now).Run();
        use.Reset();
    }
    if (!use.Failed() && db_->File.Exec("COMMIT"))
        db_->Used.insert(pictures.begin(), pictures.end());
    else
        db_->File.Exec("ROLLBACK");
    Recover();
}

bool ReducedStore::Write(const std::vector<Picture>& pictures) {
    if (!db_ || pictures.empty()) return false;
    bool all = true;
    for (size_t from = 0; from < pictures.size() && db_;) {
        size_t to = from;
        for (int64_t bytes = 0; to < pictures.size() && (to == from || bytes < transactionBytes_); ++to)
            for (const PackedLevel& level : pictures[to].Levels) bytes += level.Pixels.size();
        all = WriteTransaction(pictures.data() + from, pictures.data() + to) && all;
        ShrinkJournal();
        from = to;
    }
    return all && db_;
}

void ReducedStore::Forget(const PictureIdentity& identity) {
    if (!db_ || !db_->File.Exec("BEGIN IMMEDIATE")) return Recover();
    std::vector<int64_t> versions;
    SqliteStatement find(db_->File, kVersions);
    find.Bind(1, identity.Device).Bind(2, identity.Inode);
    while (find.Step()) versions.push_back(find.Number(0));
    for (const int64_t id : versions) DropPicture(db_->File, id);
    if (db_->File.Exec("COMMIT")) return Dropped(versions);
    db_->File.Exec("ROLLBACK");
    Recover();
}

void ReducedStore::SetTransactionBytes(int64_t bytes) {
    transactionBytes_ = std::max<int64_t>(1, bytes);
    if (db_) db_->File.Exec(("PRAGMA journal_size_limit = " + std::to_string(transactionBytes_)).c_str());
}

void ReducedStore::ShrinkJournal() {
    // Small writes leave the journal to SQLite's own checkpoints: cutting it
    // syncs the file, and copies writing at once would wait on each other.
    struct stat journal {};
    if (!db_ || ::stat((db_->Path + "-wal").c_str(), &journal) != 0 || journal.st_size <= transactionBytes_) return;
    // Everything journalled goes into the file and the journal is cut to
    // nothing; a copy reading meanwhile is not waited for (the next write
    // tries again, and the journal's size limit holds it meanwhile).
    sqlite3* handle = db_->File.Handle();
    sqlite3_busy_timeout(handle, 0);
    sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(handle, kBusyMs);
}

bool ReducedStore::WriteTransaction(const Picture* begin, const Picture* end) {
    SqliteFile& file = db_->File;
    if (!file.Exec("BEGIN IMMEDIATE")) {
        Recover();
        return false;
    }
    bool ok = true;
    const int64_t now = NowMs();
    std::vector<int64_t> added;
    for (const Picture* each = begin; each != end; ++each) {
        const Picture& picture = *each;
        const PictureIdentity& identity = picture.Identity;
        bool stored = false;
        std::vector<int64_t> older;
        SqliteStatement versions(file, kVersions);
        versions.Bind(1, identity.Device).Bind(2, identity.Inode);
        while (versions.Step())
            if (versions.Number(1) == identity.Size && versions.Number(2) == identity.ModifiedNs &&
                versions.Number(3) == identity.ChangedNs)
                stored = true;  // another copy made it meanwhile
            else
                older.push_back(versions.Number(0));
        ok = ok && !versions.Failed();
        for (const int64_t id : older) DropPicture(file, id);
        if (stored || picture.Levels.empty()) continue;
        int64_t bytes = 0;
        for (const PackedLevel& level : picture.Levels) bytes += level.Pixels.size();
        SqliteStatement add(file, kAddPicture);
        add.Bind(1, identity.Device).Bind(2, identity.Inode).Bind(3, identity.Size).Bind(4, identity.ModifiedNs);
        add.Bind(5, int64_t(picture.Levels.size())).Bind(6, bytes).Bind(7, now).Bind(8, identity.ChangedNs);
        ok = ok && add.Run();
        const int64_t id = sqlite3_last_insert_rowid(file.Handle());
        SqliteStatement addLevel(file, kAddLevel);
        for (size_t k = 0; ok && k < picture.Levels.size(); ++k) {
            const PackedLevel& level = picture.Levels[k];
            addLevel.Bind(1, id).Bind(2, int64_t(k + 1)).Bind(3, level.Width).Bind(4, level.Height);
            ok = addLevel.BindBlob(5, level.Pixels.constData(), level.Pixels.size()).Run();
            addLevel.Reset();
        }
        added.push_back(id);
        if (!ok) break;
    }
    // The bound kept in the same write: one transaction a batch.
    const std::vector<int64_t> dropped = ok ? DropOldest(file, bound_) : std::vector<int64_t>();
    ok = ok && file.Exec("COMMIT");
    if (!ok) {
        file.Exec("ROLLBACK");
        Recover();
        return false;
    }
    db_->Used.insert(added.begin(), added.end());
    Dropped(dropped);
    return true;
}

void ReducedStore::Dropped(const std::vector<int64_t>& pictures) {
    if (pictures.empty()) return;
    // The freed pages go back to the file system.
    db_->File.Exec("PRAGMA incremental_vacuum");
    for (const int64_t id : pictures) db_->Used.erase(id);
    Recover();
}

void ReducedStore::GiveBack() {
    if (!db_ || !db_->File.Exec("BEGIN IMMEDIATE")) return Recover();
    const std::vector<int64_t> dropped = DropOldest(db_->File, bound_);
    if (db_->File.Exec("COMMIT")) return Dropped(dropped);
    db_->File.Exec("ROLLBACK");
    Recover();
}

void ReducedStore::SetBound(int64_t bytes) {
    bound_ = std::max<int64_t>(0, bytes);
    GiveBack();
}

int64_t ReducedStore::StoredBytes() {
    if (!db_) return 0;
    const int64_t bytes = db_->File.Number(kStoredBytes, 0);
    Recover();
    return bytes;
}
