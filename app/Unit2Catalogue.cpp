// Catalogue commands: add and delete map names. They change the catalogue
// and the map selector together; no map file is made, deleted or opened.
#include "app/Unit2.h"

#include "app/refusedsave.h"
#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QComboBox>

void TForm2::Button24Click() {
    const std::string name = InputValue("", Text1251("Введите название карты:"), Text1251("Карта"));
    if (name.empty()) return;
    CatalogueLines.push_back(name);
    const bool refused = !SaveCatalogue() && CatalogueUnreadable;
    // Qt selects the first item put into an empty selector; the selection
    // and the typed text must stay as they were.
    const int index = ComboBox1->currentIndex();
    const QString text = ComboBox1->currentText();
    ComboBox1->addItem(ToQString(name));
    if (ComboBox1->currentIndex() != index || ComboBox1->currentText() != text) {
        ComboBox1->setCurrentIndex(index);
        ComboBox1->setEditText(text);
    }
    if (refused) TellCatalogueNotSaved(CataloguePath, CatalogueProblem);
}

void TForm2::Button25Click() {
    const int index = ComboBox1->currentIndex();
    if (index < 0) return;
    const std::string name = FromQString(ComboBox1->itemText(index));
    if (AskYesNo("", Text1251("Вы хотите удалить \"") + name + "\"?") != 1) return;
    DeleteTextLine(CatalogueLines, index);
    const bool refused = !SaveCatalogue() && CatalogueUnreadable;
    // The selector keeps its text with nothing selected, so a second press
    // cannot delete the next name unasked and the text still names the map
    // that is shown.
    const QString text = ComboBox1->currentText();
    ComboBox1->removeItem(index);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(text);
    if (refused) TellCatalogueNotSaved(CataloguePath, CatalogueProblem);
}
