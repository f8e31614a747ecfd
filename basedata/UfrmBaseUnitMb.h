#pragma once
#include "families/template/TemplateFormOf.h"
#include "basedata/UnitTemplates.h"

// Unit-group templates: a base unit and further units with their rates, copied by the goods
// window into a new goods item.
class TfrmBaseUnitMb : public TTemplateFormOf<basedata::unittemplates::Line> {
    Q_OBJECT
public:
    explicit TfrmBaseUnitMb(QWidget* parent = nullptr);
    static TemplateFormDesc descriptor();

    QLineEdit* Edit1 = nullptr;     // code
    QLineEdit* Edit2 = nullptr;     // name
    QLineEdit* Edit3 = nullptr;     // remark
    QCheckBox* CheckBox2 = nullptr; // stopped; not shown

public slots:
    // The unit chooser for the current line.
    void PickUnit();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void unitTyped(int line);
    void toggleBase(int line);

};
