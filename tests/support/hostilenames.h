#pragma once

#include <QByteArray>
#include <ostream>
#include <vector>

namespace brovanta {

// A photo's name of each kind that a program taking names for text gets wrong. Every
// file-system call, link and message must carry these bytes as they are.
struct HostileName {
    const char* label;  // part of a test's name
    QByteArray bytes;
};

// A failing row is reported by its label, not by a dump of its bytes.
inline void PrintTo(const HostileName& name, std::ostream* os) {
    *os << name.label;
}

// Tests that cross names with a feature take every row; a test may add rows of its own.
inline const std::vector<HostileName>& HostileNames() {
    static const std::vector<HostileName> names = {
        {"Ascii", "IMG_0001.jpg"},
        {"Cyrillic", "\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE.jpg"},  // "фото" in UTF-8
        {"Windows1251", "\xCF\xF0\xE8\xE2\xE5\xF2.jpg"},       // "Привет", not UTF-8
        {"C1", "it\xC2\x92s.jpg"},                             // a C1 control character
        {"Punctuation", "a'b\"c#d%e&f?g.jpg"},                 // ends an attribute, a URL's path
        {"LeadingDash", "-rf.jpg"},                            // reads as an option
        {"Long", QByteArray(251, 'n') + ".jpg"},               // 255 bytes, the most a name holds
    };
    return names;
}

}  // namespace brovanta
