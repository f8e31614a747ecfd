#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include "core/Session.h"
#include <optional>

// "用户登录": who the operator is. Four failed attempts end the program.
class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* splash = nullptr, QWidget* parent = nullptr);

    int LoginFailures = 0;
    QLineEdit* EdUser;
    QLineEdit* Edpassword;
    QPushButton* BBtnOk;
    QPushButton* BitBtn1;

    void BBtnOkClick();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void paintEvent(QPaintEvent* ev) override;

private:
    void lookUp();          // leaving EdUser
    void fail();
    bool m_queryOpen = false;
    bool m_lookingUp = false;
    bool m_showingName = false;     // EdUser shows the found operator's name, not a code
    std::optional<TCurrUser> m_row;     // the operator found for the code
};
