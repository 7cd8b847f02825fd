#include "qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace brovanta {

QString InstallQtTranslation(QCoreApplication& app, const QLocale& language) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    if (!translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return QStringLiteral("Qt's translation qtbase_%1.qm is not in %2")
            .arg(language.name().section(u'_', 0, 0), folder);
    }
    app.installTranslator(translator);
    return {};
}

}  // namespace brovanta
