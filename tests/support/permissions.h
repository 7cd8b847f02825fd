#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <unistd.h>

namespace brovanta {

// Permission bits do not bind root, and CI runs as root. A test whose checks need them
// calls this first: as root it runs itself again (this one test) in a copy of the test
// program started without the capabilities that pass over permission bits, reports the
// copy's result and returns false; in the process that is to run the checks it returns
// true. That process must then fail, not skip, where the bits still don't hold.
inline bool RunsWherePermissionsHold() {
    static const char* const kChildMark = "BROVANTA_WITHOUT_FILE_CAPABILITIES";
    if (geteuid() != 0 || qEnvironmentVariableIsSet(kChildMark)) return true;

    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    const QString caps = QStringLiteral("-dac_override,-dac_read_search");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--inh-caps=") + caps, QStringLiteral("--bounding-set=") + caps,
                 QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), filter});
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "without the file-permission capabilities: " << child.errorString().toStdString() << "\n"
        << output.toStdString();
    // The copy ran this very test, to its end.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
    return false;
}

}  // namespace brovanta
