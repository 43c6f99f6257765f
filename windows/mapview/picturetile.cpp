#include "windows/mapview/picturetile.h"

#include "windows/mapview/tileoutline.h"
#include "picture/wrap32.h"

PictureTile::PictureTile(TileOwner& owner) : owner_(owner) {
    const QPoint scrolled = owner_.ScrollPosition();
    x_ = scrolled.x();
    y_ = scrolled.y();
}

int PictureTile::Left() const { return Wrap32(x_ - owner_.ScrollPosition().x()); }

int PictureTile::Top() const { return Wrap32(y_ - owner_.ScrollPosition().y()); }

void PictureTile::SetLeft(int left) {
    x_ = int64_t(left) + owner_.ScrollPosition().x();
    owner_.TileMoved();
}

void PictureTile::SetTop(int top) {
    y_ = int64_t(top) + owner_.ScrollPosition().y();
    owner_.TileMoved();
}

void PictureTile::LoadPixelsNow() const {
    if (!picture_.isNull() || source_.empty()) return;
    // Tiles are never made const; a look at the pixels may read them in.
    owner_.Pixels().LoadNow(const_cast<PictureTile*>(this));
}

void PictureTile::KeepPixels() {
    owner_.Pixels().Forget(this);
    source_.clear();
    // Drawn into the pixels already; nothing will read them again.
    outlined_ = false;
}

QImage& PictureTile::Picture() {
    LoadPixelsNow();
    // The caller may draw on them: they must not be given back.
    if (!picture_.isNull()) KeepPixels();
    // QPainter cannot draw on palette pixels, and setPixel would take a
    // colour for an index.
    if (picture_.format() == QImage::Format_Indexed8 || picture_.depth() < 8)
        picture_ = picture_.convertToFormat(QImage::Format_RGB32);
    return picture_;
}

const QImage& PictureTile::Picture() const {
    LoadPixelsNow();
    return picture_;
}

void PictureTile::SetPicture(QImage picture) {
    owner_.Pixels().Forget(this);
    source_.clear();
    outlined_ = false;
    framed_ = false;
    picture_ = std::move(picture);
    width_ = picture_.width();
    height_ = picture_.height();
    owner_.TileMoved();
}

void PictureTile::SetFilePicture(std::string realPath, int width, int height, QImage pixels) {
    owner_.Pixels().Forget(this);
    source_ = std::move(realPath);
    outlined_ = false;
    framed_ = false;
    picture_ = std::move(pixels);
    width_ = picture_.isNull() ? width : picture_.width();
    height_ = picture_.isNull() ? height : picture_.height();
    if (!picture_.isNull()) owner_.Pixels().Add(this);
    owner_.TileMoved();
}

bool PictureTile::TakeFilePixels(QImage pixels) {
    picture_ = std::move(pixels);
    // Drawn on a copy of its own, never on the pixels it shares.
    if (outlined_) DrawTileOutline(picture_);
    const bool resized = width_ != picture_.width() || height_ != picture_.height();
    width_ = picture_.width();
    height_ = picture_.height();
    return resized;
}

void PictureTile::LoseFile() {
    source_.clear();
    outlined_ = false;
}

void PictureTile::GiveBlankPicture() {
    if (HasPicture()) return;
    QImage blank(Width(), Height(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    picture_ = std::move(blank);
    owner_.TileMoved();
}

void PictureTile::Outline() {
    outlined_ = !source_.empty();
    framed_ = true;
    if (!picture_.isNull()) {
        DrawTileOutline(picture_);
        // Memory held changes with a palette picture turned 32-bit.
        owner_.Pixels().Resize(this);
    }
    Repaint();
}

void PictureTile::Repaint() { owner_.RepaintTiles(); }
