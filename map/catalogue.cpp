#include "map/catalogue.h"

#include <algorithm>

namespace {

// Deletes the rank-th line called name (from 0), or the last one when there
// are fewer now: another copy may have deleted some meanwhile.
void DeleteNamed(TextList& lines, const std::string& name, size_t rank) {
    auto found = lines.end();
    size_t seen = 0;
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (*line != name) continue;
        found = line;
        if (seen++ == rank) break;
    }
    if (found != lines.end()) lines.erase(found);
}

}  // namespace

void Catalogue::Load(std::string path) {
    path_ = std::move(path);
    names_.clear();
    unsaved_.clear();
    TextListRead how = TextListRead::Whole;
    LoadTextList(names_, path_, how);
    problem_ = ProblemOf(how);
}

CatalogueSaveOutcome Catalogue::Add(const std::string& name) {
    names_.push_back(name);
    return Write({true, name, 0});
}

CatalogueSaveOutcome Catalogue::Delete(size_t index) {
    // Nothing to delete: the file lacks nothing.
    if (index >= names_.size()) return {true, std::nullopt, TextListWrite::Written};
    const std::string name = names_[index];
    // Which of the lines of that name it is, for the file as another copy
    // may have left it.
    const auto rank = size_t(std::count(names_.begin(), names_.begin() + std::ptrdiff_t(index), name));
    DeleteTextLine(names_, int64_t(index));
    return Write({false, name, rank});
}

CatalogueSaveOutcome Catalogue::Write(Change change) {
    unsaved_.push_back(std::move(change));
    CatalogueSaveOutcome outcome;
    if (problem_) {
        outcome.Unread = problem_;
        return outcome;
    }
    outcome.Saved = ChangeTextFile(
        path_,
        [this](TextList& lines, bool exists) {
            // No file: the catalogue is what this copy holds, as ever.
            if (!exists) {
                lines = names_;
                return;
            }
            for (const Change& c : unsaved_) {
                if (c.Add)
                    lines.push_back(c.Name);
                else
                    DeleteNamed(lines, c.Name, c.Rank);
            }
        },
        outcome.Write);
    if (outcome.Saved) unsaved_.clear();
    return outcome;
}
