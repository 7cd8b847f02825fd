#pragma once

#include <QByteArray>
#include <QString>

namespace brovanta {

// A file name as a relative URL path: the characters that would change the URL's
// meaning, end the attribute or the script string, or make it a scheme ("javascript:")
// are percent-encoded, and so are the C1 controls (U+0080–U+009F), which the page could
// only hold as references that browsers read as other characters; letters, digits,
// Cyrillic and the like stay as they are. A name
// whose bytes are not UTF-8 (filenames.h) has every byte beyond ASCII percent-encoded.
QString EscapeLinkPath(QStringView name);

// The escaped name as the page's bytes: what goes into href and src. Ordinary names
// stay byte for byte.
QByteArray PageLinkName(const QString& fileName);

// The name inside href="javascript:OpenPopUp('…','');". The browser percent-decodes a
// javascript: link once before running it, so the escapes are encoded once more: the
// script then receives exactly the escaped path that a plain link holds.
QByteArray PopupCallName(const QString& fileName);
// The same for a link already escaped for the page (PageLinkName, PageLinkFolder).
QByteArray PopupCallLink(QByteArray pageLink);

// ResultDir for src attributes: every folder level escaped like a file name.
QByteArray PageLinkFolder(const QString& folder);

// Plain text inside a double-quoted attribute (the file name in Title or Alt).
QByteArray AttributeText(QStringView text);

}  // namespace brovanta
