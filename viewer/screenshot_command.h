// The screenshot command of the "S" button: saves what the client area shows, without the "S"
// button and the "B" check box, as a BMP named after the input file in the picture folder,
// then starts the outside converter for a PNG copy.
#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace kelvra {

class StatusLine;
class ViewerPlatform;
class WindowLoader;

class ScreenshotCommand {
  public:
    // The text of the message box when the converter can't be started, and its title.
    static constexpr char kConverterMissingMessage[] = "nconvert.exe not found";
    static constexpr char kConverterMissingTitle[] = "Error";

    // `clientArea` is copied; `barsCheck` and `button` are hidden while it is. `loader` names
    // the input file; `imagePath` is the picture folder prefix. All must outlive the command.
    ScreenshotCommand(ViewerPlatform& platform, QWidget& clientArea, QWidget& barsCheck,
                      QWidget& button, StatusLine& statusLine, const WindowLoader& loader,
                      const QString& imagePath);

    // Without an input file: "no input file" in the status line, nothing saved. Otherwise hides
    // the two controls, lets the window repaint, copies the client area pixel for pixel and
    // writes it to PicturePath(ImagePath, InputPath) ("<path> saved"), shows the controls again
    // and starts the converter without waiting ("<png path> converted and saved"). A picture
    // that can't be written: "<path> could not be written: <reason>", no converter. A converter
    // that can't be started: the message box, once; the BMP and "<path> saved" stay.
    void Run();

  private:
    // Writes `image` as a BMP; the empty text, or why it could not.
    static QString WriteBmp(const QImage& image, const QString& path);

    ViewerPlatform& platform_;
    QWidget& clientArea_;
    QWidget& barsCheck_;
    QWidget& button_;
    StatusLine& statusLine_;
    const WindowLoader& loader_;
    QString imagePath_;
};

}  // namespace kelvra
