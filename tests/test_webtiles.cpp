// «Сохранить для веба...» in the editor: the open map as shown (moves not
// saved yet included) written as the tile pyramid `--tiles` writes, byte for
// byte; the pictures that could not be read told; a stop leaves no folder
// and no half-made one beside it; a folder not ours is refused in a box and
// stays as it was.
#include "mapworld.h"

#include "export/tilescommand.h"
#include "windows/editor/runwithprogress.h"
#include "windows/editor/webtiles.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// Every file under folder (hidden ones too) with its bytes, by relative path.
std::map<QString, QByteArray> Contents(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

// A picture whose pixels differ from their neighbours and from other seeds'.
QImage Pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((seed * 53 + x * 29) & 0xFF, (seed * 17 + y * 41) & 0xFF, (seed * 97 + x * y) & 0xFF));
    return image;
}

class WebTilesTest : public ::testing::Test {
protected:
    void Picture(const std::string& name, const QImage& image) {
        image.save(QString::fromStdString(ToUtf8(world.folder.Path() + "/img/" + name + ".bmp")), "BMP");
    }
    void Start(const TextList& lines) {
        world.Map("m", lines);
        world.Start({"m"});
        ASSERT_TRUE(ShowMapWindow(600, 400));
    }
    QString Out(const char* name) const { return QString::fromStdString(ToUtf8(world.folder.Path())) + "/" + name; }
    // What `zemlevid --tiles` writes for the map file as it is now.
    int CommandLineTiles(const QString& folder) const {
        TilesRequest request;
        request.Map = ToUtf8(world.MapPath("m"));
        request.Folder = folder.toStdString();
        std::ostringstream err;
        return RunTiles(request, err, false, 2);
    }
    // Every name in the program folder, hidden ones too.
    QStringList Entries() const {
        return QDir(QString::fromStdString(ToUtf8(world.folder.Path())))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static MapEditor& Editor() { return *ProgramEditor(); }

    MapWorld world;
};

// From the view's menu through the folder dialog: the map with a move not
// saved yet, and a line whose picture is missing, as `--tiles` writes the
// same map once saved.
TEST_F(WebTilesTest, TheMenuWritesTheMapAsShownAsTheCommandLineDoes) {
    Picture("a", Pattern(300, 200, 1));
    Picture("b", Pattern(170, 290, 2));
    {
        MessageBoxes opening;  // «gone» is told missing as the map opens
        ASSERT_NO_FATAL_FAILURE(Start({"a|-40|10", "gone|5|5", "b|250|120"}));
    }
    const std::string saved = ReadBytes(world.MapPath("m"));
    // b moved 10 right by its step button: pending, not saved.
    Editor().Controls().PictureList->setCurrentRow(2);
    Editor().MoveByStep(9);
    ASSERT_TRUE(Editor().MapChangesPending());

    const QString web = Out("web");
    QDir().mkdir(web);  // an empty folder is taken
    std::vector<std::string> told;
    int dialogs = 0;
    {
        ModalWatch watch([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // A dialog that will not take the folder fails the test, never hangs it.
                if (++dialogs > 1) return static_cast<QDialog*>(dialog)->reject();
                dialog->setDirectory(QFileInfo(web).absolutePath());
                dialog->selectFile(QFileInfo(web).fileName());
                static_cast<QDialog*>(dialog)->accept();
            } else if (auto* text = modal->findChild<QLabel*>(QStringLiteral("Text"))) {
                told.push_back(ToUtf8(FromQString(text->text())));
                if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))) ok->click();
            }
        });
        QTimer::singleShot(50, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            if (auto* item = menu->findChild<QAction*>(QStringLiteral("SaveForWeb"))) {
                menu->setActiveAction(item);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        QWidget* viewport = ProgramView()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        for (int i = 0; i < 500 && told.empty(); ++i) QTest::qWait(10);
    }
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("записаны в папку\n" + web.toStdString()), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("строка 2: нет файла изображения"), std::string::npos) << told[0];
    // The command writes no map: the move is still pending.
    EXPECT_EQ(ReadBytes(world.MapPath("m")), saved);
    EXPECT_TRUE(Editor().MapChangesPending());

    Editor().SavePendingChanges();
    const QString cli = Out("cli");
    EXPECT_EQ(CommandLineTiles(cli), 1);  // the missing picture
    const auto ours = Contents(web), theirs = Contents(cli);
    EXPECT_GT(ours.size(), 10u);
    EXPECT_TRUE(ours.count(QStringLiteral("index.html")));
    EXPECT_TRUE(ours == theirs) << ours.size() << " files against " << theirs.size();
}

