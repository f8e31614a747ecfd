/*
 * Moves pictures between files, memory images and labels. LoadPicToBitmap fills a caller's image,
 * while LoadSavePicture loads, saves or deletes the file behind a label, turning a given name into
 * a full path first. Reading goes by a file's content, writing by its extension. A save counts
 * only once nolink::Writing has committed, and both entry points report failure by returning
 * false.
 */
#include "platform/ui/Pictures.h"
#include "platform/db/NoLink.h"
#include "platform/db/Paths.h"
#include "platform/ui/Msg.h"
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

namespace {

const char* const PictureFolder = "Pictrue";

// The full path of a picture, or empty when the name cannot be handled.
QString picturePath(const QString& fileName)
{
    QString path;
    if (QFileInfo(fileName).isAbsolute()) {
        path = QDir::cleanPath(fileName);
    } else {
        const QString folder = QDir::cleanPath(paths::programDir() + '/' + QLatin1String(PictureFolder));
        // Cleaning resolves ".." before the test below: "../a.jpg" lands beside the folder and is
        // refused, while "sub/../a.jpg" passes. The slash in the test keeps out a sibling folder
        // whose name merely begins the same.
        path = QDir::cleanPath(folder + '/' + fileName);
        // A relative name stays inside the picture folder.
        if (!path.startsWith(folder + '/')) return {};
    }
    const QString name = QFileInfo(path).fileName();
    // The dot is sought in the file name alone, so one in a folder name does not count:
    // "a.b/photo" gets ".jpeg". A name ending in a bare dot has "." as its extension and is
    // refused.
    const qsizetype dot = name.lastIndexOf('.');
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    if (ext.isEmpty()) return path + QStringLiteral(".jpeg");
    if (ext != QLatin1String(".bmp") && ext != QLatin1String(".jpg") && ext != QLatin1String(".jpeg")) return {};
    return path;
}

bool isBmp(const QString& path) { return path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive); }

// By content: a .jpg may well hold a bitmap.
QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

bool loadInto(QLabel* image, const QString& path)
{
    const QImage picture = readPicture(path);
    if (picture.isNull()) return false;
    image->setPixmap(QPixmap::fromImage(picture));
    return true;
}

bool savePicture(const QImage& picture, const QString& path, int quality, QString* why)
{
    nolink::Writing w(path, 0644);
    QFile f;
    const bool bmp = isBmp(path);
    // DontCloseHandle leaves the descriptor with w, so closing f below does not close it ahead of
    // commit().
    const bool saved = w.ok() && f.open(w.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
        && picture.save(&f, bmp ? "BMP" : "JPEG", bmp ? -1 : quality) && f.flush();
    f.close();
    if (saved && w.commit()) return true;
    if (why) *why = w.why().isEmpty() ? nolink::cannotWrite(path) : w.why();
    return false;
}

} // namespace

bool LoadPicToBitmap(QImage& bitmap, const QString& file, bool stretch)
{
    if (file.isEmpty() || !QFileInfo(file).isFile()) return false;
    const QImage picture = readPicture(file);
    if (picture.isNull()) return false;
    if (!stretch) {
        bitmap = picture;
        return true;
    }
    // Stretching takes its target size from the image passed in, so a null one has no area to
    // fill.
    if (bitmap.isNull()) return false;
    if (bitmap.format() == QImage::Format_Indexed8 || bitmap.format() == QImage::Format_Mono
        || bitmap.format() == QImage::Format_MonoLSB)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    QPainter p;
    if (!p.begin(&bitmap)) return false;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(bitmap.rect(), picture);
    return p.end();
}

bool LoadSavePicture(QLabel* image, int mode, const QString& fileName, int resize, int quality, QString* why)
{
    if (!image || mode < 0 || mode > 2) return false;
    if (quality < 1 || quality > 100) quality = 75;

    if (fileName.isEmpty()) {
        if (mode != 0) return false;
        const QString picked = ui::openFileName(QStringLiteral("打开"), QString(),
                                                QStringLiteral("all (*.jpg *.jpeg *.bmp)"));
        image->setScaledContents(true);
        if (picked.isEmpty() || !QFileInfo(picked).isFile()) return false;
        return loadInto(image, picked);
    }

    const QString path = picturePath(fileName);
    if (path.isEmpty()) return false;

    if (mode == 0) {
        // Cleared first, so a missing or unreadable file leaves the label empty instead of showing
        // the previous picture.
        image->clear();
        image->setScaledContents(true);
        return QFileInfo(path).isFile() && loadInto(image, path);
    }

    // Nothing is made or removed where a link points.
    if (const QString refused = nolink::refusal(path); !refused.isEmpty() && mode != 0) {
        if (why) *why = refused;
        return false;
    }
    if (mode == 2) return QFileInfo(path).isFile() && QFile::remove(path);

    const QPixmap pixmap = image->pixmap();
    if (pixmap.isNull()) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QImage picture = pixmap.toImage();
    if (resize < 1 || resize > 3) return savePicture(picture, path, quality, why);

    static const int limits[] = {0, 256, 512};
    int width = picture.width();
    int height = picture.height();
    const int shown = image->width();
    if (shown < picture.width()) {
        // With resize 2 and a 1000×800 picture, a label 300 wide is over the limit of 256 and
        // gives 300×240; a label 200 wide is not, and gives 400×320.
        width = shown > limits[resize - 1] ? shown : 2 * shown;
        height = int(qint64(picture.height()) * width / picture.width());
    }
    // A very flat picture can round to no height (1000×2 at width 200 gives 0), so each side is at
    // least 1.
    QImage sized(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
    sized.fill(Qt::white);
    {
        // The block ends the painter before the image is encoded.
        QPainter p(&sized);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(sized.rect(), picture);
    }
    return savePicture(sized, path, quality, why);
}
