#pragma once
#include "families/tree/TreeHelpers.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Small helpers of the window tests over trees and edits.
namespace qrtest {

// The node that holds code (caseless), or nullptr.
inline QTreeWidgetItem* nodeOf(QTreeWidget* tree, const QString& code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (NodeCode(*it).compare(code, Qt::CaseInsensitive) == 0) return *it;
    return nullptr;
}

// Replaces the edit's text key by key; characters without a key of their own (Chinese) come
// as typed text, as an input method delivers them.
inline void retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(e, ch.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
    }
}

}
