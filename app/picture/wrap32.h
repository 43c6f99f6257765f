#pragma once
// Positions and sizes that buttons and drags can push without end wrap as
// 32-bit numbers do, instead of overflowing.

#include <cstdint>

inline int Add32(int a, int b) { return int(int32_t(uint32_t(a) + uint32_t(b))); }
inline int Sub32(int a, int b) { return int(int32_t(uint32_t(a) - uint32_t(b))); }
