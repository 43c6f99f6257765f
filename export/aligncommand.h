#pragma once
// Aligning a map's pictures to each other from the command line, without a
// window: the map read as the export reads it, the whole map aligned with
// one picture held, each moved picture told (old and new place, how sure)
// and each that stayed told with its reason, on standard output in Russian;
// the map file then written as a save writes it: only the moved lines'
// coordinates change, under the file's lock, and never over a read-only
// map or over what another copy of the program saved since the map was
// read. What went wrong is said on standard error. The exit status:
//   0  every picture found its place (or was held); the map is written;
//   1  some pictures stayed where they were (each named, with the reason);
//      the others' places are written;
//   2  nothing was written: no such map, a map that cannot be read whole or
//      written, a held picture that is not on the map, a wrong command line.
// With DryRun the same is told and nothing is written.

#include "export/alignarguments.h"

#include <functional>
#include <ostream>

constexpr int kAlignDone = 0;
constexpr int kAlignInPart = 1;
constexpr int kAlignFailed = 2;

// terminal: whether err is a terminal (the progress line shows only there).
// beforeWrite, when given, runs between the alignment and the writing of
// the file: the moment another copy's save is noticed.
int RunAlign(const AlignRequest& request, std::ostream& out, std::ostream& err, bool terminal,
             const std::function<void()>& beforeWrite = {});
