// The status text after a load: the path, why nothing can be shown, and the notes of rows
// left out, all of this load and nothing earlier.
#include <QTest>

#include "load/load_status.h"

using kelvra::LoadSummary;

namespace {

// The counts are positional: read, stored, dropped, malformed, first malformed row. Rows in none
// of the last groups are left unexplained here, and the status text accounts for the rest itself:
// Summary(4, 0) gives 4 - 0 - 0 - 0 = 4 rows left out by their OBC value.
LoadSummary Summary(std::int64_t read, int stored, std::int64_t dropped = 0,
                    std::int64_t malformed = 0, std::int64_t firstMalformed = 0) {
    LoadSummary summary;
    summary.FileRead = true;
    // Rows can only come from a statement of the table, so any rows mean one statement and no rows
    // mean none.
    summary.Statements = read > 0 ? 1 : 0;
    summary.RowsRead = read;
    summary.RowsStored = stored;
    summary.RowsDropped = dropped;
    summary.RowsMalformed = malformed;
    summary.FirstMalformedRow = firstMalformed;
    return summary;
}

// Takes and returns the summary by value, as the helpers below do, so calls nest freely, as in
// Changed(CutShort(Summary(0, 0), 0)).
LoadSummary Changed(LoadSummary summary) {
    summary.FileChanged = true;
    return summary;
}

LoadSummary CutShort(LoadSummary summary, std::int64_t lastRow) {
    summary.StatementsCutShort = 1;
    summary.LastRowBeforeCutShort = lastRow;
    return summary;
}

// Leaves the stored count alone: a row of another width still counts as loaded. A single such row
// has `fewest` equal to `most`.
LoadSummary OtherWidth(LoadSummary summary, std::int64_t rows, std::int64_t first,
                       std::int64_t fewest, std::int64_t most) {
    summary.RowsOfOtherWidth = rows;
    summary.FirstRowOfOtherWidth = first;
    summary.FewestValuesOfOtherWidth = fewest;
    summary.MostValuesOfOtherWidth = most;
    return summary;
}

// Takes bytes, while the text speaks of MB of 1024 * 1024 bytes: 25u << 20 reads as 25 MB.
LoadSummary Damaged(LoadSummary summary, std::uint64_t bytesBefore) {
    summary.CompressedDataDamaged = true;
    summary.BytesBeforeDamage = bytesBefore;
    return summary;
}

// Sets the reason alone; FileRead and the counts keep the defaults of LoadSummary.
LoadSummary Unread(const char* reason) {
    LoadSummary summary;
    summary.ReadError = reason;
    return summary;
}

}  // namespace

// QTest keeps each cell by its meta type, so the type is declared before addColumn and QFETCH name
// it. The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(kelvra::LoadSummary)

class LoadStatusTest : public QObject {
    Q_OBJECT

