#pragma once
// The catalogue of maps: the names in its file, one a line. Another copy of
// the program may change the file meanwhile, so each change made here is
// applied to the file as it is when it is written, together with every
// earlier change that could not be written. A catalogue that exists but was
// not read whole is never written in this run. It shows no box.

#include "map/readproblem.h"
#include "lib/textlist.h"

#include <optional>
#include <string>
#include <vector>

struct CatalogueSaveOutcome {
    bool Saved = false;
    // Not saved because the file was not read whole, else the file system's reason.
    std::optional<ReadProblem> Unread;
    TextListWrite Write = TextListWrite::Failed;
};

class Catalogue {
public:
    // Reads the file at path.
    void Load(std::string path);
    const std::string& Path() const { return path_; }
    const TextList& Names() const { return names_; }
    // Why the file is never written in this run; none when it was read whole
    // or is missing.
    const std::optional<ReadProblem>& Problem() const { return problem_; }
    bool Unreadable() const { return problem_.has_value(); }

    // Adds name at the end, or deletes the name at index, here and then in
    // the file; the outcome says whether the file has it now.
    CatalogueSaveOutcome Add(const std::string& name);
    CatalogueSaveOutcome Delete(size_t index);

private:
    struct Change {
        bool Add;  // add Name at the end, or delete it
        std::string Name;
        size_t Rank = 0;  // deleting: which of the lines named Name, from 0
    };
    CatalogueSaveOutcome Write(Change change);

    std::string path_;
    TextList names_;
    std::optional<ReadProblem> problem_;
    std::vector<Change> unsaved_;
};
