/*
 * Holds a map file's lines in two parts, those being edited and a set-aside tail, and joins them
 * for writing. Load takes the stamp that later saves compare with the file, and a successful save
 * replaces it.
 */
#include "map/mapfile.h"

#include <algorithm>

void MapFile::Load() {
    how_ = TextListRead::Whole;
    LoadTextList(lines_, path_, how_, stamp_);
    tail_.clear();
    tailAt_ = 0;
    const std::optional<ReadProblem> problem = ProblemOf(how_);
    unreadable_ = problem.has_value();
    if (problem) problem_ = *problem;
    // Nothing of the file was read: no line stands for it.
    if (problem && !ReadInPart(*problem)) lines_.clear();
}

void MapFile::SetAsideAfter(size_t line) {
    // With no such line nothing changes, and an earlier tail stays.
    if (line >= lines_.size()) return;
    tail_.assign(lines_.begin() + std::ptrdiff_t(line) + 1, lines_.end());
    tailAt_ = line + 1;
    lines_.resize(line + 1);
}

void MapFile::InsertLine(size_t i, std::string line) {
    lines_.insert(lines_.begin() + std::ptrdiff_t(std::min(i, lines_.size())), std::move(line));
}

void MapFile::DeleteLine(size_t i) {
    if (i >= lines_.size()) return;
    DeleteTextLine(lines_, int(i));
    if (!tail_.empty() && i < tailAt_) --tailAt_;
}

TextList MapFile::LinesToWrite() const {
    TextList lines = lines_;
    if (!tail_.empty())
        lines.insert(lines.begin() + std::ptrdiff_t(std::min(tailAt_, lines.size())), tail_.begin(), tail_.end());
    return lines;
}

bool MapFile::MatchesFile() const { return !unreadable_ && StampOfLines(LinesToWrite()) == stamp_; }

MapSaveOutcome MapFile::SaveIfHolds(const TextFileStamp& expected) {
    MapSaveOutcome outcome;
    if (unreadable_) {
        outcome.Unread = problem_;
        return outcome;
    }
    // A copy, since the call overwrites it when the file has changed; stamp_ moves only on
    // success.
    TextFileStamp stamp = expected;
    if (SaveTextListIfUnchanged(LinesToWrite(), path_, stamp, outcome.Write)) {
        outcome.What = MapSaveOutcome::Result::Saved;
        stamp_ = stamp;
        return outcome;
    }
    if (outcome.Write == TextListWrite::Changed) {
        outcome.What = MapSaveOutcome::Result::ChangedByAnother;
        outcome.Found = stamp;
    }
    return outcome;
}
