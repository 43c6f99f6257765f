// Finding map pictures as Windows opens them: '\' and '/' both separate
// folders, and neither a file's name nor a folder on the way has to match in
// letter case.
#include "picture/picturefinder.h"
#include "picture/picturepath.h"
#include "lib/paths.h"
#include "platform/executable.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace {

class PictureFinding : public ::testing::Test {
protected:
    // As a picture folder copied from Windows looks: "IMG", sub-folders and
    // names in any case.
    void SetUp() override {
        for (const char* file : {"IMG/A/b/Pic.bmp", "IMG/Ёлка.bmp", "IMG/Їжак.bmp", "IMG/Sub/river.bmp",
                                 "IMG/Sub/River.bmp", "IMG/Ўзор.BMP", "IMG/dir.bmp/x.bmp", "IMG/q?.bmp"}) {
            const std::string path = folder.File(Text1251(file));
            ForceFolders(ExtractFolder(path));
            WriteBytes(path, "BM");
        }
    }
    std::string Real(const char* file) const { return folder.File(Text1251(file)); }

    TempProgramFolder folder;
};

TEST_F(PictureFinding, FindsEveryPictureAWindowsMapNames) {
    struct Case {
        const char* name;  // as a map line names the picture
        const char* file;  // what is found; empty for nothing
    };
    const std::vector<Case> cases = {
        {"a\\b\\pic", "IMG/A/b/Pic.bmp"},  {"a/b/pic", "IMG/A/b/Pic.bmp"},  {"A\\B/PIC", "IMG/A/b/Pic.bmp"},
        {"ёлка", "IMG/Ёлка.bmp"},          {"ЁЛКА", "IMG/Ёлка.bmp"},         {"ЇЖАК", "IMG/Їжак.bmp"},
        {"їжак", "IMG/Їжак.bmp"},          {"ўзор", "IMG/Ўзор.BMP"},
        {"sub\\river", "IMG/Sub/river.bmp"}, {"SUB\\River", "IMG/Sub/River.bmp"},  // an exact name first
        {"елка", ""},                      {"a\\pic", ""},                   {"a\\b", ""},
        {"dir", ""},                       {"nowhere\\pic", ""},             {"a\\b\\*", ""},
        {"q?", "IMG/q?.bmp"},              {"Q?", ""},                       {"?", ""},  // signs taken as written
    };
    PictureFinder finder;
    for (const Case& c : cases) {
        const std::string expected = *c.file ? Real(c.file) : std::string();
        EXPECT_EQ(finder.Find(PicturePath(Text1251(c.name))), expected) << c.name;
    }
    EXPECT_EQ(finder.Find(PicturePath(":river")), "");
    EXPECT_EQ(finder.Find(""), "");
}

// One finder lists each folder once: a picture added after a folder was
// listed is found by the next finder, not by this one.
TEST_F(PictureFinding, EachFolderIsListedOncePerFinder) {
    PictureFinder finder;
    EXPECT_EQ(finder.Find(PicturePath("sub\\late")), "");
    WriteBytes(Real("IMG/Sub/Late.bmp"), "BM");
    EXPECT_EQ(finder.Find(PicturePath("sub\\late")), "");
    EXPECT_EQ(PictureFinder().Find(PicturePath("sub\\late")), Real("IMG/Sub/Late.bmp"));
}

TEST_F(PictureFinding, AWrittenPictureGoesWhereItWillBeFound) {
    struct Case {
        const char* name;
        const char* written;
    };
    const std::vector<Case> cases = {
        {"ёлка", "IMG/Ёлка.bmp"},            // the file there, whatever its case
        {"a\\b\\new", "IMG/A/b/new.bmp"},    // into the folders there
        {"a\\c\\d\\new", "IMG/A/c/d/new.bmp"},  // and the missing ones as given
        {"Новая", "IMG/Новая.bmp"},
    };
    for (const Case& c : cases) {
        const std::string path = PicturePath(Text1251(c.name));
        EXPECT_EQ(PictureFinder().WritePath(path), Real(c.written)) << c.name;
    }
    // Without a picture folder at all, the path stays as the rule gives it.
    TempProgramFolder empty;
    EXPECT_EQ(PictureFinder().WritePath(PicturePath("a\\b")), empty.File("img/a/b.bmp"));
}

TEST(PicturePathRule, BackslashesSeparateFolders) {
    TempProgramFolder folder;
    EXPECT_EQ(PicturePath("a\\b\\pic"), folder.File("img/a/b/pic.bmp"));
    EXPECT_EQ(PicturePath("a/b\\pic"), folder.File("img/a/b/pic.bmp"));
    EXPECT_EQ(PicturePath(":a\\b"), ":a\\b");
}

}  // namespace
