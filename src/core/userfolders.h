#pragma once

#include <QString>

namespace brovanta {

// The user's folders of settings and of the cache, as the XDG base directories name them.
enum class UserFolder { Config, Cache };

// $XDG_CONFIG_HOME (or $XDG_CACHE_HOME), else ~/.config (~/.cache). A variable that is not
// an absolute path is not used, as the XDG base directories say; with no such variable and
// no absolute HOME there is no folder, and the result is empty (not "/.config").
QString UserFolderPath(UserFolder folder);

// The program's own folder in it: the application's name (by default the product's) below
// it. Empty when there is no user folder.
QString ProgramFolderPath(UserFolder folder);

// The name of the variable that names the folder: XDG_CONFIG_HOME or XDG_CACHE_HOME.
QString UserFolderVariable(UserFolder folder);

// HOME, held, when it is an absolute path; empty otherwise.
QString UserHome();

}  // namespace brovanta
