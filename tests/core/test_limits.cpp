/*
 * Checks the limits of telemetry fields, from their text form to the out-of-range runs found in
 * records. The first tests parse a limits text or file into a LimitsReading, whose Fields hold the
 * bounds and whose Problems name the bad lines. The next one feeds single values through
 * CrossingOf, LevelOf and AnyOutside and expects them to agree. The last ones fill a RecordStore
 * through Fixture, let FindExcursions collect the runs and hand these to WorstLevels and
 * OutOfLimitsNote, while NextRecordOutside searches the store itself.
 */
#include "kelvra/limits.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kelvra/crossing_text.h"

#include "scoped_temp_folder.h"

namespace kelvra {
namespace {

using testing::ScopedTempFolder;
using testing::WriteFileBytes;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Returns the first field with that name. ADD_FAILURE marks the test as failed but does not stop
// it, so a caller goes on with -1.
int FieldOf(const TelemetryProfile& profile, std::string_view name) {
    for (int field = 0; field < profile.FieldCount; ++field) {
        if (profile.FieldNames[static_cast<std::size_t>(field)] == name) return field;
    }
    ADD_FAILURE() << "no field " << name;
    return -1;
}

struct LineCase {
    const char* What;
    std::string Text;
    // The limits of "Battery Volt" read, or none; and the problems named.
    std::optional<FieldLimits> Battery;
    std::vector<std::string> Problems;
};

std::vector<LineCase> LineCases() {
    const FieldLimits full{6500, 7000, 8400, 8600};
    return {
        {"a full line", "[EPS]\nBattery Volt = 6500, 7000, 8400, 8600\n", full, {}},
        {"blanks, tabs and CR LF",
         "\t[ EPS ]  \r\n  Battery Volt\t=6500 ,7000,  8400 ,8600  \r\n",
         full,
         {}},
        {"any case of the section's name",
         "[eps]\nBattery Volt = 6500, 7000, 8400, 8600\n",
         full,
         {}},
        {"bounds left out",
         "[EPS]\nBattery Volt = , 7000, , 8600\n",
         FieldLimits{std::nullopt, 7000, std::nullopt, 8600},
         {}},
        {"a plus sign and exponents",
         "[EPS]\nBattery Volt = +6.5e3, 7e3, 8.4E3, 8600.0\n",
         full,
         {}},
        {"comments and other tables",
         "# limits\n; more\n[HighFreq]\nBattery Volt = x\n[EPS]\n# Battery Volt = 1,2,3,4\n"
         "Battery Volt = 6500, 7000, 8400, 8600\n[ADCS]\nnothing here\n",
         full,
         {}},
        {"the last line of a field wins",
         "[EPS]\nBattery Volt = 1, 2, 3, 4\nBattery Volt = 6500, 7000, 8400, 8600\n",
         full,
         {}},
        {"an unknown field",
         "[EPS]\nBattery Volts = 1, 2, 3, 4\n",
         std::nullopt,
         {"line 2: unknown field \"Battery Volts\""}},
        {"a field's name in another case",
         "[EPS]\nbattery volt = 1, 2, 3, 4\n",
         std::nullopt,
         {"line 2: unknown field \"battery volt\""}},
        {"not a number",
         "[EPS]\nBattery Volt = 6500, 7000, 84OO, 8600\n",
         std::nullopt,
         {"line 2: \"84OO\" is not a number"}},
        {"a decimal comma",
         "[EPS]\nBattery Volt = , , 8400,5, 8600\n",
         std::nullopt,
         {"line 2: four bounds expected: red low, yellow low, yellow high, red high"}},
        {"three bounds",
         "[EPS]\nBattery Volt = 7000, 8400, 8600\n",
         std::nullopt,
         {"line 2: four bounds expected: red low, yellow low, yellow high, red high"}},
        {"not finite",
         "[EPS]\nBattery Volt = , , inf, \n",
         std::nullopt,
         {"line 2: \"inf\" is not a number"}},
        {"a red bound inside its yellow one",
         "[EPS]\nBattery Volt = 7500, 7000, 8400, 8600\n",
         std::nullopt,
         {"line 2: bounds in the wrong order: red low, yellow low, yellow high, red high must "
          "rise"}},
        {"low above high",
         "[EPS]\nBattery Volt = , 9000, , 8600\n",
         std::nullopt,
         {"line 2: bounds in the wrong order: red low, yellow low, yellow high, red high must "
          "rise"}},
        {"no \"=\"",
         "[EPS]\nBattery Volt 1, 2, 3, 4\n",
         std::nullopt,
         {"line 2: no \"=\" after the field's name"}},
        {"a bad line leaves the others",
         "[EPS]\r\nSun Current = x, , , \r\nBattery Volt = 6500, 7000, 8400, 8600\r\n[EPS\n",
         full,
         {"line 2: \"x\" is not a number", "line 4: a section name without its \"]\""}},
    };
}

TEST(LimitsFileTest, ReadsTheLinesOfItsTableAndNamesTheBadOnes) {
    const TelemetryProfile& eps = EpsProfile();
    const int battery = FieldOf(eps, "Battery Volt");
    for (const LineCase& c : LineCases()) {
        SCOPED_TRACE(c.What);
        const LimitsReading reading = ParseLimitsText(c.Text, eps);
        const FieldLimits* read = reading.Fields.Of(battery);
        // ASSERT leaves the whole test at the first case that fails here, because the lines below
        // read c.Battery, which is sure to hold a value only if both sides agree.
        ASSERT_EQ(read != nullptr, c.Battery.has_value());
        if (read != nullptr) {
            EXPECT_EQ(read->RedLow, c.Battery->RedLow);
            EXPECT_EQ(read->YellowLow, c.Battery->YellowLow);
            EXPECT_EQ(read->YellowHigh, c.Battery->YellowHigh);
            EXPECT_EQ(read->RedHigh, c.Battery->RedHigh);
        }
        std::vector<std::string> problems;
        for (const LimitsProblem& problem : reading.Problems) {
            problems.push_back(DescribeProblem(problem));
        }
        // Compares the number and order of the problems as well as their texts, so a case with an
        // empty list also proves that nothing was reported.
        EXPECT_EQ(problems, c.Problems);
    }
}

// A field name the profile holds twice gets the limits in both places.
TEST(LimitsFileTest, ANameTheTableHoldsTwiceLimitsBothFields) {
    const TelemetryProfile& highFreq = HighFreqProfile();
    std::vector<int> fields;
    for (int field = 0; field < highFreq.FieldCount; ++field) {
        if (highFreq.FieldNames[static_cast<std::size_t>(field)] == "ADC sens_mag_3") {
            fields.push_back(field);
        }
    }
    ASSERT_EQ(fields.size(), 2u);
    const LimitsReading reading =
        ParseLimitsText("[HIGHFREQ]\nADC sens_mag_3 = , , 30000, \n", highFreq);
    EXPECT_TRUE(reading.Problems.empty());
    for (const int field : fields) {
        ASSERT_NE(reading.Fields.Of(field), nullptr);
        EXPECT_EQ(reading.Fields.Of(field)->YellowHigh, 30000);
    }
}

TEST(LimitsFileTest, AMissingFileIsNoLimitsAndAStrangeOneIsRefused) {
    ScopedTempFolder folder;
    // Nothing has been written to the folder yet, so the reading is neither found nor refused.
    const LimitsReading missing = ReadLimitsFile(folder.File("limits.ini"), EpsProfile());
    EXPECT_FALSE(missing.Found);
    EXPECT_TRUE(missing.Refusal.empty());
    EXPECT_TRUE(missing.Fields.Empty());

    const std::string fifo = folder.File("fifo.ini");
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test; the
    // reader has to refuse it by its type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadLimitsFile(fifo, EpsProfile()).Refusal, "not a regular file");
    EXPECT_EQ(ReadLimitsFile(folder.Path().string(), EpsProfile()).Refusal, "not a regular file");
    // One byte more than 1 MiB: 1048576 + 1 characters. The text is a single "#" comment line, so
    // only its size can be the reason for the refusal.
    WriteFileBytes(folder.File("large.ini"), std::string((1 << 20) + 1, '#'));
    EXPECT_EQ(ReadLimitsFile(folder.File("large.ini"), EpsProfile()).Refusal, "larger than 1 MiB");

    WriteFileBytes(folder.File("limits.ini"), "[EPS]\nSun Current = , , 1200, 1500\n");
    const LimitsReading read = ReadLimitsFile(folder.File("limits.ini"), EpsProfile());
    EXPECT_TRUE(read.Found);
    EXPECT_TRUE(read.Refusal.empty());
    EXPECT_FALSE(read.Fields.Empty());
}

// A value on a bound is inside it; the outermost bound crossed is named.
TEST(LimitsTest, AValueOnABoundIsInside) {
    const FieldLimits limits{6500, 7000, 8400, 8600};
    Limits fields(1);
    fields.Set(0, limits);
    struct ValueCase {
        double Value;
        LimitLevel Level;
        const char* Description;
    };
    // 6500 is not below red low 6500 but is below yellow low 7000, so it is a Caution; 8600 is one
    // likewise on the high side. A NaN is neither below nor above a bound, because those
    // comparisons are false, and counts as Inside.
    const ValueCase cases[] = {
        {6400, LimitLevel::Alarm, "below red low 6500"},
        {6500, LimitLevel::Caution, "below yellow low 7000"},
        {6999.5, LimitLevel::Caution, "below yellow low 7000"},
        {7000, LimitLevel::Inside, ""},
        {8400, LimitLevel::Inside, ""},
        {8400.25, LimitLevel::Caution, "above yellow high 8400"},
        {8600, LimitLevel::Caution, "above yellow high 8400"},
        {8601, LimitLevel::Alarm, "above red high 8600"},
        {kInf, LimitLevel::Alarm, "above red high 8600"},
        {-kInf, LimitLevel::Alarm, "below red low 6500"},
        {std::nan(""), LimitLevel::Inside, ""},
    };
    // The same values in a record of five limited fields, at each place in it, the others
    // inside: the first places are checked two at a time, the last one alone.
    Limits five(5);
    for (int field = 0; field < 5; ++field) five.Set(field, limits);
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.Value);
        // Three ways to judge the same value have to agree: CrossingOf on the bare bounds, LevelOf
        // on a field of the table, and AnyOutside on a record, which tells only whether some value
        // is out.
        EXPECT_EQ(CrossingOf(limits, c.Value).Level, c.Level);
        EXPECT_EQ(fields.LevelOf(0, c.Value), c.Level);
        EXPECT_EQ(fields.AnyOutside({&c.Value, 1}), c.Level != LimitLevel::Inside);
        EXPECT_EQ(DescribeCrossing(CrossingOf(limits, c.Value), "."), c.Description);
        for (std::size_t place = 0; place < 5; ++place) {
            // 7500 lies between yellow low 7000 and yellow high 8400, so the one replaced value
            // alone decides the result.
            double record[5] = {7500, 7500, 7500, 7500, 7500};
            record[place] = c.Value;
            EXPECT_EQ(five.AnyOutside(record), c.Level != LimitLevel::Inside) << "at " << place;
        }
    }
    // The second argument is the decimal mark put into the bound's number: 12.5 becomes "12,5".
    EXPECT_EQ(
        DescribeCrossing(CrossingOf({std::nullopt, std::nullopt, 12.5, std::nullopt}, 13), ","),
        "above yellow high 12,5");
    // Red bounds alone: inside up to them.
    Limits redOnly(1);
    // Without yellow bounds there is no Caution step: 10 is Inside and 10.5 goes straight to
    // Alarm.
    redOnly.Set(0, {0, std::nullopt, std::nullopt, 10});
    EXPECT_EQ(redOnly.LevelOf(0, 10), LimitLevel::Inside);
    EXPECT_EQ(redOnly.LevelOf(0, 10.5), LimitLevel::Alarm);
    EXPECT_EQ(redOnly.LevelOf(0, kInf), LimitLevel::Alarm);
    const double onAndPastRed[] = {10, 10.5};
    EXPECT_TRUE(redOnly.AnyOutside({onAndPastRed + 1, 1}));
    EXPECT_FALSE(redOnly.AnyOutside(onAndPastRed)) << "values past the fields are not looked at";
    // An infinite value beyond a yellow bound with no red one beyond it.
    Limits yellowOnly(1);
    // Infinity passes yellow high 10, and no red high is set that could make it an Alarm.
    yellowOnly.Set(0, {std::nullopt, std::nullopt, 10, std::nullopt});
    EXPECT_EQ(yellowOnly.LevelOf(0, kInf), LimitLevel::Caution);
}

