#include "screenshot/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include "kelvra/text_file_writer.h"
#include "platform/native_path.h"

namespace kelvra {

QString WritePictureFile(const QString& path, const QImage& image, const char* format) {
    if (image.isNull()) return QStringLiteral("the window could not be copied");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter encoder(&buffer, format);
    if (!encoder.write(image)) return encoder.errorString();

    // The exports' writer: a file of its own beside the target, renamed over it at the end.
    TextFileWriter writer(PathToNative(path).toStdString());
    writer.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (writer.Commit()) return {};
    return QString::fromLocal8Bit(writer.Error());
}

}  // namespace kelvra
