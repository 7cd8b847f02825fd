#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace brovanta {

// Folders by their exact bytes. Paths here are held text (filenames.h): a folder
// unpacked from an old archive may carry a Windows-1251 name, and Qt's QDir and
// QFileInfo would look for that name with '?' in place of its bytes.

// The names (held) of the sub-folders of `folder`, links to folders among them,
// hidden ones left out, sorted by name as shown, without regard to case. Empty when
// the folder cannot be listed.
QStringList ListSubfolders(const QString& folder);

// True for a folder, or a link to one.
bool IsFolder(const QString& path);

// True for a folder (or a link to one) that can be listed and entered.
bool IsOpenableFolder(const QString& path);

// The process's current directory, held; empty when it cannot be read (removed, say).
QString CurrentDirectory();

// Makes `path` the process's current directory; false when it cannot be entered.
bool SetCurrentDirectory(const QString& path);

// `path` made absolute against the current directory and cleaned of "." and ".."
// levels, all as text: no level is looked up on the disk, so a held name stays whole.
QString AbsoluteCleanPath(const QString& path);

// A file:// address of the held path that carries its exact bytes, percent-encoded:
// QUrl::fromLocalFile would encode a raw-byte character as '?' and lead elsewhere.
QUrl LocalFileUrl(const QString& path);

}  // namespace brovanta
