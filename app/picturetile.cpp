#include "app/picturetile.h"

#include "app/Unit1.h"
#include "app/tileoutline.h"
#include "app/tilepixelcache.h"

#include <QScrollBar>

int PictureTile::Left() const { return int(uint32_t(uint64_t(x_ - view_->HorzScrollPosition()))); }

int PictureTile::Top() const { return int(uint32_t(uint64_t(y_ - view_->VertScrollPosition()))); }

void PictureTile::SetLeft(int left) {
    x_ = int64_t(left) + view_->HorzScrollPosition();
    view_->TileMoved();
}

void PictureTile::SetTop(int top) {
    y_ = int64_t(top) + view_->VertScrollPosition();
    view_->TileMoved();
}

void PictureTile::LoadPixelsNow() const {
    if (!picture_.isNull() || source_.empty()) return;
    // Tiles are never made const; a look at the pixels may read them in.
    view_->pixels_->LoadNow({const_cast<PictureTile*>(this)});
}

void PictureTile::KeepPixels() {
    view_->pixels_->Forget(this);
    source_.clear();
    // Drawn into the pixels already; nothing will read them again.
    outlined_ = false;
}

QImage& PictureTile::Picture() {
    LoadPixelsNow();
    // The caller may draw on them: they must not be given back.
    if (!picture_.isNull()) KeepPixels();
    return picture_;
}

const QImage& PictureTile::Picture() const {
    LoadPixelsNow();
    return picture_;
}

void PictureTile::SetPicture(QImage picture) {
    view_->pixels_->Forget(this);
    source_.clear();
    outlined_ = false;
    picture_ = std::move(picture);
    width_ = picture_.width();
    height_ = picture_.height();
    view_->TilePictureChanged(this);
}

void PictureTile::SetFilePicture(std::string realPath, int width, int height, QImage pixels) {
    view_->pixels_->Forget(this);
    source_ = std::move(realPath);
    outlined_ = false;
    picture_ = std::move(pixels);
    width_ = picture_.isNull() ? width : picture_.width();
    height_ = picture_.isNull() ? height : picture_.height();
    if (!picture_.isNull()) view_->pixels_->Add(this);
    view_->TilePictureChanged(this);
}

void PictureTile::GiveBlankPicture() {
    if (HasPicture()) return;
    QImage blank(Width(), Height(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    picture_ = std::move(blank);
    view_->TilePictureChanged(this);
}

void PictureTile::Outline() {
    outlined_ = !source_.empty();
    if (!picture_.isNull()) {
        DrawTileOutline(picture_);
        // Memory held changes with a palette picture turned 32-bit.
        if (cached_) view_->pixels_->Resize(this);
    }
    Repaint();
}

void PictureTile::Repaint() { view_->viewport()->update(); }
