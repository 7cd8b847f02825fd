/*
 * Splits a byte view into lines in one forward pass: the constructor fixes the end once and each
 * readLine call moves the shared position on, so the viewed bytes must outlive the reader.
 */
#include "linereader.h"

namespace brovanta {

LineReader::LineReader(QByteArrayView data) : data_(data) {
    qsizetype eof = data_.indexOf('\x1a');
    end_ = eof < 0 ? data_.size() : eof;
}

QByteArray LineReader::readLine() {
    QByteArray line;
    while (pos_ < end_) {
        char c = data_[pos_++];
        if (c == '\n') break;
        if (c == '\r') {
            if (pos_ < end_ && data_[pos_] == '\n') {
                ++pos_;
                break;
            }
            continue;  // a carriage return alone does not end the line
        }
        line.append(c);
    }
    return line;
}

}  // namespace brovanta
