#pragma once
// Reduced pictures that say whose they are: written by copies of the store
// racing on one file, each checked afterwards for being whole and its own.
#include "picture/picturereducer.h"
#include "picture/reducedstore.h"

#include <QImage>

namespace TaggedPictures {

inline QRgb Colour(int tag, int number) { return qRgb(tag & 0xff, number & 0xff, (number >> 8) & 0xff); }

// The file identity copy tag gives picture number.
inline PictureIdentity Identity(int tag, int number) { return {1000 + tag, number, 4096, 7}; }

// A 6 x 4 picture of one colour, all its levels.
inline ReducedStore::Picture Make(int tag, int number) {
    QImage source(6, 4, QImage::Format_RGB32);
    source.fill(Colour(tag, number));
    ReducedStore::Picture picture{Identity(tag, number), {}};
    for (const QImage& level : ReducedLevels(source)) picture.Levels.push_back(PackLevel(level));
    return picture;
}

// Whether level 1 of picture number as read is the one copy tag wrote.
inline bool Whole(const QImage& level1, int tag, int number) {
    if (level1.size() != QSize(3, 2)) return false;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            if ((level1.pixel(x, y) | 0xff000000) != Colour(tag, number)) return false;
    return true;
}

}  // namespace TaggedPictures
