// Ending the program while a library box is up, as a close request for the
// main window does during a map's run of missing-picture boxes: the box goes,
// no other box shows, every event loop returns with 0, nothing is written.
// (Ending cannot be undone, so this program holds one flow only.)
#include "mapworld.h"

#include "lib/messagebox.h"
#include "platform/application.h"

#include <QDialog>
#include <QEvent>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Counts the modal windows that come on the screen.
class ModalShows : public QObject {
public:
    ModalShows() { qApp->installEventFilter(this); }
    ~ModalShows() override { qApp->removeEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal()) ++count_;
        }
        return false;
    }

private:
    int count_ = 0;
};

TEST(EndingDuringABoxStorm, TheBoxUpGoesNoOtherShowsAndTheMainLoopEndsWithZero) {
    MapWorld world;
    world.Map("empty", {});
    world.Map("storm", TextList(3000, "nowhere|10|20"));
    world.Start({"empty", "storm"});
    const std::string mapBefore = ReadBytes(world.MapPath("storm"));
    const std::string catalogue = world.folder.File(Text1251("Список карт.txt"));
    const std::string catalogueBefore = ReadBytes(catalogue);

    ModalShows shows;
    // As the window manager's close request does: the program is asked to end
    // while the first box waits for its OK.
    QString boxText;
    ModalWatch closer([&](QWidget* box) {
        if (Application::EndRequested()) {
            box->close();  // one too many (counted), closed so that the test goes on
            return;
        }
        if (const auto* text = box->findChild<QLabel*>(QStringLiteral("Text"))) boxText = text->text();
        Application::RequestEnd();
    });
    bool openingReturned = false;
    QTimer::singleShot(0, [&] {
        world.Open("storm");
        openingReturned = true;
    });
    const int exitCode = QApplication::exec();

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(openingReturned);
    EXPECT_TRUE(boxText.startsWith(QStringLiteral("Нет файла изображения:"))) << boxText.toStdString();
    EXPECT_EQ(shows.Count(), 1) << "boxes came after the end was asked for";
    EXPECT_TRUE(world.errors.empty());
    // The lines read stay in step with their items and tiles.
    EXPECT_EQ(size_t(ProgramEditor()->Controls().PictureList->count()), ProgramEditor()->Tiles().size());

    // Whatever asks for a box from now on gets "closed otherwise" at once.
    EXPECT_EQ(MessageOk("", "after"), 3);
    EXPECT_EQ(AskYesNo("", "after"), 3);
    PlainMessage("", "after");
    EXPECT_EQ(shows.Count(), 1);

    EXPECT_EQ(ReadBytes(world.MapPath("storm")), mapBefore);
    EXPECT_EQ(ReadBytes(catalogue), catalogueBefore);
}

}  // namespace
