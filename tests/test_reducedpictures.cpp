// Reduced pictures as the map view asks for them: nothing at first, then
// Arrived and the level; one file under several names read once; the next
// run reading the disk store instead of the file, unless the file changed;
// unreadable files told; no cache folder still delivering; the levels
// beside a shown one fetched ahead; a file changed while a level of its old
// version is on its way asked again.
#include "picture/backgroundreads.h"
#include "picture/bmpfilewriter.h"
#include "picture/packedlevel.h"
#include "picture/picturereducer.h"
#include "picture/reducedmemory.h"
#include "picture/reducedpictures.h"
#include "picture/reducedstore.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage Pattern(int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5) & 255, seed * 40));
    return picture;
}

class ReducedPicturesTest : public ::testing::Test {
protected:
    std::string Cache() const { return folder.Path() + "/cache"; }
    std::string Picture(const std::string& name, const QImage& pixels) {
        const std::string path = folder.File(name + ".bmp");
        EXPECT_TRUE(WriteBmpFile(pixels, path));
        return path;
    }
    // Asks until the level comes (or a few seconds pass).
    static QImage Wait(ReducedPictures& reduced, const std::string& path, int level) {
        QImage got;
        (void)QTest::qWaitFor([&] { return !(got = reduced.Get(path, level)).isNull(); }, 10000);
        return got;
    }

    TempProgramFolder folder;
};

TEST_F(ReducedPicturesTest, TheLevelArrivesAndIsTheAreaAverageOfTheFile) {
    const QImage pixels = Pattern(37, 20, 1);
    const std::string path = Picture("a", pixels);
    ReducedPictures reduced(Cache());
    QSignalSpy arrived(&reduced, &ReducedPictures::Arrived);
    EXPECT_TRUE(reduced.Get(path, 2).isNull());
    EXPECT_TRUE(reduced.Get(path, 3).isNull());
    ASSERT_TRUE(arrived.wait(10000));
    const std::vector<QImage> levels = ReducedLevels(pixels);
    EXPECT_EQ(Wait(reduced, path, 2), levels[1]);
    EXPECT_EQ(Wait(reduced, path, 3), levels[2]);
    // Deeper than the picture goes: its single pixel.
    EXPECT_EQ(Wait(reduced, path, 30), levels.back());
    EXPECT_EQ(reduced.FilesDecoded(), 1);
}

TEST_F(ReducedPicturesTest, OneFileUnderManyNamesIsReadOnce) {
    const std::string path = Picture("a", Pattern(16, 16, 2));
    std::vector<std::string> names{path};
    for (int i = 0; i < 20; ++i) {
        names.push_back(folder.File("link" + std::to_string(i) + ".bmp"));
        ASSERT_EQ(::link(ToUtf8(path).c_str(), ToUtf8(names.back()).c_str()), 0);
    }
    ReducedPictures reduced(Cache());
    for (const std::string& name : names) EXPECT_TRUE(reduced.Get(name, 1).isNull());
    for (const std::string& name : names) EXPECT_EQ(Wait(reduced, name, 1).size(), QSize(8, 8));
    EXPECT_EQ(reduced.FilesDecoded(), 1);
}

TEST_F(ReducedPicturesTest, TheNextRunReadsTheStoreUnlessTheFileChanged) {
    const QImage before = Pattern(24, 24, 3), after = Pattern(24, 24, 4);
    const std::string a = Picture("a", before), b = Picture("b", before);
    {
        ReducedPictures reduced(Cache());
        Wait(reduced, a, 1);
        Wait(reduced, b, 1);
        EXPECT_EQ(reduced.FilesDecoded(), 2);
    }
    Picture("b", after);
    ReducedPictures reduced(Cache());
    EXPECT_EQ(Wait(reduced, a, 1), ReducedLevels(before)[0]);
    EXPECT_EQ(Wait(reduced, b, 1), ReducedLevels(after)[0]) << "the changed file shows its old pixels";
    EXPECT_EQ(reduced.FilesDecoded(), 1) << "only the changed file is read";
}

