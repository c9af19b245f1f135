// The Dump list's model: lines "r | text" as index entries into the loaded files' texts.
#include <malloc.h>

#include <QFontMetrics>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dump_list/dump_list_model.h"
#include "kelvra/dump_text.h"
#include "look/window_fonts.h"

using kelvra::DumpListModel;
using kelvra::DumpText;

namespace {

// A dump file's text and its rows' texts, which point into it as the loader's do.
struct Dump {
    // Owns the bytes that Rows points into. The views stay valid for as long as some shared
    // pointer holds this text, so a test that lets its Dump go relies on the model's own
    // reference.
    std::shared_ptr<const DumpText> Text;
    std::vector<std::string_view> Rows;
};

// Builds the text first and notes each row as offset and length, because growing the string may
// move its bytes. For the rows "1)," and "2);" the prefix takes 25 bytes, so the spans are 26 with
// length 3 and 30 with length 3.
Dump MakeDump(const std::vector<std::string>& rows) {
    std::string text = "INSERT INTO `EPS` VALUES ";
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const std::string& row : rows) {
        text += "(";
        // Noted after the opening parenthesis is added, so a row's text starts at its first value
        // but keeps its closing parenthesis and separator.
        spans.emplace_back(text.size(), row.size());
        text += row;
    }
    text += "\n";
    Dump dump{DumpText::FromString(text), {}};
    for (const auto& [offset, length] : spans) {
        // The views are cut from the DumpText and not from the local string, which is gone when
        // this function returns.
        dump.Rows.push_back(dump.Text->View().substr(offset, length));
    }
    return dump;
}

// Plays the loader's part in the order the model expects: begin, the rows, then the text they lie
// in. Numbers count up from firstRow, so two rows from 7 become 7 and 8.
void Load(DumpListModel& model, const Dump& dump, std::int64_t firstRow = 1) {
    model.BeginFile();
    for (std::size_t i = 0; i < dump.Rows.size(); ++i) {
        model.AppendRow(firstRow + static_cast<std::int64_t>(i), dump.Rows[i]);
    }
    model.EndFile(dump.Text);
}

// Goes through data() with the display role, the way a view asks for lines, while other checks
// call LineText directly.
QStringList Lines(const DumpListModel& model) {
    QStringList lines;
    for (int i = 0; i < model.rowCount(); ++i) {
        lines << model.data(model.index(i), Qt::DisplayRole).toString();
    }
    return lines;
}

