#pragma once
#include <QString>

// A window without a menu entry of its own, opened from another window (a code table of the
// employees, a chooser's maintenance), works under the rights of the class that opens it, for
// however it is opened. The opener may itself borrow from its own opener.
namespace core {

bool registerRightsOpener(const QString& className, const QString& openerClass);
// The class whose rights that window borrows; empty when none was registered.
QString rightsOpener(const QString& className);

}

#define QR_RIGHTS_CAT2(a, b) a##b
#define QR_RIGHTS_CAT(a, b) QR_RIGHTS_CAT2(a, b)
#define QR_WINDOW_RIGHTS_FROM(Class, Opener)                                \
    static const bool QR_RIGHTS_CAT(qr_window_rights_, __COUNTER__) =          \
        core::registerRightsOpener(QStringLiteral(#Class), QStringLiteral(#Opener))
