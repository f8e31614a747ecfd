#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "core/DocServices.h"
#include "platform/ui/ResultGrid.h"
#include "warehouse/UfrmMat_kcCheck.h"
#include <QDir>
#include <functional>

namespace {

// The goods receipt's tables with the columns the stock preview and the clipboard read, made
// here while the receipt is not built; the receipt's own schema makes them later.
void receiptTables()
{
    QStringList have;
    for (const QString& t : db::connection().tables()) have << t.toLower();
    if (!have.contains("mat_rkmt"))
        db::execute(schema::expand("create table Mat_RKmt (ord {ID}, lsh {TEXT} NOT NULL, storeno {TEXT})", db::engine()));
    if (!have.contains("mat_rkdt"))
        db::execute(schema::expand("create table Mat_RKdt (ord {ID}, lsh {TEXT} NOT NULL, matno {TEXT}, matname {TEXT}, "
                                   "gg {TEXT}, colorid {TEXT}, zunit {TEXT}, hsnum {NUM}, alMoney {NUM})",
                                   db::engine()));
}

void receiptLine(const QString& lsh, const QString& matno, const QString& name, double hsnum, double amount)
{
    db::execute("insert into Mat_RKdt(lsh,matno,matname,gg,colorid,zunit,hsnum,alMoney) "
                "values(:l,:m,:n,'500ml','',:u,:h,:a)",
                {{"l", lsh}, {"m", matno}, {"n", name}, {"u", QStringLiteral("瓶")}, {"h", hsnum}, {"a", amount}});
}

// Two goods with units and barcodes; G01 stocked in warehouse 01, G02 only in 02.
void seed()
{
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品','')");
    db::execute("insert into BaseMats(Matno,Matname,xiaolb,unit,Status) values('G01','可乐','A','瓶','0'),"
                "('G02','橙汁','A','瓶','1')");
    db::execute("insert into BaseMats_Unit(matno,unit,hsl,barcode,mark,iscg,isxs) values"
                "('G01','瓶',1,'6901','0','1','1'),('G01','箱',24,'6902','1','0','0'),"
                "('G02','瓶',1,'6903','0','1','1'),('G02','箱',12,'','1','0','0')");
    db::execute("insert into mat_kc(storeno,matno,num,price,alMoney) values('01','G01',10,10,100),('02','G02',7,1,7)");
}

// What the stock preview showed: per row the fields asked for, and whether it was marked.
struct Preview {
    QString title;
    QStringList titles;
    QList<QStringList> rows;
    QList<bool> marked;
    QList<QRgb> pixels;
};

Preview showPreview(int sign, const QString& storeName = QStringLiteral("总仓"), const QString& shot = {})
{
    Preview p;
    qrtest::ScriptedAnswerer a;
    a.dialogs << [&](QDialog* d) {
        d->show();
        auto* w = qobject_cast<TfrmMat_kcCheck*>(d);
        if (!w) return int(QDialog::Rejected);
        ResultGrid* g = w->DBGridEh2;
        p.title = d->windowTitle();
        for (int c = 0; c < g->columnCount(); ++c) p.titles << g->column(c).title;
        QCoreApplication::processEvents();
        const QImage img = g->viewport()->grab().toImage();
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList row;
            for (const char* f : {"storeno", "storename", "matno", "matname", "unit", "kc_num", "kc_alMoney", "c_num",
                                  "c_alMoney", "num", "alMoney"}) {
                const QString field = QString::fromLatin1(f);
                const QVariant v = g->value(r, field);
                row << (g->column(g->columnOf(field)).numeric() ? Fixed::fromVariant(v).toString(2) : db::text(v));
            }
            p.rows << row;
            p.marked << w->rowMarked(r);
            const QRect cell = g->visualRect(g->model()->index(r, g->columnOf("matname")));
            p.pixels << img.pixel(cell.left() + 2, cell.top() + 2);
        }
        if (!shot.isEmpty()) w->grab().save(shot);
        return int(QDialog::Accepted);
    };
    core::ShowKcCheck(" Mat_RKdt ", "mat_rkmt", " R001 ", " 01 ", storeName, sign);
    return p;
}

}