// A name typed in the dialog for a folder that does not exist yet is the
// folder the pyramid is made as.
TEST_F(WebTilesTest, ANewFolderTypedInTheDialogIsMade) {
    Picture("a", Pattern(300, 200, 1));
    ASSERT_NO_FATAL_FAILURE(Start({"a|0|0"}));
    const QString parent = QString::fromStdString(ToUtf8(world.folder.Path()));
    std::vector<std::string> told;
    {
        ModalWatch watch([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialog->setDirectory(parent);
                auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!field) return static_cast<QDialog*>(dialog)->reject();
                field->setText(QStringLiteral("новая"));
                static_cast<QDialog*>(dialog)->accept();
            } else if (auto* text = modal->findChild<QLabel*>(QStringLiteral("Text"))) {
                told.push_back(ToUtf8(FromQString(text->text())));
                if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("FirstAnswer"))) ok->click();
            }
        });
        Editor().SaveMapForWeb();
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("записаны в папку\n" + (parent + "/новая").toStdString()), std::string::npos) << told[0];
    EXPECT_TRUE(QFile::exists(parent + "/новая/index.html"));
}

TEST_F(WebTilesTest, AStopLeavesNoFolder) {
    // Large enough to be stopped long before its end: 4,096 × 4,096 pixels.
    Picture("big", Pattern(1024, 1024, 3));
    TextList lines;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            lines.push_back("big|" + std::to_string(column * 1024) + "|" + std::to_string(row * 1024));
    ASSERT_NO_FATAL_FAILURE(Start(lines));
    const QStringList before = Entries();
    SetProgressWindowDelay(0);
    bool progressShown = false;
    int boxes = 0;
    {
        ModalWatch watch([&](QWidget* modal) {
            if (qobject_cast<QProgressDialog*>(modal)) {
                progressShown = true;
                QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
            } else {
                ++boxes;
                modal->close();
            }
        });
        WriteMapForWeb(Editor().Map(), Out("web"), &Editor());
    }
    SetProgressWindowDelay(400);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(boxes, 0);
    // Neither the folder nor the hidden one it was being made in.
    EXPECT_EQ(Entries(), before);
}

TEST_F(WebTilesTest, AFolderNotOursIsRefusedAndStaysAsItWas) {
    Picture("a", Pattern(300, 200, 1));
    ASSERT_NO_FATAL_FAILURE(Start({"a|0|0"}));
    const QString web = Out("web");
    QDir().mkdir(web);
    WriteBytes(FromUtf8(web.toStdString() + "/notes.txt"), "mine");
    const QStringList before = Entries();
    MessageBoxes boxes;
    WriteMapForWeb(Editor().Map(), web, &Editor());
    ASSERT_EQ(boxes.texts.size(), 1u);
    const std::string told = ToUtf8(boxes.texts[0]);
    EXPECT_EQ(told.rfind("Папка " + web.toStdString(), 0), 0u) << told;
    EXPECT_NE(told.find("сделана не этой программой"), std::string::npos) << told;
    EXPECT_NE(told.find("ничего не записано"), std::string::npos) << told;
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(QDir(web).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"notes.txt"}));
}

}  // namespace