TEST_F(ReducedPicturesTest, AFileChangedWhileShownComesAgainWithItsNewPixels) {
    const QImage before = Pattern(20, 20, 9), after = Pattern(20, 20, 10);
    const std::string path = Picture("a", before);
    ReducedPictures reduced(Cache());
    reduced.SetLookAgain(std::chrono::milliseconds(50));
    ASSERT_EQ(Wait(reduced, path, 1), ReducedLevels(before)[0]);
    Picture("a", after);
    QSignalSpy arrived(&reduced, &ReducedPictures::Arrived);
    // Shown as it was until the look finds the change; then the new pixels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reduced.Get(path, 1) == ReducedLevels(after)[0]; }, 10000));
    EXPECT_FALSE(arrived.isEmpty());

    // Gone: told, and its old pixels no longer shown.
    QSignalSpy unreadable(&reduced, &ReducedPictures::Unreadable);
    ASSERT_EQ(::unlink(ToUtf8(path).c_str()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reduced.Get(path, 1).isNull() && !unreadable.isEmpty(); }, 10000));
}

// A file rewritten in place keeping its size, by a tool that puts its
// modification time back (cp -p, tar, unzip, rsync -t), is a new version:
// its change time cannot be put back.
TEST_F(ReducedPicturesTest, AFileRewrittenWithItsTimePutBackIsMadeAnew) {
    struct Rewrite {
        const char* Name;
        bool TimePutBack;
    };
    for (const Rewrite rewrite : {Rewrite{"Plainly", false}, Rewrite{"TimePutBack", true}}) {
        SCOPED_TRACE(rewrite.Name);
        const QImage before = Pattern(24, 24, 11), after = Pattern(24, 24, 12);
        const std::string path = Picture(std::string("a") + rewrite.Name, before);
        struct stat old {};
        ASSERT_EQ(::stat(ToUtf8(path).c_str(), &old), 0);
        {
            ReducedPictures reduced(Cache());
            ASSERT_EQ(Wait(reduced, path, 1), ReducedLevels(before)[0]);
        }
        Picture(std::string("a") + rewrite.Name, after);
        if (rewrite.TimePutBack) {
            const timespec times[2] = {old.st_atim, old.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, ToUtf8(path).c_str(), times, 0), 0);
        }
        ReducedPictures reduced(Cache());
        EXPECT_EQ(Wait(reduced, path, 1), ReducedLevels(after)[0]) << "the old pixels are shown";
    }
}

// A file changed while a level of its old version is still on its way: the
// old version's level names a file the path no longer holds, so the level
// is asked again for the new one without the view moving. The readers are
// held (one thread, busy) so that the look finding the change goes before
// that level, as it does when a slow read of the old file is overtaken.
TEST_F(ReducedPicturesTest, AFileChangedWhileALevelOfItsOldVersionIsOnItsWayShowsItsNewPixels) {
    const QImage before = Pattern(64, 64, 15), after = Pattern(64, 64, 16);
    const std::string path = Picture("a", before);
    ReducedPictures reduced(Cache());
    reduced.SetFolderWatching(false);
    ASSERT_EQ(Wait(reduced, path, 1), ReducedLevels(before)[0]);

    QThreadPool& pool = BackgroundReads();
    const int threads = pool.maxThreadCount();
    pool.waitForDone();
    pool.setMaxThreadCount(1);
    QSemaphore released;
    struct Restore {
        QThreadPool& Pool;
        QSemaphore& Released;
        int Threads;
        ~Restore() {
            Released.release();
            Pool.waitForDone();
            Pool.setMaxThreadCount(Threads);
        }
    } restore{pool, released, threads};
    pool.start([&released] { released.acquire(); });

    Picture("a", after);
    // The period's look at the shown file goes first, then the level of the
    // version the path still knows.
    reduced.SetLookAgain(std::chrono::milliseconds(50));
    QTest::qWait(300);
    reduced.SetLookAgain(std::chrono::hours(1));
    EXPECT_TRUE(reduced.Get(path, 4).isNull());
    QTest::qWait(100);
    released.release();

    EXPECT_TRUE(QTest::qWaitFor([&] { return reduced.Get(path, 4) == ReducedLevels(after)[3]; }, 10000))
        << "the level stays on its way for a file that is gone";
}

