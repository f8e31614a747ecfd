#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "../common/ClerkKeys.h"
#include "../common/MouseRoads.h"
#include "core/Session.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/devices/TextReceipt.h"
#include "pos/CheckoutReceipt.h"
#include "pos/CheckoutTiles.h"
#include "pos/PosWidgets.h"
#include "pos/RetailEntry.h"
#include "pos/RetailReceipt.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmMat_XchuPos.h"
#include "pos/UfrmVip_Jz_Gz.h"
#include "pos/UfrmVip_Jz_xgNum.h"
#include "pos/UfrmVip_jzPos.h"
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTreeWidget>
#include <optional>
#include <memory>
#include <random>

// Both desks driven by a random walk of a cashier's keys and clicks through many bills: scans,
// tiles, figures typed into cells ended by Enter, Tab, a click or nothing at all, F1, the
// discount boxes, member cards, refusals, holds and recalls, returns, and F2/F8/F3/F5 at any
// moment. After each bill the desk must have charged exactly what it stored. The seed is
// printed with any failure; QR_DESK_WALK_SEED replays it, QR_DESK_WALK_BILLS sets the bills
// per desk.
namespace {

// Site S01 with warehouse 01. Goods G1 咖啡 9.99, G2 面包 1.25, G3 牛奶 20.99 with costs that do
// not divide evenly; service items X01 洗车 33.00, X02 打蜡 9.99, X03 擦鞋 0.05. Card V1 of 张三
// (90 %) and V2 of 李四 (100 %), each with 100000.00; on-account customer K1.
void seed()
{
    auto fx = [](const char* t) { return Fixed::fromString(t); };
    qrtest::Shop()
        .store("01", "总仓")
        .site({.code = "S01", .name = "一店", .storeNo = "01", .mark = 0})
        .goods({.matno = "G1", .name = "咖啡", .unit = "杯",
                .units = {{.unit = "杯", .barcode = "6901", .cgprice = Fixed(5), .xsprice = fx("9.99")}}})
        .goods({.matno = "G2", .name = "面包", .unit = "个",
                .units = {{.unit = "个", .barcode = "6902", .cgprice = fx("0.5"), .xsprice = fx("1.25")}}})
        .goods({.matno = "G3", .name = "牛奶", .unit = "盒",
                .units = {{.unit = "盒", .barcode = "6903", .cgprice = Fixed(14), .xsprice = fx("20.99")}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100000), .price = fx("3.3333"), .amount = fx("333333.33")})
        .stock({.store = "01", .matno = "G2", .num = Fixed(100000), .price = fx("0.3333"), .amount = fx("33333.33")})
        .stock({.store = "01", .matno = "G3", .num = Fixed(100000), .price = fx("14.1428"), .amount = fx("1414285.71")})
        .serviceItem({.site = "S01", .code = "X01", .name = "洗车", .price = Fixed(33), .sort = 1})
        .serviceItem({.site = "S01", .code = "X02", .name = "打蜡", .price = fx("9.99"), .sort = 2})
        .serviceItem({.site = "S01", .code = "X03", .name = "擦鞋", .price = fx("0.05"), .sort = 3})
        .cardCategory({.lb = "L1", .name = "金卡", .avgjf = Fixed(1)})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .discount = Fixed(90), .balance = Fixed(100000)})
        .card({.cardId = "V2", .cdNo = "102", .cdName = "李四", .discount = Fixed(100), .balance = Fixed(100000)})
        .onAccountCustomer("K1", "挂账甲");
    for (const char* code : {"X01", "X02", "X03"})
        db::execute("insert into xm_info(xm_no, xm_name, dj) select XM_no, XM_name, dj from basecounter_xm where XM_no = :x",
                    {{"x", QString::fromLatin1(code)}});
    // Receipts go to a file, the drawer's pulse to another.
    ini::PlainIni d(paths::inBin(core::session().UserPath.SysDataIni));
    d.write("INPUTPORT", "TicketPdf", QDir(qrtest::programDir()).filePath("receipt.pdf"));
    d.write("INPUTPORT", "DrawerPort", QDir(qrtest::programDir()).filePath("drawer.bin"));
    d.save();
}

Fixed money(const QString& sql, const db::Params& p = {}) { return Fixed::fromVariant(db::scalar(sql, p)); }

QSet<QString> auditedBills(const QString& header)
{
    QSet<QString> out;
    for (const QString& r : qrtest::rowsText("select lsh from " + header + " where flag = '1'")) out << r;
    return out;
}

QHash<QString, Fixed> stock()
{
    QHash<QString, Fixed> out;
    for (const QSqlRecord& r : db::records("select matno, num from mat_kc where storeno = '01'"))
        out[db::text(r.value(0))] = Fixed::fromVariant(r.value(1));
    return out;
}

QHash<QString, Fixed> cardBalances()
{
    QHash<QString, Fixed> out;
    for (const QSqlRecord& r : db::records("select card_id, CardValue from Vip_Cardinfo"))
        out[db::text(r.value(0))] = Fixed::fromVariant(r.value(1));
    return out;
}

quint32 walkSeed()
{
    bool ok = false;
    const quint32 s = qEnvironmentVariable("QR_DESK_WALK_SEED").toUInt(&ok);
    return ok ? s : QRandomGenerator::global()->generate();
}

int billsPerDesk()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QR_DESK_WALK_BILLS", &ok);
    return ok && n > 0 ? n : 150;
}

// One desk under the walk. The cashier's keys go where the focus is, as a keyboard's do.
class Walker {
public:
    Walker(QDialog* desk, LineGrid* grid, bool retail, quint32 seed)
        : m_desk(desk), m_grid(grid), m_retail(retail), m_seed(seed), m_rng(seed)
    {
    }

    qrtest::ScriptedAnswerer answers;
    QStringList log;                          // what the current bill went through
    QString failure;                          // the first check that failed, with the walk's story

