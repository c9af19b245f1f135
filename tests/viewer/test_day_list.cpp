// The day selector's list: every day once, in the order first met, compared exactly.
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "load/day_list.h"

using kelvra::DayList;

namespace {

// The days are read back from the widget rather than from DayList, so the comparisons cover what
// the selector really holds, in index order. Text typed in the edit field is not an item and does
// not show up here.
QStringList Entries(const QComboBox& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
    return entries;
}

// The selector starts with a text that matches no entry and with no current index, so an insertion
// that made its entry current would change both. The caller owns the box and DayList gets the bare
// pointer. Declaring the box before the DayList makes it the later of the two to be destroyed.
std::unique_ptr<QComboBox> DaySelector() {
    auto combo = std::make_unique<QComboBox>();
    combo->setEditable(true);
    combo->setEditText("all days");
    return combo;
}

}  // namespace

class DayListTest : public QObject {
    Q_OBJECT

  private slots:
    void keepsEachDayOnceInOrderFirstMet_data() {
        QTest::addColumn<QStringList>("met");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("one file, days in order")
            << QStringList{"2017-08-29", "2017-08-29", "2017-08-30", "2017-08-30"}
            << QStringList{"2017-08-29", "2017-08-30"};
        // The third and fifth days repeat the first and second, which leaves 30, 28, 29. A list
        // that sorted its days would give 28, 29, 30 and fail.
        QTest::newRow("days out of order keep the order first met")
            << QStringList{"2017-08-30", "2017-08-28", "2017-08-30", "2017-08-29", "2017-08-28"}
            << QStringList{"2017-08-30", "2017-08-28", "2017-08-29"};
        // The fifth text repeats the third and is dropped. The fourth stays because its trailing
        // blank makes it a different text.
        QTest::newRow("comparison is exact: case and blanks count")
            << QStringList{"2017-aug-30", "2017-AUG-30", "2017-08-30", "2017-08-30 ", "2017-08-30"}
            << QStringList{"2017-aug-30", "2017-AUG-30", "2017-08-30", "2017-08-30 "};
        QTest::newRow("an empty day text is a day like any other")
            << QStringList{"", "2017-08-30", ""} << QStringList{"", "2017-08-30"};
    }
    void keepsEachDayOnceInOrderFirstMet() {
        QFETCH(QStringList, met);
        QFETCH(QStringList, expected);
        auto combo = DaySelector();
        DayList days(combo.get());
        for (const QString& day : met) days.Add(day.toStdString());
        QCOMPARE(Entries(*combo), expected);
        QCOMPARE(days.Count(), static_cast<std::size_t>(expected.size()));
    }

    void addTellsWhetherTheDayWasNew() {
        auto combo = DaySelector();
        DayList days(combo.get());
        QVERIFY(days.Add("2017-08-30"));
        QVERIFY(!days.Add("2017-08-30"));
        QVERIFY(days.Contains("2017-08-30"));
        QVERIFY(!days.Contains("2017-08-31"));
    }

    void repeatedLoadsAddNothingNew() {
        // Every load, a day choice included, reports all rows of the file again.
        auto combo = DaySelector();
        DayList days(combo.get());
        const std::vector<std::string> fileA{"2017-08-29", "2017-08-30"};
        const std::vector<std::string> fileB{"2017-08-30", "2017-08-31"};
        // The first two passes make the whole list, with 2017-08-30 shared by both files. The
        // three passes after them must leave it as it is, whichever file comes again.
        for (const auto* file : {&fileA, &fileB, &fileA, &fileB, &fileB}) {
            for (const std::string& day : *file) days.Add(day);
        }
        QCOMPARE(Entries(*combo), (QStringList{"2017-08-29", "2017-08-30", "2017-08-31"}));
    }

    void addingLeavesTheSelectorsTextAndSignalsAlone() {
        // An editable combo box makes its first entry current, overwriting the typed text,
        // and signals it as if the user had chosen.
        auto combo = DaySelector();
        // The spies are attached after DaySelector has set its text, so that change is not
        // counted, and before the first Add, whose insertion into an empty box is the critical
        // one.
        QSignalSpy indexChanges(combo.get(), &QComboBox::currentIndexChanged);
        QSignalSpy textChanges(combo.get(), &QComboBox::currentTextChanged);
        QSignalSpy edits(combo.get(), &QComboBox::editTextChanged);
        QSignalSpy activations(combo.get(), &QComboBox::activated);
        DayList days(combo.get());
        days.Add("2017-08-29");
        days.Add("2017-08-30");
        QCOMPARE(combo->currentText(), QString("all days"));
        QCOMPARE(combo->lineEdit()->text(), QString("all days"));
        QCOMPARE(indexChanges.count(), 0);
        QCOMPARE(textChanges.count(), 0);
        QCOMPARE(edits.count(), 0);
        QCOMPARE(activations.count(), 0);
    }

    void addingKeepsAPickedDay() {
        auto combo = DaySelector();
        DayList days(combo.get());
        days.Add("2017-08-29");
        days.Add("2017-08-30");
        // Index 1 is 2017-08-30. The third day goes to the end, so neither the index nor the text
        // of the picked entry may move.
        combo->setCurrentIndex(1);
        days.Add("2017-08-31");
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(combo->currentText(), QString("2017-08-30"));
    }

    void typedTextIsNeverAddedToTheList() {
        auto combo = DaySelector();
        DayList days(combo.get());
        days.Add("2017-08-30");
        // An editable combo box has an insert policy that by default appends the typed text when
        // Return is pressed. DaySelector leaves that policy alone, so this passes only if the
        // DayList attached to the box prevents the insertion.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), "2017-09-01");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(Entries(*combo), QStringList{"2017-08-30"});
        QCOMPARE(combo->currentText(), QString("2017-09-01"));
    }

    void nonAsciiBytesShowAsCharacters() {
        auto combo = DaySelector();
        DayList days(combo.get());
        days.Add("2017-08-30\xc3\xa9");  // UTF-8
        // A lone 0xE9 at the end is no complete UTF-8 sequence, so it is read as Latin-1. Both
        // entries then look alike but count as two days, since their bytes differ.
        days.Add("2017-08-30\xe9");      // Latin-1
        QCOMPARE(days.Count(), std::size_t{2});
        QCOMPARE(combo->itemText(0), QString("2017-08-30\u00E9"));
        QCOMPARE(combo->itemText(1), QString("2017-08-30\u00E9"));
    }

    void outlivesItsSelector() {
        auto combo = DaySelector();
        DayList days(combo.get());
        days.Add("2017-08-30");
        // The box is destroyed while the DayList lives on. Add must not touch the dead widget, and
        // it must still know 2017-08-30 as a repeat, so the known days cannot be looked up in the
        // box.
        combo.reset();
        QVERIFY(days.Add("2017-08-31"));
        QVERIFY(!days.Add("2017-08-30"));
        QCOMPARE(days.Count(), std::size_t{2});
    }
};

QTEST_MAIN(DayListTest)
#include "test_day_list.moc"
