// The reduced pictures' store on disk: versions of a file, files that are
// damaged or not ours set aside, copies writing at once, no folder to write
// in, and the bound giving back the least recently used.
#include "picture/cachefolder.h"
#include "picture/reducedstore.h"
#include "platform/text1251.h"
#include "support/taggedpictures.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace {

using TaggedPictures::Identity;
using TaggedPictures::Make;
using TaggedPictures::Whole;

QImage ReadLevel(ReducedStore& store, const PictureIdentity& identity, int level) {
    return store.Read({{identity, level}})[0];
}

class ReducedStoreTest : public ::testing::Test {
protected:
    std::string Folder() const { return dir.path().toStdString() + "/cache"; }
    std::string File() const { return Folder() + "/reduced.sqlite"; }
    QTemporaryDir dir;
};

TEST_F(ReducedStoreTest, KeepsEveryLevelOfEachVersionAndDropsOlderVersionsOfAFile) {
    ReducedStore store(Folder());
    ASSERT_TRUE(store.OnDisk());
    ASSERT_TRUE(store.Write({Make(1, 1)}));
    EXPECT_TRUE(Whole(ReadLevel(store, Identity(1, 1), 1), 1, 1));
    EXPECT_EQ(ReadLevel(store, Identity(1, 1), 2).size(), QSize(2, 1));
    // Past the last level: the last one, a single pixel.
    EXPECT_EQ(ReadLevel(store, Identity(1, 1), 40).size(), QSize(1, 1));

    // The same file written anew: another modification time, another picture.
    PictureIdentity changed = Identity(1, 1);
    changed.ModifiedNs += 1;
    EXPECT_TRUE(ReadLevel(store, changed, 1).isNull());
    ReducedStore::Picture newer = Make(1, 2);
    newer.Identity = changed;
    ASSERT_TRUE(store.Write({newer}));
    EXPECT_TRUE(Whole(ReadLevel(store, changed, 1), 1, 2));
    EXPECT_TRUE(ReadLevel(store, Identity(1, 1), 1).isNull()) << "the older version is still stored";

    // Kept on disk for the next run.
    ReducedStore again(Folder());
    EXPECT_TRUE(Whole(ReadLevel(again, changed, 1), 1, 2));
}

// A file that is not a reduced pictures' store of this layout.
struct NotOurs {
    const char* What;
    void (*Make)(const std::string& path);
};

void Garbage(const std::string& path) { WriteBytes(FromUtf8(path), std::string(10000, 'Z')); }

void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

void Foreign(const std::string& path) {
    Sql(path, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine'); PRAGMA application_id = -5;");
}

// Our mark, another layout (another version of the program).
void OtherLayout(const std::string& path) {
    Sql(path, "CREATE TABLE pictures(id); PRAGMA application_id = 1517120598; PRAGMA user_version = 99;");
}

TEST_F(ReducedStoreTest, AFileNotOursIsSetAsideWholeAndANewStoreMade) {
    const NotOurs cases[] = {{"garbage bytes", Garbage}, {"another program's database", Foreign},
                             {"another layout of ours", OtherLayout}};
    for (const NotOurs& c : cases) {
        SCOPED_TRACE(c.What);
        QTemporaryDir folder;
        const std::string file = folder.path().toStdString() + "/reduced.sqlite";
        c.Make(file);
        const std::string bytes = ReadBytes(FromUtf8(file));
        ReducedStore store(folder.path().toStdString());
        ASSERT_TRUE(store.OnDisk());
        EXPECT_TRUE(ReadBytes(FromUtf8(file + ".damaged")) == bytes) << "not set aside as it was";
        ASSERT_TRUE(store.Write({Make(2, 5)}));
        EXPECT_TRUE(Whole(ReadLevel(store, Identity(2, 5), 1), 2, 5));
    }
}

TEST_F(ReducedStoreTest, DamageAQueryMeetsSetsTheFileAsideAndTheStoreGoesOn) {
    {
        ReducedStore store(Folder());
        std::vector<ReducedStore::Picture> pictures;
        for (int i = 0; i < 200; ++i) pictures.push_back(Make(3, i));
        ASSERT_TRUE(store.Write(pictures));
    }
    // Every page past the header overwritten: the tables are garbage, the
    // header still says "database".
    std::string bytes = ReadBytes(FromUtf8(File()));
    ASSERT_GT(bytes.size(), 8192u);
    for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = char(0xa5);
    WriteBytes(FromUtf8(File()), bytes);

    ReducedStore store(Folder());
    // Found damaged by this read or already at opening: nothing read either way.
    EXPECT_TRUE(ReadLevel(store, Identity(3, 7), 1).isNull());
    EXPECT_TRUE(Exists(FromUtf8(File() + ".damaged")));
    ASSERT_TRUE(store.Write({Make(3, 7)}));
    EXPECT_TRUE(Whole(ReadLevel(store, Identity(3, 7), 1), 3, 7));
}

TEST_F(ReducedStoreTest, CopiesWritingAtOnceAllStoreWholePictures) {
    constexpr int kEach = 150;
    ASSERT_TRUE(ReducedStore(Folder()).OnDisk());
    const QString helper = QString::fromStdString(HelperProcessPath());
    QProcess a, b;
    a.start(helper, {"reducedwrite", QString::fromStdString(Folder()), "1", QString::number(kEach)});
    b.start(helper, {"reducedwrite", QString::fromStdString(Folder()), "2", QString::number(kEach)});
    // And two stores of this process, on threads of their own.
    int written[2] = {0, 0};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            ReducedStore store(Folder());
            for (int i = 0; i < kEach; ++i) written[t] += store.Write({Make(3 + t, i)}) ? 1 : 0;
        });
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.readAllStandardOutput().trimmed(), "written " + QByteArray::number(kEach));
    EXPECT_EQ(b.readAllStandardOutput().trimmed(), "written " + QByteArray::number(kEach));
    EXPECT_EQ(written[0], kEach);
    EXPECT_EQ(written[1], kEach);

    ReducedStore store(Folder());
    for (int tag = 1; tag <= 4; ++tag)
        for (int i = 0; i < kEach; ++i)
            ASSERT_TRUE(Whole(ReadLevel(store, Identity(tag, i), 1), tag, i)) << "copy " << tag << " picture " << i;
    EXPECT_FALSE(Exists(FromUtf8(File() + ".damaged")));
}

