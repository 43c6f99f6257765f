// Every text shown or typed passes the 1251 borders, which look for folder
// stand-ins once one exists: the cost of ToQString and FromQString for a
// picture's name and for a path, with no stand-in and with one in use.
#include "platform/foldernames.h"
#include "platform/text1251.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace {

double Nanoseconds(int count, const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) work();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / count;
}

void Measure(const char* when, const std::string& path) {
    const std::string name = Text1251("Озеро Байкал, северная часть");
    const QString typed = ToQString(name);
    const QString shownPath = ToQString(path);
    constexpr int kCount = 1000000;
    std::printf("%s\n", when);
    std::printf("  ToQString(name):   %7.1f ns\n", Nanoseconds(kCount, [&] { (void)ToQString(name); }));
    std::printf("  FromQString(name): %7.1f ns\n", Nanoseconds(kCount, [&] { (void)FromQString(typed); }));
    std::printf("  ToQString(path):   %7.1f ns\n", Nanoseconds(kCount, [&] { (void)ToQString(path); }));
    std::printf("  FromQString(path): %7.1f ns\n", Nanoseconds(kCount, [&] { (void)FromQString(shownPath); }));
}

}  // namespace

int main() {
    QTemporaryDir base;
    const std::string real = base.path().toStdString() + "/josé";
    mkdir(real.c_str(), 0700);
    Measure("no stand-in:", FromUtf8(base.path().toStdString()) + Text1251("/img/Байкал.bmp"));
    const std::string folder = FolderName1251(real);
    Measure("one stand-in in use:", folder + Text1251("/img/Байкал.bmp"));
    return 0;
}
