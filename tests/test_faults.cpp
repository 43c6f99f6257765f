// Saving and loading when the machine fails us: a full disk, a folder that
// cannot be written (also as root), a folder removed while the program runs,
// a file held by another copy past the retries, and things in a file's place
// that are no files. The old file always stays whole, failures come back as
// the routines say, nothing hangs, and the program keeps working afterwards.
#include "mapworld.h"

#include "windows/cutter/picturecutter.h"
#include "picture/picturefile.h"
#include "lib/messagebox.h"
#include "lib/textlist.h"
#include "platform/foldernames.h"
#include "platform/radiogroup.h"
#include "support/testsupport.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A full disk for this process: writes past the limit fail with EFBIG (the
// signal that would end the process is ignored meanwhile). Root is bound too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
};

// A folder nobody may create or rename files in: its write bits taken away,
// and for root, who is not stopped by those, the immutable flag set.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& folder1251) : path_(ToUtf8(folder1251)) {
        chmod(path_.c_str(), 0555);
        if (!Effective()) SetImmutable(true);
    }
    ~ReadOnlyFolder() {
        if (immutable_) SetImmutable(false);
        chmod(path_.c_str(), 0755);
    }
    bool Effective() const {
        const std::string probe = path_ + "/.probe";
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return true;
        close(fd);
        unlink(probe.c_str());
        return false;
    }

private:
    void SetImmutable(bool on) {
        const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
        }
        if (fd >= 0) close(fd);
    }
    std::string path_;
    bool immutable_ = false;
};

