// The decoding alone of photos in other formats, as a run decodes them for thumbnails at
// 1/2^SCALE, one after another: no thumbnail is encoded or written. What no run of these
// photos can take less processor time than, for the bench's table.
//
//   format-decode SCALE PHOTO...
#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstdlib>

#include "failure.h"
#include "otherformats.h"

using namespace brovanta;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: format-decode SCALE PHOTO...\n");
        return 2;
    }
    const int scale = std::atoi(argv[1]);
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "format-decode: cannot read %s\n", argv[i]);
            failed = 1;
            continue;
        }
        const QByteArray bytes = file.readAll();
        const PhotoFormat format = FormatOfName(file.fileName());
        try {
            const Picture picture =
                DecodeOtherFormatAtScale(bytes, format, scale, kMaxOtherFormatPixels);
            if (picture.empty()) failed = 1;
        } catch (const Failure& failure) {
            std::fprintf(stderr, "format-decode: %s: %s\n", argv[i],
                         failure.message().toLocal8Bit().constData());
            failed = 1;
        }
    }
    return failed;
}
