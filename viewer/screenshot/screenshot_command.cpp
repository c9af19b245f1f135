#include "screenshot/screenshot_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <optional>

#include "kelvra/csv_export.h"
#include "kelvra/text_file_writer.h"
#include "load/window_loader.h"
#include "platform/native_path.h"
#include "platform/program_run.h"
#include "platform/viewer_platform.h"
#include "screenshot/converter_report.h"
#include "screenshot/palette_picture.h"
#include "screenshot/picture_file.h"
#include "screenshot/screenshot_paths.h"
#include "widgets/status_line.h"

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

// When the file at `path` was last written; nullopt when there is none.
std::optional<timespec> ModificationTime(const QString& path) {
    struct stat status {};
    if (::stat(PathToNative(path).constData(), &status) != 0) return std::nullopt;
    return status.st_mtim;
}

// Whether a regular file stands at `path`, written no earlier than `since`.
bool IsFileWrittenSince(const QString& path, const std::optional<timespec>& since) {
    struct stat status {};
    if (::stat(PathToNative(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    if (!since) return true;
    const timespec& written = status.st_mtim;
    return written.tv_sec > since->tv_sec ||
           (written.tv_sec == since->tv_sec && written.tv_nsec >= since->tv_nsec);
}

// Removes a file or symlink at `path` (a symlink itself, never what it points to); anything
// else stays.
void RemoveFileOrLink(const QString& path) {
    const QByteArray native = PathToNative(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0) return;
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) ::unlink(native.constData());
}

}  // namespace

ScreenshotCommand::ScreenshotCommand(ViewerPlatform& platform, QWidget& clientArea,
                                     QWidget& barsCheck, QWidget& button, StatusLine& statusLine,
                                     const WindowLoader& loader, const PictureFolder& folder,
                                     std::chrono::milliseconds converterLimit)
    : platform_(platform),
      clientArea_(clientArea),
      barsCheck_(barsCheck),
      button_(button),
      statusLine_(statusLine),
      loader_(loader),
      folder_(folder),
      converterLimit_(converterLimit) {}

ScreenshotCommand::~ScreenshotCommand() = default;

void ScreenshotCommand::EndConverter() {
    converter_.reset();
}

void ScreenshotCommand::Run() {
    // Its BMP is about to be replaced; what it would say of it no longer holds.
    EndConverter();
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
    const auto showConverted = [this, pngPath] {
        const QString shown = PathForDisplay(pngPath);
        statusLine_.Show(shown + QStringLiteral(" converted and saved"), shown);
    };
    if (platform_.FindProgram(QString::fromLatin1(kConverterProgram)).isEmpty()) {
        // What the converter's arguments ask for: 256 colours, the window's grey transparent.
        const QString failure =
            WritePictureFile(pngPath, PalettePicture(picture, kTransparentColour), "png");
        if (!failure.isEmpty()) {
            showFailure(pngPath, failure);
            return;
        }
        showConverted();
        return;
    }

    const std::optional<timespec> pictureWritten = ModificationTime(picturePath);
    RemoveFileOrLink(pngPath);
    const auto converterEnded = [this, picturePath, pngPath, pictureWritten,
                                 showConverted](const ProgramRun::Outcome& outcome) {
        const QString failure =
            ConverterFailure(outcome, IsFileWrittenSince(pngPath, pictureWritten), converterLimit_);
        if (failure.isEmpty()) {
            showConverted();
            return;
        }
        const QString shown = PathForDisplay(picturePath);
        statusLine_.Show(shown + QStringLiteral(" saved; the PNG was not made: ") + failure, shown);
    };
    // The path is one argument, whatever blanks or shell characters it holds: no shell.
    converter_ =
        platform_.StartProgram(QString::fromLatin1(kConverterProgram),
                               ConverterArguments(picturePath), converterLimit_, converterEnded);
    if (!converter_) {
        platform_.ShowMessage(clientArea_.window(), QString::fromLatin1(kConverterMissingTitle),
                              QString::fromLatin1(kConverterMissingMessage),
                              ViewerPlatform::MessageIcon::Information);
    }
}

}  // namespace kelvra
