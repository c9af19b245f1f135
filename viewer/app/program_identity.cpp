/*
 * Derives both names from the table name, read as Latin-1 with its length given; only the program
 * name is put in lower case, because the desktop entry name keeps the table's spelling.
 */
#include "app/program_identity.h"

namespace kelvra {
namespace {

QString TableName(const TelemetryProfile& profile) {
    return QString::fromLatin1(profile.TableName.data(),
                               static_cast<qsizetype>(profile.TableName.size()));
}

}  // namespace

QString ProgramName(const TelemetryProfile& profile) {
    return QStringLiteral("kelvra_") + TableName(profile).toLower();
}

QString DesktopEntryName(const TelemetryProfile& profile) {
    return QStringLiteral("org.kelvra.") + TableName(profile) + QStringLiteral("Viewer");
}

}  // namespace kelvra
