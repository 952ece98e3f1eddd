#pragma once
// Shared pieces of the host benchmarks: a scratch folder, medians and the report line.

#include <filesystem>
#include <functional>
#include <string>

namespace tolve::bench {

// A fresh folder under the system's temporary folder, removed on destruction.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Median wall time in milliseconds of runs calls of work (after one warm-up call).
double medianMillis(int runs, const std::function<void()>& work);

// Runs a shell command line, aborting the benchmark when it fails.
void runShell(const std::string& commandLine);

void report(const std::string& scenario, double scenarioMs, const std::string& reference, double referenceMs);

}  // namespace tolve::bench
