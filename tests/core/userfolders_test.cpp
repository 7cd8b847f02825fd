// Where the user's settings and cache folders are, from HOME and the XDG variables, and
// that without a home there is none (rather than one at the root of the disk).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "userfolders.h"

using namespace brovanta;

namespace {

struct FolderCase {
    const char* name;
    const char* home;  // null: unset
    const char* config;
    const char* cache;
    const char* configFolder;  // "" for none
    const char* cacheFolder;
};

// Sets HOME and the two XDG variables for one case and puts them back after it.
class UserFolders : public ::testing::TestWithParam<FolderCase> {
protected:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
    void SetUp() override {
        // As the program names itself (another test may have named it otherwise).
        oldName_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Brovanta"));
        for (const char* name : kNames) saved_.push_back(qgetenv(name));
        for (const char* name : kNames) was_.push_back(qEnvironmentVariableIsSet(name));
        const FolderCase& c = GetParam();
        const char* values[] = {c.home, c.config, c.cache};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                qputenv(kNames[i], values[i]);
            else
                qunsetenv(kNames[i]);
        }
    }
    void TearDown() override {
        QCoreApplication::setApplicationName(oldName_);
        for (int i = 0; i < 3; ++i) {
            if (was_[i])
                qputenv(kNames[i], saved_[i]);
            else
                qunsetenv(kNames[i]);
        }
    }

private:
    QString oldName_;
    std::vector<QByteArray> saved_;
    std::vector<bool> was_;
};

TEST_P(UserFolders, AreWhereTheVariablesSayOrNone) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(UserFolderPath(UserFolder::Config), QString::fromUtf8(c.configFolder));
    EXPECT_EQ(UserFolderPath(UserFolder::Cache), QString::fromUtf8(c.cacheFolder));
    const QString configFolder = QString::fromUtf8(c.configFolder);
    EXPECT_EQ(
        ProgramFolderPath(UserFolder::Config),
        configFolder.isEmpty() ? QString() : configFolder + u'/' + QStringLiteral("Brovanta"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserFolders,
    ::testing::Values(
        FolderCase{"InTheHome", "/home/ann", nullptr, nullptr, "/home/ann/.config",
                   "/home/ann/.cache"},
        FolderCase{"NamedByXdg", "/home/ann", "/srv/conf/", "/var/cache/ann", "/srv/conf",
                   "/var/cache/ann"},
        FolderCase{"XdgWithoutAHome", nullptr, "/srv/conf", "/var/cache/ann", "/srv/conf",
                   "/var/cache/ann"},
        // Relative paths in the variables are not used, as the XDG base directories say.
        FolderCase{"RelativeXdgIsNotUsed", "/home/ann", "conf", "./cache", "/home/ann/.config",
                   "/home/ann/.cache"},
        FolderCase{"EmptyXdgIsUnset", "/home/ann", "", "", "/home/ann/.config", "/home/ann/.cache"},
        FolderCase{"HomeIsTheRoot", "/", nullptr, nullptr, "/.config", "/.cache"},
        // No home: no folder, not "//.config".
        FolderCase{"NoHome", nullptr, nullptr, nullptr, "", ""},
        FolderCase{"EmptyHome", "", nullptr, nullptr, "", ""},
        FolderCase{"RelativeHome", "home/ann", "rel", nullptr, "", ""},
        FolderCase{"OnlyTheCacheNamed", nullptr, nullptr, "/var/cache/ann", "", "/var/cache/ann"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

}  // namespace
