// The picture cutter with scanned pages: the formats it reads and why it
// refuses one, a page kept in its file, the reduced page with its outline,
// the zoom, the replace question, the title, and a whole page cut onto the
// open map as one undo step.
#include "windows/cutter/cutterimage.h"
#include "windows/cutter/pagecutdialog.h"
#include "windows/cutter/pageview.h"
#include "windows/cutter/picturecutter.h"
#include "windows/common/countedword.h"
#include "windows/common/windowlayout.h"
#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "lib/picturenameprompt.h"
#include "map/mapundo.h"
#include "mapworld.h"
#include "scanfixtures.h"

#include <QDirIterator>
#include <QPainter>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace scanfixtures;

QImage Rgb32(const QImage& picture) { return picture.convertToFormat(QImage::Format_RGB32); }

QImage ReadBmp(const std::string& path1251) {
    return Rgb32(QImage(QString::fromStdString(ToUtf8(path1251)), "BMP"));
}

// Every file under a folder, as the test sees it afterwards.
QStringList FilesUnder(const std::string& folder1251) {
    QStringList files;
    QDirIterator it(QString::fromStdString(ToUtf8(folder1251)), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
}

// The largest difference of one colour channel between two pictures of one size.
int MostDifference(const QImage& a, const QImage& b) {
    const QImage x = Rgb32(a);
    const QImage y = Rgb32(b);
    if (x.size() != y.size()) return 256;
    int most = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

class PageCutterTest : public ::testing::Test {
protected:
    void SetUp() override {
        cutter = std::make_unique<PictureCutter>();
        SetStandardErrorSink([this](const QString& message) { errors.push_back(message); });
        SetMessageBoxSink([this](const std::string& caption, const std::string& text, uint8_t) {
            boxes.push_back(caption + ": " + text);
            return answer;
        });
    }
    void TearDown() override {
        SetStandardErrorSink({});
        SetMessageBoxSink({});
    }
    std::string Page(const char* name) const { return folder.File(name); }

    TempProgramFolder folder;
    std::unique_ptr<PictureCutter> cutter;
    std::vector<QString> errors;
    std::vector<std::string> boxes;
    uint8_t answer = 1;
};

// Each format a scan comes in is read by its content, and every refusal
// says why, leaving the window as it was.
TEST_F(PageCutterTest, ReadsEveryScanFormatAndSaysWhyOneCannotBeRead) {
    const QImage pattern = Pattern(120, 90);
    WriteTiff(pattern, {false, 7, 16, COMPRESSION_LZW}, Page("strips.tif"));
    WriteTiff(pattern, {true, 0, 16, COMPRESSION_ADOBE_DEFLATE}, Page("tiles.tiff"));
    WriteInterlacedPng(pattern, Page("interlaced.png"));
    ASSERT_TRUE(pattern.save(QString::fromStdString(Page("plain.png")), "PNG"));
    ASSERT_TRUE(pattern.save(QString::fromStdString(Page("png-called.bmp")), "PNG"));
    ASSERT_TRUE(pattern.save(QString::fromStdString(Page("plain.bmp")), "BMP"));
    WriteJpeg(Photo(120, 90), JpegKind::Baseline, Page("photo.jpg"));
    WriteJpeg(Photo(120, 90), JpegKind::Progressive, Page("progressive.jpeg"));
    struct Readable {
        const char* File;
        QImage Expected;
        int Tolerance;
    };
    const std::vector<Readable> readable = {
        {"strips.tif", pattern, 0},         {"tiles.tiff", pattern, 0},     {"interlaced.png", pattern, 0},
        {"plain.png", pattern, 0},          {"png-called.bmp", pattern, 0}, {"plain.bmp", pattern, 0},
        // JPEG as Qt's own reader decodes it, give or take rounding.
        {"photo.jpg", QImage(QString::fromStdString(Page("photo.jpg"))), 6},
        {"progressive.jpeg", QImage(QString::fromStdString(Page("progressive.jpeg"))), 6},
    };
    for (const Readable& r : readable) {
        SCOPED_TRACE(r.File);
        cutter->LoadPicture(Page(r.File));
        EXPECT_EQ(cutter->CropRect, (CropRectangle{0, 0, 120, 90}));
        cutter->EdgeButtons[0]->click();  // left edge 10 in
        EXPECT_LE(MostDifference(cutter->CutOut->Picture(), r.Expected.copy(10, 0, 110, 90)), r.Tolerance);
        EXPECT_EQ(FromQString(cutter->windowTitle()), Page(r.File));
    }
    EXPECT_TRUE(errors.empty());

    const std::string png = ReadBytes(Page("plain.png"));
    WriteBytes(Page("cut-short.png"), png.substr(0, png.size() / 2));
    WriteBytes(Page("text.jpg"), "not a picture, whatever its name says");
    WriteBytes(Page("empty.bmp"), "");
    QImage(0, 0, QImage::Format_RGB32).save(QString::fromStdString(Page("zero.bmp")), "BMP");
    {
        // A BMP header claiming 0 × 0 pixels.
        std::string zero = ReadBytes(Page("plain.bmp")).substr(0, 54);
        zero.replace(18, 8, std::string(8, '\0'));
        WriteBytes(Page("zero.bmp"), zero);
    }
    struct Refused {
        const char* File;
        const char* Why;
    };
    const std::vector<Refused> refused = {
        {"cut-short.png", "файл повреждён"},
        {"text.jpg", "формат не поддерживается"},
        {"empty.bmp", "файл повреждён"},
        {"zero.bmp", "файл повреждён"},
        {"missing.tif", "файл не открывается"},
    };
    cutter->LoadPicture(Page("plain.png"));
    cutter->EdgeButtons[5]->click();  // top edge 1 in
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.File);
        errors.clear();
        try {
            cutter->LoadPicture(Page(r.File));
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            const QString told = ToQString(error.what());
            EXPECT_TRUE(told.contains(QString::fromUtf8(r.Why))) << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromStdString(Page(r.File))));
        }
        EXPECT_EQ(cutter->CropRect, (CropRectangle{0, 1, 120, 89}));
        EXPECT_EQ(FromQString(cutter->windowTitle()), Page("plain.png"));
        EXPECT_EQ(Rgb32(cutter->CutOut->Picture()), Rgb32(pattern.copy(0, 1, 120, 89)));
    }
}