class TestDocServices : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    // The code and unit of a barcode; with a warehouse only goods stocked there. Not found:
    // the message, and the caller's fields keep what they held. Stopped goods are found.
    void barcodeLookUp_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("matNo");   // empty: not found
        QTest::addColumn<QString>("unit");
        QTest::newRow("base unit") << "6901" << "" << "G01" << "瓶";
        QTest::newRow("box, blanks around") << " 6902 " << "" << "G01" << "箱";
        QTest::newRow("stopped goods") << "6903" << "" << "G02" << "瓶";
        QTest::newRow("stocked in the warehouse") << "6902" << "01" << "G01" << "箱";
        QTest::newRow("other warehouse") << "6903" << "02" << "G02" << "瓶";
        QTest::newRow("no stock row there") << "6903" << "01" << "" << "";
        QTest::newRow("unknown") << "6999" << "" << "" << "";
        QTest::newRow("empty: not the units without barcode") << "" << "" << "" << "";
        QTest::newRow("quote") << "69'01" << "01" << "" << "";
    }
    void barcodeLookUp()
    {
        QFETCH(QString, barcode);
        QFETCH(QString, store);
        QFETCH(QString, matNo);
        QFETCH(QString, unit);
        qrtest::ScriptedAnswerer a;
        QString gotMat = "before", gotUnit = "before";
        const bool found = core::GetMatByBarcode(barcode, store, gotMat, gotUnit);
        QCOMPARE(found, !matNo.isEmpty());
        QCOMPARE(gotMat, found ? matNo : QString("before"));
        QCOMPARE(gotUnit, found ? unit : QString("before"));
        QCOMPARE(a.texts(), found ? QStringList{} : QStringList{"条形码不存在?"});
    }

    // Stock plus or minus the document's base quantities and amounts, per goods item (two lines
    // of one item summed); an item without a stock row in this warehouse counts 0 even when
    // another warehouse stocks it; results below zero are drawn white on red.
    void stockPreview_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("g01");
        QTest::addColumn<QStringList>("g02");
        QTest::addColumn<QList<bool>>("marked");
        QTest::newRow("audit adds") << 1 << "库存加操作"
                                    << QStringList{"10.00", "100.00", "5.00", "60.00", "15.00", "160.00"}
                                    << QStringList{"0.00", "0.00", "4.00", "40.00", "4.00", "40.00"}
                                    << QList<bool>{false, false};
        QTest::newRow("audit takes") << -1 << "库存减操作"
                                     << QStringList{"10.00", "100.00", "5.00", "60.00", "5.00", "40.00"}
                                     << QStringList{"0.00", "0.00", "4.00", "40.00", "-4.00", "-40.00"}
                                     << QList<bool>{false, true};
    }
    void stockPreview()
    {
        QFETCH(int, sign);
        QFETCH(QString, operation);
        QFETCH(QStringList, g01);
        QFETCH(QStringList, g02);
        QFETCH(QList<bool>, marked);
        receiptTables();
        db::execute("insert into Mat_RKmt(lsh,storeno) values('R001','01'),('R002','01')");
        receiptLine("R001", "G02", "橙汁", 4, 40);
        receiptLine("R001", "G01", "可乐", 2, 20);
        receiptLine("R001", "G01", "可乐", 3, 40);
        receiptLine("R002", "G01", "可乐", 99, 990);   // another document
        const Preview p = showPreview(sign, QStringLiteral("O'Neil仓"));
        QCOMPARE(p.title, QString("库存预操作显示"));
        QCOMPARE(p.titles.mid(7), (QStringList{"当前库存|数量", "当前库存|金额", "单据|数量", "单据|金额",
                                               operation + "|数量", operation + "|金额"}));
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows[0].mid(0, 5), (QStringList{"01", "O'Neil仓", "G01", "可乐", "瓶"}));
        QCOMPARE(p.rows[0].mid(5), g01);
        QCOMPARE(p.rows[1].mid(2, 2), (QStringList{"G02", "橙汁"}));
        QCOMPARE(p.rows[1].mid(5), g02);
        QCOMPARE(p.marked, marked);
        for (int r = 0; r < 2; ++r)
            QCOMPARE(p.pixels[r] == QColor(Qt::red).rgb(), marked[r]);
    }

    // Nothing is shown while one of the five texts is blank; tables that are not one
    // document's pair are refused before anything reaches the database.
    void stockPreviewRefusals()
    {
        receiptTables();
        qrtest::ScriptedAnswerer a;
        const QString t[5] = {"Mat_RKdt", "Mat_RKmt", "R001", "01", "总仓"};
        for (int blank = 0; blank < 5; ++blank) {
            QString v[5] = {t[0], t[1], t[2], t[3], t[4]};
            v[blank] = "  ";
            core::ShowKcCheck(v[0], v[1], v[2], v[3], v[4], 1);
        }
        QVERIFY(a.dialogTitles.isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, core::ShowKcCheck("Mat_RKdt", "Mat_SYmt", "R001", "01", "总仓", 1));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 core::ShowKcCheck("Mat_RKdt;drop table mat_kc", "Mat_RKmt", "R001", "01", "总仓", 1));
        QVERIFY(a.dialogTitles.isEmpty());
    }

    // "复制" keeps number and line table; "粘贴" reads the copied lines once and empties the
    // clipboard, so a second paste gets nothing.
    void clipboard()
    {
        receiptTables();
        receiptLine("R001", "G01", "可乐", 2, 20);
        receiptLine("R001", "G02", "橙汁", 4, 40);
        receiptLine("R002", "G01", "可乐", 9, 90);
        qrtest::ScriptedAnswerer a;
        QVERIFY(!core::canPaste());
        QVERIFY(core::pasteDocument().isEmpty());
        core::copyDocument(" R001 ", "mat_rkdt");
        QCOMPARE(a.texts(), QStringList{"复制成功！"});
        QCOMPARE(core::session().Clipboard.No, QString("R001"));
        QCOMPARE(core::session().Clipboard.CopyType, QString("Mat_RKdt"));
        QVERIFY(core::canPaste());
        const QList<QSqlRecord> lines = core::pasteDocument();
        QStringList goods;
        for (const QSqlRecord& r : lines) goods << db::text(r.value("matno"));
        goods.sort();
        QCOMPARE(goods, (QStringList{"G01", "G02"}));
        QVERIFY(!core::canPaste());
        QVERIFY(core::session().Clipboard.CopyType.isEmpty());
        QVERIFY(core::pasteDocument().isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, core::copyDocument("R001", "dict_employee"));
        QVERIFY(!core::canPaste());
    }

    // For a look by eye: QR_SCREENSHOTS names a folder.
    void screenshot()
    {
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        receiptTables();
        db::execute("insert into Mat_RKmt(lsh,storeno) values('R001','01')");
        receiptLine("R001", "G01", "可乐", 5, 60);
        receiptLine("R001", "G02", "橙汁", 4, 40);
        showPreview(-1, QStringLiteral("总仓"), QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath("TfrmMat_kcCheck.png"));
    }
};

QR_TEST_MAIN(TestDocServices)
#include "tst_docservices.moc"
