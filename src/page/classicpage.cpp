#include "classicpage.h"

#include <algorithm>

#include "pagelinks.h"
#include "productinfo.h"
#include "text1251.h"

namespace brovanta {
namespace {

// Settings texts, captions and the page's own texts may carry HTML: they are only
// encoded, never escaped.
QByteArray Html(QStringView text) {
    return ToWindows1251(text, Unmappable::Reference);
}

QByteArray Number(qint64 value) {
    return QByteArray::number(value);
}

class Lines {
public:
    void line(const QByteArray& text) {
        bytes_ += text;
        bytes_ += "\r\n";
    }
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

// The texts that hold for every cell of one page.
struct PageTexts {
    QByteArray sizeAttributes;
    QByteArray borderText;
    QByteArray annotationAttribute;
    QByteArray cellWidthText;
    QByteArray folderLink;
};

PageTexts WorkOutPageTexts(const GallerySettings& s) {
    PageTexts t;
    if (s.ResizeEnabled)
        t.sizeAttributes = "Width=" + Number(s.DisplayWidth) + " Height=" + Number(s.DisplayHeight);
    t.borderText = s.ImageBorder ? Number(s.Border) : QByteArray("0");
    t.annotationAttribute = s.SizeInTitle ? "Title" : "Alt";
    if (s.UseCaptions && s.CaptionUnderImage) t.cellWidthText = "WIDTH=" + Number(s.CellWidth);
    t.folderLink = PageLinkFolder(s.ResultDir);
    return t;
}

// The photo's size as the page shows it. Kilobytes are thousands of bytes rounded down,
// so a photo under 1000 bytes shows "0".
QString SizeText(qint64 bytes, bool inKilobytes) {
    QString digits = QString::number(bytes);
    if (!inKilobytes) return digits;
    digits.chop(3);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// A cell's picture up to its annotation, photo and album alike. What our own additions
// put after the thumbnail's address is nothing by default, so the page stays as it always
// was. A lazily loaded thumbnail gets its real size, so the page doesn't jump as
// thumbnails arrive, unless the page already gives every one a size.
QByteArray ImageStart(const PageImage& image, const GallerySettings& s, const PageTexts& texts) {
    const QByteArray folder = PageLinkFolder(image.folder);
    const QByteArray name = PageLinkName(image.name);
    QByteArray tag = "<img src=\"" + folder + '/' + name + '"';
    if (image.finer) tag += " srcset=\"" + folder + "/2x/" + name + " 2x\"";
    if (s.LazyLoading) {
        tag += " loading=\"lazy\"";
        if (!s.ResizeEnabled && image.size)
            tag += " width=\"" + Number(image.size->width()) + "\" height=\"" +
                   Number(image.size->height()) + '"';
    }
    return tag + ' ' + texts.sizeAttributes + " BORDER=\"" + texts.borderText + "\" ";
}

void CellStart(Lines& page, const GallerySettings& s, const PageTexts& texts) {
    page.line("<TD VALIGN=TOP " + texts.cellWidthText + (s.CenterEachImage ? "><CENTER>" : ">"));
    if (!s.StartText.isEmpty()) page.line(Html(s.StartText));
}

void CellEnd(Lines& page, const GallerySettings& s) {
    if (!s.Endtext.isEmpty()) page.line(Html(s.Endtext));
    page.line("</TD>");
}

void WritePhotoCell(Lines& page, const GallerySettings& s, const PageTexts& texts,
                    const PhotoCell& cell) {
    QByteArray annotationName = texts.annotationAttribute;
    QByteArray annotationValue;
    QByteArray underImage;

    const QByteArray sizeBytes =
        s.ShowFileSize && cell.fileSize
            ? Html(SizeText(*cell.fileSize, s.SizeInKilobytes)) + ' ' + Html(s.SizePrefix)
            : QByteArray();
    if (s.ShowFileName) {
        // The name reads first, then the size: Title="IMG_1.jpg  1234 Kb".
        annotationValue = "=\"" + AttributeText(cell.name);
        if (!sizeBytes.isEmpty()) annotationValue += "  " + sizeBytes;
        annotationValue += '"';
    } else if (!sizeBytes.isEmpty()) {
        annotationValue = "=\"" + sizeBytes + '"';
    }
    if (s.UseCaptions && cell.caption) {
        const QString& caption = *cell.caption;
        if (s.CaptionsInTitle) {
            annotationName.clear();
            annotationValue = "Title=\"" + Html(caption) + '"';
        } else {
            annotationName = "Alt=\"" + Html(caption) + "\" ";
            annotationValue.clear();
        }
        if (s.CaptionUnderImage)
            underImage =
                "<br>" + (caption.isEmpty() ? QByteArray("&nbsp;") : Html(caption)) + "</CENTER>";
    }

    CellStart(page, s, texts);
    const QByteArray target = PageLinkFolder(cell.link);
    if (s.UseScript)
        page.line("<A href=\"javascript:OpenPopUp('" + PopupCallLink(target) + "','');\">");
    else if (s.NewWindow)
        page.line("<A href=\"" + target + "\" Target=\"_blank\">");
    else
        page.line("<A href=\"" + target + "\">");
    page.line(ImageStart(cell.image, s, texts) + annotationName + annotationValue + "></A>" +
              underImage);
    CellEnd(page, s);
}

// A sub-album's cell: its cover links to its page, its name and number of photos under.
void WriteAlbumCell(Lines& page, const GallerySettings& s, const PageTexts& texts,
                    const AlbumCell& album) {
    const QByteArray name = AttributeText(album.name);
    CellStart(page, s, texts);
    page.line("<A href=\"" + PageLinkFolder(album.link) + "\">");
    page.line(ImageStart(album.cover, s, texts) + texts.annotationAttribute + "=\"" + name +
              "\"></A><br>" + name + " (" + Number(album.photos) + ')' +
              (s.CenterEachImage ? "</CENTER>" : ""));
    CellEnd(page, s);
}

// Cells in rows of CountRows, none empty.
template <typename Cell, typename Write>
void WriteRows(Lines& page, int perRow, const std::vector<Cell>& cells, Write write) {
    for (std::size_t k = 0; k < cells.size();) {
        page.line("<TR>");
        for (int inRow = 0; inRow < perRow && k < cells.size(); ++inRow) write(cells[k++]);
        page.line("</TR>");
    }
}

}  // namespace

QByteArray ClassicPage(const PageModel& model) {
    const GallerySettings& s = model.settings;
    const PageTexts texts = WorkOutPageTexts(s);
    Lines page;

    page.line("<!-- " +
              Html(QStringLiteral("Made with %1 %2: %3").arg(kProductName, kVersion, kHomePage)) +
              " -->");
    page.line("<HTML>");
    page.line("<HEAD>");
    page.line("<META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">");
    page.line("<META NAME=\"GENERATOR\" CONTENT=\"" + Html(kProductName) + ' ' + Html(kVersion) +
              "\">");
    page.line("<META NAME=\"Keywords\" CONTENT=\"" +
              Html(QStringLiteral("%1, %2, %3, %4")
                       .arg(kProductName, kAuthor, kHomePage, kGalleryHelpPage)) +
              "\">");
    page.line("<TITLE></TITLE>");
    if (s.UseScript)
        page.line("<SCRIPT language=JavaScript src=\"" + texts.folderLink +
                  "/popup.js\"></SCRIPT>");
    page.line("</HEAD>");
    page.line("<BODY " + Html(s.BodyText) + ">");
    if (model.up)
        page.line("<A href=\"" + PageLinkFolder(model.up->link) + "\">&#8593; " +
                  AttributeText(model.up->name) + "</A><br>");
    page.line(s.CenterTable ? "<CENTER>" : "");
    page.line("<TABLE BORDER=0>");

    const int perRow = std::max(1, s.CountRows);
    WriteRows(page, perRow, model.albums,
              [&](const AlbumCell& cell) { WriteAlbumCell(page, s, texts, cell); });
    WriteRows(page, perRow, model.photos,
              [&](const PhotoCell& cell) { WritePhotoCell(page, s, texts, cell); });

    page.line("</TABLE>");
    if (s.CenterTable) page.line("</CENTER>");
    page.line("</BODY>");
    page.line("<!-- " +
              Html(QStringLiteral("Gallery made with %1, free software by %2: %3")
                       .arg(kProductName, kAuthor, kHomePage)) +
              " -->");
    page.line("</HTML>");
    return page.take();
}

}  // namespace brovanta
