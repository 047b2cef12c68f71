// Calendar arithmetic, DOS date-time packing and the date texts.
#include "base/calendar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/date_separators.h"

namespace qm {
namespace {

TEST(Calendar, DaysBefore) {
  CivilTime out;
  ASSERT_TRUE(DaysBefore({2009, 1, 15, 13, 5, 0, 0}, 30, out));
  // Thirty days back from 15 January: fifteen reach 31 December and fifteen more the 16th; the
  // time of day drops to midnight.
  EXPECT_EQ(FormatDate(out), "2008/12/16");
  EXPECT_EQ(out.hour, 0);
  ASSERT_TRUE(DaysBefore({2009, 1, 15, 0, 0, 0, 0}, 0, out));
  EXPECT_EQ(FormatDate(out), "2009/01/15");
  ASSERT_TRUE(DaysBefore({2024, 3, 1, 0, 0, 0, 0}, 1, out));
  EXPECT_EQ(FormatDate(out), "2024/02/29");
  // 739960 days is exactly the span back to 0001/01/01; one more would leave year 1, so DaysBefore
  // returns false, as it does for INT_MAX days.
  ASSERT_TRUE(DaysBefore({2026, 12, 11, 0, 0, 0, 0}, 739960, out));
  EXPECT_EQ(FormatDate(out), "0001/01/01");
  EXPECT_FALSE(DaysBefore({2026, 12, 11, 0, 0, 0, 0}, 739961, out));
  EXPECT_FALSE(DaysBefore({2026, 12, 11, 0, 0, 0, 0}, 2147483647, out));
}

TEST(Calendar, DateTimeRoundTrip) {
  const CivilTime t{2009, 3, 14, 8, 5, 9, 250};
  EXPECT_EQ(FromDateTime(ToDateTime(t)), t);
  // 1900/01/01 still maps above zero.
  EXPECT_GT(ToDateTime({1900, 1, 1, 0, 0, 0, 0}), 0);
  // The difference counts either way round and only whole seconds show: 59,900 reads as 59, 2,900
  // as 2.
  EXPECT_EQ(ElapsedText(ToDateTime(t) + 59'900, ToDateTime(t)), "59秒");
  EXPECT_EQ(ElapsedText(ToDateTime(t) - 2'900, ToDateTime(t)), "2秒");
}

TEST(Calendar, DosPacking) {
  // DOS times hold seconds in two-second steps, so 33 comes back as 32.
  const uint32_t v = PackDos({2009, 3, 1, 10, 15, 33, 0});
  CivilTime back;
  ASSERT_TRUE(UnpackDos(v, back));
  EXPECT_EQ(back, (CivilTime{2009, 3, 1, 10, 15, 32, 0}));
  // A date outside 1980 to 2107 packs to 0, which no valid value uses; PackDosClamped pins it to
  // the nearest end instead.
  EXPECT_EQ(PackDos({1979, 12, 31, 23, 59, 59, 0}), 0u);
  EXPECT_EQ(PackDos({2108, 1, 1, 0, 0, 0, 0}), 0u);
  EXPECT_EQ(PackDosClamped({1970, 1, 1, 0, 0, 0, 0}), PackDos({1980, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(PackDosClamped({2200, 6, 1, 0, 0, 0, 0}), PackDos({2107, 12, 31, 23, 59, 58, 0}));
  // Unsigned order is date order over the whole range, 2044 onwards (top bit set) included.
  EXPECT_LT(PackDos({2043, 12, 31, 23, 59, 58, 0}), PackDos({2044, 1, 1, 0, 0, 0, 0}));
  EXPECT_LT(PackDos({2008, 12, 31, 23, 59, 58, 0}), PackDos({2009, 1, 1, 0, 0, 0, 0}));
  EXPECT_FALSE(UnpackDos(0, back));                                                // month 0
  // The date sits in the upper half and the day in its lowest bits, so adding 1 << 16 moves the
  // day on by one.
  EXPECT_FALSE(UnpackDos(PackDos({2009, 4, 30, 0, 0, 0, 0}) + (1u << 16), back));  // April 31
}

// Times far outside the DOS range clamp to its ends in any time zone (a zone moves a time by
// hours, never across these bounds).
TEST(Calendar, FileTimesFarOutsideTheDosRangeClampInAnyZone) {
  const uint32_t first = PackDos({1980, 1, 1, 0, 0, 0, 0});
  const uint32_t last = PackDos({2107, 12, 31, 23, 59, 58, 0});
  // 366-day years: nine of them stay short of 1980, and 139 of them pass 2107.
  const int64_t kYear = 366 * 86400;
  for (int64_t seconds : {INT64_MIN, INT64_MIN + 1, int64_t{-1}, int64_t{0}, 9 * kYear}) {
    EXPECT_EQ(PackDosClamped(LocalCivil(seconds)), first) << seconds;
  }
  for (int64_t seconds : {139 * kYear, 8030 * kYear, INT64_MAX / 2, INT64_MAX - 1, INT64_MAX}) {
    EXPECT_EQ(PackDosClamped(LocalCivil(seconds)), last) << seconds;
  }
}

TEST(Calendar, ParseDate) {
  CivilTime t;
  ASSERT_TRUE(ParseDate("2008/12/16", t));
  EXPECT_EQ(t, (CivilTime{2008, 12, 16, 0, 0, 0, 0}));
  ASSERT_TRUE(ParseDate("0001/01/01", t));
  // The month needs two digits, and 2009 has no 29 February.
  for (const char* bad :
       {"", "2008/2/16", "2008-12-16", "2008/13/01", "2009/02/29", "abcd/ef/gh"}) {
    EXPECT_FALSE(ParseDate(bad, t)) << bad;
  }
}

// A date label is read back with the separator it was written with, of one character or more.
TEST(Calendar, DatesRoundTripWithTheirSeparator) {
  const CivilTime day{2025, 7, 6, 0, 0, 0, 0};
  // Separators of several bytes or characters work like single ones.
  for (const std::string separator : {"/", ".", "-", ". ", "年"}) {
    const std::string text = FormatDate(day, separator);
    EXPECT_EQ(text, "2025" + separator + "07" + separator + "06");
    CivilTime back;
    ASSERT_TRUE(ParseDate(text, back, separator)) << text;
    EXPECT_EQ(back, day);
    for (const char* other : {"/", ":", ".."}) {
      if (separator != other) {
        EXPECT_FALSE(ParseDate(text, back, other)) << text << other;
      }
    }
  }
  CivilTime t;
  // Each separator must appear whole in both places: a shortened one or a day with a blank in
  // place of its first digit is refused.
  EXPECT_FALSE(ParseDate("2025. 07.06", t, ". "));
  EXPECT_FALSE(ParseDate("2025. 07. 6 ", t, ". "));
}

}  // namespace
}  // namespace qm
