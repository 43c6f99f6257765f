/*
 * Checks the path helpers: splitting paths, mapping letter case in the 1251 code page, finding
 * files whatever their case, resolving relative and drive-like paths, and creating folders. Path
 * strings are held in 1251 bytes, so Cyrillic literals go through Text1251 and names go through
 * ToUtf8 before they reach Qt or a system call. Tests that touch the disk build their own
 * TempProgramFolder and compare full paths under it. Some work on state of the whole process,
 * namely the current directory, the executable path and XDG_DATA_DIRS, so the order of steps
 * inside them matters.
 */
#include "lib/paths.h"
#include "platform/executable.h"
#include "platform/folders.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

struct SplitCase {
    std::string Path, Folder, Name, Extension;
};

TEST(SplitPath, SplitsAtTheLastSeparatorAndTheLastDotAfterIt) {
    // Both kinds of slash separate, and the folder comes back without its final one. For
    // "a/b\c.d.e" the last separator is the backslash, which leaves "c.d.e"; its last dot gives
    // "c.d" and "e". In "maps.old\file" the dot lies before the separator, so there is no
    // extension. A file directly under the root gets an empty folder, the same as a path with no
    // folder at all.
    const std::vector<SplitCase> cases = {
        {"C:\\Maps\\Europe.txt", "C:\\Maps", "Europe", "txt"},
        {"a/b\\c.d.e", "a/b", "c.d", "e"},
        {"maps.old\\file", "maps.old", "file", ""},
        {"C:\\dir\\", "C:\\dir", "", ""},
        {"\\file", "", "file", ""},
        {"/file", "", "file", ""},
        {".cfg", "", "", "cfg"},
        {"/home/user/img/river.bmp", "/home/user/img", "river", "bmp"},
        {"", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        const PathParts parts = SplitPath(c.Path);
        EXPECT_EQ(parts.Folder, c.Folder) << c.Path;
        EXPECT_EQ(parts.Name, c.Name) << c.Path;
        EXPECT_EQ(parts.Extension, c.Extension) << c.Path;
        EXPECT_EQ(ExtractFolder(c.Path), c.Folder) << c.Path;
    }
}

TEST(ExtractName, JoinsNameAndExtensionAndDropsTrailingDots) {
    // Only dots at the end are dropped: "file.." becomes "file", while "a..b" keeps both dots
    // because its extension is "b".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\dir\\file.", "file"}, {"C:\\dir\\", ""},  {"a..b", "a..b"}, {"/x/file..", "file"},
        {"/x/file", "file"},         {"/x/a.b", "a.b"}, {".cfg", ".cfg"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(ExtractName(path), name) << path;
}

TEST(CaseMapping, MapsLatinAndCyrillicButNotYo) {
    // Ё and ё lie outside the contiguous runs А-Я and а-я in 1251, and these two mappings leave
    // them as they are. FoldCase1251, tested below, does fold them.
    EXPECT_EQ(LowerCase1251(Text1251("RiVeR Карта ЁЯ")), Text1251("river карта Ёя"));
    EXPECT_EQ(UpperCase1251(Text1251("river карта ёя")), Text1251("RIVER КАРТА ёЯ"));
}

TEST(ProgramFolder, IsTheExecutablesFolderWithoutASeparator) {
    TempProgramFolder folder;
    EXPECT_EQ(ProgramFolder(), folder.Path());
    // An executable directly under the root has an empty folder, not "/", so appending "/name" to
    // it still gives a path with a single slash.
    OverrideExecutablePath("/zemlevid");
    EXPECT_EQ(ProgramFolder(), "");
}

// Every test gets a fresh folder holding ordinary files next to entries that look like files by
// name but must not count as such: a folder and a named pipe.
class FileExistence : public ::testing::Test {
protected:
    TempProgramFolder folder;
    void SetUp() override {
        WriteBytes(folder.File("River.bmp"), "x");
        WriteBytes(folder.File(Text1251("Ёлка.bmp")), "x");
        WriteBytes(folder.File(Text1251("Москва.txt")), "x");
        WriteBytes(folder.File(".hidden"), "x");
        WriteBytes(folder.File("readonly.txt"), "x");
        chmod(ToUtf8(folder.File("readonly.txt")).c_str(), 0444);
        QDir().mkpath(QString::fromStdString(ToUtf8(folder.File("sub"))));
        mkfifo(ToUtf8(folder.File("pipe")).c_str(), 0644);
        // The link's target is relative, so the system resolves it against the folder the link is
        // in, not the current directory.
        symlink("River.bmp", ToUtf8(folder.File("link.bmp")).c_str());
    }
};

TEST_F(FileExistence, FindsOrdinaryFilesWhateverTheirCase) {
    // Signs such as * and ? are plain characters here: "Riv*.bmp" must not match River.bmp. The ё
    // row is stricter than NoCaseFolder, which does find "Ёлка.bmp" under "ёлка.bmp".
    const std::vector<std::pair<std::string, bool>> cases = {
        {"River.bmp", true},         {"river.bmp", true},       {"RIVER.BMP", true},
        {Text1251("МОСКВА.TXT"), true}, {Text1251("москва.txt"), true},
        {Text1251("ЁЛКА.bmp"), true},  {Text1251("ёлка.bmp"), false},  // Ё and ё are different letters
        {".hidden", true},           {"readonly.txt", true},    {"link.bmp", true},
        {"sub", false},              {"pipe", false},           {"missing.bmp", false},
        {"Riv*.bmp", false},         {"River.bm?", false},      {"", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(FileExistsNoCase(folder.File(name)), expected) << ToUtf8(name);
    // The result carries the spelling on disk, not the one asked for.
    EXPECT_EQ(FindFileNoCase(folder.File("RIVER.bmp")), folder.File("River.bmp"));
}

TEST_F(FileExistence, LeavesTheCurrentDirectoryAtTheFilesFolder) {
    // The lookup changes the current directory as a side effect. A folder that doesn't exist
    // leaves it alone, but an existing folder becomes current even when the file in it is missing.
    const std::string before = CurrentFolder();
    EXPECT_FALSE(FileExistsNoCase(folder.File("nowhere/x.bmp")));
    EXPECT_EQ(CurrentFolder(), before);
    EXPECT_FALSE(FileExistsNoCase(folder.File("missing.bmp")));
    EXPECT_EQ(CurrentFolder(), folder.Path());
    EXPECT_TRUE(FileExistsNoCase(folder.File("sub/../River.bmp")));
}

TEST_F(FileExistence, OneListingFindsManyNames) {
    const NoCaseFolder listing(folder.Path());
    EXPECT_EQ(listing.Find("river.BMP"), folder.File("River.bmp"));
    EXPECT_EQ(listing.Find(Text1251("москва.TXT")), folder.File(Text1251("Москва.txt")));
    EXPECT_EQ(listing.Find("sub"), "");
    EXPECT_EQ(listing.Find("pipe"), "");
    EXPECT_EQ(listing.Find("*.bmp"), "");
    // Listing a missing folder is no error; it simply finds nothing.
    EXPECT_EQ(NoCaseFolder(folder.File("nowhere")).Find("river.bmp"), "");
}

// Every 1251 letter with a case pair folds to its small letter, as Windows
// ignores case when it opens a file; everything else stays. Unicode's own
// small forms are the measure.
TEST(FoldCase1251, EveryLetterWithACasePairFolds) {
    // The string is built with its size, so the zero byte is a character like the rest and each
    // index equals its byte value.
    std::string all(256, '\0');
    for (int byte = 0; byte < 256; ++byte) all[size_t(byte)] = char(byte);
    const std::string folded = FoldCase1251(all);
    int foldedLetters = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, char(byte));
        const std::string small = FromQString(ToQString(one).toLower());
        // A small form that 1251 can't hold comes back as "?", so the byte is then expected to
        // stay unchanged. The question mark itself also ends up as itself.
        const std::string expected = small.size() == 1 && small != "?" ? small : one;
        EXPECT_EQ(folded.substr(size_t(byte), 1), expected) << std::hex << byte;
        if (expected != one) ++foldedLetters;
    }
    // The count, 73 in all, keeps the loop honest: if the Unicode conversion turned every letter
    // into "?", a fold that changed nothing would otherwise pass.
    EXPECT_EQ(foldedLetters, 26 + 32 + 15);  // Latin, Russian, and Ђ Ѓ Љ Њ Ќ Ћ Џ Ў Ј Ґ Ё Є Ї І Ѕ
    EXPECT_EQ(FoldCase1251(Text1251("ЁЛКА ЇЖАК Ґ")), Text1251("ёлка їжак ґ"));
    // The names the program compares itself keep their own narrower mapping.
    EXPECT_EQ(LowerCase1251(Text1251("ЁЇ")), Text1251("ЁЇ"));
}

TEST(NoCaseFolderListing, FindsFilesAndFoldersWhateverTheirCaseAnExactNameFirst) {
    TempProgramFolder folder;
    ForceFolders(folder.File("IMG"));
    ForceFolders(folder.File(Text1251("Ёлки")));
    for (const char* name : {"Їжак.bmp", "Ёлка.bmp", "river.bmp", "River.bmp", "ЎЗОР.bmp"})
        WriteBytes(folder.File(Text1251(name)), "BM");
    const NoCaseFolder listing(folder.Path());
    struct Case {
        const char* name;
        const char* file;    // empty: none
        const char* folder;  // empty: none
    };
    // With both river.bmp and River.bmp on disk, each name must find its own file, whichever the
    // listing meets first. A name containing a separator, like "img/x", matches nothing, since a
    // listing holds only the folder's direct entries.
    const std::vector<Case> cases = {
        {"їжак.bmp", "Їжак.bmp", ""},     {"ЇЖАК.BMP", "Їжак.bmp", ""},   {"ёлка.bmp", "Ёлка.bmp", ""},
        {"ўзор.bmp", "ЎЗОР.bmp", ""},     {"river.bmp", "river.bmp", ""}, {"River.bmp", "River.bmp", ""},
        {"img", "", "IMG"},               {"Img", "", "IMG"},             {"ёлки", "", "Ёлки"},
        {"елка.bmp", "", ""},             {"img/x", "", ""},              {"", "", ""},
    };
    for (const Case& c : cases) {
        const std::string name = Text1251(c.name);
        EXPECT_EQ(listing.Find(name), *c.file ? folder.File(Text1251(c.file)) : "") << c.name;
        // Each name is asked for both ways, so a file must never be returned as a folder, nor a
        // folder as a file.
        EXPECT_EQ(listing.FindFolder(name), *c.folder ? folder.File(Text1251(c.folder)) : "") << c.name;
    }
}

TEST(AttributeWords, OnlyTheAcceptedWordsCountAsFiles) {
    // The whole word decides, not single bits: 0x01 and 0x826 are both accepted, yet combined they
    // make 0x827, which is refused. A simple mask test can't replace this.
    for (uint32_t word : {0x01u, 0x07u, 0x20u, 0x27u, 0x80u, 0x122u, 0x800u, 0x826u, 0x2006u, 0x2026u, 0x2822u})
        EXPECT_TRUE(IsAcceptedFileAttribute(word)) << std::hex << word;
    for (uint32_t word : {0x00u, 0x08u, 0x10u, 0x30u, 0x40u, 0x100u, 0x200u, 0x400u, 0x827u, 0x1000u, 0x2000u,
                          0x4000u, 0x2027u, 0x2823u})
        EXPECT_FALSE(IsAcceptedFileAttribute(word)) << std::hex << word;
}

TEST(ResolvePath, RelativePathsGoAgainstTheProgramFolder) {
    TempProgramFolder folder;
    const std::string parent = ExtractFolder(folder.Path());
    // Only two dots climb: "..." is treated like "." and stays in the program folder. A bare name
    // such as "x.txt" comes back unchanged instead of being joined to that folder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"/img/a.bmp", folder.Path() + "/img/a.bmp"},
        {"./img/a.bmp", folder.Path() + "/img/a.bmp"},
        {"../a.txt", parent + "/a.txt"},
        {".../a.txt", folder.Path() + "/a.txt"},
        {"x.txt", "x.txt"},
        {"..", ".."},  // no separator to take the component off: it stays
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(ResolvePath(path), expected) << path;
}

TEST(ResolveRelative, ClimbsOneFolderPerTwoDotComponent) {
    EXPECT_EQ(ResolveRelative("../../a", "/x/y/z"), "/x/a");
    EXPECT_EQ(ResolveRelative("./a/", "/x/"), "/x/a");
    // The third climb from "/x/y" has nothing left to remove, so the result stops at the root.
    EXPECT_EQ(ResolveRelative("../../../a", "/x/y"), "/a");
    EXPECT_EQ(ResolveRelative("", "/x"), "");
    EXPECT_EQ(ResolveRelative(".name", "/x"), ".name");
}

TEST(ResolvePath, AnyDrivePathsAreLookedForInTheSharedDataFolders) {
    TempProgramFolder first, second;
    WriteBytes(second.File("sound.oga"), "x");
    WriteBytes(first.File("both.oga"), "x");
    WriteBytes(second.File("both.oga"), "x");
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    // The folders are searched in list order, so both.oga must come from the first one. A path
    // found nowhere is returned as it was given.
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(ToUtf8(first.Path() + ":" + second.Path())));
    EXPECT_EQ(ResolvePath("?:/SOUND.oga"), second.File("sound.oga"));
    EXPECT_EQ(ResolvePath(":/sound.oga"), second.File("sound.oga"));
    EXPECT_EQ(ResolvePath("?:/both.oga"), first.File("both.oga"));
    EXPECT_EQ(ResolvePath("?:/missing.oga"), "?:/missing.oga");
    EXPECT_EQ(ResolvePath("d:/missing.oga"), "d:/missing.oga");
    // A null value means the variable was unset, so it is removed again instead of being left
    // behind empty.
    if (saved.isNull())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", saved);
}

// A relative data folder would be looked for from the current directory,
// which the existence test moves: such an entry is no folder at all.
TEST(ResolvePath, RelativeSharedDataFoldersAreIgnored) {
    TempProgramFolder folder;
    ForceFolders(folder.File("share"));
    WriteBytes(folder.File("share/near.oga"), "x");
    // Standing in this folder makes "share" a real folder from here; without this step the lookups
    // would fail anyway and the test would prove nothing.
    ASSERT_TRUE(SetCurrentFolder(folder.Path()));
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    for (const char* list : {"share", "./share", "share:/nowhere"}) {
        qputenv("XDG_DATA_DIRS", list);
        EXPECT_EQ(ResolvePath("?:/near.oga"), "?:/near.oga") << list;
    }
    if (saved.isNull())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", saved);
    // Steps out of the temporary folder, so later tests don't start inside it.
    ASSERT_TRUE(SetCurrentFolder("/"));
}

TEST(ForceFolders, CreatesEveryMissingFolderOnTheWay) {
    TempProgramFolder folder;
    ForceFolders(folder.File(Text1251("а/б/в")));
    EXPECT_TRUE(QDir(QString::fromStdString(ToUtf8(folder.File(Text1251("а/б/в"))))).exists());
    // A trailing separator must not stop the last folder from being made.
    ForceFolders(folder.File("x/y/"));
    EXPECT_TRUE(QDir(QString::fromStdString(ToUtf8(folder.File("x/y")))).exists());
    ForceFolders("");  // nothing to make, nothing breaks
}
