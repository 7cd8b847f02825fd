#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>

#include "inifile.h"
#include "qstringprint.h"
#include "rownames.h"
#include "text1251.h"

using namespace brovanta;

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QString kSection = QStringLiteral("Parameters");

}  // namespace

struct IntegerCase {
    const char* text;
    std::optional<int> expected;
};

class ParseIniIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIniIntegerTest, WholeTextOrNothing) {
    EXPECT_EQ(ParseIniInteger(S(GetParam().text)), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIniIntegerTest,
    testing::Values(IntegerCase{"12", 12}, IntegerCase{"+7", 7}, IntegerCase{"-3", -3},
                    IntegerCase{"007", 7}, IntegerCase{"0x8", 8}, IntegerCase{"0X1f", 31},
                    IntegerCase{"$10", 16}, IntegerCase{"$fF", 255}, IntegerCase{"$FFFFFFFF", -1},
                    IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", -2147483647 - 1},
                    IntegerCase{"2147483648", std::nullopt},
                    IntegerCase{"99999999999999999999", std::nullopt},
                    IntegerCase{"$100000000", std::nullopt}, IntegerCase{"", std::nullopt},
                    IntegerCase{"-", std::nullopt}, IntegerCase{"+", std::nullopt},
                    IntegerCase{"$", std::nullopt}, IntegerCase{"0x", std::nullopt},
                    IntegerCase{"-0x5", std::nullopt}, IntegerCase{"1.5", std::nullopt},
                    IntegerCase{"1e3", std::nullopt}, IntegerCase{"12abc", std::nullopt},
                    IntegerCase{"abc", std::nullopt}, IntegerCase{"0xG", std::nullopt},
                    IntegerCase{"1 2", std::nullopt},
                    IntegerCase{"\xd9\xa1\xd9\xa2", std::nullopt}),  // Arabic-Indic digits
    [](const testing::TestParamInfo<IntegerCase>& info) { return rowName(info.param.text); });

TEST(IniFile, NamesMatchWithoutRegardToCaseAndTheFirstMatchWins) {
    IniFile ini(
        S("[other]\r\nCountRows=1\r\n[PARAMETERS]\r\n  countrows = 7 \r\n"
          "CountRows=9\r\n[Parameters]\r\nCountRows=3\r\n"));
    EXPECT_EQ(ini.readInteger(kSection, u"CountRows", 4), 7);
    EXPECT_EQ(ini.readInteger(u"parameters", u"COUNTROWS", 4), 7);
    EXPECT_EQ(ini.readInteger(u"Other", u"countRows", 4), 1);
    EXPECT_EQ(ini.readInteger(u"Missing", u"CountRows", 4), 4);
    EXPECT_EQ(ini.readInteger(kSection, u"Border", 4), 4);
}

TEST(IniFile, EntriesBeforeAnySectionBelongToNone) {
    IniFile ini(S("CountRows=2\r\n[Parameters]\r\n"));
    EXPECT_FALSE(ini.value(kSection, u"CountRows"));
}

TEST(IniFile, WritingReplacesTheFirstMatchInPlace) {
    IniFile ini(S("; note\r\n[parameters]\r\nBOX1 = 0\r\nkeep=me\r\nbox1=5\r\n"));
    ini.writeBool(kSection, QStringLiteral("Box1"), true);
    EXPECT_EQ(ini.text(), S("; note\r\n[parameters]\r\nBox1=1\r\nkeep=me\r\nbox1=5\r\n"));
}

TEST(IniFile, MissingKeyGoesAfterTheLastEntryOfItsSection) {
    IniFile ini(S("[A]\r\nx=1\r\nnot an entry\r\n\r\n\r\n[B]\r\ny=2\r\n"));
    ini.writeString(QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("3"));
    EXPECT_EQ(ini.text(), S("[A]\r\nx=1\r\nnot an entry\r\nz=3\r\n\r\n\r\n[B]\r\ny=2\r\n"));

    IniFile onlyHeader(S("[A]\r\n\r\n[B]\r\n"));
    onlyHeader.writeString(QStringLiteral("A"), QStringLiteral("k"), QString());
    EXPECT_EQ(onlyHeader.text(), S("[A]\r\nk=\r\n\r\n[B]\r\n"));
}

TEST(IniFile, MissingSectionGoesAtTheEndAfterOneBlankLine) {
    IniFile ini(S("[A]\nx=1"));
    ini.writeString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(ini.text(), S("[A]\r\nx=1\r\n\r\n[New]\r\nk=v\r\n"));

    IniFile empty;
    empty.writeString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(empty.text(), S("[New]\r\nk=v\r\n"));
}

TEST(IniFile, UnknownLinesSurviveExactly) {
    // A lone CR and a byte 26 inside a line stay; only the line ends become CR LF.
    const QString text = S("junk \r line\r\n\x1a binary\x01\r\n[S]\r\n=no key\r\n  spaced  \r\n");
    IniFile ini(text);
    EXPECT_EQ(ini.text(), text);
    IniFile lf(S("a\nb\n\nc"));
    EXPECT_EQ(lf.text(), S("a\r\nb\r\n\r\nc\r\n"));
}

TEST(IniFile, ValueIsTrimmedUnquotedAndCut) {
    IniFile ini(S("[S]\r\n"
                  "a= \t\"quoted value\"  \r\n"
                  "b='single'\r\n"
                  "c=\"mixed'\r\n"
                  "d=\"\r\n"
                  "e=\"\"\r\n"
                  "f=   \r\n"
                  "g=\r\n"
                  "h=x=y\r\n"
                  "i=\" inner blanks \"\r\n") +
                S("j=") + QString(3000, u'v') + S("\r\n"));
    EXPECT_EQ(ini.value(u"S", u"a"), S("quoted value"));
    EXPECT_EQ(ini.value(u"S", u"b"), S("single"));
    EXPECT_EQ(ini.value(u"S", u"c"), S("\"mixed'"));
    EXPECT_EQ(ini.value(u"S", u"d"), S("\""));
    EXPECT_EQ(ini.value(u"S", u"e"), QString());
    EXPECT_EQ(ini.value(u"S", u"f"), QString());
    EXPECT_EQ(ini.readString(u"S", u"g", S("default")), QString());
    EXPECT_EQ(ini.value(u"S", u"h"), S("x=y"));
    EXPECT_EQ(ini.value(u"S", u"i"), S(" inner blanks "));
    EXPECT_EQ(ini.value(u"S", u"j"), QString(IniFile::kMaxValueLength, u'v'));
    EXPECT_EQ(ini.readString(u"S", u"missing", S("default")), S("default"));
}

TEST(IniFile, BooleansAreIntegers) {
    IniFile ini(S("[S]\r\nzero=0\r\ntwo=2\r\nneg=-1\r\nhex=$0\r\nword=yes\r\nempty=\r\n"));
    EXPECT_FALSE(ini.readBool(u"S", u"zero", true));
    EXPECT_TRUE(ini.readBool(u"S", u"two", false));
    EXPECT_TRUE(ini.readBool(u"S", u"neg", false));
    EXPECT_FALSE(ini.readBool(u"S", u"hex", true));
    EXPECT_TRUE(ini.readBool(u"S", u"word", true));
    EXPECT_FALSE(ini.readBool(u"S", u"word", false));
    EXPECT_TRUE(ini.readBool(u"S", u"empty", true));
}

TEST(IniFile, AWrittenValueStaysOneLine) {
    IniFile ini;
    ini.writeString(QStringLiteral("S"), QStringLiteral("k"), S("a\r\n[Evil]\nx=1"));
    EXPECT_EQ(ini.lines().size(), 2);
    EXPECT_EQ(ini.value(u"S", u"k"), S("a  [Evil] x=1"));
    EXPECT_FALSE(ini.value(u"Evil", u"x"));
}

// A file with lines we don't write; one entry of ours is written (after the entries of
// [Parameters], or at the end in a new section) and the file saved. Every other line
// keeps its bytes, whatever encoding the file then has.
struct ForeignLinesCase {
    const char* name;
    QByteArray file;
    QString value;       // written as StartText
    QByteArray written;  // the bytes saved
};

class ForeignLinesTest : public testing::TestWithParam<ForeignLinesCase> {};

TEST_P(ForeignLinesTest, KeepTheirBytes) {
    IniFile ini = IniFile::FromBytes(GetParam().file);
    ini.writeString(kSection, QStringLiteral("StartText"), GetParam().value);
    const QByteArray saved = ini.toBytes();
    EXPECT_EQ(saved, GetParam().written) << saved.toHex(' ').toStdString();
    // What was written reads back; so does a foreign line of a file that kept its encoding.
    const IniFile again = IniFile::FromBytes(saved);
    EXPECT_EQ(again.value(kSection, u"StartText"), GetParam().value);
    if (HasUtf8Mark(saved) == HasUtf8Mark(GetParam().file)) {
        EXPECT_EQ(again.lines().first(), IniFile::FromBytes(GetParam().file).lines().first());
    }
}

const QByteArray kMark = "\xEF\xBB\xBF";
// A Windows-1251 file whose comment, foreign section and unknown key hold 0x98, which
// Windows-1251 leaves undefined.
const QByteArray kWith98 =
    "; \x98 note\r\n[Other]\r\nname=\x98\xcf\r\n[Parameters]\r\nCustom=\x98\r\n";
// Bytes that end a text file when it is read as lines, and other controls.
const QByteArray kControls("\x1a\x01\x00\x98\r\n[Other]\r\n", 15);
// A UTF-8 file with invalid sequences in a comment and a foreign entry.
const QByteArray kBadUtf8 = kMark + "; \xff\xc0 bad\r\n[Other]\r\nk=\xe2\x82\r\n[Parameters]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignLinesTest,
    testing::Values(ForeignLinesCase{"Undefined0x98", kWith98, S("x"), kWith98 + "StartText=x\r\n"},
                    // Our value needs UTF-8: the file gets the mark, the foreign lines keep their
                    // Windows-1251 bytes.
                    ForeignLinesCase{"Undefined0x98AndAValueForUtf8", kWith98, S("写"),
                                     kMark + kWith98 + "StartText=\xe5\x86\x99\r\n"},
                    ForeignLinesCase{"InvalidUtf8", kBadUtf8, S("x"), kBadUtf8 + "StartText=x\r\n"},
                    // Every value fits Windows-1251, and the file stays UTF-8, so that its own
                    // UTF-8 lines ("И" here) still read as they were written.
                    ForeignLinesCase{
                        "Utf8WhoseValuesFitWindows1251",
                        kMark + "[Other]\r\nk=\xd0\x98\r\n[Parameters]\r\n", S("Ф"),
                        kMark + "[Other]\r\nk=\xd0\x98\r\n[Parameters]\r\nStartText=\xd0\xa4\r\n"},
                    ForeignLinesCase{"LoneCarriageReturn", "[Other]\r\nk=a\rb\r\n", S("x"),
                                     "[Other]\r\nk=a\rb\r\n\r\n[Parameters]\r\nStartText=x\r\n"},
                    ForeignLinesCase{"Byte26AndControls", kControls, S("x"),
                                     kControls + "\r\n[Parameters]\r\nStartText=x\r\n"},
                    // The header of our section is found, not written: its odd bytes stay.
                    ForeignLinesCase{"OurHeaderAsFound", "[ PARAMETERS ]\t\x98\r\n", S("x"),
                                     "[ PARAMETERS ]\t\x98\r\nStartText=x\r\n"},
                    // Our own entry is replaced; the one after it is not ours and stays.
                    ForeignLinesCase{"OurEntryReplacedInPlace",
                                     "[Parameters]\r\nstarttext = \x98old\r\nEndnote=\x98\r\n",
                                     S("x"), "[Parameters]\r\nStartText=x\r\nEndnote=\x98\r\n"}),
    [](const testing::TestParamInfo<ForeignLinesCase>& info) { return info.param.name; });

