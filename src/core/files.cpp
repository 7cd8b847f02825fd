#include "files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "failure.h"

namespace brovanta {

bool IsRegularFile(const QString& path) {
    QFileInfo info(path);
    // QFileInfo::isFile follows links and is false for fifos, devices and sockets.
    return info.exists() && info.isFile();
}

QString FileSizeText(const QDir& folder, const QString& name) {
    QFileInfo info(folder, name);
    if (!info.exists() || !info.isFile()) return {};
    return QString::number(info.size());
}

QStringList ListPhotos(const QDir& folder, const QString& mask) {
    // QDir::Files without QDir::System leaves out fifos, sockets, devices and
    // dangling links; without QDir::Hidden it leaves out names starting with ".".
    QStringList names = folder.entryList({mask}, QDir::Files | QDir::Readable, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return n.startsWith(u'.'); }),
                names.end());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        int byCase = a.compare(b, Qt::CaseInsensitive);
        return byCase != 0 ? byCase < 0 : a < b;
    });
    return names;
}

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!IsRegularFile(path))
        throw Failure(QStringLiteral("Cannot read %1: not a regular file").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return data;
}

}  // namespace brovanta
