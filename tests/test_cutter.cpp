// The picture cutter: loading, the edge buttons, the automatic cut, saving.
#include "windows/cutter/picturecutter.h"
#include "windows/cutter/cutterimage.h"
#include "lib/paths.h"
#include "lib/textfields.h"
#include "platform/guarded.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every pixel tells its own column and row.
QRgb PixelAt(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)); }

QImage TestPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, PixelAt(x, y));
    return picture;
}

// Pictures are kept as they were read (three bytes a pixel for 24-bit BMPs).
QImage Rgb32(const QImage& picture) { return picture.convertToFormat(QImage::Format_RGB32); }

QImage ReadImage(const std::string& path1251) {
    return QImage(QString::fromStdString(ToUtf8(path1251))).convertToFormat(QImage::Format_RGB32);
}

// The edge buttons, in the order of their table, by edge and caption.
enum EdgeButton {
    LeftIn10, LeftIn1, LeftOut1, LeftOut10,
    TopIn10, TopIn1, TopOut1, TopOut10,
    RightIn10, RightIn1, RightOut1, RightOut10,
    BottomIn10, BottomIn1, BottomOut1, BottomOut10,
};

class CutterTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<PictureCutter>();
        picturePath = folder.File("source.bmp");
        ASSERT_TRUE(TestPicture(300, 200).save(QString::fromStdString(ToUtf8(picturePath)), "BMP"));
        SetStandardErrorSink([this](const QString& message) { errors.push_back(message); });
    }
    void TearDown() override { SetStandardErrorSink({}); }

    void Press(EdgeButton button, int times = 1) {
        for (int i = 0; i < times; ++i) form->EdgeButtons[button]->click();
    }
    void SetMargins(const char* left, const char* top, const char* right, const char* bottom) {
        form->AutoCutOnLoad->setChecked(true);
        form->LeftMargin->setText(QString::fromUtf8(left));
        form->TopMargin->setText(QString::fromUtf8(top));
        form->RightMargin->setText(QString::fromUtf8(right));
        form->BottomMargin->setText(QString::fromUtf8(bottom));
    }
    QImage Expected(int left, int top, int width, int height) const {
        return TestPicture(300, 200).copy(left, top, width, height);
    }

    TempProgramFolder folder;
    std::unique_ptr<PictureCutter> form;
    std::string picturePath;
    std::vector<QString> errors;
};

TEST_F(CutterTest, LoadShowsTheWholePictureAndOneCutShowsTheRest) {
    form->LoadPicture(picturePath);
    EXPECT_EQ(form->CropRect, (CropRectangle{0, 0, 300, 200}));
    EXPECT_EQ(form->CutOut->size(), QSize(300, 200));
    EXPECT_EQ(Rgb32(form->CutOut->Picture()), Expected(0, 0, 300, 200));

    Press(LeftIn10);
    EXPECT_EQ(form->CropRect, (CropRectangle{10, 0, 290, 200}));
    EXPECT_EQ(form->CutOut->size(), QSize(290, 200));
    EXPECT_EQ(Rgb32(form->CutOut->Picture()), Expected(10, 0, 290, 200));
    // What is painted is the same as the picture held.
    EXPECT_EQ(Rgb32(form->CutOut->grab().toImage()), Expected(10, 0, 290, 200));
    // The loaded picture itself is untouched.
    EXPECT_EQ(Rgb32(form->Loaded->Picture()), Expected(0, 0, 300, 200));
}

