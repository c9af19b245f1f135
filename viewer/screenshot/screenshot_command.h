// The screenshot command of the "S" button: saves what the client area shows, without the "S"
// button and the "B" check box, as a BMP named after the input file in the picture folder,
// then makes a PNG copy: through the outside converter when it is on PATH, else itself. The
// status line says whether the converter truly made the PNG.
#pragma once

#include <QPointer>
#include <QRgb>
#include <QString>
#include <chrono>
#include <memory>

#include "look/window_style.h"
#include "screenshot/picture_folder.h"

class QWidget;

namespace kelvra {

class ProgramRun;
class StatusLine;
class ViewerPlatform;
class WindowLoader;

class ScreenshotCommand {
  public:
    // The text of the message box when the converter can't be started, and its title.
    static constexpr char kConverterMissingMessage[] = "nconvert.exe not found";
    static constexpr char kConverterMissingTitle[] = "Error";

    // The PNG copy's transparent colour: the window's grey.
    static constexpr QRgb kTransparentColour = kWindowRgb;

    // How long the converter may take before it is given up and killed.
    static constexpr std::chrono::milliseconds kConverterLimit{30000};

    // `clientArea` is copied; `barsCheck` and `button` are hidden while it is. `loader` names
    // the input file; `folder` is the picture folder. All must outlive the command.
    // `converterLimit`: how long a converter may run.
    ScreenshotCommand(ViewerPlatform& platform, QWidget& clientArea, QWidget& barsCheck,
                      QWidget& button, StatusLine& statusLine, const WindowLoader& loader,
                      const PictureFolder& folder,
                      std::chrono::milliseconds converterLimit = kConverterLimit);
    ~ScreenshotCommand();

    // Without an input file: "no input file" in the status line, nothing saved. Otherwise hides
    // the two controls, lets the window repaint, copies the client area in device pixels
    // (what the screen shows, also where it scales) and writes it as a BMP to
    // PicturePath(ImagePath, InputPath) ("<path> saved"), creating the user's picture folder
    // when that is the folder and it is missing; then shows the controls again.
    // The PNG copy at PngPath: without the converter on PATH, the command writes a 256-colour
    // palette PNG with the window's grey transparent itself ("<png path> converted and saved").
    // With it, a file or symlink at the PNG path is removed (so that no earlier PNG passes for
    // this one), the converter is started and the command returns while it runs, the status
    // line keeping "<path> saved". Once it has ended: "<png path> converted and saved" when it
    // exited with 0 and the PNG is there, no older than the BMP; otherwise
    // "<path> saved; the PNG was not made: " and ConverterFailure's reason. A converter still
    // running at a new screenshot, or when the window closes (EndConverter), is ended unheard.
    // Pictures are replaced atomically, never written through a symlink. A picture that can't
    // be written: "<path> could not be written: <reason>" and the earlier file stays. A
    // converter on PATH that can't be started: the message box, once; the BMP and "<path>
    // saved" stay.
    void Run();

    // Ends a converter still running, without a word in the status line.
    void EndConverter();

  private:
    ViewerPlatform& platform_;
    QWidget& clientArea_;
    QWidget& barsCheck_;
    QWidget& button_;
    StatusLine& statusLine_;
    const WindowLoader& loader_;
    PictureFolder folder_;
    std::chrono::milliseconds converterLimit_;
    // Last: it ends before anything its report would use.
    std::unique_ptr<ProgramRun> converter_;
};

}  // namespace kelvra
