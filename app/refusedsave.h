#pragma once
// A save that our own guards refuse (a map that was opened only in part, a
// catalogue that could not be read) would otherwise pass in silence, and the
// edit would vanish at the next opening. The command that was refused says so
// once, naming the file, why it was not written and what to do.

#include <string>

void TellMapNotSaved(const std::string& mapPath);
void TellCatalogueNotSaved(const std::string& cataloguePath);
