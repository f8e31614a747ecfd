#pragma once
class QApplication;

namespace shell {
// The program entry: splash, main window with the connection, login, menu, message loop.
int runProgram(QApplication& app);
}
