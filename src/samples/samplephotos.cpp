// brovanta-samples [--hostile] FOLDER: draws a few distinct pictures and saves them as
// JPEG photos, with ordinary names or with names that test the page's links (among them
// an old archive's names, whose bytes are Windows-1251 and no UTF-8).

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <cstdio>
#include <vector>

#include "filenames.h"

using brovanta::DiskName;
using brovanta::DisplayName;
using brovanta::NameForMessage;
using brovanta::NameFromDisk;

namespace {

// Draws each picture in memory from a row of one of two tables, encodes it as JPEG and writes it
// into the folder given on the command line. A row carries name, size, scene and label together
// from its table to main, which sizes a blank image by it. Draw then paints the scene first and
// the caption over it, and the name serves only for the file. The first failure ends the run with
// the files written so far left in place.
struct Sample {
    QString name;  // as the program holds it (filenames.h)
    int width;
    int height;
    // Draw takes the remainder by 6, so a running index will do.
    int scene;  // which picture to draw
    QString label;
};

// The order of painting makes the sun set: at height 1200 its disc spans 600 to 1000, and the
// water, painted last from 900 down, covers its lower part.
void DrawSunset(QPainter& p, const QRect& r) {
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(40, 30, 110));
    sky.setColorAt(0.6, QColor(240, 120, 60));
    sky.setColorAt(1, QColor(255, 210, 120));
    p.fillRect(r, sky);
    p.setBrush(QColor(255, 240, 170));
    p.setPen(Qt::NoPen);
    int d = r.height() / 3;
    p.drawEllipse(QPoint(r.center().x(), r.height() * 2 / 3), d / 2, d / 2);
    p.fillRect(QRect(0, r.height() * 3 / 4, r.width(), r.height() / 4), QColor(20, 40, 80));
}

// Hills go from back to front, each base a tenth of the height lower, so a nearer one covers the
// foot of the one behind. The width must be at least 8, or the step of x is 0 and the loop never
// ends.
void DrawMountains(QPainter& p, const QRect& r) {
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(120, 180, 240));
    sky.setColorAt(1, QColor(220, 240, 255));
    p.fillRect(r, sky);
    p.setPen(Qt::NoPen);
    const QColor shades[] = {QColor(90, 110, 140), QColor(60, 90, 80), QColor(40, 70, 50)};
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        int base = r.height() * (6 + layer) / 10;
        hill.moveTo(0, r.height());
        // The remainder keeps each point less than a third of the height above its base. At
        // 1200×1600, layer 0 has its base at 960, and x = 150 rises by 150 * 3 / 7 = 64, to 896.
        for (int x = 0; x <= r.width(); x += r.width() / 8)
            hill.lineTo(x, base - ((x * (layer + 3) / 7 + layer * 37) % (r.height() / 3)));
        hill.lineTo(r.width(), r.height());
        p.setBrush(shades[layer]);
        p.drawPath(hill);
    }
}

void DrawCircles(QPainter& p, const QRect& r) {
    p.fillRect(r, QColor(250, 245, 235));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        QColor c = QColor::fromHsv(i * 30, 160, 230, 170);
        p.setBrush(c);
        int size = r.width() / (4 + i % 3);
        // The remainders scatter the circles without chance, so every run draws the same. At
        // 1024×768 the last one (i = 11) has size 170 and x = 1067 % 1024 - 42 = 1. Some start
        // left of or above the picture and are clipped.
        p.drawEllipse((i * 97) % r.width() - size / 4, (i * 61) % r.height() - size / 4, size,
                      size);
    }
}

void DrawStripes(QPainter& p, const QRect& r) {
    // Each stripe is a pixel wider than its share, to cover what rounding leaves. At width 448 the
    // second starts at 44 and the third at 89, so 44 pixels alone would leave column 88 bare.
    for (int i = 0; i < 10; ++i)
        p.fillRect(QRect(i * r.width() / 10, 0, r.width() / 10 + 1, r.height()),
                   QColor::fromHsv(180 + i * 8, 120, 120 + i * 12));
    QRadialGradient glow(r.center(), r.width() / 2.0);
    glow.setColorAt(0, QColor(255, 255, 255, 160));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
}

