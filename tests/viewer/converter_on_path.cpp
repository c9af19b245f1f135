#include "converter_on_path.h"

#include <QFile>

namespace kelvra::test {

ConverterOnPath::ConverterOnPath(const QByteArray& body) : oldPath_(qgetenv("PATH")) {
    QFile file(folder_.filePath(QStringLiteral("nconvert")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(folder_.path()) + ':' + oldPath_);
}

ConverterOnPath::~ConverterOnPath() {
    qputenv("PATH", oldPath_);
}

QStringList ConverterOnPath::Arguments() const {
    QFile file(File(QStringLiteral("nconvert.args")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n');
    // Each argument was written with a newline after it, so the split leaves one empty string at
    // the end.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace kelvra::test
