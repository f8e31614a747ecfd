#pragma once
#include <QList>
#include <QString>

namespace ini {

// A plain INI file of bin/, read and written whole, as the original platform kept them:
// a value is the text after "=" as it stands, so commas, semicolons, quotes and paths need no
// escaping. Sections and keys match without regard to case; the first section of a name wins;
// lines that are not keys (comments) are kept. Written as UTF-8; a file that is not UTF-8 is
// read as GBK. A file kept in two slots (nolink::writeSlot) is read by its newer slot.
class PlainIni {
public:
    explicit PlainIni(const QString& path);
    // The file at path as bytes, already read, hold it.
    PlainIni(const QString& path, const QByteArray& bytes);

    bool sectionExists(const QString& section) const;   // with at least one key
    bool keyExists(const QString& section, const QString& key) const;
    // One pair of enclosing quotes is dropped, as the original platform's reader did.
    QString read(const QString& section, const QString& key, const QString& def = {}) const;
    // A line break in the value becomes a blank.
    void write(const QString& section, const QString& key, QString value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    // Whole or not at all; *why names the file and says why not.
    bool save(QString* why = nullptr) const;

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
        bool real = false;   // false: the lines before the first section
    };

    void load(const QByteArray& bytes);
    const Section* find(const QString& name) const;
    Section* find(const QString& name);
    const Line* entry(const QString& section, const QString& key) const;

    QString m_path;
    QList<Section> m_sections;
};

}
