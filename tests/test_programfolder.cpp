// The program folder is looked up once per run and held: files follow it when
// it is renamed while the program runs, none are made once it is removed, and
// a new folder of the old name gets nothing.
#include "lib/paths.h"
#include "platform/executable.h"
#include "platform/shownpaths.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A copy of the program whose executable lies in a folder of the test's own:
// it saves one map there, by the folder it found at its start.
class CopyInFolder {
public:
    explicit CopyInFolder(const QString& folder) {
        const QString executable = folder + "/zemlevid";
        EXPECT_TRUE(QFile::copy(QString::fromStdString(HelperProcessPath()), executable));
        process_.start(executable, {"mapsaver", "m"});
        EXPECT_TRUE(process_.waitForStarted(10000));
    }
    ~CopyInFolder() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    // "saved" or "failed".
    QString Save(const QByteArray& line) {
        process_.write(line + "\n");
        if (!process_.waitForReadyRead(20000)) return QStringLiteral("no answer");
        return QString::fromLatin1(process_.readLine()).trimmed();
    }

private:
    QProcess process_;
};

TEST(HeldProgramFolder, FilesFollowARenamedFolderAndNoneAreMadeOnceItIsGone) {
    QTemporaryDir base;
    const QString program = base.path() + "/program";
    const QString renamed = base.path() + "/renamed";
    ASSERT_TRUE(QDir().mkpath(program));
    CopyInFolder copy(program);

    ASSERT_EQ(copy.Save("a|1|1"), "saved");
    EXPECT_EQ(ReadBytes(FromUtf8((program + "/m.txt").toStdString())), "a|1|1\r\n");

    ASSERT_EQ(std::rename(program.toUtf8().constData(), renamed.toUtf8().constData()), 0);
    ASSERT_TRUE(QDir().mkpath(program));  // a new, empty folder of the old name
    EXPECT_EQ(copy.Save("b|2|2"), "saved");
    EXPECT_EQ(ReadBytes(FromUtf8((renamed + "/m.txt").toStdString())), "b|2|2\r\n");
    EXPECT_EQ(Entries(program), QStringList{});

    std::filesystem::remove_all(renamed.toStdString());
    EXPECT_EQ(copy.Save("c|3|3"), "failed");
    EXPECT_EQ(Entries(base.path()), QStringList{"program"});
    EXPECT_EQ(Entries(program), QStringList{});
}

// What the user sees names the folder as it is called now, and a path the
// user picks there leads back through the held folder.
TEST(HeldProgramFolder, IsShownByTheNameItHasNow) {
    QTemporaryDir base;
    const std::string program = base.path().toStdString() + "/program";
    const std::string renamed = base.path().toStdString() + "/renamed";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(program)));
    HoldExecutablePath(program + "/zemlevid");
    const std::string folder = ProgramFolder();
    EXPECT_EQ(folder.rfind("/proc/self/fd/", 0), 0u) << folder;
    EXPECT_EQ(ShownText(folder + "/m.txt"), QString::fromStdString(program + "/m.txt"));

    ASSERT_EQ(std::rename(program.c_str(), renamed.c_str()), 0);
    EXPECT_EQ(ProgramFolder(), folder);
    EXPECT_EQ(ShownText(Text1251("Не удалось:\r") + folder + "/m.txt"),
              QStringLiteral("Не удалось:\r") + QString::fromStdString(renamed + "/m.txt"));
    EXPECT_EQ(PathFromShown(QString::fromStdString(renamed + "/img/a.bmp")), folder + "/img/a.bmp");
    OverrideExecutablePath("");
}

}  // namespace
