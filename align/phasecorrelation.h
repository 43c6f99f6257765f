#pragma once
// Phase correlation: where one picture's content lies in another's, from the
// peaks of the normalised cross-power spectrum (FFTW, single precision). The
// peaks are only candidates: each is a shift modulo the transform's size,
// and the caller checks every one by correlating the pixels themselves.
// Safe from several threads at once (plans are made under a lock and kept).

#include "align/greyimage.h"

#include <vector>

struct PhasePeak {
    // b's pixel (u + Dx, v + Dy) shows a's pixel (u, v), counting from the
    // top-left of each picture's area, modulo Columns and Rows.
    int Dx = 0;
    int Dy = 0;
    float Height = 0;  // the peak's height (1 for a shift explaining everything)
};

struct PhaseSurface {
    int Columns = 0;  // the transform's size: every shift repeats with it
    int Rows = 0;
    std::vector<PhasePeak> Peaks;  // highest first
};

// The most highest local peaks of the phase correlation of a and b. Each
// picture's mean is taken off and the rest padded with zero to a size the
// transform is quick at. Empty when memory is short.
PhaseSurface PhaseCorrelate(const GreyImage& a, const GreyImage& b, int most);

// The smallest size at least n whose only prime factors are 2, 3 and 5.
int QuickTransformSize(int n);
