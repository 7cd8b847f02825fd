#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace brovanta::fuzz {

// A property that failed: prints what and aborts, which libFuzzer reports as a crash
// and saves the input.
[[noreturn]] void Fail(const char* what, const QString& detail = {});
inline void Check(bool holds, const char* what, const QString& detail = {}) {
    if (!holds) Fail(what, detail);
}

// A folder of this process's own, removed at exit.
const QString& ScratchFolder();
// Writes a file in the scratch folder and returns its path.
QString WriteScratchFile(const QString& name, const QByteArray& bytes);

// Takes the input apart piece by piece; past its end every read gives zero or empty.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool atEnd() const { return pos_ >= size_; }
    std::uint8_t byte() { return atEnd() ? 0 : data_[pos_++]; }
    bool flag() { return byte() & 1; }
    // Bytes up to the next `separator` (not included) or the end.
    QByteArray until(char separator);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace brovanta::fuzz
