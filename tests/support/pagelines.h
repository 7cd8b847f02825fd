#pragma once

// A gallery page read back as lines, for the tests that compare pages line by line, from a
// model or from a whole run. Header only: it checks with GoogleTest, which the support
// library itself does not link.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <string>
#include <vector>

namespace brovanta {

using PageLineList = std::vector<std::string>;

// The page's lines. Split at LF, every piece but the one after the last LF must end with
// CR, and that last one must be empty: no bare LF anywhere, nothing after the last line.
inline PageLineList PageLines(const QByteArray& bytes) {
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    const QList<QByteArray> pieces = bytes.split('\n');
    PageLineList lines;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        EXPECT_TRUE(pieces[i].endsWith('\r')) << "line " << i + 1 << " ends without CR";
        lines.push_back(pieces[i].chopped(pieces[i].endsWith('\r') ? 1 : 0).toStdString());
    }
    EXPECT_TRUE(pieces.last().isEmpty()) << "text after the last line end";
    return lines;
}

// The lines between "<TABLE BORDER=0>" and "</TABLE>".
inline PageLineList TableRows(const PageLineList& page) {
    auto begin = std::find(page.begin(), page.end(), "<TABLE BORDER=0>");
    auto end = std::find(page.begin(), page.end(), "</TABLE>");
    EXPECT_TRUE(begin != page.end() && end != page.end());
    if (begin == page.end() || end == page.end() || end < begin) return {};
    return PageLineList(begin + 1, end);
}

// The image lines of the table, one per cell.
inline PageLineList ImageLines(const PageLineList& page) {
    PageLineList images;
    for (const std::string& l : page)
        if (l.rfind("<img ", 0) == 0) images.push_back(l);
    return images;
}

}  // namespace brovanta
