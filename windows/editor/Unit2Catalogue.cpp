// Catalogue commands: add and delete map names. They change the catalogue
// and the map selector together; no map file is made, deleted or opened.
#include "windows/editor/Unit2.h"

#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QComboBox>
#include <algorithm>

void TForm2::Button24Click() {
    const std::string name = InputValue("", Text1251("Введите название карты:"), Text1251("Карта"));
    if (name.empty()) return;
    CatalogueLines.push_back(name);
    // Qt selects the first item put into an empty selector; the selection
    // and the typed text must stay as they were.
    const int index = ComboBox1->currentIndex();
    const QString text = ComboBox1->currentText();
    ComboBox1->addItem(ToQString(name));
    if (ComboBox1->currentIndex() != index || ComboBox1->currentText() != text) {
        ComboBox1->setCurrentIndex(index);
        ComboBox1->setEditText(text);
    }
    ChangeCatalogueOrSay({true, name, 0});
}

void TForm2::Button25Click() {
    const int index = ComboBox1->currentIndex();
    if (index < 0) return;
    const std::string name = FromQString(ComboBox1->itemText(index));
    if (AskYesNo("", Text1251("Вы хотите удалить \"") + name + "\"?") != 1) return;
    // Which of the lines of that name it is, for the file as another copy
    // may have left it.
    const auto before = CatalogueLines.begin() + std::min(std::ptrdiff_t(index), std::ptrdiff_t(CatalogueLines.size()));
    const auto rank = size_t(std::count(CatalogueLines.begin(), before, name));
    DeleteTextLine(CatalogueLines, index);
    // The selector keeps its text with nothing selected, so a second press
    // cannot delete the next name unasked and the text still names the map
    // that is shown.
    const QString text = ComboBox1->currentText();
    ComboBox1->removeItem(index);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(text);
    ChangeCatalogueOrSay({false, name, rank});
}
