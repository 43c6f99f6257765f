#include "align/positionsolver.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>

namespace {

// A link this far (in pixels) from the solution is suspect; dropped when it
// is also among the worst of the round.
constexpr double kLinkTolerance = 1.5;
constexpr int kMostRounds = 50;

struct Groups {
    std::vector<int> Parent;
    explicit Groups(size_t n) : Parent(n) { std::iota(Parent.begin(), Parent.end(), 0); }
    int Find(int i) {
        while (Parent[size_t(i)] != i) i = Parent[size_t(i)] = Parent[size_t(Parent[size_t(i)])];
        return i;
    }
    bool Join(int a, int b) {
        a = Find(a), b = Find(b);
        if (a == b) return false;
        Parent[size_t(std::max(a, b))] = std::min(a, b);
        return true;
    }
};

struct Neighbour {
    int Other;
    size_t Link;
};

// Per axis: solves the weighted normal equations for every piece but the
// held ones, starting at x (which holds the tree's placement).
void LeastSquares(const std::vector<std::vector<Neighbour>>& around, const std::vector<Link>& links,
                  const std::vector<bool>& active, const std::vector<bool>& free, bool alongX, std::vector<double>& x) {
    const size_t n = x.size();
    auto shift = [&](const Link& l) { return double(alongX ? l.Shift.X : l.Shift.Y); };
    // Residual r = b - L x over free pieces; L the weighted graph Laplacian.
    auto apply = [&](const std::vector<double>& v, std::vector<double>& out) {
        for (size_t i = 0; i < n; ++i) {
            if (!free[i]) {
                out[i] = 0;
                continue;
            }
            double sum = 0;
            for (const Neighbour& nb : around[i]) {
                if (!active[nb.Link]) continue;
                const double w = links[nb.Link].Weight;
                sum += w * (v[i] - (free[size_t(nb.Other)] ? v[size_t(nb.Other)] : 0.0));
            }
            out[i] = sum;
        }
    };
    std::vector<double> r(n, 0.0), diag(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        if (!free[i]) continue;
        for (const Neighbour& nb : around[i]) {
            if (!active[nb.Link]) continue;
            const Link& l = links[nb.Link];
            // p_i - p_other should be what the link measured, from i's side.
            const double want = l.A == int(i) ? -shift(l) : shift(l);
            r[i] += l.Weight * (want - (x[i] - x[size_t(nb.Other)]));
            diag[i] += l.Weight;
        }
    }
    // Preconditioned conjugate gradients on the correction.
    std::vector<double> d(n, 0.0), z(n, 0.0), p(n, 0.0), q(n, 0.0);
    auto precondition = [&] {
        for (size_t i = 0; i < n; ++i) z[i] = free[i] && diag[i] > 0 ? r[i] / diag[i] : 0.0;
    };
    precondition();
    std::copy(z.begin(), z.end(), p.begin());
    double rz = std::inner_product(r.begin(), r.end(), z.begin(), 0.0);
    for (size_t round = 0; round < 4 * n + 10 && rz > 1e-18; ++round) {
        apply(p, q);
        const double pq = std::inner_product(p.begin(), p.end(), q.begin(), 0.0);
        if (pq <= 0) break;
        const double step = rz / pq;
        double most = 0;
        for (size_t i = 0; i < n; ++i) {
            d[i] += step * p[i];
            r[i] -= step * q[i];
            most = std::max(most, std::abs(r[i]));
        }
        if (most < 1e-9) break;
        precondition();
        const double next = std::inner_product(r.begin(), r.end(), z.begin(), 0.0);
        for (size_t i = 0; i < n; ++i) p[i] = z[i] + next / rz * p[i];
        rz = next;
    }
    for (size_t i = 0; i < n; ++i) x[i] += d[i];
}

}  // namespace