// Another copy of the program holding a file exclusively until it is gone.
class HeldByAnotherCopy {
public:
    explicit HeldByAnotherCopy(const std::string& path1251) {
        process_.start(QString::fromStdString(HelperProcessPath()),
                       {"hold", QString::fromStdString(ToUtf8(path1251)), "600"});
        EXPECT_TRUE(process_.waitForReadyRead(10000)) << "the other copy did not take the file";
    }
    ~HeldByAnotherCopy() {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

QStringList Entries(const std::string& folder1251) {
    return QDir(QString::fromStdString(ToUtf8(folder1251)))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A map far longer than one write piece.
TextList LongMap() {
    TextList lines;
    for (int i = 0; i < 6000; ++i) lines.push_back("picture" + std::to_string(i) + "|" + std::to_string(i * 3) + "|-5");
    return lines;
}

size_t TextSize(const TextList& lines) {
    size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    return size;
}

// --- The store ------------------------------------------------------------------

struct SaveFault {
    const char* Name;
    rlim_t Limit;   // file-size limit in bytes; RLIM_INFINITY for none
    bool ReadOnly;  // the folder cannot be written
    bool Saved;     // what the save must report
    TextListWrite Why;
    bool ReadOnlyFile = false;  // the file's write bits taken away
};

void PrintTo(const SaveFault& fault, std::ostream* out) { *out << fault.Name; }

class StoreSaveFault : public ::testing::TestWithParam<SaveFault> {
protected:
    TempProgramFolder folder;
    std::string path = folder.File("map.txt");
};

TEST_P(StoreSaveFault, TheOldFileStaysWholeAndTheNextSaveWritesTheChange) {
    const SaveFault& fault = GetParam();
    const std::string old = "old|1|1\r\nlake|2|2\r\n";
    WriteBytes(path, old);
    const TextList lines = LongMap();
    bool saved = false;
    TextListWrite why = TextListWrite::Failed;
    struct stat before {};
    ASSERT_EQ(stat(ToUtf8(path).c_str(), &before), 0);
    if (fault.ReadOnlyFile) chmod(ToUtf8(path).c_str(), 0444);
    {
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (fault.ReadOnly) {
            readOnly = std::make_unique<ReadOnlyFolder>(folder.Path());
            if (!readOnly->Effective()) GTEST_SKIP() << "no way to make a folder read-only here";
        }
        std::unique_ptr<FileSizeLimit> full;
        if (fault.Limit != RLIM_INFINITY) full = std::make_unique<FileSizeLimit>(fault.Limit);
        saved = SaveTextList(lines, path, why);
    }
    EXPECT_EQ(saved, fault.Saved);
    EXPECT_EQ(why, fault.Why);
    struct stat after {};
    ASSERT_EQ(stat(ToUtf8(path).c_str(), &after), 0);
    if (!fault.Saved) EXPECT_EQ(after.st_ino, before.st_ino) << "the old file was replaced";
    if (fault.ReadOnlyFile) {
        EXPECT_EQ(after.st_mode & 07777, 0444u);
        chmod(ToUtf8(path).c_str(), 0644);
    }
    TextList read;
    ASSERT_TRUE(LoadTextList(read, path));
    if (fault.Saved) {
        EXPECT_EQ(read, lines);
    } else {
        EXPECT_EQ(ReadBytes(path), old);
        // The program goes on: with room again, the same list is written whole.
        EXPECT_TRUE(SaveTextList(lines, path));
        ASSERT_TRUE(LoadTextList(read, path));
        EXPECT_EQ(read, lines);
    }
    EXPECT_EQ(Entries(folder.Path()), QStringList{"map.txt"}) << "a temporary file was left behind";
}

const size_t kLongMapSize = TextSize(LongMap());
const rlim_t kPiece = TextListStore::kPieceSize;

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreSaveFault,
    ::testing::Values(SaveFault{"disk_full", 0, false, false, TextListWrite::DiskFull},
                      SaveFault{"one_byte_left", 1, false, false, TextListWrite::DiskFull},
                      SaveFault{"room_for_less_than_a_piece", kPiece - 1, false, false, TextListWrite::DiskFull},
                      SaveFault{"room_for_one_piece", kPiece, false, false, TextListWrite::DiskFull},
                      SaveFault{"full_inside_the_second_piece", kPiece + 1000, false, false, TextListWrite::DiskFull},
                      SaveFault{"one_byte_short", kLongMapSize - 1, false, false, TextListWrite::DiskFull},
                      SaveFault{"room_for_exactly_the_text", kLongMapSize, false, true, TextListWrite::Written},
                      SaveFault{"read_only_folder", RLIM_INFINITY, true, false, TextListWrite::ReadOnlyFolder},
                      SaveFault{"read_only_file", RLIM_INFINITY, false, false, TextListWrite::ReadOnlyFile, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Places where no file can be: the store gives up at once or after its retries.
TEST(StoreNoPlace, PathsThatCannotHoldAFileFailWithoutMakingAnything) {
    TempProgramFolder folder;
    WriteBytes(folder.File("plain"), "a file, not a folder");
    const std::string underAFile = folder.File("plain/map.txt");
    const std::string removed = folder.File("gone/map.txt");
    ForceFolders(folder.File("gone"));
    ASSERT_TRUE(SaveTextList({"a"}, removed));
    ASSERT_TRUE(QDir(QString::fromStdString(ToUtf8(folder.File("gone")))).removeRecursively());
    // Held open by the program (as its own folder is) and then removed: its
    // stand-in still opens, but nothing can be made in it.
    ForceFolders(folder.File("held"));
    const std::string heldGone = HeldFolderName1251(ToUtf8(folder.File("held"))) + "/map.txt";
    ASSERT_TRUE(SaveTextList({"a"}, heldGone));
    ASSERT_TRUE(QDir(QString::fromStdString(ToUtf8(folder.File("held")))).removeRecursively());

    for (const std::string& path : {underAFile, removed, heldGone}) {
        SCOPED_TRACE(path);
        TextListWrite why = TextListWrite::Written;
        EXPECT_FALSE(SaveTextList({"new"}, path, why));
        EXPECT_EQ(why, TextListWrite::FolderMissing);
        TextList lines = {"before"};
        EXPECT_FALSE(LoadTextList(lines, path));
        EXPECT_TRUE(lines.empty());  // as for any missing file
    }
    EXPECT_EQ(ReadBytes(folder.File("plain")), "a file, not a folder");
    EXPECT_EQ(Entries(folder.Path()), QStringList{"plain"});
}

// Runs call on a thread of its own. A call still blocked after a while hangs:
// the FIFO it waits on is then fed a writer now and again until the call
// gives up, so the test fails instead of hanging with it.
template <class Call>
bool FinishesWithoutHanging(Call call, const std::string& fifo1251) {
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(15s) == std::future_status::ready) return true;
    while (done.wait_for(20ms) != std::future_status::ready) {
        const int fd = open(ToUtf8(fifo1251).c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    }
    return false;
}

TEST(StoreNoPlace, AFifoOrAFolderInPlaceOfTheMapIsNeitherReadNorReplacedAndNothingHangs) {
    TempProgramFolder folder;
    const std::string fifo = folder.File("fifo.txt");
    ASSERT_EQ(mkfifo(ToUtf8(fifo).c_str(), 0644), 0);
    const std::string directory = folder.File("directory.txt");
    ForceFolders(directory);
    for (const std::string& path : {fifo, directory}) {
        SCOPED_TRACE(path);
        bool saved = true, loaded = true;
        TextListWrite why = TextListWrite::Written;
        EXPECT_TRUE(FinishesWithoutHanging([&] { saved = SaveTextList({"new"}, path, why); }, fifo));
        EXPECT_EQ(why, TextListWrite::NotAFile);
        EXPECT_TRUE(FinishesWithoutHanging([&] {
            TextList lines;
            loaded = LoadTextList(lines, path);
        }, fifo));
        EXPECT_FALSE(saved);
        EXPECT_FALSE(loaded);
    }
    struct stat info {};
    ASSERT_EQ(stat(ToUtf8(fifo).c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Entries(folder.Path()), (QStringList{"directory.txt", "fifo.txt"}));
}

TEST(PictureNoPlace, AFifoNamedLikeAPictureIsNoPictureAndNothingHangs) {
    TempProgramFolder folder;
    const std::string fifo = folder.File("river.bmp");
    ASSERT_EQ(mkfifo(ToUtf8(fifo).c_str(), 0644), 0);
    bool loaded = true;
    EXPECT_TRUE(FinishesWithoutHanging([&] {
        QImage picture;
        loaded = LoadPictureFile(fifo, picture);
    }, fifo));
    EXPECT_FALSE(loaded);
}

// --- The program ----------------------------------------------------------------

// The program with one map open, every box and error caught.
class ProgramFaults : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("river.bmp", 30, 20);
        world.Picture("lake.bmp", 10, 10);
        world.Map("m", {"river|120|40", "lake|5|6"});
        SetMessageBoxSink([this](const std::string&, const std::string& text, uint8_t) {
            boxes.push_back(text);
            return uint8_t(1);
        });
        SetStandardErrorSink([this](const QString& message) { errors.push_back(message); });
        world.Start({"m"});
        ASSERT_EQ(ProgramEditor()->Map().Lines(), (TextList{"river|120|40", "lake|5|6"}));
        original = ReadBytes(world.MapPath("m"));
    }
    void TearDown() override {
        world.Stop();
        SetMessageBoxSink({});
        SetStandardErrorSink({});
    }
    // Opens a map as the open button does (MapWorld::Open would drop our sinks).
    void Open(const char* name) {
        ProgramEditor()->Controls().MapSelector->setEditText(QString::fromUtf8(name));
        ProgramEditor()->Controls().OpenMap->click();
    }
    // Moves picture 0 right by 10 and presses "save coordinates".
    void MoveAndSave() {
        ProgramEditor()->Controls().PictureList->setCurrentRow(0);
        ProgramEditor()->Controls().StepButtons[9]->click();
        ProgramEditor()->Controls().SaveCoordinates->click();
    }

    MapWorld world;
    std::string original;
    std::vector<std::string> boxes;
    std::vector<QString> errors;
};

enum class Fault {
    DiskFull,
    ReadOnlyFolder,
    HeldByAnotherCopy,
    FolderRemoved,
    FolderRenamed,
    ReadOnlyFile,
    FifoInPlace,
};

struct ProgramFault {
    const char* Name;
    Fault Kind;
    const char* Cause = "";  // words of the reason the user is told
};

void PrintTo(const ProgramFault& fault, std::ostream* out) { *out << fault.Name; }

// The file a command writes, the command, and what the file holds after it
// ran once refused and once more when the fault is gone.
struct SavedFile {
    const char* Name;
    std::string (*Path)(const MapWorld&);
    void (*Command)(int round);
    const char* Head;
    const char* Afterwards;
};

void PrintTo(const SavedFile& file, std::ostream* out) { *out << file.Name; }

const SavedFile kSavedFiles[] = {
    {"map", [](const MapWorld& world) { return world.MapPath("m"); },
     [](int) {
         ProgramEditor()->Controls().PictureList->setCurrentRow(0);
         ProgramEditor()->Controls().StepButtons[9]->click();
         ProgramEditor()->Controls().SaveCoordinates->click();
     },
     "Изменение не записано в карту:\r", "river|140|40\r\nlake|5|6\r\n"},
    {"catalogue", [](const MapWorld& world) { return world.folder.File(Text1251("Список карт.txt")); },
     [](int round) {
         AnswerNextPrompt(round == 0 ? "second" : "third");
         ProgramEditor()->Controls().AddMap->click();
     },
     "Изменение не записано в список карт:\r", "m\r\nsecond\r\nthird\r\n"},
};

class FailedSaves : public ProgramFaults, public ::testing::WithParamInterface<std::tuple<SavedFile, ProgramFault>> {};

// A save that the file or its folder refuses is told once, naming the file
// and why; the file stays as it was, and the change stays in the editor, so
// the next save that can write writes it, with everything else it holds.
TEST_P(FailedSaves, AreToldOnceAndTheNextSaveWritesTheChange) {
    const auto& [file, fault] = GetParam();
    const std::string folder = world.folder.Path();
    const std::string path = file.Path(world);
    const std::string before = ReadBytes(path);
    const std::string moved = folder + "-moved";
    struct stat old {};
    ASSERT_EQ(stat(ToUtf8(path).c_str(), &old), 0);
    {
        std::unique_ptr<FileSizeLimit> full;
        std::unique_ptr<ReadOnlyFolder> readOnly;
        std::unique_ptr<HeldByAnotherCopy> held;
        switch (fault.Kind) {
            case Fault::DiskFull: full = std::make_unique<FileSizeLimit>(2); break;
            case Fault::ReadOnlyFolder:
                readOnly = std::make_unique<ReadOnlyFolder>(folder);
                if (!readOnly->Effective()) GTEST_SKIP() << "no way to make a folder read-only here";
                break;
            case Fault::HeldByAnotherCopy: held = std::make_unique<HeldByAnotherCopy>(path); break;
            case Fault::FolderRemoved:
                ASSERT_TRUE(QDir(QString::fromStdString(ToUtf8(folder))).removeRecursively());
                break;
            case Fault::FolderRenamed: ASSERT_EQ(rename(ToUtf8(folder).c_str(), ToUtf8(moved).c_str()), 0); break;
            case Fault::ReadOnlyFile: ASSERT_EQ(chmod(ToUtf8(path).c_str(), 0444), 0); break;
            case Fault::FifoInPlace:
                ASSERT_EQ(unlink(ToUtf8(path).c_str()), 0);
                ASSERT_EQ(mkfifo(ToUtf8(path).c_str(), 0644), 0);
                break;
        }
        file.Command(0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].find(Text1251(file.Head) + path + "\r"), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(Text1251(fault.Cause)), std::string::npos) << boxes[0];
        switch (fault.Kind) {
            case Fault::FolderRemoved:
                EXPECT_FALSE(Exists(folder)) << "the save made the removed folder again";
                break;
            case Fault::FolderRenamed: EXPECT_FALSE(Exists(folder)); break;
            case Fault::FifoInPlace: break;
            default: {
                EXPECT_EQ(ReadBytes(path), before);
                struct stat now {};
                ASSERT_EQ(stat(ToUtf8(path).c_str(), &now), 0);
                EXPECT_EQ(now.st_ino, old.st_ino) << "the file was replaced";
                EXPECT_EQ(now.st_mode & 0777, fault.Kind == Fault::ReadOnlyFile ? 0444u : old.st_mode & 0777);
            }
        }
    }
    // The fault goes: the file as it was is back.
    switch (fault.Kind) {
        case Fault::FolderRemoved:
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ToUtf8(folder))));
            WriteBytes(path, before);
            break;
        case Fault::FolderRenamed: ASSERT_EQ(rename(ToUtf8(moved).c_str(), ToUtf8(folder).c_str()), 0); break;
        case Fault::ReadOnlyFile: chmod(ToUtf8(path).c_str(), 0644); break;
        case Fault::FifoInPlace:
            unlink(ToUtf8(path).c_str());
            WriteBytes(path, before);
            break;
        default: break;
    }
    boxes.clear();
    file.Command(1);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadBytes(path), file.Afterwards);
    for (const QString& entry : Entries(folder)) EXPECT_FALSE(entry.startsWith('.')) << entry.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedSaves,
    ::testing::Combine(::testing::ValuesIn(kSavedFiles),
                       ::testing::Values(ProgramFault{"disk_full", Fault::DiskFull, "места"},
                                         ProgramFault{"read_only_folder", Fault::ReadOnlyFolder, "В папку файла нельзя"},
                                         ProgramFault{"held_by_another_copy", Fault::HeldByAnotherCopy, "занят другой"},
                                         ProgramFault{"folder_removed", Fault::FolderRemoved, "Папки этого файла нет"},
                                         ProgramFault{"folder_renamed", Fault::FolderRenamed, "Папки этого файла нет"},
                                         ProgramFault{"read_only_file", Fault::ReadOnlyFile, "только для чтения"},
                                         ProgramFault{"fifo_in_place", Fault::FifoInPlace, "не обычный файл"})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
    });

