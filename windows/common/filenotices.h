#pragma once
// Everything the editor tells about its map and catalogue files: a file not
// read whole (said once when it is read), a save our guard refuses because of
// that, a save the system refuses, and the question put when another program
// changed a map since it was read. Each names the file, why, and what to do;
// a command tells at most once.

#include "map/readproblem.h"
#include "lib/textlist.h"

#include <string>

// Said once when the file was read, as the opening or start-up goes on.
void TellMapNotOpened(const std::string& mapPath, ReadProblem problem);
void TellMapReadInPart(const std::string& mapPath, ReadProblem problem);
void TellCatalogueNotRead(const std::string& cataloguePath, ReadProblem problem);

// A save refused by our guard: the file was not read whole.
void TellMapNotSaved(const std::string& mapPath, ReadProblem problem);
void TellCatalogueNotSaved(const std::string& cataloguePath, ReadProblem problem);

// A save the file or its folder refused; the change stays in the editor.
void TellMapNotWritten(const std::string& mapPath, TextListWrite why);
void TellCatalogueNotWritten(const std::string& cataloguePath, TextListWrite why);

// Another program wrote the map since it was read or saved here.
enum class ChangedMapAnswer { WriteOver, OpenAgain, Neither };
ChangedMapAnswer AskAboutChangedMap(const std::string& mapPath);