// Records of an EPS store, the "Battery Volt" and "Sun Current" fields' values given.
struct Fixture {
    RecordStore Store{EpsProfile()};
    int Battery = FieldOf(EpsProfile(), "Battery Volt");
    int Sun = FieldOf(EpsProfile(), "Sun Current");
    // Sized for the whole profile, because Battery and Sun are indexes into its fields.
    Limits Fields{EpsProfile().FieldCount};

    // Writes battery[i] and sun[i] to record i + 1. The loop runs over battery's size, so sun
    // needs at least as many values. The index is the last digit of the seconds, so ten records
    // are the most that give a well-formed time: record 1 gets 10:00:00 and record 9 gets
    // 10:00:08.
    Fixture(const std::vector<double>& battery, const std::vector<double>& sun) {
        Fields.Set(Battery, {6500, 7000, 8400, 8600});
        Fields.Set(Sun, {std::nullopt, std::nullopt, 1200, 1500});
        for (std::size_t i = 0; i < battery.size(); ++i) {
            const int record = static_cast<int>(i) + 1;
            Store.MutableValues(record)[static_cast<std::size_t>(Battery)] = battery[i];
            Store.MutableValues(record)[static_cast<std::size_t>(Sun)] = sun[i];
            Store.SetTimestamp(record, "2017-08-30 10:00:0" + std::to_string(i) + " UTC");
        }
        Store.SetRecordCount(static_cast<int>(battery.size()));
    }
};

