// The About window "Info": product name, version, the maker's notices and contact lines and a
// picture of a small satellite. It holds nothing that acts; the user closes it with the close
// box or the Escape key.
#pragma once

#include <QString>
#include <QWidget>

namespace kelvra {

class AboutWindow : public QWidget {
    Q_OBJECT

  public:
    // A top-level window of fixed size without owner (the main window stays usable), white,
    // with a close box and no minimize or maximize button. Object name "Info". Its children
    // are named after their role (Title, NoticeLine, RightsLine, MakerTag, VersionFrame,
    // VersionLine, HomepageCaption, HomepageValue, EmailCaption, EmailValue, Picture,
    // Disclaimer) so that their places and texts can be checked.
    explicit AboutWindow(QWidget* parent = nullptr);

    // "Version 0.4    (30 August 2017)".
    static QString VersionLine();
    // The warranty disclaimer: one paragraph of 485 characters, all in capitals.
    static QString Disclaimer();
};

}  // namespace kelvra
