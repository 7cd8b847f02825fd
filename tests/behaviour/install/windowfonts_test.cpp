// The faces the windows ask for are drawn from the font file that the package's Depends
// bring, not from a near one that fontconfig or Qt finds in its place: DejaVu Sans
// stretched by Qt draws the same texts some pixels wider.
#include <QApplication>
#include <QRawFont>
#include <QtTest>

#include "options.h"
#include "program.h"
#include "uisandbox.h"

using namespace brovanta;

class WindowFontsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpApplication(*qApp); }
    void face_data();
    void face();
};

void WindowFontsTest::face_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("main windows") << QString();
    QTest::newRow("Options") << QStringLiteral("OptionsForm");
}

void WindowFontsTest::face() {
    QFETCH(QString, window);
    Sandbox sandbox;
    Program& program = sandbox.Start();
    const QFont font = window.isEmpty() ? QApplication::font() : program.OptionsForm->font();
    const QString file = QStringLiteral(BROVANTA_CONDENSED_FACE);
    const QRawFont drawn = QRawFont::fromFont(font);
    const QRawFont expected(file, font.pixelSize());
    QVERIFY2(expected.isValid(), qPrintable(file));
    // The header table carries the file's own checksum and dates.
    QVERIFY2(drawn.fontTable("head") == expected.fontTable("head") &&
                 drawn.styleName() == expected.styleName(),
             qPrintable(QStringLiteral("%1 at stretch %2 is drawn from %3 %4, not the face of %5")
                            .arg(font.family())
                            .arg(font.stretch())
                            .arg(drawn.familyName(), drawn.styleName(), file)));
    QVERIFY(drawn.supportsCharacter(QChar(0x0416)));  // Ж
}

QTEST_MAIN(WindowFontsTest)
#include "windowfonts_test.moc"
