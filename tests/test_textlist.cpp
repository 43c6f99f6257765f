/*
 * Checks loading and saving of text lists against real files: how bytes are split into lines, what
 * a load reports when text is missing, and what a failed or redirected save leaves on disk.
 * LoadTextList returns true once the file could be opened, even if its text came in only partly;
 * the third argument then tells Whole from StoppedAtZero and ReadFailed, and after a false it
 * tells Missing, Held and NoPermission apart. Most tests work on one path in a folder of their
 * own, and a helper process plays the second program that holds the lock.
 */
#include "lib/paths.h"
#include "lib/textlist.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TextListFile : public ::testing::Test {
protected:
    // Must stay ahead of path, whose initializer asks it for the name; members are built in the
    // order they are declared.
    TempProgramFolder folder;
    std::string path = folder.File("map.txt");
};

// Another copy of the program holding the file exclusively for a while.
class HeldByAnotherProcess {
public:
    // Returns once the helper has written something, its sign that the lock is in place, or after
    // 10 seconds with a failed check. The seconds go to the helper; the tests pass 30 and end it
    // sooner through the destructor.
    HeldByAnotherProcess(const std::string& path, double seconds) {
        process_.start(QString::fromStdString(HelperProcessPath()),
                       {"hold", QString::fromStdString(path), QString::number(seconds)});
        EXPECT_TRUE(process_.waitForReadyRead(10000)) << "helper did not lock the file";
    }
    ~HeldByAnotherProcess() {
        // kill() only sends the signal. Without the wait the lock could outlast this object and
        // the next access would still find the file held.
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

}  // namespace

struct LineEndCase {
    const char* Name;
    std::string Bytes;
    TextList Expected;
};

TEST_F(TextListFile, LineEndsOfEveryKindSplitLines) {
    // A line end closes a line and does not open another, so a final one adds nothing: A CR LF B
    // gives two lines with or without it, a lone CR LF gives one empty line and an empty file
    // none.
    const std::vector<LineEndCase> cases = {
        {"CR LF", "A\r\nB", {"A", "B"}},
        {"final CR LF", "A\r\nB\r\n", {"A", "B"}},
        {"LF", "A\nB\n", {"A", "B"}},
        {"CR", "A\rB", {"A", "B"}},
        {"inner empty line", "A\n\nB", {"A", "", "B"}},
        {"LF CR is two ends", "A\n\rB", {"A", "", "B"}},
        {"mixed", "A\r\n\r\nB\rC\nD\r", {"A", "", "B", "C", "D"}},
        {"only a line end", "\r\n", {""}},
        {"two final line ends", "A\r\n\r\n", {"A", ""}},
        {"empty file", "", {}},
    };
    for (const LineEndCase& c : cases) {
        WriteBytes(path, c.Bytes);
        TextList lines = {"old"};
        EXPECT_TRUE(LoadTextList(lines, path)) << c.Name;
        EXPECT_EQ(lines, c.Expected) << c.Name;
    }
}

TEST_F(TextListFile, AZeroByteEndsOnlyItsOwnPiece) {
    const size_t piece = TextListStore::kPieceSize;
    // ab, the zero and hidden are nine bytes; the resize fills them up to exactly one piece, so cd
    // opens the second. No line end lies between ab and cd, and they join into one line.
    std::string bytes = "ab";
    bytes += '\0';
    bytes += "hidden";
    bytes.resize(piece, 'x');            // the rest of piece 1 is cut off
    bytes += "cd\r\nef";                  // piece 2 contributes whole
    WriteBytes(path, bytes);
    TextList lines;
    ASSERT_TRUE(LoadTextList(lines, path));
    EXPECT_EQ(lines, (TextList{"abcd", "ef"}));
}

// A caller that saves the list back must learn when bytes of text were left
// out: a zero byte drops the rest of its piece. Zero bytes alone lose nothing.
TEST_F(TextListFile, TheLoadTellsWhetherTextWasLeftOut) {
    struct Case {
        const char* Name;
        std::string Bytes;
        TextListRead How;
        TextList Lines;
    };
    const size_t piece = TextListStore::kPieceSize;
    using namespace std::string_literals;
    // Built by appending: gcc 12 at -O3 misreads a long temporary joined
    // with a literal as an overflow.
    const auto xs = [](size_t count, const std::string& tail) {
        std::string text(count, 'x');
        text.append(tail);
        return text;
    };
    // Only text after a zero in the same piece counts as left out. With piece - 1 x's the zero is
    // the first piece's last byte and y opens the next, so nothing is lost; with a full piece of
    // x's both fall in the second and y is dropped. The s suffix keeps the zeros, at which a plain
    // literal would end.
    const std::vector<Case> cases = {
        {"no zero byte", "a\r\nb\r\n", TextListRead::Whole, {"a", "b"}},
        {"zero padding at the end", "a\r\nb\0\0\0"s, TextListRead::Whole, {"a", "b"}},
        {"zero before text", "a\r\nb\0c\r\nd\r\n"s, TextListRead::StoppedAtZero, {"a", "b"}},
        {"zero first", "\0a"s, TextListRead::StoppedAtZero, {}},
        {"zero ends the first piece", xs(piece - 1, "\0y"s), TextListRead::Whole, {xs(piece - 1, "y")}},
        {"zero in the second piece", xs(piece, "\0y"s), TextListRead::StoppedAtZero, {xs(piece, "")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, c.Bytes);
        TextList lines = {"old"};
        // No case expects Missing, so a load that leaves how unset is caught.
        TextListRead how = TextListRead::Missing;
        EXPECT_TRUE(LoadTextList(lines, path, how));
        EXPECT_EQ(how, c.How);
        EXPECT_EQ(lines, c.Lines);
    }
}

// Why nothing was read: a missing file empties the list, a held or forbidden
// one keeps it.
TEST_F(TextListFile, AFileThatCannotBeOpenedSaysWhy) {
    TextList lines = {"kept"};
    TextListRead how = TextListRead::Whole;
    EXPECT_FALSE(LoadTextList(lines, path, how));
    EXPECT_EQ(how, TextListRead::Missing);
    EXPECT_TRUE(lines.empty());

    lines = {"kept"};
    WriteBytes(path, "old|1|1\r\n");
    {
        HeldByAnotherProcess holder(path, 30);
        EXPECT_FALSE(LoadTextList(lines, path, how));
        EXPECT_EQ(how, TextListRead::Held);
        EXPECT_EQ(lines, TextList{"kept"});
    }

    // Checked just here, so that the two cases above run for root as well.
    if (geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permissions";
    chmod(path.c_str(), 0);
    EXPECT_FALSE(LoadTextList(lines, path, how));
    chmod(path.c_str(), 0644);
    EXPECT_EQ(how, TextListRead::NoPermission);
    EXPECT_EQ(lines, TextList{"kept"});
}

// A read that fails part way keeps what came before and says the rest is
// missing. Reading this process's memory from offset 0 fails at once (EIO).
TEST(TextListBrokenRead, TheLoadSaysTextIsMissing) {
    const std::string memory = "/proc/self/mem";
    if (access(memory.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << memory << " here";
    TextList lines = {"old"};
    TextListRead how = TextListRead::Whole;
    // True although nothing was read, because the file did open. A caller that goes on to save
    // must look at how as well.
    EXPECT_TRUE(LoadTextList(lines, memory, how));
    EXPECT_EQ(how, TextListRead::ReadFailed);
    EXPECT_TRUE(lines.empty());
}

TEST_F(TextListFile, AFileOfSeveralPiecesLoadsWhole) {
    TextList written;
    // Twenty bytes a line is an estimate. The shortest, picture0|0|-17 with its CR LF, has 16, so
    // the file spans at least 16 / 20 * 4 = 3.2 pieces, whatever their size.
    for (int i = 0; written.size() * 20 < 4 * TextListStore::kPieceSize; ++i)
        written.push_back("picture" + std::to_string(i) + "|" + std::to_string(i * 256) + "|-17");
    ASSERT_TRUE(SaveTextList(written, path));
    TextList read;
    ASSERT_TRUE(LoadTextList(read, path));
    EXPECT_EQ(read, written);
}

TEST_F(TextListFile, EveryByteButLineEndsAndZeroRoundTripsExactly) {
    std::string line;
    // Leaves 253 byte values; a zero would cut the line and CR or LF would split it on loading.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') line += char(b);
    ASSERT_TRUE(SaveTextList({line, line}, path));
    EXPECT_EQ(ReadBytes(path), line + "\r\n" + line + "\r\n");
    TextList read;
    ASSERT_TRUE(LoadTextList(read, path));
    EXPECT_EQ(read, (TextList{line, line}));
}

TEST_F(TextListFile, EmptyListWritesAnEmptyFile) {
    WriteBytes(path, "old content\r\n");
    ASSERT_TRUE(SaveTextList({}, path));
    EXPECT_EQ(ReadBytes(path), "");
    TextList lines = {"x"};
    EXPECT_TRUE(LoadTextList(lines, path));
    EXPECT_TRUE(lines.empty());
}

TEST_F(TextListFile, MissingFileEmptiesTheListAndFails) {
    TextList lines = {"a", "b"};
    EXPECT_FALSE(LoadTextList(lines, path));
    EXPECT_TRUE(lines.empty());
}

TEST_F(TextListFile, FileIsFoundWhateverTheCaseOfItsName) {
    const std::string stored = folder.File("\xCA\xE0\xF0\xF2\xE0.txt");  // Карта.txt
    // Case is folded for the Cyrillic letters of 1251 too, not just for ASCII: capital and small К
    // are CA and EA, 0x20 apart.
    WriteBytes(stored, "a|1|2\r\n");
    TextList lines;
    EXPECT_TRUE(LoadTextList(lines, folder.File("\xEA\xC0\xD0\xD2\xC0.TXT")));  // кАРТА.TXT
    EXPECT_EQ(lines, TextList{"a|1|2"});
    // Saving under the other case replaces the same file, as on Windows.
    ASSERT_TRUE(SaveTextList({"b"}, folder.File("\xEA\xE0\xF0\xF2\xE0.txt")));
    EXPECT_EQ(ReadBytes(stored), "b\r\n");
    EXPECT_FALSE(Exists(folder.File("\xEA\xE0\xF0\xF2\xE0.txt")));
}

TEST_F(TextListFile, AFileHeldByAnotherProcessIsNeitherReadNorReplaced) {
    WriteBytes(path, "old|1|1\r\n");
    HeldByAnotherProcess holder(path, 30);
    TextList lines = {"kept"};
    EXPECT_FALSE(LoadTextList(lines, path));
    EXPECT_EQ(lines, TextList{"kept"});
    EXPECT_FALSE(SaveTextList({"new"}, path));
    EXPECT_EQ(ReadBytes(path), "old|1|1\r\n");
}

TEST_F(TextListFile, AFailedSaveLeavesTheOldFileAndNoLitter) {
    WriteBytes(path, "old\r\n");
    chmod(folder.Path().c_str(), 0555);  // no temporary file can be made beside it
    const bool saved = SaveTextList({"new"}, path);
    chmod(folder.Path().c_str(), 0755);
    if (geteuid() != 0) {  // root writes anyway
        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadBytes(path), "old\r\n");
    }
    EXPECT_FALSE(SaveTextList({"new"}, folder.File("no such folder/map.txt")));
    EXPECT_FALSE(SaveTextList({"new"}, ""));
    QDir dir(QString::fromStdString(folder.Path()));
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // would show.
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"map.txt"});
}

namespace {

std::string LinkTarget(const std::string& link) {
    char buffer[4096];
    // readlink adds no ending zero, so the string is built from the returned length; a failure, as
    // for a path that is no link, gives an empty string.
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, size_t(length));
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

QStringList EntriesOf(const std::string& folder) {
    // QDir lists dangling links only when System is asked for.
    return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                          QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// A map kept elsewhere and linked into the program folder: a save writes the
// file the link points to and leaves the link a link.
TEST_F(TextListFile, ASaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Links;  // link name -> what it points to
        std::string Target;                                        // under folder, written by the save
    };
    ForceFolders(folder.File("data"));
    const std::vector<Case> cases = {
        {"absolute", {{"map.txt", folder.File("data/real.txt")}}, "data/real.txt"},
        {"relative", {{"map.txt", "data/real.txt"}}, "data/real.txt"},
        {"chain", {{"map.txt", "hop.txt"}, {"hop.txt", "data/real.txt"}}, "data/real.txt"},
        {"dangling", {{"map.txt", "data/new.txt"}}, "data/new.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // unlink removes a link and not what it points to, so each case starts without the links
        // and targets of the last. Names that are not there fail without harm.
        for (const std::string& name : {"map.txt", "hop.txt", "data/real.txt", "data/new.txt"})
            unlink(folder.File(name).c_str());
        WriteBytes(folder.File("data/real.txt"), "old\r\n");
        // A relative target is resolved from the link's own folder, not from the working
        // directory.
        for (const auto& [name, to] : c.Links) ASSERT_EQ(symlink(to.c_str(), folder.File(name).c_str()), 0);

        ASSERT_TRUE(SaveTextList({"new|1|2"}, path));
        EXPECT_EQ(ReadBytes(folder.File(c.Target)), "new|1|2\r\n");
        for (const auto& [name, to] : c.Links) {
            EXPECT_TRUE(IsLink(folder.File(name))) << name;
            // The text must be the same too: a relative link may not turn absolute, nor a chain be
            // shortened.
            EXPECT_EQ(LinkTarget(folder.File(name)), to) << name;
        }
        TextList lines;
        EXPECT_TRUE(LoadTextList(lines, path));
        EXPECT_EQ(lines, TextList{"new|1|2"});
        // Nothing left behind beside the link or the target.
        for (const QString& entry : EntriesOf(folder.Path()) + EntriesOf(folder.File("data")))
            EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << entry.toStdString();
    }
}

TEST_F(TextListFile, ALinkToAHeldFileOrALoopOfLinksIsNotWritten) {
    ForceFolders(folder.File("data"));
    const std::string target = folder.File("data/real.txt");
    WriteBytes(target, "old\r\n");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    {
        // The lock is on the target, not on the link, so the save has to follow the link before it
        // can notice it.
        HeldByAnotherProcess holder(target, 30);
        EXPECT_FALSE(SaveTextList({"new"}, path));
    }
    EXPECT_EQ(ReadBytes(target), "old\r\n");
    EXPECT_TRUE(IsLink(path));

    // a points to b and b back to a, so following them reaches no file. The save has to give up
    // and not put a plain file in place of either link.
    const std::string a = folder.File("a.txt"), b = folder.File("b.txt");
    ASSERT_EQ(symlink("b.txt", a.c_str()), 0);
    ASSERT_EQ(symlink("a.txt", b.c_str()), 0);
    EXPECT_FALSE(SaveTextList({"new"}, a));
    EXPECT_EQ(LinkTarget(a), "b.txt");
    EXPECT_EQ(LinkTarget(b), "a.txt");
}

TEST(TextListLines, IndexesOutsideTheListAreHarmless) {
    TextList lines = {"a", "b", "c"};
    EXPECT_EQ(GetTextLine(lines, 1), "b");
    EXPECT_EQ(GetTextLine(lines, -1), "");
    EXPECT_EQ(GetTextLine(lines, 3), "");
    // 3 is the first index past the end; like -1 it deletes nothing.
    DeleteTextLine(lines, 3);
    DeleteTextLine(lines, -1);
    EXPECT_EQ(lines.size(), 3u);
    DeleteTextLine(lines, 0);
    EXPECT_EQ(lines, (TextList{"b", "c"}));
}
