// Installing for the desktop and taking it away again, in a home folder of
// the test's own.

#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Pixel sizes the installer must provide, one hicolor folder for each; the uninstall tests walk
// the same list.
const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The program path a launcher's Exec value names: string escapes first, then
// the quoting of the Exec key, then "%%".
QString ExecPath(QString value) {
    // Undoes doubled backslashes only; a backslash before another character stays for the second
    // pass. Four backslashes in the file become two here and one after the quoting is undone.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size() && value[i + 1] == QLatin1Char('\\')) ++i;
        unescaped += value[i];
    }
    // A value without quotes gives an empty path, which then fails the comparison with the real
    // one.
    if (!unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"'))) return {};
    unescaped = unescaped.mid(1, unescaped.size() - 2);
    QString path;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        // A backslash is dropped and the character after it taken as it stands, so an escaped
        // quote or dollar sign comes out bare. A doubled percent sign gives one: "100%%" becomes
        // "100%".
        if (unescaped[i] == QLatin1Char('\\') && i + 1 < unescaped.size()) ++i;
        else if (unescaped[i] == QLatin1Char('%') && i + 1 < unescaped.size() && unescaped[i + 1] == QLatin1Char('%')) ++i;
        path += unescaped[i];
    }
    return path;
}

// Returns the first line's value for the key, or an empty string when there is none. The "=" is
// part of the match, so asking for Name does not pick up a translated "Name[ru]=". The cut counts
// characters of the key but bytes of the line, which agree for ASCII keys.
QString LauncherKey(const QString& launcher, const QString& key) {
    for (const QByteArray& line : ReadAll(launcher).split('\n'))
        if (line.startsWith((key + QLatin1Char('=')).toUtf8())) return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

// Runs the real install script against a home folder inside a temporary directory. The helpers
// build its command lines and the paths it should fill; tests that need other variables change
// environment_ before they call them.
class Install : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        home_ = temp_.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home_));
        source_ = temp_.filePath(QStringLiteral("world.png"));
        WriteWorldPicture(source_);
        program_ = BuiltFile("ZEMLEVID_PROGRAM");
        ASSERT_FALSE(program_.isEmpty()) << "ZEMLEVID_PROGRAM is not set";
        script_ = BuiltFile("ZEMLEVID_SOURCE_DIR") + QStringLiteral("/scripts/install.sh");
        environment_ = NoDisplayEnvironment();
        environment_.insert(QStringLiteral("HOME"), home_);
        // An inherited value would win over HOME and send the launcher and icons into the data
        // folder of whoever runs the tests.
        environment_.remove(QStringLiteral("XDG_DATA_HOME"));
    }

    // Goes through bash by name, so the script needs no execute permission in the source folder.
    ToolRun Installer(QStringList arguments) const {
        arguments.prepend(script_);
        return RunTool(QStringLiteral("bash"), arguments, environment_);
    }
    ToolRun InstallProgram(const QString& program, const QString& folder = {}) const {
        QStringList arguments = {QStringLiteral("install"), QStringLiteral("--program"), program,
                                 QStringLiteral("--make-demo"), BuiltFile("ZEMLEVID_MAKE_DEMO"),
                                 QStringLiteral("--source"), source_};
        // Without the option the script picks the folder itself, which is what the tests of the
        // default place need.
        if (!folder.isEmpty()) arguments << QStringLiteral("--folder") << folder;
        return Installer(arguments);
    }
    ToolRun Uninstall() const { return Installer({QStringLiteral("uninstall")}); }

    // Holds while XDG_DATA_HOME is unset; a test that sets it has to work out its own data folder.
    QString Data() const { return home_ + QStringLiteral("/.local/share"); }
    QString Launcher() const { return Data() + QStringLiteral("/applications/zemlevid.desktop"); }
    // Both %1 marks take the one number: 48 gives "48x48".
    QString Icon(int size) const {
        return Data() + QStringLiteral("/icons/hicolor/%1x%1/apps/zemlevid.png").arg(size);
    }
    QString DefaultFolder() const { return Data() + QStringLiteral("/zemlevid"); }

    QTemporaryDir temp_;
    QString home_, source_, program_, script_;
    QProcessEnvironment environment_;
};

