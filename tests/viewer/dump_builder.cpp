/*
 * Builds the SQL text of a test dump from fixture records. AddRecords appends row tuples to one
 * growing buffer, and Text puts the table's insert prefix before that buffer and closes the
 * statement. Record numbers run on across calls, and a change of day touches only rows added after
 * it. The static fixture functions work from the record number alone, so a test can compute what
 * it should find after loading.
 */
#include "dump_builder.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

namespace kelvra::test {

DumpBuilder& DumpBuilder::AddRecords(int count, int valuesPerRow) {
    const int width = valuesPerRow > 0 ? valuesPerRow : profile_.RecordWidth;
    for (int n = 0; n < count; ++n, ++next_) {
        rows_ += rows_.isEmpty() ? "(" : ",(";
        for (int index = 0; index < width; ++index) {
            if (index > 0) rows_ += ',';
            // The date check goes by position, so a row cut short before the date column carries
            // no date at all.
            if (index == profile_.DateColumn) {
                const QString dateTime =
                    day_.isEmpty() ? FixtureDateTime(next_) : day_ + FixtureDateTime(next_).mid(10);
                rows_ += '\'' + dateTime.toLatin1() + '\'';
            } else {
                // 17 significant digits bring back the same double when the text is parsed.
                rows_ += QByteArray::number(FixtureValue(profile_, next_, index), 'g', 17);
            }
        }
        rows_ += ')';
    }
    return *this;
}

DumpBuilder& DumpBuilder::SetDay(const QString& day) {
    day_ = day;
    return *this;
}

QByteArray DumpBuilder::Text() const {
    QByteArray text = "-- telemetry dump for tests\n";
    if (rows_.isEmpty()) return text + "CREATE TABLE `nothing` (id int);\n";
    text += QByteArray(profile_.StatementPrefix.data(),
                       static_cast<qsizetype>(profile_.StatementPrefix.size()));
    text += ' ' + rows_ + ";\n";
    return text;
}

bool DumpBuilder::WriteTo(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = Text();
    // A partial write counts as a failure too.
    return file.write(text) == text.size();
}

double DumpBuilder::FixtureValue(const TelemetryProfile& profile, int record, int index) {
    if (index == profile.DateColumn) return 0;
    if (profile.RowFilter && index == profile.RowFilter->ValueIndex) return record % 3;
    return record * 1000.0 + index + 0.25;
}

QString DumpBuilder::FixtureDateTime(int record) {
    // UTC has no clock changes, so records stay 7 seconds apart. Record 5658 is the first past
    // midnight, at 00:00:06.
    const QDateTime start(QDate(2017, 8, 30), QTime(13, 0, 0), QTimeZone::utc());
    return start.addSecs(7LL * record).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DumpBuilder::FixtureTimestamp(int record) {
    return FixtureDateTime(record) + QStringLiteral(" UTC");
}

QString DumpBuilder::FixtureTime(int record) {
    return FixtureDateTime(record).mid(11, 8);
}

}  // namespace kelvra::test
