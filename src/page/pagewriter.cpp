#include "pagewriter.h"

#include <QCoreApplication>
#include <algorithm>

#include "captiontable.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "jpegsize.h"
#include "otherformats.h"
#include "pagelinks.h"
#include "productinfo.h"
#include "runmessages.h"
#include "text1251.h"

namespace brovanta {
namespace {

// Settings texts, captions and the page's own texts may carry HTML: they are only
// encoded, never escaped.
QByteArray Html(QStringView text) {
    return ToWindows1251(text, Unmappable::Reference);
}

QByteArray Number(int value) {
    return QByteArray::number(value);
}

// The page file; every line ends with CR LF. The page is made in memory and replaces
// the old one only when it was written whole, so a full disk or a description file
// that cannot be read never leaves a broken page in place of a good one.
class PageFile {
public:
    // `shownName` names the page in the message when it can't be made.
    PageFile(const FolderHandle& folder, const QString& name, QString shownName)
        : folder_(folder), name_(name), shownName_(std::move(shownName)) {}

    // A folder or a special file at the name ends the run before anything else is read.
    void checkReplaceable() const {
        const EntryKind kind = folder_.kindOf(name_);
        if (kind == EntryKind::Folder || kind == EntryKind::Other) throwNotCreated();
    }

    void line(const QByteArray& text) {
        bytes_ += text;
        bytes_ += "\r\n";
    }

    // The new page is renamed over the old one: a link planted at its name gives way to
    // the page, and nothing is written where it leads. A folder or a device, fifo or
    // socket at the name is never replaced. A page that is already just this is left as
    // it is.
    void finish() {
        if (FileHoldsExactly(folder_, name_, bytes_)) return;
        FileReplacement file(folder_, name_);
        if (!file.open()) throwNotCreated();
        if (!file.write(bytes_) || !file.commit())
            throw Failure(RunMessages::tr("Не удаётся записать %1: %2")
                              .arg(NameForMessage(folder_.filePath(name_)), file.errorString()));
    }

private:
    [[noreturn]] void throwNotCreated() const {
        throw Failure(
            QCoreApplication::translate("brovanta::RunMessages", "Ошибка создания файла %1")
                .arg(shownName_),
            FailureBox::Notice);
    }