    // The walk's own bill, kept from the keys it sent and what the desk said: each goods (item)
    // code's count, and whether its amounts follow the list prices (no card or whole-bill
    // discount, no price or amount typed). A step whose outcome the walk does not follow (a bill
    // it did not see held taken back) leaves the bill unknown until the next one.
    struct Model {
        QMap<QString, Fixed> counts;
        bool known = true;
        bool listPrices = true;
    };
    Model model;
    QHash<QString, Model> held;               // bills the walk held, by number
    QHash<QString, Fixed> listPrice;          // code → price without discount
    std::function<QString()> number;          // the bill number the desk shows
    QString codeField;
    // The tenders the walk typed into the payment dialog.
    struct Tender {
        Fixed cash, bank, online, card;
    } tender;
    // A figure typed into a cell and left open: the next step ends it.
    struct Open {
        QString code, field, text;
    };
    std::optional<Open> open;

    static bool sharedRefusal(const QString& t)
    {
        return t.contains(QStringLiteral("不是有效的数字")) || t.contains(QStringLiteral("只能输入整数"))
               || t.contains(QStringLiteral("不能输入负数"));
    }
    // A shared refusal of the figure typed: one that quotes another text refused another box.
    static bool refusalOf(const QString& t, const QString& typed)
    {
        return sharedRefusal(t) && (!t.startsWith(u'"') || t.startsWith('"' + typed.trimmed() + '"'));
    }
    // What was said since `from` (an index into answers.shown).
    QStringList saidSince(int from) const { return answers.texts().mid(from); }

    // A figure taken into a cell of the line of code: a count is the count, anything else
    // leaves the list prices.
    void taken(const QString& code, const QString& field, const QString& text)
    {
        if (code.isEmpty()) return;
        if (field != QLatin1String("num")) {
            model.listPrices = false;
            return;
        }
        // Read the clerk's way from what the keys made; a text the walk will not guess at
        // leaves the bill unknown.
        const clerk::Reading r = clerk::read(text);
        if (r.what == clerk::Reading::Empty) model.counts[code] = Fixed();
        else if (r.what == clerk::Reading::Figure && r.wholeDigits <= 14 && r.places <= 4) model.counts[code] = r.value;
        else model.known = false;
    }

    // Types text into a cell's open editor key by key, the walk's own account of what the keys
    // make kept beside it: after every key the editor shows that, or the walk fails. What the keys
    // made, with the editor's rules as the walk knows them.
    clerk::Keys typeCounted(QLineEdit* editor, const QString& text) { return typeCounted(editor, text, clerk::Keys(editor)); }
    // The same from keys already under way (the key that opened the editor).
    clerk::Keys typeCounted(QLineEdit* editor, const QString& text, clerk::Keys keys)
    {
        QPointer<QLineEdit> e = editor;
        for (QChar c : text) {
            if (!e) break;
            qrtest::typeKeys(e, QString(c));
            keys.type(c);
            if (!e) break;
            const QString f = keys.check(e);
            expect(f.isEmpty(), "typing '" + text + "' into a cell: " + f);
            if (!f.isEmpty()) break;
        }
        return keys;
    }
    // The figure left open is ended by what happened since `from`: taken unless the shared rules
    // refused it; the desk's own words leave the bill unknown.
    void settleOpen(int from)
    {
        if (!open) return;
        const Open o = *std::exchange(open, std::nullopt);
        bool refused = false;
        for (const QString& t : saidSince(from)) refused = refused || refusalOf(t, o.text);
        if (!refused) taken(o.code, o.field, o.text);
    }

