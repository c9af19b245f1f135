#include "status_line.h"

#include "field_grid.h"

namespace kelvra {

StatusLine::StatusLine(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("Text4"));
    setReadOnly(true);
    setFrame(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, FieldGrid::kWindowColour);
    palette.setColor(QPalette::Text, QColor(128, 128, 128));
    setPalette(palette);
}

void StatusLine::Show(const QString& status) {
    setText(status);
    setCursorPosition(0);
}

}  // namespace kelvra
