// Loading and saving map files of growing size: the time per byte must stay
// flat (no quadratic joins or splits).
#include "lib/textlist.h"
#include "platform/text1251.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

// Runs the work once and returns wall time, so waits for the disk count too; the steady clock
// keeps clock adjustments out of the figure.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const std::string path = FromUtf8(dir.path().toStdString()) + "/map.txt";
    std::printf("%10s %10s %10s %14s\n", "MB", "save s", "load s", "load ns/byte");
    double firstPerByte = 0;
    for (const int megabytes : {1, 5, 10, 20}) {
        TextList lines;
        size_t bytes = 0;
        // The line that reaches the target is still added, so a list may run slightly past its
        // megabytes (1 MB is 1,048,576 here).
        while (bytes < size_t(megabytes) << 20) {
            lines.push_back("picture" + std::to_string(lines.size()) + "|" + std::to_string(lines.size() * 7) + "|-256");
            bytes += lines.back().size() + 2;
        }
        const double save = Seconds([&] { SaveTextList(lines, path); });
        TextList read;
        const double load = Seconds([&] { LoadTextList(read, path); });
        // Divides by the bytes counted above, not the nominal size: 0.01 s for 1,048,576 bytes
        // gives about 9.5 ns.
        const double perByte = load * 1e9 / double(bytes);
        if (firstPerByte == 0) firstPerByte = perByte;
        std::printf("%10d %10.3f %10.3f %14.2f\n", megabytes, save, load, perByte);
        // Compared outside the timed calls, so the check costs the figures nothing; a mismatch
        // ends the run with exit code 1.
        if (read != lines) {
            std::printf("round trip failed\n");
            return 1;
        }
    }
    // One 10 MB line: a single split, no per-character joins.
    TextList oneLine = {std::string(10 << 20, 'x')};
    // Replaces the last map at the same path.
    const double save = Seconds([&] { SaveTextList(oneLine, path); });
    TextList read;
    const double load = Seconds([&] { LoadTextList(read, path); });
    std::printf("one 10 MB line: save %.3f s, load %.3f s\n", save, load);
    return 0;
}
