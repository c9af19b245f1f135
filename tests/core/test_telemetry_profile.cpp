/*
 * Checks the three telemetry profiles, HighFreq, ADCS and EPS, against values written out by hand.
 * One parameterized suite takes a ProfileFacts per profile and compares its members, then tests
 * rules that tie members to each other, such as tabs against the field count. A second suite
 * spot-checks field names by index. The helpers at the top turn the per-field answers of a profile
 * into plain lists, so that one comparison finds both missing and extra entries. The remaining
 * tests cover units, the row filter, lookup by short name and the identity of the profile objects.
 */
#include "kelvra/telemetry_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kelvra {
namespace {

// Asks the profile about each index in turn, so the result is in ascending order. The expected
// lists must be ascending too, because vectors compare element by element.
std::vector<int> WholeNumberFieldsOf(const TelemetryProfile& profile) {
    std::vector<int> fields;
    for (int field = 0; field < profile.FieldCount; ++field) {
        if (profile.IsIntegerColumn(field)) fields.push_back(field);
    }
    return fields;
}

// Leaves out fields with an empty unit. Comparing the whole result therefore also proves that the
// fields not listed have no unit.
std::vector<std::pair<int, std::string>> UnitsOf(const TelemetryProfile& profile) {
    std::vector<std::pair<int, std::string>> units;
    for (int field = 0; field < profile.FieldCount; ++field) {
        if (!profile.UnitOf(field).empty()) units.emplace_back(field, profile.UnitOf(field));
    }
    return units;
}

// Both ends are included: Range(5, 6) gives {5, 6}. A last below first gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> fields;
    for (int field = first; field <= last; ++field) fields.push_back(field);
    return fields;
}

// Takes a by value, so it can append to its own copy. Nothing is sorted or made unique: pass the
// lower range first. Join(Range(0, 14), Range(34, 36)) gives 15 + 3 = 18 fields.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The instances below fill this by position. Five int members stand in a row, so two swapped
// numbers still compile and show up only as failed tests.
struct ProfileFacts {
    // The accessor itself, not its result: a test body calls it, so no profile is needed while the
    // parameter list is being built.
    const TelemetryProfile& (*Get)();
    std::string TableName;
    std::string StatementPrefix;
    std::string WindowTitle;
    int FieldCount;
    int RecordWidth;
    int Capacity;
    int DateColumn;
    int DefaultField;
    std::string DefaultFieldName;
    // Caption, first field and last field, with both ends included: 0 to 59 is a tab of 60 fields.
    std::vector<std::tuple<std::string, int, int>> Tabs;
    std::vector<int> WholeNumberFields;
    bool HasRowFilter;
};

class ProfileFactsTest : public ::testing::TestWithParam<ProfileFacts> {};

TEST_P(ProfileFactsTest, MembersAreThoseOfTheTable) {
    const ProfileFacts& facts = GetParam();
    const TelemetryProfile& profile = facts.Get();
    EXPECT_EQ(profile.TableName, facts.TableName);
    EXPECT_EQ(profile.StatementPrefix, facts.StatementPrefix);
    EXPECT_EQ(profile.WindowTitle, facts.WindowTitle);
    EXPECT_EQ(profile.FieldCount, facts.FieldCount);
    EXPECT_EQ(profile.RecordWidth, facts.RecordWidth);
    EXPECT_EQ(profile.Capacity, facts.Capacity);
    EXPECT_EQ(profile.DateColumn, facts.DateColumn);
    EXPECT_EQ(profile.DefaultField, facts.DefaultField);
    // Ties the default index to a name. If a field were inserted ahead of it, the number alone
    // would still match, but HighFreq's field 26 would no longer be "ADC sens_sun_6".
    EXPECT_EQ(profile.FieldNames.at(profile.DefaultField), facts.DefaultFieldName);
    EXPECT_EQ(WholeNumberFieldsOf(profile), facts.WholeNumberFields);
    EXPECT_EQ(profile.RowFilter.has_value(), facts.HasRowFilter);

    // Rebuilt as tuples so that a single comparison covers the number of tabs, their order and
    // their bounds.
    std::vector<std::tuple<std::string, int, int>> tabs;
    for (const FieldTab& tab : profile.FieldTabs) {
        tabs.emplace_back(std::string(tab.Caption), tab.FirstField, tab.LastField);
    }
    EXPECT_EQ(tabs, facts.Tabs);
}

