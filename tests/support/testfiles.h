#pragma once

#include <QByteArray>
#include <QString>

namespace brovanta {

// The whole file; empty when it cannot be read. Never opens a fifo, which would wait
// for a writer.
QByteArray ReadBytes(const QString& path);

// Creates or replaces the file with these bytes; false when that failed.
bool WriteBytes(const QString& path, const QByteArray& bytes);

}  // namespace brovanta
