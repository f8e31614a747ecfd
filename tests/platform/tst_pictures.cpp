/*
 * Drives LoadSavePicture and LoadPicToBitmap with generated two-colour pictures and judges them by
 * their return values, the files on disk and the pixmaps left in the labels. In LoadSavePicture
 * the second argument picks the action: 0 loads into the label, 1 saves from it, 2 deletes the
 * file. The tests share the small helpers at the top, which build a picture, turn a relative name
 * into its place under the program folder, and read back what was written.
 */
#include "tests/common/TestHarness.h"
#include "platform/db/Paths.h"
#include "platform/ui/Pictures.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

namespace {

// The left half is green and the right half red, so a later pixel check can tell a stretched
// picture from a cropped or mirrored one.
QImage testPicture(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    QPainter p(&img);
    p.fillRect(0, 0, width / 2, height, QColor(20, 160, 60));
    return img;
}

QString pictrue(const QString& name) { return paths::programDir() + "/Pictrue/" + name; }

// A missing or unreadable file gives an invalid QSize, so a size comparison fails instead of
// passing by accident.
QSize savedSize(const QString& path) { return QImageReader(path).size(); }

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened looks the same as an empty one, so callers must rule out empty
    // bytes before they compare two files.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row.
    void init() { qrtest::freshDatabase(); }

    void saveResizesToTheComponent_data()
    {
        QTest::addColumn<int>("componentWidth");
        QTest::addColumn<int>("resize");
        QTest::addColumn<QSize>("expected");
        // The source is always 1000x500. Below the row's limit the component width is doubled,
        // otherwise it is taken as it is: 300 against 256 stays 300, 300 against 512 becomes 600.
        QTest::newRow("none") << 300 << 0 << QSize(1000, 500);
        QTest::newRow("limit 0") << 300 << 1 << QSize(300, 150);
        QTest::newRow("limit 256") << 300 << 2 << QSize(300, 150);
        QTest::newRow("limit 512: twice") << 300 << 3 << QSize(600, 300);
        QTest::newRow("narrow, limit 256: twice") << 200 << 2 << QSize(400, 200);
        // 1200 is wider than the 1000 pixel source, and the picture is not enlarged.
        QTest::newRow("wider component keeps size") << 1200 << 3 << QSize(1000, 500);
        // 333 * 500 / 1000 is 166.5, which must end as 166.
        QTest::newRow("height cut to whole pixels") << 333 << 1 << QSize(333, 166);
    }
    void saveResizesToTheComponent()
    {
        QFETCH(int, componentWidth);
        QFETCH(int, resize);
        QFETCH(QSize, expected);
        QLabel image;
        // The height of 200 matches no expected result: the saved height follows from the width
        // and the picture's proportions.
        image.resize(componentWidth, 200);
        image.setPixmap(QPixmap::fromImage(testPicture(1000, 500)));
        QVERIFY(LoadSavePicture(&image, 1, "goods/0001.jpg", resize, 90));
        QCOMPARE(savedSize(pictrue("goods/0001.jpg")), expected);
    }

    void nameWithoutExtensionLivesInPictrue()
    {
        QLabel image;
        image.resize(300, 200);
        QVERIFY(!LoadSavePicture(&image, 1, "photo1", 0, 75));     // no picture to save
        image.setPixmap(QPixmap::fromImage(testPicture(120, 80)));
        QVERIFY(LoadSavePicture(&image, 1, "photo1", 0, 75));
        QVERIFY(QFile::exists(pictrue("photo1.jpeg")));

        QLabel shown;
        QVERIFY(LoadSavePicture(&shown, 0, "photo1", 0, 0));
        QVERIFY(shown.hasScaledContents());
        // The pixmap keeps the file's own size; fitting it to the label is left to scaled
        // contents.
        QCOMPARE(shown.pixmap().size(), QSize(120, 80));

        QVERIFY(LoadSavePicture(&shown, 2, "photo1", 0, 0));
        QVERIFY(!QFile::exists(pictrue("photo1.jpeg")));
        // Deleting a file that is already gone reports failure.
        QVERIFY(!LoadSavePicture(&shown, 2, "photo1", 0, 0));
        QVERIFY(!LoadSavePicture(&shown, 0, "photo1", 0, 0));
        QVERIFY(shown.pixmap().isNull());       // cleared before the failed load
    }

