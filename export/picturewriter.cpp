/*
 * Chooses an encoder by the path's last extension, lowercased first, so "MAP.PNG" gets a
 * PngWriter; an unknown extension gives null.
 */
#include "export/picturewriter.h"

#include "export/bmpwriter.h"
#include "export/pngwriter.h"
#include "lib/paths.h"

std::unique_ptr<PictureWriter> WriterFor(const std::string& path) {
    const std::string extension = LowerCase1251(SplitPath(path).Extension);
    if (extension == "png") return std::make_unique<PngWriter>();
    if (extension == "bmp") return std::make_unique<BmpWriter>();
    return nullptr;
}
