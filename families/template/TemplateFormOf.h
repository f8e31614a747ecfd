#pragma once
#include "families/template/TemplateForm.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/TypedLines.h"
#include <functional>
#include <memory>

// The logic of a template member over its typed lines (set meals, unit groups): plain functions
// of its logic file. Line has a key member `ord`.
template <class Line>
struct TemplateLogic {
    db::Stmt (*listStatement)() = nullptr;
    QList<QSqlRecord> (*lines)(const QString& code) = nullptr;
    Line (*lineOf)(const QSqlRecord& row) = nullptr;
    QString (*proposeCode)() = nullptr;
    // The grid's columns over the line's members, from the descriptor's line columns.
    typename ui::TypedLines<Line>::Columns (*columns)(const QList<GridColumn>& grid) = nullptr;
    std::function<std::optional<TemplateRefusal>(core::EditState, TemplateHeader&, const QList<Line>&)> check;
    // Throws db::DbError; the grid's deleted saved lines come as statements.
    std::function<void(core::EditState, const TemplateHeader&, const QList<Line>&, const QList<db::Stmt>&)> save;
    void (*remove)(const QString& code) = nullptr;     // throws db::DbError
};

// The typed half of the template family: the member's lines, shown in the grid through their
// columns, locked while browsing, read from and written by its logic.
template <class Line>
class TTemplateFormOf : public TTemplateForm {
protected:
    using Lines = ui::TypedLines<Line>;

    TTemplateFormOf(TemplateFormDesc desc, TemplateLogic<Line> logic, QWidget* parent)
        : TTemplateForm(std::move(desc), parent), m_logic(std::move(logic))
    {
        m_source = std::make_unique<Lines>(&m_lines, m_logic.columns(m_desc.lineColumns),
                                           typename Lines::Keys{.get = [](const Line& l) { return l.ord; },
                                                                .set = [](Line& l, const QVariant& k) { l.ord = k; }});
        m_source->setLocked([this] { return m_state == core::EditState::Browse; });
        AdvstGrid1->setTypedLines(m_source.get());
    }
    // The grid outlives the lines: an editor still open commits into its own cells.
    ~TTemplateFormOf() override { AdvstGrid1->dropTypedLines(); }

    db::Stmt listStatement() const override { return m_logic.listStatement(); }
    QList<QSqlRecord> templateLines(const QString& code) const override { return m_logic.lines(code); }
    QString proposeCode() const override { return m_logic.proposeCode(); }
    std::optional<TemplateRefusal> checkSave(TemplateHeader& header) const override
    {
        return m_logic.check(m_state, header, m_lines);
    }
    void writeSave(const TemplateHeader& header) override
    {
        m_logic.save(m_state, header, m_lines, AdvstGrid1->pendingDeleteStatements());
    }
    void removeTemplate(const QString& code) override { m_logic.remove(code); }
    void linesShown(const QList<QSqlRecord>& rows) override
    {
        // The stored numbers are the lines' own: a save writes them back as they were.
        m_lines.clear();
        for (const QSqlRecord& r : rows) m_lines << m_logic.lineOf(r);
        AdvstGrid1->linesChanged();
    }

    QList<Line> m_lines;    // the template's lines, as shown

private:
    TemplateLogic<Line> m_logic;
    std::unique_ptr<Lines> m_source;
};
