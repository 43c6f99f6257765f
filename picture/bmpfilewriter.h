#pragma once
// Writes a picture as a BMP file the way every replacing save is written: the
// bytes go through the one atomic writer, every write and the flush are
// checked, and a file already at the path is replaced only by a whole new one.

#include <QImage>
#include <string>

// False when the file could not be written whole; whatever was at the path
// then stays as it was. Something other than a file (a FIFO) standing at the
// path is replaced by the picture; a folder is not.
bool WriteBmpFile(const QImage& picture, const std::string& path1251);
