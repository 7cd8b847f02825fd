/*
 * Works out how many processors the process can really use, from two limits the kernel sets: the
 * CPU affinity and the cgroup v2 quota. UsableCores takes the affinity count, then finds the
 * process's cgroup and lowers the count to the tightest quota on the way up to the root. The
 * helpers return 0 or an empty value for "not known" or "no limit", so a file that cannot be read
 * simply drops out of the reckoning.
 */
#include "usablecores.h"

#include <QFile>
#include <QList>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <thread>

namespace brovanta {

namespace {

QByteArray ReadSmallFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(64 * 1024);
}

}  // namespace

int AffinityCores() {
    // A set sized for 1024 processors is refused on a machine with more: grow it until
    // the kernel's fits.
    for (int cpus = 1024; cpus <= (1 << 22); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) return 0;
        const size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const int got = sched_getaffinity(0, size, set);
        const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        // errno is looked at before CPU_FREE, which might change it. Only EINVAL asks for a larger
        // set; other errors end with 0.
        const bool tooSmall = got != 0 && errno == EINVAL;
        CPU_FREE(set);
        if (!tooSmall) return count;
    }
    return 0;
}

int CoresOfCpuMax(QByteArrayView cpuMax) {
    const QList<QByteArray> fields = cpuMax.toByteArray().trimmed().split(' ');
    if (fields.size() != 2) return 0;
    bool quotaOk = false;
    bool periodOk = false;
    const qint64 quota = fields[0].toLongLong(&quotaOk);
    const qint64 period = fields[1].toLongLong(&periodOk);
    // "max" is no limit; so is anything that is not two positive numbers.
    if (!quotaOk || !periodOk || quota <= 0 || period <= 0) return 0;
    // Rounds up without adding to the quota first, which could overflow: 150000 / 100000 is 1 with
    // a remainder, so 2.
    const qint64 cores = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<int>(std::min<qint64>(cores, INT_MAX));
}

QByteArray CgroupV2Path(QByteArrayView procSelfCgroup) {
    // Each line is "id:controllers:path"; the unified hierarchy's is "0::path".
    for (const QByteArray& line : procSelfCgroup.toByteArray().split('\n')) {
        if (line.startsWith("0::")) {
            const QByteArray path = line.sliced(3).trimmed();
            if (path.startsWith('/')) return path;
        }
    }
    return {};
}

int CgroupQuotaCores(const QString& root, const QByteArray& path) {
    // A ".." step could lead out of the tree below root. The empty path is what CgroupV2Path gives
    // when there is no v2 entry.
    if (path.isEmpty() || path.contains("/../") || path.endsWith("/..")) return 0;
    int smallest = 0;
    QByteArray at = path;
    for (;;) {
        while (at.size() > 1 && at.endsWith('/')) at.chop(1);
        const QString folder = at == "/" ? root : root + QString::fromUtf8(at);
        const int cores = CoresOfCpuMax(ReadSmallFile(folder + QStringLiteral("/cpu.max")));
        if (cores > 0 && (smallest == 0 || cores < smallest)) smallest = cores;
        if (at == "/") break;
        const qsizetype slash = at.lastIndexOf('/');
        // "/user.slice/a.scope" becomes "/user.slice", then "/", where the loop ends. This needs a
        // path starting with '/', as CgroupV2Path returns it.
        at.truncate(slash == 0 ? 1 : slash);
    }
    return smallest;
}

int UsableCores() {
    int cores = AffinityCores();
    // hardware_concurrency may also return 0, hence the lower bound of 1 at the end.
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    const QByteArray path = CgroupV2Path(ReadSmallFile(QStringLiteral("/proc/self/cgroup")));
    const int quota = CgroupQuotaCores(QStringLiteral("/sys/fs/cgroup"), path);
    if (quota > 0 && (cores <= 0 || quota < cores)) cores = quota;
    return std::max(cores, 1);
}

}  // namespace brovanta