    const FolderHandle& folder_;
    QString name_;
    QString shownName_;
    QByteArray bytes_;
};

// The texts that hold for every cell of one page.
struct PageTexts {
    QByteArray sizeAttributes;
    QByteArray borderText;
    QByteArray annotationAttribute;
    QByteArray cellWidthText;
    QByteArray folderLink;
    bool hiDpi = false;  // each thumbnail has a twice-as-fine one in <folder>/2x
};

PageTexts WorkOutPageTexts(const GallerySettings& s, bool hiDpi) {
    PageTexts t;
    if (s.ResizeEnabled)
        t.sizeAttributes = "Width=" + Number(s.DisplayWidth) + " Height=" + Number(s.DisplayHeight);
    t.borderText = s.ImageBorder ? Number(s.Border) : QByteArray("0");
    t.annotationAttribute = s.SizeInTitle ? "Title" : "Alt";
    if (s.UseCaptions && s.CaptionUnderImage) t.cellWidthText = "WIDTH=" + Number(s.CellWidth);
    t.folderLink = PageLinkFolder(s.ResultDir);
    t.hiDpi = hiDpi;
    return t;
}

// The photo's size as the page shows it; empty when the photo is gone. Kilobytes are
// thousands of bytes rounded down, so a photo under 1000 bytes shows "0".
QString SizeText(const FolderHandle& folder, const QString& photo, bool inKilobytes) {
    const auto facts = folder.regularFile(photo);
    if (!facts) return {};
    QString digits = QString::number(facts->size);
    if (!inKilobytes) return digits;
    digits.chop(3);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

struct CellContext {
    const FolderHandle& folder;
    const FolderHandle* thumbs;
    const FolderHandle* webCopies;  // <ResultDir>/web, where there is one
    const GallerySettings& settings;
    const PageTexts& texts;
    const CaptionTable& table;
    int lastCaptionIndex;  // entries 0..this are searched
};

// What our own additions put after the thumbnail's address; nothing by default, so the
// page stays as it always was. A lazily loaded thumbnail gets its real size, so the page
// doesn't jump as thumbnails arrive, unless the page already gives every one a size.
QByteArray ThumbnailExtras(const CellContext& c, const QString& thumbnail) {
    QByteArray extras;
    if (c.texts.hiDpi)
        extras += " srcset=\"" + c.texts.folderLink + "/2x/" + PageLinkName(thumbnail) + " 2x\"";
    if (c.settings.LazyLoading) {
        extras += " loading=\"lazy\"";
        if (!c.settings.ResizeEnabled && c.thumbs) {
            std::optional<QSize> size;
            try {
                size = JpegFrameSize(c.thumbs->readFile(thumbnail));
            } catch (const Failure&) {
                // A thumbnail that can't be read gets no size; the browser finds it.
            }
            if (size)
                extras += " width=\"" + Number(size->width()) + "\" height=\"" +
                          Number(size->height()) + '"';
        }
    }
    return extras;
}

void WriteCell(PageFile& page, const CellContext& c, const QString& photo) {
    const GallerySettings& s = c.settings;
    QByteArray annotationName = c.texts.annotationAttribute;
    QByteArray annotationValue;
    QByteArray underImage;

    // A photo that browsers don't show is linked, and its size given, as its JPEG copy.
    const QString thumbnail = ThumbnailName(photo);
    const bool throughCopy = LinksThroughWebCopy(photo);
    QString size;
    if (s.ShowFileSize) {
        if (!throughCopy)
            size = SizeText(c.folder, photo, s.SizeInKilobytes);
        else if (c.webCopies)
            size = SizeText(*c.webCopies, thumbnail, s.SizeInKilobytes);
    }
    QByteArray sizeBytes = size.isEmpty() ? QByteArray() : Html(size) + ' ' + Html(s.SizePrefix);
    // Links carry the name's bytes; where the name shows as text, and where captions
    // are looked up, it is the name as people read it.
    const QString shownName = DisplayName(photo);
    if (s.ShowFileName) {
        // The name reads first, then the size: Title="IMG_1.jpg  1234 Kb".
        annotationValue = "=\"" + AttributeText(shownName);
        if (!sizeBytes.isEmpty()) annotationValue += "  " + sizeBytes;
        annotationValue += '"';
    } else if (!sizeBytes.isEmpty()) {
        annotationValue = "=\"" + sizeBytes + '"';
    }

    page.line("<TD VALIGN=TOP " + c.texts.cellWidthText + (s.CenterEachImage ? "><CENTER>" : ">"));

    if (s.UseCaptions) {
        // Every entry is looked at: the highest index that carries the name decides.
        for (int i = 0; i <= c.lastCaptionIndex; ++i) {
            if (c.table.GetEntryName(i) != shownName) continue;
            const QString caption = c.table.GetEntryCaption(i);
            if (s.CaptionsInTitle) {
                annotationName.clear();
                annotationValue = "Title=\"" + Html(caption) + '"';
            } else {
                annotationName = "Alt=\"" + Html(caption) + "\" ";
                annotationValue.clear();
            }
            if (s.CaptionUnderImage)
                underImage = "<br>" + (caption.isEmpty() ? QByteArray("&nbsp;") : Html(caption)) +
                             "</CENTER>";
        }
    }

    if (!s.StartText.isEmpty()) page.line(Html(s.StartText));

    const QByteArray target = throughCopy
                                  ? c.texts.folderLink + '/' +
                                        PageLinkName(QString::fromUtf16(kWebCopyFolderName)) + '/' +
                                        PageLinkName(thumbnail)
                                  : PageLinkName(photo);
    if (s.UseScript)
        page.line("<A href=\"javascript:OpenPopUp('" + PopupCallLink(target) + "','');\">");
    else if (s.NewWindow)
        page.line("<A href=\"" + target + "\" Target=\"_blank\">");
    else
        page.line("<A href=\"" + target + "\">");

    page.line("<img src=\"" + c.texts.folderLink + '/' + PageLinkName(thumbnail) + '"' +
              ThumbnailExtras(c, thumbnail) + ' ' + c.texts.sizeAttributes + " BORDER=\"" +
              c.texts.borderText + "\" " + annotationName + annotationValue + "></A>" + underImage);

    if (!s.Endtext.isEmpty()) page.line(Html(s.Endtext));
    page.line("</TD>");
}

// A sub-album's cell: its cover links to its page, its name and number of photos under.
void WriteAlbumCell(PageFile& page, const GallerySettings& s, const PageTexts& texts,
                    const AlbumCell& album) {
    const QByteArray coverFolder = PageLinkFolder(album.coverFolder) + '/' + texts.folderLink;
    const QByteArray cover = PageLinkName(ThumbnailName(album.coverPhoto));
    QByteArray extras;
    if (texts.hiDpi) extras += " srcset=\"" + coverFolder + "/2x/" + cover + " 2x\"";
    if (s.LazyLoading) {
        extras += " loading=\"lazy\"";
        if (!s.ResizeEnabled && album.coverSize)
            extras += " width=\"" + Number(album.coverSize->width()) + "\" height=\"" +
                      Number(album.coverSize->height()) + '"';
    }
    const QByteArray name = AttributeText(DisplayName(album.folder));
    page.line("<TD VALIGN=TOP " + texts.cellWidthText + (s.CenterEachImage ? "><CENTER>" : ">"));
    if (!s.StartText.isEmpty()) page.line(Html(s.StartText));
    page.line("<A href=\"" + PageLinkName(album.folder) + '/' + PageLinkName(s.ResultName) + "\">");
    page.line("<img src=\"" + coverFolder + '/' + cover + '"' + extras + ' ' +
              texts.sizeAttributes + " BORDER=\"" + texts.borderText + "\" " +
              texts.annotationAttribute + "=\"" + name + "\"></A><br>" + name + " (" +
              Number(album.photos) + ')' + (s.CenterEachImage ? "</CENTER>" : ""));
    if (!s.Endtext.isEmpty()) page.line(Html(s.Endtext));
    page.line("</TD>");
}

}  // namespace

void WriteGalleryPage(const QDir& folder, const GallerySettings& settings,
                      const QStringList& photoNames, const CaptionsChoice& captions,
                      CaptionTable& table, bool hiDpiThumbnails) {
    const FolderHandle photos = FolderHandle::Open(folder.path());
    const std::optional<FolderHandle> thumbs =
        FolderHandle::TryOpen(folder.filePath(settings.ResultDir));
    WriteGalleryPage(photos, thumbs ? &*thumbs : nullptr, settings, photoNames, captions, table,
                     hiDpiThumbnails);
}

void WriteGalleryPage(const FolderHandle& folder, const FolderHandle* thumbs,
                      const GallerySettings& settings, const QStringList& photoNames,
                      const CaptionsChoice& captions, CaptionTable& table, bool hiDpiThumbnails,
                      const AlbumLinks* albums) {
    PageFile page(folder, settings.ResultName,
                  albums && !albums->path.isEmpty()
                      ? NameForMessage(albums->path + u'/' + settings.ResultName)
                      : settings.ResultName);
    page.checkReplaceable();

    // The description file is read into the table as it stands: its pairs overwrite
    // entries 1..k, every other entry keeps what it held.
    if (captions.enabled)
        table.LoadDescriptionFile(QDir::isAbsolutePath(captions.descriptionFile)
                                      ? captions.descriptionFile
                                      : folder.filePath(captions.descriptionFile));

    const GallerySettings& s = settings;
    const PageTexts texts = WorkOutPageTexts(s, hiDpiThumbnails);
    const int n = static_cast<int>(photoNames.size());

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
    if (albums && albums->linkUp)
        page.line("<A href=\"../" + PageLinkName(s.ResultName) + "\">&#8593; " +
                  AttributeText(DisplayName(albums->parentName)) + "</A><br>");
    page.line(s.CenterTable ? "<CENTER>" : "");
    page.line("<TABLE BORDER=0>");

    const int perRow = std::max(1, s.CountRows);
    if (albums) {
        // The sub-albums come before the photos, in rows of their own, listed as the
        // photos are: last to first.
        const std::vector<AlbumCell>& cells = albums->subAlbums;
        for (std::size_t k = cells.size(); k > 0;) {
            page.line("<TR>");
            for (int inRow = 0; inRow < perRow && k > 0; ++inRow)
                WriteAlbumCell(page, s, texts, cells[--k]);
            page.line("</TR>");
        }
    }

    // Entries 0..n are searched, as far as the table reaches.
    std::optional<FolderHandle> webCopies;
    if (thumbs && std::any_of(photoNames.begin(), photoNames.end(), LinksThroughWebCopy))
        webCopies = thumbs->openSubfolder(QString::fromUtf16(kWebCopyFolderName));
    const CellContext cell{folder, thumbs, webCopies ? &*webCopies : nullptr, s,
                           texts,  table,  std::min(n, table.size() - 1)};
    // The page lists the photos last to first.
    for (int k = n; k > 0;) {
        page.line("<TR>");
        for (int inRow = 0; inRow < perRow && k > 0; ++inRow)
            WriteCell(page, cell, photoNames[--k]);
        page.line("</TR>");
    }

    page.line("</TABLE>");
    if (s.CenterTable) page.line("</CENTER>");
    page.line("</BODY>");
    page.line("<!-- " +
              Html(QStringLiteral("Gallery made with %1, free software by %2: %3")
                       .arg(kProductName, kAuthor, kHomePage)) +
              " -->");
    page.line("</HTML>");
    page.finish();
}

}  // namespace brovanta
