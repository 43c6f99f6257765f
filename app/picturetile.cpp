#include "app/picturetile.h"

#include "app/Unit1.h"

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

void PictureTile::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    view_->TilePictureChanged(this);
}

void PictureTile::GiveBlankPicture() {
    if (HasPicture()) return;
    QImage blank(Width(), Height(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    picture_ = std::move(blank);
    view_->TilePictureChanged(this);
}

void PictureTile::Repaint() { view_->viewport()->update(); }
