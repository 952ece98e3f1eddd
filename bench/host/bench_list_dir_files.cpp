// list_dir_files over a generated tree of about 50,000 entries (folders, .md files, other
// files, a node_modules and a dot folder), against `find` listing the same tree.

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "command_table.h"

namespace fs = std::filesystem;

namespace {

// Writes a single newline, so every generated file is one byte long.
void touch(const fs::path& file) {
    std::ofstream(file).put('\n');
}

// 100 folders x 10 subfolders x (30 .md + 10 .txt + 5 .png), plus 3,000 files in
// node_modules and 1,000 in .git: 50,100 entries.
size_t generateTree(const fs::path& root) {
    // Counts only what the printed total claims: the folders under each top folder and their
    // files, plus the 4,000 files below.
    size_t entries = 0;
    for (int top = 0; top < 100; ++top) {
        const fs::path topFolder = root / ("Folder " + std::to_string(top));
        for (int sub = 0; sub < 10; ++sub) {
            const fs::path folder = topFolder / ("sub" + std::to_string(sub));
            fs::create_directories(folder);
            // The first subfolder also counts its top folder, so each top folder adds 11 folder
            // entries: 100 × 11 + 1,000 × 45 + 4,000 = 50,100.
            entries += sub == 0 ? 2 : 1;
            for (int i = 0; i < 30; ++i) touch(folder / ("Note " + std::to_string(i) + ".md"));
            for (int i = 0; i < 10; ++i) touch(folder / ("todo" + std::to_string(i) + ".TXT"));
            for (int i = 0; i < 5; ++i) touch(folder / ("image" + std::to_string(i) + ".png"));
            entries += 45;
        }
    }
    for (int i = 0; i < 3000; ++i) {
        // i / 30 puts 30 files in each package, so 100 package folders, which the count leaves
        // out.
        const fs::path package = root / "node_modules" / ("pkg" + std::to_string(i / 30));
        fs::create_directories(package);
        touch(package / ("README" + std::to_string(i) + ".md"));
    }
    for (int i = 0; i < 1000; ++i) {
        // i / 100 gives 10 object folders of 100 files each.
        const fs::path objects = root / ".git/objects" / std::to_string(i / 100);
        fs::create_directories(objects);
        touch(objects / ("object" + std::to_string(i)));
    }
    return entries + 3000 + 1000;
}

}  // namespace

int main() {
    tolve::bench::ScratchFolder scratch;
    const fs::path root = scratch.path() / "tree";
    const size_t entries = generateTree(root);

    const tolve::HostEnvironment env;
    const QJsonObject args = tolve::bench::wireArgs({{"path", root.string()}});
    std::string answer;
    // The answer of the last timed run is kept so the listing can be counted after timing.
    const double listMs = tolve::bench::medianMillis(7, [&] {
        const auto outcome = tolve::dispatch("list_dir_files", args, env);
        if (!outcome.ok) throw std::runtime_error(outcome.text);
        answer = outcome.text;
    });
    // The listed count is the number of top-level elements in the answer's JSON, compared with the
    // generated total.
    const size_t listed = nlohmann::json::parse(answer).size();
    const double findMs = tolve::bench::medianMillis(
        7, [&] { tolve::bench::runShell("find '" + root.string() + "' > /dev/null"); });

    std::printf("tree: about %zu entries, %zu listed\n", entries, listed);
    tolve::bench::report("list_dir_files (walk, sort, JSON)", listMs, "find (walk only)", findMs);
}
