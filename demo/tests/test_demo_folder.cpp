// The demo tool makes the demo program folder once and afterwards only fills
// gaps: whatever a person changed stays exactly as it is.

#include "toolrun.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kCatalogue = QStringLiteral("Список карт.txt");
const QString kWorld = QStringLiteral("Весь мир.txt");
const QString kEurope = QStringLiteral("Европа.txt");
// Second row, third column of the world's tiles: the bottom right one, cut short both ways.
const QString kCornerPicture = QStringLiteral("img/мир-2-3.bmp");

// Gives each test a source picture and the name of a folder that does not exist yet, both inside a
// temporary directory that goes away with the fixture.
class DemoFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        source_ = temp_.filePath(QStringLiteral("world.png"));
        folder_ = temp_.filePath(QStringLiteral("demo"));
        WriteWorldPicture(source_);
        // A fatal failure in SetUp keeps the test body from running, so no test starts a tool
        // without a name.
        ASSERT_FALSE(MakeDemo().isEmpty()) << "ZEMLEVID_MAKE_DEMO is not set";
    }
    static QString MakeDemo() { return BuiltFile("ZEMLEVID_MAKE_DEMO"); }
    ToolRun Run() const { return RunTool(MakeDemo(), {source_, folder_}, NoDisplayEnvironment()); }
    QString In(const QString& name) const { return folder_ + QLatin1Char('/') + name; }

    QTemporaryDir temp_;
    QString source_, folder_;
};

TEST_F(DemoFolder, FirstRunMakesTwoMapsAndTheCatalogueWithoutDisplayOrWarnings) {
    const ToolRun run = Run();
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(run.Errors, QString()) << "a normal run prints no warnings";

    // "Весь мир", "Европа" in 1251 with CR LF.
    EXPECT_EQ(ReadAll(In(kCatalogue)), QByteArray("\xC2\xE5\xF1\xFC \xEC\xE8\xF0\r\n\xC5\xE2\xF0\xEE\xEF\xE0\r\n"));
    // The 720 x 360 world in tiles of 256: three across, two down, the last
    // ones cut short at the picture's edge.
    const QByteArray world = ReadAll(In(kWorld));
    EXPECT_EQ(world.count("\r\n"), 6);
    // A line holds name, left and top. Names count rows and columns from one, so 2-3 starts at 2 *
    // 256 = 512 across and 1 * 256 = 256 down.
    EXPECT_TRUE(world.contains("\xEC\xE8\xF0-2-3|512|256\r\n")) << world.toStdString();
    // What is left of the picture there: 720 - 512 = 208 and 360 - 256 = 104.
    EXPECT_EQ(QImage(In(kCornerPicture)).size(), QSize(208, 104));
    // Europe enlarged three times: 360 x 222, two tiles.
    EXPECT_EQ(ReadAll(In(kEurope)).count("\r\n"), 2);
    // Two maps and the catalogue, six world tiles, two tiles of Europe.
    EXPECT_EQ(Snapshot(folder_).size(), 3u + 6u + 2u);
}

enum class Change { Edit, Delete, RenameAndEdit };

// RenamedTo is read for RenameAndEdit alone and may be null otherwise.
struct KeepCase {
    const char* What;
    const char* File;  // relative to the folder, UTF-8
    Change Kind;
    const char* RenamedTo;
};

// GoogleTest finds this by the argument's type and prints the case's words instead of its raw
// bytes.
void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.What; }

// A person's edit: a picture moved and saved, a map added to the catalogue,
// a picture repainted.
QByteArray Edited(const QByteArray& bytes) {
    QByteArray edited = bytes;
    if (edited.startsWith("BM")) {
        // An inverted byte differs from the old one whatever it was, while the length and the BMP
        // header stay as they were.
        edited[edited.size() - 1] = char(~edited[edited.size() - 1]);
        return edited;
    }
    // A map's first tile lies at 0|0, so a map file gets that tile moved. The catalogue has no
    // such line and falls through to gain a name at its end.
    const qsizetype at = edited.indexOf("|0|0\r\n");
    if (at >= 0) return edited.replace(at, 6, "|9|5\r\n");
    return edited + "\xC0\xE7\xE8\xFF\r\n";
}