SolvedPositions SolvePositions(const std::vector<Offset>& current, int held, const std::vector<Link>& links) {
    const size_t n = current.size();
    std::vector<std::vector<Neighbour>> around(n);
    for (size_t k = 0; k < links.size(); ++k) {
        around[size_t(links[k].A)].push_back({links[k].B, k});
        around[size_t(links[k].B)].push_back({links[k].A, k});
    }
    std::vector<bool> active(links.size(), true);
    std::vector<size_t> byWeight(links.size());
    std::iota(byWeight.begin(), byWeight.end(), 0);
    std::stable_sort(byWeight.begin(), byWeight.end(), [&](size_t p, size_t q) { return links[p].Weight > links[q].Weight; });

    SolvedPositions solved;
    for (int round = 0;; ++round) {
        // Groups, each held by the given piece or else its first; a tree of
        // the most confident links places the rest from it.
        Groups groups(n);
        std::vector<bool> inTree(links.size(), false);
        for (size_t k : byWeight)
            if (active[k] && groups.Join(links[k].A, links[k].B)) inTree[k] = true;
        std::vector<int> holder(n);
        for (size_t i = 0; i < n; ++i) holder[i] = groups.Find(int(i));
        if (held >= 0 && size_t(held) < n) {
            const int group = holder[size_t(held)];
            for (size_t i = 0; i < n; ++i)
                if (holder[i] == group) holder[i] = held;
        }
        std::vector<double> x(n), y(n);
        std::vector<bool> placed(n, false), free(n, true);
        std::queue<int> next;
        for (size_t i = 0; i < n; ++i)
            if (holder[i] == int(i)) {
                x[i] = double(current[i].X), y[i] = double(current[i].Y);
                placed[i] = true, free[i] = false;
                next.push(int(i));
            }
        while (!next.empty()) {
            const int i = next.front();
            next.pop();
            for (const Neighbour& nb : around[size_t(i)]) {
                if (!inTree[nb.Link] || placed[size_t(nb.Other)]) continue;
                const Link& l = links[nb.Link];
                const double sign = l.A == i ? 1.0 : -1.0;
                x[size_t(nb.Other)] = x[size_t(i)] + sign * double(l.Shift.X);
                y[size_t(nb.Other)] = y[size_t(i)] + sign * double(l.Shift.Y);
                placed[size_t(nb.Other)] = true;
                next.push(nb.Other);
            }
        }
        LeastSquares(around, links, active, free, true, x);
        LeastSquares(around, links, active, free, false, y);

        // Links the solution does not bear out.
        std::vector<double> off(links.size(), 0.0);
        double worst = 0;
        for (size_t k = 0; k < links.size(); ++k) {
            if (!active[k]) continue;
            const Link& l = links[k];
            const double ex = x[size_t(l.B)] - x[size_t(l.A)] - double(l.Shift.X);
            const double ey = y[size_t(l.B)] - y[size_t(l.A)] - double(l.Shift.Y);
            off[k] = std::max(std::abs(ex), std::abs(ey));
            worst = std::max(worst, off[k]);
        }
        if (worst <= kLinkTolerance || round == kMostRounds) {
            solved.At.resize(n);
            for (size_t i = 0; i < n; ++i) solved.At[i] = {std::llround(x[i]), std::llround(y[i])};
            solved.HeldBy = holder;
            solved.Kept = active;
            return solved;
        }
        // One wrong link pulls the links around it off too, by less: of the
        // suspects, drop the worst, and none within a link of the pieces of
        // one dropped in this round (they are judged again once it is gone).
        std::vector<size_t> suspects;
        for (size_t k = 0; k < links.size(); ++k)
            if (active[k] && off[k] > kLinkTolerance) suspects.push_back(k);
        std::sort(suspects.begin(), suspects.end(), [&](size_t p, size_t q) { return off[p] > off[q]; });
        std::vector<bool> touched(n, false);
        for (size_t k : suspects) {
            const Link& l = links[k];
            if (touched[size_t(l.A)] || touched[size_t(l.B)]) continue;
            active[k] = false;
            for (int end : {l.A, l.B}) {
                touched[size_t(end)] = true;
                for (const Neighbour& nb : around[size_t(end)]) touched[size_t(nb.Other)] = true;
            }
        }
    }
}