struct FolderCase {
    const char* What;
    const char* XdgDataHome;  // under the temporary folder, but taken as it is when relative ("./"); null: unset
    const char* Folder;       // --folder, relative to the temporary folder; null: none
    const char* Expected;     // program folder, relative to the temporary folder
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.What; }

class InstallInto : public Install, public ::testing::WithParamInterface<FolderCase> {};

// Follows one install from its folder choice to what a desktop reads: executable, demo files,
// launcher and icons. Where the launcher and icons go depends on XDG_DATA_HOME alone; --folder
// moves just the program folder.
TEST_P(InstallInto, MakesAProgramFolderAValidLauncherAndEveryIcon) {
    const FolderCase& c = GetParam();
    QString data = Data();
    if (c.XdgDataHome) {
        const QString value = QString::fromUtf8(c.XdgDataHome);
        // The XDG base directory rules call a relative path invalid and have it ignored, so data
        // keeps pointing under HOME while the script still receives the relative value.
        const bool relative = value.startsWith(QStringLiteral("./"));
        if (!relative) data = temp_.filePath(value);
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), relative ? value : data);
    }
    const QString folder = temp_.filePath(QString::fromUtf8(c.Expected));
    const ToolRun run = InstallProgram(program_, c.Folder ? temp_.filePath(QString::fromUtf8(c.Folder)) : QString());
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(run.Errors, QString());

    const QFileInfo executable(folder + QStringLiteral("/zemlevid"));
    EXPECT_TRUE(executable.isExecutable()) << executable.filePath().toStdString();
    EXPECT_TRUE(ReadAll(executable.filePath()) == ReadAll(program_));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Список карт.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/img/мир-1-1.bmp")));

    const QString launcher = data + QStringLiteral("/applications/zemlevid.desktop");
    // Decoding the value and comparing it with the real path catches a missing escape as well as a
    // doubled one, which a search for the file name would let through.
    EXPECT_EQ(ExecPath(LauncherKey(launcher, QStringLiteral("Exec"))).toStdString(), executable.filePath().toStdString());
    EXPECT_EQ(LauncherKey(launcher, QStringLiteral("Name")).toStdString(), "Землевид");
    EXPECT_EQ(LauncherKey(launcher, QStringLiteral("Categories")).toStdString(), "Education;Geography;");
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        // A missing validator fails the test rather than skipping the check, but does not stop it:
        // the icons below are still looked at.
        ADD_FAILURE() << "desktop-file-validate is missing: scripts/ensure-packages.sh installs it";
    } else {
        // Not an error, not a warning, not even a hint.
        const ToolRun validation = RunTool(validator, {launcher}, environment_);
        EXPECT_EQ(validation.ExitCode, 0) << validation.Output.toStdString();
        // Both streams are joined, so a remark counts whichever one it is printed to.
        EXPECT_EQ((validation.Output + validation.Errors).trimmed().toStdString(), "");
    }
    for (int size : kIconSizes) {
        const QImage icon(data + QStringLiteral("/icons/hicolor/%1x%1/apps/zemlevid.png").arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
        EXPECT_TRUE(icon.hasAlphaChannel()) << size;
    }
}

// The awkward name gathers characters that the launcher's quoting or a shell treats specially:
// both quotes, a dollar sign, backquotes, a percent sign, a blank and a final backslash. The words
// of each case become the test's name unchanged, hence the underscores.
INSTANTIATE_TEST_SUITE_P(
    Folders, InstallInto,
    ::testing::Values(FolderCase{"default", nullptr, nullptr, "home/.local/share/zemlevid"},
                      FolderCase{"xdg_data_home", "data", nullptr, "data/zemlevid"},
                      FolderCase{"relative_xdg_data_home_ignored", "./data", nullptr, "home/.local/share/zemlevid"},
                      FolderCase{"chosen_folder_with_awkward_name", nullptr, "Мои карты/it's \"$HOME\" `x` 100% \\",
                                 "Мои карты/it's \"$HOME\" `x` 100% \\"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.What); });