class DemoFolderKeeps : public DemoFolder, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(DemoFolderKeeps, ASecondRunKeepsChangesAndRemakesOnlyWhatIsMissing) {
    const KeepCase& c = GetParam();
    ASSERT_EQ(Run().ExitCode, 0);
    // Starts as what the first run made and is then turned into what the folder must hold after
    // the second.
    std::map<QString, QByteArray> expected = Snapshot(folder_);
    const QString file = QString::fromUtf8(c.File);
    ASSERT_TRUE(expected.count(file)) << c.File;

    switch (c.Kind) {
        case Change::Edit:
            expected[file] = Edited(expected[file]);
            WriteAll(In(file), expected[file]);
            break;
        case Change::Delete:  // comes back as it was made
            // The expected bytes are left alone here, so the remade file must equal the first one
            // byte for byte.
            ASSERT_TRUE(QFile::remove(In(file)));
            break;
        case Change::RenameAndEdit: {
            const QString renamed = QString::fromUtf8(c.RenamedTo);
            ASSERT_TRUE(QFile::rename(In(file), In(renamed)));
            expected[renamed] = Edited(expected[file]);
            // With the old name no longer expected, a second run that misses the renamed file and
            // makes a new one beside it fails in the last loop below.
            expected.erase(file);
            WriteAll(In(renamed), expected[renamed]);
            break;
        }
    }
    const ToolRun again = Run();
    ASSERT_EQ(again.ExitCode, 0) << again.Errors.toStdString();
    EXPECT_EQ(again.Errors, QString());
    const std::map<QString, QByteArray> after = Snapshot(folder_);
    for (const auto& [name, bytes] : expected) {
        ASSERT_TRUE(after.count(name)) << name.toStdString() << " is gone";
        EXPECT_TRUE(after.at(name) == bytes) << name.toStdString() << " differs";
    }
    for (const auto& entry : after)
        EXPECT_TRUE(expected.count(entry.first)) << entry.first.toStdString() << " appeared";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DemoFolderKeeps,
    ::testing::Values(KeepCase{"picture moved and saved", "Европа.txt", Change::Edit, nullptr},
                      KeepCase{"map added to the catalogue", "Список карт.txt", Change::Edit, nullptr},
                      KeepCase{"picture repainted", "img/мир-2-3.bmp", Change::Edit, nullptr},
                      KeepCase{"map file deleted", "Весь мир.txt", Change::Delete, nullptr},
                      KeepCase{"picture deleted", "img/европа-1-2.bmp", Change::Delete, nullptr},
                      KeepCase{"catalogue deleted", "Список карт.txt", Change::Delete, nullptr},
                      KeepCase{"map saved under another case", "Европа.txt", Change::RenameAndEdit, "ЕВРОПА.txt"},
                      KeepCase{"picture renamed in case", "img/мир-1-1.bmp", Change::RenameAndEdit, "img/МИР-1-1.BMP"}),
    [](const ::testing::TestParamInfo<KeepCase>& info) {
        std::string name;
        // Test names may hold letters, digits and underscores only: "picture repainted" becomes
        // "picture_repainted". The cast matters because isalnum is undefined for negative char
        // values.
        for (const char* p = info.param.What; *p; ++p) name += std::isalnum((unsigned char)*p) ? *p : '_';
        return name;
    });

// Whichever run loses the race for a file counts it as kept, not failed, so both must exit with 0.
TEST_F(DemoFolder, TwoRunsAtOnceBothSucceedAndLeaveOneCompleteFolder) {
    QProcess first, second;
    // Both are started before either is waited for, so that their work can overlap.
    for (QProcess* run : {&first, &second}) {
        run->setProcessEnvironment(NoDisplayEnvironment());
        run->start(MakeDemo(), {source_, folder_});
    }
    for (QProcess* run : {&first, &second}) {
        ASSERT_TRUE(run->waitForFinished(120000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    }
    const std::map<QString, QByteArray> together = Snapshot(folder_);
    QTemporaryDir alone;
    ASSERT_EQ(RunTool(MakeDemo(), {source_, alone.path()}, NoDisplayEnvironment()).ExitCode, 0);
    EXPECT_TRUE(together == Snapshot(alone.path())) << "no temporary left over, nothing missing";
}

// The tool reads the picture before it creates the folder, so a bad source must leave no folder
// behind.
TEST_F(DemoFolder, AnUnreadableSourceIsReportedAndTouchesNothing) {
    WriteAll(source_, "not a picture");
    const ToolRun run = Run();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("cannot read"))) << run.Errors.toStdString();
    EXPECT_FALSE(QDir(folder_).exists());
}

}  // namespace
