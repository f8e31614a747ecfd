#pragma once
#include <QString>

// Where the program keeps its files: the program folder holds data.dat, the templates
// and bin/ with the INI files. Tests point it at a folder of their own.
namespace paths {
QString programDir();
void setProgramDir(const QString& dir);
QString binDir();                       // programDir + "/bin", created on demand
QString inBin(const QString& fileName); // an INI file of bin/
QString inProgram(const QString& name);
}
