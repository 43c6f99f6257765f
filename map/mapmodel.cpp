#include "map/mapmodel.h"

#include "map/mapline.h"
#include "picture/wrap32.h"

namespace {

QPoint Add(QPoint a, QPoint b) { return {Add32(a.x(), b.x()), Add32(a.y(), b.y())}; }

// The position a line stores, as an opening places it; none when it cannot be read.
std::optional<QPoint> StoredPosition(const std::string& line) {
    try {
        return MapLinePosition(line);
    } catch (...) {
        return std::nullopt;  // a number beyond 64 bits: no opening placed it
    }
}

}  // namespace

void MapModel::Open(std::string name, std::string path) {
    name_ = std::move(name);
    file_ = MapFile(std::move(path));
    file_.Load();
    places_.assign(file_.Lines().size(), std::nullopt);
    field_ = QPoint(0, 0);
    writeOwed_ = false;
}

std::string MapModel::Line(size_t i) const { return i < Count() ? Lines()[i] : std::string(); }

std::string MapModel::PictureName(size_t i) const { return MapLineName(Line(i)); }

QPoint MapModel::Place(size_t i, QPoint offset) {
    if (i >= Count()) return {};
    places_.resize(Count());
    // Each field counts as soon as it is read, as the view placed a tile.
    std::optional<QPoint>& place = places_[i];
    place = offset;
    const std::string& line = Lines()[i];
    place->setX(Add32(MapLineLeft(line), offset.x()));
    place->setY(Add32(MapLineTop(line), offset.y()));
    return *place;
}

QPoint MapModel::Position(size_t i) const { return IsPlaced(i) ? *places_[i] : QPoint(); }

QPoint MapModel::ShownAt(size_t i) const { return Add(Position(i), field_); }

void MapModel::Move(size_t i, QPoint by) {
    if (IsPlaced(i)) places_[i] = Add(*places_[i], by);
}

void MapModel::MoveField(QPoint by) { field_ = Add(field_, by); }

void MapModel::MoveTo(const std::vector<PicturePlace>& places) {
    for (const PicturePlace& place : places)
        if (IsPlaced(place.Row)) places_[place.Row] = place.Position;
}

void MapModel::AddLine(std::string line) {
    file_.Lines().push_back(std::move(line));
    places_.resize(Count());
}

void MapModel::InsertRow(size_t i, std::string line, QPoint position) {
    if (i > Count()) return;
    places_.resize(Count());
    file_.InsertLine(i, std::move(line));
    places_.insert(places_.begin() + std::ptrdiff_t(i), position);
}

void MapModel::RemoveRow(size_t i) {
    if (i >= Count()) return;
    places_.resize(Count());
    file_.DeleteLine(i);
    places_.erase(places_.begin() + std::ptrdiff_t(i));
}

void MapModel::SetAsideAfter(size_t line) {
    file_.SetAsideAfter(line);
    places_.resize(Count());
}

void MapModel::KeepOnly(size_t count) {
    if (count < Count()) file_.Lines().resize(count);
    places_.resize(Count());
    file_.KeepFromWriting();
}

bool MapModel::MovedSinceStored(size_t i) const {
    if (!IsPlaced(i)) return false;
    const std::optional<QPoint> stored = StoredPosition(Lines()[i]);
    return stored && *places_[i] != *stored;
}

std::string MapModel::LineWithPosition(size_t i) const {
    if (!IsPlaced(i)) return Line(i);
    // The picture's name is the line's first field, also for a line added
    // with its position: the new position replaces the old one.
    return MakeMapLine(PictureName(i), *places_[i]);
}

void MapModel::StorePosition(size_t i) {
    if (IsPlaced(i)) file_.Lines()[i] = LineWithPosition(i);
}

void MapModel::StoreMovedPositions() {
    for (size_t i = 0; i < Count(); ++i)
        if (MovedSinceStored(i)) StorePosition(i);
}

bool MapModel::ChangesPending() const {
    // With no map file there is nothing to save into.
    if (Path().empty()) return false;
    for (size_t i = 0; i < Count(); ++i)
        if (MovedSinceStored(i)) return true;
    // A refused command (a delete on a read-only map, its undo) may leave
    // the lines as the file has them: nothing to ask about then. A map not
    // read whole is never known to match.
    return writeOwed_ && !file_.MatchesFile();
}

MapSaveOutcome MapModel::Save() { return Written(file_.SaveIfUnchanged()); }

MapSaveOutcome MapModel::SaveOver(const TextFileStamp& found) { return Written(file_.SaveIfHolds(found)); }

MapSaveOutcome MapModel::Written(MapSaveOutcome outcome) {
    // Owed until the file has it.
    writeOwed_ = !outcome.Saved();
    return outcome;
}
