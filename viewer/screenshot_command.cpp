#include "screenshot_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QWidget>

#include "kelvra/csv_export.h"
#include "kelvra/text_file_writer.h"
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
                                     const WindowLoader& loader, const QString& imagePath)
    : platform_(platform),
      clientArea_(clientArea),
      barsCheck_(barsCheck),
      button_(button),
      statusLine_(statusLine),
      loader_(loader),
      imagePath_(imagePath) {}

void ScreenshotCommand::Run() {
    if (loader_.InputPath().isEmpty()) {
        statusLine_.Show(
            QString::fromUtf8(kNoInputFile.data(), static_cast<qsizetype>(kNoInputFile.size())));
        return;
    }
    const QString picturePath = PicturePath(imagePath_, loader_.InputPath());
    {
        const HiddenWhileTaken noCheck(barsCheck_);
        const HiddenWhileTaken noButton(button_);
        QCoreApplication::processEvents();
        QImage picture = platform_.GrabWidget(&clientArea_);
        // Pixel for pixel at the client area's size, also where the screen scales.
        if (picture.size() != clientArea_.size()) {
            picture =
                picture.scaled(clientArea_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        const QString failure = WriteBmp(picture, picturePath);
        if (!failure.isEmpty()) {
            statusLine_.Show(QString::fromStdString(
                WriteFailedStatus(picturePath.toStdString(), failure.toStdString())));
            return;
        }
        statusLine_.Show(picturePath + QStringLiteral(" saved"));
    }
    // The path is one argument, whatever blanks or shell characters it holds: no shell.
    if (!platform_.StartDetached(QString::fromLatin1(kConverterProgram),
                                 ConverterArguments(picturePath))) {
        platform_.ShowMessage(clientArea_.window(), QString::fromLatin1(kConverterMissingTitle),
                              QString::fromLatin1(kConverterMissingMessage),
                              ViewerPlatform::MessageIcon::Information);
        return;
    }
    statusLine_.Show(PngPath(picturePath) + QStringLiteral(" converted and saved"));
}

QString ScreenshotCommand::WriteBmp(const QImage& image, const QString& path) {
    if (image.isNull()) return QStringLiteral("the window could not be copied");
    // Opened here rather than by the writer, which names no reason when the folder is missing
    // or not writable.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return file.errorString();
    QImageWriter writer(&file, "bmp");
    // No alpha channel: a plain picture of what the screen showed.
    QString reason;
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        reason = writer.errorString();
    } else if (!file.flush()) {
        reason = file.errorString();
    } else {
        return {};
    }
    file.remove();
    return reason;
}

}  // namespace kelvra
