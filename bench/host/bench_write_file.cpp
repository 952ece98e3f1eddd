// write_file_content of a 5 MB document over an existing one, side files and flushes
// included, against `cp` of the same bytes, without and with a flush of the copy.

#include <cstdio>
#include <fstream>

#include "bench_support.h"
#include "command_table.h"
#include "file_commands.h"

namespace fs = std::filesystem;

int main() {
    tolve::bench::ScratchFolder scratch;
    std::string text;
    const std::string paragraph = "Some **Markdown** text with `code`, 中文 and a [link](https://example.com).\n\n";
    while (text.size() < 5 * 1024 * 1024) text += paragraph;

    const fs::path source = scratch.path() / "source.md";
    std::ofstream(source, std::ios::binary) << text;
    const fs::path document = scratch.path() / "document.md";
    std::ofstream(document, std::ios::binary) << "old";

    const tolve::HostEnvironment env;
    const QJsonObject args = tolve::bench::wireArgs({{"path", document.string()}, {"content", text}});
    const double writeMs = tolve::bench::medianMillis(9, [&] {
        const auto outcome = tolve::dispatch("write_file_content", args, env);
        if (!outcome.ok) throw std::runtime_error(outcome.text);
    });
    // The same save without the arguments' decoding: what the disk work costs.
    const double fileWorkMs = tolve::bench::medianMillis(9, [&] {
        if (!tolve::writeFileContent(document.string(), text).ok) throw std::runtime_error("save failed");
    });
    const fs::path copy = scratch.path() / "copy.md";
    const double copyMs = tolve::bench::medianMillis(
        9, [&] { tolve::bench::runShell("cp '" + source.string() + "' '" + copy.string() + "'"); });

    const double copySyncMs = tolve::bench::medianMillis(9, [&] {
        tolve::bench::runShell("cp '" + source.string() + "' '" + copy.string() + "' && sync '" + copy.string() + "'");
    });

    std::printf("document: %zu bytes\n", text.size());
    tolve::bench::report("write_file_content (flushed)", writeMs, "cp", copyMs);
    tolve::bench::report("write_file_content (flushed)", writeMs, "cp + sync of the copy", copySyncMs);
    tolve::bench::report("file work only (no argument decoding)", fileWorkMs, "cp + sync of the copy", copySyncMs);
}
