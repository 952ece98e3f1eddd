/*
 * Reads the process's command line. parseLaunchOptions picks the action and the document to open,
 * and exportRequest turns an export command line into absolute input and output paths.
 * withAbsoluteDocument rewrites a relative document argument against the starting folder. Index 0,
 * the program path, is skipped everywhere.
 */
#include "launch_options.h"

#include <filesystem>

#include "path_text.h"
#include "shell_commands.h"
#include "utf8_text.h"

namespace tolve {
namespace {

constexpr char kExportHtml[] = "--export-html";
constexpr char kExportPdf[] = "--export-pdf";

bool isExportOption(const std::string& argument) {
    return argument == kExportHtml || argument == kExportPdf;
}

std::filesystem::path absoluteIn(const std::string& path, const std::string& workingFolder) {
    const std::filesystem::path given = toFsPath(path);
    // "notes/../a.md" and "./a.md" become plain paths, which the path policy takes.
    if (given.is_absolute()) return given.lexically_normal();
    return (toFsPath(workingFolder) / given).lexically_normal();
}

}  // namespace

LaunchOptions parseLaunchOptions(const std::vector<std::string>& commandLine) {
    LaunchOptions options;
    // Help and version replace each other, the later one winning, but an export option never
    // replaces either: "--help --export-pdf" still prints help.
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        const std::string& argument = commandLine[i];
        if (argument == "--version") {
            options.action = LaunchAction::PrintVersion;
        } else if (argument == "--help" || argument == "-h") {
            options.action = LaunchAction::PrintHelp;
        } else if (isExportOption(argument) && options.action == LaunchAction::OpenWindow) {
            options.action = LaunchAction::Export;
        }
    }
    // Only the first argument can be the document. In "tolve a.md --export-pdf", a.md is still the
    // document while the action is Export.
    if (commandLine.size() >= 2 && !commandLine[1].starts_with("--") && commandLine[1] != "-h") {
        options.document = commandLine[1];
    }
    return options;
}

Fallible<ExportRequest> exportRequest(const std::vector<std::string>& commandLine, const std::string& workingFolder) {
    std::optional<ExportRequest> request;
    std::vector<std::string> paths;
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        const std::string& argument = commandLine[i];
        if (isExportOption(argument)) {
            if (request) return Failure{"只能给出一个导出选项"};
            request = ExportRequest{argument == kExportHtml ? ExportFormat::Html : ExportFormat::Pdf, {}, {}};
        } else if (request && !argument.starts_with("-")) {
            paths.push_back(argument);
        }
        // Options of Qt and its web engine are theirs; a path before the export option is not ours.
    }
    if (!request) return Failure{"没有导出选项"};
    const char* option = request->format == ExportFormat::Html ? kExportHtml : kExportPdf;
    // An empty first path counts as none; an empty second path falls back to the default output
    // below.
    if (paths.empty() || paths[0].empty()) return Failure{std::string(option) + " 需要一个输入文件"};
    if (paths.size() > 2) return Failure{"多余的参数: " + paths[2]};

    // Both paths are made absolute and lexically normal, so the sameness check below also catches
    // "./a.md" or "x/../a.md" against "a.md".
    const std::filesystem::path input = absoluteIn(paths[0], workingFolder);
    std::filesystem::path output;
    if (paths.size() == 2 && !paths[1].empty()) {
        output = absoluteIn(paths[1], workingFolder);
    } else {
        output = input;
        // The default output sits beside the input: notes/a.md becomes notes/a.pdf for
        // --export-pdf.
        output.replace_extension(request->format == ExportFormat::Html ? ".html" : ".pdf");
    }
    // Exporting over the input would destroy the document.
    if (output == input) return Failure{"输出文件不能与输入文件相同: " + utf8Name(input)};
    request->input = utf8Name(input);
    request->output = utf8Name(output);
    return *request;
}

std::vector<std::string> withAbsoluteDocument(std::vector<std::string> commandLine, const std::string& workingFolder) {
    // The command line is returned unchanged when the first argument is an option, empty or
    // already absolute; otherwise only that argument is replaced.
    if (!parseLaunchOptions(commandLine).document || commandLine[1].empty()) return commandLine;
    const std::filesystem::path document = toFsPath(commandLine[1]);
    if (document.is_absolute()) return commandLine;
    commandLine[1] = utf8Name(absoluteIn(commandLine[1], workingFolder));
    return commandLine;
}

std::string versionText() {
    return "tolve " + std::string(kAppVersion) + "\n";
}

std::string helpText() {
    return "用法: tolve [文件]\n"
           "      tolve --export-html 输入.md [输出.html]\n"
           "      tolve --export-pdf 输入.md [输出.pdf]\n"
           "以所见即所得的方式编辑 Markdown 或文本文件（.md、.markdown、.txt）；给出的文件在启动时打开。\n"
           "\n"
           "选项:\n"
           "  -h, --help                     显示此帮助并退出\n"
           "      --version                  显示版本号并退出\n"
           "      --export-html 输入 [输出]  将文件导出为独立的 HTML 页面（图片嵌入其中），不打开窗口\n"
           "      --export-pdf 输入 [输出]   将文件导出为 PDF，不打开窗口\n"
           "未给出输出文件时，写到输入文件旁，扩展名换为 .html 或 .pdf；相对路径从当前文件夹算起。\n"
           "导出成功时退出状态为 0，失败时为 1，并在标准错误输出一行原因。\n";
}

}  // namespace tolve
