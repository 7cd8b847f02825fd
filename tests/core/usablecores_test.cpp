// How many processors the process may use: its affinity, and a cgroup v2 quota where one is
// set, read from the texts and folders the kernel gives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>

#include "usablecores.h"

using namespace brovanta;

namespace {

// Feeds fixed texts to the two parsers, CoresOfCpuMax and CgroupV2Path, then lets CgroupQuotaCores
// walk a small folder tree built for the test, and last changes the real affinity to check
// AffinityCores and UsableCores. Throughout the quota tests 0 stands for no limit, so unreadable
// input and a missing file give the same answer as "max". Only the affinity test touches state
// outside its own objects, and it puts the old mask back before it judges the results.
struct CpuMaxCase {
    const char* title;
    const char* text;
    int cores;  // 0: no limit
};

class CpuMax : public ::testing::TestWithParam<CpuMaxCase> {};

TEST_P(CpuMax, IsTheQuotaRoundedUp) {
    EXPECT_EQ(CoresOfCpuMax(GetParam().text), GetParam().cores);
}

// Rounding is upwards, not to the nearest: 100001 / 100000 gives 2. The huge quota is the largest
// 64-bit value, so adding to it before the division would overflow, and its result has to be held
// at INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Table, CpuMax,
    testing::Values(
        CpuMaxCase{"NoLimit", "max 100000\n", 0}, CpuMaxCase{"TwoWhole", "200000 100000\n", 2},
        CpuMaxCase{"OneAndAHalfIsTwo", "150000 100000\n", 2},
        CpuMaxCase{"HalfIsOne", "50000 100000\n", 1}, CpuMaxCase{"JustOverOne", "100001 100000", 2},
        CpuMaxCase{"OtherPeriod", "300000 50000\n", 6}, CpuMaxCase{"Empty", "", 0},
        CpuMaxCase{"Garbage", "lots of it\n", 0}, CpuMaxCase{"QuotaAlone", "200000\n", 0},
        CpuMaxCase{"ZeroPeriod", "200000 0\n", 0}, CpuMaxCase{"NegativeQuota", "-1 100000\n", 0},
        CpuMaxCase{"ThreeFields", "200000 100000 7\n", 0},
        CpuMaxCase{"HugeQuotaStaysAnInt", "9223372036854775807 1\n", INT_MAX}),
    [](const auto& info) { return std::string(info.param.title); });

struct CgroupCase {
    const char* title;
    const char* procSelfCgroup;
    const char* path;  // "" for none
};

class CgroupPath : public ::testing::TestWithParam<CgroupCase> {};

TEST_P(CgroupPath, IsTheUnifiedHierarchysLine) {
    EXPECT_EQ(CgroupV2Path(GetParam().procSelfCgroup), QByteArray(GetParam().path));
}

// The line is found by its "0::" start and not by its place: in the hybrid case it comes third,
// after two v1 lines.
INSTANTIATE_TEST_SUITE_P(
    Table, CgroupPath,
    testing::Values(CgroupCase{"V2Only", "0::/user.slice/user-0.slice/session-1.scope\n",
                               "/user.slice/user-0.slice/session-1.scope"},
                    CgroupCase{"ContainerRoot", "0::/\n", "/"},
                    CgroupCase{"HybridHasBoth",
                               "12:cpu,cpuacct:/docker/abc\n1:name=systemd:/x\n0::/app\n", "/app"},
                    CgroupCase{"V1Only", "12:cpu,cpuacct:/docker/abc\n11:memory:/docker/abc\n", ""},
                    CgroupCase{"Empty", "", ""}, CgroupCase{"NoSlash", "0::garbage\n", ""},
                    CgroupCase{"NoNewlineAtEnd", "0::/a/b", "/a/b"}),
    [](const auto& info) { return std::string(info.param.title); });

// A cgroup tree in a temporary folder: cpu.max written where a case sets one.
class CgroupTree : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    void Quota(const QString& cgroup, const QByteArray& cpuMax) {
        // The root cgroup becomes an empty string, which puts its file at root + "/cpu.max"
        // without a doubled slash.
        const QString folder = cgroup == QStringLiteral("/") ? QString() : cgroup;
        // The leading slash goes, because mkpath would take an absolute path as one from the root
        // of the disk. Parents are made too, but get no cpu.max.
        if (!folder.isEmpty()) ASSERT_TRUE(QDir(root.path()).mkpath(folder.mid(1)));
        // Leaving the function closes the file and flushes it, so a later Cores reads the whole
        // text.
        QFile f(root.path() + folder + QStringLiteral("/cpu.max"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(cpuMax), cpuMax.size());
    }
    int Cores(const char* path) const { return CgroupQuotaCores(root.path(), path); }
    QTemporaryDir root;
};

TEST_F(CgroupTree, NestedCgroupReadsItsOwnQuota) {
    // 2.5 processors, rounded up to 3.
    Quota(QStringLiteral("/kubepods/pod1/box"), "250000 100000\n");
    EXPECT_EQ(Cores("/kubepods/pod1/box"), 3);
    // Its parent has none of its own.
    EXPECT_EQ(Cores("/kubepods/pod1"), 0);
}

TEST_F(CgroupTree, ParentsSmallerQuotaBoundsTheChild) {
    Quota(QStringLiteral("/slice"), "100000 100000\n");
    // "max" here must not end the walk upwards: of 4, no limit and 1, the smallest, 1, is two
    // levels above the worker.
    Quota(QStringLiteral("/slice/app"), "max 100000\n");
    Quota(QStringLiteral("/slice/app/worker"), "400000 100000\n");
    EXPECT_EQ(Cores("/slice/app/worker"), 1);
    EXPECT_EQ(Cores("/slice/app/worker/"), 1);
}

TEST_F(CgroupTree, ContainersOwnRootHasItsQuotaAtTheTop) {
    Quota(QStringLiteral("/"), "200000 100000\n");
    EXPECT_EQ(Cores("/"), 2);
}

TEST_F(CgroupTree, NoFileOrNoPathIsNoLimit) {
    EXPECT_EQ(Cores("/not/made"), 0);
    EXPECT_EQ(Cores(""), 0);
    Quota(QStringLiteral("/a"), "garbage\n");
    EXPECT_EQ(Cores("/a"), 0);
}

// The calling thread's affinity, set here: the count follows it, not the machine.
TEST(Affinity, CountsTheProcessorsTheThreadMayRunOn) {
    cpu_set_t old;
    if (sched_getaffinity(0, sizeof old, &old) != 0)
        GTEST_SKIP() << "more processors than a fixed-size affinity set holds";
    const int allowed = AffinityCores();
    EXPECT_EQ(allowed, CPU_COUNT(&old));
    // Processor 0 may be outside the allowed set, and pinning to a forbidden one would fail, so
    // the first allowed one is looked up.
    int first = 0;
    while (!CPU_ISSET(first, &old)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Both counts are only stored while the thread is pinned and are compared once the old mask is
    // back.
    const int pinned = AffinityCores();
    const int usable = UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof old, &old), 0);
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(usable, 1);
    EXPECT_GE(UsableCores(), 1);
    // A quota may lower the count below the affinity but can't raise it.
    EXPECT_LE(UsableCores(), allowed);
}

}  // namespace
