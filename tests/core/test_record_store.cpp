/*
 * Checks a store of telemetry records whose slots run from 1 to the profile's capacity, each with
 * a fixed number of values and a timestamp. The parameterised tests build a fresh store each time
 * and run for three profiles, writing through one accessor and reading back through others. The
 * last tests turn to a window that reports the full capacity while holding only a few slots, so
 * that slots far apart share one place.
 */
#include "kelvra/record_store.h"
#include "store/record_window.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvra {
namespace {

class RecordStoreTest : public ::testing::TestWithParam<const TelemetryProfile*> {};

TEST_P(RecordStoreTest, StartsAtFullCapacityWithZerosAndEmptyTimestamps) {
    const TelemetryProfile& profile = *GetParam();
    const RecordStore store(profile);
    EXPECT_EQ(store.Capacity(), profile.Capacity);
    EXPECT_EQ(store.RecordWidth(), profile.RecordWidth);
    EXPECT_EQ(store.RecordCount(), 0);

    // Counting first gives one failure for the whole store instead of one per value.
    int nonZero = 0;
    int nonEmpty = 0;
    for (int slot = 1; slot <= store.Capacity(); ++slot) {
        const TelemetryRecord record = store.Record(slot);
        ASSERT_EQ(record.Values.size(), static_cast<std::size_t>(profile.RecordWidth));
        for (const double value : record.Values) nonZero += value != 0;
        nonEmpty += !record.Timestamp.empty();
    }
    EXPECT_EQ(nonZero, 0);
    EXPECT_EQ(nonEmpty, 0);
}

TEST_P(RecordStoreTest, SlotsRunFromOneToCapacity) {
    const RecordStore store(*GetParam());
    EXPECT_FALSE(store.HasSlot(0));
    EXPECT_FALSE(store.HasSlot(-1));
    EXPECT_TRUE(store.HasSlot(1));
    EXPECT_TRUE(store.HasSlot(store.Capacity()));
    EXPECT_FALSE(store.HasSlot(store.Capacity() + 1));
}

TEST_P(RecordStoreTest, RecordCountStaysWithinTheStore) {
    RecordStore store(*GetParam());
    store.SetRecordCount(5);
    EXPECT_EQ(store.RecordCount(), 5);
    // The count is clamped, not refused: one above the capacity gives the capacity, and a negative
    // one gives 0.
    store.SetRecordCount(store.Capacity() + 1);
    EXPECT_EQ(store.RecordCount(), store.Capacity());
    store.SetRecordCount(-3);
    EXPECT_EQ(store.RecordCount(), 0);
}

TEST_P(RecordStoreTest, WritingASlotTouchesNoNeighbour) {
    const TelemetryProfile& profile = *GetParam();
    RecordStore store(profile);
    const int last = profile.RecordWidth - 1;
    auto values = store.MutableValues(2);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(profile.RecordWidth));
    values[0] = 1.25;
    values[last] = -7;

    EXPECT_EQ(store.Value(2, 0), 1.25);
    EXPECT_EQ(store.Value(2, last), -7);
    EXPECT_EQ(store.Record(2).Values[0], 1.25);
    // Slot 1's last value and slot 3's first are what a start or width off by one would hit.
    EXPECT_EQ(store.Value(1, last), 0);
    EXPECT_EQ(store.Value(3, 0), 0);
}

TEST_P(RecordStoreTest, LastSlotIsWritable) {
    RecordStore store(*GetParam());
    const int last = store.Capacity();
    store.MutableValues(last)[store.RecordWidth() - 1] = 99;
    store.SetTimestamp(last, "2017-08-30 23:59:59 UTC");
    EXPECT_EQ(store.Value(last, store.RecordWidth() - 1), 99);
    EXPECT_EQ(store.Record(last).Timestamp, "2017-08-30 23:59:59 UTC");
}

INSTANTIATE_TEST_SUITE_P(AllProfiles, RecordStoreTest,
                         ::testing::Values(&HighFreqProfile(), &AdcsProfile(), &EpsProfile()));

