#pragma once
// Cuts a whole page into the pieces of a plan and writes each as a 24-bit
// BMP into the picture folder, where maps find their pictures. The page is
// read once from top to bottom, a row of pieces at a time (rows two piece
// rows share are kept, not read again), so memory holds one row of pieces
// however large the page. Every piece is written beside its name and
// renamed over it: no half-written picture is ever left. Adding the pieces'
// lines to a map is the caller's; it gets each piece's name and place.

#include "picture/pageplan.h"
#include "picture/scanformats.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ScanPage;

// The plan's pieces (their indexes) whose names already have a picture in
// the picture folder, whatever the letter case: the ones to ask about once.
std::vector<size_t> ExistingPieces(const PagePlan& plan);

// What to do with a piece whose picture exists: replace it, or keep the
// picture there as it is and not write the piece.
enum class ExistingPictures { Replace, Keep };

struct PageCutOutcome {
    enum class End { Done, Stopped, ReadFailed, WriteFailed };
    End Result = End::Done;
    // Done: the pieces written and those kept (existing, not replaced), as
    // indexes of the plan's pieces. Otherwise both empty.
    std::vector<size_t> Written;
    std::vector<size_t> Kept;
    ScanProblem Problem = ScanProblem::None;  // ReadFailed: why
    std::string Path;  // WriteFailed: the picture that could not be written
};

// Told before each piece (pieces done, pieces in all); false stops the cut.
using PageCutProgress = std::function<bool(size_t done, size_t total)>;

// Writes the plan's pieces of page. Unless it is Done, every picture this
// cut made is removed again, so nothing is half-done: the pictures it
// replaced (as asked) stay replaced, each a whole picture.
PageCutOutcome CutPage(ScanPage& page, const PagePlan& plan, ExistingPictures existing,
                       const PageCutProgress& progress = {});
