#include "load/load_status.h"

#include <QStringList>

#include "kelvra/load_notes.h"

namespace kelvra {
namespace {

constexpr char kNotRegularFile[] = "not a regular file";

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString MalformedNote(const LoadSummary& summary) {
    if (summary.RowsMalformed <= 0) return {};
    if (summary.RowsMalformed == 1) {
        return QStringLiteral("row %1 is malformed and was not loaded")
            .arg(summary.FirstMalformedRow);
    }
    return QStringLiteral("%1 malformed rows were not loaded, the first is row %2")
        .arg(summary.RowsMalformed)
        .arg(summary.FirstMalformedRow);
}

QString OtherWidth(const LoadSummary& summary, const TelemetryProfile& profile) {
    return QString::fromStdString(OtherWidthNote(summary, profile));
}

QString CapacityNote(const LoadSummary& summary, int capacity) {
    if (summary.RowsDropped <= 0) return {};
    return QStringLiteral("%1 of %2 rows kept; the store holds %3 records")
        .arg(summary.RowsStored)
        .arg(summary.RowsStored + summary.RowsDropped)
        .arg(capacity);
}

// Rows of an all-days load that the profile's row filter refused: every row read that was
// neither stored, nor malformed, nor past the capacity.
std::int64_t FilteredRows(const LoadSummary& summary) {
    return summary.RowsRead - summary.RowsStored - summary.RowsDropped - summary.RowsMalformed;
}

// The notes that say something, joined by "; "; empty when none does.
QString JoinNotes(const QStringList& notes) {
    QStringList present;
    for (const QString& note : notes) {
        if (!note.isEmpty()) present << note;
    }
    return present.join(QStringLiteral("; "));
}

QString WithNotes(const QString& text, const QStringList& notes) {
    const QString joined = JoinNotes(notes);
    return joined.isEmpty() ? text : text + QStringLiteral(": ") + joined;
}

}  // namespace

QString LoadStatusText(const QString& path, const LoadSummary& summary,
                       const TelemetryProfile& profile, const QString& dayFilter,
                       const QString& decimalSeparator, const QString& countNote) {
    const auto damaged = [&] {
        return QString::fromStdString(DamagedText(path.toStdString(), summary.BytesBeforeDamage,
                                                  decimalSeparator.toStdString()));
    };
    if (!summary.FileRead) {
        const QString reason = QString::fromStdString(summary.ReadError);
        if (reason == QLatin1String(kNotRegularFile)) return path + QStringLiteral(": ") + reason;
        // A compressed file whose text outgrew the memory, or could not be read on, after rows
        // of the table: those rows are shown.
        if (summary.RowsRead > 0) {
            return path + QStringLiteral(" could not be read whole: ") + reason +
                   QStringLiteral("; the rows before it were loaded");
        }
        return path + QStringLiteral(" could not be read: ") + reason;
    }
    // What was read may hold parts of two versions of the file, or end early: that comes
    // first, whatever else the load found.
    if (summary.FileChanged) {
        return path + QStringLiteral(" changed while it was read; what was read is shown");
    }
    const QString table = FromView(profile.TableName);
    if (summary.RowsRead == 0 && summary.CompressedDataDamaged) {
        return damaged() + QStringLiteral("; no rows of the %1 table came before it").arg(table);
    }
    if (summary.RowsRead == 0) {
        return path + QStringLiteral(" holds no rows of the %1 table").arg(table);
    }
    const QString malformed = MalformedNote(summary);
    const bool allDays = dayFilter == FromView(kAllDays);
    if (summary.RowsStored == 0 && !allDays) {
        return WithNotes(path + QStringLiteral(" holds no rows of %1").arg(dayFilter), {malformed});
    }
    if (summary.RowsStored == 0) {
        const std::int64_t filtered = FilteredRows(summary);
        const QString filterNote =
            filtered > 0 ? QStringLiteral("%1 left out by their OBC value").arg(filtered)
                         : QString();
        const QString reasons = JoinNotes({filterNote, malformed});
        return path +
               QStringLiteral(": none of its %1 rows of the %2 table can be shown")
                   .arg(summary.RowsRead)
                   .arg(table) +
               (reasons.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reasons));
    }
    // Damage cuts the text short: the statement it ends in needs no note of its own.
    const QString head = summary.CompressedDataDamaged ? damaged()
                         : summary.StatementsCutShort > 0
                             ? QString::fromStdString(CutShortText(path.toStdString()))
                             : path;
    const QStringList notes = {malformed, CapacityNote(summary, profile.Capacity),
                               QString::fromStdString(ColumnsNote(summary, profile)),
                               OtherWidth(summary, profile), countNote};
    if (head == path) return WithNotes(path, notes);
    const QString joined = JoinNotes(notes);
    return joined.isEmpty() ? head : head + QStringLiteral("; ") + joined;
}

}  // namespace kelvra