// The CSV export reads a record's values from its row text into memory of its own.
TEST_P(ProfileFactsTest, ARecordHoldsNoMoreValuesThanTheExportMakesRoomFor) {
    EXPECT_LE(GetParam().Get().RecordWidth, kMaxRecordWidth);
}

TEST_P(ProfileFactsTest, EveryFieldHasANameAUnitEntryAndAForm) {
    const TelemetryProfile& profile = GetParam().Get();
    ASSERT_EQ(profile.FieldNames.size(), static_cast<std::size_t>(profile.FieldCount));
    EXPECT_EQ(profile.Units.size(), static_cast<std::size_t>(profile.FieldCount));
    EXPECT_EQ(profile.IntegerColumns.size(), static_cast<std::size_t>(profile.FieldCount));
    for (const std::string_view name : profile.FieldNames) EXPECT_FALSE(name.empty());
    // A record may carry more values than there are named fields, but never fewer. HighFreq has
    // 117 values for 116 fields.
    EXPECT_GE(profile.RecordWidth, profile.FieldCount);
    // Nothing past the named fields has a unit or a whole-number form.
    EXPECT_EQ(profile.UnitOf(profile.FieldCount), "");
    // An index below the range has to get the same empty answer as one above it, not a read before
    // the first entry.
    EXPECT_EQ(profile.UnitOf(-1), "");
    EXPECT_FALSE(profile.IsIntegerColumn(profile.FieldCount));
    EXPECT_FALSE(profile.IsIntegerColumn(-1));
}

TEST_P(ProfileFactsTest, StatementPrefixHasGraveAccentsAndEndsWithValues) {
    const TelemetryProfile& profile = GetParam().Get();
    // Built from TableName, so the two members can't drift apart. A hex escape takes in every hex
    // digit that follows it, so the literal stops right after \x60; with a name such as ADCS
    // written straight behind it, the A would become part of the escape.
    const std::string expected =
        "INSERT INTO \x60" + std::string(profile.TableName) + "\x60 VALUES";
    EXPECT_EQ(profile.StatementPrefix, expected);
    EXPECT_TRUE(profile.StatementPrefix.ends_with("VALUES"));
}

TEST_P(ProfileFactsTest, WindowTitleEndsInExactlyThreeBlanks) {
    const std::string_view title = GetParam().Get().WindowTitle;
    // Has to stop the test on failure: with a shorter title, size() - 4 would wrap around to a
    // huge unsigned index.
    ASSERT_GE(title.size(), 4u);
    EXPECT_TRUE(title.ends_with("   "));
    // ends_with alone would also accept four or more blanks. The fourth character from the end
    // makes the count exact.
    EXPECT_NE(title[title.size() - 4], ' ');
}

// Gaps are allowed but overlaps aren't: ADCS and EPS start at field 3 and leave 0 to 2 out of
// their tabs. For HighFreq, nextFree goes from 0 to 60 after the first tab and to 116 after the
// second, which equals FieldCount. A profile with fields but no tabs fails at the end, since
// nextFree stays 0.
TEST_P(ProfileFactsTest, TabsHoldFieldsInOrderWithoutOverlap) {
    const TelemetryProfile& profile = GetParam().Get();
    int nextFree = 0;
    for (const FieldTab& tab : profile.FieldTabs) {
        EXPECT_GE(tab.FirstField, nextFree);
        EXPECT_LE(tab.FirstField, tab.LastField);
        EXPECT_LT(tab.LastField, profile.FieldCount);
        nextFree = tab.LastField + 1;
    }
    EXPECT_EQ(nextFree, profile.FieldCount) << "the last tab ends with the last field";
}

