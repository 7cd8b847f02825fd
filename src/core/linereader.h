#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace brovanta {

// Reads the lines of a text file held in memory: a line ends at a line feed or at a
// carriage return followed by a line feed; a carriage return on its own is dropped;
// a byte 26 (Ctrl+Z) ends the file.
class LineReader {
public:
    explicit LineReader(QByteArrayView data);

    bool atEnd() const { return pos_ >= end_; }
    // The next line without its line end; empty at the end of the file.
    QByteArray readLine();

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
    qsizetype end_ = 0;
};

}  // namespace brovanta
