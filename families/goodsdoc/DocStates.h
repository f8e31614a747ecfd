#pragma once
#include "families/goodsdoc/DocLookups.h"
#include "families/goodsdoc/DocToolBar.h"
#include "families/goodsdoc/Document.h"
#include <QString>
#include <functional>

class QCloseEvent;
class QLabel;

// The states of a document window, goods or light: 浏览 / 增加 / 修改, the keys each enables, the
// keys that follow the document shown (audited or not, shown at all), and the steps that are the
// same in both windows (cancel, delete, browse, find, audit, un-audit, open at a number), over
// what the window tells of its document.
namespace goodsdoc {

inline const QString kBrowseMode = QStringLiteral("浏览");
inline const QString kAddMode = QStringLiteral("增加");
inline const QString kEditMode = QStringLiteral("修改");

// What the state machine asks of its window.
struct DocHooks {
    std::function<QString()> number;            // the document shown, empty when none
    std::function<qint64()> ord;                // 0 until saved
    std::function<void()> clear;                // an empty document drawn
    std::function<void()> browse;               // the window's 浏览 state
    std::function<void(const QString& lsh)> show;
    std::function<QString(Step, qint64 ord)> neighbour;
    // The outcome told: true when it succeeded.
    std::function<bool(const Result&, const QString& done, const QString& failed)> answered;
    std::function<Result(const QString& lsh)> audit, unAudit, remove;
};

struct DocRules {
    QString queryWindow;            // "查找"
    QString removed;                // what a delete says once done
    // The goods window: the keys that follow the document do so in every mode, and its 浏览
    // state takes them as browsing; the light window sets them only while browsing.
    bool strict = false;
    // 最前 and 最后 also while no document is shown.
    bool endsWithoutDocument = false;
};

class DocStates {
public:
    DocStates(QString& mode, const DocKeys& keys, QLabel* auditedMark, DocRules rules, DocHooks hooks);

    const DocKeys& keys() const { return m_keys; }
    bool editing() const { return m_mode == kAddMode || m_mode == kEditMode; }

    // The keys of 浏览 (Find only where its window is built) and of 增加 / 修改.
    void browseKeys();
    void editKeys();
    // The keys that follow the document shown, and the "已审" mark. browseState: asked by the
    // window's 浏览 state.
    void showAudited(bool shown, bool audited, bool browseState = false);

    void cancel();
    void remove();
    void navigate(int step);
    void find();
    void audit();
    void unAudit();
    // An opener's number: shown unless the window is adding or editing; created: the opener has
    // just made the window.
    bool openAtNumber(const QString& lsh, bool created);
    // At the first showing: a new document begun when the operator may add one.
    bool beginsNew() const;
    // A close while editing goes only when the user confirms; false: the close is refused.
    bool mayClose(QCloseEvent* e) const;

private:
    void changeState(const std::function<Result(const QString&)>& op, const QString& question,
                     const QString& working, const QString& done, const QString& failed);

    QString& m_mode;
    DocKeys m_keys;
    QLabel* m_mark;
    DocRules m_rules;
    DocHooks m_hooks;
    bool m_openedAtNumber = false;  // made to show a number: no new document at its showing
};

}