// A file rewritten while the view shows it and paints nothing is seen all
// the same, within a period of looking.
TEST_F(ReducedPicturesTest, AFileChangedWhileNothingPaintsIsSeenOnTime) {
    const QImage before = Pattern(20, 20, 13), after = Pattern(20, 20, 14);
    const std::string path = Picture("a", before);
    ReducedPictures reduced(Cache());
    reduced.SetLookAgain(std::chrono::milliseconds(50));
    ASSERT_EQ(Wait(reduced, path, 1), ReducedLevels(before)[0]);
    QSignalSpy arrived(&reduced, &ReducedPictures::Arrived);
    Picture("a", after);
    ASSERT_TRUE(arrived.wait(5000)) << "no news without a paint";
    EXPECT_EQ(Wait(reduced, path, 1), ReducedLevels(after)[0]);
}

// A picture changed on disk is seen through every name that shows it,
// whether its folder is watched (the kernel tells of renames and writes
// there; a file of several names is looked at through one of them) or not
// (every name looked at on the timer). Two names of one file in the map's
// folder, a third in another folder; the change made in several ways.
TEST_F(ReducedPicturesTest, AChangeOnDiskIsSeenThroughEveryNameThatShowsIt) {
    enum class Change { InPlaceThroughOtherFolder, InPlaceThroughFirst, RenameOverFirst, RenameOverSecond, Removed };
    struct Case {
        const char* Name;
        Change How;
        bool FirstChanges, SecondChanges;  // the new pixels through "a", through "b"
    };
    const Case cases[] = {
        {"written in place through a name in another folder", Change::InPlaceThroughOtherFolder, true, true},
        {"written in place through the first name", Change::InPlaceThroughFirst, true, true},
        {"replaced by a rename over the first name", Change::RenameOverFirst, true, false},
        {"replaced by a rename over the second name", Change::RenameOverSecond, false, true},
        {"the second name removed", Change::Removed, false, true},
    };
    int round = 0;
    for (const bool watching : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (watching ? ", folder watched" : ", folder not watched"));
            const QImage before = Pattern(20, 20, 20 + round), after = Pattern(20, 20, 40 + round);
            const std::string tag = std::to_string(round++);
            const std::string a = Picture("a" + tag, before), b = folder.File("b" + tag + ".bmp");
            const std::string other = folder.File("other" + tag);
            ASSERT_EQ(::mkdir(ToUtf8(other).c_str(), 0700), 0);
            const std::string c3 = other + "/c.bmp";
            ASSERT_EQ(::link(ToUtf8(a).c_str(), ToUtf8(b).c_str()), 0);
            ASSERT_EQ(::link(ToUtf8(a).c_str(), ToUtf8(c3).c_str()), 0);

            ReducedPictures reduced(Cache());
            reduced.SetFolderWatching(watching);
            reduced.SetLookAgain(std::chrono::milliseconds(50));
            ASSERT_EQ(Wait(reduced, a, 1), ReducedLevels(before)[0]);
            ASSERT_EQ(Wait(reduced, b, 1), ReducedLevels(before)[0]);
            QTest::qWait(120);  // a period or two: every name settled in its way of being looked at

            const std::string scratch = folder.File("scratch" + tag + ".bmp");
            ASSERT_TRUE(WriteBmpFile(after, scratch));
            switch (c.How) {
                case Change::InPlaceThroughOtherFolder: WriteBytes(c3, ReadBytes(scratch)); break;
                case Change::InPlaceThroughFirst: WriteBytes(a, ReadBytes(scratch)); break;
                case Change::RenameOverFirst: ASSERT_EQ(::rename(ToUtf8(scratch).c_str(), ToUtf8(a).c_str()), 0); break;
                case Change::RenameOverSecond: ASSERT_EQ(::rename(ToUtf8(scratch).c_str(), ToUtf8(b).c_str()), 0); break;
                case Change::Removed: ASSERT_EQ(::unlink(ToUtf8(b).c_str()), 0); break;
            }
            const QImage wantA = ReducedLevels(c.FirstChanges ? after : before)[0];
            const QImage wantB = c.How == Change::Removed ? QImage() : ReducedLevels(c.SecondChanges ? after : before)[0];
            EXPECT_TRUE(QTest::qWaitFor([&] { return reduced.Get(b, 1) == wantB; }, 5000)) << "through the second name";
            EXPECT_TRUE(QTest::qWaitFor([&] { return reduced.Get(a, 1) == wantA; }, 5000)) << "through the first name";
            // And it stays so: nothing later puts the old pixels back (a name
            // left on the old file may be made again, its change time moved).
            QTest::qWait(120);
            EXPECT_TRUE(QTest::qWaitFor([&] { return reduced.Get(a, 1) == wantA && reduced.Get(b, 1) == wantB; }, 5000));
        }
}

