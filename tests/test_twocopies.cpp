// Two copies of the program loading and saving one map file at once, as two
// separate processes with the real store, while a third keeps taking the file
// for a moment so that the store's retries are in play. Every load must see a
// whole file that a save reported as written, never a torn one, never none,
// and never one older than a save that had finished before the load began.
#include "lib/textlist.h"
#include "support/racecontent.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

constexpr long kTmpfsMagic = 0x01021994;

struct SaveEvent {
    std::string Writer;
    long Number = 0;
    bool Ok = false;
    int64_t T0 = 0, T1 = 0;
};

struct LoadEvent {
    std::string Reader;
    std::string Seen;  // a writer, or torn / missing / locked
    long Number = 0;
    int64_t T0 = 0, T1 = 0;
};

struct RaceLog {
    std::vector<SaveEvent> Saves;
    std::vector<LoadEvent> Loads;
    long Refused = 0;
};

void Parse(const std::string& reader, const QByteArray& output, RaceLog& log) {
    std::istringstream in(output.toStdString());
    std::string kind;
    while (in >> kind) {
        if (kind == "S") {
            SaveEvent save;
            std::string result;
            in >> save.Number >> result >> save.T0 >> save.T1;
            save.Writer = reader;
            save.Ok = result == "ok";
            log.Saves.push_back(save);
        } else if (kind == "L") {
            LoadEvent load;
            std::string number;
            in >> load.Seen >> number >> load.T0 >> load.T1;
            load.Reader = reader;
            load.Number = number == "-" ? -1 : std::atol(number.c_str());
            log.Loads.push_back(load);
        } else if (kind == "R") {
            long refused = 0;
            in >> refused;
            log.Refused += refused;
        }
    }
}

double RaceSeconds() {
    const char* text = std::getenv("ZEMLEVID_TWOCOPIES_SECONDS");
    return text && std::atof(text) > 0 ? std::atof(text) : 2.0;
}

// Where the race runs: a folder on the disk, and one in memory (tmpfs lists
// a folder differently while a file is renamed over another).
struct RaceCase {
    const char* Name;
    bool InMemory;
    const char* StoredName;  // the file on disk
    const char* AskedName;   // the name the copies ask for
};

void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.Name; }

class TwoCopies : public ::testing::TestWithParam<RaceCase> {};

