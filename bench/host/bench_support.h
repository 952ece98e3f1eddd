#pragma once
// Shared pieces of the host benchmarks: a scratch folder, medians and the report line.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include <QJsonObject>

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

// Real Markdown of about `bytes` bytes: the README and documentation files under the page's
// node_modules, concatenated (and repeated when needed) as the editor benchmarks do.
std::string markdownCorpus(std::size_t bytes);

// Arguments the way the page's transport sends them: an object whose strings are in wire form.
QJsonObject wireArgs(std::initializer_list<std::pair<const char*, std::string>> members);

// Median wall time in milliseconds of runs calls of work (after one warm-up call).
double medianMillis(int runs, const std::function<void()>& work);

// Runs a shell command line, aborting the benchmark when it fails.
void runShell(const std::string& commandLine);

void report(const std::string& scenario, double scenarioMs, const std::string& reference, double referenceMs);

}  // namespace tolve::bench