// Bytes the heap has handed out, mapped blocks included.
std::size_t HeapInUse() {
    // mallinfo2 is an extension of glibc. Large allocations are mapped on their own and missing
    // from uordblks, so hblkhd has to be added or a big index array would go unnoticed.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

class DumpListModelTest : public QObject {
    Q_OBJECT

  private slots:
    void linesJoinRowNumberAndRowText() {
        DumpListModel model;
        Load(model, MakeDump({"1,'2017-08-30 10:00:00',5),", "2,'2017-08-30 10:00:01',6);"}));
        QCOMPARE(Lines(model), (QStringList{"1 | 1,'2017-08-30 10:00:00',5),",
                                            "2 | 2,'2017-08-30 10:00:01',6);"}));
        QCOMPARE(model.LineText(1), QString("2 | 2,'2017-08-30 10:00:01',6);"));
    }

    void rowsShowOnlyWhenTheFileEnds() {
        DumpListModel model;
        const Dump dump = MakeDump({"1),", "2);"});
        model.BeginFile();
        model.AppendRow(1, dump.Rows[0]);
        model.AppendRow(2, dump.Rows[1]);
        QCOMPARE(model.rowCount(), 0);
        // With no rows yet, index(0) is itself invalid, and data() must answer it with an empty
        // variant.
        QVERIFY(!model.data(model.index(0)).isValid());
        model.EndFile(dump.Text);
        QCOMPARE(model.rowCount(), 2);
    }

    void eachFileIsOneRowInsertionAtTheEnd() {
        DumpListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        Load(model, MakeDump({"1),", "2),", "3);"}));
        Load(model, MakeDump({"7),", "8);"}), 7);
        QCOMPARE(inserted.count(), 2);
        // The signal's arguments are parent, first and last. Three rows fill positions 0 to 2 and
        // the next two 3 to 4; the row number 7 in the dump plays no part in the position.
        QCOMPARE(inserted[0][1].toInt(), 0);
        QCOMPARE(inserted[0][2].toInt(), 2);
        QCOMPARE(inserted[1][1].toInt(), 3);
        QCOMPARE(inserted[1][2].toInt(), 4);
    }

    void linesOfSeveralFilesFollowEachOther() {
        DumpListModel model;
        Load(model, MakeDump({"1,'a'),", "2,'b');"}));
        Load(model, MakeDump({"1,'c');"}));
        Load(model, MakeDump({"1,'d'),", "2,'e'),", "3,'f');"}));
        QCOMPARE(Lines(model), (QStringList{"1 | 1,'a'),", "2 | 2,'b');", "1 | 1,'c');",
                                            "1 | 1,'d'),", "2 | 2,'e'),", "3 | 3,'f');"}));
        QCOMPARE(model.KeptTextCount(), std::size_t{3});
    }

    void fileWithoutRowsAddsNothing() {
        DumpListModel model;
        Load(model, MakeDump({"1);"}));
        // Attached after the first load, so that load's insertion is not counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.BeginFile();
        model.EndFile(DumpText::FromString("no statement here\n"));
        model.BeginFile();
        // Whatever reading a path that does not exist gives, no row was appended before it, so
        // there must be no insertion and no further kept text.
        model.EndFile(DumpText::ReadFile("/nonexistent/folder/dump.sql"));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.KeptTextCount(), std::size_t{1});
    }

    void reloadsOfTheSameFileShareOneText() {
        // A day choice reads the file again: the new text equals the kept one byte for byte.
        DumpListModel model;
        const std::vector<std::string> rows{"1,'x'),", "2,'y');"};
        Load(model, MakeDump(rows));
        // A weak pointer watches the second text without keeping it alive, so its expiry proves
        // that the model let it go.
        std::weak_ptr<const DumpText> secondRead;
        {
            const Dump again = MakeDump(rows);
            secondRead = again.Text;
            Load(model, again);
        }
        QVERIFY(secondRead.expired());
        QCOMPARE(model.KeptTextCount(), std::size_t{1});
        QCOMPARE(Lines(model),
                 (QStringList{"1 | 1,'x'),", "2 | 2,'y');", "1 | 1,'x'),", "2 | 2,'y');"}));

        // A different text comes in between, so the match for the next load is no longer the
        // latest kept text and must be found further back. The lines add up to 2 + 2 + 1 + 2 = 7,
        // with the last at index 6.
        Load(model, MakeDump({"1,'z');"}));
        Load(model, MakeDump(rows));
        QCOMPARE(model.KeptTextCount(), std::size_t{2});
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.LineText(6), QString("2 | 2,'y');"));
    }

    void keepsTheTextAliveAfterTheLoaderLetsGo() {
        DumpListModel model;
        std::weak_ptr<const DumpText> text;
        {
            const Dump dump = MakeDump({"1,'kept');"});
            text = dump.Text;
            Load(model, dump);
        }
        // The local Dump is gone here, so the model's reference alone keeps the bytes that the
        // line is made from.
        QVERIFY(!text.expired());
        QCOMPARE(model.LineText(0), QString("1 | 1,'kept');"));
    }

    void rowsOutsideTheHandedOverTextAreDropped() {
        DumpListModel model;
        const Dump dump = MakeDump({"1),", "2);"});
        const Dump other = MakeDump({"9);"});
        model.BeginFile();
        model.AppendRow(1, dump.Rows[0]);
        // This row points into another allocation than the text handed to EndFile. It sits in the
        // middle so that its removal must leave the rows on both sides with their own numbers and
        // texts.
        model.AppendRow(9, other.Rows[0]);
        model.AppendRow(2, dump.Rows[1]);
        model.EndFile(dump.Text);
        QCOMPARE(Lines(model), (QStringList{"1 | 1),", "2 | 2);"}));
    }

    void rowsWithoutATextAreDropped() {
        DumpListModel model;
        const Dump dump = MakeDump({"1);"});
        model.BeginFile();
        model.AppendRow(1, dump.Rows[0]);
        // Without a text nothing would keep the bytes behind the appended views alive, so no line
        // may be made from them.
        model.EndFile(nullptr);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.KeptTextCount(), std::size_t{0});
    }

    void beginFileForgetsAnUnfinishedLoad() {
        DumpListModel model;
        const Dump first = MakeDump({"1),", "2);"});
        const Dump second = MakeDump({"5);"});
        model.BeginFile();
        model.AppendRow(1, first.Rows[0]);
        // A second BeginFile with no EndFile in between starts over: row 1 of the first load must
        // not turn up beside row 5.
        model.BeginFile();
        model.AppendRow(5, second.Rows[0]);
        model.EndFile(second.Text);
        QCOMPARE(Lines(model), QStringList{"5 | 5);"});
    }

    void rowNumbersAndFatesHoldAcrossGapsAndDroppedRows() {
        // Lines keep no row number of their own: it follows from the line before, so every
        // jump in the numbers, and every row dropped between two kept ones, must count.
        DumpListModel model;
        Load(model, MakeDump({"1),", "2);"}));
        const Dump dump = MakeDump({"7),", "8),", "x),", "10),", "11),", "m),", "y);"});
        const Dump other = MakeDump({"9);"});
        constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
        model.BeginFile();
        // The numbers jump from 2 to 7, lose the 9 between 8 and 3, go back, go on to 10 and 11,
        // then reach the largest value twice. The repeat matters because one more than the largest
        // value does not fit the type.
        const std::vector<std::pair<std::int64_t, std::string_view>> rows{
            {7, dump.Rows[0]},        {8, dump.Rows[1]},       {9, other.Rows[0]},
            {3, dump.Rows[2]},        {10, dump.Rows[3]},      {11, dump.Rows[4]},
            {kLargest, dump.Rows[5]}, {kLargest, dump.Rows[6]}};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            model.AppendRow(rows[i].first, rows[i].second);
            // The fate is set straight after its row is appended and before EndFile decides which
            // rows stay. Slots run from 1 to 8 and the row to be dropped takes slot 3, so a fate
            // stored by line position would shift from there on.
            model.SetRowFate(rows[i].first, kelvra::RowFate::Stored, static_cast<int>(i) + 1);
        }
        model.EndFile(dump.Text);
        const QString largest = QString::number(kLargest);
        QCOMPARE(Lines(model),
                 (QStringList{"1 | 1),", "2 | 2);", "7 | 7),", "8 | 8),", "3 | x),", "10 | 10),",
                              "11 | 11),", largest + " | m),", largest + " | y);"}));
        const std::vector<std::int64_t> numbers{1, 2, 7, 8, 3, 10, 11, kLargest, kLargest};
        const std::vector<int> storedSlots{0, 0, 1, 2, 4, 5, 6, 7, 8};  // row 9 was dropped
        for (int line = 0; line < model.rowCount(); ++line) {
            const DumpListModel::RowOutcome outcome = model.OutcomeOf(line);
            QCOMPARE(outcome.RowNumber, numbers[static_cast<std::size_t>(line)]);
            QCOMPARE(outcome.OfLastLoad, line >= 2);
            if (line >= 2) QCOMPARE(outcome.Slot, storedSlots[static_cast<std::size_t>(line)]);
        }
    }

    void rowTextBytesAreDecoded_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("line");
        QTest::newRow("ASCII") << QByteArray("1,'ok');") << QString("1 | 1,'ok');");
        QTest::newRow("UTF-8") << QByteArray("1,'Z\xc3\xbcrich');")
                               << QString("1 | 1,'Z\u00FCrich');");
        // The byte 0xFC cannot occur in UTF-8, so this row is read as Latin-1 and gives the same
        // line as the row above.
        QTest::newRow("Latin-1") << QByteArray("1,'Z\xfcrich');")
                                 << QString("1 | 1,'Z\u00FCrich');");
        // The first two bytes alone would be a valid "ü", but the 0xFC after them is not UTF-8.
        // The whole row is then read as Latin-1, giving three characters; decoding piece by piece
        // would give two.
        QTest::newRow("broken UTF-8 falls back to Latin-1 as a whole")
            << QByteArray("1,'\xc3\xbc\xfc');") << QString("1 | 1,'\u00C3\u00BC\u00FC');");
        // The lengths are spelled out because a plain literal would end at the NUL: 9 bytes of
        // row, and 13 characters with the "1 | " in front.
        QTest::newRow("NUL byte kept")
            << QByteArray("1,'a\0b');", 9) << QString::fromLatin1("1 | 1,'a\0b');", 13);
    }
    void rowTextBytesAreDecoded() {
        QFETCH(QByteArray, row);
        QFETCH(QString, line);
        DumpListModel model;
        Load(model, MakeDump({row.toStdString()}));
        QCOMPARE(model.LineText(0), line);
    }

    void rowNumbersOfAnyWidth_data() {
        QTest::addColumn<qint64>("rowNumber");
        QTest::addColumn<QString>("line");
        QTest::newRow("one digit") << qint64(1) << QString("1 | r);");
        // 5000000000 is beyond 2147483647, the largest 32-bit int, so a row number narrowed on its
        // way to the line would show up here.
        QTest::newRow("past int") << qint64(5000000000) << QString("5000000000 | r);");
    }
    void rowNumbersOfAnyWidth() {
        QFETCH(qint64, rowNumber);
        QFETCH(QString, line);
        DumpListModel model;
        Load(model, MakeDump({"r);"}), rowNumber);
        QCOMPARE(model.LineText(0), line);
    }

    void outsideTheListThereIsNothing() {
        DumpListModel model;
        Load(model, MakeDump({"1);"}));
        QVERIFY(!model.data(model.index(1)).isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
        // LineText takes a bare number, with no model index to rule out bad values, so it has to
        // check both ends itself: -1 and 1, the first position past a single line.
        QCOMPARE(model.LineText(-1), QString());
        QCOMPARE(model.LineText(1), QString());
        // The list is flat: a line used as a parent has no rows below it.
        QCOMPARE(model.rowCount(model.index(0)), 0);
    }

    void sizeHintIsTheLongestLineForEveryLine() {
        DumpListModel model;
        // The model measures with the font it is given, so it is set before the load and shared
        // with the metrics used for the comparison.
        const QFont font = kelvra::MonospaceFont(8.25);
        model.SetFont(font);
        const QFontMetrics metrics(font);
        // The longest row is in the middle, so a hint taken from the first or the last line would
        // be too narrow.
        Load(model, MakeDump({"short);", std::string(300, 'w') + ");", "mid-length row);"}));
        const QString longest = model.LineText(1);
        const QSize hint = model.data(model.index(0), Qt::SizeHintRole).toSize();
        QVERIFY(hint.width() >= metrics.horizontalAdvance(longest));
        // Less than 20 pixels of spare width are allowed, which catches a hint that is far too
        // wide and would let the list scroll into empty space.
        QVERIFY(hint.width() < metrics.horizontalAdvance(longest) + 20);
        QVERIFY(hint.height() >= metrics.height());
        QCOMPARE(model.data(model.index(2), Qt::SizeHintRole).toSize(), hint);

        // A later, longer line widens every line; a shorter file changes nothing.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        Load(model, MakeDump({std::string(500, 'w') + ");"}));
        const QSize wider = model.data(model.index(0), Qt::SizeHintRole).toSize();
        QVERIFY(wider.width() >= metrics.horizontalAdvance(model.LineText(3)));
        QVERIFY(wider.width() > hint.width());
        // The lines already in the list get a new size hint, which a view learns of through
        // dataChanged; the insertion announces just the new line.
        QCOMPARE(changed.count(), 1);
        Load(model, MakeDump({"tiny);"}));
        QCOMPARE(model.data(model.index(4), Qt::SizeHintRole).toSize(), wider);
    }

    void hugeRowShowsItsStartAndItsLength() {
        // A row holding a huge quoted text: measured and drawn from its start only.
        const std::size_t huge = 20 * 1000 * 1000;
        std::string row = "1,'" + std::string(huge, 'x') + "');";
        // The two bytes of "é" lie on either side of the cut. Keeping the first one alone would
        // leave broken UTF-8, and the whole start would then be read as Latin-1, so the cut has to
        // move back by one byte.
        row[kelvra::DumpListModel::kShownRowLength - 1] = '\xc3';  // a sequence cut at the end
        row[kelvra::DumpListModel::kShownRowLength] = '\xa9';
        DumpListModel model;
        const QFont font = kelvra::MonospaceFont(8.25);
        model.SetFont(font);
        Load(model, MakeDump({"short);", row}));

        const QString line = model.LineText(1);
        // The length given is that of the whole row in bytes: 3 + 20000000 + 3 = 20000006, in
        // which the "é" counts as two.
        const QString end = QStringLiteral("\u2026 (%1 characters)").arg(row.size());
        QVERIFY(line.startsWith(QStringLiteral("2 | 1,'xxx")));
        QVERIFY(line.endsWith(QStringLiteral("x") + end));  // cut before the "é", not inside it
        QVERIFY(line.size() < 4100);
        const QSize hint = model.data(model.index(0), Qt::SizeHintRole).toSize();
        QCOMPARE(hint.width() >= QFontMetrics(font).horizontalAdvance(line), true);
        QVERIFY(hint.width() < QFontMetrics(font).horizontalAdvance(line) + 20);
        // A row of exactly the shown length is shown whole.
        const std::string whole(kelvra::DumpListModel::kShownRowLength, 'w');
        Load(model, MakeDump({whole}));
        QCOMPARE(model.LineText(2), QStringLiteral("1 | ") + QString::fromStdString(whole));
    }

    void horizontalScrollReachesTheEndOfTheLongestLine() {
        DumpListModel model;
        QListView list;
        // With uniform sizes the view takes one item's size for all of them, which is why every
        // line has to report the width of the longest.
        list.setUniformItemSizes(true);
        list.setFont(kelvra::MonospaceFont(8.25));
        model.SetFont(list.font());
        list.setModel(&model);
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QFontMetrics metrics(list.font());
        // The furthest scroll position plus the visible width is the rightmost pixel the user can
        // bring into view. It must not fall short of the line's measured width.
        auto reachesEnd = [&](int line) {
            return list.horizontalScrollBar()->maximum() + list.viewport()->width() >=
                   metrics.horizontalAdvance(model.LineText(line));
        };

        Load(model, MakeDump({"1),", std::string(200, 'x') + ");"}));
        // The view lays out its items later, from the event loop, so the check is repeated for a
        // while instead of made once.
        QTRY_VERIFY(reachesEnd(1));
        // The uniform size is cached by the view: a longer line in a later file must reach it.
        Load(model, MakeDump({std::string(600, 'y') + ");"}));
        QTRY_VERIFY(reachesEnd(2));
    }

    void linesCostAFewBytesEachBesideTheFileText() {
        // 100000 rows of 200 characters; one string per line would take over 400 bytes each.
        constexpr int kRows = 100000;
        std::vector<std::string> rows(kRows, std::string(199, '7') + ",");
        const Dump dump = MakeDump(rows);
        rows.clear();
        // clear() alone keeps the vector's own storage. Everything is released before the first
        // measurement, because memory freed after it would offset the model's growth and hide it.
        rows.shrink_to_fit();

        DumpListModel model;
        model.SetFont(kelvra::MonospaceFont(8.25));
        // The dump's text is already allocated here and the model just shares it, so the
        // difference covers what the model adds for its lines.
        const std::size_t before = HeapInUse();
        Load(model, dump);
        // Showing lines makes their texts for the moment only.
        for (int i = 0; i < kRows; i += 997) QVERIFY(!model.LineText(i).isEmpty());
        const std::size_t after = HeapInUse();
        QCOMPARE(model.rowCount(), kRows);
        // The sizes are unsigned, so if the heap had shrunk a plain subtraction would wrap round
        // to a huge number; that case counts as zero growth.
        const double bytesPerLine = double(after > before ? after - before : 0) / kRows;
        qInfo("heap growth: %.1f bytes a line", bytesPerLine);
        // 64 bytes for each of 100000 lines allow 6.4 million bytes in all. A copy of the rows at
        // even one byte a character would take 200 a line and fail.
        QVERIFY2(bytesPerLine < 64, qPrintable(QString::number(bytesPerLine)));
    }
};

// Creates a full QApplication, which the list view and the font measurements need; a main without
// a GUI would not do here.
QTEST_MAIN(DumpListModelTest)
#include "test_dump_list_model.moc"
