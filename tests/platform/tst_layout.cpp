/*
 * Exercises FormLayoutValue and GridColWidths, which keep window values in FormLayout.ini and
 * table column widths in Gridswidth.ini. The tests pass a mode number, then check the return
 * value, the value or widths handed back, and the raw ini text, so the file format is pinned along
 * with the behaviour. The helpers reach those files through paths::inBin, and a small table
 * fixture supplies a real view whose widths can be set and compared. The order of calls inside a
 * test matters, since later steps read what earlier ones stored.
 */
#include "tests/common/TestHarness.h"
#include "platform/db/Paths.h"
#include "platform/ui/Layout.h"
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <memory>

namespace {

// A file that cannot be opened reads as empty text, so a negative contains() check also passes
// when the file is absent. Without the Text flag, line ends are compared exactly as stored.
QString iniText(const QString& name)
{
    QFile f(paths::inBin(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void writeIni(const QString& name, const QString& text)
{
    QFile f(paths::inBin(name));
    // A failed QVERIFY returns from this helper only; the calling test is marked failed but runs
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// A grid of the given column widths; 0 hides the column.
struct Grid {
    // Declared before the view so that it is destroyed after it; the view does not own its model.
    QStandardItemModel model;
    QTableView view;
    explicit Grid(const QList<int>& widths)
        : model(2, int(widths.size()))
    {
        view.setModel(&model);
        // Keeps the style's own minimum out of the narrow widths used below, such as 5 and 10.
        view.horizontalHeader()->setMinimumSectionSize(1);
        for (int c = 0; c < widths.size(); ++c) {
            if (widths[c] == 0) view.setColumnHidden(c, true);
            else view.setColumnWidth(c, widths[c]);
        }
    }
    // Reports a hidden column as 0, the same form the constructor takes, so whole lists can be
    // compared.
    QList<int> widths() const
    {
        QList<int> l;
        for (int c = 0; c < model.columnCount(); ++c) l << (view.isColumnHidden(c) ? 0 : view.columnWidth(c));
        return l;
    }
};

} // namespace

// QtTest calls init() before each test function, so one test does not build on values another has
// stored.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    void formValueReadWriteIgnoresCase()
    {
        QString v = "keep";
        // Mode 0 reads: with nothing stored it returns false and leaves the caller's variable
        // alone, which lets callers preset a default.
        QVERIFY(!FormLayoutValue("TfrmMat_RK", "CheckBox1", v, 0));
        QCOMPARE(v, QString("keep"));

        QString w = "  1 ";
        QVERIFY(FormLayoutValue("TfrmMat_RK", "CheckBox1", w, 1));
        QVERIFY(FormLayoutValue("tfrmmat_rk", "checkbox1", v, 0));
        QCOMPARE(v, QString("1"));      // read trimmed

        // Plain sections and keys, upper-cased, the value as written.
        const QString text = iniText("FormLayout.ini");
        QVERIFY2(text.contains("[TFRMMAT_RK]\nCHECKBOX1=  1 \n"), qPrintable(text));

        // A second write replaces the value instead of adding a key.
        w = "0";
        QVERIFY(FormLayoutValue("TFRMMAT_RK", "CHECKBOX1", w, 1));
        QCOMPARE(iniText("FormLayout.ini").count("CHECKBOX1="), 1);

        // Modes outside 0 (read), 1 (write) and 2 (delete) are refused with false.
        for (int mode : {3, -1, 5}) QVERIFY(!FormLayoutValue("TfrmMat_RK", "CheckBox1", v, mode));
    }

    void formValueNamesAreStoredLiterally()
    {
        // Characters an INI library would escape or treat as groups.
        QString v = "50% / 已选";
        QVERIFY(FormLayoutValue("Frm/A%1", "Panel 1/Width", v, 1));
        QString r;
        QVERIFY(FormLayoutValue("frm/a%1", "panel 1/width", r, 0));
        QCOMPARE(r, v);
        QVERIFY(iniText("FormLayout.ini").contains("[FRM/A%1]\nPANEL 1/WIDTH=50% / 已选\n"));

        // A value with line breaks cannot plant keys or sections in the file.
        QString bad = "x\n[EVIL]\nK=1";
        QVERIFY(FormLayoutValue("FRM", "NOTE", bad, 1));
        QVERIFY(!FormLayoutValue("EVIL", "K", r, 0));
        QVERIFY(FormLayoutValue("FRM", "NOTE", r, 0));
        // Only the absence of a line break is pinned, not what takes its place.
        QVERIFY(!r.contains('\n'));
    }

    void formValueDeleteErasesSectionAtNextRead()
    {
        QString a = "100", b = "200", other = "7";
        FormLayoutValue("FrmPos", "FrmPos_width", a, 1);
        FormLayoutValue("FrmPos", "FrmPos_Height", b, 1);
        FormLayoutValue("FrmOther", "Edit1", other, 1);

        QString v;
        // Deleting succeeds only for a key that is stored; an unknown key returns false and must
        // not mark the section, or the next line would fail.
        QVERIFY(!FormLayoutValue("FrmPos", "NeverWritten", v, 2));
        QVERIFY(FormLayoutValue("FrmPos", "FrmPos_width", v, 2));
        QVERIFY(!FormLayoutValue("FrmPos", "FrmPos_width", v, 2));     // gone already
        QVERIFY(iniText("FormLayout.ini").contains("!@#DelFlag=!@#123"));

        // The other key of the window is lost with the section; the caller's value stays.
        v = "default";
        // Height was stored as 200 and never deleted itself, yet this read fails: it meets the
        // mark left by deleting the width and erases the whole section.
        QVERIFY(!FormLayoutValue("FrmPos", "FrmPos_Height", v, 0));
        QCOMPARE(v, QString("default"));
        QVERIFY(!iniText("FormLayout.ini").contains("[FRMPOS]"));
        QVERIFY(!FormLayoutValue("FrmPos", "FrmPos_Height", v, 0));

        // Other windows keep their values, and the window can store again.
        QVERIFY(FormLayoutValue("FrmOther", "Edit1", v, 0));
        QCOMPARE(v, QString("7"));
        QVERIFY(FormLayoutValue("FrmPos", "FrmPos_Height", b, 1));
        QVERIFY(FormLayoutValue("FrmPos", "FrmPos_Height", v, 0));
        QCOMPARE(v, QString("200"));
    }

    void gridWidthsWriteAndRead()
    {
        Grid saved({80, 0, 120});
        // Mode 4 saves under the given name and mode 3 applies what was saved. The hidden middle
        // column is written as 0.
        QCOMPARE(GridColWidths(&saved.view, 4, "TfrmMat_RK!@#DBGridEh1"), 1);
        QVERIFY(iniText("Gridswidth.ini").contains("[TFRMMAT_RK!@#DBGRIDEH1]\nColcount=3\nColwidths=80,0,120\n"));

        QCOMPARE(GridColWidths(&saved.view, 3, "NoSuchWindow"), 0);

        // A visible column saved as 0 becomes hidden; the others take their widths.
        Grid g({50, 50, 50});
        QCOMPARE(GridColWidths(&g.view, 3, "tfrmmat_rk!@#dbgrideh1"), 1);
        QCOMPARE(g.widths(), (QList<int>{80, 0, 120}));

        // A hidden column stays hidden although its saved width is not 0.
        Grid h({50, 50, 0});
        QCOMPARE(GridColWidths(&h.view, 3, "TFRMMAT_RK!@#DBGRIDEH1"), 1);
        QCOMPARE(h.widths(), (QList<int>{80, 0, 0}));

        // Saved for another column count: answered, nothing changed.
        Grid four({40, 41, 42, 43});
        // A result of 1 means a saved section was found, not that widths were applied: Colcount is
        // 3 and this grid has 4 columns.
        QCOMPARE(GridColWidths(&four.view, 3, "TFRMMAT_RK!@#DBGRIDEH1"), 1);
        QCOMPARE(four.widths(), (QList<int>{40, 41, 42, 43}));
    }

    void gridWidthsSharedSectionsAndOddValues()
    {
        Grid g({60, 70});
        // Modes 0 and 1 read shared sections, [default] and [public], and mode 2 writes [public];
        // the name passed with mode 2 is not used.
        QCOMPARE(GridColWidths(&g.view, 1, QString()), 0);
        QCOMPARE(GridColWidths(&g.view, 2, "ignored"), 1);
        QVERIFY(iniText("Gridswidth.ini").contains("[public]\nColcount=2\nColwidths=60,70\n"));
        QCOMPARE(GridColWidths(&g.view, 0, QString()), 0);
        // Moves the first column away from its saved 60, so the read below has something to
        // restore.
        g.view.setColumnWidth(0, 5);
        QCOMPARE(GridColWidths(&g.view, 1, QString()), 1);
        QCOMPARE(g.widths(), (QList<int>{60, 70}));

        writeIni("Gridswidth.ini", "; kept\n[default]\nColcount= 3 \nColwidths=abc, 90 ,\n");
        // Not a number reads 0 (hidden); "a,b," holds two items, the third column keeps its width.
        Grid d({50, 50, 50});
        // Items are trimmed before conversion: "abc" gives 0 and hides the first column, " 90 "
        // gives 90, and nothing follows the last comma, so the third stays at 50.
        QCOMPARE(GridColWidths(&d.view, 0, QString()), 1);
        QCOMPARE(d.widths(), (QList<int>{0, 90, 50}));
        GridColWidths(&d.view, 2, QString());
        // Saving [public] must leave the comment line and the other section in place at the top.
        QVERIFY(iniText("Gridswidth.ini").startsWith("; kept\n[default]\n"));
        QCOMPARE(GridColWidths(&g.view, 6, "X"), 0);
        QCOMPARE(GridColWidths(nullptr, 3, "X"), 0);
    }

    void gridDeleteThenWriteErasesWithoutApplying()
    {
        Grid g({80, 90});
        QCOMPARE(GridColWidths(&g.view, 5, "FrmGoods"), 0);      // nothing to delete
        GridColWidths(&g.view, 4, "FrmGoods");
        QCOMPARE(GridColWidths(&g.view, 5, "FrmGoods"), 1);
        QVERIFY(iniText("Gridswidth.ini").contains("[FRMGOODS]\nDelFlag=1\n"));
        QVERIFY(!iniText("Gridswidth.ini").contains("Colwidths"));

        g.view.setColumnWidth(0, 33);
        // Saving does not clear DelFlag, so the new widths 33 and 90 are already doomed: the next
        // read erases them.
        QCOMPARE(GridColWidths(&g.view, 4, "FrmGoods"), 1);     // beside the flag
        QVERIFY(iniText("Gridswidth.ini").contains("DelFlag=1"));

        Grid fresh({10, 20});
        // Answers 1 because the section still existed, but drops it without applying it; the same
        // call afterwards finds nothing and answers 0.
        QCOMPARE(GridColWidths(&fresh.view, 3, "FrmGoods"), 1);
        QCOMPARE(fresh.widths(), (QList<int>{10, 20}));
        QVERIFY(!iniText("Gridswidth.ini").contains("FRMGOODS"));
        QCOMPARE(GridColWidths(&fresh.view, 3, "FrmGoods"), 0);
    }

    void sizingModesNeverTouchTheFile()
    {
        Grid g({80, 90});
        QHeaderView* header = g.view.horizontalHeader();
        // Interactive is Qt's default, so starting from Fixed makes the change by mode 10 visible.
        header->setSectionResizeMode(QHeaderView::Fixed);
        QCOMPARE(GridColWidths(&g.view, 10, "FrmGoods"), 1);
        QCOMPARE(header->sectionResizeMode(1), QHeaderView::Interactive);
        QVERIFY(!QFile::exists(paths::inBin("Gridswidth.ini")));

        GridColWidths(&g.view, 4, "FrmGoods");
        const QString before = iniText("Gridswidth.ini");
        // Mode 11 fixes the columns and mode 10 frees them again; neither may alter the saved text
        // or the current widths.
        QCOMPARE(GridColWidths(&g.view, 11, "FrmGoods"), 1);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(GridColWidths(&g.view, 10, QString()), 1);
        QCOMPARE(iniText("Gridswidth.ini"), before);
        QCOMPARE(g.widths(), (QList<int>{80, 90}));
    }
};

QR_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
