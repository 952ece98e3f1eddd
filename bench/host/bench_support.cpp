/*
 * Implements the shared benchmark helpers: a scratch folder that deletes itself, a Markdown corpus
 * built from real files, wire-form argument objects, median timing, shell commands and the printed
 * comparison. A benchmark creates a ScratchFolder first, builds its inputs inside it, times each
 * scenario and its reference with medianMillis, then prints them with report.
 */
#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "wire_text.h"

namespace tolve::bench {

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer itself becomes the folder's
    // name.
    std::string pattern = (std::filesystem::temp_directory_path() / "tolve-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // Errors are swallowed because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string markdownCorpus(std::size_t bytes) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             TOLVE_SOURCE_DIR "/page/node_modules", std::filesystem::directory_options::follow_directory_symlink |
                                                         std::filesystem::directory_options::skip_permission_denied)) {
        const std::string extension = entry.path().extension().string();
        // Files of 1 KB or less are skipped.
        if (entry.is_regular_file() && (extension == ".md" || extension == ".markdown") && entry.file_size() > 1024) {
            files.push_back(entry.path());
        }
    }
    // Sorting fixes the order, so every run builds the same corpus from the same tree.
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    std::set<std::string> seen;
    for (const auto& file : files) {
        std::ostringstream text;
        text << std::ifstream(file, std::ios::binary).rdbuf();
        // Files with identical contents are taken once.
        if (seen.insert(text.str()).second) texts.push_back(text.str());
    }
    if (texts.empty()) throw std::runtime_error("no Markdown under page/node_modules");
    std::string corpus;
    // The texts are taken in turn, each followed by a blank line, until the size is reached. The
    // cut then trims to exactly `bytes`, so the corpus may end mid-text.
    for (std::size_t i = 0; corpus.size() < bytes; i = (i + 1) % texts.size()) corpus += texts[i] + "\n\n";
    corpus.resize(bytes);
    return corpus;
}

QJsonObject wireArgs(std::initializer_list<std::pair<const char*, std::string>> members) {
    QJsonObject args;
    for (const auto& [key, value] : members) {
        std::string wire;
        appendWireText(wire, value);
        args.insert(key, toQString(wire));
    }
    return args;
}

double medianMillis(int runs, const std::function<void()>& work) {
    // The untimed first call warms caches and the file system.
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // For 9 runs the sorted index 9 / 2 = 4 is the exact middle.
    return times[times.size() / 2];
}

void runShell(const std::string& commandLine) {
    // A nonzero status, from the command or from the shell itself, aborts.
    if (std::system(commandLine.c_str()) != 0) throw std::runtime_error("failed: " + commandLine);
}

void report(const std::string& scenario, double scenarioMs, const std::string& reference, double referenceMs) {
    // A ratio above 1 means the scenario is slower than its reference.
    std::printf("%-40s %9.1f ms\n%-40s %9.1f ms\nratio %.2f\n", scenario.c_str(), scenarioMs, reference.c_str(),
                referenceMs, scenarioMs / referenceMs);
}

}  // namespace tolve::bench