// A file of one name in a watched folder is never looked at on the timer:
// the folder's watch alone tells of its change, however long the period.
TEST_F(ReducedPicturesTest, AWatchedFolderTellsOfAChangeWithoutWaitingForThePeriod) {
    const QImage before = Pattern(20, 20, 60), after = Pattern(20, 20, 61), later = Pattern(20, 20, 62);
    const std::string path = Picture("a", before);
    ReducedPictures reduced(Cache());
    reduced.SetLookAgain(std::chrono::milliseconds(20));
    ASSERT_EQ(Wait(reduced, path, 1), ReducedLevels(before)[0]);
    QTest::qWait(150);  // the folder watched, and the file looked at once since
    reduced.SetLookAgain(std::chrono::hours(1));
    // In place, then by a rename over it, then removed.
    const std::string scratch = folder.File("scratch.bmp");
    ASSERT_TRUE(WriteBmpFile(after, scratch));
    WriteBytes(path, ReadBytes(scratch));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reduced.Get(path, 1) == ReducedLevels(after)[0]; }, 5000));
    Picture("a", later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reduced.Get(path, 1) == ReducedLevels(later)[0]; }, 5000));
    QSignalSpy unreadable(&reduced, &ReducedPictures::Unreadable);
    ASSERT_EQ(::unlink(ToUtf8(path).c_str()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reduced.Get(path, 1).isNull() && !unreadable.isEmpty(); }, 5000));
}

// «Обновить картинку»: the picture's copies go from memory and from the
// disk store, though its file looks as it did.
TEST_F(ReducedPicturesTest, ARenewedPictureIsReadFromItsFileAgain) {
    const QImage pixels = Pattern(20, 20, 15);
    const std::string path = Picture("a", pixels), other = Picture("b", Pattern(20, 20, 16));
    {
        ReducedPictures reduced(Cache());
        ASSERT_FALSE(Wait(reduced, path, 1).isNull());
        ASSERT_FALSE(Wait(reduced, other, 1).isNull());
        QSignalSpy arrived(&reduced, &ReducedPictures::Arrived);
        reduced.Renew(path);
        EXPECT_FALSE(arrived.isEmpty()) << "the view is not told to ask again";
        EXPECT_TRUE(reduced.Get(path, 1).isNull());
        EXPECT_EQ(Wait(reduced, path, 1), ReducedLevels(pixels)[0]);
        EXPECT_EQ(reduced.FilesDecoded(), 3);
    }
    // The store kept the one made anew, and the other as it was.
    ReducedPictures reduced(Cache());
    EXPECT_EQ(Wait(reduced, path, 1), ReducedLevels(pixels)[0]);
    EXPECT_FALSE(Wait(reduced, other, 1).isNull());
    EXPECT_EQ(reduced.FilesDecoded(), 0);
}

