#pragma once
// Why a map or the catalogue was not read whole. Such a file is never written
// back from what was read of it: a save would replace the file by that part,
// and the rest would be gone. The user is told once when the file is read,
// and again by each command whose save is refused (refusedsave.h).

#include "lib/textlist.h"

#include <optional>
#include <string>

enum class ReadProblem {
    HeldByOtherProgram,  // locked through every retry: nothing was read
    NoReadPermission,    // the user may not read it: nothing was read
    NotOpenable,         // no plain file, or the system refused it: nothing was read
    ZeroByte,            // read, but the text after a zero byte was left out
    ReadError,           // read, but reading broke off with an error
    BadLine,             // maps only: the opening stopped at a line it could not take
};

// The problem a load leaves; none for a file read whole or a missing one.
std::optional<ReadProblem> ProblemOf(TextListRead how);
// Whether the list holds part of the file (false: nothing of it was read).
bool ReadInPart(ReadProblem problem);

// Said once when the file was read, as the opening or start-up goes on.
void TellMapNotOpened(const std::string& mapPath, ReadProblem problem);
void TellMapReadInPart(const std::string& mapPath, ReadProblem problem);
void TellCatalogueNotRead(const std::string& cataloguePath, ReadProblem problem);

// Pieces of the messages, as UTF-8. The cause in a few words, from a small
// letter ("нет прав на чтение этого файла"), and what the user can do about
// it ("Закройте другую программу").
std::string CauseText(ReadProblem problem);
std::string RemedyText(ReadProblem problem);
