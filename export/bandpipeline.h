#pragma once
// Bands are made on a thread of their own while the writer encodes the ones
// made before: composing and compressing go on at the same time, and at
// most two bands are in memory.

#include "export/bandrenderer.h"

#include <functional>

// Calls write with every band of renderer in turn, on the calling thread.
// Stops early (false) when write returns false. An exception thrown while
// making a band (no memory) reaches the caller.
bool RunBandPipeline(BandRenderer& renderer, const std::function<bool(const OutputBand&)>& write);
