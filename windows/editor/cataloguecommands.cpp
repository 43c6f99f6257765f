#include "windows/editor/cataloguecommands.h"

#include "windows/editor/editorcontrols.h"
#include "windows/common/filenotices.h"
#include "lib/inputdialog.h"
#include "lib/messagebox.h"
#include "platform/text1251.h"

#include <QComboBox>

void CatalogueCommands::Load(const std::string& path) {
    catalogue_.Load(path);
    // Never replaced by what little of it this run has.
    if (const std::optional<ReadProblem> problem = catalogue_.Problem()) TellCatalogueNotRead(path, *problem);
    if (catalogue_.Names().empty() && !catalogue_.Unreadable()) AddMap();
    QComboBox* selector = controls_.MapSelector;
    selector->clear();
    for (const std::string& name : catalogue_.Names()) selector->addItem(ToQString(name));
    if (selector->count() > 0) selector->setCurrentIndex(0);
}

void CatalogueCommands::AddMap() {
    const std::string name = InputValue("", Text1251("Введите название карты:"), Text1251("Карта"));
    if (name.empty()) return;
    QComboBox* selector = controls_.MapSelector;
    // Qt selects the first item put into an empty selector; the selection
    // and the typed text must stay as they were.
    const int index = selector->currentIndex();
    const QString text = selector->currentText();
    selector->addItem(ToQString(name));
    if (selector->currentIndex() != index || selector->currentText() != text) {
        selector->setCurrentIndex(index);
        selector->setEditText(text);
    }
    Written(catalogue_.Add(name));
}

void CatalogueCommands::DeleteMap() {
    QComboBox* selector = controls_.MapSelector;
    const int index = selector->currentIndex();
    if (index < 0) return;
    const std::string name = FromQString(selector->itemText(index));
    if (AskYesNo("", Text1251("Вы хотите удалить \"") + name + "\"?") != 1) return;
    // The selector keeps its text with nothing selected, so a second press
    // cannot delete the next name unasked and the text still names the map
    // that is shown.
    const QString text = selector->currentText();
    selector->removeItem(index);
    selector->setCurrentIndex(-1);
    selector->setEditText(text);
    Written(catalogue_.Delete(size_t(index)));
}

bool CatalogueCommands::Written(const CatalogueSaveOutcome& outcome) const {
    if (outcome.Saved) return true;
    if (outcome.Unread)
        TellCatalogueNotSaved(catalogue_.Path(), *outcome.Unread);
    else
        TellCatalogueNotWritten(catalogue_.Path(), outcome.Write);
    return false;
}
