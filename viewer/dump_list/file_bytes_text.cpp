/*
 * Turns bytes into a QString by testing for pure ASCII first, then trying UTF-8, and falls back to
 * Latin-1 when decoding reports an error.
 */
#include "dump_list/file_bytes_text.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>

namespace kelvra {

QString TextFromFileBytes(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const bool asciiOnly = std::all_of(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (asciiOnly) return QString::fromLatin1(view);

    // Stateless makes a sequence cut off at the end an error too, so a lone 0xC3 is read as
    // Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(view);
}

}  // namespace kelvra
