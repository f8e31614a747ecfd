#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// Shows a filled report as its sheet looks (cells and merged ranges) before it goes to the
// desktop's spreadsheet program: "打开" opens the file there, "关闭" closes the preview.
class TfrmSheetPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSheetPreview(QWidget* parent = nullptr);
    // False with the reason in *error when the file cannot be read.
    bool setFile(const QString& path, const QString& caption, QString* error = nullptr);
    QString file() const { return m_path; }

    QTableWidget* Grid = nullptr;
    QLabel* LabelFile = nullptr;
    QPushButton* BtnOpen = nullptr;
    QPushButton* BtnClose = nullptr;

private:
    QString m_path;
};