    void qualityOutsideRangeMeans75()
    {
        QLabel image;
        image.setPixmap(QPixmap::fromImage(testPicture(400, 300)));
        QVERIFY(LoadSavePicture(&image, 1, "q0.jpg", 0, 0));
        QVERIFY(LoadSavePicture(&image, 1, "q75.jpg", 0, 75));
        QVERIFY(LoadSavePicture(&image, 1, "q101.jpg", 0, 101));
        QVERIFY(LoadSavePicture(&image, 1, "q10.jpg", 0, 10));
        const QByteArray q75 = bytesOf(pictrue("q75.jpg"));
        // Without this check, files that were never written would compare as equal.
        QVERIFY(!q75.isEmpty());
        QCOMPARE(bytesOf(pictrue("q0.jpg")), q75);
        QCOMPARE(bytesOf(pictrue("q101.jpg")), q75);
        // Shows that a quality within the range does change the output, so the equal files above
        // mean something.
        QVERIFY(bytesOf(pictrue("q10.jpg")) != q75);
    }

    void extensionsAndPlaces()
    {
        QLabel image;
        image.setPixmap(QPixmap::fromImage(testPicture(40, 30)));
        QVERIFY(LoadSavePicture(&image, 1, "Logo.BMP", 0, 75));
        // "BM" is the signature of a BMP file, so the upper-case extension chose the real format,
        // not just the name.
        QVERIFY(bytesOf(pictrue("Logo.BMP")).startsWith("BM"));
        QVERIFY(LoadSavePicture(&image, 1, "a.JPEG", 0, 75));
        QCOMPARE(QImageReader(pictrue("a.JPEG")).format(), QByteArray("jpeg"));

        QVERIFY(!LoadSavePicture(&image, 1, "a.png", 0, 75));
        QVERIFY(!LoadSavePicture(&image, 1, "photo1.", 0, 75));
        QVERIFY(!QFile::exists(pictrue("a.png")));

        // An absolute name is used as it is; a relative one never leaves the picture folder.
        const QString elsewhere = paths::programDir() + "/other/x.jpg";
        QVERIFY(LoadSavePicture(&image, 1, elsewhere, 0, 75));
        QVERIFY(QFile::exists(elsewhere));
        // Seen from the picture folder this path leads to the very file saved above, so its
        // survival proves the refusal.
        QVERIFY(!LoadSavePicture(&image, 2, "../other/x.jpg", 0, 75));
        QVERIFY(QFile::exists(elsewhere));

        QVERIFY(!LoadSavePicture(&image, 3, "x.jpg", 0, 75));
        QVERIFY(!LoadSavePicture(nullptr, 0, "x.jpg", 0, 75));
    }

    void emptyNameAsksForTheFile()
    {
        qrtest::ScriptedAnswerer answers;
        QDir().mkpath(paths::programDir() + "/pick");
        const QString file = paths::programDir() + "/pick/p.bmp";
        QVERIFY(testPicture(30, 20).save(file));
        // Two answers for three loads: the third finds the list used up and counts as a cancelled
        // dialog.
        answers.files << file << paths::programDir() + "/pick/missing.jpg";

        QLabel image;
        QVERIFY(LoadSavePicture(&image, 0, QString(), 0, 75));
        QCOMPARE(image.pixmap().size(), QSize(30, 20));
        QVERIFY(image.hasScaledContents());
        QCOMPARE(answers.dialogTitles.size(), 1);

        QVERIFY(!LoadSavePicture(&image, 0, QString(), 0, 75));     // missing file
        QVERIFY(!LoadSavePicture(&image, 0, QString(), 0, 75));     // cancelled
        QVERIFY(!LoadSavePicture(&image, 1, QString(), 0, 75));
        QVERIFY(!LoadSavePicture(&image, 2, QString(), 0, 75));
        QCOMPARE(answers.dialogTitles.size(), 3);                   // only mode 0 asks
    }

    void loadPicToBitmap()
    {
        const QString file = paths::programDir() + "/bg.bmp";
        QVERIFY(testPicture(100, 40).save(file));

        QImage copy;
        QVERIFY(LoadPicToBitmap(copy, file, false));
        QCOMPARE(copy.size(), QSize(100, 40));

        // With true the target keeps its own 10x10 size and the picture is squeezed into it; with
        // false the target takes the picture's size.
        QImage stretched(10, 10, QImage::Format_RGB32);
        stretched.fill(Qt::black);
        QVERIFY(LoadPicToBitmap(stretched, file, true));
        QCOMPARE(stretched.size(), QSize(10, 10));
        // The colour edge at x = 50 of 100 lands at 5 of 10. Columns 1 and 8 lie well away from
        // it, and BMP is lossless, so exact colours can be compared.
        QCOMPARE(QColor(stretched.pixel(1, 5)), QColor(20, 160, 60));     // left half of the picture
        QCOMPARE(QColor(stretched.pixel(8, 5)), QColor(200, 40, 40));

        // Stays null through both failures, the missing file and the undecodable one.
        QImage untouched;
        QVERIFY(!LoadPicToBitmap(untouched, paths::programDir() + "/none.bmp", false));
        QFile junk(paths::programDir() + "/junk.jpg");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        QVERIFY(!LoadPicToBitmap(untouched, junk.fileName(), false));
        QVERIFY(untouched.isNull());
    }
};

QR_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
