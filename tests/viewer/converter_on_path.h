// A stand-in converter for as long as it lives: a shell script named nconvert in a folder of its
// own, put first on PATH, so that the viewer starts it as a real process.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelvra::test {

class ConverterOnPath {
  public:
    // Writes down its arguments, then makes the PNG by copying the BMP (its last argument).
    static constexpr char kArgumentsAndCopy[] =
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
        "for a; do last=$a; done\n"
        "cp \"$last\" \"${last%.bmp}.png\"\n";

    // `body`: the script after its "#!/bin/sh" line; "$0" names the script itself.
    explicit ConverterOnPath(const QByteArray& body = kArgumentsAndCopy);
    ~ConverterOnPath();
    ConverterOnPath(const ConverterOnPath&) = delete;
    ConverterOnPath& operator=(const ConverterOnPath&) = delete;

    // The path of the file `name` beside the script (the script's "$0.args" is "nconvert.args").
    QString File(const QString& name) const { return folder_.filePath(name); }
    // The arguments it was started with, once kArgumentsAndCopy has written them.
    QStringList Arguments() const;

  private:
    QTemporaryDir folder_;
    QByteArray oldPath_;
};

}  // namespace kelvra::test