// A page above the memory bound stays in its file: shown and saved from
// there, every pixel where it belongs.
TEST_F(PageCutterTest, PageAboveTheBoundIsCutFromItsFile) {
    const QImage pattern = Pattern(300, 200);
    WriteTiff(pattern, {false, 3, 16, COMPRESSION_NONE}, Page("large.tif"));
    cutter->SetWholePageBound(10000);
    cutter->resize(928, 480);
    cutter->LoadPicture(Page("large.tif"));
    EXPECT_EQ(cutter->CropRect, (CropRectangle{0, 0, 300, 200}));
    cutter->EdgeButtons[1]->click();   // left 1 in
    cutter->EdgeButtons[4]->click();   // top 10 in
    cutter->EdgeButtons[11]->click();  // right 10 out: beyond the page is white
    const QImage expected = [&] {
        QImage white(309, 190, QImage::Format_RGB32);
        white.fill(Qt::white);
        QPainter painter(&white);
        painter.drawImage(0, 0, pattern.copy(1, 10, 299, 190));
        return white;
    }();
    EXPECT_EQ(Rgb32(cutter->CutOut->Picture()), expected);
    EXPECT_EQ(Rgb32(cutter->CutOut->grab().toImage()), expected);
    cutter->SavePicture("from-file");
    EXPECT_EQ(ReadBmp(folder.File("img/from-file.bmp")), expected);

    // Zoomed out it shows the file's overview with the cut-out outlined.
    cutter->SetZoom(0.5);
    EXPECT_EQ(cutter->ScrollBox->widget(), cutter->PageShown);
    EXPECT_EQ(cutter->PageShown->size(), QSize(150, 100));
}

