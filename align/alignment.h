#pragma once
// Aligning pieces of a map by their pixels: one picture to its neighbours,
// or the whole map at once. Pieces only move (no warping), by whole pixels;
// nothing here changes a file: the caller gets the new positions and moves
// what it shows and saves. No window, no map file: the list of pieces comes
// in as the map holds it.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

struct AlignPiece {
    std::string Path;  // the picture file (1251)
    int X = 0;  // where it lies now on the map
    int Y = 0;
    // The picture's size when the caller knows it; 0 reads it from the
    // file's header.
    int Width = 0;
    int Height = 0;
};

struct AlignOptions {
    int Fixed = -1;  // the piece the whole map is held by; -1: the first
    // How far from where it lies a piece is looked for (on each axis, map
    // pixels); in the whole map each of two neighbours may be that far off.
    int Radius = 64;
    // The least correlation of an overlap or seam that is believed.
    double Threshold = 0.5;
    int Threads = 0;  // 0: one per core
    // Called on the calling thread as pairs are measured.
    std::function<void(int done, int total)> Progress;
    // Set from anywhere to stop; a stopped run moves nothing.
    const std::atomic<bool>* Cancel = nullptr;
};

// The least and most radius the options take.
constexpr int kLeastRadius = 1;
constexpr int kMostRadius = 1024;

// Why a piece is where the alignment leaves it.
enum class AlignReason {
    Aligned,  // it agrees with its neighbours here (moved, or already there)
    Held,  // held where it is: the fixed piece
    // Placed by the map's grid: where it meets its neighbours its pixels
    // give nothing to go by (open sea, a blank margin), the pieces about it
    // lie on a grid, and nothing in its pixels speaks against its place there.
    OnGrid,
    Unlinked,  // agrees with some neighbours, but none links it to the held piece
    NoNeighbour,  // no picture within reach to align it to
    Unreadable,  // its own file cannot be read
    NeighbourUnreadable,  // the only neighbours within reach cannot be read
    Flat,  // where it meets its neighbours there is nothing but one grey
    Ambiguous,  // a repeated pattern: another place agrees nearly as well
    Weak,  // nowhere within reach do the pixels agree enough
    Disagree,  // its neighbours put it in different places
    TooFar,  // its neighbours would take it farther than the radius
    Cancelled,  // the run was stopped
};

struct AlignedPiece {
    int X = 0;  // where it is to be
    int Y = 0;
    bool Moved = false;
    AlignReason Reason = AlignReason::NoNeighbour;
    double Confidence = 0;  // the correlation that placed it (0 for one that stayed)
    std::string Detail;  // for NeighbourUnreadable: that neighbour's path (1251)
};

struct AlignResult {
    std::vector<AlignedPiece> Pieces;  // one per piece, in the input's order
    bool Cancelled = false;
    int PairsMeasured = 0;
    int PairsAgreed = 0;
};

// The piece at index moved to agree with its neighbours (which stay).
AlignedPiece AlignToNeighbours(const std::vector<AlignPiece>& pieces, int index, const AlignOptions& options);

// Every pair of neighbours measured, then all positions solved together,
// the fixed piece held. Reads strips of the files, a pair at a time on each
// thread; the memory it takes does not grow with the pictures' count beyond
// a few numbers a piece.
AlignResult AlignMap(const std::vector<AlignPiece>& pieces, const AlignOptions& options);

// A sentence for the person (UTF-8, Russian as the program speaks).
std::string DescribeReason(AlignReason reason);
