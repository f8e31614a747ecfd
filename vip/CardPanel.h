#pragma once
#include <QSqlRecord>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

// The card panel of the issue, loss and unblock windows: the group "会员卡" with the card to
// look up and the site of the operation, then the card's and holder's fields. In the issue the
// holder's fields and the password are typed; elsewhere everything is shown only, with the
// balance in place of the password.
class CardPanel : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Issue, View };
    CardPanel(Mode mode, const QString& siteLabel, QWidget* parent);

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edt_kh = nullptr;        // the card to look up
    QLineEdit* Edt_fkd = nullptr;       // issuing or operation site
    QLineEdit* Edt_fkdna = nullptr;
    QLineEdit* Edt_cardid = nullptr;
    QLineEdit* Edt_cdno = nullptr;      // hidden
    QLineEdit* Edt_counterno = nullptr;
    QLineEdit* Edt_countername = nullptr;
    QLineEdit* Edt_man = nullptr;
    QLineEdit* Edt_manna = nullptr;
    QLineEdit* Edt_begindt = nullptr;
    QDateEdit* Edt_enddt = nullptr;      // date boxes, typed in the issue
    QDateEdit* Edt_birthday = nullptr;
    QLineEdit* Edt_stypena = nullptr;
    QLineEdit* Edt_lbna = nullptr;
    QLineEdit* Edt_discount = nullptr;
    QLineEdit* Edt_initje = nullptr;
    QLineEdit* Edt_cdname = nullptr;
    QLineEdit* Edt_tel = nullptr;
    QLineEdit* Edt_tel2 = nullptr;
    QLineEdit* Edt_qq = nullptr;
    QLineEdit* Edt_email = nullptr;
    QLineEdit* Edt_zjhao = nullptr;
    QLineEdit* Edt_address = nullptr;
    QLineEdit* Edt_postcode = nullptr;
    QComboBox* Cmb_sex = nullptr;
    QCheckBox* Chk_pwd = nullptr;
    QLineEdit* Edt_pwd1 = nullptr;
    QLineEdit* Edt_pwd2 = nullptr;
    QLineEdit* Edt_cardvalue = nullptr;

    // The looked-up card into the fields (dates "yyyy-MM-dd", empty when none).
    void fill(const QSqlRecord& card);
    // Empties the card and holder fields; the group's card number and site stay.
    void clearCard();
    QString siteCode() const;
    QString siteName() const;

signals:
    void lookupRequested();         // Enter in the group's card number
    void cardDoubleClicked();
    void siteDoubleClicked();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QDateEdit* dateField(const QString& name, bool editable);
    QLineEdit* field(const QString& name, bool editable);
    void row(QGridLayout* g, int r, int c, const QString& label, QWidget* w);
    Mode m_mode;
};
