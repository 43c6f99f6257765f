/*
 * One shared generator starts from a fixed seed, so its draws repeat from run to run until
 * SeedRandomFromClock is called.
 */
#include "platform/random.h"

#include <chrono>
#include <random>

namespace {
std::mt19937& Generator() {
    static std::mt19937 generator(12345u);
    return generator;
}
}  // namespace

void SeedRandomFromClock() {
    Generator().seed(unsigned(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

// limit must be at least 1, or the range is empty.
int RandomBelow(int limit) {
    return std::uniform_int_distribution<int>(0, limit - 1)(Generator());
}
