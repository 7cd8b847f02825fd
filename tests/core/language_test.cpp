/*
 * Checks two steps: picking one of two languages from an ordered list of wanted ones, and making
 * the choice show in translated text. The first step runs as a table of lists, each passed to
 * ChooseLanguage with no application object. The second needs a live QCoreApplication, and its
 * installs build on each other, so their order is part of the test.
 */
#include "language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <ostream>

using namespace brovanta;

namespace {

struct LanguageCase {
    // Also the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* title;
    QStringList uiLanguages;  // as QLocale::uiLanguages() gives them, most wanted first
    Language expected;
};

// GoogleTest finds this by argument-dependent lookup, so a failure prints the title rather than
// the struct's raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.title;
}

class ChosenLanguage : public testing::TestWithParam<LanguageCase> {};

}  // namespace

TEST_P(ChosenLanguage, IsRussianUnlessAnotherLanguageComesFirst) {
    EXPECT_EQ(ChooseLanguage(GetParam().uiLanguages), GetParam().expected);
}

// The first entry that names a real language decides: "de", "ru" gives English although Russian
// follows. The C and POSIX locales name none and are passed over, so "C", "en" gives English, and
// a list with nothing else falls back to Russian.
INSTANTIATE_TEST_SUITE_P(
    Table, ChosenLanguage,
    testing::Values(
        LanguageCase{"Nothing", {}, Language::Russian},
        LanguageCase{"CLocale", {QStringLiteral("C")}, Language::Russian},
        LanguageCase{"Posix", {QStringLiteral("POSIX")}, Language::Russian},
        LanguageCase{"CUtf8", {QStringLiteral("C.UTF-8")}, Language::Russian},
        LanguageCase{"Russian", {QStringLiteral("ru-RU"), QStringLiteral("ru")}, Language::Russian},
        LanguageCase{"RussianOfUkraine", {QStringLiteral("ru_UA")}, Language::Russian},
        LanguageCase{"English", {QStringLiteral("en-US"), QStringLiteral("en")}, Language::English},
        LanguageCase{"German", {QStringLiteral("de-DE")}, Language::English},
        LanguageCase{"Ukrainian", {QStringLiteral("uk-UA")}, Language::English},
        LanguageCase{"RussianBeforeEnglish",
                     {QStringLiteral("ru"), QStringLiteral("en")},
                     Language::Russian},
        LanguageCase{
            "GermanBeforeRussian", {QStringLiteral("de"), QStringLiteral("ru")}, Language::English},
        LanguageCase{
            "CBeforeRussian", {QStringLiteral("C"), QStringLiteral("ru")}, Language::Russian},
        LanguageCase{
            "CBeforeEnglish", {QStringLiteral("C"), QStringLiteral("en")}, Language::English},
        // A name merely beginning with "ru" or "C" is another language.
        LanguageCase{"Rundi", {QStringLiteral("rn"), QStringLiteral("run")}, Language::English},
        LanguageCase{"Catalan", {QStringLiteral("ca-ES")}, Language::English}),
    [](const auto& info) { return info.param.title; });

// Russian is the source: no catalogue at all. English texts come from the built-in one,
// and a second choice replaces the first.
TEST(ProgramLanguage, EnglishComesFromTheBuiltInCatalogueAndRussianIsTheSource) {
    // QCoreApplication keeps references to argc and argv, so they are declared first and outlive
    // it.
    int argc = 1;
    char name[] = "language_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const char* done = "Файлы успешно обработаны!";
    // Looks the text up afresh on each call, so it reflects the translators installed at that
    // moment; with no match, translate returns the source text itself.
    const auto shown = [done] {
        return QCoreApplication::translate("brovanta::RunMessages", done);
    };
    EXPECT_EQ(InstallProgramLanguage(app, Language::English), QString());
    EXPECT_EQ(shown(), QStringLiteral("Files processed successfully!"));
    EXPECT_EQ(InstallProgramLanguage(app, Language::English), QString());
    EXPECT_EQ(shown(), QStringLiteral("Files processed successfully!"));
    // An English catalogue still installed here would keep giving the English text.
    EXPECT_EQ(InstallProgramLanguage(app, Language::Russian), QString());
    EXPECT_EQ(shown(), QString::fromUtf8(done));
}
