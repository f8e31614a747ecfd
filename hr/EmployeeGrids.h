#pragma once
#include "hr/Employee.h"
#include <QList>

class LineGrid;
class QLabel;
class QLineEdit;
class QTabWidget;

// The four record grids of an employee (education, work history, family, certificates) on the
// pages of a card, with their titles; shared by the employee window and the query's card.
namespace hr {

struct RecordGrids {
    LineGrid* StrGrid4 = nullptr;       // 教育经历
    LineGrid* StrGrid3 = nullptr;       // 工作经历
    LineGrid* strGrid1 = nullptr;       // 家庭情况
    LineGrid* AdvStringGrid2 = nullptr; // 证件

    // Adds the pages "证件", "教育经历", "工作经历", "家庭情况" to tabs.
    void build(QTabWidget* tabs, const QString& certName = QStringLiteral("AdvStringGrid2"));
    LineGrid* grid(emp::Records r) const;
    // One empty line in each grid (family, work history, education, certificates).
    void reset();
    void load(const QString& code);
    QList<emp::RecordRow> rows(emp::Records r) const;
    QList<QList<emp::RecordRow>> allRows() const;
    void setEditable(bool on);
};

// Shows the stored photo of that name in image, or emptyText when there is none; nameField keeps
// the name shown, and a name shown already is not read again (also after it failed). A photo
// that cannot be read says "图片读取失败!" and leaves the frame empty.
void showPhoto(QLabel* image, QLineEdit* nameField, const QString& name, const QString& emptyText = {});

}