// Decoders wait while the levels made and not yet stored pass the bound,
// and everything still arrives.
TEST_F(ReducedPicturesTest, DecodingWaitsForTheStoreOnceTooMuchIsUnwritten) {
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) paths.push_back(Picture("p" + std::to_string(i), Pattern(256, 256, i)));
    int64_t onePicture = 0;
    for (const QImage& level : ReducedLevels(Pattern(256, 256, 0))) onePicture += PackLevel(level).Pixels.size();
    ReducedPictures reduced(Cache());
    const int64_t bound = 2 * onePicture;
    reduced.SetInFlightBound(bound);
    for (const std::string& path : paths) EXPECT_TRUE(reduced.Get(path, 1).isNull());
    for (const std::string& path : paths) EXPECT_EQ(Wait(reduced, path, 1).size(), QSize(128, 128)) << path;
    // Each decoder may finish the picture it had begun.
    EXPECT_LE(reduced.PeakInFlightBytes(), bound + BackgroundReaders() * onePicture);
    EXPECT_GT(reduced.PeakInFlightBytes(), 0);
}

// Another copy of the program holding the store's write lock keeps our
// writes waiting; a level of a picture made meanwhile is answered from what
// was made, not read again from its file once the write gave up.
TEST_F(ReducedPicturesTest, ALevelMadeIsAtHandWhileAnotherCopyHoldsTheStore) {
    const QImage pixels = Pattern(64, 64, 17);
    const std::string path = Picture("a", pixels);
    { ReducedStore made(Cache()); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((Cache() + "/" + ReducedStore::kFileName).c_str(), &other), SQLITE_OK);
    struct Close {
        sqlite3* Db;
        ~Close() { sqlite3_close(Db); }
    } close{other};
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    ReducedPictures reduced(Cache());
    ASSERT_EQ(Wait(reduced, path, 1), ReducedLevels(pixels)[0]);
    // Level 4 was made with the rest and waits to be written.
    EXPECT_EQ(Wait(reduced, path, 4), ReducedLevels(pixels)[3]);
    EXPECT_EQ(reduced.FilesDecoded(), 1) << "a level made already was read again from its file";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
}

TEST_F(ReducedPicturesTest, FilesThatGiveNoPictureAreToldOnce) {
    const std::string missing = folder.File("missing.bmp");
    const std::string text = folder.File("text.bmp");
    WriteBytes(text, "not a picture at all");
    const std::string good = Picture("good", Pattern(4, 4, 5));
    ReducedPictures reduced(Cache());
    QSignalSpy unreadable(&reduced, &ReducedPictures::Unreadable);
    for (const std::string& path : {missing, text, good}) reduced.Get(path, 1);
    Wait(reduced, good, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreadable.size() >= 2; }, 10000));
    std::set<std::string> told;
    for (const QList<QVariant>& signal : unreadable) told.insert(signal[0].value<std::string>());
    EXPECT_EQ(told, (std::set<std::string>{missing, text}));
    // Asking again neither reads nor tells again.
    const int64_t decoded = reduced.FilesDecoded();
    EXPECT_TRUE(reduced.Get(text, 1).isNull());
    QTest::qWait(100);
    EXPECT_EQ(unreadable.size(), 2);
    EXPECT_EQ(reduced.FilesDecoded(), decoded);
}

TEST_F(ReducedPicturesTest, WhatIsCancelledBeforeItStartsIsDroppedAndCanBeAskedAgain) {
    const QImage pixels = Pattern(12, 12, 11);
    const std::string path = Picture("a", pixels);
    ReducedPictures reduced(Cache());
    QSignalSpy arrived(&reduced, &ReducedPictures::Arrived);
    EXPECT_TRUE(reduced.Get(path, 1).isNull());
    reduced.CancelPending();  // the view moved on before the event loop turned
    QTest::qWait(200);
    EXPECT_TRUE(arrived.isEmpty());
    EXPECT_EQ(reduced.FilesDecoded(), 0);
    // Not left as "on its way": asked again, it comes.
    EXPECT_EQ(Wait(reduced, path, 1), ReducedLevels(pixels)[0]);
}

