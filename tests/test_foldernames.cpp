// Folders whose names 1251 cannot hold: reached, read and written through
// their stand-ins, shown by their real names, and never the cause of a file
// written anywhere else.

#include "lib/openfiledialog.h"
#include "lib/paths.h"
#include "platform/executable.h"
#include "platform/folders.h"
#include "platform/foldernames.h"
#include "platform/shownpaths.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names as Linux stores them: UTF-8 bytes, or bytes that are no UTF-8 at all.
struct FolderCase {
    const char* Label;
    std::string NameUtf8;
    // The expected opposite of Holds1251 for the folder's full path, so it is only right while the
    // temporary folder above it has a name 1251 can hold.
    bool NeedsStandIn;
};

void PrintTo(const FolderCase& folder, std::ostream* out) { *out << folder.Label; }

// "SignsOf1251" goes beyond ASCII yet stays inside 1251, while "CyrillicBeside1251" is Cyrillic
// with one letter the code page lacks, so being Cyrillic does not settle the matter. The bytes
// 0xFF and 0xFE never occur in UTF-8.
const FolderCase kFolders[] = {
    {"Latin", "maps", false},
    {"Cyrillic", "Карты мира", false},
    {"SignsOf1251", "€ ‰ № «»", false},
    {"LatinAccent", "josé", true},
    {"Greek", "Ελληνικά", true},
    {"CyrillicBeside1251", "Карта ӂ", true},
    {"NoUtf8", "map\xff\xfe", true},
};

// Reads the names with readdir so that they come back as raw bytes, even those that are no UTF-8.
// A folder that cannot be opened gives the same empty set as an empty one.
std::set<std::string> NamesIn(const std::string& folderUtf8) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folderUtf8.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

bool RealFileHolds(const std::string& pathUtf8, const std::string& bytes) {
    const int fd = ::open(pathUtf8.c_str(), O_RDONLY);
    if (fd < 0) return false;
    // One byte more than expected, so a longer file shows: for "bmp" the buffer is 4 bytes, and a
    // file of 4 or more gives got == 4 instead of 3.
    std::string read(bytes.size() + 1, '\0');
    const ssize_t got = ::read(fd, read.data(), read.size());
    ::close(fd);
    return got == ssize_t(bytes.size()) && read.compare(0, bytes.size(), bytes) == 0;
}

// Bytes that are no UTF-8 turn into replacement characters here, so for such a name the result
// cannot be turned back into the real one.
QString Shown(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

class FolderNames : public ::testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(base_.isValid());
        baseUtf8_ = base_.path().toStdString();
        realUtf8_ = baseUtf8_ + "/" + GetParam().NameUtf8;
        ASSERT_EQ(mkdir(realUtf8_.c_str(), 0700), 0);
        folder_ = FolderName1251(realUtf8_);
    }
    // Qt cannot name a folder whose name is no UTF-8, so cannot remove it.
    void TearDown() override { std::filesystem::remove_all(realUtf8_); }

    // Removes itself when the fixture is destroyed, which is after TearDown has cleared the folder
    // Qt could not name.
    QTemporaryDir base_;
    std::string baseUtf8_;
    std::string realUtf8_;
    std::string folder_;
};

TEST_P(FolderNames, AFolderKeepsItsNameWhen1251HoldsItAndGetsAStandInOtherwise) {
    EXPECT_EQ(Holds1251(realUtf8_), !GetParam().NeedsStandIn);
    if (!GetParam().NeedsStandIn) {
        EXPECT_EQ(ToUtf8(folder_), realUtf8_) << "a folder 1251 can name is passed on byte for byte";
        return;
    }
    // A question mark is the usual substitute for a character the code page lacks; a path holding
    // one would name some other folder.
    EXPECT_EQ(folder_.find('?'), std::string::npos) << folder_;
    EXPECT_EQ(folder_.rfind("/proc/self/fd/", 0), 0u) << folder_;
    // Opening the folder anew on each call would give another descriptor number and so a different
    // path.
    EXPECT_EQ(FolderName1251(realUtf8_), folder_) << "one folder, one stand-in";
}

TEST_P(FolderNames, FilesAreFoundAndWrittenInsideTheRealFolderAndNowhereElse) {
    ForceFolders(folder_ + "/img/" + Text1251("Лес"));
    WriteBytes(folder_ + "/img/" + Text1251("Лес") + "/River.bmp", "bmp");
    WriteBytes(folder_ + Text1251("/Список карт.txt"), "list");
    EXPECT_TRUE(RealFileHolds(realUtf8_ + "/img/Лес/River.bmp", "bmp"));
    EXPECT_TRUE(RealFileHolds(realUtf8_ + "/Список карт.txt", "list"));
    // Catches a name altered in conversion, which would have made a second folder next to the real
    // one while the writes still seemed to succeed.
    EXPECT_EQ(NamesIn(baseUtf8_), std::set<std::string>{GetParam().NameUtf8}) << "something was made beside it";

    // Found whatever the case, and given back in the form it was asked in.
    EXPECT_EQ(FindFileNoCase(folder_ + "/img/" + Text1251("Лес") + "/river.BMP"),
              folder_ + "/img/" + Text1251("Лес") + "/River.bmp");
    EXPECT_EQ(NoCaseFolder(folder_).FindFolder("IMG"), folder_ + "/img");
    EXPECT_EQ(CurrentFolder(), folder_ + "/img/" + Text1251("Лес"));
    // The current folder outlasts the test, so it is moved out of the tree that TearDown is about
    // to remove.
    ASSERT_TRUE(SetCurrentFolder("/"));
}

