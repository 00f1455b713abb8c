/*
 * Stores values of several kinds under string keys in an archiver, reopens the encoded bytes with
 * an unarchiver and compares what comes back. Bytes that do not hold a CBOR map give no
 * unarchiver, so the result is tested before any lookup.
 */
#include <gtest/gtest.h>

#include "platform/KeyedArchive.h"

using namespace platform;

TEST(KeyedArchive, EveryKindRoundTrips) {
    KeyedArchiver a;
    a.encodeObject(0.1f, "float");
    a.encodeObject(true, "bool");
    a.encodeObject(std::string("héllo"), "text");
    a.encodeObject(Rect(1, 2, 3, 4), "rect");
    a.encodeObject(Size(5, 6), "size");
    a.encodeObject(Point(7, 8), "point");
    a.encodeObject(ArchiveAbsent{}, "absent");
    auto u = KeyedUnarchiver::fromData(a.encodedData());
    ASSERT_TRUE(u);
    // The float comes back as a double, so it is narrowed before comparing: 0.1f widened to double
    // does not equal the double 0.1.
    EXPECT_EQ(float(std::get<double>(u->decodeObjectForKey("float"))), 0.1f);
    EXPECT_EQ(std::get<bool>(u->decodeObjectForKey("bool")), true);
    EXPECT_EQ(std::get<std::string>(u->decodeObjectForKey("text")), "héllo");
    EXPECT_EQ(std::get<Rect>(u->decodeObjectForKey("rect")), Rect(1, 2, 3, 4));
    EXPECT_EQ(std::get<Size>(u->decodeObjectForKey("size")), Size(5, 6));
    EXPECT_EQ(std::get<Point>(u->decodeObjectForKey("point")), Point(7, 8));
    EXPECT_TRUE(std::holds_alternative<ArchiveAbsent>(u->decodeObjectForKey("absent")));
    // An absent value and a missing key decode alike; containsValueForKey tells them apart.
    EXPECT_TRUE(u->containsValueForKey("absent"));
    EXPECT_FALSE(u->containsValueForKey("missing"));
    EXPECT_TRUE(std::holds_alternative<ArchiveAbsent>(u->decodeObjectForKey("missing")));
}

TEST(KeyedArchive, GarbageIsNotAnArchive) {
    EXPECT_FALSE(KeyedUnarchiver::fromData({}));
    EXPECT_FALSE(KeyedUnarchiver::fromData({0xff, 0x00, 0x13}));
    EXPECT_FALSE(KeyedUnarchiver::fromData({0x01}));  // a CBOR integer, not a map
}
