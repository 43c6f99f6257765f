/*
 * Tells a picture's format from its leading bytes alone, and turns formats and problems into text;
 * it keeps no state.
 */
#include "picture/scanformats.h"

#include "platform/text1251.h"

#include <cstring>

ScanFormat SniffScanFormat(const uint8_t* head, size_t bytes) {
    // The size is checked first, so a 3-byte head fails the 8-byte PNG test without being read
    // past its end.
    auto starts = [&](const char* magic, size_t length) { return bytes >= length && std::memcmp(head, magic, length) == 0; };
    if (starts("BM", 2)) return ScanFormat::Bmp;
    if (starts("\x89PNG\r\n\x1a\n", 8)) return ScanFormat::Png;
    if (starts("\xff\xd8\xff", 3)) return ScanFormat::Jpeg;
    // Lengths are given by hand since both marks hold a zero byte: strlen would stop at 2 in the
    // second.
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return ScanFormat::Tiff;
    return ScanFormat::Unknown;
}

const char* ScanFormatName(ScanFormat format) {
    switch (format) {
        case ScanFormat::Bmp: return "BMP";
        case ScanFormat::Png: return "PNG";
        case ScanFormat::Jpeg: return "JPEG";
        case ScanFormat::Tiff: return "TIFF";
        case ScanFormat::Unknown: break;
    }
    // Unknown ends here: an empty string, not null.
    return "";
}

std::string ScanProblemText(ScanProblem problem) {
    switch (problem) {
        case ScanProblem::None: return {};
        case ScanProblem::NoFile: return Text1251("файл не открывается");
        case ScanProblem::Unsupported: return Text1251("формат не поддерживается");
        case ScanProblem::Damaged: return Text1251("файл повреждён");
        case ScanProblem::TooLarge: return Text1251("слишком большая");
        case ScanProblem::NoMemory: return Text1251("не хватает памяти");
    }
    // Reached only by a value outside the cases above.
    return {};
}
