#pragma once
// «Подогнать к соседям» and «Подогнать всю карту»: pictures of the open map
// moved to where their pixels agree with their neighbours'. A move is one
// undo step and pending like any other move (saved by «Сохранить
// координаты» or Ctrl+S); a picture that finds no sure place stays, and the
// person is told why.

#include "align/alignment.h"

#include <vector>

class ShownMap;
class EditorUndo;
class QWidget;

class AlignCommands {
public:
    AlignCommands(ShownMap& map, EditorUndo& undo, QWidget* window);

    // Picture row to its neighbours, which stay.
    void AlignPicture(int row);
    // The same telling nothing: the picture moves (one undo step) only to a
    // sure place. What the alignment found; Reason NoNeighbour, not moved,
    // for a row with no picture file.
    AlignedPiece AlignQuietly(int row);
    // The picture's name and why it stays, for the person (UTF-8).
    std::string StayedText(int row, const AlignedPiece& piece) const;
    // Every picture, picture `held` (the first line when -1) kept where it is.
    void AlignWholeMap(int held);

private:
    // The shown pictures that have a file, and the row of each; with
    // nearRow, only those within the search's reach of that picture (its
    // neighbours can be no others, and a map of thousands stays quick).
    std::vector<AlignPiece> Pieces(std::vector<int>& rows, int nearRow = -1) const;
    // The moved pieces to their new places, as one undo step.
    void Apply(const std::vector<int>& rows, const std::vector<AlignedPiece>& placed);

    ShownMap& map_;
    EditorUndo& undo_;
    QWidget* window_;
};