void DrawChecks(QPainter& p, const QRect& r) {
    int cell = r.width() / 8;
    // Rows go on until the height is covered, the last one clipped: at 1601×1201 a cell is 200,
    // and the seventh row shows one pixel. A width below 8 would make the cell 0 and the loop
    // endless.
    for (int y = 0; y * cell < r.height(); ++y)
        for (int x = 0; x < 8; ++x)
            p.fillRect(QRect(x * cell, y * cell, cell, cell),
                       (x + y) % 2 ? QColor(200, 60, 60) : QColor(250, 230, 200));
}

void DrawSea(QPainter& p, const QRect& r) {
    QLinearGradient sea(r.topLeft(), r.bottomLeft());
    sea.setColorAt(0, QColor(180, 225, 250));
    sea.setColorAt(0.45, QColor(180, 225, 250));
    // Two stops a hundredth apart make the horizon a sharp edge instead of a slow blend.
    sea.setColorAt(0.46, QColor(20, 100, 160));
    sea.setColorAt(1, QColor(10, 40, 90));
    p.fillRect(r, sea);
    p.setPen(QPen(QColor(255, 255, 255, 140), qMax(2, r.height() / 100)));
    for (int i = 1; i < 8; ++i) {
        int y = r.height() / 2 + i * r.height() / 18;
        // Each row of waves starts at its own offset (53, 16, 69...), so the dashes do not line up
        // in columns.
        for (int x = (i * 53) % 90; x < r.width(); x += 120) p.drawLine(x, y, x + 50, y);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPolygon sail({QPoint(r.width() / 3, r.height() / 5), QPoint(r.width() / 3, r.height() * 2 / 5),
                   QPoint(r.width() / 3 + r.width() / 8, r.height() * 2 / 5)});
    p.drawPolygon(sail);
}

void Draw(QImage& image, int scene, const QString& label) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = image.rect();
    switch (scene % 6) {
        case 0:
            DrawSunset(p, r);
            break;
        case 1:
            DrawMountains(p, r);
            break;
        case 2:
            DrawCircles(p, r);
            break;
        case 3:
            DrawStripes(p, r);
            break;
        case 4:
            DrawChecks(p, r);
            break;
        default:
            DrawSea(p, r);
            break;
    }
    // The caption strip names the photo and its size, so a screenshot shows which is which.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(12, r.height() / 12));
    // Characters the font lacks would show as boxes: such a photo is labelled by its size only.
    QString text = QStringLiteral("%1  %2×%3").arg(label).arg(r.width()).arg(r.height());
    // Whole code points are checked, since a character outside the basic plane is two QChars,
    // neither of which the font could be asked about alone.
    for (uint c : label.toUcs4())
        if (!QFontMetrics(font).inFontUcs4(c))
            text = QStringLiteral("%1×%2").arg(r.width()).arg(r.height());
    // Shrink the text until it fits the width with a margin.
    while (font.pixelSize() > 10 && QFontMetrics(font).horizontalAdvance(text) > r.width() * 9 / 10)
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    // The strip is sized after the shrinking, so it stays twice the height of the text as drawn.
    QRect strip(0, r.height() - font.pixelSize() * 2, r.width(), font.pixelSize() * 2);
    p.fillRect(strip, QColor(0, 0, 0, 120));
    // Several scenes leave the painter without a pen, and text drawn so would not appear.
    p.setPen(Qt::white);
    p.drawText(strip, Qt::AlignCenter, text);
}

