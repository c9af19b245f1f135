// Small SQL dumps for tests, in the form the ground station's dump tool writes: one extended
// insert statement on one line. Record r holds FixtureValue(r, i) at value i and is stamped
// FixtureTimestamp(r).
#pragma once

#include <QByteArray>
#include <QString>

#include "kelvra/telemetry_profile.h"

namespace kelvra::test {

class DumpBuilder {
  public:
    explicit DumpBuilder(const TelemetryProfile& profile) : profile_(profile) {}

    // Appends records next .. next + count - 1 with `valuesPerRow` values each (all of the
    // record's values when 0).
    DumpBuilder& AddRecords(int count, int valuesPerRow = 0);
    // Records added from now on are stamped on `day` (any text, "YYYY-MM-DD" for a real day)
    // at their fixture time of day; an empty `day` goes back to the fixture's own dates.
    DumpBuilder& SetDay(const QString& day);
    // The dump's text; without any record, a dump that holds no statement of the table.
    QByteArray Text() const;
    // Writes Text() to `path`; false when it couldn't.
    bool WriteTo(const QString& path) const;

    // The value that record `record` holds at `index` once loaded: r * 1000 + index + 0.25,
    // except 0 for the quoted date, and r % 3 for the "OBC" value of tables with a row filter
    // (kept at most 2 so that every row is stored).
    static double FixtureValue(const TelemetryProfile& profile, int record, int index);
    // "2017-08-30 13:00:00" plus 7 seconds a record (days run on past midnight).
    static QString FixtureDateTime(int record);
    // The stored timestamp: FixtureDateTime followed by " UTC".
    static QString FixtureTimestamp(int record);
    // Characters 12 to 19 of the timestamp: the time of day.
    static QString FixtureTime(int record);

  private:
    const TelemetryProfile& profile_;
    QByteArray rows_;
    QString day_;
    int next_ = 1;
};

}  // namespace kelvra::test
