// The map line "name|x|y": what every reader takes from it and what every
// writer makes of a picture's place.
#include "map/mapline.h"

#include "lib/textfields.h"

#include <gtest/gtest.h>

struct ReadCase {
    std::string Line;
    std::string Name;
    QPoint Position;
};

TEST(MapLine, ReadsTheNameAndTheWrappedPosition) {
    const std::vector<ReadCase> cases = {
        {"river|120|40", "river", {120, 40}},
        {"river|-5|-7", "river", {-5, -7}},
        {"river", "river", {0, 0}},                      // no place: the corner of the map
        {"river|12", "river", {12, 0}},
        {"|3|4", "", {3, 4}},                            // a place without a name
        {"a\\b|1 000|x2y", "a\\b", {1000, 2}},           // only digits and a leading minus count
        {"far|4294967297|-4294967297", "far", {1, -1}},  // cut to the low 32 bits
        {"max|2147483648|0", "max", {-2147483647 - 1, 0}},
        {"more|1|2|3", "more", {1, 2}},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(MapLineName(c.Line), c.Name) << c.Line;
        EXPECT_EQ(MapLinePosition(c.Line), c.Position) << c.Line;
        EXPECT_EQ(MapLineLeft(c.Line), c.Position.x()) << c.Line;
        EXPECT_EQ(MapLineTop(c.Line), c.Position.y()) << c.Line;
    }
}

TEST(MapLine, ANumberBeyondSixtyFourBitsIsAnError) {
    EXPECT_THROW(MapLineLeft("a|99999999999999999999|0"), EConvertError);
    EXPECT_THROW(MapLineTop("a|0|-99999999999999999999"), EConvertError);
    EXPECT_THROW(MapLinePosition("a|0|99999999999999999999"), EConvertError);
    // The left field reads on its own although the top one is bad.
    EXPECT_EQ(MapLineLeft("a|7|99999999999999999999"), 7);
}

TEST(MapLine, WritesWhatItReadsBack) {
    const std::vector<std::pair<std::string, QPoint>> cases = {
        {"river", {120, 40}}, {"a\\b", {-5, 0}}, {"", {0, 0}}, {"\xC0\xE0", {2147483647, -2147483647 - 1}},
    };
    for (const auto& [name, position] : cases) {
        const std::string line = MakeMapLine(name, position);
        EXPECT_EQ(MapLineName(line), name);
        EXPECT_EQ(MapLinePosition(line), position) << line;
    }
    EXPECT_EQ(MakeMapLine("river", {120, -40}), "river|120|-40");
}

TEST(MapLine, MovedLineKeepsItsNameAndWhatFollowsThePlace) {
    struct Case {
        std::string Line;
        QPoint To;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"river|1|2", {3, -4}, "river|3|-4"},
        {"river|1|2|заметка|x", {3, 4}, "river|3|4|заметка|x"},
        {"river|1", {3, 4}, "river|3|4"},
        {"river", {3, 4}, "river|3|4"},
        {"|||", {0, 0}, "|0|0|"},
    };
    for (const Case& c : cases) EXPECT_EQ(MapLineMovedTo(c.Line, c.To), c.Expected) << c.Line;
}