std::vector<Sample> OrdinarySamples() {
    return {
        {QStringLiteral("IMG_0001.jpg"), 1600, 1200, 0, QStringLiteral("Sunset")},
        {QStringLiteral("IMG_0002.jpg"), 1200, 1600, 1, QStringLiteral("Mountains")},
        {QStringLiteral("IMG_0003.jpg"), 1024, 768, 2, QStringLiteral("Circles")},
        {QStringLiteral("IMG_0004.jpg"), 800, 600, 3, QStringLiteral("Stripes")},
        {QStringLiteral("IMG_0005.jpg"), 1601, 1201, 4, QStringLiteral("Checks")},
        {QStringLiteral("IMG_0006.jpg"), 640, 480, 5, QStringLiteral("Sea")},
        {QStringLiteral("beach_2023.jpg"), 1280, 720, 5, QStringLiteral("Beach")},
        {QStringLiteral("portrait-anna.jpg"), 600, 900, 2, QStringLiteral("Portrait")},
    };
}

std::vector<Sample> HostileSamples() {
    // These are the bytes of the names on disk, not all of them UTF-8. A hex escape takes in every
    // hex digit after it, so a letter from a to f straight after one would change the byte.
    const char* names[] = {
        "it's.jpg",
        "say \"cheese\".jpg",
        "#1.jpg",
        "100%.jpg",
        "why?.jpg",
        "salt&pepper.jpg",
        "<b>bold<b>.jpg",
        "back\\slash.jpg",
        "my photo.jpg",
        "javascript:alert(1).jpg",
        "Фото.jpg",
        "café.jpg",
        "日本.jpg",
        "\xF0\x9F\x8C\x85 sunrise.jpg",
        "%41%27.jpg",
        "');alert(2);('.jpg",
        // Windows-1251: "Привет.jpg" and "Город #2 it's.jpg".
        "\xCF\xF0\xE8\xE2\xE5\xF2.jpg",
        "\xC3\xEE\xF0\xEE\xE4 #2 it's.jpg",
    };
    std::vector<Sample> samples;
    // The index sets both size and scene: 3 gives 448×544, upright, and 4 gives 464×332. A name
    // put in the middle changes the pictures of all after it.
    int i = 0;
    for (const char* name : names) {
        const QString n = NameFromDisk(name);
        // Sizes differ from photo to photo so that each link's target can be told apart.
        samples.push_back(
            {n, 400 + 16 * i, (i % 4 == 3) ? 520 + 8 * i : 300 + 8 * i, i, DisplayName(n)});
        ++i;
    }
    return samples;
}

int Usage() {
    std::fputs("usage: brovanta-samples [--hostile] FOLDER\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this is constructed, so the variable must be set before.
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The option may stand before or after the folder; removing it leaves the folder alone to be
    // counted.
    const bool hostile = args.removeAll(QStringLiteral("--hostile")) > 0;
    if (args.size() != 1 || args[0].startsWith(u'-')) return Usage();

    // Checked before the folder is made, so a run that can write nothing leaves no empty folder.
    if (!QImageWriter::supportedImageFormats().contains("jpg")) {
        std::fputs("brovanta-samples: Qt has no JPEG writer (the qjpeg plugin is missing)\n",
                   stderr);
        return 1;
    }
    QDir folder(args[0]);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "brovanta-samples: cannot create %s\n", qPrintable(args[0]));
        return 1;
    }
    for (const Sample& s : hostile ? HostileSamples() : OrdinarySamples()) {
        QImage image(s.width, s.height, QImage::Format_RGB32);
        Draw(image, s.scene, s.label);
        // Written by its bytes: Qt's own file names are UTF-8 only.
        const QString path = folder.filePath(s.name);
        // Encoded in memory first: opening the file empties an earlier one of that name, which
        // happens only once there is a JPEG to write.
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        std::FILE* file =
            image.save(&jpeg, "JPG", 90) ? std::fopen(DiskName(path).constData(), "wb") : nullptr;
        const bool written = file && std::fwrite(jpeg.data().constData(), 1, jpeg.data().size(),
                                                 file) == size_t(jpeg.data().size());
        // Closing flushes what is still buffered, so a full disk may show only here. It comes
        // before the test of written, so that a file cut short is closed too.
        if (!file || std::fclose(file) != 0 || !written) {
            std::fprintf(stderr, "brovanta-samples: cannot write %s\n",
                         NameForMessage(path).toUtf8().constData());
            return 1;
        }
    }
    return 0;
}
