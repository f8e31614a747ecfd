#pragma once
#include "families/frame/BaseDataForm.h"
#include "basedata/UnitTemplates.h"
#include "platform/ui/GridColumn.h"

class LineGrid;
class QCheckBox;
class QLabel;
class QLineEdit;

// A template window over the record frame: the list of templates, the header of the current
// one and its lines. Written with designated initialisers.
struct TemplateFormDesc {
    QString caption;
    QString what;                   // "尺码组": names the template when 修改 or 删除 finds none
    QList<GridColumn> listColumns;  // the template list; the first is the code
    QList<GridColumn> lineColumns;  // after the serial column "序号"
    QString lineTable;              // where the Delete key's saved lines are deleted
    struct Entry {
        QString objectName, text, windowClass;
    };
    QList<Entry> maintenance;       // the entries of " 维护"
};

// Unit-group templates: a base unit and further units with their rates, copied by the goods
// window into a new goods item.
class TfrmBaseUnitMb : public TBaseDataForm {
    Q_OBJECT
public:
    explicit TfrmBaseUnitMb(QWidget* parent = nullptr);
    static TemplateFormDesc descriptor();

    QLineEdit* Edit1 = nullptr;     // code
    QLineEdit* Edit2 = nullptr;     // name
    QLineEdit* Edit3 = nullptr;     // remark
    QCheckBox* CheckBox2 = nullptr; // stopped; not shown
    QLabel* Lbl_fx = nullptr;       // the Enter direction
    LineGrid* AdvstGrid1 = nullptr;

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;
    // The unit chooser for the current line.
    void PickUnit();

protected:
    void applyState(bool browsing) override;
    void showCurrent() override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reload(const QString& code);
    void clearDocument();
    QString currentCode() const;
    QList<basedata::unittemplates::Line> gridLines() const;
    void unitTyped(int line);
    void toggleBase(int line);
    void openChild(const QString& windowClass);

    TemplateFormDesc m_desc;
    bool m_filling = false;     // the grid is being filled by code, not typed into
};