TEST_F(Install, ReinstallReplacesTheExecutableByRenameAndKeepsSavedMaps) {
    ASSERT_EQ(InstallProgram(program_).ExitCode, 0);
    const QString installed = DefaultFolder() + QStringLiteral("/zemlevid");
    const QString map = DefaultFolder() + QStringLiteral("/Европа.txt");
    // Moves the map's first tile from 0|0 to 9|5, as a person would by dragging and saving, so
    // that a remade map can be told from a kept one.
    QByteArray moved = ReadAll(map);
    moved.replace("|0|0\r\n", "|9|5\r\n");
    WriteAll(map, moved);

    // A running copy holds its file open; it must keep reading the old one.
    QFile running(installed);
    // Opened before the second install on purpose. An open file stays with its old content when
    // another file is renamed over its name, but shows the new bytes when it is written in place.
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    const QByteArray old = ReadAll(installed);
    const QString newer = temp_.filePath(QStringLiteral("zemlevid-newer"));
    // The added words make the two builds differ, so the comparisons below can tell which one they
    // read.
    WriteAll(newer, old + "newer build");
    // Gives the copy the program's own permissions, since writing the bytes does not carry the
    // execute permission over.
    ASSERT_TRUE(QFile::setPermissions(newer, QFile::permissions(program_)));

    const ToolRun again = InstallProgram(newer);
    ASSERT_EQ(again.ExitCode, 0) << again.Errors.toStdString();
    // Nothing has been read through this handle yet, so readAll starts at the first byte.
    EXPECT_TRUE(running.readAll() == old) << "the running copy's file was rewritten in place";
    EXPECT_TRUE(ReadAll(installed) == old + "newer build");
    EXPECT_TRUE(ReadAll(map) == moved) << "a saved map was overwritten";
}

TEST_F(Install, UninstallTakesAwayOnlyWhatInstallPutThere) {
    // An icon of another program, in a folder install would also use.
    const QString otherIcon = Data() + QStringLiteral("/icons/hicolor/48x48/apps/other.png");
    // Makes the 48x48 folder before the install does, so uninstalling must leave that folder
    // standing while the ones it made itself go.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(otherIcon).path()));
    WriteAll(otherIcon, "another program's icon");
    ASSERT_EQ(InstallProgram(program_).ExitCode, 0);
    // Taken after the install, so it also holds the executable and whatever else the script put
    // there; the filter below takes those out.
    const std::map<QString, QByteArray> maps = Snapshot(DefaultFolder());

    const ToolRun run = Uninstall();
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_FALSE(QFile::exists(Launcher()));
    for (int size : kIconSizes) EXPECT_FALSE(QFile::exists(Icon(size))) << size;
    // Nothing but the install could have made this folder in a fresh home.
    EXPECT_FALSE(QDir(Data() + QStringLiteral("/icons/hicolor/16x16")).exists()) << "a folder install made stays";
    EXPECT_TRUE(ReadAll(otherIcon) == "another program's icon");

    // Maps, the catalogue and every picture stay, exactly; nothing else does.
    std::map<QString, QByteArray> kept = maps;
    // Walks the untouched copy while erasing from the other, so the loop's iterators stay valid.
    for (const auto& entry : maps)
        if (!entry.first.endsWith(QStringLiteral(".txt")) && !entry.first.endsWith(QStringLiteral(".bmp")))
            kept.erase(entry.first);
    EXPECT_TRUE(Snapshot(DefaultFolder()) == kept);
    // Two maps and the catalogue, then six world tiles and two of Europe. Without this count, two
    // empty folders would compare as equal.
    EXPECT_EQ(kept.size(), 3u + 8u);

    // It says what stays, and where.
    EXPECT_TRUE(run.Output.contains(QStringLiteral("stay in ") + DefaultFolder())) << run.Output.toStdString();

    // Nothing is installed any more, and that is no error: uninstalling can be repeated.
    const ToolRun twice = Uninstall();
    EXPECT_EQ(twice.ExitCode, 0) << twice.Errors.toStdString();
}

