// A working profile written by another version of the program: unknown keys and
// sections, odd lines and comments stay as they were through a load and a save.
#include <gtest/gtest.h>

#include <QPoint>
#include <QTemporaryDir>

#include "badinputsupport.h"
#include "gallerysettings.h"
#include "inifile.h"
#include "profile.h"
#include "testversion.h"

using namespace brovanta;
using namespace brovanta::badinput;

namespace {

QStringList Lines(const QByteArray& bytes) {
    return IniFile::FromBytes(bytes).lines();
}

TEST(ForeignProfile, UnknownKeysAndSectionsSurviveLoadAndSave) {
    const QStringList foreign = {
        QStringLiteral("; settings of a later version"),
        QStringLiteral("[Window]"),
        QStringLiteral("Maximized=1"),
        QStringLiteral("Geometry = 10, 20, 800, 600"),
        QStringLiteral(""),
        QStringLiteral("[Brovanta ini file]"),
        QStringLiteral("Copyright=Brovanta gallery maker settings"),
        QStringLiteral("Version=9.0"),
        QStringLiteral("Channel=beta"),
        QStringLiteral("[Parameters]"),
        QStringLiteral("CountRows=6"),
        QStringLiteral("ThumbnailFormat=webp"),
        QStringLiteral("; a comment inside a known section"),
        QStringLiteral("a line without an equals sign"),
        QStringLiteral("StartText=Летние фотографии"),
        QStringLiteral("[Plugins]"),
        QStringLiteral("list=exif,watermark"),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.ini"));
    ASSERT_TRUE(WriteBytes(path, IniFile(foreign.join(QStringLiteral("\r\n"))).toBytes()));

    GallerySettings s;
    LoadProfile(path, s);
    EXPECT_EQ(s.CountRows, 6);
    EXPECT_EQ(s.StartText, QStringLiteral("Летние фотографии"));
    SaveProfile(path, s, QPoint(5, 6));

    const QStringList after = Lines(ReadBytes(path));
    // Every line we did not write is still there, in its order; our own version replaces
    // the other one's.
    qsizetype j = 0;
    for (const QString& line : after)
        if (j < foreign.size() && (line == foreign[j] || foreign[j] == u"Version=9.0")) ++j;
    EXPECT_EQ(j, foreign.size()) << qPrintable(after.join(u'\n'));
    EXPECT_TRUE(after.contains(QStringLiteral("Version=" BROVANTA_TEST_VERSION)));
    EXPECT_EQ(after.count(QStringLiteral("[Parameters]")), 1);
    EXPECT_EQ(after.indexOf(QStringLiteral("[Window]")), 1) << "the leading comment moved";

    GallerySettings reloaded;
    LoadProfile(path, reloaded);
    EXPECT_EQ(reloaded, s);
}

}  // namespace