  private slots:
    void sayWhatThisLoadFound_data() {
        QTest::addColumn<LoadSummary>("summary");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("status");

        const QString all = QStringLiteral("all days");
        // With nothing to report the status is the bare path.
        QTest::newRow("every row shown") << Summary(300, 300) << all << "/d/eps.sql";
        QTest::newRow("unreadable") << Unread("Permission denied") << all
                                    << "/d/eps.sql could not be read: Permission denied";
        // This reason follows the path directly, without the words "could not be read" that the
        // row above expects.
        QTest::newRow("not a regular file")
            << Unread("not a regular file") << all << "/d/eps.sql: not a regular file";
        QTest::newRow("no rows of the table")
            << Summary(0, 0) << all << "/d/eps.sql holds no rows of the EPS table";
        // With no rows read at all the day makes no difference; the text is that of all days.
        QTest::newRow("no rows of the table, one day")
            << Summary(0, 0) << "2017-08-30"
            << "/d/eps.sql holds no rows of the EPS table";
        // Twelve rows were read but none stored, so here the day is named instead of the table.
        QTest::newRow("no rows of the day") << Summary(12, 0) << "2017-08-30"
                                            << "/d/eps.sql holds no rows of 2017-08-30";
        QTest::newRow("one malformed row") << Summary(300, 299, 0, 1, 10) << all
                                           << "/d/eps.sql: row 10 is malformed and was not loaded";
        // 1453 rows read less 3 malformed leave 1450, of which 1000 were stored and 450 dropped.
        // The notes follow each other, parted by semicolons.
        QTest::newRow("malformed rows and a full store")
            << Summary(1453, 1000, 450, 3, 7) << all
            << "/d/eps.sql: 3 malformed rows were not loaded, the first is row 7; "
               "1000 of 1450 rows kept; the store holds 1000 records";
        QTest::newRow("every row left out by its OBC value")
            << Summary(4, 0) << all
            << "/d/eps.sql: none of its 4 rows of the EPS table can be shown "
               "(4 left out by their OBC value)";
        // Both rows are accounted for as malformed, so no OBC note appears beside them.
        QTest::newRow("every row malformed")
            << Summary(2, 0, 0, 2, 1) << all
            << "/d/eps.sql: none of its 2 rows of the EPS table can be shown "
               "(2 malformed rows were not loaded, the first is row 1)";
        // A changed file outranks the other notes: neither the cut nor the lack of rows is
        // mentioned.
        QTest::newRow("changed while read, whatever else")
            << Changed(CutShort(Summary(0, 0), 0)) << all
            << "/d/eps.sql changed while it was read; what was read is shown";
        QTest::newRow("a statement cut short")
            << CutShort(Summary(300, 300), 300) << all
            << "/d/eps.sql ends inside a statement of the table: it may be cut short";
        // Row 301 is the row that was broken off, so it is both the last row before the cut and
        // the first malformed one. The cut is told first.
        QTest::newRow("cut short with a malformed last row")
            << CutShort(Summary(301, 300, 0, 1, 301), 301) << all
            << "/d/eps.sql ends inside a statement of the table: it may be cut short; "
               "row 301 is malformed and was not loaded";
        // Fewest and most are both 37, so one number is given rather than a range.
        QTest::newRow("a row of another width")
            << OtherWidth(Summary(300, 300), 1, 12, 37, 37) << all
            << "/d/eps.sql: row 12 holds 37 values where the EPS table has 36";
        QTest::newRow("rows of other widths")
            << OtherWidth(Summary(300, 300), 4, 2, 5, 136) << all
            << "/d/eps.sql: 4 rows hold 5 to 136 values where the EPS table has 36, the first "
               "is row 2";
        // No helper sets these two fields, so a lambda called on the spot builds the summary.
        QTest::newRow("a statement naming another number of columns")
            <<
            [] {
                LoadSummary summary = Summary(300, 300);
                // The number of such statements does not show in the text, which gives only the 37
                // columns they name.
                summary.StatementsNamingOtherColumns = 2;
                summary.OtherColumnsNamed = 37;
                return summary;
            }()
            << all
            << "/d/eps.sql: the EPS statement names 37 columns where the table has 36; values "
               "are read by position";
        // Damage takes the place of the cut-short note, while the note on the malformed row stays.
        QTest::newRow("compressed data damaged, the last row cut")
            << Damaged(CutShort(Summary(301, 300, 0, 1, 301), 301), 25u << 20) << all
            << "/d/eps.sql: compressed data damaged after 25 MB; the rows before it were loaded; "
               "row 301 is malformed and was not loaded";
        // 3u << 19 is 1572864 bytes, which is 1.5 * 1048576.
        QTest::newRow("compressed data damaged between rows")
            << Damaged(Summary(300, 300), 3u << 19) << all
            << "/d/eps.sql: compressed data damaged after 1.5 MB; the rows before it were loaded";
        // 2000 bytes are about 0.002 MB and round to 0.00. With no rows read, a closing note says
        // that none came before the damage.
        QTest::newRow("compressed data damaged before any row")
            << Damaged(Summary(0, 0), 2000) << all
            << "/d/eps.sql: compressed data damaged after 0.00 MB; the rows before it were "
               "loaded; no rows of the EPS table came before it";
        // The change outranks the damage too.
        QTest::newRow("changed while read, damaged or not")
            << Changed(Damaged(Summary(300, 300), 3u << 19)) << all
            << "/d/eps.sql changed while it was read; what was read is shown";
        // Unread takes a plain C string, so the constant's data must end in a NUL.
        QTest::newRow("a tar archive") << Unread(kelvra::kTarArchive.data()) << all
                                       << "/d/eps.sql could not be read: it holds a tar archive, "
                                          "not a dump; take the dump out of it with tar first";
        QTest::newRow("a compression bomb")
            << Unread(kelvra::kTooLargeForMemory.data()) << all
            << "/d/eps.sql could not be read: file too large for memory";
        // Rows stored before the error turn "could not be read" into "could not be read whole".
        // The 19 rows read but not stored go unmentioned.
        QTest::newRow("a compression bomb after rows")
            <<
            [] {
                LoadSummary summary = Summary(300, 281);
                // Summary marks the file as read, so this has to be taken back for the error to
                // count.
                summary.FileRead = false;
                summary.ReadError = kelvra::kTooLargeForMemory;
                return summary;
            }()
            << all
            << "/d/eps.sql could not be read whole: file too large for memory; the rows "
               "before it were loaded";
        // The day's sentence comes first and the malformed row follows after a colon, since that
        // row might be why the day looks empty.
        QTest::newRow("day with malformed rows")
            << Summary(5, 0, 0, 1, 3) << "2017-08-30"
            << "/d/eps.sql holds no rows of 2017-08-30: row 3 is malformed and was not loaded";
    }
    // The profile supplies the table's name and its 36 columns. The separator is left to its
    // default, and the data rows expect a decimal point.
    void sayWhatThisLoadFound() {
        QFETCH(LoadSummary, summary);
        QFETCH(QString, day);
        QFETCH(QString, status);
        QCOMPARE(kelvra::LoadStatusText(QStringLiteral("/d/eps.sql"), summary, kelvra::EpsProfile(),
                                        day),
                 status);
    }
    // Numbers with decimals take the user's separator.
    void sayNumbersAsTheLocaleWritesThem_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("status");
        QTest::newRow("point") << "."
                               << "/d/eps.sql: compressed data damaged after 1.5 MB; the rows "
                                  "before it were loaded";
        QTest::newRow("comma") << ","
                               << "/d/eps.sql: compressed data damaged after 1,5 MB; the rows "
                                  "before it were loaded";
    }
    // The summary is the same for both rows, so the separator alone decides between 1.5 and 1,5.
    void sayNumbersAsTheLocaleWritesThem() {
        QFETCH(QString, separator);
        QFETCH(QString, status);
        QCOMPARE(kelvra::LoadStatusText(QStringLiteral("/d/eps.sql"),
                                        Damaged(Summary(300, 300), 3u << 19), kelvra::EpsProfile(),
                                        QStringLiteral("all days"), separator),
                 status);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after it
// or the program does not link.
QTEST_MAIN(LoadStatusTest)
#include "test_load_status.moc"
