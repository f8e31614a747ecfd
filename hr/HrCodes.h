#pragma once
#include "core/InUse.h"
#include "families/chooser/ListChooser.h"
#include "families/codetable/CodeTable.h"
#include "platform/db/Db.h"
#include <QString>

// The six HR code lists of basecode (posts, work types, education levels, uniform sizes,
// employee states, certificates), their views and choosers, and the name look-ups.
namespace hr {

enum class CodeList { Post, WorkType, Education, Uniform, State, Certificate };

struct CodeListDesc {
    CodeList list;
    QString flag;           // basecode.flag
    QString view;           // v_zc ...
    QString caption;        // of the maintenance window
    QString nameTitle;      // list column and field label of the name
    QString nameLabel;
    QString emptyName;
    inuse::Kind inUse;
    QString chooserCaption;
};

const CodeListDesc& codeList(CodeList list);

// The maintenance window's descriptor: basecode scoped to the list's mark and flag.
codetable::CodeTableDesc codeTableDesc(CodeList list);
// The chooser's descriptor: code and name filters, the list "编码", "名称".
ListChooserDesc chooserDesc(CodeList list);
// The chooser's list: both filters match anywhere in the text, ordered by code.
db::Stmt chooserList(CodeList list, const QString& code, const QString& name);

// The name of a code in the list's view; empty for an empty code or no row.
QString codeName(CodeList list, const QString& code);
// The name of the sex code (v_sex) and the sexes as (code, name) in code order.
QList<QPair<QString, QString>> sexes();

}
