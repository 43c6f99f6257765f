// Catalogue commands: add and delete map names. They change the catalogue
// and the map selector together; no map file is made, deleted or opened.
#include "windows/editor/mapeditor.h"

#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QComboBox>
#include <algorithm>

void MapEditor::AddMapToCatalogue() {
    const std::string name = InputValue("", Text1251("Введите название карты:"), Text1251("Карта"));
    if (name.empty()) return;
    CatalogueLines.push_back(name);
    // Qt selects the first item put into an empty selector; the selection
    // and the typed text must stay as they were.
    const int index = Controls.MapSelector->currentIndex();
    const QString text = Controls.MapSelector->currentText();
    Controls.MapSelector->addItem(ToQString(name));
    if (Controls.MapSelector->currentIndex() != index || Controls.MapSelector->currentText() != text) {
        Controls.MapSelector->setCurrentIndex(index);
        Controls.MapSelector->setEditText(text);
    }
    ChangeCatalogueOrSay({true, name, 0});
}

void MapEditor::DeleteMapFromCatalogue() {
    const int index = Controls.MapSelector->currentIndex();
    if (index < 0) return;
    const std::string name = FromQString(Controls.MapSelector->itemText(index));
    if (AskYesNo("", Text1251("Вы хотите удалить \"") + name + "\"?") != 1) return;
    // Which of the lines of that name it is, for the file as another copy
    // may have left it.
    const auto before = CatalogueLines.begin() + std::min(std::ptrdiff_t(index), std::ptrdiff_t(CatalogueLines.size()));
    const auto rank = size_t(std::count(CatalogueLines.begin(), before, name));
    DeleteTextLine(CatalogueLines, index);
    // The selector keeps its text with nothing selected, so a second press
    // cannot delete the next name unasked and the text still names the map
    // that is shown.
    const QString text = Controls.MapSelector->currentText();
    Controls.MapSelector->removeItem(index);
    Controls.MapSelector->setCurrentIndex(-1);
    Controls.MapSelector->setEditText(text);
    ChangeCatalogueOrSay({false, name, rank});
}
