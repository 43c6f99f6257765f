#include "align/phasecorrelation.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};
using RealBuffer = std::unique_ptr<float[], FftwFree>;
using ComplexBuffer = std::unique_ptr<fftwf_complex[], FftwFree>;

struct Plans {
    fftwf_plan Forward = nullptr;
    fftwf_plan Backward = nullptr;
};

// FFTW's planner is not thread-safe; executing a plan on other arrays of the
// same alignment is. Plans are made once a size, under this lock, and kept
// for the life of the process (sizes are few: QuickTransformSize rounds).
// The table is never destroyed: a thread still aligning while the process
// ends keeps its plans, and they stay reachable rather than leaked.
std::mutex planLock;
std::map<std::pair<int, int>, Plans>& plans = *new std::map<std::pair<int, int>, Plans>;

Plans PlansFor(int rows, int columns) {
    const std::lock_guard<std::mutex> hold(planLock);
    Plans& found = plans[{rows, columns}];
    if (found.Forward && found.Backward) return found;
    const size_t reals = size_t(rows) * size_t(columns);
    const size_t complexes = size_t(rows) * size_t(columns / 2 + 1);
    RealBuffer real(static_cast<float*>(fftwf_malloc(reals * sizeof(float))));
    ComplexBuffer spectrum(static_cast<fftwf_complex*>(fftwf_malloc(complexes * sizeof(fftwf_complex))));
    if (!real || !spectrum) return {};
    // Estimated, not measured: measuring would cost more than the few
    // transforms of one size an alignment makes.
    found.Forward = fftwf_plan_dft_r2c_2d(rows, columns, real.get(), spectrum.get(), FFTW_ESTIMATE);
    found.Backward = fftwf_plan_dft_c2r_2d(rows, columns, spectrum.get(), real.get(), FFTW_ESTIMATE);
    return found;
}

void PutCentred(const GreyImage& picture, float* to, int columns) {
    double sum = 0;
    for (float p : picture.Pixels) sum += p;
    const float mean = picture.Pixels.empty() ? 0.0f : float(sum / double(picture.Pixels.size()));
    for (int y = 0; y < picture.Height(); ++y) {
        const float* from = picture.Pixels.data() + size_t(y) * size_t(picture.Width());
        float* line = to + size_t(y) * size_t(columns);
        for (int x = 0; x < picture.Width(); ++x) line[x] = from[x] - mean;
    }
}

}  // namespace

int QuickTransformSize(int n) {
    for (int size = std::max(n, 1);; ++size) {
        int rest = size;
        for (int factor : {2, 3, 5})
            while (rest % factor == 0) rest /= factor;
        if (rest == 1) return size;
    }
}

PhaseSurface PhaseCorrelate(const GreyImage& a, const GreyImage& b, int most) {
    PhaseSurface surface;
    const int rows = QuickTransformSize(std::max(a.Height(), b.Height()));
    const int columns = QuickTransformSize(std::max(a.Width(), b.Width()));
    const Plans plan = PlansFor(rows, columns);
    if (!plan.Forward || !plan.Backward) return surface;

    const size_t reals = size_t(rows) * size_t(columns);
    const size_t complexes = size_t(rows) * size_t(columns / 2 + 1);
    RealBuffer real(static_cast<float*>(fftwf_malloc(reals * sizeof(float))));
    ComplexBuffer first(static_cast<fftwf_complex*>(fftwf_malloc(complexes * sizeof(fftwf_complex))));
    ComplexBuffer second(static_cast<fftwf_complex*>(fftwf_malloc(complexes * sizeof(fftwf_complex))));
    if (!real || !first || !second) return surface;

    std::fill_n(real.get(), reals, 0.0f);
    PutCentred(a, real.get(), columns);
    fftwf_execute_dft_r2c(plan.Forward, real.get(), first.get());
    std::fill_n(real.get(), reals, 0.0f);
    PutCentred(b, real.get(), columns);
    fftwf_execute_dft_r2c(plan.Forward, real.get(), second.get());

    // B times A's conjugate, each frequency brought to length one: only the
    // phases, that is the shift, are left.
    for (size_t i = 0; i < complexes; ++i) {
        const float re = second[i][0] * first[i][0] + second[i][1] * first[i][1];
        const float im = second[i][1] * first[i][0] - second[i][0] * first[i][1];
        const float length = std::sqrt(re * re + im * im);
        const float scale = length > 1e-20f ? 1.0f / length : 0.0f;
        second[i][0] = re * scale;
        second[i][1] = im * scale;
    }
    fftwf_execute_dft_c2r(plan.Backward, second.get(), real.get());

    // Local peaks (no higher neighbour, wrapping round), the highest kept.
    const float norm = 1.0f / float(reals);
    const float* r = real.get();
    auto at = [&](int y, int x) { return r[size_t((y + rows) % rows) * size_t(columns) + size_t((x + columns) % columns)]; };
    std::vector<PhasePeak> peaks;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const float v = r[size_t(y) * size_t(columns) + size_t(x)];
            if (int(peaks.size()) == most && v * norm <= peaks.back().Height) continue;
            bool peak = true;
            for (int dy = -1; dy <= 1 && peak; ++dy)
                for (int dx = -1; dx <= 1 && peak; ++dx)
                    if ((dy || dx) && at(y + dy, x + dx) > v) peak = false;
            if (!peak) continue;
            const PhasePeak found{x, y, v * norm};
            peaks.insert(std::upper_bound(peaks.begin(), peaks.end(), found,
                                          [](const PhasePeak& p, const PhasePeak& q) { return p.Height > q.Height; }),
                         found);
            if (int(peaks.size()) > most) peaks.pop_back();
        }
    }
    surface.Columns = columns;
    surface.Rows = rows;
    surface.Peaks = std::move(peaks);
    return surface;
}
