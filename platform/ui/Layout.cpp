#include "platform/ui/Layout.h"
#include "platform/db/Gbk.h"
#include "platform/db/Paths.h"
#include <QFile>
#include <QHeaderView>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTableView>

namespace {

const char* const FormLayoutIni = "FormLayout.ini";
const char* const GridsWidthIni = "Gridswidth.ini";
const char* const FormDelKey = "!@#DelFlag";
const char* const FormDelValue = "!@#123";

// A plain INI file read and written whole. Sections and keys match without regard to case,
// as the original platform's INI access did; lines that are not keys (comments) are kept.
class PlainIni {
public:
    explicit PlainIni(const QString& path) : m_path(path) { load(); }

    bool sectionExists(const QString& section) const
    {
        const Section* s = find(section);
        if (!s) return false;
        for (const Line& l : s->lines)
            if (l.isKey) return true;
        return false;
    }

    bool keyExists(const QString& section, const QString& key) const { return entry(section, key) != nullptr; }

    QString read(const QString& section, const QString& key, const QString& def = {}) const
    {
        const Line* l = entry(section, key);
        return l ? l->value : def;
    }

    void write(const QString& section, const QString& key, QString value)
    {
        // A line break in a value would start a new key or section in the file.
        value.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace('\r', ' ').replace('\n', ' ');
        Section* s = find(section);
        if (!s) {
            m_sections.append({section, {}, '[' + section + ']', true});
            s = &m_sections.last();
        }
        for (Line& l : s->lines) {
            if (l.isKey && l.key.compare(key, Qt::CaseInsensitive) == 0) {
                l.value = value;
                return;
            }
        }
        // After the last key, before trailing blank lines and comments.
        qsizetype at = s->lines.size();
        while (at > 0 && !s->lines[at - 1].isKey) --at;
        s->lines.insert(at, Line{true, key, value, {}});
    }

    void deleteKey(const QString& section, const QString& key)
    {
        if (Section* s = find(section))
            s->lines.removeIf([&](const Line& l) { return l.isKey && l.key.compare(key, Qt::CaseInsensitive) == 0; });
    }

    void eraseSection(const QString& section)
    {
        m_sections.removeIf([&](const Section& s) {
            return s.real && s.name.compare(section, Qt::CaseInsensitive) == 0;
        });
    }

    bool save() const
    {
        QString text;
        for (const Section& s : m_sections) {
            if (s.real) text += s.header + '\n';
            for (const Line& l : s.lines) text += (l.isKey ? l.key + '=' + l.value : l.raw) + '\n';
        }
        QSaveFile f(m_path);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(text.toUtf8());
        return f.commit();
    }

private:
    struct Line {
        bool isKey = false;
        QString key;
        QString value;
        QString raw;
    };
    struct Section {
        QString name;
        QList<Line> lines;
        QString header;
        bool real = false;  // false: the lines before the first section
    };

    void load()
    {
        m_sections.append({QString(), {}, QString(), false});
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly)) return;
        const QByteArray bytes = f.readAll();
        // Written as UTF-8 here; files from elsewhere may still be in the GBK code page.
        auto toUtf16 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = toUtf16(bytes);
        if (toUtf16.hasError()) text = gbk::decode(bytes);
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString raw = lines[i];
            if (raw.endsWith('\r')) raw.chop(1);
            if (i == lines.size() - 1 && raw.isEmpty()) break;
            const QString t = raw.trimmed();
            if (t.startsWith('[') && t.contains(']')) {
                m_sections.append({t.mid(1, t.indexOf(']') - 1).trimmed(), {}, t, true});
                continue;
            }
            const qsizetype eq = raw.indexOf('=');
            if (eq > 0 && !t.startsWith(';')) m_sections.last().lines.append({true, raw.left(eq).trimmed(), raw.mid(eq + 1), {}});
            else m_sections.last().lines.append({false, {}, {}, raw});
        }
    }

    // The first section of the name wins, as it did on the original platform.
    const Section* find(const QString& name) const
    {
        for (const Section& s : m_sections)
            if (s.real && s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
        return nullptr;
    }
    Section* find(const QString& name) { return const_cast<Section*>(std::as_const(*this).find(name)); }

    const Line* entry(const QString& section, const QString& key) const
    {
        const Section* s = find(section);
        if (!s) return nullptr;
        for (const Line& l : s->lines)
            if (l.isKey && l.key.compare(key, Qt::CaseInsensitive) == 0) return &l;
        return nullptr;
    }

    QString m_path;
    QList<Section> m_sections;
};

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
    if (ini.read(section, QStringLiteral("DelFlag"), QStringLiteral("0")).trimmed() != QLatin1String("0")) {
        ini.eraseSection(section);
        ini.save();
        return 1;
    }
    if (savedCount != cols) return 1;
    // "a,b," holds two items: the walk stops when nothing is left after a comma.
    QStringList items = saved.split(',');
    if (items.last().isEmpty()) items.removeLast();
    for (int c = 0; c < cols && c < items.size(); ++c) {
        if (columnWidth(grid, c) == 0) continue;
        const int w = toIntOrZero(items[c]);
        if (w <= 0) grid->setColumnHidden(c, true);
        else grid->setColumnWidth(c, w);
    }
    return 1;
}