// Below 100 % the whole page is seen reduced; each edge press moves the
// outline, what lies outside it is dimmed; the zoom keys and Ctrl+wheel
// zoom, and the numbers say where the edges are.
TEST_F(PageCutterTest, ReducedPageOutlinesTheCutOutAsEdgesMove) {
    QImage page(1400, 1000, QImage::Format_RGB888);
    page.fill(QColor(200, 200, 200));
    ASSERT_TRUE(page.save(QString::fromStdString(Page("page.png")), "PNG"));
    cutter->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cutter.get()));
    cutter->LoadPage(Page("page.png"));
    cutter->Load->setFocus();
    const double fit = cutter->FitZoom();
    ASSERT_LT(fit, 1.0);
    EXPECT_DOUBLE_EQ(cutter->Zoom(), fit);
    EXPECT_EQ(cutter->ScrollBox->widget(), cutter->PageShown);
    // The page fits the pane beside the controls.
    EXPECT_LE(cutter->PageShown->width(), cutter->PicturePane().width());
    EXPECT_LE(cutter->PageShown->height(), cutter->PicturePane().height());

    for (int i = 0; i < 20; ++i) cutter->EdgeButtons[0]->click();  // left 200 in
    for (int i = 0; i < 10; ++i) cutter->EdgeButtons[12]->click();  // bottom 100 in
    const QRect outline = cutter->PageShown->ShownCutOut();
    EXPECT_EQ(outline.left(), int(std::floor(200 * fit)));
    EXPECT_EQ(outline.bottom(), int(std::floor(900 * fit)) - 1);
    const QImage shown = cutter->PageShown->grab().toImage();
    const QRgb inside = shown.pixel(outline.center());
    const QRgb outside = shown.pixel(outline.left() / 2, outline.center().y());
    EXPECT_EQ(qRed(inside), 200);
    EXPECT_LT(qRed(outside), 150);
    EXPECT_EQ(shown.pixel(outline.topLeft()), qRgb(255, 0, 0));
    EXPECT_TRUE(cutter->Numbers->text().contains(QStringLiteral("слева 200, сверху 0, справа 1400, снизу 900 — 1200 × 900")))
        << cutter->Numbers->text().toStdString();
    // The numbers lie below the picture, not over it.
    EXPECT_GE(cutter->Numbers->y(), cutter->ScrollBox->geometry().bottom());

    // Ctrl+0 shows the crop picture at 100 %, Ctrl+minus zooms out again.
    QTest::keyClick(cutter->Load, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(cutter->Zoom(), 1.0);
    EXPECT_EQ(cutter->ScrollBox->widget(), cutter->CutOut);
    EXPECT_EQ(cutter->CutOut->size(), QSize(1200, 900));
    QTest::keyClick(cutter->Load, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(cutter->Zoom(), 0.5);
    QTest::keyClick(cutter->Load, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(cutter->Zoom(), fit);  // never past the whole page
    QTest::keyClick(cutter->Load, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(cutter->Zoom(), 0.5);
    // Ctrl+wheel over the picture zooms in, a plain wheel only scrolls.
    QWidget* viewport = cutter->ScrollBox->viewport();
    const QPoint at(40, 40);
    QWheelEvent in(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &in);
    EXPECT_EQ(cutter->Zoom(), 1.0);
    QWheelEvent plain(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &plain);
    EXPECT_EQ(cutter->Zoom(), 1.0);
    // The cut-out is untouched by all that.
    EXPECT_EQ(cutter->CropRect, (CropRectangle{200, 0, 1200, 900}));
    cutter->close();
}

// A page that fits the pane starts at 100 %, as the cutter always showed it.
TEST_F(PageCutterTest, PageThatFitsStartsAtFullSize) {
    ASSERT_TRUE(Pattern(300, 200).save(QString::fromStdString(Page("small.png")), "PNG"));
    cutter->LoadPage(Page("small.png"));
    EXPECT_EQ(cutter->Zoom(), 1.0);
    EXPECT_EQ(cutter->ScrollBox->widget(), cutter->CutOut);
    EXPECT_EQ(cutter->CutOut->pos(), QPoint(0, 0));
}

// Saving over a picture asks first; «Нет» keeps its bytes and the title;
// the title shows the saved path only once the picture is written.
TEST_F(PageCutterTest, SavingOverAPictureAsksFirst) {
    ASSERT_TRUE(Pattern(120, 90).save(QString::fromStdString(Page("page.png")), "PNG"));
    ForceFolders(folder.File("img"));
    WriteBytes(folder.File("img/Kray.bmp"), "the old picture");
    cutter->LoadPicture(Page("page.png"));
    struct Case {
        uint8_t Answer;
        bool Replaced;
    };
    for (const Case c : {Case{2, false}, Case{3, false}, Case{1, true}}) {
        SCOPED_TRACE(int(c.Answer));
        boxes.clear();
        answer = c.Answer;
        AnswerNextPrompt("kray");
        cutter->Save->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(Text1251("Картинка «kray» уже есть. Заменить?")), std::string::npos);
        if (c.Replaced) {
            EXPECT_EQ(ReadBmp(folder.File("img/Kray.bmp")), Rgb32(Pattern(120, 90)));
            EXPECT_EQ(FromQString(cutter->windowTitle()), folder.File("img/kray.bmp"));
        } else {
            EXPECT_EQ(ReadBytes(folder.File("img/Kray.bmp")), "the old picture");
            EXPECT_EQ(FromQString(cutter->windowTitle()), Page("page.png"));
        }
    }
    // A new name is not asked about.
    boxes.clear();
    AnswerNextPrompt("new");
    cutter->Save->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadBmp(folder.File("img/new.bmp")), Rgb32(Pattern(120, 90)));
    EXPECT_TRUE(errors.empty());
}

// «Обзор...» gives the short name a map line needs for a file in the picture
// folder, and tells plainly of one outside it.
TEST_F(PageCutterTest, BrowsingGivesShortPictureNames) {
    ForceFolders(folder.File("img/Lakes"));
    ForceFolders(folder.File("other"));
    struct Case {
        const char* Chosen;  // under the program folder, UTF-8
        const char* Name;    // UTF-8; empty: refused
    };
    const std::vector<Case> cases = {
        {"img/скан-1-1.bmp", "скан-1-1"},
        {"img/Lakes/red.BMP", "Lakes\\red"},
        {"img/../other/x.bmp", ""},
        {"other/x.bmp", ""},
        {"img/photo.png", ""},
        {"скан.bmp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Chosen);
        std::string name;
        std::string why;
        const bool taken = ShortPictureName(QString::fromStdString(ToUtf8(folder.Path())) + "/" + QString::fromUtf8(c.Chosen),
                                            name, why);
        EXPECT_EQ(taken, *c.Name != 0);
        if (taken)
            EXPECT_EQ(name, Text1251(c.Name));
        else
            EXPECT_FALSE(why.empty());
    }

    // Through the save prompt: the save dialog starts in the picture folder
    // and takes a new name.
    ASSERT_TRUE(Pattern(50, 40).save(QString::fromStdString(Page("page.png")), "PNG"));
    cutter->LoadPicture(Page("page.png"));
    QString startedIn;
    OnNextModal([&](QWidget* prompt) {
        QPushButton* browse = nullptr;
        for (QPushButton* button : prompt->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Обзор...")) browse = button;
        ASSERT_NE(browse, nullptr);
        OnNextModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
                startedIn = dialog->directory().absolutePath();
                dialog->selectFile(QStringLiteral("скан-1-1"));
                static_cast<QDialog*>(dialog)->accept();
            },
            prompt);
        browse->click();
        EXPECT_EQ(prompt->findChild<QLineEdit*>()->text(), QStringLiteral("скан-1-1"));
        for (QPushButton* button : prompt->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK")) button->click();
    });
    cutter->Save->click();
    EXPECT_EQ(QFileInfo(startedIn).canonicalFilePath(),
              QFileInfo(QString::fromStdString(ToUtf8(folder.File("img")))).canonicalFilePath());
    EXPECT_EQ(ReadBmp(folder.File(Text1251("img/скан-1-1.bmp"))), Rgb32(Pattern(50, 40)));
}

TEST(CutterWindowPlace, FitsOnTheWorkArea) {
    struct Case {
        QRect WorkArea;
        QRect Placed;
    };
    const QRect designed(192, 124, 928, 480);
    const std::vector<Case> cases = {
        {QRect(0, 0, 1280, 800), designed},                // fits: as designed
        {QRect(0, 0, 1024, 738), QRect(96, 124, 928, 480)},  // moved left, whole
        {QRect(0, 0, 800, 600), QRect(0, 120, 800, 480)},    // shrunk to the width
        {QRect(60, 30, 964, 738), QRect(96, 124, 928, 480)},   // a panel on the left
        {QRect(0, 30, 1024, 400), QRect(96, 30, 928, 400)},    // a low screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.WorkArea.width());
        EXPECT_EQ(FitOnWorkArea(designed, c.WorkArea), c.Placed);
    }
}

TEST(CountedWords, TakeTheFormTheCountAsks) {
    struct Case {
        int64_t Count;
        const char* Text;
    };
    for (const Case c : std::vector<Case>{{1, "1 картинку"}, {2, "2 картинки"}, {4, "4 картинки"}, {5, "5 картинок"},
                                          {11, "11 картинок"}, {12, "12 картинок"}, {21, "21 картинку"},
                                          {22, "22 картинки"}, {111, "111 картинок"}, {0, "0 картинок"}})
        EXPECT_EQ(Counted(c.Count, "картинку", "картинки", "картинок"), QString::fromUtf8(c.Text));
}

// A whole page cut through the window onto the open map: the pieces written
// pixel for pixel, their lines where the page had them right of the map's
// pictures, one undo step taking them all back and bringing them again.
class StopWhenShown : public QObject {
public:
    bool Stopped = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* progress = qobject_cast<QProgressDialog*>(watched); progress && event->type() == QEvent::Show) {
            Stopped = true;
            // Taken up at the cut's next look at its progress window.
            QMetaObject::invokeMethod(progress, &QProgressDialog::cancel, Qt::QueuedConnection);
        }
        return false;
    }
};

class PageCutOnMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Picture("a.bmp", 100, 50);
        world.Map("m", {"a|10|20"});
        world.Start({"m"});
        page = Pattern(600, 400);
        pagePath = world.folder.File("page.png");
        ASSERT_TRUE(page.save(QString::fromStdString(pagePath), "PNG"));
        ProgramCutter()->LoadPicture(pagePath);
        SetMessageBoxSink([this](const std::string& caption, const std::string& text, uint8_t) {
            boxes.push_back(caption + ": " + text);
            return answer;
        });
    }
    void TearDown() override { SetMessageBoxSink({}); }

    // Presses «Нарезать страницу...» and answers its dialog: rows × columns,
    // the pieces' name.
    void CutGrid(int rows, int columns, const char* name) {
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<PageCutDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->ByGrid->setChecked(true);
            dialog->Rows->setValue(rows);
            dialog->Columns->setValue(columns);
            dialog->Name->setText(QString::fromUtf8(name));
            PagePlan plan;
            ASSERT_EQ(dialog->Plan(plan), PlanProblem::None);
            dialog->Cut->click();
        });
        ProgramCutter()->CutWholePage->click();
    }
    TextList MapLines() const {
        TextList lines;
        LoadTextList(lines, world.MapPath("m"));
        return lines;
    }

    MapWorld world;
    QImage page;
    std::string pagePath;
    std::vector<std::string> boxes;
    uint8_t answer = 1;
};

