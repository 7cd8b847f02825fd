// A gallery page for photos with any names: each photo gets exactly one picture and one
// link, every href and src leads back to the photo's own file, and no name can end an
// attribute, the script's string or the tag it stands in.
#include <QStringList>

#include "captiontable.h"
#include "classicpage.h"
#include "failure.h"
#include "folderhandle.h"
#include "fuzzsupport.h"
#include "gallerypage.h"
#include "gallerysettings.h"
#include "otherformats.h"
#include "text1251.h"

using namespace brovanta;
using brovanta::fuzz::Check;

namespace {

// What an HTML parser makes of an attribute's character references.
QString DecodeReferences(const QString& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'&') {
            out += raw[i];
            continue;
        }
        const qsizetype semi = raw.indexOf(u';', i);
        if (semi < 0) {
            out += raw[i];
            continue;
        }
        const QStringView ref = QStringView(raw).sliced(i + 1, semi - i - 1);
        char32_t code = 0;
        bool ok = true;
        if (ref == u"amp")
            code = u'&';
        else if (ref == u"quot")
            code = u'"';
        else if (ref == u"lt")
            code = u'<';
        else if (ref == u"gt")
            code = u'>';
        else if (ref.startsWith(u"#x") || ref.startsWith(u"#X"))
            code = ref.sliced(2).toUInt(&ok, 16);
        else if (ref.startsWith(u'#'))
            code = ref.sliced(1).toUInt(&ok, 10);
        else
            ok = false;
        if (!ok) {
            out += raw[i];
            continue;
        }
        // References to surrogates, to nothing or past Unicode show as a replacement.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        out += QString::fromUcs4(&code, 1);
        i = semi;
    }
    return out;
}

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// What a browser makes of a URL's percent escapes: bytes, read as UTF-8.
QString PercentDecode(const QString& text) {
    QByteArray bytes;
    QString run;  // characters between escapes, converted together so pairs stay whole
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            bytes += run.toUtf8();
            run.clear();
            bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            run += text[i];
        }
    }
    bytes += run.toUtf8();
    return QString::fromUtf8(bytes);
}

