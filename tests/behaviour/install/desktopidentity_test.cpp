// What the desktop learns from the running program: the name of its installed desktop
// entry and an icon at every size the installed icon theme has.
#include <QApplication>
#include <QImage>
#include <QtTest>

#include "program.h"

using namespace brovanta;

class DesktopIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpApplication(*qApp); }
    void desktopEntry();
    void icon_data();
    void icon();
};

// The installed entry is share/applications/<name>.desktop.
void DesktopIdentityTest::desktopEntry() {
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(BROVANTA_DESKTOP_ENTRY));
}

void DesktopIdentityTest::icon_data() {
    QTest::addColumn<int>("size");
    for (const QByteArray& size : QByteArray(BROVANTA_ICON_SIZES).split(' '))
        QTest::newRow(("px" + size).constData()) << size.toInt();
}

// Built in, so that windows started from the build folder have it too: drawn at the
// size asked for, not scaled from another, and not blank.
void DesktopIdentityTest::icon() {
    QFETCH(int, size);
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    // The page's dark blue fills the middle of its left edge; the corners stay clear.
    QVERIFY(qAlpha(image.pixel(0, 0)) < 64);
    const QRgb edge = image.pixel(size * 24 / 256, size / 2);
    QVERIFY2(qAlpha(edge) > 192 && qBlue(edge) > qRed(edge),
             qPrintable(QStringLiteral("pixel %1").arg(edge, 8, 16)));
}

QTEST_MAIN(DesktopIdentityTest)
#include "desktopidentity_test.moc"
