#pragma once
// A save that our own guards refuse (a map or catalogue that was not read
// whole) would otherwise pass in silence, and the edit would vanish at the
// next opening. The command that was refused says so once, naming the file,
// why it was not written and what to do.

#include "app/readproblem.h"

#include <string>

void TellMapNotSaved(const std::string& mapPath, ReadProblem problem);
void TellCatalogueNotSaved(const std::string& cataloguePath, ReadProblem problem);
