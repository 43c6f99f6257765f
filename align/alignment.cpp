#include "align/alignment.h"

#include "align/gridsteps.h"
#include "align/neighbourpairs.h"
#include "align/offsetmatch.h"
#include "align/pairmeasure.h"
#include "align/parallelwork.h"
#include "align/picturegrey.h"
#include "align/positionsolver.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <thread>

namespace {

int ThreadsFor(const AlignOptions& options) {
    if (options.Threads > 0) return options.Threads;
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int Radius(const AlignOptions& options) { return std::clamp(options.Radius, kLeastRadius, kMostRadius); }

bool Cancelled(const AlignOptions& options) { return options.Cancel && options.Cancel->load(); }

int Clamped(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Every piece with its size; a piece whose size the caller did not give is
// asked of its file. A file without a readable header keeps size 0.
bool Footprints(const std::vector<AlignPiece>& pieces, const AlignOptions& options, std::vector<PairPiece>& out) {
    out.resize(pieces.size());
    return RunEverywhere(
        int(pieces.size()), ThreadsFor(options),
        [&](int i) {
            const AlignPiece& p = pieces[size_t(i)];
            PairPiece& f = out[size_t(i)];
            f.Path = p.Path;
            f.At = {p.X, p.Y};
            f.Width = p.Width, f.Height = p.Height;
            if (f.Width <= 0 || f.Height <= 0) {
                if (!ReadPictureSize(p.Path, f.Width, f.Height)) f.Width = f.Height = 0;
            }
        },
        nullptr, options.Cancel);
}

bool Sized(const PairPiece& p) { return p.Width > 0 && p.Height > 0; }

// How strongly a refusal speaks, when a piece's pairs give several: the
// one the person can do most about is told.
int Weight(AlignReason reason) {
    switch (reason) {
        case AlignReason::Unreadable: return 6;
        case AlignReason::Ambiguous: return 5;
        case AlignReason::Disagree: return 4;
        case AlignReason::TooFar: return 4;
        case AlignReason::Weak: return 3;
        case AlignReason::Flat: return 2;
        case AlignReason::NeighbourUnreadable: return 1;
        default: return 0;
    }
}

// What a pair's verdict says of one of its pieces (self: whether the piece
// is the pair's A).
AlignReason ReasonFor(PairVerdict verdict, bool selfIsA) {
    switch (verdict) {
        case PairVerdict::UnreadableA: return selfIsA ? AlignReason::Unreadable : AlignReason::NeighbourUnreadable;
        case PairVerdict::UnreadableB: return selfIsA ? AlignReason::NeighbourUnreadable : AlignReason::Unreadable;
        case PairVerdict::Flat: return AlignReason::Flat;
        case PairVerdict::Ambiguous: return AlignReason::Ambiguous;
        case PairVerdict::Weak: return AlignReason::Weak;
        default: return AlignReason::NoNeighbour;
    }
}

void Worse(AlignedPiece& piece, AlignReason reason, const std::string& detail) {
    if (Weight(reason) > Weight(piece.Reason) || piece.Reason == AlignReason::Aligned) {
        piece.Reason = reason;
        piece.Detail = reason == AlignReason::NeighbourUnreadable ? detail : std::string();
    }
}

// A pair measured at its place on the map's grid.
struct GridTrial {
    size_t Pair = 0;
    Offset Place;  // B's shift from A on the grid
    PairMeasure There;  // how the pixels agree there
};

// Where the sure pairs form a grid, every other pair near its grid place is
// measured there alone, and takes it when its pixels bear it out: a soft
// seam too weak to be found among hundreds of offsets can still confirm
// the one the rest of the map points at. The trials of the pairs that did
// not take it are left in untaken, every pair's grid place in gridPlaces.
// False when cancelled.
bool TestGridPlaces(const std::vector<PairPiece>& footprints, const std::vector<std::pair<int, int>>& pairs,
                    std::vector<PairMeasure>& measures, const PairRules& rules, const AlignOptions& options,
                    std::vector<GridTrial>& untaken, std::vector<std::optional<Offset>>& gridPlaces) {
    gridPlaces.assign(pairs.size(), std::nullopt);
    auto shape = [&](size_t k, Offset shift) {
        const PairPiece& a = footprints[size_t(pairs[k].first)];
        const PairPiece& b = footprints[size_t(pairs[k].second)];
        return PairShape{shift, a.Width, a.Height, b.Width, b.Height};
    };
    std::vector<PairShape> agreed;
    for (size_t k = 0; k < pairs.size(); ++k)
        if (measures[k].Verdict == PairVerdict::Agreed) agreed.push_back(shape(k, measures[k].Shift));
    const GridSteps grid = FindGridSteps(agreed);
    if (!grid.Across && !grid.Down) return true;

    std::vector<size_t> tested;
    std::vector<Offset> places;
    for (size_t k = 0; k < pairs.size(); ++k) {
        const PairMeasure& m = measures[k];
        if (m.Verdict == PairVerdict::UnreadableA || m.Verdict == PairVerdict::UnreadableB) continue;
        const PairPiece& a = footprints[size_t(pairs[k].first)];
        const PairPiece& b = footprints[size_t(pairs[k].second)];
        const std::optional<Offset> place = GridShift(grid, shape(k, b.At - a.At), rules.Radius);
        gridPlaces[k] = place;
        if (!place || (m.Verdict == PairVerdict::Agreed && m.Shift == *place)) continue;
        tested.push_back(k);
        places.push_back(*place);
    }
    std::vector<PairMeasure> there(tested.size());
    if (!RunEverywhere(
            int(tested.size()), ThreadsFor(options),
            [&](int t) {
                const size_t k = tested[size_t(t)];
                there[size_t(t)] = MeasurePairAt(footprints[size_t(pairs[k].first)],
                                                 footprints[size_t(pairs[k].second)], places[size_t(t)], rules);
            },
            nullptr, options.Cancel))
        return false;
    for (size_t t = 0; t < tested.size(); ++t) {
        PairMeasure& m = measures[tested[t]];
        const PairMeasure& g = there[t];
        if (g.Verdict == PairVerdict::UnreadableA || g.Verdict == PairVerdict::UnreadableB) continue;
        const bool found = m.Verdict != PairVerdict::NoContact;
        const bool nearGrid = found && std::max(std::llabs(m.Shift.X - places[t].X), std::llabs(m.Shift.Y - places[t].Y)) <= 2;
        if (!GridPlaceHolds(g.Confidence, g.Compared, found ? m.Confidence : -1.0, nearGrid)) {
            untaken.push_back({tested[t], places[t], g});
            continue;
        }
        m = g;
        m.Shift = places[t];
        m.Verdict = PairVerdict::Agreed;
    }
    return true;
}

// A pair whose pixels give nothing to go by at its grid place (both sides
// no more varied than a scanner's grain makes them: open sea, a blank
// margin, a line that is one point stretched), and that found no place
// within reach that its pixels clearly prefer, is linked at its grid place,
// weakly: such a link only places what no measured link reaches, and
// gives way to any that disagrees. A piece from another sheet has pixels of
// its own at the seam, so it is not pulled onto the grid.
constexpr double kFeatureless = 4.0;
constexpr double kGridLinkWeight = 0.01;

bool NothingToGoBy(const PairMeasure& search, const GridTrial& trial) {
    const PairMeasure& there = trial.There;
    if (there.Compared <= 0 || there.Spread >= kFeatureless) return false;
    if (search.Verdict == PairVerdict::NoContact || search.Verdict == PairVerdict::Flat) return true;
    // A place the search found that stands above chance, away from the
    // grid place, is the pixels disagreeing with the grid.
    const bool nearGrid = std::max(std::llabs(search.Shift.X - trial.Place.X), std::llabs(search.Shift.Y - trial.Place.Y)) <= 2;
    const bool aboveChance =
        search.Confidence >= kChance / std::sqrt(double(std::max<int64_t>(search.Compared, 1))) && search.Spread >= kFeatureless;
    return nearGrid || !aboveChance;
}

// A link found well off its grid place (the pixels agree somewhere else
// than the map's grid says) and not sure on its own is believed only
// inside a group the other measured links join: there the solve weighs it
// against them. Between groups nothing else bears it out or speaks against
// it, and a repeated coast or a mirrored pole agrees at 0.5 a hundred
// pixels off (a corner pair, whose true corner is too small to compare,
// once carried a whole row there): such a link is taken as weak.
constexpr double kSureAlone = 0.7;
constexpr int64_t kOffGrid = 2;

void DoubtLinksOffTheGridBetweenGroups(size_t pieces, const std::vector<std::pair<int, int>>& pairs,
                                       const std::vector<std::optional<Offset>>& gridPlaces,
                                       std::vector<PairMeasure>& measures) {
    auto doubtful = [&](size_t k) {
        const PairMeasure& m = measures[k];
        const std::optional<Offset>& place = gridPlaces[k];
        return m.Verdict == PairVerdict::Agreed && place && m.Confidence < kSureAlone &&
               std::max(std::llabs(m.Shift.X - place->X), std::llabs(m.Shift.Y - place->Y)) > kOffGrid;
    };
    std::vector<int> group(pieces);
    for (size_t i = 0; i < pieces; ++i) group[i] = int(i);
    auto find = [&](int i) {
        while (group[size_t(i)] != i) i = group[size_t(i)] = group[size_t(group[size_t(i)])];
        return i;
    };
    for (size_t k = 0; k < pairs.size(); ++k)
        if (measures[k].Verdict == PairVerdict::Agreed && !doubtful(k))
            group[size_t(find(pairs[k].first))] = find(pairs[k].second);
    for (size_t k = 0; k < pairs.size(); ++k)
        if (doubtful(k) && find(pairs[k].first) != find(pairs[k].second)) measures[k].Verdict = PairVerdict::Weak;
}

AlignedPiece Stays(const AlignPiece& piece, AlignReason reason) {
    AlignedPiece stays;
    stays.X = piece.X, stays.Y = piece.Y;
    stays.Reason = reason;
    return stays;
}

}  // namespace

AlignedPiece AlignToNeighbours(const std::vector<AlignPiece>& pieces, int index, const AlignOptions& options) {
    if (index < 0 || size_t(index) >= pieces.size()) return {};
    const AlignPiece& self = pieces[size_t(index)];
    std::vector<PairPiece> footprints;
    if (!Footprints(pieces, options, footprints) || Cancelled(options)) return Stays(self, AlignReason::Cancelled);
    const PairPiece& moving = footprints[size_t(index)];
    if (!Sized(moving)) return Stays(self, AlignReason::Unreadable);

    // Each neighbour stays: measured as A, the moving piece as B.
    const int radius = Radius(options);
    std::vector<int> near;
    for (size_t j = 0; j < footprints.size(); ++j)
        if (int(j) != index && WithinReach(footprints[j], moving, radius)) near.push_back(int(j));
    std::vector<PairMeasure> measures(near.size());
    const PairRules rules{radius, options.Threshold};
    if (!RunEverywhere(
            int(near.size()), ThreadsFor(options),
            [&](int k) { measures[size_t(k)] = MeasurePair(footprints[size_t(near[size_t(k)])], moving, rules); },
            options.Progress, options.Cancel))
        return Stays(self, AlignReason::Cancelled);

    // Each agreeing neighbour proposes a place; the place most confidence
    // stands behind wins, if it is more than the rest together.
    AlignedPiece result = Stays(self, AlignReason::NoNeighbour);
    struct Proposal {
        Offset At;
        double Confidence;
    };
    std::vector<Proposal> proposals;
    for (size_t k = 0; k < near.size(); ++k) {
        const PairMeasure& m = measures[k];
        const PairPiece& other = footprints[size_t(near[k])];
        if (m.Verdict == PairVerdict::Agreed)
            proposals.push_back({other.At + m.Shift, m.Confidence});
        else if (m.Verdict != PairVerdict::NoContact)
            Worse(result, ReasonFor(m.Verdict, false), other.Path);
    }
    if (proposals.empty()) return result;
    double total = 0, bestBacking = -1;
    size_t best = 0;
    for (const Proposal& p : proposals) total += p.Confidence;
    auto agrees = [](const Proposal& p, const Proposal& q) {
        return std::llabs(p.At.X - q.At.X) <= 1 && std::llabs(p.At.Y - q.At.Y) <= 1;
    };
    for (size_t k = 0; k < proposals.size(); ++k) {
        double backing = 0;
        for (const Proposal& q : proposals)
            if (agrees(proposals[k], q)) backing += q.Confidence;
        if (backing > bestBacking) bestBacking = backing, best = k;
    }
    if (bestBacking <= total - bestBacking) {
        Worse(result, AlignReason::Disagree, {});
        return result;
    }
    double x = 0, y = 0, confidence = 0;
    int count = 0;
    for (const Proposal& q : proposals)
        if (agrees(proposals[best], q)) {
            x += double(q.At.X) * q.Confidence, y += double(q.At.Y) * q.Confidence;
            confidence += q.Confidence, ++count;
        }
    result.X = Clamped(std::llround(x / confidence));
    result.Y = Clamped(std::llround(y / confidence));
    result.Confidence = confidence / count;
    result.Reason = AlignReason::Aligned;
    result.Detail.clear();
    result.Moved = result.X != self.X || result.Y != self.Y;
    return result;
}

AlignResult AlignMap(const std::vector<AlignPiece>& pieces, const AlignOptions& options) {
    AlignResult result;
    auto cancelled = [&] {
        result.Cancelled = true;
        result.Pieces.clear();
        for (const AlignPiece& p : pieces) result.Pieces.push_back(Stays(p, AlignReason::Cancelled));
        return result;
    };
    std::vector<PairPiece> footprints;
    if (!Footprints(pieces, options, footprints)) return cancelled();

    // Each of two neighbours may lie a radius off, the two in opposite ways:
    // pieces up to twice the radius apart are neighbours, and their offset
    // is looked for that far.
    const int radius = Radius(options);
    const int pairRadius = std::min(2 * radius, kMostRadius);
    std::vector<Box> boxes;
    for (const PairPiece& f : footprints) boxes.push_back(Sized(f) ? Box::At(f.At, f.Width, f.Height) : Box{});
    const std::vector<std::pair<int, int>> pairs = NeighbourPairs(boxes, pairRadius / 2 + 1);
    std::vector<PairMeasure> measures(pairs.size());
    const PairRules rules{pairRadius, options.Threshold};
    if (!RunEverywhere(
            int(pairs.size()), ThreadsFor(options),
            [&](int k) {
                const auto [i, j] = pairs[size_t(k)];
                measures[size_t(k)] = MeasurePair(footprints[size_t(i)], footprints[size_t(j)], rules);
            },
            options.Progress, options.Cancel))
        return cancelled();
    std::vector<GridTrial> untaken;
    std::vector<std::optional<Offset>> gridPlaces;
    if (!TestGridPlaces(footprints, pairs, measures, rules, options, untaken, gridPlaces)) return cancelled();
    DoubtLinksOffTheGridBetweenGroups(pieces.size(), pairs, gridPlaces, measures);

    std::vector<Link> links;
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (measures[k].Verdict != PairVerdict::NoContact) ++result.PairsMeasured;
        if (measures[k].Verdict != PairVerdict::Agreed) continue;
        links.push_back({pairs[k].first, pairs[k].second, measures[k].Shift, measures[k].Confidence});
    }
    const size_t measuredLinks = links.size();
    for (const GridTrial& trial : untaken)
        if (NothingToGoBy(measures[trial.Pair], trial))
            links.push_back({pairs[trial.Pair].first, pairs[trial.Pair].second, trial.Place, kGridLinkWeight});
    std::vector<Offset> current;
    for (const PairPiece& f : footprints) current.push_back(f.At);
    const int held = options.Fixed >= 0 && size_t(options.Fixed) < pieces.size() ? options.Fixed : 0;
    const SolvedPositions solved = SolvePositions(current, held, links);
    if (Cancelled(options)) return cancelled();

    // What each piece's links came to. The pieces the kept measured links
    // tie to the held one are placed by their pixels; those reached only
    // through a grid link, by the grid.
    std::vector<double> confidence(pieces.size(), 0.0);
    std::vector<int> kept(pieces.size(), 0), keptAny(pieces.size(), 0), dropped(pieces.size(), 0);
    std::vector<int> measuredGroup(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) measuredGroup[i] = int(i);
    auto groupOf = [&](int i) {
        while (measuredGroup[size_t(i)] != i) i = measuredGroup[size_t(i)] = measuredGroup[size_t(measuredGroup[size_t(i)])];
        return i;
    };
    for (size_t k = 0; k < links.size(); ++k) {
        if (k < measuredLinks && solved.Kept[k]) measuredGroup[size_t(groupOf(links[k].A))] = groupOf(links[k].B);
        for (int end : {links[k].A, links[k].B}) {
            if (solved.Kept[k]) {
                ++keptAny[size_t(end)];
                if (k < measuredLinks) confidence[size_t(end)] += links[k].Weight, ++kept[size_t(end)];
            } else if (k < measuredLinks) {
                ++dropped[size_t(end)];
            }
        }
    }
    result.PairsAgreed = int(std::count(solved.Kept.begin(), solved.Kept.begin() + std::ptrdiff_t(measuredLinks), true));
    std::vector<std::vector<size_t>> pairsOf(pieces.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
        pairsOf[size_t(pairs[k].first)].push_back(k);
        pairsOf[size_t(pairs[k].second)].push_back(k);
    }

    for (size_t i = 0; i < pieces.size(); ++i) {
        AlignedPiece piece = Stays(pieces[i], AlignReason::NoNeighbour);
        if (!Sized(footprints[i])) {
            piece.Reason = AlignReason::Unreadable;
        } else if (std::llabs(solved.At[i].X - pieces[i].X) > radius || std::llabs(solved.At[i].Y - pieces[i].Y) > radius) {
            // No piece is looked for farther than the radius: a solution that
            // takes one farther went by a link that is wrong somewhere.
            piece.Reason = AlignReason::TooFar;
        } else if (int(i) == held || (keptAny[i] > 0 && solved.HeldBy[i] == held)) {
            piece.X = Clamped(solved.At[i].X), piece.Y = Clamped(solved.At[i].Y);
            piece.Moved = piece.X != pieces[i].X || piece.Y != pieces[i].Y;
            const bool byGrid = groupOf(int(i)) != groupOf(held);
            piece.Confidence = kept[i] > 0 && !byGrid ? confidence[i] / kept[i] : 0;
            piece.Reason = int(i) == held ? AlignReason::Held : byGrid ? AlignReason::OnGrid : AlignReason::Aligned;
        } else if (keptAny[i] > 0) {
            // A group linked among itself but not to the held piece would
            // carry one dropped piece's error to all: it stays, to be put
            // near its place and aligned again.
            piece.Reason = AlignReason::Unlinked;
        } else {
            if (dropped[i] > 0) piece.Reason = AlignReason::Disagree;
            for (size_t k : pairsOf[i]) {
                const auto [a, b] = pairs[k];
                if (measures[k].Verdict == PairVerdict::NoContact ||
                    measures[k].Verdict == PairVerdict::Agreed)
                    continue;
                Worse(piece, ReasonFor(measures[k].Verdict, a == int(i)), footprints[size_t(a == int(i) ? b : a)].Path);
            }
        }
        result.Pieces.push_back(piece);
    }
    return result;
}

std::string DescribeReason(AlignReason reason) {
    switch (reason) {
        case AlignReason::Aligned: return "подогнана к соседям";
        case AlignReason::Held: return "закреплена на месте";
        case AlignReason::OnGrid: return "поставлена по сетке карты: в её пикселях у краёв не по чему подгонять";
        case AlignReason::Unlinked: return "совпадает с соседями, но ни одна цепочка соседей не ведёт к закреплённой картинке";
        case AlignReason::NoNeighbour: return "рядом нет соседей, к которым её можно подогнать";
        case AlignReason::Unreadable: return "её файл не читается";
        case AlignReason::NeighbourUnreadable: return "файл соседней картинки не читается";
        case AlignReason::Flat: return "там, где она встречается с соседями, одноцветный фон: подгонять не по чему";
        case AlignReason::Ambiguous: return "повторяющийся узор: другое место подходит почти так же";
        case AlignReason::Weak: return "нигде поблизости края не совпадают достаточно";
        case AlignReason::Disagree: return "соседи указывают на разные места";
        case AlignReason::TooFar: return "соседи сдвинули бы её дальше радиуса поиска";
        case AlignReason::Cancelled: return "подгонка прервана";
    }
    return {};
}
