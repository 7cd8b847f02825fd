#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace brovanta {

// A table row's name made from the text it tests ("Box1=-1" gives "Box1_eq_minus_1"), for
// rows that have no name of their own. Test names may hold only letters, digits and
// underscores; every other character is spelled out, so that a row keeps its name from
// run to run (CTest reruns a failed row by its name) and two rows hardly ever share one
// (GoogleTest refuses to start when they do).
inline std::string rowName(std::string_view text) {
    static constexpr std::pair<char, const char*> kWords[] = {
        {'=', "eq"},     {'+', "plus"},  {'-', "minus"},      {'$', "dollar"},
        {'.', "dot"},    {' ', "space"}, {'_', "underscore"}, {'\'', "quote"},
        {'"', "dquote"}, {'<', "lt"},    {'>', "gt"},         {'/', "slash"}};
    static constexpr const char* kHex = "0123456789ABCDEF";
    std::string name;
    auto word = [&name](std::string_view w) {
        if (!name.empty() && name.back() != '_') name += '_';
        name += w;
        name += '_';
    };
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        std::string spelled = {'x', kHex[byte >> 4], kHex[byte & 15]};
        for (const auto& [ch, w] : kWords)
            if (ch == c) spelled = w;
        word(spelled);
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    if (name.empty()) return "empty";
    // A name of digits alone would read as a row's position in its table.
    if (name.find_first_not_of("0123456789") == std::string::npos) name.insert(0, "number");
    return name;
}

}  // namespace brovanta
