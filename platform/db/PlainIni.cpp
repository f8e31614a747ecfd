/*
 * Holds an INI file in memory as a list of sections, each a list of key lines and raw lines in
 * file order. load fills the list, the lookups and edits go through find and entry, and save joins
 * everything back into text and replaces the file. Edits reach the disk only through save. Keeping
 * the raw lines and header texts is what lets comments survive a round trip.
 */
#include "platform/db/PlainIni.h"
#include "platform/db/NoLink.h"
#include "platform/db/Gbk.h"
#include <QStringDecoder>

namespace ini {

PlainIni::PlainIni(const QString& path) : m_path(path) { load(nolink::readSlots(path).data); }

PlainIni::PlainIni(const QString& path, const QByteArray& bytes) : m_path(path) { load(bytes); }

bool PlainIni::sectionExists(const QString& section) const
{
    const Section* s = find(section);
    if (!s) return false;
    for (const Line& l : s->lines)
        if (l.isKey) return true;
    return false;
}

bool PlainIni::keyExists(const QString& section, const QString& key) const { return entry(section, key) != nullptr; }

QString PlainIni::read(const QString& section, const QString& key, const QString& def) const
{
    const Line* l = entry(section, key);
    if (!l) return def;
    const QString t = l->value.trimmed();
    // The size test keeps a lone quote from counting as a pair. Blanks outside the quotes go with
    // them, but an unquoted value is returned untrimmed.
    if (t.size() >= 2 && (t.front() == u'"' || t.front() == u'\'') && t.back() == t.front()) return t.mid(1, t.size() - 2);
    return l->value;
}

void PlainIni::write(const QString& section, const QString& key, QString value)
{
    // A line break in a value would start a new key or section in the file.
    value.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace('\r', ' ').replace('\n', ' ');
    Section* s = find(section);
    if (!s) {
        m_sections.append({section, {}, '[' + section + ']', true});
        // The pointer is taken after the append, which may move the sections in memory.
        s = &m_sections.last();
    }
    for (Line& l : s->lines) {
        // With duplicate keys the first is changed, the same one entry reads.
        if (l.isKey && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.value = value;
            return;
        }
    }
    // After the last key, before trailing blank lines and comments.
    qsizetype at = s->lines.size();
    while (at > 0 && !s->lines[at - 1].isKey) --at;
    // For a=1, b=2 and a blank line, at stops at 2, so the key lands above the blank. In a section
    // without keys it falls to 0, right under the header.
    s->lines.insert(at, Line{true, key, value, {}});
}

void PlainIni::deleteKey(const QString& section, const QString& key)
{
    // Every duplicate in the section goes, or the next one would take the deleted key's place.
    if (Section* s = find(section))
        s->lines.removeIf([&](const Line& l) { return l.isKey && l.key.compare(key, Qt::CaseInsensitive) == 0; });
}

void PlainIni::eraseSection(const QString& section)
{
    // All sections of the name go, so a later one does not surface. The lines before the first
    // header are not real and stay, even for an empty name.
    m_sections.removeIf([&](const Section& s) { return s.real && s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

bool PlainIni::save(QString* why) const
{
    QString text;
    for (const Section& s : m_sections) {
        // Lines end in "\n" whatever the file had, and blanks around a key are not written back.
        if (s.real) text += s.header + '\n';
        for (const Line& l : s.lines) text += (l.isKey ? l.key + '=' + l.value : l.raw) + '\n';
    }
    QString refused;
    if (nolink::replace(m_path, text.toUtf8(), &refused)) return true;
    // Writers that do not ask still leave the reason in the log.
    if (why) *why = refused;
    else qWarning("%s", qPrintable(refused));
    return false;
}

void PlainIni::load(const QByteArray& bytes)
{
    // This nameless section takes the lines before any header and keeps last() valid from the
    // first line on.
    m_sections.append({QString(), {}, QString(), false});
    // Written as UTF-8 here; files from elsewhere may still be in the GBK code page.
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = toUtf16(bytes);
    // Bytes that are no valid UTF-8 are decoded again from the start as GBK.
    if (toUtf16.hasError()) text = gbk::decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith('\r')) raw.chop(1);
        // A final line break leaves an empty last piece; keeping it would add a blank line at each
        // save.
        if (i == lines.size() - 1 && raw.isEmpty()) break;
        const QString t = raw.trimmed();
        if (t.startsWith('[') && t.contains(']')) {
            m_sections.append({t.mid(1, t.indexOf(']') - 1).trimmed(), {}, t, true});
            continue;
        }
        const qsizetype eq = raw.indexOf('=');
        // The first "=" divides, so a=b=c gives key a and value b=c. A line starting with "=" has
        // no key and is kept raw, as are comments.
        if (eq > 0 && !t.startsWith(';')) m_sections.last().lines.append({true, raw.left(eq).trimmed(), raw.mid(eq + 1), {}});
        else m_sections.last().lines.append({false, {}, {}, raw});
    }
}

// The first section of the name wins, as it did on the original platform.
const PlainIni::Section* PlainIni::find(const QString& name) const
{
    for (const Section& s : m_sections)
        if (s.real && s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

PlainIni::Section* PlainIni::find(const QString& name) { return const_cast<Section*>(std::as_const(*this).find(name)); }

const PlainIni::Line* PlainIni::entry(const QString& section, const QString& key) const
{
    const Section* s = find(section);
    if (!s) return nullptr;
    for (const Line& l : s->lines)
        if (l.isKey && l.key.compare(key, Qt::CaseInsensitive) == 0) return &l;
    return nullptr;
}

}
