#pragma once

#include <QString>

#include "language.h"

class QCoreApplication;

namespace brovanta {

// Qt's own texts (message-box buttons, file dialogs) in the program's language: Qt's
// translation "qtbase_ru.qm" from Qt's translations folder for Russian, Qt's own
// English otherwise. Replaces what an earlier call installed. Returns empty on success,
// otherwise why the texts stay in English.
QString InstallQtTranslation(QCoreApplication& app, Language language);

}  // namespace brovanta
