/*
 * Checks how an ini profile is loaded into GallerySettings and saved back, comparing both the
 * fields and the exact bytes on the disk. The file tests work in a temporary folder from a shared
 * fixture, and many start from settings whose fields differ from the defaults, so that a field the
 * load leaves alone shows. A load also writes: it stamps the identification section, so a profile
 * that cannot be written fails to load as well as to save. A failed operation has to throw Failure
 * and leave the settings and the old file as they were. The tests at the end change the
 * environment and put it back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include <sys/stat.h>

#include "failure.h"
#include "filesizelimit.h"
#include "permissions.h"
#include "profile.h"
#include "qstringprint.h"
#include "rownames.h"
#include "testfiles.h"
#include "testversion.h"
#include "text1251.h"

using namespace brovanta;

namespace {

// Decodes a literal as UTF-8, so Cyrillic and other non-ASCII text in these tests does not depend
// on the locale. Bytes meant for a file as they stand are written as QByteArray instead.
QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Every field away from its default, so a load that forgets a field shows.
GallerySettings Poisoned() {
    // The flags are flipped rather than set, so they differ from the defaults whatever the
    // defaults are. The numbers and texts are fixed: a default changed to one of them would make
    // the tests blind to that field.
    GallerySettings s;
    s.CenterTable = !s.CenterTable;
    s.CenterEachImage = !s.CenterEachImage;
    s.ImageBorder = !s.ImageBorder;
    s.ResizeEnabled = !s.ResizeEnabled;
    s.ShowFileName = !s.ShowFileName;
    s.ShowFileSize = !s.ShowFileSize;
    s.SizeInTitle = !s.SizeInTitle;
    s.SizeInKilobytes = !s.SizeInKilobytes;
    s.NewWindow = !s.NewWindow;
    s.UseScript = !s.UseScript;
    s.NoHtml = !s.NoHtml;
    // The numbers must stay inside the ranges Normalize enforces, such as 1 to 10 for CountRows
    // and 25 to 1024 for CellWidth. An out-of-range value would come back clamped, and the
    // comparisons after a save and load would fail.
    s.CountRows = 9;
    s.Border = 3;
    s.DisplayWidth = 300;
    s.DisplayHeight = 200;
    s.JpegQuality = 50;
    s.ResultName = QStringLiteral("gallery.htm");
    s.ResultDir = QStringLiteral("thumbs");
    s.SizePrefix = QStringLiteral("bytes");
    s.BodyText = QStringLiteral("bgcolor=\"white\"");
    s.SortMode = 3;
    s.StartText = QStringLiteral("<p>");
    s.Endtext = QStringLiteral("</p>");
    s.CaptionsInTitle = !s.CaptionsInTitle;
    s.CaptionUnderImage = !s.CaptionUnderImage;
    s.UseCaptions = !s.UseCaptions;
    s.CellWidth = 500;
    s.LazyLoading = !s.LazyLoading;
    s.HiDpiThumbnails = !s.HiDpiThumbnails;
    s.PopupEscape = !s.PopupEscape;
    s.ConvertAll = !s.ConvertAll;
    s.Albums = !s.Albums;
    s.OtherFormats = !s.OtherFormats;
    return s;
}

// What a load puts into a profile that does not exist yet, and the head of a freshly saved one.
// The version comes from the build, so the expected bytes follow it.
const QByteArray kIdentification =
    "[Brovanta ini file]\r\n"
    "Copyright=Brovanta gallery maker settings\r\n"
    "Version=" BROVANTA_TEST_VERSION "\r\n";

// The section as saved from default settings, in writing order. The window position is the
// exception: 120 and -40 come from the point passed to SaveProfile. BodyText ends in a quote but
// does not begin with one, so reading it back strips nothing.
const QByteArray kDefaultParameters =
    "[Parameters]\r\n"
    "Box1=1\r\n"
    "Box2=1\r\n"
    "Box3=0\r\n"
    "Box4=0\r\n"
    "Box5=0\r\n"
    "Box6=0\r\n"
    "Box7=1\r\n"
    "Box8=1\r\n"
    "Box9=1\r\n"
    "Box10=1\r\n"
    "Box11=0\r\n"
    "CountRows=4\r\n"
    "Border=0\r\n"
    "Hr=160\r\n"
    "Vi=120\r\n"
    "JpegQuality=85\r\n"
    "ResultName=index.html\r\n"
    "ResultDir=lowsrc\r\n"
    "SizePrefix=Kb\r\n"
    "BodyText=bgcolor=\"#C0C0C0\" text=\"blue\" link=\"blue\" alink=\"blue\" vlink=\"gold\"\r\n"
    "SortMode=0\r\n"
    "StartText=\r\n"
    "Endtext=\r\n"
    "MainWindowXPos=120\r\n"
    "MainWindowYPos=-40\r\n"
    "radio3-4=1\r\n"
    "imageadd=0\r\n"
    "usepodpis=0\r\n"
    "TD=175\r\n";

// Our own settings, in a section of their own after the ones every profile has.
const QByteArray kDefaultExtras =
    "[Brovanta extras]\r\n"
    "LazyLoading=0\r\n"
    "HiDpiThumbnails=0\r\n"
    "PopupEscape=0\r\n"
    "ConvertAll=0\r\n"
    "Albums=0\r\n"
    "OtherFormats=0\r\n";

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder,
// which is removed when the object goes.
class ProfileTest : public testing::Test {
protected:
    // Only names the file. Until a test writes it, the profile is missing, and a load takes the
    // path for a missing file.
    QString path(const char* name = "default.ini") const { return dir_.filePath(S(name)); }
    QTemporaryDir dir_;
};

}  // namespace

// One entry in a profile, and what the settings read from it.
struct EntryCase {
    // The bare entry, without a section header or line end; the test adds both.
    const char* entry;
    std::function<void(GallerySettings&)> expect;  // applied to the defaults
};

class ProfileEntryTest : public ProfileTest, public testing::WithParamInterface<EntryCase> {};

// The settings start poisoned while the expectation starts from the defaults, so one entry checks
// two things: its own field gets the value, and the fields the file does not name are reset rather
// than left as they were. An empty lambda in a case therefore means that the entry is ignored or
// reads as the default.
TEST_P(ProfileEntryTest, ReadsAs) {
    ASSERT_TRUE(WriteBytes(path(), QByteArray("[Parameters]\r\n") + GetParam().entry + "\r\n"));
    GallerySettings settings = Poisoned();
    LoadProfile(path(), settings);
    GallerySettings expected;
    GetParam().expect(expected);
    EXPECT_TRUE(settings == expected) << GetParam().entry;
}

// A number that parses but is out of range is clamped, so CountRows=12 gives 10 and CountRows=0
// gives 1. Text that is no integer, or one too big for an int, gives the default instead:
// CountRows=99999999999 gives 4, not 10. SortMode is not clamped: 7 and -2 both become -1, while 4
// is still accepted. A flag is true for any nonzero integer, so Box3=-1 turns the border on, but
// Box3=yes keeps the default. Quotes come off only as a matching pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileEntryTest,
    testing::Values(
        EntryCase{"Box1=2", [](GallerySettings&) {}},
        EntryCase{"Box3=2", [](GallerySettings& s) { s.ImageBorder = true; }},
        EntryCase{"Box3=-1", [](GallerySettings& s) { s.ImageBorder = true; }},
        EntryCase{"Box1=0", [](GallerySettings& s) { s.CenterTable = false; }},
        EntryCase{"Box1=word", [](GallerySettings&) {}},
        EntryCase{"Box1=", [](GallerySettings&) {}}, EntryCase{"Box3=yes", [](GallerySettings&) {}},
        EntryCase{"Box1=0x0", [](GallerySettings& s) { s.CenterTable = false; }},
        // Each key stores into its own field, also where two fields share a default.
        EntryCase{"Box2=0", [](GallerySettings& s) { s.CenterEachImage = false; }},
        EntryCase{"Box4=1", [](GallerySettings& s) { s.ResizeEnabled = true; }},
        EntryCase{"Box5=1", [](GallerySettings& s) { s.ShowFileName = true; }},
        EntryCase{"Box7=0", [](GallerySettings& s) { s.SizeInTitle = false; }},
        EntryCase{"Box8=0", [](GallerySettings& s) { s.SizeInKilobytes = false; }},
        EntryCase{"Box9=0", [](GallerySettings& s) { s.NewWindow = false; }},
        EntryCase{"Box10=0", [](GallerySettings& s) { s.UseScript = false; }},
        EntryCase{"Box11=1", [](GallerySettings& s) { s.NoHtml = true; }},
        EntryCase{"SizePrefix=bytes", [](GallerySettings& s) { s.SizePrefix = S("bytes"); }},
        EntryCase{"box6 = 1", [](GallerySettings& s) { s.ShowFileSize = true; }},
        EntryCase{"CountRows=abc", [](GallerySettings&) {}},
        EntryCase{"CountRows=0x8", [](GallerySettings& s) { s.CountRows = 8; }},
        EntryCase{"CountRows=0X5", [](GallerySettings& s) { s.CountRows = 5; }},
        EntryCase{"CountRows=$7", [](GallerySettings& s) { s.CountRows = 7; }},
        EntryCase{"CountRows=12", [](GallerySettings& s) { s.CountRows = 10; }},
        EntryCase{"CountRows=25", [](GallerySettings& s) { s.CountRows = 10; }},
        EntryCase{"CountRows=0", [](GallerySettings& s) { s.CountRows = 1; }},
        EntryCase{"CountRows=-3", [](GallerySettings& s) { s.CountRows = 1; }},
        EntryCase{"CountRows=+3", [](GallerySettings& s) { s.CountRows = 3; }},
        EntryCase{"CountRows=  6  ", [](GallerySettings& s) { s.CountRows = 6; }},
        EntryCase{"CountRows='2'", [](GallerySettings& s) { s.CountRows = 2; }},
        EntryCase{"CountRows=1.5", [](GallerySettings&) {}},
        EntryCase{"CountRows=", [](GallerySettings&) {}},
        EntryCase{"CountRows=99999999999", [](GallerySettings&) {}},
        EntryCase{"JpegQuality=$10", [](GallerySettings& s) { s.JpegQuality = 16; }},
        EntryCase{"JpegQuality=150", [](GallerySettings& s) { s.JpegQuality = 100; }},
        EntryCase{"JpegQuality=0", [](GallerySettings& s) { s.JpegQuality = 1; }},
        EntryCase{"Hr=10", [](GallerySettings& s) { s.DisplayWidth = 25; }},
        EntryCase{"Vi=5000", [](GallerySettings& s) { s.DisplayHeight = 1024; }},
        EntryCase{"Border=16", [](GallerySettings& s) { s.Border = 15; }},
        EntryCase{"Border=-5", [](GallerySettings& s) { s.Border = 0; }},
        EntryCase{"TD=3", [](GallerySettings& s) { s.CellWidth = 25; }},
        EntryCase{"td=2000", [](GallerySettings& s) { s.CellWidth = 1024; }},
        EntryCase{"SortMode=7", [](GallerySettings& s) { s.SortMode = -1; }},
        EntryCase{"SortMode=-1", [](GallerySettings& s) { s.SortMode = -1; }},
        EntryCase{"SortMode=-2", [](GallerySettings& s) { s.SortMode = -1; }},
        EntryCase{"SortMode=4", [](GallerySettings& s) { s.SortMode = 4; }},
        EntryCase{"SortMode=x", [](GallerySettings&) {}},
        EntryCase{"StartText=\"<b>\"", [](GallerySettings& s) { s.StartText = S("<b>"); }},
        EntryCase{"StartText='<i>'", [](GallerySettings& s) { s.StartText = S("<i>"); }},
        EntryCase{"StartText=\"<b>", [](GallerySettings& s) { s.StartText = S("\"<b>"); }},
        EntryCase{"StartText=   ", [](GallerySettings&) {}},
        EntryCase{"Endtext=  </td>  ", [](GallerySettings& s) { s.Endtext = S("</td>"); }},
        EntryCase{"ResultName=", [](GallerySettings& s) { s.ResultName.clear(); }},
        EntryCase{"ResultDir=  thumbs ", [](GallerySettings& s) { s.ResultDir = S("thumbs"); }},
        EntryCase{"BodyText=\"\"", [](GallerySettings& s) { s.BodyText.clear(); }},
        EntryCase{"radio3-4=0", [](GallerySettings& s) { s.CaptionsInTitle = false; }},
        EntryCase{"RADIO3-4=0", [](GallerySettings& s) { s.CaptionsInTitle = false; }},
        EntryCase{"imageadd=1", [](GallerySettings& s) { s.CaptionUnderImage = true; }},
        EntryCase{"usepodpis=1", [](GallerySettings& s) { s.UseCaptions = true; }},
        EntryCase{"MainWindowXPos=5", [](GallerySettings&) {}},
        EntryCase{"Box1 =0", [](GallerySettings& s) { s.CenterTable = false; }}),
    [](const testing::TestParamInfo<EntryCase>& info) { return rowName(info.param.entry); });

TEST_F(ProfileTest, LongValuesAreCutTo2047Characters) {
    // The file holds 5000 letters, so the cut has to happen in reading; a value this long is
    // shortened, not rejected in favour of the default.
    ASSERT_TRUE(WriteBytes(path(), "[Parameters]\r\nStartText=" + QByteArray(5000, 'a') + "\r\n"));
    GallerySettings settings;
    LoadProfile(path(), settings);
    EXPECT_EQ(settings.StartText, QString(2047, u'a'));
}

TEST_F(ProfileTest, SectionNameMatchesWithoutRegardToCase) {
    ASSERT_TRUE(WriteBytes(path(), "[pArAmEtErS]\r\nCOUNTROWS=7\r\n"));
    GallerySettings settings;
    LoadProfile(path(), settings);
    // 7 is not the default of 4, so a section or key that failed to match would show here.
    EXPECT_EQ(settings.CountRows, 7);
}

TEST_F(ProfileTest, MissingFileIsCreatedWithTheIdentificationAlone) {
    GallerySettings settings = Poisoned();
    // Makes sure the field starts out true, so that the false expected after the load can only
    // come from the load.
    ASSERT_TRUE(settings.ShowFileSize);
    LoadProfile(path(), settings);
    EXPECT_TRUE(settings == GallerySettings());
    EXPECT_FALSE(settings.ShowFileSize);
    // The defaults go into the settings but not into the file: no [Parameters] section is written
    // until a save.
    EXPECT_EQ(ReadBytes(path()), kIdentification);
}

TEST_F(ProfileTest, SavedFromDefaultsExactly) {
    SaveProfile(path(), GallerySettings(), QPoint(120, -40));
    // The sections follow each other with one blank line between them, which a save puts before
    // each section it has to add.
    const QByteArray saved =
        kIdentification + "\r\n" + kDefaultParameters + "\r\n" + kDefaultExtras;
    EXPECT_EQ(ReadBytes(path()), saved);

    // Loading and saving again gives the same file; the window position is never read.
    GallerySettings settings = Poisoned();
    // Poisoned again, so the equality below shows that the file alone brings the defaults back and
    // that nothing is left from before.
    LoadProfile(path(), settings);
    EXPECT_TRUE(settings == GallerySettings());
    SaveProfile(path(), settings, QPoint(120, -40));
    EXPECT_EQ(ReadBytes(path()), saved);
    // Only the point differs from the save before, so just the two window entries may change, each
    // in its own place.
    SaveProfile(path(), settings, QPoint(7, 8));
    QByteArray moved = kDefaultParameters;
    moved.replace("MainWindowXPos=120", "MainWindowXPos=7")
        .replace("MainWindowYPos=-40", "MainWindowYPos=8");
    EXPECT_EQ(ReadBytes(path()), kIdentification + "\r\n" + moved + "\r\n" + kDefaultExtras);
}

// A profile kept as a link (in a folder of dotfiles) stays a link, and the file behind
// it keeps its permissions: a private profile stays private.
TEST_F(ProfileTest, SavedAtALinkReplacesTheFileBehindIt) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(S("dotfiles")));
    const QString target = path("dotfiles/brovanta.ini");
    ASSERT_TRUE(WriteBytes(target, "[Mine]\r\nkept=1\r\n"));
    // Mode 0600 is stricter than what a new file gets under a usual umask such as 022, which is
    // 0644. A save that made a new file without copying the mode would fail the check at the end.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    // The link's target is relative and is resolved from the folder the link stands in, not from
    // the current directory.
    ASSERT_TRUE(QFile::link(S("dotfiles/brovanta.ini"), path()));
    SaveProfile(path(), GallerySettings(), QPoint(120, -40));
    // A save that renamed a new file onto the link's own path would leave a plain file here and
    // the old content behind it.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    const QByteArray saved = ReadBytes(target);
    // The foreign section keeps its place at the head of the file, ahead of the sections the save
    // adds.
    EXPECT_TRUE(saved.startsWith("[Mine]\r\nkept=1\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("CountRows=")) << saved.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask drops the file type bits, leaving the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfileTest, EveryFieldSurvivesASaveAndLoad) {
    GallerySettings saved = Poisoned();
    // -1 lies outside the modes 0 to 4 but is a valid value of its own, so it has to survive the
    // trip rather than turn into 0.
    saved.SortMode = -1;
    SaveProfile(path(), saved, QPoint());
    GallerySettings loaded;
    LoadProfile(path(), loaded);
    EXPECT_TRUE(loaded == saved);
}

// Readers that may not write (the command line) get from the bytes what a load gets from
// the file: every field, a Windows-1251 text, numbers brought into range.
TEST_F(ProfileTest, ReadingTheBytesGivesWhatALoadGives) {
    GallerySettings saved = Poisoned();
    saved.SortMode = -1;
    SaveProfile(path(), saved, QPoint());
    GallerySettings read;
    // Takes the content, not a path, so nothing can be stamped into the file on the way.
    ReadProfileBytes(ReadBytes(path()), read);
    EXPECT_TRUE(read == saved);

    // The two ways of reading must agree on input no save would produce: other case in the names,
    // blanks around the equals sign, 99999 to be clamped to 1024 and a sort mode of 7 that turns
    // into kNoChoice.
    const QByteArray handWritten =
        "[parameters]\r\n"
        "HR = 99999\r\n"
        "SizePrefix=\xcf\xf0\xe8\xe2\xe5\xf2\r\n"  // "Привет" in Windows-1251
        "SortMode=7\r\n"
        "[Brovanta extras]\r\n"
        "LazyLoading=1\r\n";
    ASSERT_TRUE(WriteBytes(path(), handWritten));
    // Both start poisoned, so a reader that kept the fields missing from the bytes would differ
    // from one that reset them.
    GallerySettings fromBytes = Poisoned();
    ReadProfileBytes(handWritten, fromBytes);
    GallerySettings loaded = Poisoned();
    LoadProfile(path(), loaded);
    EXPECT_TRUE(fromBytes == loaded);
    EXPECT_EQ(fromBytes.DisplayWidth, 1024);
    EXPECT_EQ(fromBytes.SizePrefix, S("Привет"));
    EXPECT_EQ(fromBytes.SortMode, kNoChoice);
    EXPECT_TRUE(fromBytes.LazyLoading);
}

TEST_F(ProfileTest, UnknownLinesAndSectionsSurvive) {
    // Mixes what a hand-edited file may hold: a comment in Windows-1251, a line ending in LF
    // alone, our section names in other case, an unknown key, a line that is no entry, and a
    // control byte and a lone CR inside a value.
    const QByteArray original =
        "; hand-written notes \xc7\xe0\xec\xe5\xf2\xea\xe8\r\n"  // "Заметки" in Windows-1251
        "[Other]\r\n"
        "alpha = 1\n"
        "\r\n"
        "[PARAMETERS]\r\n"
        "box1 = 0\r\n"
        "Custom=keep me\r\n"
        "a line without equals sign\r\n"
        "\r\n"
        "[Brovanta INI file]\r\n"
        "version=1.0\r\n"
        "[Tail]\r\n"
        "x=\x01y\rz\r\n";
    ASSERT_TRUE(WriteBytes(path(), original));
    GallerySettings settings;
    LoadProfile(path(), settings);
    // The default is true, so this shows that box1 was found under [PARAMETERS]. It also decides
    // the Box1=0 expected from the save below.
    EXPECT_FALSE(settings.CenterTable);
    // A load changes only the identification and the line ends. The line box1 = 0 keeps its
    // spelling and blanks, since no setting is written back yet.
    QByteArray afterLoad = original;
    // Version is replaced in place, Copyright goes after the section's last entry.
    afterLoad.replace("alpha = 1\n", "alpha = 1\r\n")
        .replace("version=1.0\r\n", "Version=" BROVANTA_TEST_VERSION
                                    "\r\nCopyright=Brovanta gallery maker settings\r\n");
    EXPECT_EQ(ReadBytes(path()), afterLoad);

    SaveProfile(path(), settings, QPoint(1, 2));
    // The entries the section lacks are added in the usual order. The header is left out because
    // the file's own [PARAMETERS] is used, and Box1 because it is replaced where it stands.
    QByteArray parameters = kDefaultParameters;
    parameters.replace("[Parameters]\r\n", "").replace("Box1=1\r\n", "");
    parameters.replace("MainWindowXPos=120", "MainWindowXPos=1")
        .replace("MainWindowYPos=-40", "MainWindowYPos=2");
    QByteArray afterSave = afterLoad;
    // The replaced entry takes our spelling, Box1=0. The added ones go after the last line of the
    // section that is not blank, even though that line is no entry, so the blank line stays ahead
    // of the next section.
    afterSave.replace("box1 = 0\r\n", "Box1=0\r\n")
        .replace("a line without equals sign\r\n", "a line without equals sign\r\n" + parameters);
    // The file has no extras section, so it goes to the end after one blank line.
    afterSave += "\r\n" + kDefaultExtras;
    EXPECT_EQ(ReadBytes(path()), afterSave);
}

TEST_F(ProfileTest, FieldsAreStoredAndReportedInReadingOrder) {
    // The file holds poisoned values while the settings below start from the defaults, so inside
    // the callback a field tells by its value whether it has been stored yet.
    SaveProfile(path(), Poisoned(), QPoint());
    GallerySettings settings;
    QStringList order;
    LoadProfile(path(), settings, [&](const Setting& field) {
        order << field.key.toString();
        // Each field is stored before it is reported, and the next one is not yet.
        if (field.key == u"CountRows") {
            // The file has CountRows=9 and Border=3. At this call the 9 is in and the border is
            // still its default 0.
            EXPECT_EQ(settings.CountRows, 9);
            EXPECT_EQ(settings.Border, 0);
        }
        if (field.key == u"imageadd") {
            // The file lists usepodpis before TD, but neither has been stored at this point: the
            // width is still 175, not the saved 500.
            EXPECT_TRUE(settings.CaptionUnderImage);
            EXPECT_EQ(settings.CellWidth, 175);
            EXPECT_FALSE(settings.UseCaptions);
        }
        if (field.key == u"TD") {
            // The width is in and the captions flag is not, so a listener that reacts to the flag
            // can already rely on the width.
            EXPECT_EQ(settings.CellWidth, 500);
            EXPECT_FALSE(settings.UseCaptions);
        }
    });
    // The file's order without the window position, the cell width before the
    // captions box.
    const QStringList expected = {S("Box1"),
                                  S("Box2"),
                                  S("Box3"),
                                  S("Box4"),
                                  S("Box5"),
                                  S("Box6"),
                                  S("Box7"),
                                  S("Box8"),
                                  S("Box9"),
                                  S("Box10"),
                                  S("Box11"),
                                  S("CountRows"),
                                  S("Border"),
                                  S("Hr"),
                                  S("Vi"),
                                  S("JpegQuality"),
                                  S("ResultName"),
                                  S("ResultDir"),
                                  S("SizePrefix"),
                                  S("BodyText"),
                                  S("SortMode"),
                                  S("StartText"),
                                  S("Endtext"),
                                  S("radio3-4"),
                                  S("imageadd"),
                                  S("TD"),
                                  S("usepodpis"),
                                  S("LazyLoading"),
                                  S("HiDpiThumbnails"),
                                  S("PopupEscape"),
                                  S("ConvertAll"),
                                  S("Albums"),
                                  S("OtherFormats")};
    EXPECT_EQ(order, expected);
}

TEST_F(ProfileTest, CyrillicTextsAreWrittenInWindows1251) {
    GallerySettings saved;
    saved.StartText = S("Привет, мир");
    saved.SizePrefix = S("Кб");
    SaveProfile(path(), saved, QPoint());
    QByteArray bytes = ReadBytes(path());
    // Without the UTF-8 mark a file is read as Windows-1251, so leaving the mark out is part of
    // the encoding, not a detail.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // One byte for each Cyrillic letter; in UTF-8 each would take two.
    EXPECT_TRUE(bytes.contains("StartText=\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0\r\n"));
    EXPECT_TRUE(bytes.contains("SizePrefix=\xca\xe1\r\n"));
    GallerySettings loaded;
    LoadProfile(path(), loaded);
    EXPECT_TRUE(loaded == saved);
}

TEST_F(ProfileTest, TextsWindows1251CannotHoldSwitchTheFileToUtf8) {
    const QByteArray note = "; \xc7\xe0\xec\xe5\xf2\xea\xe8\r\n";  // a Windows-1251 note
    // The file exists before the save, so the test also sees what a change of encoding does to a
    // line that was there already.
    WriteBytes(path(), note);
    GallerySettings saved;
    // Windows-1251 has no code for the two Japanese characters, so this single value moves the
    // whole file to UTF-8.
    saved.StartText = S("写真 — фото");
    SaveProfile(path(), saved, QPoint());
    QByteArray bytes = ReadBytes(path());
    // The note is not ours: it keeps its bytes in the UTF-8 file.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF" + note));
    // Our own entry is in UTF-8 while the note above it keeps its Windows-1251 bytes: one file
    // then holds both encodings.
    EXPECT_TRUE(bytes.contains(S("StartText=写真 — фото\r\n").toUtf8()));
    GallerySettings loaded;
    LoadProfile(path(), loaded);
    EXPECT_EQ(loaded.StartText, saved.StartText);

    // A UTF-8 file stays UTF-8 when every text fits Windows-1251 again: its lines that
    // aren't ours may be UTF-8 and would no longer read as written without the mark.
    saved.StartText = S("фото");
    SaveProfile(path(), saved, QPoint());
    bytes = ReadBytes(path());
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" + note));
    EXPECT_TRUE(bytes.contains(S("StartText=фото\r\n").toUtf8()));
    LoadProfile(path(), loaded);
    EXPECT_EQ(loaded.StartText, saved.StartText);
}

// Our own entries holding bytes that the file's encoding leaves undefined, or blanks
// that are not spaces or tabs: they load and save back as the same bytes, in a file of
// the same encoding.
struct KeptValueCase {
    const char* name;
    // Must hold one StartText entry ended by CR LF, since the test cuts the expected bytes out of
    // it.
    QByteArray file;
    QString startText;  // as loaded
};

class KeptValueTest : public ProfileTest, public testing::WithParamInterface<KeptValueCase> {};

TEST_P(KeptValueTest, LoadsAndSavesBackTheSameBytes) {
    const QByteArray& file = GetParam().file;
    ASSERT_TRUE(WriteBytes(path(), file));
    GallerySettings settings;
    LoadProfile(path(), settings);
    EXPECT_EQ(settings.StartText, GetParam().startText);
    SaveProfile(path(), settings, QPoint());
    const QByteArray saved = ReadBytes(path());
    // An odd byte in a value must not switch the file from one encoding to the other.
    EXPECT_EQ(saved.startsWith("\xEF\xBB\xBF"), file.startsWith("\xEF\xBB\xBF"));
    const qsizetype line = file.indexOf("StartText=");
    // Takes the entry with its line end. In the first case it starts at 14, after the header line,
    // and its CR LF is at 26, so 26 + 2 - 14 = 14 bytes are taken: ten for the key and equals
    // sign, two for the value and two for the line end.
    const QByteArray entry = file.mid(line, file.indexOf("\r\n", line) + 2 - line);
    EXPECT_TRUE(saved.contains(entry)) << saved.toHex(' ').toStdString();
    GallerySettings again;
    // Loads the saved file as well, so a value that changed only on the second trip would show.
    LoadProfile(path(), again);
    EXPECT_EQ(again, settings);
}

// A byte the encoding cannot decode is loaded as the character rawByteChar gives for it, which
// lets the save write the same byte again. 0x98 has no character in Windows-1251, and 0xC0 can
// never be part of valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptValueTest,
    testing::Values(
        KeptValueCase{"Undefined0x98InWindows1251", "[Parameters]\r\nStartText=\xcf\x98\r\n",
                      S("П") + rawByteChar(0x98)},
        KeptValueCase{"InvalidUtf8InAMarkedFile",
                      "\xEF\xBB\xBF[Parameters]\r\nStartText=\xd0\x9f\xc0\r\n",
                      S("П") + rawByteChar(0xC0)},
        KeptValueCase{"NoBreakSpacesInWindows1251", "[Parameters]\r\nStartText=\xA0&nbsp;x\xA0\r\n",
                      S("\u00a0&nbsp;x\u00a0")},
        KeptValueCase{"IdeographicSpaceInUtf8",
                      "\xEF\xBB\xBF[Parameters]\r\nStartText=\xe3\x80\x80x\xe3\x80\x80\r\n",
                      S("\u3000x\u3000")}),
    [](const testing::TestParamInfo<KeptValueCase>& info) { return info.param.name; });

// A profile that cannot be written: both operations fail naming its full path, no
// setting changes and the file keeps its bytes.
struct UnwritableCase {
    const char* name;
    // Prepares the folder; returns the profile's path relative to it.
    std::function<QString(const QDir&)> prepare;
};

class UnwritableProfileTest : public ProfileTest,
                              public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableProfileTest, FailsAndChangesNothing) {
    QDir dir(dir_.path());
    const QString profile = GetParam().prepare(dir);
    // The message is expected to name the absolute path, so it is built here from the same string
    // that is passed in.
    const QString full = dir.absoluteFilePath(profile);
    const QByteArray before = ReadBytes(full);
    const QString expected = S("Unable to write to ") + full;

    GallerySettings settings = Poisoned();
    try {
        // The callback fails the test when called: a load must find out that it cannot write
        // before it stores the first field.
        LoadProfile(full, settings, [](const Setting&) { ADD_FAILURE() << "a field was stored"; });
        // Records the failure without leaving the test, so SaveProfile is still checked when
        // LoadProfile wrongly succeeds.
        ADD_FAILURE() << "LoadProfile did not fail";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), expected);
    }
    // Compared with the poisoned values, so a load that had already reset the fields to their
    // defaults before failing would show.
    EXPECT_TRUE(settings == Poisoned());
    try {
        SaveProfile(full, settings, QPoint());
        ADD_FAILURE() << "SaveProfile did not fail";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), expected);
    }
    EXPECT_EQ(ReadBytes(full), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableProfileTest,
    testing::Values(UnwritableCase{"MissingFolder",
                                   [](const QDir&) { return S("no such folder/default.ini"); }},
                    UnwritableCase{"ParentIsAFile",
                                   [](const QDir& dir) {
                                       // A plain file stands where the path needs a folder, so
                                       // nothing can be opened or created below it.
                                       EXPECT_TRUE(WriteBytes(dir.filePath(S("plain")), "x"));
                                       return S("plain/default.ini");
                                   }},
                    UnwritableCase{"FolderInPlaceOfTheFile",
                                   [](const QDir& dir) {
                                       // The inner folder keeps default.ini from being empty, and
                                       // an empty folder is the only kind that rmdir would clear
                                       // out of the way.
                                       dir.mkpath(S("default.ini/inside"));
                                       return S("default.ini");
                                   }},
                    UnwritableCase{"Fifo",
                                   [](const QDir& dir) {
                                       // Opening a pipe for writing normally waits until someone
                                       // reads from it. The profile code has to turn it down at
                                       // once, or this case would hang instead of failing.
                                       mkfifo(dir.filePath(S("pipe.ini")).toLocal8Bit().constData(),
                                              0600);
                                       return S("pipe.ini");
                                   }}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

TEST_F(ProfileTest, RelativePathIsReportedInFull) {
    // The current directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    GallerySettings settings;
    try {
        SaveProfile(S("missing/x.ini"), settings, QPoint());
        ADD_FAILURE() << "SaveProfile did not fail";
    } catch (const Failure& failure) {
        // The path was given relative, yet the message shows it resolved against the current
        // directory, here the temporary folder.
        EXPECT_EQ(failure.message(), S("Unable to write to ") + dir_.path() + S("/missing/x.ini"));
    }
    QDir::setCurrent(saved);
}

// Permission bits do not stop root: as root these run without the capabilities that
// pass over them.
TEST_F(ProfileTest, ReadOnlyFileFailsAndKeepsItsContent) {
    if (!RunsWherePermissionsHold()) return;
    const QByteArray content = "[Parameters]\r\nCountRows=7\r\n";
    ASSERT_TRUE(WriteBytes(path(), content));
    ASSERT_EQ(chmod(path().toLocal8Bit().constData(), 0444), 0);
    // Append keeps the probe from emptying the file should the open succeed after all.
    QFile probe(path());
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly | QIODevice::Append))
        << "a read-only file is still writable here";

    GallerySettings settings = Poisoned();
    try {
        LoadProfile(path(), settings);
        ADD_FAILURE() << "LoadProfile did not fail";
    } catch (const Failure& failure) {
        // Reading is allowed here, so the load fails only because it has to write: the content
        // lacks the identification section.
        EXPECT_EQ(failure.message(), S("Unable to write to ") + path());
    }
    EXPECT_TRUE(settings == Poisoned());
    // The folder is still writable, and there a rename could replace even a read-only file. The
    // mode of the profile itself therefore has to be what stops the save.
    EXPECT_THROW(SaveProfile(path(), settings, QPoint()), Failure);
    EXPECT_EQ(ReadBytes(path()), content);
}

TEST_F(ProfileTest, ReadOnlyFolderFails) {
    if (!RunsWherePermissionsHold()) return;
    QDir dir(dir_.path());
    ASSERT_TRUE(dir.mkdir(S("locked")));
    const QString locked = dir.filePath(S("locked"));
    // Written before the folder is locked, since nothing can be created in it afterwards.
    ASSERT_TRUE(WriteBytes(locked + S("/default.ini"), "[Parameters]\r\nCountRows=7\r\n"));
    // 0555 still lets the folder be entered and the file be read. The file's own mode is not
    // touched, so the refusal has to come from the folder.
    ASSERT_EQ(chmod(locked.toLocal8Bit().constData(), 0555), 0);
    QFile probe(locked + S("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        // The write permission has to come back before FAIL leaves the test, or the temporary
        // folder could not delete what is inside.
        chmod(locked.toLocal8Bit().constData(), 0755);
        FAIL() << "a read-only folder is still writable here";
    }
    GallerySettings settings = Poisoned();
    EXPECT_THROW(LoadProfile(locked + S("/default.ini"), settings), Failure);
    EXPECT_TRUE(settings == Poisoned());
    // Unlocks the folder so that the fixture can remove it with its content.
    chmod(locked.toLocal8Bit().constData(), 0755);
}

// A write that fails part way (here the file size limit, which also binds root) leaves
// the old profile whole.
TEST_F(ProfileTest, FailedWriteLeavesTheOldFileWhole) {
    // Saved before the limit applies, so there is a complete old file to lose.
    SaveProfile(path(), Poisoned(), QPoint());
    const QByteArray before = ReadBytes(path());
    GallerySettings longer;
    // The 4000 letters alone pass the limit of 1024 set below, so the write breaks off after it
    // has begun.
    longer.StartText = QString(4000, u'x');

    bool failed = false;
    {
        // The limit lives only inside this block, so the checks after it run once the object is
        // gone.
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        try {
            SaveProfile(path(), longer, QPoint());
        } catch (const Failure& failure) {
            failed = true;
            EXPECT_EQ(failure.message(), S("Unable to write to ") + path());
        }
    }

    EXPECT_TRUE(failed);
    EXPECT_EQ(ReadBytes(path()), before);
    // Hidden files are listed too, so a half-written temporary file left beside the profile would
    // show even under a name with a leading dot.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{S("default.ini")});
}

// Foreign or damaged profiles load with defaults (or fail cleanly), never crash.
TEST_F(ProfileTest, GarbageLoadsWithinTheInvariants) {
    // The seed is fixed, so the noise is the same on each run and a failure can be repeated.
    QRandomGenerator random(2024);
    std::vector<QByteArray> garbage;
    QByteArray noise(64 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random.bounded(256));
    garbage.push_back(noise);
    // One value of 10 MiB without a line end, which has to come out cut to 2047 characters.
    garbage.push_back("[Parameters]\r\nStartText=" + QByteArray(10 * 1024 * 1024, 'z'));
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) binary.append(static_cast<char>(i % 256));
    garbage.push_back("[Parameters]\r\nCountRows=\0\x1a" + binary);
    // The mark promises UTF-8, but 0xFF, 0xFE and 0xC0 cannot occur in it.
    garbage.push_back("\xEF\xBB\xBF[Parameters]\r\nBox1=\xff\xfe\xc0\x80\r\nCountRows=3\r\n");
    // One long line of opening brackets, with no closing one and no line end.
    garbage.push_back(QByteArray(100000, '['));

    for (const QByteArray& bytes : garbage) {
        ASSERT_TRUE(WriteBytes(path(), bytes));
        GallerySettings settings = Poisoned();
        try {
            LoadProfile(path(), settings);
        } catch (const Failure&) {
            // A load may refuse such input, but then it must not have touched a field. The checks
            // below hold in that case too, since the poisoned values are in range.
            EXPECT_TRUE(settings == Poisoned());
        }
        GallerySettings normalized = settings;
        Normalize(normalized);
        // Normalize would change a value that is out of range, so no difference means that the
        // load had already brought them all in.
        EXPECT_TRUE(settings == normalized);
        EXPECT_LE(settings.StartText.size(), 2047);
        // Whatever was loaded must also be writable over the garbage and read back the same, so
        // one damaged file does not spoil the next start.
        EXPECT_NO_THROW(SaveProfile(path(), settings, QPoint()));
        GallerySettings again;
        LoadProfile(path(), again);
        EXPECT_TRUE(again == settings);
    }
}

TEST(Normalize, BringsEveryIntegerIntoItsRange) {
    GallerySettings s;
    s.CountRows = 0;
    s.Border = 99;
    s.DisplayWidth = -5;
    s.DisplayHeight = 5000;
    s.JpegQuality = 150;
    // One past the last mode, and it becomes -1 instead of being clamped to 4. The width of 24 is
    // likewise just one short of its lower bound.
    s.SortMode = 5;
    s.CellWidth = 24;
    Normalize(s);
    EXPECT_EQ(s.CountRows, 1);
    EXPECT_EQ(s.Border, 15);
    EXPECT_EQ(s.DisplayWidth, 25);
    EXPECT_EQ(s.DisplayHeight, 1024);
    EXPECT_EQ(s.JpegQuality, 100);
    EXPECT_EQ(s.SortMode, -1);
    EXPECT_EQ(s.CellWidth, 25);

    // Values already in range must come through untouched, or a load would alter what a save had
    // written.
    GallerySettings inRange = Poisoned();
    GallerySettings copy = inRange;
    Normalize(copy);
    EXPECT_TRUE(copy == inRange);
}

TEST(WorkingProfile, LivesInTheUsersConfigurationFolder) {
    QTemporaryDir config;
    // The variable and the application name are shared by the whole process, so both are
    // remembered here and restored at the end.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString oldName = QCoreApplication::applicationName();

    // The path must be the same with an empty application name and with the name set below. Qt's
    // own per-application folders would change with it.
    QCoreApplication::setApplicationName(QString());
    const QString expected = config.path() + S("/Brovanta/default.ini");
    EXPECT_EQ(WorkingProfilePath(), expected);
    // Asking for the path has already made the folder, so a first save or load finds a place to
    // write.
    EXPECT_TRUE(QFileInfo(config.path() + S("/Brovanta")).isDir());

    QCoreApplication::setApplicationName(S("Brovanta"));
    EXPECT_EQ(WorkingProfilePath(), expected);
    GallerySettings settings;
    LoadProfile(WorkingProfilePath(), settings);
    EXPECT_EQ(ReadBytes(expected), kIdentification);

    QCoreApplication::setApplicationName(oldName);
    // A null result means that the variable was not set, as opposed to set but empty, and decides
    // whether it is removed or restored.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

// Without a home folder (nor XDG_CONFIG_HOME) there is no working profile: nothing is made
// for it at the root of the disk, and loading or saving it changes nothing.
TEST(WorkingProfile, IsNoneWithoutAHome) {
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Recorded before anything is changed, so that a variable that was not set is not left behind
    // as an empty one.
    const bool hadHome = qEnvironmentVariableIsSet("HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    QTemporaryDir cwd;
    const QString before = QDir::currentPath();
    // Works from an empty folder, so that anything wrongly made under a relative path lands where
    // the last check looks.
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    // Without HOME, Qt gives the root folder as the home path, so the profile code has to notice
    // the missing variable itself.
    qunsetenv("HOME");
    // Relative, so not used: it would have put the profile in the current directory.
    qputenv("XDG_CONFIG_HOME", "config");

    EXPECT_EQ(WorkingProfileLocation(), QString());
    EXPECT_EQ(WorkingProfilePath(), QString());
    GallerySettings settings;
    settings.CountRows = 7;
    LoadProfile(WorkingProfilePath(), settings);
    // A load from a missing file would have reset the count to 4; without a profile path the 7
    // must stay.
    EXPECT_EQ(settings.CountRows, 7);
    SaveProfile(WorkingProfilePath(), settings, {});
    EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());

    // Leaves the temporary folder before it is deleted at the end of the test, so the process is
    // not left in a directory that no longer exists.
    QDir::setCurrent(before);
    if (hadHome) qputenv("HOME", oldHome);
    if (hadConfig)
        qputenv("XDG_CONFIG_HOME", oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
