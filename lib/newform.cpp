#include "lib/newform.h"

namespace {
// 32 bits per pixel, as the icons are stored.
QImage LoadPicture(const char* name) {
    return QImage(QStringLiteral(":/pictures/") + QLatin1String(name)).convertToFormat(QImage::Format_RGB32);
}
}  // namespace

// The pictures live in a static library; nothing else would pull them in.
// (Outside any namespace: the resource's registration function is global.)
static void RegisterPictures() {
    static bool done = false;
    if (done) return;
    Q_INIT_RESOURCE(pictures);
    done = true;
}

TNewForm::TNewForm() {
    RegisterPictures();
    image1_ = LoadPicture("portrait.png");
    image2_ = LoadPicture("information.png");
    image3_ = LoadPicture("error.png");
    image4_ = LoadPicture("warning.png");
    image5_ = LoadPicture("question.png");
}
