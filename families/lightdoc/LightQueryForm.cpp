/*
 * Turns a LightQueryDesc into a working query window: the family's description supplies the
 * tables, the rights key and the fee lines, and the base window is built from the result. The
 * constructor then fills the combo boxes, which statement() later finds again by the same box
 * names, so the names in the desc must match boxes among the criteria. statement() narrows the
 * base criteria by the lists, the areas and the scope before the SQL is built, and clearCriteria()
 * puts the lists back after the base class has cleared.
 */
#include "families/lightdoc/LightQueryForm.h"
#include "families/query/CodesBox.h"
#include "platform/ui/ResultGrid.h"
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

QueryDesc TLightQueryForm::completed(const LightQueryDesc& d)
{
    // Static and fed from the argument, because it runs before m_light exists; family must already
    // be set here.
    const lightdoc::Desc& doc = d.family->desc();
    QueryDesc q = d.query;
    q.gridName = QStringLiteral("DBGridEh1");
    q.rightsId = doc.formName;
    q.headTable = doc.table;
    q.lineTable = doc.feeTable;
    if (!doc.feeTable.isEmpty()) q.lineColumns = lightdoc::feeLineColumns();
    q.documentClass = doc.className;
    return q;
}

// The base is initialised before m_light, so completed() has read desc before the move empties it.
TLightQueryForm::TLightQueryForm(LightQueryDesc desc, QWidget* parent)
    : TQueryForm(completed(desc), parent), m_light(std::move(desc))
{
    for (const lightdoc::ListCriterion& l : m_light.lists) {
        QComboBox* c = box<QComboBox>(l.box);
        c->setEditable(false);
        c->clear();
        c->addItems(l.items);
        // Filling an empty combo box selects its first entry, so the start entry is set last.
        c->setCurrentIndex(l.start);
    }
    if (!m_light.note.isEmpty()) {
        auto* note = new QLabel(m_light.note, this);
        note->setObjectName("StatusBar1");
        note->setContentsMargins(6, 2, 6, 2);
        if (auto* v = qobject_cast<QBoxLayout*>(layout())) v->addWidget(note);
    }
    // Without fee lines the list alone: a double-click still opens the document.
    if (doc().feeTable.isEmpty()) connect(grid(), &ResultGrid::rowDoubleClicked, this, &TQueryForm::HeaderDblClick);
}

db::Stmt TLightQueryForm::statement() const
{
    SqlFragment where = criteriaWhere();
    for (const lightdoc::ListCriterion& l : m_light.lists) {
        const QComboBox* c = box<QComboBox>(l.box);
        where &= lightdoc::listCondition(l, c->currentIndex(), c->currentText());
    }
    // The box is looked up only when the desc has the criterion.
    if (m_light.areas) where &= lightdoc::areaCondition(*m_light.areas, box<query::CodesBox>(m_light.areas->box)->codes());
    if (m_light.scope) where &= lightdoc::scopeCondition(*m_light.scope, box<QLineEdit>(m_light.scope->box)->text());
    return lightdoc::queryStatement(doc(), m_desc.select, where);
}

db::Stmt TLightQueryForm::linesStatement(const QString& lsh) const { return lightdoc::feeLinesStatement(doc(), lsh); }

void TLightQueryForm::clearCriteria()
{
    // The indexes are read before the base clears the boxes. A list that starts at 0 and stands at
    // 2 returns to 2 with keptByClear, otherwise to 0.
    QList<int> kept;
    for (const lightdoc::ListCriterion& l : m_light.lists) kept << box<QComboBox>(l.box)->currentIndex();
    TQueryForm::clearCriteria();
    for (int i = 0; i < m_light.lists.size(); ++i)
        box<QComboBox>(m_light.lists[i].box)->setCurrentIndex(m_light.lists[i].keptByClear ? kept[i] : m_light.lists[i].start);
}

LightQueryDesc moneyReceiptQuery(const lightdoc::Family& family, const QString& caption, const QString& objectName,
                                 const lightdoc::MoneyReceiptQuery& q)
{
    // Only the family's address is kept, so the family must outlive the window. scope stays unset,
    // and statement() then adds no condition for it.
    return {.family = &family,
            .query = {.caption = caption,
                      .objectName = objectName,
                      .columns = lightdoc::moneyReceiptColumns(q),
                      .criteria = lightdoc::moneyReceiptCriteria(q),
                      .select = lightdoc::moneyReceiptSelect(q)},
            .lists = {lightdoc::moneyReceiptTypes(q)},
            .areas = lightdoc::moneyReceiptAreas(q),
            .note = QStringLiteral("总金额:=优惠+到款-费用")};
}
