#pragma once
// The catalogue as the editor shows it: the names in the map selector, and
// the commands that add and delete them. They change the catalogue and the
// selector together; no map file is made, deleted or opened. A file not
// written is told, and the change stays for the next write.

#include "map/catalogue.h"

#include <string>

class QComboBox;
struct EditorControls;

class CatalogueCommands {
public:
    explicit CatalogueCommands(const EditorControls& controls) : controls_(controls) {}

    const Catalogue& Model() const { return catalogue_; }
    // Start-up: reads the catalogue (telling when it is not read whole),
    // asks for a first name when it is empty, and lists the names with the
    // first one chosen.
    void Load(const std::string& path);
    // "Добавить": asks for a name and adds it at the end.
    void AddMap();
    // "Удалить": takes the selected name out, after asking.
    void DeleteMap();

private:
    // Whether the file has the change; says why when it does not.
    bool Written(const CatalogueSaveOutcome& outcome) const;

    const EditorControls& controls_;
    Catalogue catalogue_;
};
