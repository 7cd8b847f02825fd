/*
 * Finds the user's settings and cache folders from the environment, which is read afresh on each
 * call. Every variable passes through one check for an absolute path, and an empty string means
 * "no folder" and is handed up through ProgramFolderPath, so callers must test for it.
 */
#include "userfolders.h"

#include <QCoreApplication>
#include <QDir>

#include "filenames.h"
#include "productinfo.h"

namespace brovanta {
namespace {

// A variable's value held as its bytes, when it is an absolute path.
QString AbsoluteVariable(const char* name) {
    const QByteArray value = qgetenv(name);
    if (!value.startsWith('/')) return {};
    return NameFromDisk(value);
}

}  // namespace

QString UserFolderVariable(UserFolder folder) {
    return folder == UserFolder::Config ? QStringLiteral("XDG_CONFIG_HOME")
                                        : QStringLiteral("XDG_CACHE_HOME");
}

QString UserHome() {
    return AbsoluteVariable("HOME");
}

QString UserFolderPath(UserFolder folder) {
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // for the call.
    const QString named = AbsoluteVariable(UserFolderVariable(folder).toLatin1().constData());
    if (!named.isEmpty()) return QDir::cleanPath(named);
    const QString home = UserHome();
    if (home.isEmpty()) return {};
    return QDir::cleanPath(home + (folder == UserFolder::Config ? QStringLiteral("/.config")
                                                                : QStringLiteral("/.cache")));
}

QString ProgramFolderPath(UserFolder folder) {
    const QString base = UserFolderPath(folder);
    if (base.isEmpty()) return {};
    // As Qt's own places have it: the organisation's folder, then the application's.
    QString own = QCoreApplication::applicationName();
    // Without a name the program would share the bare user folder with other programs.
    if (own.isEmpty()) own = kProductName.toString();
    if (const QString organisation = QCoreApplication::organizationName(); !organisation.isEmpty())
        own = organisation + u'/' + own;
    return base + u'/' + own;
}

}  // namespace brovanta
