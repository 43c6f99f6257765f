#pragma once
// Reads the pictures of a map opening ahead of the user-interface thread, on
// the background readers, and hands them over one by one in file order, so
// that list items, tiles, messages and the balloon still follow the file.
// Destroying it stops the reading (an opening may end early on an error).
//
// A picture whose header settles that it reads is handed over by its header
// alone, its pixels to be read when its tile comes into view; any other kind
// (run lengths) is decoded here, so that a picture that fails is known at
// opening. Decoded pixels wait here until their line is taken, within a
// byte bound: a message box that holds the opening up stops the decoding
// instead of letting it run on into memory. The next line to be taken is
// always read, so the opening never waits on the bound.
//
// Lines naming one file are checked once: the later ones take what the
// first gave, the same pixels and not a copy.

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A picture found and checked: its real path, its size, and its pixels when
// they had to be read already (null otherwise).
struct OpenedPicture {
    std::string RealPath;
    int Width = 0;
    int Height = 0;
    QImage Pixels;
};

// Finds and reads the whole picture at path now; false when it cannot be
// read or would take more than mostBytes.
bool ReadWholePicture(const std::string& path, int64_t mostBytes, OpenedPicture& picture);

class PictureReadAhead {
public:
    // paths: the picture path of every line (as PicturePath gives it).
    // heldBound: the bytes of decoded pixels held for lines not yet taken,
    // together with what heldElsewhere says is held against the same bound
    // (asked from the readers' threads); beyond it only the line the opening
    // waits for is read. mostBytes: the most one picture may take, a larger
    // one fails.
    PictureReadAhead(std::vector<std::string> paths, int64_t heldBound, int64_t mostBytes,
                     std::function<int64_t()> heldElsewhere = {});
    ~PictureReadAhead();
    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;

    // The path of picture index, as given.
    const std::string& PathOf(size_t index) const;
    // Waits for picture index; true with the picture, false when it could not
    // be read. Each picture is handed over once; lines passed over are let go.
    bool Take(size_t index, OpenedPicture& picture);
    // The bytes of decoded pixels held now for lines not yet taken.
    int64_t HeldBytes() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
