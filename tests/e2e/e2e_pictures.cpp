// Pictures of the kinds Windows programs save, on the map view: a 32-bit
// picture whose alpha bytes are all 0 covers what lies beneath it, as every
// tile does.

#include "e2eflow.h"

#include <QtEndian>

namespace {

const QString kMap = QStringLiteral("Карта мира");

// A 32-bit BMP with the 124-byte header and bit-field masks (alpha
// included), alpha 0 in every pixel, as image editors save one.
QByteArray AlphaZeroBmp(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const quint32 offset = 14 + 124;
    const quint32 pixelBytes = quint32(rgb.width() * rgb.height() * 4);
    QByteArray bytes(int(offset), '\0');
    auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, offset + pixelBytes);
    put32(10, offset);
    put32(14, 124);
    put32(18, quint32(rgb.width()));
    put32(22, quint32(rgb.height()));  // bottom-up
    bytes[26] = 1, bytes[28] = 32;
    put32(30, 3);  // bit fields
    put32(34, pixelBytes);
    put32(54, 0x00FF0000), put32(58, 0x0000FF00), put32(62, 0x000000FF), put32(66, 0xFF000000);
    for (int y = rgb.height() - 1; y >= 0; --y)
        for (int x = 0; x < rgb.width(); ++x) {
            char pixel[4];
            qToLittleEndian(quint32(rgb.pixel(x, y) & 0x00FFFFFF), pixel);
            bytes.append(pixel, 4);
        }
    return bytes;
}

class PictureKindsFlow : public E2eFlow {
protected:
    void SetUp() override {
        E2eFlow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder_->WriteCatalogue({kMap});
    }
};

TEST_F(PictureKindsFlow, AlphaZeroPictureCoversThePictureBeneath) {
    const QImage beneath = PatternPicture({160, 120}, 11);
    const QImage over = PatternPicture({70, 50}, 12);
    folder_->WritePicture(QStringLiteral("beneath"), beneath);
    folder_->WriteBytes(QStringLiteral("img/over.bmp"), AlphaZeroBmp(over));
    folder_->WriteMap(kMap, {QStringLiteral("beneath|20|30"), QStringLiteral("over|60|70")});
    ASSERT_TRUE(Start());
    ExpectedScene scene(MapView());
    scene.Picture(beneath, {20, 30});
    scene.Picture(over, {60, 70});
    EXPECT_TRUE(WaitForMapScene(scene));
}

}  // namespace
