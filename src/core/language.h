#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace brovanta {

// The program speaks Russian, its own language, or English from its built-in catalogue.
enum class Language { Russian, English };

// The language for the user's preferred languages, most wanted first (as
// QLocale::uiLanguages() gives them): C and POSIX say nothing and are passed over;
// Russian when nothing else is left or the first is Russian, English otherwise.
Language ChooseLanguage(const QStringList& uiLanguages);
// The same for the system's setting (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
Language SystemLanguage();

// Puts the program's own texts into `language`: Russian is the language they are
// written in, English is loaded from the catalogue built into the program. Replaces
// what an earlier call installed. Returns empty, or why the texts stay Russian.
QString InstallProgramLanguage(QCoreApplication& app, Language language);

}  // namespace brovanta
