#pragma once
#include <QString>

#include <QDate>
#include <functional>
#include <optional>

class QAction;
class QDateEdit;
class QWidget;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QComboBox;
class QRadioButton;
class QWidget;

namespace vip::rechargestats {
struct Member;
}

// What the card windows share besides the card panel.
namespace vip::cardwin {

// A text button of the tool bar.
QToolButton* addButton(QToolBar* bar, const QString& objectName, const QString& text);
// A sheet import under the export button "导出": the import follows importRight, the button
// opens for either right, and its click exports only with the print right (the menu drops down
// otherwise).
QAction* addImport(QWidget* form, QToolButton* exportButton, int importRight, std::function<void()> import);
bool mayExport(QWidget* form, QToolButton* exportButton);
// The site chooser (sites of the kinds in chooseMode, "1" or "123"); the picked code into target.
void pickSite(QWidget* parent, const QString& chooseMode, QLineEdit* target);
// The card chooser (issued cards, or with statusMode "1" lost and stopped ones too); the picked
// number into target. True when a card was picked.
bool pickCard(QWidget* parent, QLineEdit* target, const QString& statusMode = {});
// The category chooser; the picked code into target.
void pickCategory(QWidget* parent, QLineEdit* target);
// Enter in a card-number box: the member of the card it names, or nothing with the clerk told
// why (no number, or no card in use).
std::optional<rechargestats::Member> lookUpMember(const QLineEdit* card);

// The left side of the card lists: the tree over "浏览：" with its selector (类别 / 性质).
QWidget* cardTreePanel(QWidget* parent, QTreeWidget*& tree, QComboBox*& browse);
// The three kinds "VIP卡", "换券卡", "现金卡" as RadioButton1..3 in a row, the first checked.
QWidget* kindButtons(QWidget* parent, QRadioButton* (&buttons)[3]);
// The category code and its read-only name beside it.
QWidget* categoryRow(QWidget* parent, const char* codeName, QLineEdit*& code, QLineEdit*& name);

// The tree of the card lists: "【类别】" over the card categories, or "【性质】" over the three
// kinds ([1]VIP卡 ...); collapsed, with the root open.
void loadCardTree(QTreeWidget* tree, bool kinds);

// A day picker that starts empty: its minimum date shows blank and stands for no bound.
QDateEdit* emptyDateEdit(QWidget* parent, const char* objectName);
// The day picked, or an invalid date for an empty picker.
QDate dayOf(const QDateEdit* d);

// The buttons "确定" (BitBtn1) and "退出" (BitBtn2) of the card dialogs, right-aligned.
QHBoxLayout* okExitButtons(QDialog* d, QPushButton*& ok, QPushButton*& exit);

}
