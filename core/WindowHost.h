#pragma once
#include <QString>

class QWidget;

// What a window may ask of the main window: open, raise and close other windows, keep the
// location bar right. The main window implements it; core::session().host points to it while
// it exists, so a window never includes the main window.
namespace core {

class WindowHost {
public:
    virtual ~WindowHost() = default;
    // One instance per class: an open one comes to the front, otherwise a new one is made.
    // nullptr when the class is not built or could not be made.
    virtual QWidget* showMdiForm(const QString& className) = 0;
    // The open window of that class brought to the front, or nullptr; never creates one.
    virtual QWidget* setChildForm(const QString& className) = 0;
    // True when the last showMdiForm or setChildForm found an open window.
    virtual bool childFound() const = 0;
    // A window about to close: the location bar no longer counts it.
    virtual void childClosing(QWidget* child) = 0;
    // The location bar and the child buttons after a change of the windows.
    virtual void refreshBorder() = 0;
    // Stops and resumes the painting of the window area around a rebuild.
    virtual void setRedraw(bool on) = 0;
    // Closes every business window (after a restore their rows may be gone).
    virtual void closeBusinessWindows() = 0;
};

// The host of the session, or nullptr.
WindowHost* host();

}
