#pragma once
#include "families/codetable/CodeTable.h"
#include <QHash>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class ResultGrid;

// The frame every base-data window shares: title strip, the tool bar " 增加 " ... " 退出 ",
// the list grid, the edit panel and the status bar; the browse and edit states, moving
// through the list, the export and the close question. Members fill the edit panel and
// implement add, edit, save, cancel, delete and refresh.
class TBaseDataForm : public QWidget {
    Q_OBJECT
public:
    TBaseDataForm(const QString& caption, QWidget* parent);

    // "goBrowse", "goInsert", "goEditor" (or the member's own texts).
    QString EditMode;
    codetable::EditState state() const { return m_state; }

    QToolButton* button(const QString& objectName) const;

public slots:
    virtual void SpeedButtonAddClick() = 0;
    virtual void SpeedButtonEditClick() = 0;
    virtual void SpeedButtonSaveClick() = 0;
    virtual void SpeedButtonCancelClick() = 0;
    virtual void SpeedButtonDeleteClick() = 0;
    virtual void SpeedButtonRefreshClick() = 0;
    void SpeedButtonFirstClick();
    void SpeedButtonUpClick();
    void SpeedButtonNextClick();
    void SpeedButtonLastClick();
    void SpeedButtonExcelClick();
    void SpeedButtonExitClick();

protected:
    // A button before the last separator (the warehouse window's "维护").
    QToolButton* addToolButton(const QString& objectName, const QString& text);
    // A widget left of the list (the warehouse window's type tree).
    void setLeftOfGrid(QWidget* w);
    // EditMode's text for browse, insert and edit.
    virtual QString stateText(codetable::EditState s) const { return m_stateTexts.value(int(s)); }
    QStringList m_stateTexts{QStringLiteral("goBrowse"), QStringLiteral("goInsert"), QStringLiteral("goEditor")};
    void setState(codetable::EditState s);
    // Enables the tool bar and the list; members extend it for their fields.
    virtual void applyState(bool browsing);
    // The row's fields into the edits (after every move in the list).
    virtual void showCurrent() = 0;

    // A label and an edit on the next line of the edit panel.
    QLineEdit* addEdit(const QString& label, const QString& objectName);
    void addPanelRow(const QString& label, QWidget* field);
    void focusEdit(QWidget* w);
    // A refusal: the message in the "提示框" box.
    void refuse(const QString& message, QWidget* focus = nullptr, const QString& caption = QStringLiteral("提示框"));

    // Reads the list again and makes the row with that code current (the first row when none).
    void reloadList(const QString& sql, const db::Params& params, const QString& codeField, const QString& code);

    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    QString m_caption;
    codetable::EditState m_state = codetable::EditState::Browse;
    QWidget* TopPanel = nullptr;
    QLabel* PanelTop = nullptr;
    QWidget* CoolBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    ResultGrid* DBGridEh1 = nullptr;
    QWidget* Panel3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    int m_panelRow = 0;

private:
    class QSplitter* m_splitter = nullptr;
    QHash<QString, QToolButton*> m_buttons;
    class QAction* m_lastSeparator = nullptr;
    void moveTo(int row);
};
