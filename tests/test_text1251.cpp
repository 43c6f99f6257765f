/*
 * Pins the conversion between 1251 bytes, UTF-8 and QString: no byte is lost on the way there and
 * back, and a character 1251 lacks turns into a question mark.
 */
#include "platform/text1251.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(Text1251, EveryByteSurvivesBothRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    EXPECT_EQ(FromQString(ToQString(all)), all);
    EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

TEST(Text1251, AgreesWithTheSystemCodecWhereTheCodePageDefinesTheByte) {
    QStringDecoder decoder("windows-1251");
    ASSERT_TRUE(decoder.isValid());
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) continue;  // undefined in 1251; ours keeps it as U+0098
        const char byte = char(b);
        EXPECT_EQ(ToQString(std::string(1, byte)), decoder.decode(QByteArray(1, byte))) << "byte " << b;
    }
}

TEST(Text1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(FromQString(QString::fromUtf8("Карта ✓ Ё")), Text1251("Карта ? Ё"));
    // The ten Cyrillic letters take two bytes each in UTF-8 and one in 1251: 25 bytes become 15.
    EXPECT_EQ(Text1251("Список карт.txt").size(), std::string("Список карт.txt").size() - 10);
}