TEST(ExcursionsTest, RunsOutOfRangeWithTheirWorstValueRedFirst) {
    //                  1     2     3     4     5     6     7     8     9
    const Fixture f({7500, 8450, 8700, 8500, 7500, 6900, 6900, 7000, 6400},
                    {1000, 1000, 1300, 1000, 1000, 1200, 1600, 1000, 1000});
    const std::vector<Excursion> found = FindExcursions(f.Fields, f.Store, 9);
    ASSERT_EQ(found.size(), 5u);
    // Red first, by their first record: Battery 2-4 (worst 8700 at 3), Sun 7, Battery 9.
    EXPECT_EQ(found[0].Field, f.Battery);
    EXPECT_EQ(found[0].Level, LimitLevel::Alarm);
    EXPECT_EQ(found[0].FirstRecord, 2);
    // Records 2 (8450) and 4 (8500) are only yellow, while 8700 at 3 is red: one unbroken run
    // outside the limits is one excursion and takes its highest level.
    EXPECT_EQ(found[0].LastRecord, 4);
    EXPECT_EQ(found[0].Records(), 3);
    EXPECT_EQ(found[0].WorstValue, 8700);
    EXPECT_EQ(found[0].WorstRecord, 3);
    EXPECT_EQ(found[0].FirstTime.View(), "2017-08-30 10:00:01 UTC");
    EXPECT_EQ(found[0].LastTime.View(), "2017-08-30 10:00:03 UTC");
    EXPECT_EQ(found[1].Field, f.Sun);
    // Sun is exactly 1200 at record 6 and so still inside; the run starts at 7, where 1600 is
    // above red high 1500.
    EXPECT_EQ(found[1].FirstRecord, 7);
    EXPECT_EQ(found[1].Level, LimitLevel::Alarm);
    EXPECT_EQ(found[2].Field, f.Battery);
    EXPECT_EQ(found[2].FirstRecord, 9);
    EXPECT_EQ(found[2].WorstValue, 6400);
    // Then yellow: Sun 3 (1300 is above 1200), Battery 6-7 (the value on 7000 at 8 is inside).
    EXPECT_EQ(found[3].Field, f.Sun);
    EXPECT_EQ(found[3].Level, LimitLevel::Caution);
    EXPECT_EQ(found[3].FirstRecord, 3);
    EXPECT_EQ(found[3].Records(), 1);
    EXPECT_EQ(found[4].Field, f.Battery);
    EXPECT_EQ(found[4].FirstRecord, 6);
    EXPECT_EQ(found[4].LastRecord, 7);
    EXPECT_EQ(found[4].Level, LimitLevel::Caution);

    // Records past the count are not looked at; no limits, no excursions.
    EXPECT_EQ(FindExcursions(f.Fields, f.Store, 1).size(), 0u);
    EXPECT_TRUE(FindExcursions(Limits(EpsProfile().FieldCount), f.Store, 9).empty());
}