TEST_P(FolderNames, TextsShowTheRealNameAndAChosenPathComesBackToTheStandIn) {
    const QString real = Shown(realUtf8_);
    EXPECT_EQ(ShownText(folder_), real);
    EXPECT_EQ(ShownText(Text1251("Не удалось записать картинку:\n") + folder_ + "/img/a.bmp"),
              QStringLiteral("Не удалось записать картинку:\n") + real + "/img/a.bmp");
    EXPECT_EQ(ShownText(Text1251("Не удалось прочитать карту:\r") + folder_ + Text1251("/Карта.txt\rОна занята")),
              QStringLiteral("Не удалось прочитать карту:\r") + real + QStringLiteral("/Карта.txt\rОна занята"));
    EXPECT_EQ(PathFromShown(real + QStringLiteral("/img/кусок.bmp")), folder_ + "/img/" + Text1251("кусок.bmp"));
    EXPECT_EQ(PathFromShown(real), folder_);
}

INSTANTIATE_TEST_SUITE_P(Names, FolderNames, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(FolderStandIns, OnlyAWholeStandInIsShownAsItsFolder) {
    QTemporaryDir base;
    const std::string real = base.path().toStdString() + "/josé";
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    const std::string folder = FolderName1251(real);
    const QString shown = ShownText(folder);
    struct Case {
        std::string Text;
        QString Shown;
    };
    const Case cases[] = {
        {folder + "/a.bmp", shown + "/a.bmp"},
        {"\"" + folder + "\" " + folder, "\"" + shown + "\" " + shown},
        {folder + "7/a.bmp", QString::fromStdString(folder + "7/a.bmp")},    // another handle
        {"img" + folder, QString::fromStdString("img" + folder)},            // inside another name
        {"/proc/self/fd/", QStringLiteral("/proc/self/fd/")},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownText(c.Text), c.Shown) << c.Text;

    // A sibling whose name only begins like the folder's is not the folder.
    EXPECT_EQ(PathFromShown(Shown(real + "2/a.bmp")).find("/proc/"), std::string::npos);
    // The match is bound to the start of the path as well: with a letter in front, the folder's
    // name is only a part of some other path.
    EXPECT_EQ(PathFromShown(QStringLiteral("x") + Shown(real)).find("/proc/"), std::string::npos);
}

TEST(FolderStandIns, AFolderThatCannotBeOpenedLeadsNowhere) {
    QTemporaryDir base;
    const std::string real = base.path().toStdString() + "/josé/programme";  // never made
    const std::string folder = FolderName1251(real);
    EXPECT_EQ(folder.find('?'), std::string::npos) << folder;
    // The real name is still shown although there was no folder to open, so a message can tell the
    // user which one is missing.
    EXPECT_EQ(ShownText(folder + "/img"), Shown(real + "/img"));

    ForceFolders(folder + "/img");
    WriteBytes(folder + "/img/a.bmp", "bmp");
    EXPECT_FALSE(Exists(folder + "/img/a.bmp"));
    // The base folder itself exists, so an empty set here means that nothing was made, not even
    // the missing parent "josé".
    EXPECT_TRUE(NamesIn(base.path().toStdString()).empty()) << "a folder was made in place of the missing one";
}

TEST(FolderStandIns, ADataFolderNamedInUtf8HoldsItsSounds) {
    QTemporaryDir base;
    const std::string cyrillic = base.path().toStdString() + "/Звуки";
    const std::string accented = base.path().toStdString() + "/sons à moi";
    for (const std::string& folder : {cyrillic, accented}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    WriteBytes(FromUtf8(cyrillic) + "/ding.oga", "x");
    WriteBytes(FolderName1251(accented) + "/dong.oga", "y");
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    // The accented folder comes first, so finding ding.oga takes going on to the second entry of
    // the list.
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(accented + ":" + cyrillic));

    const std::string ding = ResolvePath("?:/DING.oga");
    EXPECT_EQ(ding, FromUtf8(cyrillic) + "/ding.oga");
    const std::string dong = ResolvePath("?:/dong.oga");
    EXPECT_EQ(ReadBytes(dong), "y");
    EXPECT_EQ(ShownText(dong), Shown(accented + "/dong.oga"));

    // A null array means the variable was not set at all, which differs from set but empty, so it
    // is removed again.
    if (saved.isNull())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", saved);
}

TEST(FolderStandIns, TheOpenFileDialogStartsInTheRealFolderAndWhatItChoosesCanBeRead) {
    QTemporaryDir base;
    const std::string program = base.path().toStdString() + "/josé";
    const std::string other = base.path().toStdString() + "/Ελληνικά";
    for (const std::string& folder : {program, other}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string picture = other + "/карта.bmp";
    WriteBytes(FolderName1251(other) + Text1251("/карта.bmp"), "BMx");
    ASSERT_TRUE(RealFileHolds(picture, "BMx"));
    OverrideExecutablePath(FolderName1251(program) + "/zemlevid");

    QString start;
    // Has to be set up before ChooseFileToOpen, which does not return until the dialog is closed.
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        start = dialog->directory().absolutePath();
        dialog->selectFile(Shown(picture));
        // QFileDialog makes accept protected, while in QDialog it is public; the call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::string chosen = PathFromShown(ChooseFileToOpen(nullptr));
    OverrideExecutablePath("");
    EXPECT_EQ(start, Shown(program));
    EXPECT_EQ(chosen.find('?'), std::string::npos) << chosen;
    EXPECT_EQ(ReadBytes(chosen), "BMx");
    EXPECT_EQ(ShownText(chosen), Shown(picture));
}

}  // namespace
