/*
 * Tests the day-number encoding of dates and times: whole days are counted from 30 December 1899,
 * with the fraction as the time of day. Invalid input comes back as an empty result instead of an
 * exception, and decoding rounds to the millisecond.
 */
#include <gtest/gtest.h>

#include "TDateTime.h"

using namespace lumetra;

TEST(TDateTime, KnownDates) {
    struct Caso {
        int y, m, d;
        double dias;
    };
    // Days 0, -1 and 2 around the epoch show 31 December 1899 as day 1. Years 1 and 9999 are the
    // ends of the accepted range.
    const Caso casos[] = {
        {1899, 12, 30, 0}, {1899, 12, 29, -1}, {1900, 1, 1, 2}, {2000, 2, 29, 36585},
        {2026, 12, 14, 46370}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.y << '-' << c.m << '-' << c.d);
        ASSERT_TRUE(EncodeDate(c.y, c.m, c.d));
        EXPECT_EQ(*EncodeDate(c.y, c.m, c.d), c.dias);
        const auto back = DecodeDateTime(c.dias);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->date, (CivilDate{c.y, c.m, c.d}));
    }
}

TEST(TDateTime, InvalidDatesAndTimesAreReportedNotThrown) {
    EXPECT_FALSE(EncodeDate(2023, 2, 29));
    EXPECT_FALSE(EncodeDate(2024, 13, 1));
    EXPECT_FALSE(EncodeDate(0, 1, 1));
    EXPECT_FALSE(EncodeDate(10000, 1, 1));
    EXPECT_FALSE(EncodeTime(24, 0, 0));
    EXPECT_FALSE(EncodeTime(0, 60, 0));
    EXPECT_FALSE(EncodeTime(0, 0, 0, 1000));
    EXPECT_FALSE(DecodeDateTime(1e300));
    EXPECT_FALSE(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()));
}

TEST(TDateTime, TimeOfDayRoundTripsToTheMillisecond) {
    const DateAndTime v{{2024, 3, 31}, {23, 59, 59, 999}};
    const auto t = EncodeDateTime(v);
    ASSERT_TRUE(t);
    EXPECT_EQ(DecodeDateTime(*t), v);
    EXPECT_EQ(DayOf(*t), *EncodeDate(2024, 3, 31));

    // Just below midnight rounds up to the next day, not to hour 24.
    const auto casi = DecodeDateTime(*EncodeDate(2024, 3, 31) + 1 - 1e-10);
    ASSERT_TRUE(casi);
    EXPECT_EQ(casi->date, (CivilDate{2024, 4, 1}));
    EXPECT_EQ(casi->time, TimeOfDay{});

    // Before the epoch the time of day counts away from zero: -1.25 is 29 Dec 1899, 06:00.
    const auto antes = DecodeDateTime(-1.25);
    ASSERT_TRUE(antes);
    EXPECT_EQ(antes->date, (CivilDate{1899, 12, 29}));
    EXPECT_EQ(antes->time, (TimeOfDay{6, 0, 0, 0}));
    EXPECT_EQ(EncodeDateTime(*antes), -1.25);
    // DayOf cuts toward zero: -1.25 gives -1, the day whose 06:00 it is, not -2.
    EXPECT_EQ(DayOf(-1.25), -1.0);
}