// A blank is a space or a tab; a no-break space, a vertical tab or a Unicode space is
// text, around a value, a key or a section name alike.
struct BlanksCase {
    const char* name;
    QByteArray file;
    std::optional<QString> value;  // of [S] k
};

class BlanksTest : public testing::TestWithParam<BlanksCase> {};

TEST_P(BlanksTest, OnlySpacesAndTabsAreBlanks) {
    EXPECT_EQ(IniFile::FromBytes(GetParam().file).value(u"S", u"k"), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlanksTest,
    testing::Values(
        BlanksCase{"SpacesAndTabs", "\t[ S\t]  \r\n \tk \t= \tv \t\r\n", S("v")},
        BlanksCase{"NoBreakSpaceAroundTheValue", "[S]\r\nk=\xA0v\xA0\r\n", S("\u00a0v\u00a0")},
        BlanksCase{"NoBreakSpaceInsideTheBlanks", "[S]\r\nk= \xA0 \r\n", S("\u00a0")},
        BlanksCase{"VerticalTabAndFormFeed", "[S]\r\nk=\x0bv\x0c\r\n", S("\x0bv\x0c")},
        BlanksCase{"UnicodeSpacesInUtf8", "\xEF\xBB\xBF[S]\r\nk=\xe3\x80\x80v\xe2\x80\x83\r\n",
                   S("\u3000v\u2003")},
        BlanksCase{"NoBreakSpaceBeforeTheKey", "[S]\r\n\xA0k=v\r\n", std::nullopt},
        BlanksCase{"NoBreakSpaceInTheSectionName", "[\xA0S]\r\nk=v\r\n", std::nullopt},
        BlanksCase{"NoBreakSpaceBeforeTheHeader", "[S]\r\n\xA0[T]\r\nk=v\r\n", S("v")}),
    [](const testing::TestParamInfo<BlanksCase>& info) { return info.param.name; });

// A line holding only a no-break space is not blank: a new entry goes after it.
TEST(IniFile, ANoBreakSpaceLineIsNotBlank) {
    IniFile ini = IniFile::FromBytes("[A]\r\nx=1\r\n\xA0\r\n\t \r\n[B]\r\n");
    ini.writeString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\r\nx=1\r\n\xA0\r\nz=3\r\n\t \r\n[B]\r\n"));
}
