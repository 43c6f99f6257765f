#pragma once
// The library's pseudo-random generator (the retry pauses of the file store).

void SeedRandomFromClock();
int RandomBelow(int limit);  // uniform in 0 .. limit-1
