#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

namespace brovanta {

// True for a regular file, or a link to one; fifos, devices, sockets, folders and
// dangling links are never photos.
bool IsRegularFile(const QString& path);

// The size in bytes of the file `name` in `folder`, as decimal digits; the name is
// taken as it is, never as a pattern. Empty when there is no such regular file.
QString FileSizeText(const QDir& folder, const QString& name);

// The folder's photos as the file list shows them: regular files whose names match
// `mask` ("*.jpg" or "*.jpeg", without regard to case), hidden files left out,
// sorted by name without regard to case.
QStringList ListPhotos(const QDir& folder, const QString& mask);

// Reads a whole file; throws Failure with a message naming the path.
QByteArray ReadWholeFile(const QString& path);

}  // namespace brovanta
