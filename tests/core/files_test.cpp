#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "failure.h"
#include "files.h"

using namespace brovanta;

namespace {
void Touch(const QDir& dir, const QString& name, QByteArray content = "x") {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}
}  // namespace

TEST(ListPhotos, MaskHiddenSpecialAndOrder) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    for (const char* n : {"b.jpg", "A.JPG", "c.jpeg", ".hidden.jpg", "notes.txt", "a1.jpg"})
        Touch(dir, QString::fromUtf8(n));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.jpg")));
    ASSERT_EQ(mkfifo(dir.filePath(QStringLiteral("pipe.jpg")).toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(symlink("missing", dir.filePath(QStringLiteral("dangling.jpg")).toLocal8Bit().constData()), 0);
    ASSERT_EQ(symlink("b.jpg", dir.filePath(QStringLiteral("link.jpg")).toLocal8Bit().constData()), 0);

    EXPECT_EQ(ListPhotos(dir, QStringLiteral("*.jpg")),
              QStringList({QStringLiteral("A.JPG"), QStringLiteral("a1.jpg"), QStringLiteral("b.jpg"),
                           QStringLiteral("link.jpg")}));
    EXPECT_EQ(ListPhotos(dir, QStringLiteral("*.jpeg")), QStringList({QStringLiteral("c.jpeg")}));
}

TEST(FileSizeText, ExactNameNeverAPattern) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    Touch(dir, QStringLiteral("a*.jpg"), QByteArray(1234, 'x'));
    Touch(dir, QStringLiteral("ab.jpg"), QByteArray(7, 'x'));
    EXPECT_EQ(FileSizeText(dir, QStringLiteral("a*.jpg")), QStringLiteral("1234"));
    EXPECT_EQ(FileSizeText(dir, QStringLiteral("a?.jpg")), QString());
    EXPECT_EQ(FileSizeText(dir, QStringLiteral("ab.jpg")), QStringLiteral("7"));
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("x.jpg")));
    EXPECT_THROW(ReadWholeFile(dir.filePath(QStringLiteral("x.jpg"))), Failure);
    EXPECT_THROW(ReadWholeFile(dir.filePath(QStringLiteral("missing.jpg"))), Failure);
    Touch(dir, QStringLiteral("ok.jpg"), "abc");
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("ok.jpg"))), QByteArray("abc"));
}
