#pragma once
#include "core/Record.h"
#include <QString>

// The header of a template as its save sees it.
struct TemplateHeader {
    QString Mbno, Mbname, remark;
    QString status = QStringLiteral("0");   // "1" stopped
};

// A save refused: the message, the field that takes the focus (TemplateField) and, for a line,
// the grid line and its field.
struct TemplateRefusal {
    core::Refusal refusal;
    int line = -1;
    QString lineField;
};
enum TemplateField { TemplateCode = 0, TemplateName = 1, TemplateGrid = 2 };
