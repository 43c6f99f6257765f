// A map made on Windows: pictures in sub-folders named with '\', names in
// another letter case (Ё and Ї among them), the picture folder called "IMG".
// Every picture stands in its place and none is reported missing.

#include "e2eflow.h"

#include <QDir>
#include <QFileInfo>

namespace {

class WindowsMapFlow : public E2eFlow {
protected:
    void Picture(const QString& relative, const QImage& picture) const {
        const QString path = folder_->FilePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(picture.convertToFormat(QImage::Format_RGB888).save(path, "BMP"));
    }
};

TEST_F(WindowsMapFlow, EveryPictureStandsInPlace) {
    const QImage sub = PatternPicture({60, 50}, 21);
    const QImage fir = PatternPicture({70, 40}, 22);
    const QImage hedgehog = PatternPicture({50, 60}, 23);
    const QImage snow = PatternPicture({40, 30}, 24);
    Picture(QStringLiteral("IMG/a/b/pic.bmp"), sub);
    Picture(QStringLiteral("IMG/Ёлка.bmp"), fir);
    Picture(QStringLiteral("IMG/Їжак.bmp"), hedgehog);
    Picture(QStringLiteral("IMG/горы/Снег.BMP"), snow);
    folder_->WriteCatalogue({QStringLiteral("Windows")});
    folder_->WriteMap(QStringLiteral("Windows"), {QStringLiteral("a\\b\\pic|20|20"), QStringLiteral("ёлка|120|20"),
                                                  QStringLiteral("ЇЖАК|20|120"), QStringLiteral("Горы\\СНЕГ|120|120")});
    ASSERT_TRUE(Start());
    ExpectedScene scene(MapView());
    scene.Picture(sub, {20, 20});
    scene.Picture(fir, {120, 20});
    scene.Picture(hedgehog, {20, 120});
    scene.Picture(snow, {120, 120});
    EXPECT_TRUE(WaitForMapScene(scene));
}

}  // namespace
