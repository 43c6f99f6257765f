#include "lib/builtinpictures.h"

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

BuiltInPictures::BuiltInPictures() {
    RegisterPictures();
    portrait_ = LoadPicture("portrait.png");
    information_ = LoadPicture("information.png");
    error_ = LoadPicture("error.png");
    warning_ = LoadPicture("warning.png");
    question_ = LoadPicture("question.png");
}
