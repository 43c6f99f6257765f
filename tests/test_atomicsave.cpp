// Replacing saves of maps and pictures: a disk that fails midway through the
// new file, names as long as a file name may be, and temporary files left by
// saves that were killed, while other copies of the program save beside them.
#include "windows/cutter/picturecutter.h"
#include "picture/bmpfilewriter.h"
#include "lib/paths.h"
#include "lib/textlist.h"
#include "platform/lockedfile.h"
#include "platform/text1251.h"
#include "support/failingdisk.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Names in failure messages as text, not as arrays of characters.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

struct DiskFault {
    const char* Name;
    size_t Room;  // bytes the disk still takes; SIZE_MAX for any number
    bool FlushFails;
};

void PrintTo(const DiskFault& fault, std::ostream* out) { *out << fault.Name; }

QStringList Entries(const std::string& folder1251) {
    return QDir(QString::fromStdString(ToUtf8(folder1251)))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList TemporaryFiles(const std::string& folder1251) {
    return Entries(folder1251).filter(QRegularExpression(QStringLiteral("^\\.zemlevid-[A-Za-z0-9]{10}\\.tmp$")));
}

// Saves, in this process and in the copies it starts, as on a file system
// that has no unnamed files: each new text gets a named temporary file.
class NamedTemporaries {
public:
    NamedTemporaries() { AllowUnnamedTemporaries(false); }
    ~NamedTemporaries() { AllowUnnamedTemporaries(true); }
    NamedTemporaries(const NamedTemporaries&) = delete;
    NamedTemporaries& operator=(const NamedTemporaries&) = delete;
    static void For(QProcess& process) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZEMLEVID_NAMED_TEMPORARIES"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
    }
};

// Longer than one write piece of the store.
TextList LongMap() {
    TextList lines;
    for (int i = 0; i < 6000; ++i) lines.push_back("lake" + std::to_string(i) + "|" + std::to_string(i * 7) + "|3");
    return lines;
}

size_t TextSize(const TextList& lines) {
    size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    return size;
}

const DiskFault kDiskFaults[] = {
    {"no_room_at_all", 0, false},
    {"room_for_a_few_bytes", 100, false},
    {"room_for_exactly_one_piece", TextListStore::kPieceSize, false},
    {"one_byte_short", TextSize(LongMap()) - 1, false},
    {"the_flush_fails", SIZE_MAX, true},
};

auto FaultName = [](const auto& info) { return std::string(info.param.Name); };

// --- Maps -----------------------------------------------------------------------

class MapSaveOnFailingDisk : public ::testing::TestWithParam<DiskFault> {};

TEST_P(MapSaveOnFailingDisk, FailsAndLeavesTheOldMapWhole) {
    TempProgramFolder folder;
    const std::string path = folder.File("map.txt");
    const std::string old = "old|1|1\r\nlake|2|2\r\n";
    WriteBytes(path, old);
    const TextList lines = LongMap();
    {
        FailingDisk disk(GetParam().Room, GetParam().FlushFails);
        EXPECT_FALSE(SaveTextList(lines, path));
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(folder.Path()), QStringList{"map.txt"}) << "a temporary file was left behind";
    // With room again the same list is written whole.
    ASSERT_TRUE(SaveTextList(lines, path));
    TextList read;
    ASSERT_TRUE(LoadTextList(read, path));
    EXPECT_EQ(read, lines);
}

INSTANTIATE_TEST_SUITE_P(Faults, MapSaveOnFailingDisk, ::testing::ValuesIn(kDiskFaults), FaultName);

// --- Pictures from the cutter ------------------------------------------------------

// The cutter's test picture, 120 x 80, is written as a 24-bit BMP: a 54-byte
// header and rows of 360 bytes.
constexpr size_t kPictureFileSize = 54 + 80 * 360;

const DiskFault kPictureDiskFaults[] = {
    {"no_room_at_all", 0, false},
    {"room_for_the_header_only", 54, false},
    {"room_for_half_the_rows", 54 + 40 * 360, false},
    {"one_byte_short", kPictureFileSize - 1, false},
    {"the_flush_fails", SIZE_MAX, true},
};

class PictureSaveOnFailingDisk : public ::testing::TestWithParam<DiskFault> {
protected:
    void SetUp() override {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        source = folder.File("source.bmp");
        ASSERT_TRUE(picture.save(QString::fromStdString(ToUtf8(source)), "BMP"));
        ForceFolders(folder.File("img"));
        WriteBytes(target, "the old picture");
        form = std::make_unique<PictureCutter>();
        form->LoadPicture(source);
    }