TEST_F(CutterTest, ShrinkThenGrowOnOneEdgeRestoresEverything) {
    struct Case {
        EdgeButton In;
        EdgeButton Out;
        CropRectangle Between;
    };
    const std::vector<Case> cases = {
        {LeftIn1, LeftOut1, {1, 0, 299, 200}},      {TopIn1, TopOut1, {0, 1, 300, 199}},
        {RightIn1, RightOut1, {0, 0, 299, 200}},    {BottomIn1, BottomOut1, {0, 0, 300, 199}},
        {LeftIn10, LeftOut10, {10, 0, 290, 200}},   {BottomIn10, BottomOut10, {0, 0, 300, 190}},
    };
    form->LoadPicture(picturePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.In));
        Press(c.In);
        EXPECT_EQ(form->CropRect, c.Between);
        EXPECT_EQ(form->CutOut->size(), QSize(c.Between.Width, c.Between.Height));
        Press(c.Out);
        EXPECT_EQ(form->CropRect, (CropRectangle{0, 0, 300, 200}));
        EXPECT_EQ(form->CutOut->size(), QSize(300, 200));
        EXPECT_EQ(Rgb32(form->CutOut->Picture()), Expected(0, 0, 300, 200));
    }
}

TEST_F(CutterTest, GrowingBeyondThePictureShowsWhiteThere) {
    form->LoadPicture(picturePath);
    Press(LeftOut10);
    Press(BottomOut1);
    EXPECT_EQ(form->CropRect, (CropRectangle{-10, 0, 310, 201}));
    const QImage crop = form->CutOut->Picture();
    ASSERT_EQ(crop.size(), QSize(310, 201));
    EXPECT_EQ(crop.pixel(9, 0), qRgb(255, 255, 255));
    EXPECT_EQ(crop.pixel(10, 0), PixelAt(0, 0));
    EXPECT_EQ(crop.pixel(309, 199), PixelAt(299, 199));
    EXPECT_EQ(crop.pixel(309, 200), qRgb(255, 255, 255));
    EXPECT_EQ(Rgb32(form->CutOut->grab().toImage()), Rgb32(crop));
}

TEST_F(CutterTest, NoPressDamagesAnythingBeforeOrAfterALoad) {
    // Before a load the cut-out is (0, 0, 0, 0) and there is nothing to show.
    for (int button = 0; button < 16; ++button) Press(EdgeButton(button), 3);
    EXPECT_FALSE(form->CutOut->HasPicture());
    EXPECT_TRUE(form->CutOut->Picture().isNull());
    form->CutOut->grab();

    form->LoadPicture(picturePath);
    EXPECT_EQ(form->CropRect, (CropRectangle{0, 0, 300, 200}));
    // Far past the opposite edge: nothing left to show, and back again.
    Press(LeftIn10, 40);
    EXPECT_EQ(form->CropRect, (CropRectangle{400, 0, -100, 200}));
    EXPECT_EQ(form->CutOut->size(), QSize(0, 200));
    EXPECT_TRUE(form->CutOut->Picture().isNull());
    form->CutOut->grab();
    Press(LeftOut10, 40);
    EXPECT_EQ(form->CutOut->size(), QSize(300, 200));
    EXPECT_EQ(Rgb32(form->CutOut->Picture()), Expected(0, 0, 300, 200));

    // At the ends of the 32-bit range the numbers wrap instead of overflowing.
    form->CropRect = {INT32_MAX - 5, INT32_MIN + 5, 20, 20};
    Press(LeftIn10);
    Press(TopOut10);
    EXPECT_EQ(form->CropRect.Left, INT32_MIN + 4);
    EXPECT_EQ(form->CropRect.Top, INT32_MAX - 4);
    const QImage crop = form->CutOut->Picture();
    ASSERT_EQ(crop.size(), QSize(10, 30));
    EXPECT_EQ(crop.pixel(0, 0), qRgb(255, 255, 255));
    form->CutOut->grab();
    EXPECT_EQ(Rgb32(form->Loaded->Picture()), Expected(0, 0, 300, 200));
}

