/*
 * Drives the weekday dialog by simulated input and checks what it leaves behind. One helper builds
 * the window by its registered name, double-clicks grid rows, ends the dialog and copies out two
 * edit texts and the result code; the data-driven test compares those with its table. The other
 * two tests construct the form directly, to check its fixed texts and its header click.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "parties/UFrmBweekQ.h"
#include "core/WindowRegistry.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

// The weekday chooser: the ticked days come back as numbers and names in week order; an
// untouched or cancelled dialog returns nothing.
class TestWeekChooser : public QObject {
    Q_OBJECT

    struct Outcome {
        QString numbers, names;
        // Neither Accepted (1) nor Rejected (0), so if the name yields no TFrmBweekQ, run()
        // returns this and the result comparison fails even in the rows that expect empty texts.
        int result = -1;
    };
    // Double-clicks the rows in that order, then ends with the named button or Esc.
    static Outcome run(const QList<int>& rows, const QString& end)
    {
        std::unique_ptr<QWidget> w(core::createWindow("TFrmBweekQ"));
        auto* q = qobject_cast<TFrmBweekQ*>(w.get());
        if (!q) return {};
        qrtest::ScriptedAnswerer a;
        a.dialogs << [&](QDialog* d) {
            d->show();
            for (int r : rows) qrtest::doubleClick(q->StringGrid2, q->StringGrid2->model()->index(r, 1));
            // Esc goes to the grid, not to the dialog, so the row passes only if the key closes
            // the dialog from there.
            if (end == QLatin1String("Esc")) QTest::keyClick(q->StringGrid2, Qt::Key_Escape);
            else QTest::mouseClick(d->findChild<QPushButton*>(end), Qt::LeftButton);
            return d->result();
        };
        const int result = ui::execDialog(q);
        // The texts are copied here, while w still owns the window; it is destroyed on return.
        return {.numbers = q->Edit0->text(), .names = q->Edit2->text(), .result = result};
    }

private slots:
    void layout()
    {
        TFrmBweekQ q;
        QCOMPARE(q.windowTitle(), QString("星期几选择"));
        QCOMPARE(q.StringGrid2->rowCount(), 7);
        QCOMPARE(q.StringGrid2->horizontalHeaderItem(0)->text(), QString(" 选择 "));
        QCOMPARE(q.StringGrid2->horizontalHeaderItem(1)->text(), QString(" 季节 "));
        QCOMPARE(q.StringGrid2->item(0, 1)->text(), QString(" 星期日 "));
        QCOMPARE(q.StringGrid2->item(6, 1)->text(), QString(" 星期六 "));
        QVERIFY(q.Edit0->isHidden() && q.Edit2->isHidden());
    }

    void pickedDays_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("names");
        // A number is the row plus one: rows 6 and 0 give 7 and 1, listed as "1, 7". Numbers are
        // joined by a comma and a space, names by a comma alone.
        QTest::newRow("Saturday then Sunday: week order") << QList<int>{6, 0} << "BitBtn1" << "1, 7" << "星期日,星期六";
        QTest::newRow("Monday, Wednesday") << QList<int>{1, 3} << "BitBtn1" << "2, 4" << "星期一,星期三";
        QTest::newRow("whole week") << QList<int>{0, 1, 2, 3, 4, 5, 6} << "BitBtn1" << "1, 2, 3, 4, 5, 6, 7"
                                    << "星期日,星期一,星期二,星期三,星期四,星期五,星期六";
        QTest::newRow("ticked twice is unticked") << QList<int>{2, 4, 2} << "BitBtn1" << "5" << "星期四";
        // Accepted with no day left ticked: the texts match the cancelled rows, and only the
        // result differs.
        QTest::newRow("nothing ticked") << QList<int>{1, 1} << "BitBtn1" << "" << "";
        QTest::newRow("cancelled") << QList<int>{1} << "BitBtn2" << "" << "";
        QTest::newRow("Esc") << QList<int>{1} << "Esc" << "" << "";
    }
    void pickedDays()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, end);
        QFETCH(QString, numbers);
        QFETCH(QString, names);
        const Outcome o = run(rows, end);
        QCOMPARE(o.numbers, numbers);
        QCOMPARE(o.names, names);
        QCOMPARE(o.result, end == QLatin1String("BitBtn1") ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // A click on the title row puts the cursor on the first day.
    void titleClickGoesToFirstDay()
    {
        TFrmBweekQ q;
        q.show();
        // Starts away from row 0, so that the final check can't pass without the cursor moving.
        q.StringGrid2->setCurrentCell(4, 1);
        emit q.StringGrid2->horizontalHeader()->sectionClicked(1);
        QCOMPARE(q.StringGrid2->currentRow(), 0);
    }
};

QR_TEST_MAIN(TestWeekChooser)
#include "tst_weekchooser.moc"