// The quoted values of every `prefix"…"` in the page, in order.
QStringList AttributeValues(const QString& page, QStringView prefix) {
    QStringList values;
    for (qsizetype at = page.indexOf(prefix, 0, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(prefix, at + 1, Qt::CaseInsensitive)) {
        const qsizetype start = at + prefix.size();
        const qsizetype end = page.indexOf(u'"', start);
        Check(end >= 0, "every attribute ends");
        values << page.sliced(start, end - start);
    }
    return values;
}

// A text made only of what the fuzzer gave, without the characters that end a name.
QString NameFrom(const QByteArray& bytes) {
    QString name = QString::fromUtf8(bytes);
    name.remove(u'/').remove(QChar(0));
    return name;
}

QString CaptionFrom(const QByteArray& bytes) {
    // Captions may carry HTML on purpose; here they only feed the lookup by name.
    QString caption;
    for (QChar c : QString::fromUtf8(bytes))
        if (c.isLetterOrNumber() || c == u' ') caption += c;
    return caption;
}

QString FolderFrom(const QByteArray& bytes) {
    QStringList levels;
    for (const QString& level : QString::fromUtf8(bytes).remove(QChar(0)).split(u'/'))
        if (!level.isEmpty() && level != u"." && level != u"..") levels << level;
    return levels.isEmpty() ? QStringLiteral("lowsrc") : levels.join(u'/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brovanta::fuzz::InputReader in(data, size);
    GallerySettings s;
    s.UseScript = in.flag();
    s.NewWindow = in.flag();
    s.ShowFileName = in.flag();
    s.SizeInTitle = in.flag();
    s.UseCaptions = in.flag();
    s.CaptionsInTitle = in.flag();
    s.CaptionUnderImage = in.flag();
    s.ResizeEnabled = in.flag();
    s.ImageBorder = in.flag();
    s.CenterEachImage = in.flag();
    s.CountRows = 1 + in.byte() % 10;
    s.ResultDir = FolderFrom(in.until('\n'));

    QStringList names;
    CaptionTable table;
    while (!in.atEnd() && names.size() < 64) {
        const QString name = NameFrom(in.until('\t'));
        const QString caption = CaptionFrom(in.until('\n'));
        if (name.isEmpty()) continue;
        names << name;
        table.StoreEntry(static_cast<int>(names.size()), name, caption);
    }

    // The run's model of the page, gathered from a folder without the photos, and the
    // classic page made of it.
    QByteArray bytes;
    try {
        const FolderHandle folder = FolderHandle::Open(brovanta::fuzz::ScratchFolder());
        bytes = ClassicPage(GatherPage(folder, nullptr, s, names, table, /*hiDpi=*/false));
    } catch (const Failure& failure) {
        brovanta::fuzz::Fail("the page is made", failure.message());
    }
    const QString page = FromWindows1251(bytes);

    const qsizetype n = names.size();
    Check(page.count(u"<img", Qt::CaseInsensitive) == n, "one picture a photo");
    Check(page.count(u"<a ", Qt::CaseInsensitive) == n, "one link a photo");
    Check(page.count(u"<TR>") == (n + s.CountRows - 1) / s.CountRows, "rows of CountRows photos");
    const QStringList sources = AttributeValues(page, u"<img src=\"");
    const QStringList links = AttributeValues(page, u"<A href=\"");
    Check(sources.size() == n && links.size() == n, "every picture and link has its address");

    for (qsizetype k = 0; k < n; ++k) {
        const QString& name = names[n - 1 - k];  // the page lists photos last to first
        // A photo in another format has a JPEG thumbnail, and HEIC or TIFF opens as its copy.
        const QString thumbnail = ThumbnailName(name);
        const QString target =
            LinksThroughWebCopy(name)
                ? s.ResultDir + u'/' + QString::fromUtf16(kWebCopyFolderName) + u'/' + thumbnail
                : name;
        const QString src = sources[k];
        Check(!src.contains(u'<') && !src.contains(u'>') && !src.contains(u'\''),
              "a picture's address holds no markup", src);
        Check(PercentDecode(DecodeReferences(src)) == s.ResultDir + u'/' + thumbnail,
              "a picture's address leads to its thumbnail", name + u'\n' + src);

        const QString href = DecodeReferences(links[k]);
        Check(!links[k].contains(u'<') && !links[k].contains(u'>'), "a link holds no markup",
              links[k]);
        if (s.UseScript) {
            // The browser percent-decodes a javascript: address once, then runs it.
            const QString script = PercentDecode(href);
            const QString head = QStringLiteral("javascript:OpenPopUp('");
            const QString tail = QStringLiteral("','');");
            Check(script.startsWith(head) && script.endsWith(tail) &&
                      script.size() >= head.size() + tail.size(),
                  "the link calls OpenPopUp with one string", script);
            const QString inner =
                script.sliced(head.size(), script.size() - head.size() - tail.size());
            for (QChar c : inner)
                Check(c != u'\'' && c != u'\\' && c != u'\n' && c != u'\r' && c != QChar(0x2028) &&
                          c != QChar(0x2029),
                      "a name stays inside the script's string", script);
            Check(PercentDecode(inner) == target, "the pop-up opens the photo itself",
                  name + u'\n' + links[k]);
        } else {
            Check(!href.contains(u':'), "a plain link is relative", href);
            Check(PercentDecode(href) == target, "a link leads to the photo itself",
                  name + u'\n' + links[k]);
        }
    }

    // Each picture's tag ends where it should: an even number of quotes and no '<'.
    for (qsizetype at = page.indexOf(u"<img", 0, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(u"<img", at + 1, Qt::CaseInsensitive)) {
        qsizetype quotes = 0, end = at + 1;
        for (; end < page.size(); ++end) {
            if (page[end] == u'"')
                ++quotes;
            else if (page[end] == u'>' && quotes % 2 == 0)
                break;
            else if (page[end] == u'<')
                brovanta::fuzz::Fail("a tag holds no '<'", page.sliced(at, end - at));
        }
        Check(page.sliced(end).startsWith(u"></A>"), "a picture's tag closes its link",
              page.sliced(at, std::min<qsizetype>(200, page.size() - at)));
    }
    return 0;
}
