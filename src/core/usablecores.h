#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace brovanta {

// The processors this process may run on, at least 1: those of its CPU affinity (as
// taskset or a container's cpuset leaves them), fewer where a cgroup v2 CPU quota gives
// less time than that (a quota of 1.5 processors counts as 2). The machine's processor
// count would start more workers than there are cores to run them.
int UsableCores();

// The pieces, each of given texts or folders so that they are tried without the machine's.

// The processors of the calling thread's affinity, or 0 where the system does not say.
int AffinityCores();
// A cgroup v2 cpu.max ("200000 100000": quota and period) as processors, rounded up; 0 for
// no limit ("max 100000") or a text that is not one.
int CoresOfCpuMax(QByteArrayView cpuMax);
// The process's cgroup v2 path ("/user.slice/a.scope") from the text of /proc/self/cgroup,
// or empty where it has none (cgroup v1 only).
QByteArray CgroupV2Path(QByteArrayView procSelfCgroup);
// The smallest quota, as processors, of the cgroup `path` and those above it, in the cgroup
// v2 tree mounted at `root`; 0 where none of them sets one. A parent's quota bounds every
// cgroup below it.
int CgroupQuotaCores(const QString& root, const QByteArray& path);

}  // namespace brovanta
