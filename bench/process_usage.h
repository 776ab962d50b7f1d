// A process as the kernel sees it, for the benchmarks: its CPU time, its wakeups and preemptions
// over all its threads, its peak memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace procusage {

// A "Name: value" field of a /proc status file; 0 when it is not there.
inline std::uint64_t StatusField(const std::string &path, const char *name) {
    std::ifstream in(path);
    std::string line;
    std::size_t n = std::strlen(name);
    while (std::getline(in, line))
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return std::strtoull(line.c_str() + n + 1, nullptr, 10);
    return 0;
}

// Of all threads. A voluntary switch ends each sleep of the process: its wakeups. An
// involuntary one is a preemption, mostly by the terminal it has just written to.
struct Usage {
    double CpuSeconds = 0;
    std::uint64_t Voluntary = 0, Involuntary = 0;
    int Threads = 0;
};

inline Usage UsageOf(pid_t pid) {
    Usage u;
    clockid_t clock{};
    timespec ts{};
    if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &ts) == 0)
        u.CpuSeconds = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    std::error_code ec;
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::string status = task.path() / "status";
        u.Voluntary += StatusField(status, "voluntary_ctxt_switches");
        u.Involuntary += StatusField(status, "nonvoluntary_ctxt_switches");
        ++u.Threads;
    }
    return u;
}

// The peak resident set, in KiB.
inline std::uint64_t PeakRssKib(pid_t pid) {
    return StatusField("/proc/" + std::to_string(pid) + "/status", "VmHWM");
}

} // namespace procusage
