/*
 * Turns the outcome of a converter run into the short text that the status line shows.
 * ConverterFailure settles success first, then joins the cause from Reason with the first readable
 * line of the output, which FirstOutputLine finds by passing one raw line after another through
 * Printable.
 */
#include "screenshot/converter_report.h"

namespace kelvra {
namespace {

// Bytes that are not valid UTF-8 decode to the replacement character and are dropped with the
// control characters. A line of nothing else comes back empty, which FirstOutputLine takes as a
// sign to go on.
QString Printable(const QByteArray& line) {
    QString kept;
    for (const QChar c : QString::fromUtf8(line)) {
        if (c.isSpace()) {
            kept += u' ';  // a tab parts words as a blank does
        } else if (c.isPrint() && c != QChar::ReplacementCharacter) {
            kept += c;
        }
    }
    return kept.simplified();
}

QString Reason(const ProgramRun::Outcome& outcome, std::chrono::milliseconds limit) {
    switch (outcome.Ending) {
        case ProgramRun::Outcome::End::Exited:
            // Status 0 gets here only when no new PNG was found, since ConverterFailure returns
            // earlier on full success.
            return outcome.ExitStatus == 0
                       ? QStringLiteral("it made no new PNG")
                       : QStringLiteral("exit status %1").arg(outcome.ExitStatus);
        case ProgramRun::Outcome::End::Crashed:
            return QStringLiteral("it crashed");
        case ProgramRun::Outcome::End::NoAnswer:
            // The division is in floating point to keep fractions: 1500 ms gives "1.5", 10000 ms
            // gives "10".
            return QStringLiteral("no answer in %1 s")
                .arg(QString::number(static_cast<double>(limit.count()) / 1000.0));
    }
    return QString();
}

}  // namespace

QString ConverterFailure(const ProgramRun::Outcome& outcome, bool madeNewPng,
                         std::chrono::milliseconds limit) {
    // The status alone is not enough: it stays 0 after a crash or a timeout too.
    const bool succeeded =
        outcome.Ending == ProgramRun::Outcome::End::Exited && outcome.ExitStatus == 0;
    if (succeeded && madeNewPng) return QString();
    const QString line = FirstOutputLine(outcome.Output);
    const QString reason = Reason(outcome, limit);
    return line.isEmpty() ? reason : reason + QStringLiteral(" (") + line + u')';
}

QString FirstOutputLine(const QByteArray& output) {
    qsizetype start = 0;
    while (start < output.size()) {
        qsizetype end = start;
        while (end < output.size() && output[end] != '\n' && output[end] != '\r') ++end;
        // "\r\n" ends a line twice; the empty piece between the two is skipped like a blank line.
        const QString line = Printable(output.sliced(start, end - start));
        if (!line.isEmpty()) {
            if (line.size() <= kOutputLineLength) return line;
            // The ellipsis counts towards the limit: 81 characters become 79 and the ellipsis, 80
            // in all.
            return line.left(kOutputLineLength - 1) + QChar(0x2026);
        }
        start = end + 1;
    }
    return QString();
}

}  // namespace kelvra
