#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace tolve::bench {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolve-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

double medianMillis(int runs, const std::function<void()>& work) {
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void runShell(const std::string& commandLine) {
    if (std::system(commandLine.c_str()) != 0) throw std::runtime_error("failed: " + commandLine);
}

void report(const std::string& scenario, double scenarioMs, const std::string& reference, double referenceMs) {
    std::printf("%-40s %9.1f ms\n%-40s %9.1f ms\nratio %.2f\n", scenario.c_str(), scenarioMs, reference.c_str(),
                referenceMs, scenarioMs / referenceMs);
}

}  // namespace tolve::bench
