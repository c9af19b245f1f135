// The record navigator HScroll1 with the record box Text2, and the value panel it drives:
// RefreshNavigator ties the navigator's range to RecordCount and ShowRecord writes the record
// under the navigator into the value boxes and its timestamp into the timestamp label Label3.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

class QLabel;
class QLineEdit;
class QScrollBar;

namespace kelvra {

class FieldGrid;
class NavigatorScrollBar;

class RecordNavigator : public QObject {
    Q_OBJECT
  public:
    // Creates HScroll1 and Text2 as children of `client` (placed by the caller). The grid and
    // the timestamp label must outlive the navigator. `decimalSeparator` is the user's.
    RecordNavigator(const TelemetryProfile& profile, const RecordStore& store, FieldGrid& grid,
                    QLabel& timestampLabel, const QString& decimalSeparator, QWidget* client);

    QScrollBar* ScrollBar() const;
    QLineEdit* RecordBox() const { return recordBox_; }
    // The shown record's slot number, 1-based.
    int Position() const;

    // Sets the navigator's maximum to RecordCount (keeping its position inside the range); with
    // at least one record, writes "#position / maximum" into Text2 and shows the record. With
    // none, Text2, the value boxes and Label3 keep what they show. No 16-bit limit.
    void RefreshNavigator();
    // Writes ValueText of every value of the record under the navigator into its field's value
    // box (values without a box are passed over) and the record's timestamp into Label3.
    // Reads the slot whatever RecordCount says; does nothing for a slot the store lacks, and
    // nothing after ShowNoRecord until a load stores records again.
    void ShowRecord();
    // After a load that stored no record: empties the value boxes, Text2 and Label3, so that
    // nothing of an earlier file is shown under this one's name. They stay empty, whatever
    // field is selected, until RecordCount is above 0 again.
    void ShowNoRecord();

  signals:
    // The value boxes show the record in `slot` now; 0 after ShowNoRecord.
    void RecordShown(int slot);

  private:
    const TelemetryProfile& profile_;
    const RecordStore& store_;
    FieldGrid& grid_;
    QLabel& timestampLabel_;
    std::string decimalSeparator_;
    NavigatorScrollBar* scrollBar_;
    QLineEdit* recordBox_;
    bool showsNoRecord_ = false;
};

}  // namespace kelvra
