#pragma once
#include <QString>
#include <QWidget>
#include <functional>

// Every window class registers itself once, by the class name the menu table names.
// A class that is not built is absent, and its menu entry opens nothing.
namespace core {

enum class WindowKind { Mdi, Modal };
using WindowFactory = std::function<QWidget*(QWidget* parent)>;

bool registerWindow(const QString& className, WindowKind kind, WindowFactory factory);
bool isRegistered(const QString& className);
WindowKind windowKind(const QString& className);
// A new instance, or nullptr when the class is not registered.
QWidget* createWindow(const QString& className, QWidget* parent = nullptr);
QStringList registeredWindows();

// A window that shows one document at a time, which queries and reports open at a number.
class NumberedWindow {
public:
    virtual ~NumberedWindow() = default;
    // True while a document is being entered or edited there: no number is loaded over it.
    virtual bool editing() const = 0;
    // The document of that number, shown in browse state.
    virtual void showNumber(const QString& lsh) = 0;
};

// The window of that class (one instance: an open one comes to the front, else one is made)
// showing the number, unless it is editing. nullptr when the class is not built or there is no
// window host.
QWidget* openAtNumber(const QString& className, const QString& lsh);

}

#define QR_WINDOW_CAT2(a, b) a##b
#define QR_WINDOW_CAT(a, b) QR_WINDOW_CAT2(a, b)
#define QR_REGISTER_WINDOW(Class, Kind)                                                        \
    static const bool QR_WINDOW_CAT(qr_window_registered_, __COUNTER__) = core::registerWindow( \
        QStringLiteral(#Class), core::WindowKind::Kind, [](QWidget* p) -> QWidget* { return new Class(p); })
