#include "screenshot_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include "kelvra/csv_export.h"
#include "kelvra/text_file_writer.h"
#include "native_path.h"
#include "palette_picture.h"
#include "picture_file.h"
#include "screenshot_paths.h"
#include "status_line.h"
#include "viewer_platform.h"
#include "window_loader.h"

namespace kelvra {
namespace {

// Hides a control for as long as the picture is taken and gives it back as it was (a
// screenshot button hidden by the settings file stays hidden). The focus it had goes nowhere
// meanwhile: passed on, it would select the status line's text for the picture.
class HiddenWhileTaken {
  public:
    explicit HiddenWhileTaken(QWidget& widget)
        : widget_(&widget), wasHidden_(widget.isHidden()), hadFocus_(widget.hasFocus()) {
        if (hadFocus_) widget_->clearFocus();
        widget_->hide();
    }
    ~HiddenWhileTaken() {
        if (!widget_ || wasHidden_) return;
        widget_->show();
        if (hadFocus_) widget_->setFocus(Qt::OtherFocusReason);
    }
    HiddenWhileTaken(const HiddenWhileTaken&) = delete;
    HiddenWhileTaken& operator=(const HiddenWhileTaken&) = delete;

  private:
    QPointer<QWidget> widget_;
    bool wasHidden_;
    bool hadFocus_;
};

}  // namespace

ScreenshotCommand::ScreenshotCommand(ViewerPlatform& platform, QWidget& clientArea,
                                     QWidget& barsCheck, QWidget& button, StatusLine& statusLine,
                                     const WindowLoader& loader, const PictureFolder& folder)
    : platform_(platform),
      clientArea_(clientArea),
      barsCheck_(barsCheck),
      button_(button),
      statusLine_(statusLine),
      loader_(loader),
      folder_(folder) {}

void ScreenshotCommand::Run() {
    if (loader_.InputPath().isEmpty()) {
        statusLine_.Show(
            QString::fromUtf8(kNoInputFile.data(), static_cast<qsizetype>(kNoInputFile.size())));
        return;
    }
    const QString picturePath = PicturePath(folder_.Prefix, loader_.InputPath());
    // Only the path gives way in a narrow line: the reason is what the user needs whole.
    const auto showFailure = [this](const QString& path, const QString& reason) {
        const QString shown = PathForDisplay(path);
        statusLine_.Show(
            QString::fromStdString(WriteFailedStatus(shown.toStdString(), reason.toStdString())),
            shown);
    };
    QImage picture;
    {
        const HiddenWhileTaken noCheck(barsCheck_);
        const HiddenWhileTaken noButton(button_);
        QCoreApplication::processEvents();
        // Device pixels as grabbed: at a scale of 2 the picture is twice the window's size in
        // each direction, pixel for pixel what the screen shows. No alpha: a plain picture.
        picture = platform_.GrabWidget(&clientArea_).convertToFormat(QImage::Format_RGB32);
        if (folder_.CreateWhenMissing) QDir().mkpath(folder_.Prefix);
        const QString failure = WritePictureFile(picturePath, picture, "bmp");
        if (!failure.isEmpty()) {
            showFailure(picturePath, failure);
            return;
        }
        statusLine_.Show(PathForDisplay(picturePath) + QStringLiteral(" saved"),
                         PathForDisplay(picturePath));
    }
    const QString pngPath = PngPath(picturePath);
    if (!platform_.FindProgram(QString::fromLatin1(kConverterProgram)).isEmpty()) {
        // The path is one argument, whatever blanks or shell characters it holds: no shell.
        if (!platform_.StartDetached(QString::fromLatin1(kConverterProgram),
                                     ConverterArguments(picturePath))) {
            platform_.ShowMessage(clientArea_.window(), QString::fromLatin1(kConverterMissingTitle),
                                  QString::fromLatin1(kConverterMissingMessage),
                                  ViewerPlatform::MessageIcon::Information);
            return;
        }
    } else {
        // What the converter's arguments ask for: 256 colours, the window's grey transparent.
        const QString failure =
            WritePictureFile(pngPath, PalettePicture(picture, kTransparentColour), "png");
        if (!failure.isEmpty()) {
            showFailure(pngPath, failure);
            return;
        }
    }
    statusLine_.Show(PathForDisplay(pngPath) + QStringLiteral(" converted and saved"),
                     PathForDisplay(pngPath));
}

}  // namespace kelvra