TEST_F(PageCutOnMapTest, PiecesGoOnTheMapWhereThePageHadThemAsOneStep) {
    CutGrid(2, 2, "скан");
    const TextList cut = {"a|10|20", Text1251("скан-1-1|110|20"), Text1251("скан-1-2|410|20"),
                          Text1251("скан-2-1|110|220"), Text1251("скан-2-2|410|220")};
    EXPECT_EQ(MapLines(), cut);
    const struct {
        const char* File;
        QRect InPage;
    } pieces[] = {{"img/скан-1-1.bmp", {0, 0, 300, 200}}, {"img/скан-1-2.bmp", {300, 0, 300, 200}},
                  {"img/скан-2-1.bmp", {0, 200, 300, 200}}, {"img/скан-2-2.bmp", {300, 200, 300, 200}}};
    for (const auto& piece : pieces) EXPECT_EQ(ReadBmp(world.folder.File(Text1251(piece.File))), Rgb32(page.copy(piece.InPage)));
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 5u);
    EXPECT_EQ(ProgramEditor()->Map().Position(4), QPoint(410, 220));
    EXPECT_EQ(ProgramEditor()->Tiles()[4]->Width(), 300);

    // One step back takes every piece off the map (the pictures stay), one
    // forward brings them all again.
    ProgramEditor()->UndoChange();
    EXPECT_EQ(MapLines(), TextList{"a|10|20"});
    EXPECT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_FALSE(ProgramEditor()->History().CanUndo());
    EXPECT_TRUE(Exists(world.folder.File(Text1251("img/скан-2-2.bmp"))));
    ProgramEditor()->RedoChange();
    EXPECT_EQ(MapLines(), cut);
    EXPECT_EQ(ProgramEditor()->Map().Position(2), QPoint(410, 20));
    EXPECT_TRUE(boxes.empty());
}

// A page's pieces go back and come again as one step, and a map that
// cannot be written is told once a step, not once a piece.
TEST_F(PageCutOnMapTest, UndoOfACutOnAReadOnlyMapIsToldOnce) {
    CutGrid(3, 3, "ro");
    ASSERT_EQ(ProgramEditor()->Tiles().size(), 10u);
    const std::string path = ToUtf8(world.MapPath("m"));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const std::string written = ReadBytes(world.MapPath("m"));
    boxes.clear();
    ProgramEditor()->UndoChange();
    EXPECT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);
    ProgramEditor()->RedoChange();
    EXPECT_EQ(ProgramEditor()->Tiles().size(), 10u);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(ReadBytes(world.MapPath("m")), written);
    chmod(path.c_str(), 0644);
}

