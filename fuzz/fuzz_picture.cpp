// Arbitrary bytes as a picture file, through the reader the map view and the
// cutter share, then cut as the cutter cuts. A picture either loads with a
// sane, opaque size or is refused; nothing else may happen. The header probe
// must agree: refused by it means refused by the reader, settled by it means
// read at the size it gave.
#include "fuzztarget.h"

#include "picture/croppicture.h"
#include "picture/picturefile.h"

#include <QGuiApplication>
#include <new>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const KeepCurrentFolder keep;
    static const std::string path = FuzzScratchFolder() + "/picture.bmp";
    FuzzWriteFile(path, std::string(reinterpret_cast<const char*>(data), size));

    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QImage before = picture;
    PictureInfo info;
    const bool probed = ReadPictureInfo(path, info);
    if (!LoadPictureFile(path, picture)) {
        FUZZ_CHECK(picture == before);  // a refused file leaves the picture alone
        FUZZ_CHECK(!probed || !info.Settled);
        return 0;
    }
    FUZZ_CHECK(probed && picture.size() == QSize(info.Width, info.Height));
    FUZZ_CHECK(!picture.isNull() && picture.width() > 0 && picture.height() > 0);
    FUZZ_CHECK(!picture.hasAlphaChannel());
    FUZZ_CHECK(int64_t(picture.width()) * picture.height() <= (int64_t(1) << 30));
    QImage source = picture;
    if (!IsCropFormat(source.format())) source = source.convertToFormat(QImage::Format_RGB32);
    if (source.isNull()) return 0;  // no memory to convert: the cutter reports it
    const int32_t w = source.width(), h = source.height();
    const CropRectangle cuts[] = {{0, 0, w, h}, {-7, -3, w + 14, h + 6}, {w / 2, h / 2, w, h}, {w - 1, h - 1, 1, 1},
                                  {w + 5, h + 5, 3, 3}, {1, 1, 0, 5}};
    for (const CropRectangle& cut : cuts) {
        try {
            const QImage crop = CropPicture(source, cut);
            FUZZ_CHECK(cut.IsEmpty() ? crop.isNull() : crop.size() == QSize(cut.Width, cut.Height));
        } catch (const std::bad_alloc&) {
        }
    }
    return 0;
}

// QImage conversions want a GUI application object, as in the program.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);  // lives until the process ends
    return 0;
}
