/*
 * Picks Russian or English from a list of preferred languages and switches the application's texts
 * by installing or removing a translator. That translator is a child of the application under a
 * fixed object name, by which a later call finds it.
 */
#include "language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace brovanta {

namespace {

// "C", "POSIX", "C.UTF-8", "C-UTF-8": the absence of a choice, not a language.
bool NamesNoLanguage(const QString& name) {
    // "C.UTF-8" is cut to "C", but "C-UTF-8" has no dot to cut at, hence the prefix test below.
    const QString base = name.section(u'.', 0, 0).section(u'@', 0, 0);
    return base.compare(u"C", Qt::CaseInsensitive) == 0 ||
           base.compare(u"POSIX", Qt::CaseInsensitive) == 0 ||
           name.startsWith(u"C-", Qt::CaseInsensitive);
}

bool IsRussian(const QString& name) {
    const QString language = name.section(u'-', 0, 0).section(u'_', 0, 0);
    return language.compare(u"ru", Qt::CaseInsensitive) == 0;
}

const QString kCatalogueName = QStringLiteral("brovanta_program_language");

}  // namespace

Language ChooseLanguage(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        // The first name that says something decides: "C", "de-DE", "ru-RU" gives English.
        if (name.isEmpty() || NamesNoLanguage(name)) continue;
        return IsRussian(name) ? Language::Russian : Language::English;
    }
    return Language::Russian;
}

Language SystemLanguage() {
    return ChooseLanguage(QLocale::system().uiLanguages());
}

QString InstallProgramLanguage(QCoreApplication& app, Language language) {
    // Done before the language is looked at, so neither Russian nor a failed load leaves an
    // earlier catalogue installed.
    for (QTranslator* old :
         app.findChildren<QTranslator*>(kCatalogueName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    if (language == Language::Russian) return {};
    auto* catalogue = new QTranslator(&app);
    catalogue->setObjectName(kCatalogueName);
    const QString path = QStringLiteral(":/i18n/brovanta_en.qm");
    if (!catalogue->load(path)) {
        delete catalogue;
        return QStringLiteral("The English catalogue %1 is not built into the program").arg(path);
    }
    QCoreApplication::installTranslator(catalogue);
    return {};
}

}  // namespace brovanta