TEST_F(CutterTest, AutomaticCutPressesTheEdgesByTheMargins) {
    struct Case {
        const char* Left;
        const char* Top;
        const char* Right;
        const char* Bottom;
        CropRectangle Result;
    };
    const std::vector<Case> cases = {
        {"25", "0", "7", "13", {25, 0, 268, 187}},
        {"-15", "0", "0", "-15", {0, 0, 300, 200}},     // a negative margin cuts nothing
        {"abc", "x", "", "  ", {0, 0, 300, 200}},       // neither does one that is no number
        {"1x5", "3", "0", "0", {15, 3, 285, 197}},      // the number reader keeps the digits
        {"150", "0", "150", "200", {150, 0, 0, 0}},     // everything cut away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Left);
        SetMargins(c.Left, c.Top, c.Right, c.Bottom);
        form->LoadPicture(picturePath);
        EXPECT_EQ(form->CropRect, c.Result);
        EXPECT_EQ(form->CutOut->ControlSize(), QSize(c.Result.Width, c.Result.Height));
        if (!c.Result.IsEmpty())
            EXPECT_EQ(Rgb32(form->CutOut->Picture()),
                      Expected(c.Result.Left, c.Result.Top, c.Result.Width, c.Result.Height));
        else
            EXPECT_TRUE(form->CutOut->Picture().isNull());
    }
}

TEST_F(CutterTest, AutomaticCutWithAbsurdMarginsEndsAtOnce) {
    SetMargins("1000000000000000", "1000000000000000", "1000000000000000", "9223372036854775807");
    form->LoadPicture(picturePath);
    EXPECT_LE(form->CropRect.Width, 0);
    EXPECT_LE(form->CropRect.Height, 0);
    EXPECT_EQ(Rgb32(form->Loaded->Picture()), Expected(0, 0, 300, 200));
    // The next load without the box ticked starts afresh.
    form->AutoCutOnLoad->setChecked(false);
    form->LoadPicture(picturePath);
    EXPECT_EQ(form->CropRect, (CropRectangle{0, 0, 300, 200}));
}

TEST_F(CutterTest, MarginBeyond64BitsStopsTheCutThere) {
    SetMargins("12", "3", "99999999999999999999", "5");
    EXPECT_THROW(form->LoadPicture(picturePath), EConvertError);
    // Loaded, and the edges before it cut; the rest not.
    EXPECT_EQ(form->CropRect, (CropRectangle{12, 3, 288, 197}));
    EXPECT_EQ(Rgb32(form->CutOut->Picture()), Expected(12, 3, 288, 197));
}

TEST_F(CutterTest, UnreadableFileChangesNothing) {
    form->LoadPicture(picturePath);
    Press(TopIn10);
    const std::string bad = folder.File("not a picture.bmp");
    WriteBytes(bad, "BM this is not a bitmap at all");
    for (const std::string& path : {bad, folder.File("missing.bmp")}) {
        EXPECT_THROW(form->LoadPicture(path), std::runtime_error);
        EXPECT_EQ(form->CropRect, (CropRectangle{0, 10, 300, 190}));
        EXPECT_EQ(form->CutOut->size(), QSize(300, 190));
        EXPECT_EQ(Rgb32(form->CutOut->Picture()), Expected(0, 10, 300, 190));
        EXPECT_EQ(Rgb32(form->Loaded->Picture()), Expected(0, 0, 300, 200));
    }
}

// The one edge handler, given a button's index, does what pressing that
// button does.
TEST_F(CutterTest, TheEdgeHandlerDoesWhatEachButtonDoes) {
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        form->LoadPicture(picturePath);
        Press(EdgeButton(i));
        const CropRectangle pressed = form->CropRect;
        EXPECT_NE(pressed, (CropRectangle{0, 0, 300, 200}));
        form->LoadPicture(picturePath);
        form->MoveEdge(i);
        EXPECT_EQ(form->CropRect, pressed);
    }
}

