#pragma once
#include <QString>

class QImage;
class QLabel;

// Loads a picture file into bitmap: stretched over the bitmap's whole area, or copied as it is.
// False when the file is missing or cannot be read.
bool LoadPicToBitmap(QImage& bitmap, const QString& file, bool stretch);

// The picture of an image component (a label showing a pixmap).
// mode 0 load, 1 save, 2 delete the file. A relative name lives in the "Pictrue" folder beside
// the program and gets ".jpeg" when it has no extension; only .bmp, .jpg and .jpeg are handled.
// resize 1..3 shrinks a picture wider than the component to its width (or twice it when that
// width is at most 0 / 256 / 512); quality is the JPEG quality, 75 outside 1..100.
// An empty name in mode 0 lets the user pick the file. A save that was refused or failed says
// why in *why, naming the file.
bool LoadSavePicture(QLabel* image, int mode, const QString& fileName, int resize, int quality, QString* why = nullptr);
