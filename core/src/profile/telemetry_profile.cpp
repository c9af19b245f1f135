/*
 * Builds the fixed descriptions of three telemetry tables, HighFreq, ADCS and EPS, and hands them
 * out as shared, constant objects. A short name goes through FindProfile to one of three
 * accessors, whose first call runs the matching Make function; later calls return the same object.
 * The Make functions write per-field properties as short lists of ranges, which two helpers expand
 * into one entry per field. Everything is tied together by zero-based field position in the list
 * of names, so inserting or removing a field shifts the tabs, ranges, date column, row filter and
 * default field that come after it.
 */
#include "kelvra/telemetry_profile.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace kelvra {
namespace {

// Both ends are included: {34, 36} covers the three fields 34, 35 and 36, and a single field is
// written with the same number twice.
struct FieldRange {
    int First;
    int Last;
};

// Inclusive at both ends, as FieldRange is. Unit is only a view, and it is copied as a view into
// the profile, so it must point at text that lives as long as the program, as the string literals
// used here do.
struct UnitRange {
    int First;
    int Last;
    std::string_view Unit;
};

// Starts with every field unmarked and sets those inside a range, so overlapping ranges do no harm
// and an empty list marks nothing. Positions are not checked against fieldCount: each range must
// lie within 0 to fieldCount - 1, or the write lands outside the vector. For 57 fields, {{5, 6},
// {26, 28}} marks five of them: 5, 6, 26, 27 and 28.
std::vector<bool> WholeNumberFields(int fieldCount, std::initializer_list<FieldRange> ranges) {
    std::vector<bool> columns(static_cast<std::size_t>(fieldCount), false);
    for (const FieldRange& range : ranges) {
        for (int field = range.First; field <= range.Last; ++field) {
            columns[static_cast<std::size_t>(field)] = true;
        }
    }
    return columns;
}

// Fields outside the ranges keep an empty view, which stands for no unit. Where ranges overlap,
// the one listed later wins, unlike in WholeNumberFields, where order makes no difference. The
// same bounds apply: a Last equal to fieldCount would already write one past the end.
std::vector<std::string_view> FieldUnits(int fieldCount, std::initializer_list<UnitRange> ranges) {
    std::vector<std::string_view> units(static_cast<std::size_t>(fieldCount));
    for (const UnitRange& range : ranges) {
        for (int field = range.First; field <= range.Last; ++field) {
            units[static_cast<std::size_t>(field)] = range.Unit;
        }
    }
    return units;
}

// The on-board computer number "OBC" of ADCS and EPS rows; rows of other computers (above 2)
// are left out of all-days loads.
constexpr RowFilterRule kObcFilter{4, 2.0};

// The two tabs split the 116 fields without gap or overlap: 0 to 59 is 60 fields, 60 to 115 the
// other 56. The cut falls inside a triple, with "ADC V_man_1" at 59 and "ADC V_man_2" at 60. The
// whole-number ranges take in the leading fields up to "ADC attdet_flag" (14), then "ADC
// state_flag" to "ADC light_flag" (34 to 36). No field is given a unit, and no row filter is set.
TelemetryProfile MakeHighFreqProfile() {
    // Sizes the unit and whole-number vectors as well as FieldCount, so the three can't drift
    // apart. The list of names and the last tab's end (115) are written by hand and have to be
    // changed along with it.
    constexpr int kFieldCount = 116;
    return TelemetryProfile{
        .TableName = "HighFreq",
        .StatementPrefix = "INSERT INTO `HighFreq` VALUES",
        .WindowTitle = "Kelvra HighFreq Telemetry Parser (Halvek)   ",
        .FieldTabs = {{"HighFreq #1", 0, 59}, {"HighFreq #2", 60, 115}},
        .FieldCount = kFieldCount,
        // Fields 30 to 32 repeat the names of 15 to 17: the frame carries the magnetometer
        // twice, and nothing looks a field up by its name.
        .FieldNames =
            {
                "Sys_HighFreq_ID",
                "DATE",
                "user",
                "frame_num",
                "TM_VALID_MASK",
                "TM_UTC",
                "TM_OnBoardTimer",
                "UnitID",
                "MASTER_SLAVE",
                "TM_Mission_Mode",
                "HEARTBEAT_Stat",
                "SW_Flags",
                "OBC_wdt_rx_fail",
                "ADC mode",
                "ADC attdet_flag",
                "ADC sens_mag_1",
                "ADC sens_mag_2",
                "ADC sens_mag_3",
                "ADC sens_gyr_1",
                "ADC sens_gyr_2",
                "ADC sens_gyr_3",
                "ADC sens_sun_1",
                "ADC sens_sun_2",
                "ADC sens_sun_3",
                "ADC sens_sun_4",
                "ADC sens_sun_5",
                "ADC sens_sun_6",
                "ADC bdot_past_1",
                "ADC bdot_past_2",
                "ADC bdot_past_3",
                "ADC sens_mag_1",
                "ADC sens_mag_2",
                "ADC sens_mag_3",
                "ADC gyr_temp",
                "ADC state_flag",
                "ADC mode_count",
                "ADC light_flag",
                "ADC state_q_1",
                "ADC state_q_2",
                "ADC state_q_3",
                "ADC state_q_4",
                "ADC state_om_1",
                "ADC state_om_2",
                "ADC state_om_3",
                "ADC error_1",
                "ADC error_2",
                "ADC error_3",
                "ADC errorf_1",
                "ADC err_f_2",
                "ADC err_f_3",
                "ADC err_fd_1",
                "ADC err_fd_2",
                "ADC err_fd_3",
                "ADC RS_1",
                "ADC RS_2",
                "ADC RS_3",
                "ADC R_man_1",
                "ADC R_man_2",
                "ADC R_man_3",
                "ADC V_man_1",
                "ADC V_man_2",
                "ADC V_man_3",
                "ADC act_PWM_1",
                "ADC act_PWM_2",
                "ADC act_PWM_3",
                "ODS mode",
                "ODS state_flag",
                "ODS position_1",
                "ODS position_2",
                "ODS position_3",
                "ODS velocity_1",
                "ODS velocity_2",
                "ODS velocity_3",
                "bootcount_OBC",
                "temp1",
                "temp2",
                "panel_temp_Xplus",
                "panel_temp_Xminus",
                "panel_temp_Yplus",
                "panel_temp_Yminus",
                "last_temp_a",
                "last_temp_b",
                "bootcount_COM",
                "EPS_vboost_PV1",
                "EPS_vboost_PV2",
                "EPS_vboost_PV3",
                "EPS_V_bat",
                "EPS_curin_1",
                "EPS_curin_2",
                "EPS_curin_3",
                "EPS_cursun",
                "EPS_cursys",
                "EPS_cur_OUT_6",
                "EPS_cur_OUT_5",
                "EPS_cur_OUT_4",
                "EPS_cur_OUT_3",
                "EPS_cur_OUT_2",
                "EPS_cur_OUT_1",
                "EPS_output",
                "EPS_counter_boot",
                "EPS_temp_TEMP4",
                "EPS_temp_TEMP3",
                "EPS_temp_TEMP2",
                "EPS_temp_TEMP1",
                "EPS_bootcause",
                "EPS_battmode",
                "EPS_pptmode",
                "bootcount_HUB",
                "reset",
                "gyrostatus",
                "burn_K1B1",
                "burn_K1B0",
                "sense_status",
                "burn_status",
                "Word0",
                "Word1",
            },
        .Units = FieldUnits(kFieldCount, {}),
        .IntegerColumns = WholeNumberFields(kFieldCount, {{0, 14}, {34, 36}}),
        // One value more than there are names: the frame's last value has no field of its own.
        .RecordWidth = 117,
        .Capacity = 100000,
        .DateColumn = 1,
        .RowFilter = std::nullopt,
        .DefaultField = 26,  // "ADC sens_sun_6"
    };
}

// Here the record is as wide as the list of names, 57 values, unlike HighFreq with its extra one.
// The date is field 2, after two identifiers, and the row filter's field 4 is "OBC" in this list.
// The one unit, "C", belongs to "Gyro_Temp" (25), which lies just before the whole-number fields
// "state_flag" to "light_flag" (26 to 28).
TelemetryProfile MakeAdcsProfile() {
    constexpr int kFieldCount = 57;
    return TelemetryProfile{
        .TableName = "ADCS",
        .StatementPrefix = "INSERT INTO `ADCS` VALUES",
        .WindowTitle = "Kelvra Telemetry Parser (Halvek)   ",
        // Fields 0 to 2 (identifiers and date) lie on no tab.
        .FieldTabs = {{"ADCS", 3, 56}},
        .FieldCount = kFieldCount,
        .FieldNames =
            {
                "Sys_ID",
                "RT_Packet_ID",
                "DATE",
                "user",
                "OBC",
                "mode",
                "attdet_flag",
                "sens_mag_1",
                "sens_mag_2",
                "sens_mag_3",
                "sens_gyr_1",
                "sens_gyr_2",
                "sens_gyr_3",
                "sens_sun_1",
                "sens_sun_2",
                "sens_sun_3",
                "sens_sun_4",
                "sens_sun_5",
                "sens_sun_6",
                "bdot_past_filt_1",
                "bdot_past_filt_2",
                "bdot_past_filt_3",
                "sens_mag_filt_1",
                "sens_mag_filt_2",
                "sens_mag_filt_3",
                "Gyro_Temp",
                "state_flag",
                "mode_count",
                "light_flag",
                "state_q_1",
                "state_q_2",
                "state_q_3",
                "state_q_4",
                "state_om_1",
                "state_om_2",
                "state_om_3",
                "Err_1",
                "Err_2",
                "Err_3",
                "Err_filt_1",
                "Err_filt_2",
                "Err_filt_3",
                "Err_filt_der_1",
                "Err_filt_der_2",
                "Err_filt_der_3",
                "RS_1",
                "RS_2",
                "RS_3",
                "R_maneuver_1",
                "R_maneuver_2",
                "R_maneuver_3",
                "V_maneuver_1",
                "V_maneuver_2",
                "V_maneuver_3",
                "actuation_PWM_1",
                "actuation_PWM_2",
                "actuation_PWM_3",
            },
        .Units = FieldUnits(kFieldCount, {{25, 25, "C"}}),
        .IntegerColumns = WholeNumberFields(kFieldCount, {{5, 6}, {26, 28}}),
        .RecordWidth = 57,
        .Capacity = 1000,
        .DateColumn = 2,
        .RowFilter = kObcFilter,
        .DefaultField = 12,  // "sens_gyr_3"
    };
}

// The first five fields match those of ADCS, which is why both tables can share kObcFilter and use
// date column 2; moving "OBC" in one of them would call for a filter of its own. The units follow
// runs of neighbouring fields: 5 to 8 are the voltages in mV, 9 to 19 the currents in mA, 28 to 32
// the temperatures in C. "Output" (20) falls between the runs and has neither a unit nor a
// whole-number mark.
TelemetryProfile MakeEpsProfile() {
    constexpr int kFieldCount = 36;
    return TelemetryProfile{
        .TableName = "EPS",
        .StatementPrefix = "INSERT INTO `EPS` VALUES",
        .WindowTitle = "Kelvra EPS Telemetry Parser (Halvek)   ",
        // Fields 0 to 2 (identifiers and date) lie on no tab.
        .FieldTabs = {{"EPS", 3, 35}},
        .FieldCount = kFieldCount,
        .FieldNames =
            {
                "Sys_ID",         "RT_Packet_ID",  "DATE",         "user",         "OBC",
                "vboost_PV1",     "vboost_PV2",    "vboost_PV3",   "Battery Volt", "In Curr 1",
                "In Curr 2",      "In Curr 3",     "Sun Current",  "System Curr",  "Out Curr 6",
                "Out Curr 5",     "Out Curr 4",    "Out Curr 3",   "Out Curr 2",   "Out Curr 1",
                "Output",         "WDT_i2c_left",  "WDT_gnd_left", "Cnt_wdt_i2c",  "Cnt_wdt_gnd",
                "WDT_csp_left_1", "Cnt_wdt_csp_1", "Boot Counter", "Temp Batt 1",  "Temp 4",
                "Temp 3",         "Temp 2",        "Temp 1",       "Boot Cause",   "Batt Mode",
                "PPT mode",
            },
        .Units = FieldUnits(kFieldCount, {{5, 8, "mV"}, {9, 19, "mA"}, {28, 32, "C"}}),
        .IntegerColumns = WholeNumberFields(kFieldCount, {{21, 27}, {33, 35}}),
        .RecordWidth = 36,
        .Capacity = 1000,
        .DateColumn = 2,
        .RowFilter = kObcFilter,
        .DefaultField = 12,  // "Sun Current"
    };
}

}  // namespace

// Function-local statics: made on first use, so no profile depends on the order in which
// other translation units are initialised.
const TelemetryProfile& HighFreqProfile() {
    // The language guards this initialisation: threads that arrive during the first call wait
    // until the profile is complete. Should building it throw, the next call tries again.
    static const TelemetryProfile profile = MakeHighFreqProfile();
    return profile;
}

const TelemetryProfile& AdcsProfile() {
    static const TelemetryProfile profile = MakeAdcsProfile();
    return profile;
}

const TelemetryProfile& EpsProfile() {
    static const TelemetryProfile profile = MakeEpsProfile();
    return profile;
}

// The match is exact and case-sensitive: "eps" finds a profile, while the table name "EPS" gives
// null, as does an empty name. Callers must check for null. Only the profile asked for gets built,
// and the pointer refers to a static object, so it is never to be deleted.
const TelemetryProfile* FindProfile(std::string_view shortName) {
    if (shortName == "highfreq") return &HighFreqProfile();
    if (shortName == "adcs") return &AdcsProfile();
    if (shortName == "eps") return &EpsProfile();
    return nullptr;
}

}  // namespace kelvra