// TableName also becomes the suffix of the test name. GoogleTest accepts only letters, digits and
// underscores there and wants each suffix to be unique, so a new profile's table name has to meet
// both rules.
INSTANTIATE_TEST_SUITE_P(
    AllProfiles, ProfileFactsTest,
    ::testing::Values(ProfileFacts{&HighFreqProfile,
                                   "HighFreq",
                                   "INSERT INTO `HighFreq` VALUES",
                                   "Kelvra HighFreq Telemetry Parser (Halvek)   ",
                                   116,
                                   117,
                                   100000,
                                   1,
                                   26,
                                   "ADC sens_sun_6",
                                   {{"HighFreq #1", 0, 59}, {"HighFreq #2", 60, 115}},
                                   Join(Range(0, 14), Range(34, 36)),
                                   false},
                      ProfileFacts{&AdcsProfile,
                                   "ADCS",
                                   "INSERT INTO `ADCS` VALUES",
                                   "Kelvra Telemetry Parser (Halvek)   ",
                                   57,
                                   57,
                                   1000,
                                   2,
                                   12,
                                   "sens_gyr_3",
                                   {{"ADCS", 3, 56}},
                                   Join(Range(5, 6), Range(26, 28)),
                                   true},
                      ProfileFacts{&EpsProfile,
                                   "EPS",
                                   "INSERT INTO `EPS` VALUES",
                                   "Kelvra EPS Telemetry Parser (Halvek)   ",
                                   36,
                                   36,
                                   1000,
                                   2,
                                   12,
                                   "Sun Current",
                                   {{"EPS", 3, 35}},
                                   Join(Range(21, 27), Range(33, 35)),
                                   true}),
    [](const auto& info) { return info.param.TableName; });

struct NamedField {
    const TelemetryProfile& (*Get)();
    int Field;
    std::string Name;
};

class FieldNameTest : public ::testing::TestWithParam<NamedField> {};

// Case, blanks and underscores all count: "ADC errorf_1" and "ADC err_f_2" are neighbours with
// different spellings.
TEST_P(FieldNameTest, NameIsExact) {
    const NamedField& expected = GetParam();
    EXPECT_EQ(expected.Get().FieldNames.at(expected.Field), expected.Name);
}

// First and last fields, the edges of the whole-number ranges, and names easy to mistype.
INSTANTIATE_TEST_SUITE_P(
    SpotChecks, FieldNameTest,
    ::testing::Values(
        NamedField{&HighFreqProfile, 0, "Sys_HighFreq_ID"}, NamedField{&HighFreqProfile, 1, "DATE"},
        NamedField{&HighFreqProfile, 2, "user"},
        NamedField{&HighFreqProfile, 14, "ADC attdet_flag"},
        NamedField{&HighFreqProfile, 15, "ADC sens_mag_1"},
        NamedField{&HighFreqProfile, 29, "ADC bdot_past_3"},
        NamedField{&HighFreqProfile, 33, "ADC gyr_temp"},
        NamedField{&HighFreqProfile, 36, "ADC light_flag"},
        NamedField{&HighFreqProfile, 47, "ADC errorf_1"},
        NamedField{&HighFreqProfile, 48, "ADC err_f_2"},
        NamedField{&HighFreqProfile, 59, "ADC V_man_1"},
        NamedField{&HighFreqProfile, 60, "ADC V_man_2"},
        NamedField{&HighFreqProfile, 77, "panel_temp_Xminus"},
        NamedField{&HighFreqProfile, 92, "EPS_cur_OUT_6"},
        NamedField{&HighFreqProfile, 97, "EPS_cur_OUT_1"},
        NamedField{&HighFreqProfile, 100, "EPS_temp_TEMP4"},
        NamedField{&HighFreqProfile, 110, "burn_K1B1"}, NamedField{&HighFreqProfile, 115, "Word1"},
        NamedField{&AdcsProfile, 0, "Sys_ID"}, NamedField{&AdcsProfile, 1, "RT_Packet_ID"},
        NamedField{&AdcsProfile, 4, "OBC"}, NamedField{&AdcsProfile, 5, "mode"},
        NamedField{&AdcsProfile, 25, "Gyro_Temp"}, NamedField{&AdcsProfile, 44, "Err_filt_der_3"},
        NamedField{&AdcsProfile, 56, "actuation_PWM_3"}, NamedField{&EpsProfile, 8, "Battery Volt"},
        NamedField{&EpsProfile, 19, "Out Curr 1"}, NamedField{&EpsProfile, 20, "Output"},
        NamedField{&EpsProfile, 27, "Boot Counter"}, NamedField{&EpsProfile, 28, "Temp Batt 1"},
        NamedField{&EpsProfile, 35, "PPT mode"}));

