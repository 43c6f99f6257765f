// Adding and deleting map names through the real dialogs: the input dialog
// of "Добавить" and the "Да"/"Нет" box of "Удалить", each checked against
// the bytes of the catalogue file.

#include "e2eflow.h"

namespace {

class CatalogueFlow : public E2eFlow {
protected:
    // The dialog that "Добавить" brings up, centred on the screen.
    WindowId OpenAddDialog() {
        ClickEditor(Editor::AddMap);
        const WindowId dialog = WaitForDialog(Title());
        if (dialog) {
            const QRect client = ClientOf(dialog);
            EXPECT_EQ(client.x(), (1024 - client.width()) / 2);
            EXPECT_EQ(client.y(), (768 - client.height()) / 2);
        }
        return dialog;
    }

    // Answers the question of "Удалить" for the map name in selector row.
    testing::AssertionResult DeleteRow(int row, bool yes) {
        testing::AssertionResult chosen = ChooseInSelector(row);
        if (!chosen) return chosen;
        ClickEditor(Editor::DeleteMap);
        const WindowId box = WaitForDialog(Title());
        if (!box) return testing::AssertionFailure() << "no question came up";
        Click(box, MessageBoxButton(ClientOf(box).size(), 2, yes ? 0 : 1));
        if (!desktop_->WaitUntilGone(box)) return testing::AssertionFailure() << "the question stayed open";
        return testing::AssertionSuccess();
    }

    const QString catalogue_ = ProgramFolder::CatalogueName();
};

TEST_F(CatalogueFlow, NamesAddedAndDeletedThroughTheDialogs) {
    const QString world = QStringLiteral("Карта мира");
    const QString europe = QStringLiteral("Европа");
    const QString fresh = QStringLiteral("Новая карта");
    const QString standard = QStringLiteral("Карта");
    folder_->WriteCatalogue({world, europe});
    ASSERT_TRUE(Start());

    // A typed name, in Cyrillic.
    WindowId dialog = OpenAddDialog();
    ASSERT_NE(dialog, 0u) << "no input dialog came up";
    desktop_->Key("ctrl+a");
    desktop_->Type(fresh);
    desktop_->Key("Return");
    EXPECT_TRUE(desktop_->WaitUntilGone(dialog));
    EXPECT_TRUE(WaitForFile(catalogue_, Lines1251({world, europe, fresh})));

    // "Отмена" adds nothing, whatever the field holds.
    dialog = OpenAddDialog();
    ASSERT_NE(dialog, 0u);
    Click(dialog, InputDialogCancel(ClientOf(dialog).size()));
    EXPECT_TRUE(desktop_->WaitUntilGone(dialog));

    // Enter accepts the name the dialog offers.
    dialog = OpenAddDialog();
    ASSERT_NE(dialog, 0u);
    desktop_->Key("Return");
    EXPECT_TRUE(desktop_->WaitUntilGone(dialog));
    EXPECT_TRUE(WaitForFile(catalogue_, Lines1251({world, europe, fresh, standard})));

    // "Нет" keeps the name; "Да" deletes exactly the selected one, and the
    // selector's rows follow the file.
    ASSERT_TRUE(DeleteRow(2, false));
    ASSERT_TRUE(DeleteRow(2, true));
    EXPECT_TRUE(WaitForFile(catalogue_, Lines1251({world, europe, standard})));
    ASSERT_TRUE(DeleteRow(2, true));
    EXPECT_TRUE(WaitForFile(catalogue_, Lines1251({world, europe})));
    ASSERT_TRUE(DeleteRow(0, true));
    EXPECT_TRUE(WaitForFile(catalogue_, Lines1251({europe})));
}

}  // namespace
