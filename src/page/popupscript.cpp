#include "popupscript.h"

#include <QCoreApplication>

#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "pagefile.h"
#include "runmessages.h"

namespace brovanta {

// Each line carries its own line end; the one without ends inside the string that
// document.write is given, and the backslash line ends continue that string.
const QList<QByteArray>& PopupScriptLines() {
    static const QList<QByteArray> lines = {
        "//\n",
        "// Pop Up Window script By Kelvarin\n",
        "//\n",
        "var MyWindow = null;\n",
        "\n",
        "function OpenPopUp(kartinka,descr) {\n",
        "    MyWindow = window.open('','popupWin','resizable=yes,scrollbars=yes,top=0,left=0');\n",
        "    MyWindow.document.open();\n",
        "    MyWindow.document.write('\\\n",
        "<html>\\\n",
        "<body onLoad=\"window.focus();resize2pic()\" BGColor=BLACK Text=#00AEEF>\\\n",
        "<Center><A Href=\"javascript:window.close();\"><img src=\"' + kartinka +'\" "
        "name=\"img\" Border=0></A><br />' + descr + ",
        "'</Center>\\\n",
        "</body>\\\n",
        "<Script Language=\"JavaScript\">\\\n",
        "function resize2pic() {\\\n",
        "    if ( (screen.availWidth <= (document.images.img.width))\\\n",
        "\t&& (screen.availHeight <= (document.images.img.height)) )\\\n",
        "    {\\\n",
        "\twindow.resizeTo(screen.availWidth, screen.availHeight);\\\n",
        "    } else {\\\n",
        "\twindow.resizeTo(document.images.img.width + 50,document.images.img.height + 70);\\\n",
        "    }\\\n",
        "}\\\n",
        "</script>\\\n",
        "</html>\\\n",
        "');\n",
        "    MyWindow.document.close();\n",
        "}\n",
    };
    return lines;
}

QByteArray PopupScriptText(const GallerySettings& settings) {
    if (!settings.PopupEscape) return PopupScriptLines().join();
    // The pop-up's own document gains a key handler beside its resizing function; it is
    // written into that document like the rest, so its line ends continue the string.
    QByteArray text;
    for (const QByteArray& line : PopupScriptLines()) {
        if (line == "</script>\\\n")
            text +=
                "document.onkeydown = function (e) {\\\n"
                "    if ((e || window.event).keyCode == 27) window.close();\\\n"
                "};\\\n";
        text += line;
    }
    return text;
}

namespace {

Failure NotCreated(const GallerySettings& settings, const QString& album) {
    const QString name = QStringLiteral("popup.js");
    return FileNotCreated(
        album.isEmpty()
            ? name
            : NameForMessage(album + u'/' + QDir::cleanPath(settings.ResultDir) + u'/' + name));
}

}  // namespace

void WritePopupScript(const QDir& folder, const GallerySettings& settings) {
    const std::optional<FolderHandle> thumbs =
        FolderHandle::TryOpen(folder.filePath(settings.ResultDir));
    if (!thumbs) throw NotCreated(settings, {});
    WritePopupScript(*thumbs, settings);
}

void WritePopupScript(const FolderHandle& thumbs, const GallerySettings& settings,
                      const QString& album) {
    // A link planted at the script's name gives way to the script.
    const QString name = QStringLiteral("popup.js");
    const QString path = thumbs.filePath(name);
    // Written exactly as held: the script's own line ends only. A script that is already
    // just that is left as it is.
    const QByteArray text = PopupScriptText(settings);
    if (FileHoldsExactly(thumbs, name, text)) return;
    FileReplacement file(thumbs, name);
    if (!file.open()) throw NotCreated(settings, album);
    if (!file.write(text) || !file.commit())
        throw Failure(RunMessages::tr("Не удаётся записать %1: %2")
                          .arg(NameForMessage(path), file.errorString()));
}

}  // namespace brovanta
