#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "failure.h"
#include "failureof.h"
#include "filesizelimit.h"
#include "popupscript.h"
#include "qstringprint.h"

using namespace brovanta;

namespace {
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}
}  // namespace

// The script, line by line as the program holds it: every line brings its own line
// feed except line 12, whose text ends inside the string that document.write gets.
const char* const kScriptLines[29] = {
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
    "<Center><A Href=\"javascript:window.close();\"><img src=\"' + kartinka +'\" name=\"img\" "
    "Border=0></A><br />' + descr + ",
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

TEST(PopupScript, FileHoldsTheScriptExactly) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("thumbs")));
    QFile old(dir.filePath(QStringLiteral("thumbs/popup.js")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));  // a longer file is replaced, not overwritten in part
    old.close();

    GallerySettings s;
    s.ResultDir = QStringLiteral("thumbs");
    ASSERT_EQ(FailureOf([&] { WritePopupScript(dir, s); }), QString());

    QList<QByteArray> lines;
    QByteArray expected;
    for (const char* line : kScriptLines) {
        lines << QByteArray(line);
        expected += line;
    }
    EXPECT_EQ(PopupScriptLines(), lines);
    const QByteArray bytes = ReadAll(dir.filePath(QStringLiteral("thumbs/popup.js")));
    EXPECT_EQ(bytes.toStdString(), expected.toStdString());
    // The whole file: 871 bytes in 28 lines, each ended by a lone line feed.
    EXPECT_EQ(bytes.size(), 871);
    EXPECT_EQ(bytes.count('\n'), 28);
    EXPECT_EQ(bytes.count('\r'), 0);
}

TEST(PopupScript, CannotBeCreated) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("lowsrc/popup.js")));
    GallerySettings s;
    EXPECT_EQ(NoticeOf([&] { WritePopupScript(dir, s); }),
              QStringLiteral("Ошибка создания файла popup.js"));

    s.ResultDir = QStringLiteral("missing");  // no thumbnail folder
    EXPECT_EQ(NoticeOf([&] { WritePopupScript(dir, s); }),
              QStringLiteral("Ошибка создания файла popup.js"));
}

// The file size limit binds root too: the write is cut short, the failure names the
// file, and the script of the last run stays whole.
TEST(PopupScript, WriteFailureNamesThePath) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("lowsrc")));
    const QString path = dir.filePath(QStringLiteral("lowsrc/popup.js"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the script of the last run");
    old.close();

    QString message;
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        message = FailureOf([&] { WritePopupScript(dir, GallerySettings{}); });
    }
    EXPECT_TRUE(message.contains(path)) << "a cut write went unnoticed: " << qPrintable(message);
    EXPECT_EQ(ReadAll(path), QByteArray("the script of the last run"));
}

// With Esc on, the pop-up's document gains a key handler beside its resizing function;
// every other byte stays.
TEST(PopupScript, EscapeAddsTheKeyHandlerOnly) {
    GallerySettings s;
    QByteArray expected;
    for (const char* line : kScriptLines) expected += line;
    EXPECT_EQ(PopupScriptText(s), expected);

    s.PopupEscape = true;
    expected.replace("}\\\n</script>\\\n",
                     "}\\\n"
                     "document.onkeydown = function (e) {\\\n"
                     "    if ((e || window.event).keyCode == 27) window.close();\\\n"
                     "};\\\n"
                     "</script>\\\n");
    EXPECT_EQ(PopupScriptText(s).toStdString(), expected.toStdString());
}
