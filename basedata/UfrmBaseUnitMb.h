#pragma once
#include "families/template/TemplateForm.h"
#include "basedata/UnitTemplates.h"
#include "platform/ui/TypedLines.h"
#include <memory>

// Unit-group templates: a base unit and further units with their rates, copied by the goods
// window into a new goods item.
class TfrmBaseUnitMb : public TTemplateForm {
    Q_OBJECT
public:
    explicit TfrmBaseUnitMb(QWidget* parent = nullptr);
    ~TfrmBaseUnitMb() override;
    static TemplateFormDesc descriptor();

    QLineEdit* Edit1 = nullptr;     // code
    QLineEdit* Edit2 = nullptr;     // name
    QLineEdit* Edit3 = nullptr;     // remark
    QCheckBox* CheckBox2 = nullptr; // stopped; not shown

public slots:
    // The unit chooser for the current line.
    void PickUnit();

protected:
    db::Stmt listStatement() const override;
    QList<QSqlRecord> templateLines(const QString& code) const override;
    QString proposeCode() const override;
    std::optional<TemplateRefusal> checkSave(TemplateHeader& header) const override;
    void writeSave(const TemplateHeader& header) override;
    void removeTemplate(const QString& code) override;
    void linesShown(const QList<QSqlRecord>& rows) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void unitTyped(int line);
    void toggleBase(int line);

    QList<basedata::unittemplates::Line> m_lines;                 // the template's lines, as shown
    std::unique_ptr<ui::TypedLines<basedata::unittemplates::Line>> m_source;
};
