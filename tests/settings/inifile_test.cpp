#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>

#include "inifile.h"
#include "qstringprint.h"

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
                    IntegerCase{"\xd9\xa1\xd9\xa2", std::nullopt}));  // Arabic-Indic digits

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