    int below(int n) { return int(m_rng() % quint32(n)); }
    bool chance(int percent) { return below(100) < percent; }
    QString any(const QStringList& l) { return l.at(below(int(l.size()))); }

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = QApplication::focusWidget();
        if (!to || to->window() != m_desk) to = m_desk;
        QTest::keyClick(to, Qt::Key(key), mods);
        qrtest::settle();
    }

    // The editor of the line's cell, opened as the cursor moves there (an editor left open before
    // commits then: Escape would close the desk); nullptr when there is none.
    QLineEdit* openCell(int row, const QString& field)
    {
        if (row < 0 || row >= m_grid->lineCount()) return nullptr;
        const int before = int(answers.shown.size());
        m_grid->setFocus();
        m_grid->setCurrent(row, field);
        m_grid->edit(m_grid->currentIndex());
        qrtest::settle();
        settleOpen(before);
        QLineEdit* e = qrtest::gridEditor(m_grid);
        return e && row < m_grid->lineCount() ? e : nullptr;
    }

    // A figure typed into a cell, its editor opened on the cell, ended by Enter, Tab, a click on
    // another cell of the line, or not at all (what follows ends it). Now and then the cell is
    // clicked and the figure typed at once, sooner than a double-click could follow: its first key
    // opens the editor over what the cell showed, and goes in.
    void typeIntoCell(int row, const QString& field, const QString& text)
    {
        if (row < 0 || row >= m_grid->lineCount()) return;
        const bool atOnce = !open && !text.isEmpty() && !qrtest::gridEditor(m_grid) && chance(35);
        if (atOnce) {
            m_grid->setFocus();
            m_grid->setCurrent(row, field);
            if (!(m_grid->currentIndex().flags() & Qt::ItemIsEditable)) return;
            const QString opened = m_grid->currentIndex().data(Qt::EditRole).toString();
            const int said = int(answers.shown.size());
            QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(m_grid->currentIndex()).center());
            QWidget* to = QApplication::focusWidget();
            qrtest::typeKeys(to && to->window() == m_desk ? to : m_grid, text.left(1));
            QLineEdit* e = qrtest::gridEditor(m_grid);
            expect(e != nullptr, "'" + text.left(1) + "' typed at once after a click on cell " + field
                                     + " opened no editor (said: " + saidSince(said).join(" | ") + ")");
            if (!e) return;
            clerk::Keys first(e, opened);
            first.type(text.at(0));
            const QString f = first.check(e);
            expect(f.isEmpty(), "the key typed at once after a click on cell " + field + ": " + f);
            if (!f.isEmpty()) return;
            endCell(row, field, text, e, typeCounted(e, text.mid(1), first), true);
            return;
        }
        QLineEdit* e = openCell(row, field);
        if (!e) return;
        e->selectAll();
        endCell(row, field, text, e, typeCounted(e, text), false);
    }
    // The figure typed into the open editor e of the cell ended as the walk picks.
    void endCell(int row, const QString& field, const QString& text, QLineEdit* e, const clerk::Keys& keys, bool atOnce)
    {
        const int ending = below(4);
        log << QString("cell %1 %2 '%3'%4 %5")
                   .arg(row)
                   .arg(field, text, atOnce ? " clicked, typed at once," : "", QStringList{"Enter", "Tab", "open", "click"}[ending]);
        const int from = int(answers.shown.size());
        open = Open{m_grid->text(row, codeField), field, keys.text()};
        if (ending == 2) return;   // the next step ends it
        if (ending == 0) QTest::keyClick(e, Qt::Key_Return);
        else if (ending == 1) QTest::keyClick(e, Qt::Key_Tab);
        else if (ending == 3) {
            const QModelIndex at = m_grid->model()->index(row, m_grid->columnOf(m_retail ? "remark" : "Remark"));
            QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(at).center());
        }
        qrtest::settle();
        settleOpen(from);
    }

    // A figure brought into a cell by the mouse: its editor opened on the cell, the cursor sent
    // to the end by End, then the figure dropped there or pasted with the middle button (where the
    // platform keeps a selection), and Enter. The walk's account: a paste of the figure at the
    // cursor.
    void mouseIntoCell(int row, const QString& field, const QString& text)
    {
        QPointer<QLineEdit> e = openCell(row, field);
        if (!e) return;
        clerk::Keys keys(e);
        QTest::keyClick(e, Qt::Key_End);
        keys.end();
        if (const QString f = keys.check(e); !f.isEmpty()) {
            expect(false, "End in a cell: " + f);
            return;
        }
        const bool middle = qrtest::hasSelection() && chance(50);
        log << QString("cell %1 %2 '%3' by %4, Enter").arg(row).arg(field, text, middle ? "middle button" : "drop");
        const int from = int(answers.shown.size());
        keys.pointed();
        if (middle) qrtest::middlePaste(e, text);
        else qrtest::dropText(e, text);
        qrtest::settle();
        if (!e) return;
        bool refused = false;
        for (const QString& t : saidSince(from)) refused = refused || sharedRefusal(t);
        const QString f = keys.pasted(text, refused, e);
        expect(f.isEmpty(), "a figure brought by the mouse into a cell: " + f);
        if (!f.isEmpty()) return;
        open = Open{m_grid->text(row, codeField), field, keys.text()};
        if (refused) {
            // The paste was refused, the cell as it was: the entry goes on, ended by what follows.
            return;
        }
        const int ended = int(answers.shown.size());
        QTest::keyClick(e, Qt::Key_Return);
        qrtest::settle();
        settleOpen(ended);
    }

    // The site box of a bill with lines, given a site by the mouse (a drop, or the middle button
    // where the platform keeps a selection): refused aloud once, the site as it was.
    void mouseOnSite(QLineEdit* site)
    {
        if (open) return;
        const QString clip = any({"S01", "S02", "02", "021"});
        const bool middle = qrtest::hasSelection() && chance(50);
        log << QString("site '%1' by %2").arg(clip, middle ? "middle button" : "drop");
        // Clicked first: what an entry left open elsewhere says as the focus leaves it is not the
        // site's.
        QTest::mouseClick(site, Qt::LeftButton, {}, qrtest::atCursor(site));
        qrtest::settle();
        if (!site->hasFocus()) return;
        const QString before = site->text();
        const int from = int(answers.shown.size());
        if (middle) qrtest::middlePaste(site, clip);
        else qrtest::dropText(site, clip);
        qrtest::settle();
        expect(saidSince(from).size() == 1, QString("the site box of a bill with lines said %1 words (%2)")
                                                 .arg(saidSince(from).size())
                                                 .arg(saidSince(from).join(" | ")));
        expect(site->text() == before, "the site box of a bill with lines took '" + clip + "': " + site->text());
    }

    // A figure typed into a cell and, its editor still open, a desk key pressed: the key takes the
    // figure first, as Enter would. Either the shared rules refused it once and the line is as it
    // was, or the line holds the figure as typed (F3 and Ctrl+Q: on the bill held and taken back).
    void keyOverOpenCell(int row, const QString& field, const QString& text, const QString& codeField,
                         const QList<std::pair<int, QString>>& keys)
    {
        if (row < 0 || row >= m_grid->lineCount()) return;
        const int opened = int(answers.shown.size());
        m_grid->setFocus();
        m_grid->setCurrent(row, field);
        m_grid->edit(m_grid->currentIndex());
        // What a cell left open before says as the focus leaves it is said by now.
        qrtest::settle();
        settleOpen(opened);
        QLineEdit* e = qrtest::gridEditor(m_grid);
        if (!e || row >= m_grid->lineCount()) return;
        answers.clear();
        const QString code = m_grid->text(row, codeField);
        const Fixed before = m_grid->number(row, field);
        const QString heldBefore = number();
        e->selectAll();
        // What the keys made as the key is pressed (a digit beyond its places dropped, as the
        // walk's table says).
        const clerk::Keys typed = typeCounted(e, text);
        const QString shown = typed.text();
        const clerk::Reading r = clerk::read(shown);
        const clerk::Verdict v = clerk::verdict(r, typed.box());
        // A figure the cell must take: a scan (its digits counted as typed) aside.
        const bool mustTake = v == clerk::Verdict::Take && !typed.droppedDigit() && !clerk::scanShaped(text);
        const auto& [key, name] = keys.at(below(int(keys.size())));
        log << QString("cell %1 %2 '%3' open, %4").arg(row).arg(field, text, name);
        answers.clear();
        press(key);
        const QStringList saidNow = answers.texts();
        bool shared = false, other = false;
        int refusals = 0;
        for (const QString& t : saidNow) {
            if (refusalOf(t, shown)) shared = true, ++refusals;
            else if (!sharedRefusal(t)) other = true;
        }
        static const QStringList keyWords{QStringLiteral("确定保存？"), QStringLiteral("是否确认删除？"),
                                          QStringLiteral("该单据 删除成功"), QStringLiteral("无明细，无法保存！")};
        bool ownWords = false;
        for (const QString& t : saidNow) ownWords = ownWords || (!sharedRefusal(t) && !keyWords.contains(t));
        // A refused figure: the key did nothing else. Else the figure is the line's, then the key
        // acted on the bill; the desk's own words leave the bill unknown.
        if (ownWords && !shared) model.known = false;
        else if (!shared) {
            taken(code, field, shown);
            if (key == Qt::Key_F3) afterHold(heldBefore, saidNow);
            if (key == Qt::Key_F4) afterCancel(heldBefore, saidNow);
        }
        if (key == Qt::Key_F3 && saidNow.isEmpty()) {
            press(Qt::Key_Q, Qt::ControlModifier);
            afterRecall();
        }
        const int said = int(saidNow.size());
        answers.clear();
        // The desk's own words (a total beyond its columns, a line it keeps) are its business; a
        // line gone or moved cannot be compared.
        if (other || row >= m_grid->lineCount() || m_grid->text(row, codeField) != code) return;
        if (shared) {
            // The cashier stays in the cell, its editor showing the line's value again.
            expect(refusals == 1, QString("%1 messages for one figure").arg(refusals));
            expect(!mustTake, "the keys made '" + shown + "', a figure the cell holds, and it was refused");
            expect(m_grid->number(row, field) == before,
                   "refused, yet the line holds " + m_grid->number(row, field).toString(4) + " (was " + before.toString(4) + ")");
            return;
        }
        if (QLineEdit* open = qrtest::gridEditor(m_grid)) {
            expect(false, "nothing said, yet the editor stayed open after " + name + " with '" + open->text() + "'");
            return;
        }
        expect(v != clerk::Verdict::Refuse, "the keys made '" + shown + "', no figure the cell holds, and it was taken without a word");
        if (mustTake)
            expect(m_grid->number(row, field) == (r.what == clerk::Reading::Empty ? Fixed() : r.value),
                   "the keys made '" + shown + "', the line holds " + m_grid->number(row, field).toString(4) + " without a word");
    }

    // F3 pressed: the bill was held when the desk asked and then showed a new bill.
    void afterHold(const QString& numberBefore, const QStringList& said)
    {
        if (!said.contains(QStringLiteral("确定保存？"))) return;
        if (!itemRows(codeField).isEmpty() || !number().isEmpty()) {
            if (!said.filter(QRegularExpression(QStringLiteral("超出范围|不能保存"))).isEmpty()) return;
            model.known = false;
            return;
        }
        const QString lsh = numberBefore.isEmpty() ? newestHeld() : numberBefore;
        held[lsh] = model;
        model = {};
    }
    // Ctrl+Q or a held bill clicked: the bill shown now is the one the walk held under its number.
    void afterRecall()
    {
        const QString now = number();
        if (now.isEmpty()) return;
        model = held.contains(now) ? held.value(now) : Model{.known = false};
    }
    // F4: a held bill cancelled leaves a new bill.
    void afterCancel(const QString& numberBefore, const QStringList& said)
    {
        if (!said.contains(QStringLiteral("该单据 删除成功"))) return;
        held.remove(numberBefore);
        model = {};
    }
    QString newestHeld() const
    {
        return db::text(db::scalar("select max(lsh) from " + QString(m_retail ? "mat_xchumt" : "Vip_JZMt") + " where flag = '0'"));
    }

    void typeInto(QLineEdit* box, const QString& text, bool enter)
    {
        // A figure left open in a cell is judged as the focus leaves it, before the box's own
        // words (which may be the same refusal).
        const int before = int(answers.shown.size());
        box->setFocus();
        qrtest::settle();
        settleOpen(before);
        box->selectAll();
        qrtest::typeKeys(box, text);
        if (enter) QTest::keyClick(box, Qt::Key_Return);
        qrtest::settle();
    }

    // F2 (any tender), F8, F3 or F5 ends the bill; a bill audited by it is checked against what
    // the desk asked for. True when one was.
    bool endBill(const QString& header)
    {
        const QSet<QString> before = auditedBills(header);
        const auto stockBefore = m_retail ? stock() : QHash<QString, Fixed>{};
        const auto cardsBefore = cardBalances();
        QString asked;
        answers.dialogs.clear();   // a dialog a step expected and its key did not open
        const int end = below(10);
        const bool onAccountSale = end >= 6 && end <= 7;
        if (end <= 5) answers.dialogs << payment(&asked);
        else if (onAccountSale) answers.dialogs << onAccount(&asked);
        log << QStringList{"F2", "F8", "F3", "F5"}[end <= 5 ? 0 : onAccountSale ? 1 : end == 8 ? 2 : 3];
        const QString numberBefore = number();
        const int from = int(answers.shown.size());
        tender = {};
        press(end <= 5 ? Qt::Key_F2 : onAccountSale ? Qt::Key_F8 : end == 8 ? Qt::Key_F3 : Qt::Key_F5);
        expect(m_desk->isVisible(), "the desk closed");
        bool refused = false;
        for (const QString& t : saidSince(from)) refused = refused || refusalOf(t, open ? open->text : QString());
        if (!refused) settleOpen(from);
        open.reset();
        if (end == 8) afterHold(numberBefore, saidSince(from));
        if (end == 9 && itemRows(codeField).isEmpty()) model = {};
        const QSet<QString> made = auditedBills(header) - before;
        expect(made.size() <= 1, "more than one bill audited");
        if (made.size() != 1) return false;
        checkSettled(header, *made.begin(), asked, onAccountSale, stockBefore, cardsBefore);
        checkModel(*made.begin(), onAccountSale);
        held.remove(numberBefore);
        model = {};
        return true;
    }

    // Delete on one of the rows.
    void deleteLine(const QList<int>& rows, const QString& field)
    {
        log << "Delete";
        const int from = int(answers.shown.size());
        m_grid->setFocus();
        const int row = rows.at(below(int(rows.size())));
        m_grid->setCurrent(row, field);
        const QString code = m_grid->text(row, codeField);
        // A figure left open is judged as the cursor moves; its refusal is shown after that.
        qrtest::settle();
        settleOpen(from);
        QTest::keyClick(m_grid, Qt::Key_Delete);
        qrtest::settle();
        if (m_grid->text(row, codeField) != code || row >= m_grid->lineCount()) model.counts.remove(code);
    }

    // F5: a new bill, the one on the desk dropped.
    void newBill()
    {
        press(Qt::Key_F5);
        open.reset();
        model = itemRows(codeField).isEmpty() ? Model{} : Model{.known = false};
    }

    void holdAndRecall()
    {
        log << "F3, Ctrl+Q";
        const QString before = number();
        const int from = int(answers.shown.size());
        press(Qt::Key_F3);
        settleOpen(from);
        afterHold(before, saidSince(from));
        press(Qt::Key_Q, Qt::ControlModifier);
        afterRecall();
    }

    // Rows that hold an item.
    QList<int> itemRows(const QString& codeField) const
    {
        QList<int> rows;
        for (int r = 0; r < m_grid->lineCount(); ++r)
            if (!m_grid->text(r, codeField).trimmed().isEmpty()) rows << r;
        return rows;
    }

    // The payment dialog answered with one of its tenders; asked gets what it asked for.
    std::function<int(QDialog*)> payment(QString* asked)
    {
        return [this, asked](QDialog* d) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(d);
            if (!z) return int(QDialog::Rejected);
            z->show();
            qrtest::settle();
            const Fixed due = Fixed::fromString(z->EdtYS->text());
            const bool card = !z->StaticText_cd_name->text().isEmpty() && !z->Edt_hyk->isReadOnly();
            const int how = below(6);
            const QString all = due.toString(2);
            log << "pay " + all + " by " + QStringList{"cash", "more cash", "bank card", "online", "card", "mixed"}[how];
            if (due > Fixed()) {
                if (how == 1) {
                    tender.cash = (due + Fixed(7)).rounded(0);
                    qrtest::typeKeysInto(z->EdtZ_XJ, tender.cash.toString(0));
                } else if (how == 2) {
                    tender.bank = due;
                    qrtest::typeKeysInto(z->EdtZ_SK, all);
                } else if (how == 3) {
                    tender.online = due;
                    qrtest::typeKeysInto(z->EdtZ_WY, all);
                } else if (how == 4 && card) {
                    tender.card = due;
                    qrtest::typeKeysInto(z->Edt_hyk, all);
                } else if (how == 5 && due > Fixed(1)) {
                    tender.bank = Fixed(1);
                    tender.cash = due - Fixed(1);
                    qrtest::typeKeysInto(z->EdtZ_SK, "1");
                    qrtest::typeKeysInto(z->EdtZ_XJ, (due - Fixed(1)).toString(2));
                } else {
                    tender.cash = due;
                    qrtest::typeKeysInto(z->EdtZ_XJ, all);
                }
            }
            *asked = z->EdtYS->text();
            chance(50) ? z->Button1Click() : z->BtnPrintNoClick();
            if (!z->Picked) {
                log << "payment refused: " + answers.lastText();
                z->BtnXFQcancleClick();
            }
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }

    std::function<int(QDialog*)> onAccount(QString* asked)
    {
        return [this, asked](QDialog* d) {
            auto* g = qobject_cast<TfrmVip_Jz_Gz*>(d);
            if (!g) return int(QDialog::Rejected);
            *asked = g->EdtYS->text();
            log << "on account " + *asked;
            g->Edt_gzno->setText("K1");
            chance(50) ? g->BBtn_OKClick() : g->BBtn_printNOClick();
            return g->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }

    // The bill saved and audited by the last settlement against what the desk asked for.
    void checkSettled(const QString& header, const QString& lsh, const QString& asked, bool onAccountSale,
                      const QHash<QString, Fixed>& stockBefore, const QHash<QString, Fixed>& cardsBefore)
    {
        const db::Params p{{"l", lsh}};
        const QString lines = m_retail ? "mat_xchudt" : "Vip_JZDt";
        const Fixed total = money("select totalM from " + header + " where lsh = :l", p);
        const Fixed sumLines = money("select coalesce(sum(almoney), 0) from " + lines + " where lsh = :l", p);
        expect(total.toString(2) == asked, "asked " + asked + ", stored totalM " + total.toString(2));
        expect(sumLines.rounded(2) == total, "lines " + sumLines.toString(2) + " against totalM " + total.toString(2));
        const QStringList t = qrtest::rowsText("select xjM, zhM, paidM, hyCardM, wyCardM, cardM, jffhje, diyongM, "
                                               "molingM, gzM, Card_id from " + header + " where lsh = :l", p)
                                  .value(0)
                                  .split('|');
        auto f = [&](int i) { return Fixed::fromString(t.value(i)); };
        expect(f(0) - f(1) == f(2), "cash " + t.value(0) + " less change " + t.value(1) + " is not paidM " + t.value(2));
        const Fixed tendered = f(2) + f(3) + f(4) + f(5) + f(6) + f(7) + f(8) + f(9);
        expect(tendered == total, "tenders " + tendered.toString(2) + " against totalM " + total.toString(2));
        if (onAccountSale) expect(f(9) == total, "on account " + t.value(9));
        // The card moved by its tender, no other card moved.
        const QHash<QString, Fixed> cards = cardBalances();
        for (auto it = cards.begin(); it != cards.end(); ++it) {
            const Fixed moved = cardsBefore.value(it.key()) - it.value();
            const Fixed want = it.key().compare(t.value(10), Qt::CaseInsensitive) == 0 ? f(5) : Fixed();
            expect(moved == want, "card " + it.key() + " moved " + moved.toString(2) + ", tender " + want.toString(2));
        }
        // The receipt's 本单 is the stored total.
        QString receipt;
        if (m_retail) {
            if (const auto loaded = pos::entry::loadBill(lsh))
                receipt = devices::receiptLines(pos::retailReceipt(loaded->bill, pos::ticketLook(), loaded->checkDate, 1,
                                                                   QDateTime::currentDateTime()))
                              .join('\n');
        } else if (const auto b = pos::checkout::loadBill(lsh)) {
            receipt = devices::receiptLines(
                          pos::checkout::checkoutReceipt(*b, pos::ticketLook(), QString(), 1, QDateTime::currentDateTime()))
                          .join('\n');
        }
        expect(receipt.contains("本单 " + total.format("0.00")), "receipt without 本单 " + total.toString(2) + ":\n" + receipt);
        if (!m_retail) return;
        // Stock moved by the stored lines.
        QHash<QString, Fixed> sold;
        for (const QSqlRecord& r : db::records("select matno, num from mat_xchudt where lsh = :l", p))
            sold[db::text(r.value(0))] += Fixed::fromVariant(r.value(1));
        const QHash<QString, Fixed> after = stock();
        for (const QString& m : {QString("G1"), QString("G2"), QString("G3")})
            expect(stockBefore.value(m) - after.value(m) == sold.value(m),
                   "stock of " + m + " moved " + (stockBefore.value(m) - after.value(m)).toString(4) + ", lines " +
                       sold.value(m).toString(4));
    }

    // The stored bill against the walk's own: each code's count, the amounts at list prices
    // where nothing discounted or priced the bill, and the tenders as typed.
    void checkModel(const QString& lsh, bool onAccountSale)
    {
        const db::Params p{{"l", lsh}};
        const QString code = m_retail ? "matno" : "XM_no", amount = m_retail ? "almoney" : "alMoney";
        QMap<QString, Fixed> counts, amounts;
        for (const QSqlRecord& r : db::records("select " + code + ", num, " + amount + " from " +
                                                   (m_retail ? "mat_xchudt" : "Vip_JZDt") + " where lsh = :l",
                                               p)) {
            counts[db::text(r.value(0))] += Fixed::fromVariant(r.value(1));
            amounts[db::text(r.value(0))] += Fixed::fromVariant(r.value(2));
        }
        if (model.known) {
            QStringList want, got;
            for (auto it = model.counts.begin(); it != model.counts.end(); ++it)
                if (!it.value().isZero()) want << it.key() + "×" + it.value().toString(4);
            for (auto it = counts.begin(); it != counts.end(); ++it)
                if (!it.value().isZero()) got << it.key() + "×" + it.value().toString(4);
            expect(want == got, "the walk sold " + want.join(", ") + ", the bill stored " + got.join(", "));
            if (model.listPrices && want == got)
                for (auto it = model.counts.begin(); it != model.counts.end(); ++it) {
                    const Fixed w = (it.value() * listPrice.value(it.key())).rounded(2);
                    expect(amounts.value(it.key()) == w, it.key() + " × " + it.value().toString(4) + " at " +
                                                             listPrice.value(it.key()).toString(2) + " stored " +
                                                             amounts.value(it.key()).toString(2) + ", not " + w.toString(2));
                }
        }
        if (onAccountSale) return;
        const QStringList t = qrtest::rowsText("select xjM, zhM, hyCardM, wyCardM, cardM, totalM from " +
                                               QString(m_retail ? "mat_xchumt" : "Vip_JZMt") + " where lsh = :l", p)
                                  .value(0)
                                  .split('|');
        auto f = [&](int i) { return Fixed::fromString(t.value(i)); };
        const Fixed paid = tender.cash + tender.bank + tender.online + tender.card;
        const Fixed change = paid > f(5) ? paid - f(5) : Fixed();
        const QString want = QStringList{tender.cash.toString(2), change.toString(2), tender.bank.toString(2),
                                         tender.online.toString(2), tender.card.toString(2)}
                                 .join('|');
        const QString got = QStringList{f(0).toString(2), f(1).toString(2), f(2).toString(2), f(3).toString(2),
                                        f(4).toString(2)}
                                .join('|');
        expect(want == got, "typed cash|change|bank|online|card " + want + ", stored " + got);
    }

    // QR_DESK_WALK_TELL=1: each bill's steps and what the desk said, as the walk goes.
    void story() const
    {
        if (qEnvironmentVariableIsSet("QR_DESK_WALK_TELL"))
            qInfo().noquote() << log.join(" / ") << "|| said:" << answers.texts().join(" | ");
    }

    void expect(bool ok, const QString& what)
    {
        if (ok || !failure.isEmpty()) return;
        failure = QString("seed %1 (QR_DESK_WALK_SEED=%1 replays it): %2\nthe bill: %3").arg(m_seed).arg(what, log.join(" / "));
    }

private:
    QDialog* m_desk;
    LineGrid* m_grid;
    bool m_retail;
    quint32 m_seed;
    std::mt19937 m_rng;
};

}

