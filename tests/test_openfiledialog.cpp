// The open-file dialog as a person reads its detail list: Russian kinds,
// sizes and dates whatever the system's language (the tests run under a C
// locale), and every column wide enough for its texts.

#include "lib/openfiledialog.h"
#include "lib/paths.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

struct Row {
    QString Name, Size, Kind, Date;
};

TEST(OpenFileDialog, DetailListSpeaksRussianAndShowsEveryColumnWhole) {
    TempProgramFolder folder;  // where the dialog starts
    // Name and the size its column shows.
    const std::map<QString, QString> sizes = {
        {QStringLiteral("map.txt"), QStringLiteral("7 байт")},
        {QStringLiteral("short.txt"), QStringLiteral("3 байта")},
        {QStringLiteral("long.txt"), QStringLiteral("2,5 КБ")},
        {QStringLiteral("img"), QString()},
    };
    WriteBytes(folder.File("map.txt"), "a|1|2\r\n");
    WriteBytes(folder.File("short.txt"), "a\r\n");
    WriteBytes(folder.File("long.txt"), std::string(2560, 'a'));
    ForceFolders(folder.File("img"));

    std::vector<Row> rows;
    std::vector<std::string> cut;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        const QAbstractItemModel* model = list->model();
        // The list is filled from a thread of Qt's.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(list->rootIndex()) == 4; }, 5000));
        QTest::qWait(50);  // the columns take their widths at the next layout
        const QHeaderView* header = list->header();
        const QFontMetrics metrics(list->font());
        for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
            QStringList texts;
            for (int c = 0; c < 4; ++c) {
                const QString text = model->index(r, c, list->rootIndex()).data().toString();
                texts << text;
                if (c > 0 && metrics.horizontalAdvance(text) > header->sectionSize(c))
                    cut.push_back(text.toStdString());
            }
            rows.push_back({texts[0], texts[1], texts[2], texts[3]});
        }
        const int dateEnd = header->sectionViewportPosition(3) + header->sectionSize(3);
        EXPECT_LE(dateEnd, list->viewport()->width()) << "the date column runs past the list";
        dialog->reject();
    });
    EXPECT_TRUE(ChooseFileToOpen(nullptr).isEmpty());

    ASSERT_EQ(rows.size(), 4u);
    const QRegularExpression russianShortDate(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name.toStdString());
        EXPECT_TRUE(russianShortDate.match(row.Date).hasMatch()) << row.Date.toStdString();
        EXPECT_FALSE(row.Kind.isEmpty());
        EXPECT_FALSE(latin.match(row.Kind).hasMatch()) << row.Kind.toStdString();
        ASSERT_TRUE(sizes.count(row.Name));
        EXPECT_EQ(row.Size.toStdString(), sizes.at(row.Name).toStdString());
        if (row.Name == QStringLiteral("img")) EXPECT_EQ(row.Kind.toStdString(), "Папка");
    }
    EXPECT_TRUE(cut.empty()) << "cut: " << cut.front();
}

}  // namespace