TEST_F(ReducedPicturesTest, TheLevelsBesideAShownOneComeUntoldSoAZoomStepFindsThemAtHand) {
    const QImage pixels = Pattern(64, 64, 12);
    const std::string path = Picture("a", pixels);
    {
        ReducedPictures first(Cache());
        Wait(first, path, 1);
    }
    // Its levels reach the store in the background.
    PictureIdentity identity;
    ASSERT_TRUE(ReadPictureIdentity(path, identity));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ReducedStore(Cache()).Read({{identity, 3}})[0].isNull(); }, 10000));
    ReducedPictures reduced(Cache());
    QSignalSpy arrived(&reduced, &ReducedPictures::Arrived);
    ASSERT_FALSE(Wait(reduced, path, 3).isNull());  // shown now
    ASSERT_EQ(reduced.LevelsFromStore(), 1);
    const qsizetype told = arrived.count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reduced.LevelsFromStore() == 3; }, 10000));
    QTest::qWait(200);  // their delivery, had it told anything
    EXPECT_EQ(arrived.count(), told) << "levels nobody shows made the view repaint";
    const std::vector<QImage> levels = ReducedLevels(pixels);
    EXPECT_EQ(reduced.Get(path, 2), levels[1]);
    EXPECT_EQ(reduced.Get(path, 4), levels[3]);
    EXPECT_EQ(reduced.FilesDecoded(), 0) << "all came from the store";
}

// Names looked at folder by folder in one batch, the folders alternating:
// a plain file, a symbolic link to a file elsewhere, a folder, a link to a
// folder and a name that is not there; each gets its own file's pixels or
// is told, and a change behind the link is seen through it.
TEST_F(ReducedPicturesTest, EachKindOfNameIsLookedAtInItsOwnFolder) {
    const QImage plain = Pattern(20, 20, 70), linked = Pattern(20, 20, 71), changed = Pattern(20, 20, 72);
    ASSERT_EQ(::mkdir(ToUtf8(folder.File("other")).c_str(), 0700), 0);
    const std::string a = Picture("a", plain), target = Picture("other/target", linked);
    const std::string link = folder.File("link.bmp"), folderName = folder.File("other");
    const std::string folderLink = folder.File("folderlink.bmp"), missing = folder.File("other/missing.bmp");
    ASSERT_EQ(::symlink(ToUtf8(target).c_str(), ToUtf8(link).c_str()), 0);
    ASSERT_EQ(::symlink(ToUtf8(folderName).c_str(), ToUtf8(folderLink).c_str()), 0);
    ReducedPictures reduced(Cache());
    reduced.SetLookAgain(std::chrono::milliseconds(50));
    QSignalSpy unreadable(&reduced, &ReducedPictures::Unreadable);
    for (const std::string& path : {a, missing, link, folderName, target, folderLink}) reduced.Get(path, 1);
    EXPECT_EQ(Wait(reduced, a, 1), ReducedLevels(plain)[0]);
    EXPECT_EQ(Wait(reduced, link, 1), ReducedLevels(linked)[0]);
    EXPECT_EQ(Wait(reduced, target, 1), ReducedLevels(linked)[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreadable.size() >= 3; }, 10000));
    std::set<std::string> told;
    for (const QList<QVariant>& signal : unreadable) told.insert(signal[0].value<std::string>());
    EXPECT_EQ(told, (std::set<std::string>{missing, folderName, folderLink}));
    EXPECT_EQ(reduced.FilesDecoded(), 2);
    Picture("other/target", changed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reduced.Get(link, 1) == ReducedLevels(changed)[0]; }, 10000))
        << "a change behind the link is not seen through it";
}

