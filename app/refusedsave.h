#pragma once
// A save that our own guards refuse (a map that was opened only in part, a
// catalogue that could not be read) would otherwise pass in silence, and the
// edit would vanish at the next opening. The command that was refused says so
// once, naming the file, why it was not written and what to do.

#include <string>

// stoppedAtBadLine: the opening stopped at a line it could not read;
// otherwise another program held the map file.
void TellMapNotSaved(const std::string& mapPath, bool stoppedAtBadLine);
void TellCatalogueNotSaved(const std::string& cataloguePath);
