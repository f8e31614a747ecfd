#pragma once
class QApplication;

namespace shell {
// The program entry: splash, main window with the connection, login, menu, message loop.
int runProgram(QApplication& app);

// The start-up up to the login without showing anything (the hidden --check-start): connects
// from data.dat, brings the schema up as every start does and reads the settings; its
// messages go to the terminal. 0 when the desk would come up.
int checkStart();
}
