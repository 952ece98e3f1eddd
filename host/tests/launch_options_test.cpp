/*
 * Checks the command-line parsing from launch_options.h with tables of cases. parseLaunchOptions
 * picks one action for the whole argument list. exportRequest turns an export option into a format
 * plus absolute input and output paths, or into a one-line failure. withAbsoluteDocument rewrites
 * a relative document argument against a given starting folder. Each failing row prints its
 * argument list, and the starting folders are fixed strings, so no case depends on the process's
 * current directory.
 */
#include <gtest/gtest.h>

#include "launch_options.h"

namespace tolve {
namespace {

using Line = std::vector<std::string>;

TEST(LaunchOptions, VersionAndHelpEndTheProgramBeforeAnyWindow) {
    // Help and version win wherever they appear, even after a document or an export option. A near
    // miss such as --versions is not taken as an option of ours and falls through to opening a
    // window.
    const std::vector<std::pair<Line, LaunchAction>> cases = {
        {{"tolve"}, LaunchAction::OpenWindow},
        {{"tolve", "notes.md"}, LaunchAction::OpenWindow},
        {{"tolve", "--version"}, LaunchAction::PrintVersion},
        {{"tolve", "--help"}, LaunchAction::PrintHelp},
        {{"tolve", "-h"}, LaunchAction::PrintHelp},
        {{"tolve", "notes.md", "--version"}, LaunchAction::PrintVersion},
        {{"tolve", "--no-sandbox"}, LaunchAction::OpenWindow},  // the web engine's, not ours
        {{"tolve", "--versions"}, LaunchAction::OpenWindow},
        {{"tolve", "--export-html", "a.md"}, LaunchAction::Export},
        {{"tolve", "--export-pdf", "a.md", "--help"}, LaunchAction::PrintHelp},
    };
    for (const auto& [line, action] : cases) {
        EXPECT_EQ(parseLaunchOptions(line).action, action) << ::testing::PrintToString(line);
    }
    // The version text ends in its own newline, so printing it needs no line break added.
    EXPECT_EQ(versionText(), "tolve 1.0.3\n");
    EXPECT_TRUE(helpText().find("--version") != std::string::npos);
    EXPECT_TRUE(helpText().find("--export-html") != std::string::npos);
    EXPECT_TRUE(helpText().find("--export-pdf") != std::string::npos);
}

// `tolve --export-html notes.md` writes notes.html beside it; paths are taken from the starting folder.
TEST(LaunchOptions, AnExportNamesItsInputAndOutput) {
    const std::string cwd = "/data/notes";
    struct Case {
        Line line;
        ExportFormat format;
        std::string input, output;
    };
    // With only an input, the output takes the input's stem plus the format's extension:
    // ../笔记.markdown gives /data/笔记.pdf. An explicit output is resolved against the same folder.
    // Dot segments are folded out even in absolute paths, so /srv/a/../b.md becomes /srv/b.md.
    // Options that are not ours may come first.
    const std::vector<Case> cases = {
        {{"tolve", "--export-html", "notes.md"}, ExportFormat::Html, "/data/notes/notes.md", "/data/notes/notes.html"},
        {{"tolve", "--export-pdf", "../笔记.markdown"}, ExportFormat::Pdf, "/data/笔记.markdown", "/data/笔记.pdf"},
        {{"tolve", "--export-html", "README", "out/x.html"}, ExportFormat::Html, "/data/notes/README", "/data/notes/out/x.html"},
        {{"tolve", "--export-pdf", "/srv/a/../b.md", "/tmp/b.pdf"}, ExportFormat::Pdf, "/srv/b.md", "/tmp/b.pdf"},
        {{"tolve", "--no-sandbox", "--export-html", "a.md"}, ExportFormat::Html, "/data/notes/a.md", "/data/notes/a.html"},
    };
    for (const auto& [line, format, input, output] : cases) {
        const auto request = exportRequest(line, cwd);
        ASSERT_TRUE(request.ok()) << ::testing::PrintToString(line) << ": " << request.failure().text;
        EXPECT_EQ(request.value().format, format);
        EXPECT_EQ(request.value().input, input);
        EXPECT_EQ(request.value().output, output);
    }
}

TEST(LaunchOptions, AMalformedExportIsToldInOneLine) {
    // Rows cover a missing or empty input, a third path, two export options at once, and an output
    // that resolves to the input. That last one happens either through the default extension or by
    // spelling the same file as ./a.md; the message quotes the resolved path under /w.
    const std::vector<std::pair<Line, std::string>> cases = {
        {{"tolve", "--export-html"}, "--export-html 需要一个输入文件"},
        {{"tolve", "--export-pdf", ""}, "--export-pdf 需要一个输入文件"},
        {{"tolve", "--export-html", "a.md", "b.html", "c.html"}, "多余的参数: c.html"},
        {{"tolve", "--export-html", "a.md", "--export-pdf", "b.md"}, "只能给出一个导出选项"},
        // an export never replaces the document it reads
        {{"tolve", "--export-html", "page.html"}, "输出文件不能与输入文件相同: /w/page.html"},
        {{"tolve", "--export-pdf", "a.md", "./a.md"}, "输出文件不能与输入文件相同: /w/a.md"},
    };
    for (const auto& [line, message] : cases) {
        const auto request = exportRequest(line, "/w");
        ASSERT_FALSE(request.ok()) << ::testing::PrintToString(line);
        EXPECT_EQ(request.failure().text, message);
    }
}

// `tolve notes.md` typed in a terminal names the file in the folder the terminal is in.
TEST(LaunchOptions, ARelativeDocumentIsResolvedAgainstTheStartingFolder) {
    const std::string cwd = "/data/notes";
    // Only the first argument after the program is rewritten, and dot segments are folded out:
    // from /data/notes, sub/../../x climbs two folders to /data/x. Unlike in an export, absolute
    // paths here keep their .. segments.
    const std::vector<std::pair<Line, Line>> cases = {
        {{"tolve", "notes.md"}, {"tolve", "/data/notes/notes.md"}},
        {{"tolve", "./notes.md"}, {"tolve", "/data/notes/notes.md"}},
        {{"tolve", "sub/./a b.md"}, {"tolve", "/data/notes/sub/a b.md"}},
        {{"tolve", "../notes.md"}, {"tolve", "/data/notes.md"}},
        {{"tolve", "sub/../../x/笔记.md"}, {"tolve", "/data/x/笔记.md"}},
        {{"tolve", "notes.md", "other.md"}, {"tolve", "/data/notes/notes.md", "other.md"}},
        // Left as they are: absolute paths, options, and nothing at all.
        {{"tolve", "/srv/a/../b.md"}, {"tolve", "/srv/a/../b.md"}},
        {{"tolve", "--no-sandbox", "notes.md"}, {"tolve", "--no-sandbox", "notes.md"}},
        {{"tolve", ""}, {"tolve", ""}},
        {{"tolve"}, {"tolve"}},
        {{}, {}},
    };
    for (const auto& [line, resolved] : cases) {
        EXPECT_EQ(withAbsoluteDocument(line, cwd), resolved) << ::testing::PrintToString(line);
    }
}

}  // namespace
}  // namespace tolve
