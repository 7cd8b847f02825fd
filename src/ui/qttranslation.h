#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace brovanta {

// Qt's own texts (message-box buttons, file dialogs) in `language`: loads Qt's
// translation "qtbase_<lang>.qm" from Qt's translations folder into the application.
// Returns empty on success, otherwise why the texts stay in English.
QString InstallQtTranslation(QCoreApplication& app, const QLocale& language);

}  // namespace brovanta