TEST_F(CutterTest, LoadButtonOffersBitmapsAndReportsAnUnreadableChoice) {
    const std::string bad = folder.File("bad.bmp");
    WriteBytes(bad, "no picture");
    QStringList filters;
    for (const std::string& chosen : {picturePath, bad}) {
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            dialog->selectFile(QString::fromStdString(ToUtf8(chosen)));
            static_cast<QDialog*>(dialog)->accept();
        });
        form->Load->click();
    }
    // Every format a scan comes in, each alone, and any file.
    ASSERT_FALSE(filters.isEmpty());
    for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.tif", "*.tiff"})
        EXPECT_TRUE(filters[0].contains(QString::fromLatin1(pattern))) << pattern;
    EXPECT_TRUE(filters.contains(QStringLiteral("Все файлы (*)")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QString::fromStdString(ToUtf8(bad))));
    EXPECT_EQ(form->CropRect, (CropRectangle{0, 0, 300, 200}));

    // Cancelling changes nothing either.
    Press(RightIn1);
    OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    form->Load->click();
    EXPECT_EQ(form->CropRect, (CropRectangle{0, 0, 299, 200}));
}

TEST_F(CutterTest, SavingWritesTheCropIntoThePictureFolder) {
    const std::string saved = folder.File("img/kray.bmp");
    form->SavePicture("kray");  // before any load
    EXPECT_FALSE(Exists(saved));
    EXPECT_TRUE(Exists(folder.File("img")));
    // The title tells a save only once the picture is written.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Вырезка картинок"));

    form->LoadPicture(picturePath);
    EXPECT_EQ(FromQString(form->windowTitle()), picturePath);
    form->SavePicture("kray");
    EXPECT_EQ(ReadImage(saved), Expected(0, 0, 300, 200));
    EXPECT_EQ(FromQString(form->windowTitle()), saved);

    Press(LeftIn10);
    Press(BottomIn1, 3);
    form->SavePicture("kray");  // replaced without asking
    EXPECT_EQ(ReadImage(saved), Expected(10, 0, 290, 197));

    // A Cyrillic name ends up under its own name on disk.
    form->SavePicture(Text1251("Река"));
    EXPECT_EQ(ReadImage(folder.File(Text1251("img/Река.bmp"))), Expected(10, 0, 290, 197));
    EXPECT_EQ(FromQString(form->windowTitle()), folder.File(Text1251("img/Река.bmp")));
}