// Uninstall takes nothing from a folder that holds no install of ours, and
// leaves a real install's launcher and icons alone.
TEST_F(Install, UninstallOfAFolderWithoutTheInstallRecordRemovesNothing) {
    ASSERT_EQ(InstallProgram(program_).ExitCode, 0);
    const QString stranger = temp_.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(stranger));
    // The file bears the program's name, so a check by name alone would take it for ours and
    // delete it.
    WriteAll(stranger + QStringLiteral("/zemlevid"), "another program of that name");
    const QString root = QStringLiteral("/");
    // A real install stands in its default folder during both attempts, and after each one its
    // launcher, icons and executable must still be there.
    for (const QString& folder : {stranger, root}) {
        SCOPED_TRACE(folder.toStdString());
        const ToolRun run = Installer({QStringLiteral("uninstall"), QStringLiteral("--folder"), folder});
        EXPECT_EQ(run.ExitCode, 1) << run.Output.toStdString();
        EXPECT_FALSE(run.Errors.isEmpty()) << "nothing says why";
        EXPECT_TRUE(QFile::exists(Launcher()));
        for (int size : kIconSizes) EXPECT_TRUE(QFile::exists(Icon(size))) << size;
        EXPECT_TRUE(QFile::exists(DefaultFolder() + QStringLiteral("/zemlevid")));
    }
    EXPECT_TRUE(ReadAll(stranger + QStringLiteral("/zemlevid")) == "another program of that name");
}

// The program writes its maps beside itself: never into a folder of the
// system. (Folders where nothing can be written even as root, so that a
// failing check harms nothing.)
TEST_F(Install, RefusesSystemFolders) {
    for (const QString& folder : {QStringLiteral("/proc/zemlevid"), QStringLiteral("/sys/zemlevid")}) {
        SCOPED_TRACE(folder.toStdString());
        const ToolRun run = InstallProgram(program_, folder);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Errors.contains(QStringLiteral("folder of the system"))) << run.Errors.toStdString();
        // The refusal has to come before anything is written outside the program folder, or a
        // launcher would point at a program that is not there.
        EXPECT_FALSE(QFile::exists(Launcher()));
    }
}

// A folder named in letters 1251 lacks gets the demo maps itself, not a
// sibling named after a lossy conversion.
TEST_F(Install, DemoMapsGoIntoAFolderOfAnyName) {
    // This folder does not exist before the install, so whatever is listed in it afterwards was
    // made by the scripts.
    const QString parent = temp_.filePath(QStringLiteral("place"));
    const QString folder = parent + QStringLiteral("/Χάρτες josé");
    const ToolRun run = InstallProgram(program_, folder);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Список карт.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Европа.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/img/мир-1-1.bmp")));
    // The exact list matters: a folder under a converted name would show up here as a second
    // entry.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Χάρτες josé")});
}