TEST_F(ReducedStoreTest, NoFolderToWriteInKeepsNothingAndSaysNothing) {
    // A file where a folder of the path should be: no one can make it.
    WriteBytes(FromUtf8(dir.path().toStdString() + "/file"), "x");
    ReducedStore store(dir.path().toStdString() + "/file/cache");
    EXPECT_FALSE(store.OnDisk());
    EXPECT_FALSE(store.Write({Make(1, 1)}));
    EXPECT_TRUE(ReadLevel(store, Identity(1, 1), 1).isNull());
}

TEST_F(ReducedStoreTest, TheCacheFolderFollowsXdgAndIsMadeForItsOwnerAlone) {
    struct Case {
        const char* CacheHome;  // null: unset
        const char* Expected;
    };
    const Case cases[] = {
        {"/var/tmp/c", "/var/tmp/c/zemlevid"},
        {nullptr, "/home/someone/.cache/zemlevid"},
        {"", "/home/someone/.cache/zemlevid"},
        {"relative/c", "/home/someone/.cache/zemlevid"},  // not absolute: ignored
    };
    const QByteArray home = qgetenv("HOME"), cacheHome = qgetenv("XDG_CACHE_HOME");
    const bool hadCacheHome = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    qputenv("HOME", "/home/someone");
    for (const Case& c : cases) {
        if (c.CacheHome)
            qputenv("XDG_CACHE_HOME", c.CacheHome);
        else
            qunsetenv("XDG_CACHE_HOME");
        EXPECT_EQ(DefaultCacheFolder(), c.Expected) << (c.CacheHome ? c.CacheHome : "unset");
    }
    qputenv("HOME", home);
    if (hadCacheHome)
        qputenv("XDG_CACHE_HOME", cacheHome);
    else
        qunsetenv("XDG_CACHE_HOME");

    ASSERT_TRUE(PrepareCacheFolder(Folder() + "/deeper"));
    for (const std::string& made : {Folder(), Folder() + "/deeper"}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
}

// Many pictures at once (a whole map zoomed out): the journal holds one
// transaction at a time and is cut back after the write; the file keeps its
// bound.
TEST_F(ReducedStoreTest, AWriteOfManyPicturesKeepsTheJournalAndTheFileWithinBounds) {
    auto large = [](int number) {
        QImage source(512, 512, QImage::Format_RGB32);
        source.fill(TaggedPictures::Colour(7, number));
        ReducedStore::Picture picture{Identity(7, number), {}};
        for (const QImage& level : ReducedLevels(source)) picture.Levels.push_back(PackLevel(level));
        return picture;
    };
    int64_t onePicture = 0;
    for (const PackedLevel& level : large(0).Levels) onePicture += level.Pixels.size();
    const int64_t bound = 8 * onePicture, transaction = 2 * onePicture;
    auto size = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
    };
    ReducedStore store(Folder(), bound);
    store.SetTransactionBytes(transaction);
    for (int round = 0; round < 2; ++round) {
        std::vector<ReducedStore::Picture> pictures;
        for (int i = 0; i < 30; ++i) pictures.push_back(large(round * 100 + i));
        ASSERT_TRUE(store.Write(pictures));
        EXPECT_LE(size(File() + "-wal"), transaction + onePicture) << "round " << round;
        EXPECT_LE(size(File()), bound + transaction + onePicture) << "round " << round;
        EXPECT_LE(store.StoredBytes(), bound);
    }
    EXPECT_FALSE(ReadLevel(store, Identity(7, 129), 1).isNull()) << "the last written was given back";
}

TEST_F(ReducedStoreTest, TheBoundGivesBackTheLeastRecentlyUsedFirst) {
    const int64_t onePicture = [] {
        int64_t bytes = 0;
        for (const PackedLevel& level : Make(0, 0).Levels) bytes += level.Pixels.size();
        return bytes;
    }();
    auto later = [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
    {
        ReducedStore store(Folder(), 3 * onePicture);
        for (int i = 0; i < 3; ++i, later()) ASSERT_TRUE(store.Write({Make(5, i)}));
        EXPECT_EQ(store.StoredBytes(), 3 * onePicture);
    }
    // The next run looks at the oldest one first: it becomes the newest.
    ReducedStore store(Folder(), 3 * onePicture);
    ASSERT_FALSE(ReadLevel(store, Identity(5, 0), 1).isNull());
    later();
    ASSERT_TRUE(store.Write({Make(5, 3)}));
    EXPECT_EQ(store.StoredBytes(), 3 * onePicture);
    EXPECT_TRUE(ReadLevel(store, Identity(5, 1), 1).isNull()) << "the least recently used is still there";
    later();
    for (const int kept : {0, 3, 2}) EXPECT_FALSE(ReadLevel(store, Identity(5, kept), 1).isNull()) << kept;

    // A smaller bound gives back at once, oldest first: 2 was looked at last
    // (0 and 3 were used earlier in this run, and count from then).
    store.SetBound(onePicture);
    EXPECT_EQ(store.StoredBytes(), onePicture);
    EXPECT_FALSE(ReadLevel(store, Identity(5, 2), 1).isNull());
}

}  // namespace
