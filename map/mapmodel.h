#pragma once
// The map that is open: its file, and where each of its pictures stands on
// the map now, in map coordinates, whatever the view's zoom or scrolling. A
// picture moved and not yet saved stands elsewhere than its line says;
// saving stores the places held here. Line i is picture i; a line is "placed"
// once its place was read (an opening, an added line), and only placed lines
// are shown, moved or counted as moved.
//
// Positions wrap at 32 bits, as moves that never end must.

#include "map/mapfile.h"

#include <QPoint>
#include <optional>
#include <string>
#include <vector>

// A picture's new place, for moving several pictures as one change.
struct PicturePlace {
    size_t Row = 0;
    QPoint Position;
};

class MapModel {
public:
    // Reads the map of `name` from path; every line unplaced, the field
    // unshifted, nothing owed to the file.
    void Open(std::string name, std::string path);
    // The name it was opened under and its file; empty before the first opening.
    const std::string& Name() const { return name_; }
    const std::string& Path() const { return file_.Path(); }
    const MapFile& File() const { return file_; }

    size_t Count() const { return file_.Lines().size(); }
    const TextList& Lines() const { return file_.Lines(); }
    // Line i, or "" when there is none.
    std::string Line(size_t i) const;
    // The name of the picture of line i (1251).
    std::string PictureName(size_t i) const;

    // Line i takes its place: the place its line stores plus offset (an added
    // line names a place on what is in view). Throws EConvertError for a
    // number beyond 64 bits; the line is then placed by what was read of it.
    QPoint Place(size_t i, QPoint offset = {});
    bool IsPlaced(size_t i) const { return i < places_.size() && places_[i].has_value(); }
    // Where picture i stands on the map; (0, 0) for a line not placed.
    QPoint Position(size_t i) const;
    // The shift of the whole field since the opening: what the view adds to
    // every position.
    QPoint Field() const { return field_; }
    // Where picture i is drawn: its position with the field's shift.
    QPoint ShownAt(size_t i) const;

    void Move(size_t i, QPoint by);
    void MoveField(QPoint by);
    // Several pictures to new places (an alignment): placed lines only.
    void MoveTo(const std::vector<PicturePlace>& places);

    // A line added at the end, not placed yet.
    void AddLine(std::string line);
    // Line i put back (as RemoveRow took it out), placed at position.
    void InsertRow(size_t i, std::string line, QPoint position);
    void RemoveRow(size_t i);
    // The lines after `line` are not placed: they are set aside and written
    // back after it as they were read.
    void SetAsideAfter(size_t line);
    // Where the set-aside lines are written, as undo puts it back.
    size_t SetAsideAt() const { return file_.SetAsideAt(); }
    void SetSetAsideAt(size_t at) { file_.SetSetAsideAt(at); }
    // Only the first `count` lines stand for the map (an opening cut short
    // because the program ends): it is never written.
    void KeepOnly(size_t count);

    // Whether picture i stands elsewhere than its line stores (a line whose
    // place no opening could read never counts).
    bool MovedSinceStored(size_t i) const;
    // Line i as saving writes it: the picture's name and its position now.
    std::string LineWithPosition(size_t i) const;
    // Line i becomes LineWithPosition(i).
    void StorePosition(size_t i);
    // Every moved picture's position stored.
    void StoreMovedPositions();

    // Whether saving would store something the file lacks: a moved picture,
    // or lines a refused save left unwritten that differ from the file.
    bool ChangesPending() const;
    // Writes the lines if the file still holds what was read or last saved;
    // until one does, the file is owed the change.
    MapSaveOutcome Save();
    // The same over another copy's save the user chose to write over.
    MapSaveOutcome SaveOver(const TextFileStamp& found);
    // A command changed the lines: the file lacks them until a save.
    void NoteWriteOwed() { writeOwed_ = true; }

private:
    MapSaveOutcome Written(MapSaveOutcome outcome);

    std::string name_;
    MapFile file_;
    std::vector<std::optional<QPoint>> places_;  // one a line
    QPoint field_;
    bool writeOwed_ = false;
};