TEST_F(ProgramFaults, TheProgramFolderRemovedWhileRunning) {
    const std::string folder = world.folder.Path();
    ASSERT_TRUE(QDir(QString::fromStdString(ToUtf8(folder))).removeRecursively());

    // Opening the map again finds no file: an empty map, nothing reported.
    Open("m");
    EXPECT_TRUE(ProgramEditor()->Map().Lines().empty());
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 0);
    EXPECT_TRUE(ProgramEditor()->Tiles().empty());
    // The moving commands have nothing to move and nothing to write.
    MoveAndSave();
    ProgramEditor()->Controls().MoveWhat->SetItemIndex(1);
    ProgramEditor()->Controls().StepButtons[0]->click();
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errors.empty());

    // The folder back with its map: the same command opens it again.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ToUtf8(world.folder.File("img")))));
    world.Picture("river.bmp", 30, 20);
    ASSERT_TRUE(SaveTextList({"river|1|2"}, world.MapPath("m")));
    Open("m");
    EXPECT_EQ(ProgramEditor()->Map().Lines(), TextList{"river|1|2"});
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_EQ(world.Tile(0)->Left(), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProgramFaults, PicturesRemovedBeforeAnOpeningAreReportedOneByOne) {
    ASSERT_TRUE(QDir(QString::fromStdString(ToUtf8(world.folder.File("img")))).removeRecursively());
    Open("m");
    EXPECT_EQ(ProgramEditor()->Controls().PictureList->count(), 2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], Text1251("Нет файла изображения:") + "\r" + world.folder.File("img/river.bmp"));
    EXPECT_EQ(boxes[1], Text1251("Нет файла изображения:") + "\r" + world.folder.File("img/lake.bmp"));
    EXPECT_TRUE(errors.empty());
}

