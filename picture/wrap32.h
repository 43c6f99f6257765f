#pragma once
// Positions and sizes that buttons and drags can push without end wrap as
// 32-bit numbers do, instead of overflowing.

#include <cstdint>

// A 64-bit value cut to its low 32 bits, as a signed 32-bit number.
inline int Wrap32(int64_t value) { return int(int32_t(uint32_t(uint64_t(value)))); }

inline int Add32(int a, int b) { return Wrap32(int64_t(a) + b); }
inline int Sub32(int a, int b) { return Wrap32(int64_t(a) - b); }
