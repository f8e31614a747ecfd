#pragma once
#include "platform/db/Db.h"
#include "platform/ui/GridSnapshot.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The reports and exports of the employee query: the certificate report and the roster (from
// their templates), the detail workbook, the résumé (from its template, with the photo) and the
// export of one employee into a database file of its own. Each writes a file and says whether
// it could, with the reason in *error.
namespace hr::reports {

QString templatePath(const QString& fileName);

// ---- certificate report ----
// The expiry date of the first certificate of that name the employee holds, "" when none.
QString certificateExpiry(const QString& code, const QString& certName);
// Lines of the listed employees (gh, name, department, work type, entry date of the result's
// rows) with the expiry date of the certificate the last search named, then the footer line.
bool writeCertificateReport(const QString& path, const QString& certTitle, const QString& certName,
                            const GridSnapshot& result, QString* error = nullptr);

// ---- roster ----
inline const QStringList kRosterCertificates{"上岗资格证", "健康证", "暂住证", "担保保证书"};
// One line of 19 values per employee of the codes, ordered by job number, with a tick for each
// of the four certificates the employee holds under exactly that name.
QList<QStringList> rosterRows(const QStringList& codes);
bool writeRoster(const QString& path, const QList<QStringList>& rows, QString* error = nullptr);

// ---- detail workbook ----
struct Sheet {
    QString name;           // sheet name and A1
    GridSnapshot grid;
    bool footer = true;
};
// One sheet per grid: the name, "工号:…    名称:…", the titles (two levels split at "|"), the rows
// numbered from 1 and, with footer, the footer line; a 0 is an empty cell.
bool writeDetailWorkbook(const QString& path, const QString& secondLine, const QList<Sheet>& sheets,
                         QString* error = nullptr);

// ---- résumé ----
struct Resume {
    QString code;           // the employee whose history blocks are read
    QString name, sex, birthday, cardid, haddress, htel, address, tel, height, weight, uniform, dept, workType, hired,
        operatorName;
    QList<QStringList> education, work, family;     // the record lists' cells, in their column order
    QStringList certificates;                        // the certificate names
    QByteArray photo;                                // JPEG, empty without a photo
};
// The résumé template's single sheet: the first page as the template lays it out, the history
// blocks of the second page from row kResumePage2 on, rows inserted where a block has more
// records than it reserves.
inline constexpr int kResumePage2 = 30;
bool writeResume(const QString& path, const Resume& r, QString* error = nullptr);

// ---- export ----
// The tables of one employee as a database file: BaseEmployee, its four record lists, its
// departures and the audited HR documents naming it (eighteen tables); each table of an
// existing file is replaced.
QStringList exportTables();
bool exportEmployee(const QString& path, const QString& code, QString* error = nullptr);

}