    TempProgramFolder folder;
    std::string source;
    std::string target = folder.File("img/kray.bmp");
    std::unique_ptr<PictureCutter> form;
};

TEST_P(PictureSaveOnFailingDisk, SaysSoAndLeavesTheOldPictureWhole) {
    std::string message;
    {
        FailingDisk disk(GetParam().Room, GetParam().FlushFails);
        try {
            form->SavePicture("kray");
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
    }
    EXPECT_EQ(message, Text1251("Не удалось записать картинку:\n") + target);
    EXPECT_EQ(ReadBytes(target), "the old picture");
    EXPECT_EQ(Entries(folder.File("img")), QStringList{"kray.bmp"}) << "a temporary file was left behind";
    form->SavePicture("kray");
    EXPECT_EQ(QImage(QString::fromStdString(ToUtf8(target))).size(), QSize(120, 80));
    EXPECT_EQ(ReadBytes(target).size(), kPictureFileSize);
}

INSTANTIATE_TEST_SUITE_P(Faults, PictureSaveOnFailingDisk, ::testing::ValuesIn(kPictureDiskFaults), FaultName);

// --- Long names ------------------------------------------------------------------

// A file whose name takes nearly all of the 255 bytes a name may have is
// replaced like any other: the temporary file's name does not grow with it.
TEST(LongNames, AFileThatCanBeOpenedCanBeSaved) {
    struct Case {
        const char* Name;
        std::string Name1251;  // without its extension
        bool Picture;
    };
    const std::vector<Case> cases = {
        {"map_of_246_latin_letters", std::string(246, 'm'), false},
        {"map_of_125_cyrillic_letters", std::string(125, char(0xE6)), false},  // 'ж', two bytes on disk
        {"picture_of_251_latin_letters", std::string(251, 'p'), true},
    };
    TempProgramFolder folder;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = folder.File(c.Name1251 + (c.Picture ? ".bmp" : ".txt"));
        ASSERT_LE(ToUtf8(ExtractName(path)).size(), size_t(NAME_MAX));
        WriteBytes(path, "the old file");
        if (c.Picture) {
            ASSERT_TRUE(WriteBmpFile(picture, path));
            EXPECT_EQ(QImage(QString::fromStdString(ToUtf8(path))).size(), QSize(20, 10));
        } else {
            ASSERT_TRUE(SaveTextList({"river|1|2"}, path));
            EXPECT_EQ(ReadBytes(path), "river|1|2\r\n");
        }
        EXPECT_TRUE(TemporaryFiles(folder.Path()).isEmpty());
    }
}

// --- Temporary files of saves that did not finish -----------------------------------

