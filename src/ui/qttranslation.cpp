/*
 * Swaps the Qt catalogue installed on the application: the earlier translator, found by its object
 * name among the application's direct children, goes first, and only Russian loads a new one.
 */
#include "qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace brovanta {

namespace {
const QString kQtCatalogueName = QStringLiteral("brovanta_qt_language");
}  // namespace

QString InstallQtTranslation(QCoreApplication& app, Language language) {
    for (QTranslator* old :
         app.findChildren<QTranslator*>(kQtCatalogueName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    // Another language needs no catalogue: the loop above has already taken the Russian one away.
    if (language != Language::Russian) return {};
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    translator->setObjectName(kQtCatalogueName);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        // The application is its parent, so without this it would stay unused until exit.
        delete translator;
        return QStringLiteral("Qt's translation qtbase_ru.qm is not in %1").arg(folder);
    }
    QCoreApplication::installTranslator(translator);
    return {};
}

}  // namespace brovanta
