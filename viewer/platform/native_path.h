// File paths exactly as the file system holds them. A Linux file name is any bytes but "/" and
// NUL; Qt's own conversions (QFile::decodeName, QUrl::toLocalFile, QCoreApplication::arguments)
// turn bytes that are not UTF-8 into U+FFFD, and the path then names another file or none.
// These keep every such byte as a lone surrogate U+DC80..U+DCFF (one per byte), the way
// Python's "surrogateescape" does, so that a path survives the trip through a QString.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QUrl;

namespace kelvra {

// Decodes the bytes of a path: UTF-8 where they are UTF-8, each other byte as U+DC00 + byte.
// Never fails; PathToNative(PathFromNative(b)) == b for any bytes b.
QString PathFromNative(QByteArrayView bytes);

// The bytes of a path made by PathFromNative (or any QString): lone surrogates U+DC80..U+DCFF
// become their byte again, everything else is UTF-8.
QByteArray PathToNative(const QString& path);

// The path for people to read, on one line. A path without control bytes (below 0x20, and
// 0x7F) reads as it is, each byte that is not UTF-8 shown as U+FFFD. A path that holds any is
// quoted as `ls --quoting-style=shell-escape` quotes it, so that a newline, a tab or an escape
// sequence in a name can neither break the line nor act on the terminal of one who pastes it:
// 'a/b'$'\n''c.sql', with $'\t', $'\033' and octal $'\NNN' for every other control byte or
// byte that is not UTF-8, and '\'' for a single quote.
QString PathForDisplay(const QString& path);

// The local file a file:// URL names, its percent-encoded bytes kept as they are; the empty
// text for any other URL.
QString PathFromFileUrl(const QUrl& url);

// A path that a file dialog handed back: Qt's dialog lists names through QString, so a name
// holding bytes that are not UTF-8 comes back with U+FFFD in their place. When `path` does not
// exist but exactly one entry of its folder reads the same once decoded that way, returns that
// entry's true path; otherwise returns `path` unchanged.
QString ResolveDialogPath(const QString& path);

}  // namespace kelvra
