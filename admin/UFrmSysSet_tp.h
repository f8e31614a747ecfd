#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;

// Picture and print settings of this installation, kept in bin/Sys_set.ini.
class TFrmSysSet_tp : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSysSet_tp(QWidget* parent = nullptr);

    // Validates, writes Sys_set.ini and copies the picture and print values into TpSet.
    void SpeedButtonSaveClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void FormShow();
    void finishClose();

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* EdtTp_BZ1 = nullptr;
    QLineEdit* EdtTp_BZ3 = nullptr;
    QLineEdit* EdtTp_BZ4 = nullptr;
    QLineEdit* EdtDy_BZ3 = nullptr;
    QLineEdit* Edt_bt = nullptr;
    QLineEdit* Edt_address = nullptr;
    QLineEdit* Edt_tel = nullptr;
    QLineEdit* Edt_num = nullptr;
    bool m_closed = false;
};

// TpSet from bin/Sys_set.ini: [tp_set] IP and size (width*height), [Dy_set] Num.
void LoadTpSet();
