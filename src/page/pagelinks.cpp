#include "pagelinks.h"

#include <QStringList>

#include "text1251.h"

namespace brovanta {
namespace {

bool NeedsEscape(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F) return true;  // controls vanish or end the link
    switch (u) {
        case u' ':   // ends an unquoted URL, trimmed at the ends
        case u'"':   // ends the attribute
        case u'\'':  // ends the script's string
        case u'#':   // starts a fragment
        case u'%':   // starts an escape
        case u'?':   // starts a query
        case u'&':   // starts a character reference
        case u'<':
        case u'>':
        case u'\\':  // a path separator to browsers
        case u':':   // "javascript:…" would be a scheme
            return true;
        default:
            return false;
    }
}

QString PercentByte(uint byte) {
    return u'%' + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

}  // namespace

QString EscapeLinkPath(QStringView name) {
    QString out;
    out.reserve(name.size());
    if (hasRawBytes(name)) {
        // A name that is no UTF-8 goes into the link as its very bytes, every byte
        // beyond ASCII percent-encoded, so the browser asks for that file whatever the
        // page's code page.
        for (const char byte : toUtf8Lossless(name)) {
            const auto b = static_cast<uchar>(byte);
            if (b >= 0x80 || NeedsEscape(QChar(char16_t(b))))
                out += PercentByte(b);
            else
                out += QChar(char16_t(b));
        }
        return out;
    }
    for (QChar c : name) {
        if (NeedsEscape(c))
            out += PercentByte(c.unicode());
        else if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            // HTML reads the references &#128;–&#159; as Windows-1252 characters (&#146;
            // is ’), so these controls go as their UTF-8 bytes, percent-encoded.
            for (const char byte : QString(c).toUtf8()) out += PercentByte(uchar(byte));
        else
            out += c;
    }
    return out;
}

QByteArray PageLinkName(const QString& fileName) {
    return ToWindows1251(EscapeLinkPath(fileName), Unmappable::Reference);
}

QByteArray PopupCallName(const QString& fileName) {
    return PopupCallLink(PageLinkName(fileName));
}

QByteArray PopupCallLink(QByteArray pageLink) {
    // Numeric references hold no '%', so only our own escapes are doubled.
    return pageLink.replace("%", "%25");
}

QByteArray PageLinkFolder(const QString& folder) {
    QByteArray out;
    const QStringList levels = folder.split(u'/');
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (i > 0) out += '/';
        out += PageLinkName(levels[i]);
    }
    return out;
}

QByteArray AttributeText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                out += u"&amp;";
                break;
            case u'"':
                out += u"&quot;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            default:
                out += c;
        }
    }
    return ToWindows1251(out, Unmappable::Reference);
}

}  // namespace brovanta