TEST(ExcursionsTest, MarksCountAndSteps) {
    //                  1     2     3     4     5     6     7     8     9
    const Fixture f({7500, 8450, 8700, 8500, 7500, 6900, 6900, 7000, 6400},
                    {1000, 1000, 1300, 1000, 1000, 1200, 1000, 1000, 1000});
    const std::vector<Excursion> found = FindExcursions(f.Fields, f.Store, 9);
    const std::vector<LimitLevel> worst = WorstLevels(found, EpsProfile().FieldCount);
    // Battery also has a yellow run at 6-7, but the field keeps its worst level.
    EXPECT_EQ(worst[static_cast<std::size_t>(f.Battery)], LimitLevel::Alarm);
    EXPECT_EQ(worst[static_cast<std::size_t>(f.Sun)], LimitLevel::Caution);
    EXPECT_EQ(std::ranges::count(worst, LimitLevel::Inside), EpsProfile().FieldCount - 2);
    // Counts fields, not excursions: Battery has three runs and is counted once.
    EXPECT_EQ(OutOfLimitsNote(found, EpsProfile().FieldCount), "2 fields out of limits (1 red)");
    EXPECT_EQ(OutOfLimitsNote(FindExcursions(f.Fields, f.Store, 3), EpsProfile().FieldCount),
              "2 fields out of limits (1 red)");
    // Up to record 2 there is only Battery's 8450, which is yellow, so the note takes the singular
    // and has no red part.
    EXPECT_EQ(OutOfLimitsNote(FindExcursions(f.Fields, f.Store, 2), EpsProfile().FieldCount),
              "1 field out of limits");
    EXPECT_EQ(OutOfLimitsNote({}, EpsProfile().FieldCount), "no field out of limits");

    // The record at From is not examined itself. Expected is 0 when nothing is found, which cannot
    // be mistaken for a record because they count from 1.
    struct StepCase {
        int Field;
        int From;
        bool Forward;
        int Expected;
    };
    // The search stops at the next record outside, not at the next run: from 2 it gives 3, within
    // the same run. From 4 it skips 5 (7500) and gives 6. Starting at 0 or 10, one step past
    // either end of the nine records, covers the whole store.
    const StepCase steps[] = {
        {f.Battery, 0, true, 2},  {f.Battery, 2, true, 3},   {f.Battery, 4, true, 6},
        {f.Battery, 7, true, 9},  {f.Battery, 9, true, 0},   {f.Battery, 6, false, 4},
        {f.Battery, 2, false, 0}, {f.Battery, 10, false, 9}, {f.Sun, 3, true, 0},
        {f.Sun, 9, false, 3},     {0, 0, true, 0},  // a field without limits
    };
    for (const StepCase& c : steps) {
        SCOPED_TRACE(::testing::Message() << "field " << c.Field << " from " << c.From
                                          << (c.Forward ? " forward" : " back"));
        EXPECT_EQ(NextRecordOutside(f.Fields, f.Store, 9, c.Field, c.From, c.Forward), c.Expected);
    }
    // Battery is out at record 9, but with a count of 8 the search ends before it.
    EXPECT_EQ(NextRecordOutside(f.Fields, f.Store, 8, f.Battery, 7, true), 0)
        << "records past the count are not looked at";
}

}  // namespace
}  // namespace kelvra