// Getting the whole map ready after an opening: what the disk store holds
// comes into memory untold, so the zoom finds it at hand; nothing else is
// decoded, and a level the store lacks is still made once a view asks.
class PreparedPicturesTest : public ReducedPicturesTest {
protected:
    // A run that shows each file at level 1 and ends; waits until the store holds them.
    void StoreInAnEarlierRun(const std::vector<std::string>& paths) {
        {
            ReducedPictures earlier(Cache());
            for (const std::string& path : paths) ASSERT_FALSE(Wait(earlier, path, 1).isNull());
        }
        for (const std::string& path : paths) {
            PictureIdentity identity;
            ASSERT_TRUE(ReadPictureIdentity(path, identity));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !ReducedStore(Cache()).Read({{identity, 2}})[0].isNull(); }, 10000));
        }
    }
};

TEST_F(PreparedPicturesTest, WhatTheStoreHoldsComesUntoldAndNothingIsDecoded) {
    const QImage stored = Pattern(40, 40, 20), fresh = Pattern(40, 40, 21);
    const std::string a = Picture("a", stored);
    EXPECT_FALSE(ReducedPictures::StoreExists(Cache()));
    StoreInAnEarlierRun({a});
    EXPECT_TRUE(ReducedPictures::StoreExists(Cache()));
    const std::string b = Picture("b", fresh);  // never stored
    ReducedPictures reduced(Cache());
    QSignalSpy arrived(&reduced, &ReducedPictures::Arrived);
    reduced.Prepare(reduced.Key(a), 2);
    reduced.Prepare(reduced.Key(b), 2);
    reduced.SendPrepared();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reduced.LevelsFromStore() == 1; }, 10000));
    QTest::qWait(300);  // their delivery, had it told anything or decoded b
    EXPECT_TRUE(arrived.isEmpty()) << "a level nobody shows made the view repaint";
    EXPECT_EQ(reduced.FilesDecoded(), 0) << "getting ready decoded a file";
    EXPECT_EQ(reduced.Get(a, 2), ReducedLevels(stored)[1]) << "not at hand when the zoom asks";
    // The level the store lacked is not left as on its way: asked, it is made.
    EXPECT_TRUE(reduced.Get(b, 2).isNull());
    EXPECT_EQ(Wait(reduced, b, 2), ReducedLevels(fresh)[1]);
    EXPECT_EQ(reduced.FilesDecoded(), 1);
}

// A view asking while the level is on its way to be got ready: it is told
// when the level comes from the store, and the file is decoded when the
// store did not hold it; a view moving on meanwhile drops neither.
TEST_F(PreparedPicturesTest, AnAskWhileGettingReadyIsAnsweredFromTheStoreOrTheFile) {
    const QImage stored = Pattern(40, 40, 22), fresh = Pattern(40, 40, 23);
    const std::string a = Picture("a", stored);
    StoreInAnEarlierRun({a});
    for (const bool cancelled : {false, true}) {
        const std::string b = Picture(cancelled ? "b2" : "b1", fresh);  // not stored
        ReducedPictures reduced(Cache());
        QSignalSpy arrived(&reduced, &ReducedPictures::Arrived);
        for (const std::string& path : {a, b}) reduced.Prepare(reduced.Key(path), 2);
        reduced.SendPrepared();
        if (cancelled) reduced.CancelPending();
        for (const std::string& path : {a, b}) EXPECT_TRUE(reduced.Get(path, 2).isNull());
        ASSERT_TRUE(arrived.wait(10000)) << "the view waiting for a level is never told (cancelled " << cancelled << ")";
        EXPECT_EQ(Wait(reduced, a, 2), ReducedLevels(stored)[1]);
        EXPECT_EQ(Wait(reduced, b, 2), ReducedLevels(fresh)[1]);
        EXPECT_EQ(reduced.FilesDecoded(), 1) << "cancelled " << cancelled;
    }
}

