/*
 * Converts paths between raw bytes and QString without loss, and derives display text and true
 * file names from them. PathFromNative maps each byte outside well-formed UTF-8 to a lone low
 * surrogate, and PathToNative reverses that. The other functions build on this pair, so both must
 * agree on which units count as escaped.
 */
#include "platform/native_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <string_view>

#include "kelvra/quoted_name.h"

namespace kelvra {
namespace {

// Only bytes from 0x80 up are escaped, since lower ones are valid UTF-8: 0xE4 becomes U+DCE4.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;

bool IsEscapedByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// An escaped byte that is not the low half of a surrogate pair.
bool IsLoneEscapedByte(const QString& path, qsizetype at) {
    // U+1F480 is stored as D83D DC80; its second half lies in the escape range but belongs to the
    // pair.
    const bool paired = at > 0 && QChar::isHighSurrogate(path[at - 1].unicode());
    return IsEscapedByte(path[at].unicode()) && !paired;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when none starts there.
int Utf8SequenceLength(QByteArrayView bytes, qsizetype at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const qsizetype left = bytes.size() - at;
    // Does no bounds check; the callers below test `left` first and rely on short-circuit
    // evaluation.
    auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && IsContinuation(byte(1)) ? 2 : 0;
    // Encoded surrogates must fail here: ED B2 80, the form of U+DC80, becomes three escaped bytes
    // and so survives the round trip.
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !IsContinuation(byte(1)) || !IsContinuation(byte(2))) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
        if (lead == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !IsContinuation(byte(1)) || !IsContinuation(byte(2)) ||
            !IsContinuation(byte(3))) {
            return 0;
        }
        if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
        if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

QString PathFromNative(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int length = Utf8SequenceLength(bytes, at);
        if (length == 0) {
            path +=
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            // Advances by one byte only, so decoding resumes at the next possible start: E2 82 41
            // gives U+DCE2, U+DC82 and "A".
            ++at;
            continue;
        }
        path += QString::fromUtf8(bytes.sliced(at, length));
        at += length;
    }
    return path;
}

QByteArray PathToNative(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    // Ordinary text is converted in whole runs, because encoding unit by unit would split
    // surrogate pairs.
    auto flushRun = [&](qsizetype end) {
        if (end > runStart) bytes += QStringView(path).sliced(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // A high surrogate followed by a low one is a pair, not an escaped byte.
        const bool paired = i > 0 && QChar::isHighSurrogate(path[i - 1].unicode());
        if (!IsEscapedByte(unit) || paired) continue;
        // Writes the text before the escaped byte first, which keeps the order of the path.
        flushRun(i);
        bytes += static_cast<char>(unit - kEscapeBase);
        runStart = i + 1;
    }
    flushRun(path.size());
    return bytes;
}

QString PathForDisplay(const QString& path) {
    const QByteArray bytes = PathToNative(path);
    const std::string_view name(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The test and the quoting work on the raw bytes, so the quoted form can show the real value
    // of a byte that is not UTF-8.
    if (HoldsControlCharacters(name)) return QString::fromStdString(QuotedName(name));
    QString shown = path;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (IsLoneEscapedByte(shown, i)) shown[i] = QChar(kReplacement);
    }
    return shown;
}

QString PathFromFileUrl(const QUrl& url) {
    if (!url.isLocalFile()) return QString();
    // The fully encoded form is plain ASCII, so Latin-1 loses nothing, and %E4 decodes to the
    // single byte E4.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    return PathFromNative(QByteArray::fromPercentEncoding(encoded));
}

QString ResolveDialogPath(const QString& path) {
    struct stat status {};
    const QByteArray native = PathToNative(path);
    // An existing path is taken as it is, even if its name really contains U+FFFD; without that
    // character there is nothing to search for.
    if (::stat(native.constData(), &status) == 0 || !path.contains(QChar(kReplacement))) {
        return path;
    }
    const qsizetype slash = native.lastIndexOf('/');
    if (slash < 0) return path;
    // For an entry directly under the root, left(0) would give an empty folder name.
    const QByteArray folder = slash == 0 ? QByteArray("/") : native.left(slash);
    const QString name = path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);

    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.constData()), ::closedir);
    if (!entries) return path;
    QByteArray match;
    int matches = 0;
    while (const dirent* entry = ::readdir(entries.get())) {
        const QByteArrayView entryName(entry->d_name);
        // Decodes lossily on purpose, to get the same text the dialog returned.
        if (QString::fromUtf8(entryName) != name) continue;
        // Copied, because the next readdir may overwrite the entry.
        match = entryName.toByteArray();
        ++matches;
    }
    // Names ending in the bytes E4 and F6 can both read as U+FFFD; with two matches the right file
    // is unknown, so the path stays unchanged.
    if (matches != 1) return path;
    return PathFromNative(native.left(slash + 1) + match);
}

}  // namespace kelvra
