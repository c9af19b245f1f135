/*
 * Checks that InitFieldLabels writes a profile's field names and units into a sink and sets the
 * store's record count back to 0 without clearing the records. RecordingSink logs the calls in one
 * list, so a test can compare their order as well as their texts. The parameterized tests run on
 * three profiles and derive what they expect from the profile's own tables. The plain tests after
 * them pin single profiles to literal fields and units.
 */
#include "kelvra/field_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra {
namespace {

// Stands in for the window's grid: keeps every call in the order it came.
class RecordingSink : public FieldLabelSink {
  public:
    struct Call {
        char Kind;  // 'N' name, 'U' unit
        int Field;
        std::string Text;
        // Lets EXPECT_EQ compare whole lists of calls, member by member.
        bool operator==(const Call&) const = default;
    };

    void SetFieldName(int field, std::string_view name) override {
        // The text is copied into a string, so the log does not depend on how long the caller's
        // view stays valid.
        calls.push_back({'N', field, std::string(name)});
    }
    void SetFieldUnit(int field, std::string_view unit) override {
        calls.push_back({'U', field, std::string(unit)});
    }

    // Keeps the order of the calls within the chosen kind, so the result can still be compared
    // with a list in field order.
    std::vector<Call> CallsOfKind(char kind) const {
        std::vector<Call> selected;
        for (const Call& call : calls) {
            if (call.Kind == kind) selected.push_back(call);
        }
        return selected;
    }

    std::vector<Call> calls;
};

// Printed by GoogleTest when calls differ, for example U25="C".
void PrintTo(const RecordingSink::Call& call, std::ostream* out) {
    *out << call.Kind << call.Field << "=\"" << call.Text << '"';
}

class FieldLabelsTest : public ::testing::TestWithParam<const TelemetryProfile*> {};

TEST_P(FieldLabelsTest, WritesEveryNameInFieldOrderThenTheUnits) {
    const TelemetryProfile& profile = *GetParam();
    RecordStore store(profile);
    RecordingSink sink;
    InitFieldLabels(profile, sink, store);

    std::vector<RecordingSink::Call> expected;
    for (int field = 0; field < profile.FieldCount; ++field) {
        expected.push_back({'N', field, std::string(profile.FieldNames[field])});
    }
    for (int field = 0; field < profile.FieldCount; ++field) {
        // An empty unit means no call at all, not a call with an empty text.
        if (!profile.Units[field].empty()) {
            expected.push_back({'U', field, std::string(profile.Units[field])});
        }
    }
    EXPECT_EQ(sink.calls, expected);
}

TEST_P(FieldLabelsTest, ResetsTheCountButKeepsTheRecords) {
    const TelemetryProfile& profile = *GetParam();
    RecordStore store(profile);
    store.MutableValues(1)[0] = 11.5;
    // Records count from 1 and fields from 0, so this is the last field of record 3. Together with
    // field 0 of record 1 it marks both ends of the data that must survive.
    store.MutableValues(3)[profile.RecordWidth - 1] = -4;
    store.SetTimestamp(1, "2017-08-30 12:34:56 UTC");
    store.SetRecordCount(3);

    RecordingSink sink;
    InitFieldLabels(profile, sink, store);

    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(store.Value(1, 0), 11.5);
    EXPECT_EQ(store.Value(3, profile.RecordWidth - 1), -4);
    EXPECT_EQ(store.Timestamp(1), "2017-08-30 12:34:56 UTC");
}

TEST_P(FieldLabelsTest, ASecondCallWritesTheSameTexts) {
    const TelemetryProfile& profile = *GetParam();
    RecordStore store(profile);
    RecordingSink first;
    RecordingSink second;
    InitFieldLabels(profile, first, store);
    // Gives the second call a count to reset; otherwise the 0 at the end could be left over from
    // the first call.
    store.SetRecordCount(2);
    InitFieldLabels(profile, second, store);
    EXPECT_EQ(first.calls, second.calls);
    EXPECT_EQ(store.RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllProfiles, FieldLabelsTest,
                         ::testing::Values(&HighFreqProfile(), &AdcsProfile(), &EpsProfile()));

TEST(FieldLabelsUnitsTest, HighFreqWritesNoUnitCell) {
    RecordStore store(HighFreqProfile());
    RecordingSink sink;
    InitFieldLabels(HighFreqProfile(), sink, store);
    EXPECT_TRUE(sink.CallsOfKind('U').empty());
    EXPECT_EQ(sink.CallsOfKind('N').size(), 116u);
    // The magnetometer name shows twice, at fields 15 and 30.
    EXPECT_EQ(sink.calls.at(15), (RecordingSink::Call{'N', 15, "ADC sens_mag_1"}));
    EXPECT_EQ(sink.calls.at(30), (RecordingSink::Call{'N', 30, "ADC sens_mag_1"}));
}

TEST(FieldLabelsUnitsTest, AdcsWritesOnlyGyroTemp) {
    RecordStore store(AdcsProfile());
    RecordingSink sink;
    InitFieldLabels(AdcsProfile(), sink, store);
    const std::vector<RecordingSink::Call> expected{{'U', 25, "C"}};
    EXPECT_EQ(sink.CallsOfKind('U'), expected);
}

TEST(FieldLabelsUnitsTest, EpsUnitsStopBeforeOutputAndResumeAtTempBatt) {
    RecordStore store(EpsProfile());
    RecordingSink sink;
    InitFieldLabels(EpsProfile(), sink, store);
    // Four fields in mV, eleven in mA and five in C make 20 unit calls, in rising field order.
    std::vector<RecordingSink::Call> expected;
    for (int field = 5; field <= 8; ++field) expected.push_back({'U', field, "mV"});
    for (int field = 9; field <= 19; ++field) expected.push_back({'U', field, "mA"});
    // "Output" (20) and the watchdog fields 21 to 27 have no unit.
    for (int field = 28; field <= 32; ++field) expected.push_back({'U', field, "C"});
    EXPECT_EQ(sink.CallsOfKind('U'), expected);
}

}  // namespace
}  // namespace kelvra