// A file changed since the store kept it, before or after it was got ready,
// watched or not: the view gets its new pixels, never the stored ones.
TEST_F(PreparedPicturesTest, AFileChangedOnDiskShowsItsNewPixels) {
    struct Case {
        const char* Name;
        bool ChangedAfterReady;
        bool Watching;
    };
    const Case cases[] = {{"changed before, watched", false, true},
                          {"changed before, not watched", false, false},
                          {"changed after, watched", true, true},
                          {"changed after, not watched", true, false}};
    int seed = 30;
    for (const Case& c : cases) {
        const QImage before = Pattern(40, 40, seed++), after = Pattern(40, 40, seed++);
        const std::string path = Picture(std::string("c") + std::to_string(seed), before);
        StoreInAnEarlierRun({path});
        if (!c.ChangedAfterReady) Picture(std::string("c") + std::to_string(seed), after);
        ReducedPictures reduced(Cache());
        reduced.SetFolderWatching(c.Watching);
        reduced.SetLookAgain(std::chrono::milliseconds(50));
        const int64_t decoded = reduced.FilesDecoded();
        reduced.Prepare(reduced.Key(path), 2);
        reduced.SendPrepared();
        if (c.ChangedAfterReady) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return reduced.LevelsFromStore() == 1; }, 10000)) << c.Name;
            QTest::qWait(100);  // its delivery
            Picture(std::string("c") + std::to_string(seed), after);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return reduced.Get(path, 2) == ReducedLevels(after)[1]; }, 10000))
            << c.Name << ": the stored pixels stay";
        EXPECT_EQ(reduced.FilesDecoded(), decoded + 1) << c.Name;
    }
}

TEST_F(ReducedPicturesTest, WithNoCacheFolderPicturesStillArrive) {
    WriteBytes(folder.File("file"), "x");
    const QImage pixels = Pattern(9, 9, 6);
    const std::string path = Picture("a", pixels);
    ReducedPictures reduced(folder.File("file") + "/cache");
    EXPECT_EQ(Wait(reduced, path, 1), ReducedLevels(pixels)[0]);
    EXPECT_FALSE(Exists(folder.File("file") + "/cache"));
}

TEST_F(ReducedPicturesTest, TheMemoryBoundGivesBackTheLeastRecentlyUsed) {
    const std::string a = Picture("a", Pattern(64, 64, 7)), b = Picture("b", Pattern(64, 64, 8));
    ReducedPictures reduced(Cache());
    reduced.SetMemoryBound(32 * 32 * 4);  // one level 1
    Wait(reduced, a, 1);
    Wait(reduced, b, 1);
    // b came last and stays; a went, and is asked again (from the store).
    EXPECT_FALSE(reduced.Get(b, 1).isNull());
    EXPECT_TRUE(reduced.Get(a, 1).isNull());
    EXPECT_FALSE(Wait(reduced, a, 1).isNull());
    EXPECT_EQ(reduced.FilesDecoded(), 2);
}

// Memory kept by use: what is shown stays, what was only fetched ahead goes
// first, also the picture fetched ahead just now.
TEST(ReducedMemoryTest, PicturesFetchedAheadGoBeforeShownOnes) {
    const QImage level(16, 16, QImage::Format_RGB32);  // 1 KB
    const int64_t kb = level.sizeInBytes();
    const PictureIdentity a{1, 1, 1, 1}, b{1, 2, 1, 1};
    ReducedMemory memory;
    memory.SetBound(kb * 5 / 2);
    memory.Put(a, 1, level);
    memory.Put(b, 1, level);
    memory.Put(a, 2, level, true);
    EXPECT_TRUE(memory.Find(a, 1) && memory.Find(b, 1)) << "a level fetched ahead pushed out a shown one";
    EXPECT_FALSE(memory.Find(a, 2));
    memory.SetBound(kb * 7 / 2);
    memory.Put(a, 2, level, true);
    memory.Put(b, 2, level);  // shown: the one fetched ahead goes
    EXPECT_FALSE(memory.Find(a, 2));
    EXPECT_TRUE(memory.Find(a, 1) && memory.Find(b, 1) && memory.Find(b, 2));
}

}  // namespace