// The two scripts say what was wrong with a command line, then how to use them.
TEST_F(Install, WrongCommandLinesAreToldWithTheUsage) {
    const QString source = BuiltFile("ZEMLEVID_SOURCE_DIR");
    struct Case {
        QString Script;
        QStringList Arguments;
        QString FirstLine;  // of what goes to stderr
    };
    const QString run = source + QStringLiteral("/run");
    const Case cases[] = {
        {run, {QStringLiteral("--bogus")}, QStringLiteral("./run: unknown option: --bogus")},
        {run, {QStringLiteral("--install"), QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("./run: too many arguments")},
        {script_, {QStringLiteral("--bogus")}, QStringLiteral("install.sh install --program EXE")},
    };
    // The first words on standard error are compared from the very start, so no other message may
    // come before them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const ToolRun told = RunTool(QStringLiteral("bash"), QStringList{c.Script} + c.Arguments, environment_);
        // Wrong usage ends with 2, apart from the 1 that a refused folder gives in the tests
        // above.
        EXPECT_EQ(told.ExitCode, 2);
        EXPECT_TRUE(told.Errors.startsWith(c.FirstLine)) << told.Errors.toStdString();
        EXPECT_TRUE(told.Errors.contains(QStringLiteral("uninstall [")) ||
                    told.Errors.contains(QStringLiteral("--uninstall [")))
            << "no usage after it";
    }
}

// Both cases share one home but use folders of their own. The demo files are deleted by hand
// first, so what remains is what the install put there, plus the user's note in the second case.
TEST_F(Install, UninstallFindsAChosenFolderAndRemovesItOnlyWhenNothingOfTheUsersIsLeft) {
    struct Case {
        const char* What;
        const char* UserFile;  // left in the folder; null: the user deleted the demo and left nothing
        bool FolderStays;
    };
    const Case cases[] = {{"empty again", nullptr, false}, {"a note left", "заметки.doc", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QString folder = temp_.filePath(QStringLiteral("карты-") + QString::fromUtf8(c.What));
        ASSERT_EQ(InstallProgram(program_, folder).ExitCode, 0);
        // The snapshot is complete before the loop begins, so deleting files does not disturb the
        // walk.
        for (const auto& entry : Snapshot(folder))
            if (entry.first.endsWith(QStringLiteral(".txt")) || entry.first.endsWith(QStringLiteral(".bmp")))
                ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + entry.first));
        // The note lies in img, so that folder has to survive along with the one above it. Its
        // ending is neither .txt nor .bmp, so it cannot be kept merely for looking like a map or a
        // picture.
        if (c.UserFile) WriteAll(folder + QStringLiteral("/img/") + QString::fromUtf8(c.UserFile), "mine");

        const ToolRun run = Uninstall();  // no folder given: the launcher tells
        ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/zemlevid")));
        // In the first case the folder must go as a whole, the emptied img included.
        EXPECT_EQ(QDir(folder).exists(), c.FolderStays);
        if (c.UserFile) EXPECT_TRUE(ReadAll(folder + QStringLiteral("/img/") + QString::fromUtf8(c.UserFile)) == "mine");
    }
}

// Installs twice with different folders and then uninstalls once. The executable and the launcher
// follow the new folder, while the old one keeps its maps.
TEST_F(Install, InstallingIntoAnotherFolderMovesTheProgramAndLeavesTheOldMaps) {
    ASSERT_EQ(InstallProgram(program_).ExitCode, 0);
    const QString moved = temp_.filePath(QStringLiteral("Карты"));
    const ToolRun run = InstallProgram(program_, moved);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_FALSE(QFile::exists(DefaultFolder() + QStringLiteral("/zemlevid"))) << "a second copy left behind";
    EXPECT_TRUE(QFile::exists(DefaultFolder() + QStringLiteral("/Европа.txt")));
    EXPECT_EQ(ExecPath(LauncherKey(Launcher(), QStringLiteral("Exec"))).toStdString(),
              (moved + QStringLiteral("/zemlevid")).toStdString());

    // No folder is given, so the script has to find the second one by itself.
    ASSERT_EQ(Uninstall().ExitCode, 0);
    EXPECT_FALSE(QFile::exists(moved + QStringLiteral("/zemlevid")));
    // The first install made the icon folders and the second found them in place, so this passes
    // only if what the first one made is still known.
    EXPECT_FALSE(QDir(Data() + QStringLiteral("/icons")).exists()) << "the first install's folders stay";
    EXPECT_TRUE(QFile::exists(moved + QStringLiteral("/Европа.txt")));
}

}  // namespace
