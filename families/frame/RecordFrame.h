#pragma once
#include "core/Record.h"
#include <QHash>
#include <QStringList>
#include <QWidget>

class QAction;
class QCheckBox;
class QEvent;
class QLabel;
class QLineEdit;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class WindowRights;

// The frame every record window shares: the title strip, the tool bar " 增加 " ... " 退出 ",
// a list (a grid or a tree) beside the edit panel, and the status bar of three panels; the
// browse and edit states, Enter moving on to the next field, " 退出 " and the close question
// while editing. A family gives the list and the moves through it; members fill the edit panel
// and implement add, edit, save, cancel, delete and refresh.
class TRecordFrame : public QWidget {
    Q_OBJECT
public:
    TRecordFrame(const QString& caption, QWidget* parent);

    // "goBrowse", "goInsert", "goEditor" (or the family's own texts).
    QString EditMode;
    core::EditState state() const { return m_state; }

    QToolButton* button(const QString& objectName) const;
    QString statusText(int panel) const;

    // The button rights of the window: its rights key (from the family's descriptor, else the
    // menu entry's) and whether the right at position 1..15 of GetPowerStr is granted. They are
    // read each time the window is shown; a control whose right is missing stays disabled.
    QString rightsId() const;
    bool hasRight(int position) const;

public slots:
    virtual void SpeedButtonAddClick() = 0;
    virtual void SpeedButtonEditClick() = 0;
    virtual void SpeedButtonSaveClick() = 0;
    virtual void SpeedButtonCancelClick() = 0;
    virtual void SpeedButtonDeleteClick() = 0;
    virtual void SpeedButtonRefreshClick() = 0;
    virtual void SpeedButtonFirstClick() = 0;
    virtual void SpeedButtonUpClick() = 0;
    virtual void SpeedButtonNextClick() = 0;
    virtual void SpeedButtonLastClick() = 0;
    virtual void SpeedButtonExcelClick() = 0;
    void SpeedButtonExitClick();

protected:
    // The list left of the edit panel with their shares of the width, and the edit panel with
    // its first row "系统默认：" (CheckBox1). Called once, by the family's constructor after it
    // made the list, so that the list comes before the fields in the focus order. With two field
    // columns a row may carry a second widget beside its field.
    void setBody(QWidget* list, int listShare, int panelShare, int fieldColumns = 1);
    QSplitter* body() const { return m_splitter; }

    // A button before the last separator (the warehouse window's "维护"), or before the named
    // button of the tool bar.
    QToolButton* addToolButton(const QString& objectName, const QString& text, const QString& before = {});
    // A widget below one of the body's columns (the list or the edit panel), sharing its height.
    void addBelow(QWidget* column, QWidget* below, int columnShare, int belowShare);
    void setStatusText(int panel, const QString& text);
    // The family's rights key; empty keeps the menu entry's.
    void setRightsId(const QString& id);
    // A control of the member (a pop-up entry, an own button) that needs the right at position.
    void bindRight(QObject* control, int position);

    // EditMode's text for browse, insert and edit.
    virtual QString stateText(core::EditState s) const { return m_stateTexts.value(int(s)); }
    QStringList m_stateTexts{QStringLiteral("goBrowse"), QStringLiteral("goInsert"), QStringLiteral("goEditor")};
    void setState(core::EditState s);
    // Enables the tool bar; families extend it for their list and fields.
    virtual void applyState(bool browsing);

    // A label and an edit on the next line of the edit panel.
    QLineEdit* addEdit(const QString& label, const QString& objectName);
    // A label, a field and (with two field columns) a widget beside it; Enter in the field moves on.
    void addPanelRow(const QString& label, QWidget* field, QWidget* beside = nullptr);
    void focusEdit(QWidget* w);
    // A refusal: the message in its box (a warning), then the focus on the field.
    void refuse(const QString& message, QWidget* focus = nullptr, const QString& caption = QStringLiteral("提示框"));
    void refuse(const core::Refusal& r);
    // The widget of a refusal's field; none by default.
    virtual QWidget* fieldWidget(int field) const;

    // A key press of Enter or Return without modifiers: the key that moves on.
    static bool movesOn(const QEvent* e);

    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    QString m_caption;
    core::EditState m_state = core::EditState::Browse;
    QWidget* TopPanel = nullptr;
    QLabel* PanelTop = nullptr;
    QWidget* CoolBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* Panel3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    int m_panelRow = 0;

private:
    QSplitter* m_splitter = nullptr;
    WindowRights* m_rights = nullptr;
    QHash<QString, QToolButton*> m_buttons;
    QAction* m_lastSeparator = nullptr;
    QLabel* m_panels[3] = {};
    int m_fieldColumns = 1;
};