// Another copy that has begun a save of path and is writing it.
class SaveInProgress {
public:
    explicit SaveInProgress(const std::string& path1251, bool named = true) {
        if (named) NamedTemporaries::For(process_);
        process_.start(QString::fromStdString(HelperProcessPath()),
                       {"begin", QString::fromStdString(ToUtf8(path1251)), "600"});
        EXPECT_TRUE(process_.waitForReadyRead(10000)) << "the other copy did not begin its save";
    }
    ~SaveInProgress() { Kill(); }
    // Ends the copy as a crash or a kill would, its save unfinished.
    void Kill() {
        if (process_.state() == QProcess::NotRunning) return;
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

TEST(UnfinishedSaves, AKilledSavesTemporaryFileGoesWithTheNextSaveThereButARunningOneStays) {
    TempProgramFolder folder;
    NamedTemporaries named;
    const std::string map = folder.File("map.txt");
    WriteBytes(map, "old|1|1\r\n");

    SaveInProgress killed(folder.File("killed.txt"));
    const QStringList killedTemporary = TemporaryFiles(folder.Path());
    ASSERT_EQ(killedTemporary.size(), 1);
    killed.Kill();
    ASSERT_EQ(TemporaryFiles(folder.Path()), killedTemporary) << "a killed save leaves its file";

    SaveInProgress running(folder.File("running.txt"));
    QStringList runningTemporary = TemporaryFiles(folder.Path());
    runningTemporary.removeAll(killedTemporary[0]);
    ASSERT_EQ(runningTemporary.size(), 1);

    // Names like ours that are not ours, and things of our pattern that are
    // no files of ours, are left alone.
    const QStringList others = {".zemlevid-abc123456.tmp", ".zemlevid-abc1234567.tmp.old",
                                "zemlevid-abc1234567.tmp", ".zemlevid-abc1234567.TMP", ".zemlevid-abc-234567.tmp",
                                ".zv-abc123.tmp"};
    for (const QString& name : others) WriteBytes(folder.File(FromQString(name)), "kept");
    ForceFolders(folder.File(".zemlevid-folder1234.tmp"));
    ASSERT_EQ(symlink("map.txt", ToUtf8(folder.File(".zemlevid-linked1234.tmp")).c_str()), 0);
    const QStringList alwaysThere =
        QStringList(others) << ".zemlevid-folder1234.tmp" << ".zemlevid-linked1234.tmp" << "map.txt";

    ASSERT_TRUE(SaveTextList({"new|2|2"}, map));
    QStringList expected = QStringList(alwaysThere) << runningTemporary[0];
    expected.sort();
    EXPECT_EQ(Entries(folder.Path()), expected);
    EXPECT_EQ(ReadBytes(folder.File(FromQString(runningTemporary[0]))), "half a map|1|1\r\n");

    running.Kill();
    ASSERT_TRUE(SaveTextList({"newer|3|3"}, map));
    expected = alwaysThere;
    expected.sort();
    EXPECT_EQ(Entries(folder.Path()), expected);
    for (const QString& name : others) EXPECT_EQ(ReadBytes(folder.File(FromQString(name))), "kept");
    EXPECT_EQ(ReadBytes(map), "newer|3|3\r\n");
}

// Copies saving different files of one folder at once each clear the folder
// of abandoned temporary files: none may take another's file while it is
// being written, so every save succeeds and nothing is left over.
class CopiesSaving : public ::testing::TestWithParam<bool> {};

TEST_P(CopiesSaving, InOneFolderNeverTakeEachOthersFiles) {
    TempProgramFolder folder;
    constexpr int kSaves = 150;
    const QString helper = QString::fromStdString(HelperProcessPath());
    QProcess copies[3];
    const char* names[3] = {"a.txt", "b.txt", "c.txt"};
    for (int i = 0; i < 3; ++i) {
        if (GetParam()) NamedTemporaries::For(copies[i]);
        copies[i].start(helper, {"save", QString::fromStdString(ToUtf8(folder.File(names[i]))),
                                 QString::number(kSaves), QString::number(i)});
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(copies[i].waitForFinished(120000));
        EXPECT_EQ(copies[i].readAllStandardOutput().trimmed().toInt(), kSaves);
        TextList lines;
        ASSERT_TRUE(LoadTextList(lines, folder.File(names[i])));
        EXPECT_EQ(lines.size(), 200u);
    }
    EXPECT_EQ(Entries(folder.Path()), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, CopiesSaving, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

// --- What a save may leave and what it may remove ------------------------------------

TEST(UnfinishedSaves, ASaveKilledAtAnyMomentLeavesNoFileWhereUnnamedFilesExist) {
    TempProgramFolder folder;
    const int probe = open(ToUtf8(folder.Path()).c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
    close(probe);
    const std::string map = folder.File("map.txt");
    WriteBytes(map, "old|1|1\r\n");
    SaveInProgress killed(map, false);
    EXPECT_EQ(Entries(folder.Path()), QStringList{"map.txt"}) << "the text being written has a name";
    killed.Kill();
    EXPECT_EQ(Entries(folder.Path()), QStringList{"map.txt"});
    EXPECT_EQ(ReadBytes(map), "old|1|1\r\n");
}

// Another program holding a record lock (lockf) on a file.
class RecordLockHeld {
public:
    explicit RecordLockHeld(const std::string& path1251) {
        process_.start(QString::fromStdString(HelperProcessPath()),
                       {"lockf", QString::fromStdString(ToUtf8(path1251)), "600"});
        EXPECT_TRUE(process_.waitForReadyRead(10000)) << "the other program took no lock";
    }
    ~RecordLockHeld() {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

// Only a file that is provably an abandoned one of ours goes: our marker, a
// plain file of ours with one name, and nobody's lock of any kind on it.
TEST(UnfinishedSaves, OnlyOurOwnAbandonedFilesAreRemoved) {
    TempProgramFolder folder;
    NamedTemporaries named;
    const std::string map = folder.File("map.txt");
    WriteBytes(map, "old|1|1\r\n");
    const QStringList kept = {".zv-other1.tmp", ".zv-lockf1.tmp", ".zemlevid-lockfHeld1.tmp",
                              ".zemlevid-hardLinked.tmp", "keep.txt", "map.txt"};
    for (const QString& name : kept) WriteBytes(folder.File(FromQString(name)), "theirs");
    ASSERT_EQ(::unlink(ToUtf8(folder.File(".zemlevid-hardLinked.tmp")).c_str()), 0);
    ASSERT_EQ(::link(ToUtf8(folder.File("keep.txt")).c_str(), ToUtf8(folder.File(".zemlevid-hardLinked.tmp")).c_str()),
              0);
    WriteBytes(folder.File(".zemlevid-abandoned1.tmp"), "ours, left by a kill");
    RecordLockHeld first(folder.File(".zv-lockf1.tmp"));
    RecordLockHeld second(folder.File(".zemlevid-lockfHeld1.tmp"));

    ASSERT_TRUE(SaveTextList({"new|2|2"}, map));
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(Entries(folder.Path()), expected);
    EXPECT_EQ(ReadBytes(folder.File(".zemlevid-lockfHeld1.tmp")), "theirs");
    EXPECT_EQ(ReadBytes(map), "new|2|2\r\n");
}

// A save sweeps only the folder its path plainly lies in: never another
// folder that a link or "." and ".." lead it to.
TEST(UnfinishedSaves, ASaveSweepsOnlyTheFolderItsPathLiesIn) {
    struct Case {
        const char* Name;
        const char* Saved;    // the path saved, from the program folder
        const char* Written;  // the file that gets the text, from the base
        const char* Swept;    // the folder that must not be swept, from the base
    };
    const Case cases[] = {
        {"link_into_another_folder", "lnk.txt", "other/real.txt", "other"},
        {"map_name_going_up", "../pm.txt", "pm.txt", "."},
        {"picture_name_going_up_twice", "img/../../escaped.bmp", "escaped.bmp", "."},
    };
    for (const bool unnamed : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (unnamed ? " unnamed" : " named"));
            AllowUnnamedTemporaries(unnamed);
            QTemporaryDir base;
            const std::string root = FromUtf8(base.path().toStdString());
            for (const char* sub : {"/program/img", "/other"}) ForceFolders(root + sub);
            ASSERT_EQ(symlink("../other/real.txt", ToUtf8(root + "/program/lnk.txt").c_str()), 0);
            const std::string swept = root + "/" + c.Swept;
            const QStringList baits = {".zv-other1.tmp", ".zemlevid-abandoned1.tmp"};
            for (const QString& bait : baits) WriteBytes(swept + "/" + FromQString(bait), "bait");
            const QStringList before = Entries(swept);

            ASSERT_TRUE(SaveTextList({"x|1|1"}, root + "/program/" + c.Saved));
            EXPECT_EQ(ReadBytes(root + "/" + c.Written), "x|1|1\r\n");
            const QString written = QString::fromStdString(ExtractName(c.Written));
            QStringList after = Entries(swept);
            after.removeAll(written);
            QStringList expected = before;
            expected.removeAll(written);
            EXPECT_EQ(after, expected);
            struct stat link {};
            EXPECT_TRUE(lstat(ToUtf8(root + "/program/lnk.txt").c_str(), &link) == 0 && S_ISLNK(link.st_mode));
        }
    }
    AllowUnnamedTemporaries(true);
}

// The umask as the kernel keeps it for the process.
QString UmaskNow() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Umask:")) return QString::fromLatin1(line.mid(6).trimmed());
    return {};
}

// A new file gets the modes the user's umask allows, a replaced one keeps
// its own; the umask itself is never touched, since other threads create
// files meanwhile.
TEST(SavedModes, NewFilesFollowTheUmaskReplacedOnesKeepTheirModeAndTheUmaskStays) {
    const mode_t saved = umask(027);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        AllowUnnamedTemporaries(unnamed);
        TempProgramFolder folder;
        const std::string fresh = folder.File("fresh.txt");
        const std::string kept = folder.File("kept.txt");
        WriteBytes(kept, "old\r\n");
        ASSERT_EQ(chmod(ToUtf8(kept).c_str(), 0604), 0);

        std::atomic<bool> done{false};
        QStringList seen;
        std::thread watcher([&] {
            while (!done.load()) {
                const QString now = UmaskNow();
                if (now != "0027" && !seen.contains(now)) seen << now;
            }
        });
        bool allSaved = true;
        for (int i = 0; i < 400; ++i) {
            ::unlink(ToUtf8(fresh).c_str());
            allSaved = SaveTextList({"n|1|1"}, fresh) && allSaved;
        }
        done.store(true);
        watcher.join();
        EXPECT_TRUE(allSaved);
        EXPECT_TRUE(seen.isEmpty()) << seen.join(' ').toStdString();

        struct stat info {};
        ASSERT_EQ(stat(ToUtf8(fresh).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        ASSERT_TRUE(SaveTextList({"k|1|1"}, kept));
        ASSERT_EQ(stat(ToUtf8(kept).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0604u);
    }
    AllowUnnamedTemporaries(true);
    umask(saved);
}

}  // namespace
