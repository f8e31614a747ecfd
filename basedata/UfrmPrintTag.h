#pragma once
#include "basedata/HangTags.h"
#include "platform/ui/TypedLines.h"
#include <QWidget>
#include <memory>

class LineGrid;
class QLineEdit;
class QToolButton;

// Hang tags: the goods and the number of tags each, printed by the label program on the label
// template chosen in TFrmDP_BQ.
class TfrmPrintTag : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPrintTag(QWidget* parent = nullptr);
    ~TfrmPrintTag() override;

    QLineEdit* Edt_qdname = nullptr;    // label name
    QLineEdit* Edt_wjmc = nullptr;      // template file
    LineGrid* AdvstGrid1 = nullptr;
    QToolButton* Tbtn_bq = nullptr;
    QToolButton* SpeedButtonprint = nullptr;

public slots:
    void Tbtn_bqClick();
    void PrintTags(devices::LabelMode mode);
    void DesignTemplate();
    // The goods multi-chooser for the current line.
    void AddGoodsLines();
    // Picked goods into the lines from the current one on; stops at a code another line has.
    void addPickedGoods(const QList<basedata::hangtags::Goods>& picks);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<basedata::hangtags::TagLine> tagLines() const;
    bool mayPrint() const;
    void codeEntered(int line);
    void refuseCode(int line, int other);
    // The line of that code other than line; -1 when none.
    int lineWithCode(const QString& code, int line) const;
    void showOutcome(const QString& message, bool plain);

    QList<basedata::hangtags::TagLine> m_lines;                   // the job's lines, as shown
    std::unique_ptr<ui::TypedLines<basedata::hangtags::TagLine>> m_source;
};
