#pragma once
#include "platform/db/Fixed.h"
#include <QChar>
#include <QString>

// Text routines shared by the windows: amounts in capital words, pinyin initials, dates.

// The amount in Chinese capital words as printed on sales notes and receipts, e.g.
// 1234.56 → "壹仟贰佰叁拾肆元伍角陆分整". The amount is first rounded to fen (half away from
// zero), so the words always match the figure shown beside them. 0 gives "元整", 0.50 "元伍角整".
QString MoneyToCn(Fixed amount);

// True when the text is a real date written "yyyy-MM-dd"; month and day may have one digit
// ("2016-4-4").
bool IsDate(const QString& text);

// The pinyin initial of one GB2312 character given as its two GBK bytes: an upper-case letter,
// a blank for the few characters that have none, or a null QChar for anything that is no
// Chinese character (symbols, full-width signs, GBK extension characters).
QChar GetPyChar(uchar first, uchar second);