TEST(RecordStoreTimestampTest, KeepsUpToTwentyThreeCharacters) {
    RecordStore store(EpsProfile());
    store.SetTimestamp(1, "2017-08-30 12:34:56 UTC");
    EXPECT_EQ(store.Timestamp(1), "2017-08-30 12:34:56 UTC");

    // The 19 characters of date and time plus " UTC" make exactly 23, so the cut falls just before
    // " and more".
    store.SetTimestamp(2, "2017-08-30 12:34:56 UTC and more");
    EXPECT_EQ(store.Timestamp(2), "2017-08-30 12:34:56 UTC");

    // A short date gives what it has.
    store.SetTimestamp(3, "2017-08 UTC");
    EXPECT_EQ(store.Timestamp(3), "2017-08 UTC");
}

TEST(RecordStoreTimestampTest, AShorterTimestampReplacesALongerOneWhole) {
    RecordStore store(AdcsProfile());
    store.SetTimestamp(4, "2017-08-30 12:34:56 UTC");
    // Here 8 characters replace 23, so the 15 left over must not show up behind them.
    store.SetTimestamp(4, "2017 UTC");
    EXPECT_EQ(store.Timestamp(4), "2017 UTC");
    store.SetTimestamp(4, "");
    EXPECT_EQ(store.Timestamp(4), "");
    EXPECT_EQ(store.Record(4).Timestamp, "");
}

TEST(RecordStoreTimestampTest, KeepsBytesOutsideAscii) {
    RecordStore store(AdcsProfile());
    const std::string text = "2017-08-30 \xC3\xA9\xFF UTC";
    store.SetTimestamp(1, text);
    EXPECT_EQ(store.Timestamp(1), text);
}

TEST(RecordStoreWindowTest, SlotsTheWindowHoldsApartShareTheirValuesAndTimestamp) {
    // With three slots held, slots three apart share a place: writing slot 4 takes over that of
    // slot 1, and slot 7 then reads "slot 4".
    detail::RecordWindow window(HighFreqProfile(), 3);
    EXPECT_EQ(window.Capacity(), HighFreqProfile().Capacity);
    EXPECT_EQ(window.SlotsHeld(), 3);
    EXPECT_TRUE(window.HasSlot(window.Capacity()));
    for (int slot = 1; slot <= 7; ++slot) {
        window.MutableValues(slot)[5] = slot;
        window.SetTimestamp(slot, "slot " + std::to_string(slot));
        // The slot just written, and none before it that the window still holds, reads it.
        EXPECT_EQ(window.Value(slot, 5), slot);
        EXPECT_EQ(window.Timestamp(slot + 3), "slot " + std::to_string(slot));
        if (slot > 1) EXPECT_EQ(window.Value(slot - 1, 5), slot - 1);
    }
    // Slot 7 was the last to write to the place of slot 1. The top slot shares it only if the
    // capacity is one more than a multiple of three, as 1000 is.
    EXPECT_EQ(window.Record(window.Capacity()).Values[5], window.Value(1, 5));
}

TEST(RecordStoreWindowTest, HoldsOneSlotAtLeastAndTheCapacityAtMost) {
    EXPECT_EQ(detail::RecordWindow(EpsProfile(), 0).SlotsHeld(), 1);
    EXPECT_EQ(detail::RecordWindow(EpsProfile(), -5).SlotsHeld(), 1);
    EXPECT_EQ(detail::RecordWindow(EpsProfile(), EpsProfile().Capacity + 1).SlotsHeld(),
              EpsProfile().Capacity);
    // The third argument replaces the profile's capacity as the highest slot, whatever the number
    // of slots held.
    EXPECT_EQ(detail::RecordWindow(EpsProfile(), 7, 123456).Capacity(), 123456);
    EXPECT_EQ(RecordStore(EpsProfile()).SlotsHeld(), EpsProfile().Capacity);
}

}  // namespace
}  // namespace kelvra
