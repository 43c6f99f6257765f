#pragma once
// A count with its noun in the Russian form the count asks for:
// 1 картинку, 3 картинки, 5 картинок, 21 картинку, 11 картинок.

#include <QString>
#include <cstdint>

QString Counted(int64_t count, const char* one, const char* few, const char* many);
