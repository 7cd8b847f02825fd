#pragma once

#include <QString>
#include <ostream>

// GoogleTest prints a QString that fails an expectation as its text, not as bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
