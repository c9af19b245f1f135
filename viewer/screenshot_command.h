// The screenshot command of the "S" button: saves what the client area shows, without the "S"
// button and the "B" check box, as a BMP named after the input file in the picture folder,
// then makes a PNG copy: through the outside converter when it is on PATH, else itself.
#pragma once

#include <QPointer>
#include <QRgb>
#include <QString>

#include "picture_folder.h"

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

    // The PNG copy's transparent colour: the window's grey.
    static constexpr QRgb kTransparentColour = 0xFFF0F0F0;  // RGB(240, 240, 240)

    // `clientArea` is copied; `barsCheck` and `button` are hidden while it is. `loader` names
    // the input file; `folder` is the picture folder. All must outlive the command.
    ScreenshotCommand(ViewerPlatform& platform, QWidget& clientArea, QWidget& barsCheck,
                      QWidget& button, StatusLine& statusLine, const WindowLoader& loader,
                      const PictureFolder& folder);

    // Without an input file: "no input file" in the status line, nothing saved. Otherwise hides
    // the two controls, lets the window repaint, copies the client area in device pixels
    // (what the screen shows, also where it scales) and writes it as a BMP to
    // PicturePath(ImagePath, InputPath) ("<path> saved"), creating the user's picture folder
    // when that is the folder and it is missing; then shows the controls again.
    // The PNG copy at PngPath: with the converter on PATH, the converter is started without
    // waiting; without it, the command writes a 256-colour palette PNG with the window's grey
    // transparent itself. Either way the status line then reads "<png path> converted and
    // saved". Both files are replaced atomically, never written through a symlink.
    // A picture that can't be written: "<path> could not be written: <reason>" and the earlier
    // file stays. A converter on PATH that can't be started: the message box, once; the BMP
    // and "<path> saved" stay.
    void Run();

  private:
    ViewerPlatform& platform_;
    QWidget& clientArea_;
    QWidget& barsCheck_;
    QWidget& button_;
    StatusLine& statusLine_;
    const WindowLoader& loader_;
    PictureFolder folder_;
};

}  // namespace kelvra
