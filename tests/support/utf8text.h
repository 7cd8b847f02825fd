#pragma once

#include <QString>

namespace brovanta {

// Text written in a test's UTF-8 source ("Фото.jpg"), as the program holds it.
inline QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace brovanta