// Pieces whose pictures exist are asked about once: «Нет» keeps those
// pictures and still puts them on the map, «Отмена» writes nothing.
TEST_F(PageCutOnMapTest, ExistingPicturesAreAskedAboutOnce) {
    // Pictures of those names, whatever their letter case.
    world.Picture("P-1-2.bmp", 30, 20, Qt::blue);
    world.Picture("p-2-1.bmp", 20, 30, Qt::green);
    const std::string oldOne = ReadBytes(world.folder.File("img/P-1-2.bmp"));
    const std::string oldTwo = ReadBytes(world.folder.File("img/p-2-1.bmp"));
    const QStringList before = FilesUnder(world.folder.File("img"));

    answer = 3;  // «Отмена»
    CutGrid(2, 2, "p");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(Text1251("Заменить 2 картинки?")), std::string::npos);
    EXPECT_EQ(FilesUnder(world.folder.File("img")), before);
    EXPECT_EQ(MapLines(), TextList{"a|10|20"});

    boxes.clear();
    answer = 2;  // «Нет»
    CutGrid(2, 2, "p");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ReadBytes(world.folder.File("img/P-1-2.bmp")), oldOne);
    EXPECT_EQ(ReadBytes(world.folder.File("img/p-2-1.bmp")), oldTwo);
    EXPECT_EQ(ReadBmp(world.folder.File("img/p-2-2.bmp")), Rgb32(page.copy(300, 200, 300, 200)));
    EXPECT_EQ(MapLines(), (TextList{"a|10|20", "p-1-1|110|20", "p-1-2|410|20", "p-2-1|110|220", "p-2-2|410|220"}));
}

// The picture list's «Добавить»: «Обзор...» picking a picture in img gives
// the line its short name; one outside img is told and the field kept.
TEST_F(PageCutOnMapTest, AddingThroughBrowseStoresTheShortName) {
    world.Picture("b.bmp", 30, 20, Qt::blue);
    const struct {
        std::string Chosen;
        std::string Field;  // what the prompt holds after «Обзор...»
        bool Told;
    } cases[] = {{world.folder.File("img/b.bmp"), "b", false}, {pagePath, "typed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chosen);
        boxes.clear();
        OnNextModal([&](QWidget* prompt) {
            auto* field = prompt->findChild<QLineEdit*>();
            field->setText(QStringLiteral("typed"));
            QPushButton* browse = nullptr;
            QPushButton* cancel = nullptr;
            for (QPushButton* button : prompt->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Обзор...")) browse = button;
                if (button->text() == QStringLiteral("Отмена")) cancel = button;
            }
            ASSERT_NE(browse, nullptr);
            OnNextModal(
                [&](QWidget* modal) {
                    auto* dialog = qobject_cast<QFileDialog*>(modal);
                    ASSERT_NE(dialog, nullptr);
                    dialog->selectFile(QString::fromStdString(ToUtf8(c.Chosen)));
                    static_cast<QDialog*>(dialog)->accept();
                },
                prompt);
            browse->click();
            EXPECT_EQ(field->text(), QString::fromStdString(c.Field));
            ASSERT_NE(cancel, nullptr);
            if (c.Told) cancel->click();
            else
                for (QPushButton* button : prompt->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("OK")) button->click();
        });
        ProgramEditor()->Controls().AddPicture->click();
        EXPECT_EQ(boxes.size(), c.Told ? 1u : 0u);
    }
    EXPECT_EQ(MapLines(), (TextList{"a|10|20", "b"}));
}

// Stopping the progress window leaves no picture the cut made and no line.
TEST_F(PageCutOnMapTest, StoppedCutLeavesNothing) {
    const QStringList before = FilesUnder(world.folder.File("img"));
    // «Отмена» pressed as soon as the progress shows, a few pieces in.
    StopWhenShown stop;
    qApp->installEventFilter(&stop);
    CutGrid(4, 4, "stop");
    qApp->removeEventFilter(&stop);
    EXPECT_TRUE(stop.Stopped);
    EXPECT_EQ(FilesUnder(world.folder.File("img")), before);
    EXPECT_EQ(MapLines(), TextList{"a|10|20"});
    EXPECT_EQ(ProgramEditor()->Tiles().size(), 1u);
    EXPECT_FALSE(ProgramEditor()->History().CanUndo());
}

}  // namespace