TEST_P(TwoCopies, EveryLoadSeesAWholeFileThatASaveReportedAndNothingOlder) {
    const RaceCase& c = GetParam();
    std::unique_ptr<QTemporaryDir> dir;
    if (c.InMemory) {
        struct statfs info {};
        if (statfs("/dev/shm", &info) != 0 || long(info.f_type) != kTmpfsMagic) GTEST_SKIP() << "no tmpfs at /dev/shm";
        dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zemlevid-XXXXXX"));
    } else {
        dir = std::make_unique<QTemporaryDir>();
    }
    ASSERT_TRUE(dir->isValid());
    const std::string folder = dir->path().toStdString();
    const std::string stored = folder + "/" + c.StoredName;
    const std::string asked = folder + "/" + c.AskedName;
    ASSERT_TRUE(SaveTextList(RaceContent::Lines("init", 0), stored));

    const double seconds = RaceSeconds();
    const QString helper = QString::fromStdString(HelperProcessPath());
    QProcess a, b, flicker;
    a.start(helper, {"race", QString::fromStdString(asked), QString::number(seconds), "A", "80"});
    b.start(helper, {"race", QString::fromStdString(asked), QString::number(seconds), "B", "80"});
    flicker.start(helper, {"flicker", QString::fromStdString(stored), QString::number(seconds), "3", "12"});
    const int waitMs = int(seconds * 1000) + 60000;
    ASSERT_TRUE(a.waitForFinished(waitMs));
    ASSERT_TRUE(b.waitForFinished(waitMs));
    ASSERT_TRUE(flicker.waitForFinished(waitMs));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);

    RaceLog log;
    Parse("A", a.readAllStandardOutput(), log);
    Parse("B", b.readAllStandardOutput(), log);
    TextList last;
    const int64_t finalLoad = RaceContent::Now();
    ASSERT_TRUE(LoadTextList(last, asked));
    const RaceContent::Seen final = RaceContent::Check(last);
    ASSERT_TRUE(final.Whole) << "the file left behind is torn";
    log.Loads.push_back({"test", final.Writer, final.Number, finalLoad, RaceContent::Now()});

    // Saves by writer and number; the first file counts as saved before all.
    std::map<std::pair<std::string, long>, const SaveEvent*> saves;
    for (const SaveEvent& save : log.Saves) saves[{save.Writer, save.Number}] = &save;
    const SaveEvent initial{"init", 0, true, INT64_MIN, INT64_MIN};
    saves[{"init", 0}] = &initial;
    // For "was a later save finished before this load began": the latest start
    // among the successful saves that had finished by a given moment.
    std::vector<const SaveEvent*> byEnd;
    for (const SaveEvent& save : log.Saves)
        if (save.Ok) byEnd.push_back(&save);
    std::sort(byEnd.begin(), byEnd.end(), [](auto* x, auto* y) { return x->T1 < y->T1; });
    std::vector<int64_t> latestStart(byEnd.size());
    for (size_t i = 0; i < byEnd.size(); ++i) latestStart[i] = std::max(i ? latestStart[i - 1] : INT64_MIN, byEnd[i]->T0);

    long torn = 0, missing = 0, locked = 0, failedSeen = 0, unknown = 0, stale = 0, early = 0;
    for (const LoadEvent& load : log.Loads) {
        if (load.Seen == "torn") { ++torn; continue; }
        if (load.Seen == "missing") { ++missing; continue; }
        if (load.Seen == "locked") { ++locked; continue; }
        const auto found = saves.find({load.Seen, load.Number});
        if (found == saves.end()) { ++unknown; continue; }
        const SaveEvent& seen = *found->second;
        if (!seen.Ok) { ++failedSeen; continue; }
        if (seen.T0 > load.T1) ++early;  // seen before it was begun
        const auto before = std::lower_bound(byEnd.begin(), byEnd.end(), load.T0,
                                             [](const SaveEvent* s, int64_t t) { return s->T1 < t; });
        if (before != byEnd.begin() && latestStart[size_t(before - byEnd.begin()) - 1] > seen.T1) ++stale;
    }
    const long okSaves = long(byEnd.size());
    const long failedSaves = long(log.Saves.size()) - okSaves;
    std::printf("[ race ] %s: %.1f s, %zu saves (%ld reported failed), %zu loads (%ld found the file locked at "
                "first, %ld failed past the retries), flicker took the file %s times\n",
                c.Name, seconds, log.Saves.size(), failedSaves, log.Loads.size(), log.Refused, locked,
                flicker.readAllStandardOutput().trimmed().constData());
    EXPECT_EQ(torn, 0) << "loads that saw a torn or mixed file";
    EXPECT_EQ(missing, 0) << "loads that found no file at all";
    EXPECT_EQ(unknown, 0) << "loads that saw text nobody saved";
    EXPECT_EQ(failedSeen, 0) << "loads that saw a save reported as failed";
    EXPECT_EQ(early, 0) << "loads that saw a save begun after they ended";
    EXPECT_EQ(stale, 0) << "loads that missed a save finished before they began";
    EXPECT_GT(okSaves, 100);
    EXPECT_GT(log.Refused, 0) << "the retries never came into play";
    // No temporary file is left beside the map.
    QDir listing(dir->path());
    EXPECT_EQ(listing.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QString::fromStdString(c.StoredName)});
}

INSTANTIATE_TEST_SUITE_P(Race, TwoCopies,
                         ::testing::Values(RaceCase{"disk", false, "map.txt", "map.txt"},
                                           RaceCase{"disk_other_case", false, "Map.txt", "MAP.TXT"},
                                           RaceCase{"memory", true, "map.txt", "map.txt"},
                                           RaceCase{"memory_other_case", true, "Map.txt", "MAP.TXT"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
