#include "tests/common/TestHarness.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/ResultGrid.h"
#include <QScopeGuard>
#include <QHeaderView>
#include <QStandardPaths>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <zip.h>

using office::XlsxRange;

class TestXlsx : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_opened;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // 商品|编码 (a text code), 商品|名称, 数量 (numeric), footer of sums.
    static GridSnapshot goodsGrid()
    {
        GridSnapshot g;
        g.columns = {{"matno", "商品|编码", false}, {"matname", "商品|名称", false}, {"hidden", "隐藏", false, false},
                     {"sl", "数量", true}};
        g.rows = {{"007", "苹果", "x", 12.5}, {"010", "梨", "y", 0}, {"011", "桃", "z", QVariant()}};
        g.footer = {"记录数:", 3, QVariant(), 12.5};
        return g;
    }

    static office::XlsxSheet readBack(const QString& path)
    {
        office::XlsxBook book;
        QString why;
        if (!office::readXlsx(path, book, &why)) qWarning("%s", qPrintable(why));
        return book.sheets.value(0);
    }

    // The first sheet's XML as written, to see the text a number cell holds.
    static QByteArray sheetXml(const QString& path)
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!z) return {};
        zip_stat_t st;
        QByteArray out;
        if (zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st) == 0)
            if (zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0)) {
                out.resize(qsizetype(st.size));
                if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size)) out.clear();
                zip_fclose(f);
            }
        zip_discard(z);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        office::setOpenHook([this](const QString& p) {
            m_opened << p;
            return true;
        });
    }
    void cleanupTestCase() { office::setOpenHook({}); }
    void init() { m_opened.clear(); }

    void gridWithTwoLevelTitleAndFooter()
    {
        qrtest::ScriptedAnswerer answers;
        const QString path = file("grid.xlsx");
        DBGridToExcel(goodsGrid(), "商品查询", 2, path);
        QCOMPARE(answers.texts(), QStringList{"已导出到: " + QDir::toNativeSeparators(path)});
        QCOMPARE(m_opened, QStringList{path});

        const office::XlsxSheet s = readBack(path);
        // Titles: two rows; the hidden column is left out.
        QCOMPARE(s.text(0, 0), QString("序号"));
        QCOMPARE(s.text(0, 1), QString("商品"));
        QCOMPARE(s.text(1, 1), QString("编码"));
        QCOMPARE(s.text(1, 2), QString("名称"));
        QCOMPARE(s.text(0, 3), QString("数量"));
        QCOMPARE(s.columnCount, 4);
        QList<XlsxRange> want{{0, 0, 1, 0}, {0, 1, 0, 2}, {0, 3, 1, 3}};
        for (const auto& m : want) QVERIFY2(s.merges.contains(m), qPrintable(QString("missing merge %1,%2").arg(m.firstRow).arg(m.firstCol)));
        QCOMPARE(s.merges.size(), want.size());

        // Data: serials and numbers numeric, the code in a text column keeps its zeros,
        // a number that shows "0" is an empty cell, an empty number stays empty.
        QCOMPARE(s.value(2, 0), QVariant(1.0));
        QCOMPARE(s.value(2, 1), QVariant("007"));
        QCOMPARE(s.text(2, 2), QString("苹果"));
        QVERIFY(s.isNumber(2, 3));
        QCOMPARE(s.value(2, 3).toDouble(), 12.5);
        QVERIFY(!s.has(3, 3));
        QVERIFY(!s.has(4, 3));
        QCOMPARE(s.value(4, 0), QVariant(3.0));

        // Footer line: the next serial, then the footer texts and sums.
        QCOMPARE(s.value(5, 0), QVariant(4.0));
        QCOMPARE(s.text(5, 1), QString("记录数:"));
        QCOMPARE(s.value(5, 2), QVariant(3.0));
        QCOMPARE(s.value(5, 3), QVariant(12.5));
        QCOMPARE(s.rowCount, 6);
    }

    // A result grid exported holds what the screen shows: each number in its column's format
    // (10.8333 shown as 10.83 is 10.83), a cell that shows "0" empty while "0.00" stays a zero,
    // and footers that are the sums of the figures held, rounded once as the screen's footer
    // rounds them (10.8333 and three 3.3333, shown 10.83 and 3.33, foot 20.83; 1.5 + 1.5 + 2 whole
    // pieces, shown 2, 2 and 2, foot 5).
    void exportHoldsWhatTheGridShows()
    {
        using C = GridColumn;
        ResultGrid grid;
        grid.setFooterVisible(true);
        grid.setColumns({{.field = "matno", .title = "编码"},
                         {.field = "cost", .title = "成本额", .kind = C::Number, .format = "0.00", .footer = C::Sum},
                         {.field = "qty", .title = "数量", .kind = C::Number, .format = "0.##", .footer = C::Sum},
                         {.field = "n", .title = "件数", .kind = C::Integer, .footer = C::Sum}});
        grid.setRows({{"G1", 10.8333, 1.255, 1.5},
                      {"G2", 3.3333, 0, 1.5},
                      {"G3", 3.3333, 0.004, 0},
                      {"G4", 3.3333, 2, 2}});
        QCOMPARE(grid.footerText(1), QString("20.83"));
        QCOMPARE(grid.footerText(2), QString("3.26"));
        QCOMPARE(grid.footerText(3), QString("5"));

        qrtest::ScriptedAnswerer answers;
        const QString path = file("shown.xlsx");
        DBGridToExcel(&grid, "成本", 0, path);
        const office::XlsxSheet s = readBack(path);
        const QList<QVariantList> want{{10.83, 1.26, 2.0}, {3.33, QVariant(), 2.0}, {3.33, QVariant(), QVariant()},
                                       {3.33, 2.0, 2.0}};
        for (int r = 0; r < want.size(); ++r)
            for (int c = 0; c < 3; ++c)
                QVERIFY2(s.value(r + 1, c + 2) == want[r][c],
                         qPrintable(QString("row %1 col %2: %3").arg(r).arg(c).arg(s.value(r + 1, c + 2).toString())));
        QCOMPARE(s.value(5, 2).toDouble(), 20.83);
        QCOMPARE(s.value(5, 3).toDouble(), 3.26);
        QCOMPARE(s.value(5, 4).toDouble(), 5.0);

        // A zero a money column shows as 0.00 is a zero.
        grid.setRows({{"G1", 0, 1, 1}});
        DBGridToExcel(&grid, "成本", 0, path);
        QVERIFY(readBack(path).isNumber(1, 2));
        QCOMPARE(readBack(path).value(1, 2).toDouble(), 0.0);
    }

    // A number goes out as the decimal the grid shows: the footer 90.76 is stored as 90.76, not
    // as the sixteen digits 90.76000000000001 of its binary value; a cell likewise.
    void numbersAreStoredAsShown()
    {
        using C = GridColumn;
        ResultGrid grid;
        grid.setFooterVisible(true);
        grid.setColumns({{.field = "matno", .title = "编码"},
                         {.field = "je", .title = "金额", .kind = C::Number, .format = "0.00", .footer = C::Sum},
                         {.field = "sl", .title = "数量", .kind = C::Number, .footer = C::Sum}});
        grid.setRows({{"G1", 45.38, 0.1}, {"G2", 45.38, 0.2}});
        QCOMPARE(grid.footerText(1), QString("90.76"));
        qrtest::ScriptedAnswerer answers;
        const QString path = file("cents.xlsx");
        DBGridToExcel(&grid, "商品月报表", 0, path);
        const QByteArray xml = sheetXml(path);
        QVERIFY2(xml.contains("<v>90.76</v>") && xml.contains("<v>45.38</v>") && xml.contains("<v>0.3</v>"), xml.constData());
        QVERIFY(!xml.contains("0000000"));
        QVERIFY(readBack(path).value(3, 2).toDouble() == 90.76);
    }

    // A grid that numbers its own rows keeps its columns: no second serial column, and its
    // footer line is its own (no number before it).
    void gridWithItsOwnSerial()
    {
        GridSnapshot g;
        g.columns = {{"no", "序号", true}, {"name", "名称", false}, {"num", "份数", true, true, 50, "#.##"}};
        g.rows = {{1, "青菜", 2.5}, {2, "萝卜", 4}};
        g.footer = {"记录数:2", "合计:", 6.5};
        const QString path = file("own.xlsx");
        QVERIFY(office::writeGridXlsx(path, g, "t", 0, nullptr, {"会员配送表", "从 到"}, false));
        const office::XlsxSheet s = readBack(path);
        QCOMPARE(s.text(0, 0), QString("会员配送表"));
        QCOMPARE(s.merges.value(0), (XlsxRange{0, 0, 0, 2}));
        QCOMPARE(s.text(2, 0), QString("序号"));
        QCOMPARE(s.text(2, 1), QString("名称"));
        QCOMPARE(s.text(2, 2), QString("份数"));
        QCOMPARE(s.columnCount, 3);
        QCOMPARE(s.value(3, 0).toDouble(), 1.0);
        QCOMPARE(s.value(4, 2).toDouble(), 4.0);
        QCOMPARE(s.text(5, 0), QString("记录数:2"));
        QCOMPARE(s.text(5, 1), QString("合计:"));
        QCOMPARE(s.value(5, 2).toDouble(), 6.5);
        QCOMPARE(s.rowCount, 6);
    }

    void sameGroupUnderDifferentParentsIsNotMerged()
    {
        GridSnapshot g;
        g.columns = {{"a", "入库|数量|本月"}, {"b", "出库|数量|本月"}, {"c", "出库|数量|累计"}, {"d", "备注"}};
        g.rows = {{"1", "2", "3", "x"}};
        const QString path = file("three.xlsx");
        QVERIFY(office::writeGridXlsx(path, g, "t", 0));
        const office::XlsxSheet s = readBack(path);
        QCOMPARE(s.text(0, 1), QString("入库"));
        QCOMPARE(s.text(0, 2), QString("出库"));
        QCOMPARE(s.text(1, 1), QString("数量"));
        QCOMPARE(s.text(1, 2), QString("数量"));
        QCOMPARE(s.text(2, 3), QString("累计"));
        QList<XlsxRange> want{{0, 0, 2, 0}, {0, 2, 0, 3}, {1, 2, 1, 3}, {0, 4, 2, 4}};
        for (const auto& m : want) QVERIFY(s.merges.contains(m));
        QCOMPARE(s.merges.size(), want.size());   // no merge of 数量 across 入库 and 出库
        QCOMPARE(s.value(3, 1), QVariant("1"));   // text columns stay text
    }

    void emptyGridGivesTitlesAndFooterNumberedOne()
    {
        GridSnapshot g = goodsGrid();
        g.rows.clear();
        g.footer.clear();
        const QString path = file("empty.xlsx");
        QVERIFY(office::writeGridXlsx(path, g, "t", 0));
        const office::XlsxSheet s = readBack(path);
        QCOMPARE(s.value(2, 0), QVariant(1.0));
        QCOMPARE(s.rowCount, 3);
    }

    void treeExport()
    {
        QTreeWidget tree;
        auto* root = new QTreeWidgetItem(&tree, {"【部门】"});
        auto* a = new QTreeWidgetItem(root, {"[001]总部"});
        new QTreeWidgetItem(a, {"[00101]财务部"});
        new QTreeWidgetItem(root, {"[002]门店"});
        const QString path = file("tree.xlsx");
        qrtest::ScriptedAnswerer answers;
        TreeToExcel(&tree, "部门", path);
        QCOMPARE(m_opened, QStringList{path});
        office::XlsxSheet s = readBack(path);
        const QStringList header{"序号", "编码", "名称"};
        for (int c = 0; c < 3; ++c) QCOMPARE(s.text(0, c), header[c]);
        QCOMPARE(s.text(2, 1), QString("00101"));
        QCOMPARE(s.text(2, 2), QString("财务部"));
        QCOMPARE(s.text(3, 1), QString("002"));
        QCOMPARE(s.text(4, 1), QString("记录数"));
        QCOMPARE(s.value(4, 2), QVariant(3.0));

        QTreeWidget lone;
        new QTreeWidgetItem(&lone, {"【部门】"});
        QVERIFY(office::writeTreeXlsx(path, &lone, "x"));
        s = readBack(path);
        QCOMPARE(s.value(1, 0), QVariant(1.0));
        QCOMPARE(s.text(1, 1), QString("记录数"));
        QCOMPARE(s.value(1, 2), QVariant(0.0));
    }

    void tableViewSkipsHiddenAndKeepsSpans()
    {
        QStandardItemModel model(3, 3);
        model.setHorizontalHeaderLabels({"编码", "隐藏", "数量"});
        const QStringList cells{"001", "h", "5", "002", "h", "6", "合计", "h", "11"};
        for (int i = 0; i < cells.size(); ++i) model.setItem(i / 3, i % 3, new QStandardItem(cells[i]));
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(1, true);
        view.setRowHidden(1, true);
        view.setSpan(2, 0, 1, 2);   // spans into the hidden column only: no merge left
        const QString path = file("table.xlsx");
        qrtest::ScriptedAnswerer answers;
        QVERIFY(GridToExcel(&view, "报表", 0, path));
        office::XlsxSheet s = readBack(path);
        QCOMPARE(s.text(0, 0), QString("编码"));
        QCOMPARE(s.text(0, 1), QString("数量"));
        QCOMPARE(s.value(1, 0), QVariant("001"));
        QCOMPARE(s.value(1, 1), QVariant("5"));    // flag 0: text
        QCOMPARE(s.text(2, 0), QString("合计"));
        QCOMPARE(s.rowCount, 3);
        QVERIFY(s.merges.isEmpty());

        view.setColumnHidden(1, false);
        QVERIFY(office::writeTableXlsx(path, &view, "报表", false));
        s = readBack(path);
        QCOMPARE(s.merges, (QList<XlsxRange>{{2, 0, 2, 1}}));
        QVERIFY(s.isNumber(1, 2));
    }

    // The save dialog starts in the documents folder with the title as the name; the file goes
    // where the operator chose, the operator is told where, then it is opened.
    void exportGoesWhereTheOperatorChooses_data()
    {
        QTest::addColumn<QString>("chosen");     // empty: the dialog is cancelled
        QTest::addColumn<QString>("written");
        QTest::newRow("chosen file") << "out.xlsx" << "out.xlsx";
        QTest::newRow("suffix added") << "商品 清单" << "商品 清单.xlsx";
        QTest::newRow("other suffix kept, .xlsx added") << "清单.xls" << "清单.xls.xlsx";
        QTest::newRow("cancelled") << "" << "";
    }
    void exportGoesWhereTheOperatorChooses()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        qrtest::ScriptedAnswerer answers;
        if (!chosen.isEmpty()) answers.files << file(chosen);
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        DBGridToExcel(goodsGrid(), "商品/查询 表", 2);
        QCOMPARE(answers.dialogDirs.size(), 1);
        QCOMPARE(QFileInfo(answers.dialogDirs[0]).fileName(), QString("商品_查询_表.xlsx"));
        QVERIFY2(QFileInfo(QFileInfo(answers.dialogDirs[0]).absolutePath()).isDir(), qPrintable(answers.dialogDirs[0]));
        if (written.isEmpty()) {
            QVERIFY(answers.shown.isEmpty());
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
            return;
        }
        const QString path = file(written);
        QCOMPARE(answers.texts(), QStringList{"已导出到: " + QDir::toNativeSeparators(path)});
        QCOMPARE(m_opened, QStringList{path});
        QCOMPARE(readBack(path).value(2, 1), QVariant("007"));
        QFile::remove(path);
    }

    // The export dialog starts in the last folder used, else in the documents folder when there
    // is one, else in the home folder; never in the working folder. A name with a wildcard is
    // refused and nothing is written.
    void exportDialogStartsWhereAFileCanGo()
    {
        QTemporaryDir home, work, chosen;
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QString oldWork = QDir::currentPath();
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        QDir::setCurrent(work.path());
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
            else qputenv("XDG_CONFIG_HOME", oldConfig);
            QDir::setCurrent(oldWork);
        });
        // The last folder of the earlier tests is gone.
        {
            QTemporaryDir gone;
            qrtest::ScriptedAnswerer a;
            a.files << gone.filePath("x.xlsx");
            DBGridToExcel(goodsGrid(), "x");
        }
        qrtest::ScriptedAnswerer a;
        DBGridToExcel(goodsGrid(), "库存");
        QVERIFY(QDir(home.path()).mkdir("Documents"));
        DBGridToExcel(goodsGrid(), "库存");
        a.files << chosen.filePath("a.xlsx");
        DBGridToExcel(goodsGrid(), "库存");
        DBGridToExcel(goodsGrid(), "库存");
        QCOMPARE(a.dialogDirs, (QStringList{QDir(home.path()).filePath("库存.xlsx"),
                                            QDir(home.filePath("Documents")).filePath("库存.xlsx"),
                                            QDir(home.filePath("Documents")).filePath("库存.xlsx"),
                                            QDir(chosen.path()).filePath("库存.xlsx")}));
        QVERIFY(QFileInfo::exists(chosen.filePath("a.xlsx")));

        for (const QString name : {"a*.xlsx", "b?.xlsx"}) {
            a.clear();
            a.files << chosen.filePath(name);
            DBGridToExcel(goodsGrid(), "库存");
            QCOMPARE(a.texts(), QStringList{"文件名中不能有 * 或 ? ,请重新输入!"});
        }
        QCOMPARE(QDir(chosen.path()).entryList(QDir::Files), QStringList{"a.xlsx"});
        QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList());
    }

    // A name with a wildcard is refused with "请重新输入" and the dialog comes back with that name
    // in its folder; the name typed next is written.
    void wildcardNameAsksAgain()
    {
        qrtest::ScriptedAnswerer a;
        a.files << file("a*.xlsx") << file("b.xlsx");
        DBGridToExcel(goodsGrid(), "库存");
        QCOMPARE(a.dialogDirs.size(), 2);
        QCOMPARE(a.dialogDirs[1], file("a*.xlsx"));
        QCOMPARE(a.texts(), (QStringList{"文件名中不能有 * 或 ? ,请重新输入!",
                                         "已导出到: " + QDir::toNativeSeparators(file("b.xlsx"))}));
        QVERIFY(QFileInfo::exists(file("b.xlsx")));
        QVERIFY(!QFileInfo::exists(file("a*.xlsx")));
        QFile::remove(file("b.xlsx"));
    }

    // An export whose name is a link planted there says why it wrote nothing, naming the file;
    // the file the link points at stays as it was.
    void linkAtTheNameIsNamed()
    {
        QFile target(file("theirs.txt"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("theirs");
        target.close();
        QVERIFY(QFile::link(file("theirs.txt"), file("linked.xlsx")));
        qrtest::ScriptedAnswerer answers;
        DBGridToExcel(goodsGrid(), "x", 0, file("linked.xlsx"));
        QCOMPARE(answers.texts(), QStringList{"导出excel失败，有错误.\n文件 " + QDir::toNativeSeparators(file("linked.xlsx"))
                                              + " 是一个符号链接,本程序不会写入它指向的文件。请删除这个链接后再试。"});
        QVERIFY(m_opened.isEmpty());
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("theirs"));
        QFile::remove(file("linked.xlsx"));
        QFile::remove(file("theirs.txt"));
    }

    // A failed write is told and opens nothing; no spreadsheet program to open the written
    // file is no failure.
    void failuresAreShownNotThrown()
    {
        qrtest::ScriptedAnswerer answers;
        DBGridToExcel(goodsGrid(), "x", 0, file("no/such/folder/x.xlsx"));
        QCOMPARE(answers.texts(), QStringList{"导出excel失败，有错误."});
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!QApplication::overrideCursor());

        answers.clear();
        office::setOpenHook([](const QString&) { return false; });
        answers.files << file("noprogram.xlsx");
        QTreeWidget tree;
        new QTreeWidgetItem(new QTreeWidgetItem(&tree, {"【部门】"}), {"[001]总部"});
        TreeToExcel(&tree, "部门");
        QCOMPARE(answers.texts(), QStringList{"已导出到: " + QDir::toNativeSeparators(file("noprogram.xlsx"))});
        QVERIFY(QFileInfo(file("noprogram.xlsx")).size() > 0);
        office::setOpenHook([this](const QString& p) {
            m_opened << p;
            return true;
        });
    }

    void readerRejectsWhatIsNoWorkbook()
    {
        office::XlsxBook book;
        QString why;
        QVERIFY(!office::readXlsx(file("missing.xlsx"), book, &why));
        QVERIFY(!why.isEmpty());
        QFile f(file("plain.xlsx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a zip");
        f.close();
        QVERIFY(!office::readXlsx(f.fileName(), book, &why));
    }
};

QR_TEST_MAIN(TestXlsx)
#include "tst_xlsx.moc"
