/*
 * Keeps small window values and grid column widths in two ini files beside the program, reading
 * the file afresh on each call that needs it. In both, a delete leaves a mark in the section
 * instead of removing it at once, and the next read that meets the mark erases the section and
 * applies nothing from it.
 */
#include "platform/ui/Layout.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include <QHeaderView>
#include <QTableView>

using ini::PlainIni;

namespace {

const char* const FormLayoutIni = "FormLayout.ini";
const char* const GridsWidthIni = "Gridswidth.ini";
const char* const FormDelKey = "!@#DelFlag";
const char* const FormDelValue = "!@#123";

int toIntOrZero(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int columnWidth(const QTableView* grid, int col) { return grid->isColumnHidden(col) ? 0 : grid->columnWidth(col); }

} // namespace

bool FormLayoutValue(const QString& section, const QString& key, QString& value, int mode)
{
    if (mode < 0 || mode > 2) return false;
    const QString sec = section.toUpper();
    const QString k = key.toUpper();
    PlainIni ini(paths::inBin(QString::fromLatin1(FormLayoutIni)));
    switch (mode) {
    case 0:
        // The mark is looked at before the key, so the first read after a delete gives false for
        // whichever key was asked.
        if (ini.read(sec, QString::fromLatin1(FormDelKey), QStringLiteral("0")).trimmed() == QLatin1String(FormDelValue)) {
            ini.eraseSection(sec);
            ini.save();
            return false;
        }
        if (!ini.keyExists(sec, k)) return false;
        value = ini.read(sec, k).trimmed();
        return true;
    case 1:
        ini.write(sec, k, value);
        return ini.save();
    default:
        if (!ini.keyExists(sec, k)) return false;
        ini.deleteKey(sec, k);
        ini.write(sec, QString::fromLatin1(FormDelKey), QString::fromLatin1(FormDelValue));
        return ini.save();
    }
}

int GridColWidths(QTableView* grid, int mode, const QString& key)
{
    if (!grid) return 0;
    QHeaderView* header = grid->horizontalHeader();
    // These two modes touch only the header; no file is opened.
    if (mode == 10 || mode == 11) {
        header->setSectionResizeMode(mode == 10 ? QHeaderView::Interactive : QHeaderView::Fixed);
        return 1;
    }
    QString section;
    switch (mode) {
    case 0: section = QStringLiteral("default"); break;
    case 1:
    case 2: section = QStringLiteral("public"); break;
    case 3:
    case 4:
    case 5: section = key.toUpper(); break;
    default: return 0;
    }
    PlainIni ini(paths::inBin(QString::fromLatin1(GridsWidthIni)));
    const int cols = header->count();

    // Writing comes before the test for the section, since the first write has to create it.
    if (mode == 2 || mode == 4) {
        QStringList widths;
        for (int c = 0; c < cols; ++c) widths << QString::number(columnWidth(grid, c));
        ini.write(section, QStringLiteral("Colcount"), QString::number(cols));
        ini.write(section, QStringLiteral("Colwidths"), widths.join(','));
        return ini.save() ? 1 : 0;
    }

    if (!ini.sectionExists(section)) return 0;

    if (mode == 5) {
        ini.eraseSection(section);
        ini.write(section, QStringLiteral("DelFlag"), QStringLiteral("1"));
        return ini.save() ? 1 : 0;
    }

    // Read.
    const int savedCount = toIntOrZero(ini.read(section, QStringLiteral("Colcount")));
    const QString saved = ini.read(section, QStringLiteral("Colwidths")).trimmed();
    // The section is dropped and the grid keeps its widths, yet the answer is 1, because the
    // section was there.
    if (ini.read(section, QStringLiteral("DelFlag"), QStringLiteral("0")).trimmed() != QLatin1String("0")) {
        ini.eraseSection(section);
        ini.save();
        return 1;
    }
    if (savedCount != cols) return 1;
    // "a,b," holds two items: the walk stops when nothing is left after a comma.
    QStringList items = saved.split(',');
    // Splitting an empty string still gives one empty item, so last() has something to look at.
    if (items.last().isEmpty()) items.removeLast();
    for (int c = 0; c < cols && c < items.size(); ++c) {
        // A hidden column is passed over: saved widths can hide a column but not show one.
        if (columnWidth(grid, c) == 0) continue;
        // Saved "80,0,x" sets the first column to 80 and hides the other two, as text that is no
        // number counts as 0.
        const int w = toIntOrZero(items[c]);
        if (w <= 0) grid->setColumnHidden(c, true);
        else grid->setColumnWidth(c, w);
    }
    return 1;
}
