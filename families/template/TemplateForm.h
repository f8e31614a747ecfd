#pragma once
#include "families/frame/BaseDataForm.h"
#include "families/template/TemplateTypes.h"
#include "platform/ui/GridColumn.h"
#include <optional>

class LineGrid;
class QCheckBox;
class QLabel;
class QLineEdit;

// A template window, written with designated initialisers: the list of templates, the header
// of the current one and its lines, one table row per line with the header repeated.
struct TemplateFormDesc {
    QString caption;
    QString what;                   // "尺码组": names the template when 修改 or 删除 finds none
    // The header edits' object names and the list fields they show.
    struct Names {
        QString code, name, remark, status;
    };
    Names edits;
    Names listFields;
    QList<GridColumn> listColumns;  // the template list; the first is the code
    QList<GridColumn> lineColumns;  // after the serial column "序号"
    QString firstField;             // where Enter wraps to
    QString lineTable;              // where the Delete key's saved lines are deleted
    struct Entry {
        QString objectName, text, windowClass;
    };
    QList<Entry> maintenance;       // the entries of " 维护"
    QString rightsId;               // the rights key of its buttons; empty: the menu entry's
};

class TTemplateForm : public TBaseDataForm {
    Q_OBJECT
public:
    TTemplateForm(TemplateFormDesc desc, QWidget* parent);

    QLabel* Lbl_fx = nullptr;       // the Enter direction
    LineGrid* AdvstGrid1 = nullptr;

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;

protected:
    // The member's logic.
    virtual db::Stmt listStatement() const = 0;
    virtual QList<QSqlRecord> templateLines(const QString& code) const = 0;
    virtual QString proposeCode() const = 0;
    // The checks of a save over the member's lines; trims the header.
    virtual std::optional<TemplateRefusal> checkSave(TemplateHeader& header) const = 0;
    virtual void writeSave(const TemplateHeader& header) = 0;                 // throws db::DbError
    virtual void removeTemplate(const QString& code) = 0;                     // throws db::DbError
    // After the lines of a template are in the grid.
    virtual void linesShown(const QList<QSqlRecord>&) {}

    // The end of a member's constructor: browse state and the list.
    void start();
    void applyState(bool browsing) override;
    void showCurrent() override;
    QWidget* fieldWidget(int field) const override;
    void reload(const QString& code);
    void clearDocument();
    QString currentCode() const;
    // A cell written by the window, not typed.
    void fill(int line, const QString& field, const QString& text);

    TemplateFormDesc m_desc;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_remark = nullptr;
    QCheckBox* m_status = nullptr;  // stopped; not shown
    bool m_filling = false;         // the grid is being filled by code, not typed into

private:
    void openChild(const QString& windowClass);
};