class TestDeskWalk : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        // The session as the program sets it at start-up, display formats included.
        core::applyStartupSettings();
        core::session().Switches.SdfsFlag = "0";
        try {
            seed();
        } catch (const db::DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }
    void cleanup() { core::applyStartupSettings(); }

    void retailDesk()
    {
        const quint32 s = walkSeed();
        std::unique_ptr<TfrmMat_XchuPos> w(qobject_cast<TfrmMat_XchuPos*>(core::createWindow("TfrmMat_XchuPos")));
        QVERIFY(w);
        w->show();
        QApplication::setActiveWindow(w.get());
        qrtest::settle();
        Walker k(w.get(), w->AdvstGrid1, true, s);
        k.codeField = "matno";
        k.number = [&w] { return w->Edt_lsh->text().trimmed(); };
        k.listPrice = {{"G1", Fixed::fromString("9.99")}, {"G2", Fixed::fromString("1.25")}, {"G3", Fixed::fromString("20.99")}};
        const QHash<QString, QString> goodsOf{{"6901", "G1"}, {"6902", "G2"}, {"6903", "G3"}};
        const int bills = billsPerDesk();
        int settled = 0;
        for (int bill = 0; bill < bills && k.failure.isEmpty(); ++bill) {
            k.log.clear();
            k.answers.clear();
            for (int step = 2 + k.below(7); step > 0; --step) {
                const QList<int> rows = k.itemRows("matno");
                const int from = int(k.answers.shown.size());
                switch (rows.isEmpty() ? 0 : k.below(14)) {
                case 0:
                case 1:
                case 2: {
                    const QString code = k.chance(5) ? QString("6999") : k.any({"6901", "6902", "6903"});
                    k.log << "scan " + code;
                    k.typeInto(w->EdtBarcode, code, true);
                    k.settleOpen(from);
                    // A scan the desk takes adds one of its goods; an unknown code adds nothing.
                    QStringList other;
                    for (const QString& t : k.saidSince(from))
                        if (!Walker::sharedRefusal(t)) other << t;
                    if (!goodsOf.contains(code)) k.model.known = k.model.known && !other.isEmpty();
                    else if (other.isEmpty()) k.model.counts[goodsOf[code]] += Fixed(1);
                    else k.model.known = false;
                    break;
                }
                case 3:
                case 4:
                    k.typeIntoCell(rows.at(k.below(int(rows.size()))), k.any({"num", "num", "price", "almoney"}),
                                   k.any({"1", "2", "3", "1.5", "0.5", "9.99", "-1", "69012345", "7", "0.333"}));
                    break;
                case 5: {
                    const int row = rows.at(k.below(int(rows.size())));
                    const QString q = k.any({"2", "1.5", "4", "0.25"});
                    k.log << QString("F1 on %1: %2").arg(row).arg(q);
                    w->AdvstGrid1->setCurrent(row, "matname");
                    k.settleOpen(from);
                    const QString code = w->AdvstGrid1->text(row, "matno");
                    k.answers.dialogs << [q](QDialog* d) {
                        auto* n = qobject_cast<TfrmVip_Jz_xgNum*>(d);
                        if (!n) return int(QDialog::Rejected);
                        n->Edt_Num->selectAll();
                        qrtest::typeKeys(n->Edt_Num, q);
                        n->BBtn_OKClick();
                        return n->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
                    };
                    const int said = int(k.answers.shown.size());
                    k.press(Qt::Key_F1);
                    const bool asked = k.answers.dialogs.isEmpty();
                    k.answers.dialogs.clear();
                    if (!k.saidSince(said).isEmpty()) k.model.known = false;
                    else if (asked) k.model.counts[code] = Fixed::fromString(q);
                    break;
                }
                case 6: {
                    const QString d = k.any({"85", "90", "100", "150", ".", "95.5"});
                    const bool enter = k.chance(60);
                    k.log << "总折扣 " + d + (enter ? " Enter" : "");
                    k.typeInto(w->Edt_zdiscount, d, enter);
                    k.settleOpen(from);
                    k.model.listPrices = false;
                    break;
                }
                case 7:
                    if (k.chance(30) && !w->Edt_Card_id->text().isEmpty()) {
                        k.log << "card Backspace";
                        w->Edt_Card_id->setFocus();
                        QTest::keyClick(w->Edt_Card_id, Qt::Key_Backspace);
                    } else {
                        const QString c = k.any({"V1", "V2", "v1"});
                        k.log << "card " + c;
                        k.typeInto(w->Edt_Card_id, c, true);
                        if (c != QLatin1String("V2")) k.model.listPrices = false;
                    }
                    k.settleOpen(from);
                    break;
                case 8:
                    k.holdAndRecall();
                    break;
                case 9:
                    k.deleteLine(rows, "matname");
                    break;
                case 10:
                    k.keyOverOpenCell(rows.at(k.below(int(rows.size()))), k.any({"num", "price", "almoney"}),
                                      k.any({"2", "1.5", "9.99", "-1", "0.333", "69012345", "12.345"}), "matno",
                                      {{Qt::Key_F1, "F1"}, {Qt::Key_F3, "F3, Ctrl+Q"}, {Qt::Key_F4, "F4"},
                                       {Qt::Key_F10, "F10"}, {Qt::Key_F12, "F12"}});
                    break;
                case 12:
                    k.mouseIntoCell(rows.at(k.below(int(rows.size()))), "num", k.any({"2", "1.5", "-1", "69012345", "0.333", "3"}));
                    break;
                case 13:
                    // Tried only with no figure left open: nothing else would end that entry here.
                    if (k.open) break;
                    k.mouseOnSite(w->Edt_Custno);
                    k.settleOpen(from);
                    break;
                default:
                    // A key that reads the bill at any moment, nothing asked of it.
                    k.log << "F12";
                    k.press(Qt::Key_F12);
                    k.settleOpen(from);
                    break;
                }
                QVERIFY2(w->isVisible(), qPrintable(k.log.join(" / ")));
            }
            if (k.endBill("mat_xchumt")) ++settled;
            // Whatever is left on the desk goes before the next bill.
            k.story();
            if (!k.itemRows("matno").isEmpty() || w->audited()) k.newBill();
        }
        QVERIFY2(k.failure.isEmpty(), qPrintable(k.failure));
        QVERIFY2(settled > bills / 4, qPrintable(QString("seed %1: only %2 bills settled").arg(s).arg(settled)));
        w->hide();
    }

    void checkoutDesk()
    {
        const quint32 s = walkSeed();
        std::unique_ptr<TfrmVip_jzPos> w(qobject_cast<TfrmVip_jzPos*>(core::createWindow("TfrmVip_jzPos")));
        QVERIFY(w);
        w->show();
        QApplication::setActiveWindow(w.get());
        qrtest::settle();
        Walker k(w.get(), w->AdvstGrid1, false, s);
        k.codeField = "XM_no";
        k.number = [&w] { return w->Edt_lsh->text().trimmed(); };
        k.listPrice = {{"X01", Fixed(33)}, {"X02", Fixed::fromString("9.99")}, {"X03", Fixed::fromString("0.05")}};
        // Admin has no site of its own: the cashier types it at each bill.
        auto clickTile = [&](const QString& code) {
            for (QListWidget* l : {w->PageControl1->AdvLV1, w->PageControl1->AdvLV2, w->PageControl1->AdvLV3})
                for (int i = 0; i < l->count(); ++i)
                    if (CheckoutTiles::tileOf(l->item(i)).xmNo == code) {
                        w->PageControl1->setCurrentWidget(l);
                        const int from = int(k.answers.shown.size());
                        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
                        qrtest::settle();
                        // A figure left open in a cell is taken first, or refused and the click does
                        // nothing more; the tile then adds one of its item (asked when it is there).
                        bool refused = false;
                        for (const QString& t : k.saidSince(from)) refused = refused || Walker::sharedRefusal(t);
                        k.settleOpen(from);
                        if (refused) return;
                        if (w->ckb_zk->isChecked()) k.model.listPrices = false;
                        const QStringList other = k.saidSince(from).filter(QRegularExpression(QStringLiteral("^(?!改项目已经存在)")));
                        if (!other.isEmpty()) k.model.known = false;
                        else k.model.counts[code] += Fixed(1);
                        return;
                    }
        };
        // A held bill's node clicked, as the cashier takes one back.
        auto clickHeld = [&] {
            QTreeWidgetItem* root = w->TreeView1->root();
            if (!root || root->childCount() == 0) return false;
            QTreeWidgetItem* node = root->child(k.below(root->childCount()));
            k.log << "held " + node->text(0);
            const int from = int(k.answers.shown.size());
            w->TreeView1->scrollToItem(node);
            QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, w->TreeView1->visualItemRect(node).center());
            qrtest::settle();
            bool refused = false;
            for (const QString& t : k.saidSince(from)) refused = refused || Walker::sharedRefusal(t);
            k.settleOpen(from);
            if (!refused) k.afterRecall();
            return true;
        };
        const int bills = billsPerDesk();
        int settled = 0;
        for (int bill = 0; bill < bills && k.failure.isEmpty(); ++bill) {
            k.log.clear();
            k.answers.clear();
            if (w->Edt_shopName->text().isEmpty()) {
                k.log << "site S01";
                k.typeInto(w->Edt_shopid, "S01", true);
            }
            for (int step = 2 + k.below(7); step > 0; --step) {
                const QList<int> rows = k.itemRows("XM_no");
                const int from = int(k.answers.shown.size());
                switch (rows.isEmpty() ? 0 : k.below(13)) {
                case 0:
                case 1:
                case 2: {
                    const QString code = k.any({"X01", "X02", "X03"});
                    k.log << "tile " + code;
                    clickTile(code);
                    break;
                }
                case 3:
                case 4:
                    k.typeIntoCell(rows.at(k.below(int(rows.size()))), "num",
                                   k.any({"1", "2", "3", "1.5", "-1", "69012345", "12", "0"}));
                    // Now and then, with the figure still open, a tile or a held bill.
                    if (k.open && k.chance(50)) {
                        if (k.chance(30) && clickHeld()) break;
                        const QString code = k.any({"X01", "X02", "X03"});
                        k.log << "tile " + code + " over the open cell";
                        clickTile(code);
                    }
                    break;
                case 5: {
                    const int how = k.below(3);
                    if (how == 0) {
                        k.log << "打折";
                        QTest::mouseClick(w->ckb_zk, Qt::LeftButton);
                        qrtest::settle();
                    } else {
                        const QString d = k.any({"85", "70", "100", "150", ".", "95.5"});
                        k.log << "折扣% " + d + (how == 1 ? " Enter" : "");
                        k.typeInto(w->Edt_zdiscount, d, how == 1);
                    }
                    k.settleOpen(from);
                    k.model.listPrices = false;
                    break;
                }
                case 6: {
                    const QString c = k.any({"V1", "V2", "v2"});
                    k.log << "card " + c;
                    k.typeInto(w->Edt_Card_id, c, true);
                    k.settleOpen(from);
                    if (c == QLatin1String("V1")) k.model.listPrices = false;
                    break;
                }
                case 7:
                    k.holdAndRecall();
                    break;
                case 8:
                    k.deleteLine(rows, "XM_name");
                    break;
                case 9:
                    k.keyOverOpenCell(rows.at(k.below(int(rows.size()))), "num", k.any({"2", "1.5", "-1", "69012345", "3"}),
                                      "XM_no",
                                      {{Qt::Key_F1, "F1"}, {Qt::Key_F3, "F3, Ctrl+Q"}, {Qt::Key_F4, "F4"},
                                       {Qt::Key_F10, "F10"}});
                    break;
                case 11:
                    k.mouseIntoCell(rows.at(k.below(int(rows.size()))), "num", k.any({"2", "1.5", "-1", "69012345", "3"}));
                    break;
                case 12:
                    k.mouseOnSite(w->Edt_shopid);
                    k.settleOpen(from);
                    break;
                default:
                    k.log << "F1";
                    k.press(Qt::Key_F1);
                    k.settleOpen(from);
                    break;
                }
                QVERIFY2(w->isVisible(), qPrintable(k.log.join(" / ")));
            }
            if (k.endBill("Vip_JZMt")) ++settled;
            k.story();
            if (!k.itemRows("XM_no").isEmpty() || w->audited()) k.newBill();
        }
        QVERIFY2(k.failure.isEmpty(), qPrintable(k.failure));
        QVERIFY2(settled > bills / 4, qPrintable(QString("seed %1: only %2 bills settled").arg(s).arg(settled)));
        w->hide();
    }
};

QR_TEST_MAIN(TestDeskWalk)
#include "tst_deskwalk.moc"
