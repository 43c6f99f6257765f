#pragma once
// Why a map or the catalogue was not read whole. Such a file is never written
// back from what was read of it: a save would replace the file by that part,
// and the rest would be gone. The user is told once when the file is read,
// and again by each command whose save is refused (filenotices.h).

#include "lib/textlist.h"

#include <optional>
#include <string>

enum class ReadProblem {
    HeldByOtherProgram,  // locked through every retry: nothing was read
    NoReadPermission,    // the user may not read it: nothing was read
    NotOpenable,         // no plain file, or the system refused it: nothing was read
    ZeroByte,            // read, but the text after a zero byte was left out
    ReadError,           // read, but reading broke off with an error
};

// The problem a load leaves; none for a file read whole or a missing one.
std::optional<ReadProblem> ProblemOf(TextListRead how);
// Whether the list holds part of the file (false: nothing of it was read).
bool ReadInPart(ReadProblem problem);
// The cause in a few words, from a small letter (UTF-8).
std::string CauseText(ReadProblem problem);