// A picture linked into the picture folder: the save writes the file the
// link points to and the link stays.
TEST_F(CutterTest, SavingThroughASymbolicLinkWritesItsTarget) {
    ForceFolders(folder.File("img"));
    ForceFolders(folder.File("shared"));
    const std::string target = folder.File("shared/kray.bmp");
    WriteBytes(target, "old");
    const std::string link = folder.File("img/kray.bmp");
    ASSERT_EQ(symlink("../shared/kray.bmp", link.c_str()), 0);
    form->LoadPicture(picturePath);
    form->SavePicture("kray");
    EXPECT_EQ(ReadImage(target), Expected(0, 0, 300, 200));
    struct stat info {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// The save replaces the picture the map view would show for that name,
// whatever the letter case of the file and of its folders on disk, so no
// second file appears beside it; folders still missing are made as typed.
TEST_F(CutterTest, SavingReplacesThePictureOfThatNameWhateverItsCase) {
    struct Case {
        const char* Existing;  // under img, UTF-8; empty for none
        const char* Typed;     // the name typed into the prompt, UTF-8
        const char* Written;   // under img, UTF-8
    };
    const std::vector<Case> cases = {
        {"red.bmp", "Red", "red.bmp"},
        {"RED.BMP", "red", "RED.BMP"},
        {"Ёлка.bmp", "ёЛКА", "Ёлка.bmp"},
        {"Lakes/red.bmp", "LAKES\\Red", "Lakes/red.bmp"},
        {"", "New\\Deep\\Red", "New/Deep/Red.bmp"},
    };
    form->LoadPicture(picturePath);
    Press(LeftIn10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        const std::string img = folder.File("img");
        ASSERT_TRUE(QDir(QString::fromStdString(ToUtf8(img))).removeRecursively());
        std::string existing;
        if (*c.Existing) {
            existing = folder.File("img/" + Text1251(c.Existing));
            ForceFolders(ExtractFolder(existing));
            WriteBytes(existing, "the old picture");
        }
        form->SavePicture(Text1251(c.Typed));
        const std::string written = folder.File("img/" + Text1251(c.Written));
        EXPECT_EQ(ReadImage(written), Expected(10, 0, 290, 200));
        // Nothing beside it: the one file, in the one folder.
        QStringList onDisk;
        QDirIterator files(QString::fromStdString(ToUtf8(img)), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) onDisk << files.next();
        EXPECT_EQ(onDisk, QStringList{QString::fromStdString(ToUtf8(written))});
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(CutterTest, SavingWhatCannotBeWrittenFails) {
    form->LoadPicture(picturePath);
    // img is a file, so the folder cannot be made and the write fails.
    WriteBytes(folder.File("img"), "in the way");
    EXPECT_THROW(form->SavePicture("kray"), std::runtime_error);
    // A refused save leaves the title showing the loaded page.
    EXPECT_EQ(FromQString(form->windowTitle()), picturePath);
    EXPECT_EQ(ReadBytes(folder.File("img")), "in the way");

    // A name with a leading colon names no picture file, as in the map view:
    // nothing is made anywhere, the write fails.
    const QString before = QDir::current().path();
    EXPECT_THROW(form->SavePicture(":kray/x"), std::runtime_error);
    EXPECT_EQ(FromQString(form->windowTitle()), picturePath);
    EXPECT_FALSE(QDir::current().exists(QStringLiteral(":kray")));
    EXPECT_EQ(QDir::current().path(), before);
}

TEST_F(CutterTest, PalettePictureIsCutInRealColours) {
    const std::string palette = folder.File("palette.bmp");
    const QImage indexed = TestPicture(300, 200).convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(indexed.save(QString::fromStdString(ToUtf8(palette)), "BMP"));
    form->LoadPicture(palette);
    Press(TopIn10);
    Press(RightOut1);
    const QImage crop = Rgb32(form->CutOut->Picture());
    ASSERT_EQ(crop.size(), QSize(301, 190));
    EXPECT_EQ(crop.copy(0, 0, 300, 190), Rgb32(indexed).copy(0, 10, 300, 190));
    EXPECT_EQ(crop.pixel(300, 0), qRgb(255, 255, 255));
}

TEST_F(CutterTest, SavingAnEmptyCutOutWritesNothing) {
    form->LoadPicture(picturePath);
    Press(RightIn10, 30);
    EXPECT_THROW(form->SavePicture("kray"), std::runtime_error);
    EXPECT_FALSE(Exists(folder.File("img/kray.bmp")));
}

TEST_F(CutterTest, LargePictureScrollsUnderControlsThatStayPut) {
    const std::string large = folder.File("large.bmp");
    ASSERT_TRUE(TestPicture(1500, 1000).save(QString::fromStdString(ToUtf8(large)), "BMP"));
    form->show();
    form->LoadPicture(large);
    QApplication::processEvents();
    QScrollBar* bar = form->ScrollBox->horizontalScrollBar();
    EXPECT_EQ(bar->maximum(), 1500 - form->ScrollBox->viewport()->width());
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_EQ(form->CutOut->x(), -bar->maximum());
    EXPECT_EQ(form->EdgeButtons[LeftIn10]->pos(), QPoint(720, 56));
    EXPECT_EQ(form->Save->pos(), QPoint(720, 216));

    // Cut down to less than the window: nothing left to scroll.
    Press(RightIn10, 100);
    Press(BottomIn10, 80);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->CropRect, (CropRectangle{0, 0, 500, 200}));
}

}  // namespace
