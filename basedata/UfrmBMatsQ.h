#pragma once
#include "families/chooser/CategoryListChooser.h"

// Picks one goods item. The caller sets ChooseMode (as the multi-chooser's), KcStoreNo for the
// warehouse modes, ExtraWhere and may preset Edt_Matno; when Picked is set and Edit1 is not
// empty, Edit1 to Edit4 hold code, name, specification and base unit (and value() any column
// of the row). Typing in the list searches; Enter or a double-click confirms.
class TfrmBMatsQ : public TCategoryListChooser {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
    Q_PROPERTY(QString KcStoreNo MEMBER KcStoreNo)
public:
    explicit TfrmBMatsQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode = QStringLiteral("all");
    QString KcStoreNo;
    SqlFragment ExtraWhere;
    // ExtraWhere for callers that reach the chooser through the window registry.
    Q_INVOKABLE void setExtraWhere(const QString& sql, const QVariantMap& params) { ExtraWhere = {sql, params}; }
    QLineEdit* Edt_Matno;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;

protected:
    db::Stmt listStatement() const override;
    void confirm() override;
};
