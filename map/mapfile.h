#pragma once
// One map file as this program holds it: where it is, the lines read from it,
// the lines an opening did not place (written back as they were read, in
// their place), what the file held when read or last saved, and why it was
// not read whole. Saving writes only over what was read: another copy's save
// since then is an outcome, not an overwrite. It shows no box; the windows
// tell the user what an outcome means.

#include "map/readproblem.h"
#include "lib/textlist.h"

#include <optional>
#include <string>

struct MapSaveOutcome {
    enum class Result {
        Saved,
        Refused,           // not written: Unread or Write says why
        ChangedByAnother,  // the file is no longer what was read; Stamp() is now what it holds
    };
    Result What = Result::Refused;
    // Refused because the file was not read whole: never written from a part.
    std::optional<ReadProblem> Unread;
    // Refused by the file system (when Unread is none).
    TextListWrite Write = TextListWrite::Failed;
    // ChangedByAnother: what the file holds now, for a save that writes over it.
    TextFileStamp Found;

    bool Saved() const { return What == Result::Saved; }
};

class MapFile {
public:
    MapFile() = default;
    explicit MapFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    // Reads the file anew: its lines and stamp, and whether it was read whole.
    // The unplaced lines are forgotten.
    void Load();
    // How the last Load went (Missing: there was no file).
    TextListRead How() const { return how_; }
    // Why the file cannot be written: it was not read whole. A reason given
    // by an earlier Load stays known when a later one reads it whole.
    bool Unreadable() const { return unreadable_; }
    ReadProblem Problem() const { return problem_; }
    // The part held stands for no whole map any more (an opening left
    // unfinished): it is never written.
    void KeepFromWriting() { unreadable_ = true; }

    TextList& Lines() { return lines_; }
    const TextList& Lines() const { return lines_; }
    const TextFileStamp& Stamp() const { return stamp_; }

    // Line `line` is the last one placed: the lines after it are set aside
    // and written back after it as they were read.
    void SetAsideAfter(size_t line);
    bool HasSetAside() const { return !tail_.empty(); }
    // The index of the line before which the set-aside lines are written.
    size_t SetAsideAt() const { return tailAt_; }
    void SetSetAsideAt(size_t at) { tailAt_ = at; }
    // A line inserted leaves the set-aside lines' place as it is (undo puts
    // it back with SetSetAsideAt); one deleted before them keeps them after
    // the same lines.
    void InsertLine(size_t i, std::string line);
    void DeleteLine(size_t i);

    // The file's lines as a save writes them.
    TextList LinesToWrite() const;
    // Whether the file holds exactly what a save would write (as far as was
    // read or saved last).
    bool MatchesFile() const;
    // Writes LinesToWrite() if the file still holds what was read or last saved.
    MapSaveOutcome SaveIfUnchanged() { return SaveIfHolds(stamp_); }
    // Writes them if the file holds `expected`: another copy's save the user
    // chose to write over (an outcome's Found). Until a save succeeds, the
    // file is still taken to hold what was read.
    MapSaveOutcome SaveIfHolds(const TextFileStamp& expected);

private:
    std::string path_;
    TextList lines_;
    TextList tail_;
    size_t tailAt_ = 0;
    TextListRead how_ = TextListRead::Missing;
    TextFileStamp stamp_;
    bool unreadable_ = false;
    ReadProblem problem_ = ReadProblem::HeldByOtherProgram;
};