// --- The picture cutter ---------------------------------------------------------

class CutterSaveFault : public ::testing::TestWithParam<ProgramFault> {
protected:
    void SetUp() override {
        form = std::make_unique<PictureCutter>();
        source = folder.File("source.bmp");
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(QString::fromStdString(ToUtf8(source)), "BMP"));
        ForceFolders(folder.File("img"));
        WriteBytes(folder.File("img/kray.bmp"), "the old picture");
        SetStandardErrorSink([this](const QString& message) { errors.push_back(message); });
        // «Да» to replacing the picture of that name.
        SetMessageBoxSink([](const std::string&, const std::string&, uint8_t) { return uint8_t(1); });
        form->LoadPicture(source);
    }
    void TearDown() override {
        SetStandardErrorSink({});
        SetMessageBoxSink({});
    }

    // "Сохранить..." with the name typed into the prompt.
    void SaveAs(const char* name) {
        OnNextModal([name](QWidget* modal) {
            modal->findChild<QLineEdit*>()->setText(QString::fromUtf8(name));
            for (auto* button : modal->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK")) button->click();
        });
        form->Save->click();
    }

    TempProgramFolder folder;
    std::unique_ptr<PictureCutter> form;
    std::string source;
    std::vector<QString> errors;
};

// A picture the cutter cannot write is reported in the standard error box;
// the picture of that name on disk stays as it was, and saving works again
// once the fault is gone.
TEST_P(CutterSaveFault, AFailedSaveSaysSoAndLeavesTheOldPicture) {
    const std::string img = folder.File("img");
    const std::string target = folder.File("img/kray.bmp");
    {
        std::unique_ptr<FileSizeLimit> full;
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (GetParam().Kind == Fault::DiskFull) full = std::make_unique<FileSizeLimit>(100);
        if (GetParam().Kind == Fault::ReadOnlyFolder) {
            readOnly = std::make_unique<ReadOnlyFolder>(img);
            if (!readOnly->Effective()) GTEST_SKIP() << "no way to make a folder read-only here";
        }
        SaveAs("kray");
    }
    // Not written: the title still shows the page.
    EXPECT_EQ(FromQString(form->windowTitle()), source);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(FromQString(errors[0]), Text1251("Не удалось записать картинку:\n") + target);
    EXPECT_EQ(ReadBytes(target), "the old picture");
    errors.clear();
    SaveAs("kray");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(QImage(QString::fromStdString(ToUtf8(target))).size(), QSize(120, 80));
    EXPECT_EQ(Entries(img), QStringList{"kray.bmp"}) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Faults, CutterSaveFault,
                         ::testing::Values(ProgramFault{"disk_full", Fault::DiskFull},
                                           ProgramFault{"read_only_folder", Fault::ReadOnlyFolder}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CutterSaveFault, AFolderRemovedWhileRunningIsMadeAgainBySaving) {
    ASSERT_TRUE(QDir(QString::fromStdString(ToUtf8(folder.Path()))).removeRecursively());
    SaveAs("kray");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(QImage(QString::fromStdString(ToUtf8(folder.File("img/kray.bmp")))).size(), QSize(120, 80));
}

}  // namespace

namespace {

// Whatever stands in the picture's place, saving neither hangs nor writes
// into it: a FIFO is replaced by the picture, a folder is reported and stays.
TEST_F(CutterSaveFault, AFifoOrAFolderInThePicturesPlace) {
    const std::string target = folder.File("img/kray.bmp");
    unlink(ToUtf8(target).c_str());
    ASSERT_EQ(mkfifo(ToUtf8(target).c_str(), 0644), 0);
    SaveAs("kray");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(QImage(QString::fromStdString(ToUtf8(target))).size(), QSize(120, 80));

    unlink(ToUtf8(target).c_str());
    ForceFolders(target);
    SaveAs("kray");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(FromQString(errors[0]), Text1251("Не удалось записать картинку:\n") + target);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(ToUtf8(target))).isDir());
    EXPECT_EQ(Entries(folder.File("img")), QStringList{"kray.bmp"});
}

}  // namespace