// Fields 15 to 17 carry the same names as fields 30 to 32. A name therefore doesn't identify a
// field in this profile; only the index does.
TEST(HighFreqProfileTest, MagnetometerNamesNameTwoFieldsEach) {
    const TelemetryProfile& profile = HighFreqProfile();
    for (int offset = 0; offset < 3; ++offset) {
        EXPECT_EQ(profile.FieldNames.at(15 + offset), profile.FieldNames.at(30 + offset));
    }
    // The loop would still pass if both groups held the same wrong names, so the ends of the
    // second group are pinned here.
    EXPECT_EQ(profile.FieldNames.at(30), "ADC sens_mag_1");
    EXPECT_EQ(profile.FieldNames.at(32), "ADC sens_mag_3");
}

// The last value of a record, index 116, has no field and so no name.
TEST(HighFreqProfileTest, HasNoUnitsAndOneUnnamedValue) {
    const TelemetryProfile& profile = HighFreqProfile();
    EXPECT_TRUE(UnitsOf(profile).empty());
    EXPECT_EQ(profile.RecordWidth, profile.FieldCount + 1);
}

TEST(AdcsProfileTest, OnlyGyroTempHasAUnit) {
    const std::vector<std::pair<int, std::string>> expected{{25, "C"}};
    EXPECT_EQ(UnitsOf(AdcsProfile()), expected);
}

// Three runs with gaps between them: 5 to 8, 9 to 19 and 28 to 32, or 4 + 11 + 5 = 20 units. They
// are added in ascending order, as UnitsOf lists them.
TEST(EpsProfileTest, UnitsAreMillivoltsMilliampsAndCelsius) {
    std::vector<std::pair<int, std::string>> expected;
    for (int field = 5; field <= 8; ++field) expected.emplace_back(field, "mV");
    for (int field = 9; field <= 19; ++field) expected.emplace_back(field, "mA");
    for (int field = 28; field <= 32; ++field) expected.emplace_back(field, "C");
    EXPECT_EQ(UnitsOf(EpsProfile()), expected);
}

TEST(RowFilterTest, AdcsAndEpsKeepRowsWhoseObcIsAtMostTwo) {
    for (const TelemetryProfile* profile : {&AdcsProfile(), &EpsProfile()}) {
        // The loop body dereferences the optional next, which is undefined when it is empty, so a
        // failure has to end the test here.
        ASSERT_TRUE(profile->RowFilter.has_value()) << profile->TableName;
        const RowFilterRule& rule = *profile->RowFilter;
        EXPECT_EQ(rule.ValueIndex, 4);
        EXPECT_EQ(profile->FieldNames.at(rule.ValueIndex), "OBC");
        EXPECT_TRUE(rule.Accepts(0));
        EXPECT_TRUE(rule.Accepts(2));
        EXPECT_TRUE(rule.Accepts(-7));
        // Just above the limit. Cutting it to an int, or narrowing it to a float, would turn it
        // into 2 and let the row through.
        EXPECT_FALSE(rule.Accepts(2.0000001));
        EXPECT_FALSE(rule.Accepts(3));
    }
}

// Compares addresses, so the lookup must return the very object the accessor gives, not an equal
// copy.
TEST(FindProfileTest, FindsEachProfileByItsLowerCaseShortName) {
    EXPECT_EQ(FindProfile("highfreq"), &HighFreqProfile());
    EXPECT_EQ(FindProfile("adcs"), &AdcsProfile());
    EXPECT_EQ(FindProfile("eps"), &EpsProfile());
}

// The match is exact: other case, a trailing blank and a longer name all miss. A miss is a null
// pointer, which callers have to test for.
TEST(FindProfileTest, AnyOtherTextFindsNothing) {
    for (const char* name : {"", "HighFreq", "ADCS", "EPS", "eps ", "hf", "highfreq2"}) {
        EXPECT_EQ(FindProfile(name), nullptr) << '"' << name << '"';
    }
}

// Repeated calls must give the same address, or the pointer comparisons in the lookup tests would
// mean nothing.
TEST(ProfileLifetimeTest, EachProfileIsOneObjectForTheWholeRun) {
    EXPECT_EQ(&HighFreqProfile(), &HighFreqProfile());
    EXPECT_EQ(&AdcsProfile(), &AdcsProfile());
    EXPECT_NE(static_cast<const void*>(&AdcsProfile()), static_cast<const void*>(&EpsProfile()));
}

}  // namespace
}  // namespace kelvra
