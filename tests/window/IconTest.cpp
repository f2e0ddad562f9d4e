// The window's icon is the installed icon set: every size the window offers
// is pixel for pixel the file that packaging/ installs, at its own size (the
// pictures are drawn in code; packaging/icons/make-icons writes them out).

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include "FormDriver.h"
#include "window/Pictures.h"

namespace {

QImage Installed(int size) {
    const QImage image(
        QDir(QStringLiteral(RIEGELKAMMER_ICONS)).filePath(QStringLiteral("%1.png").arg(size)));
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool HasColour(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour) return true;
        }
    }
    return false;
}

}  // namespace

class IconTest : public QObject {
    Q_OBJECT

private slots:
    void everySizeIsTheInstalledFile_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 24, 32}) QTest::addRow("%d px", size) << size;
    }

    void everySizeIsTheInstalledFile() {
        QFETCH(int, size);
        const QIcon icon = AppIcon();
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        // Drawn for this size, not scaled from another one.
        const QImage shown =
            icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage installed = Installed(size);
        QCOMPARE(installed.size(), QSize(size, size));
        QCOMPARE(shown.size(), installed.size());
        QVERIFY(shown == installed);
        // The motif: a purple book, a yellow question mark.
        QVERIFY(HasColour(installed, qRgb(0x80, 0x00, 0x80)));
        QVERIFY(HasColour(installed, qRgb(0xFF, 0xFF, 0x00)));
    }

    void noOtherSizes() {
        QList<QSize> sizes = AppIcon().availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, (QList<QSize>{{16, 16}, {24, 24}, {32, 32}}));
    }

    void theWindowAndTheProgramShowIt() {
        QCOMPARE(BookIcon().toImage().convertToFormat(QImage::Format_ARGB32), Installed(32));
        ListDir dir;
        FormDriver d(dir.Path());
        const QIcon shown = d.form().windowIcon();
        for (int size : {16, 24, 32}) {
            QVERIFY2(shown.availableSizes().contains(QSize(size, size)),
                     qPrintable(QString::number(size)));
            QVERIFY(shown.pixmap(QSize(size, size), 1.0)
                        .toImage()
                        .convertToFormat(QImage::Format_ARGB32) == Installed(size));
        }
    }
};

QTEST_MAIN(IconTest)
#include "IconTest.moc"
