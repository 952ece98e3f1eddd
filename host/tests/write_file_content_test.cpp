/*
 * Runs the write_file_content command through the test fixture's call helpers and checks the
 * folder afterwards. A save must leave either the new text or the old file, and no leftover
 * a.md.tmp or a.md.bak beside it. Failures must come back as the system's error text. A save must
 * keep the file's mode and owner, follow links to the real file, and refuse folders. Cases that
 * turn on permissions run through callWithoutPrivileges, because the superuser would pass every
 * permission check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::failed;
using testing::okJson;
using testing::readBytes;
using testing::writeBytes;

// One arrangement of a case folder, the outcome the command must report, and the sorted names and
// a.md bytes the folder must hold afterwards.
struct SaveCase {
    std::string name;
    std::function<void(const fs::path& folder)> arrange;  // the folder holds (or will hold) a.md
    std::pair<bool, std::string> outcome;
    std::vector<std::string> namesAfter;  // of the folder
    std::string documentAfter;            // a.md's bytes; empty when it must not exist
};

class WriteFileContent : public testing::TempFolderTest {};

// The names a.md.tmp and a.md.bak are the save's side files. Stale ones are replaced and gone
// after success, but a folder at either name fails the save with EISDIR and leaves the old text in
// place.
TEST_F(WriteFileContent, LeavesTheNewTextOrTheOldFileAndNoStraySideFiles) {
    const std::string text = "\xEF\xBB\xBF# new\r\nline\n";
    const std::vector<SaveCase> cases = {
        {"over an existing file", [](const fs::path& d) { writeBytes(d / "a.md", "old"); },
         okJson(nullptr), {"a.md"}, text},
        {"to a new file", [](const fs::path&) {}, okJson(nullptr), {"a.md"}, text},
        {"over stale side files", [](const fs::path& d) {
             writeBytes(d / "a.md", "old");
             writeBytes(d / "a.md.tmp", "stale tmp");
             writeBytes(d / "a.md.bak", "stale bak");
         }, okJson(nullptr), {"a.md"}, text},
        {"with a folder at the backup path", [](const fs::path& d) {
             writeBytes(d / "a.md", "old");
             writeBytes(d / "a.md.bak/inside", "x");
         }, failed("Is a directory (os error 21)"), {"a.md", "a.md.bak"}, "old"},
        {"with a folder at the temporary path", [](const fs::path& d) {
             writeBytes(d / "a.md", "old");
             fs::create_directories(d / "a.md.tmp");
         }, failed("Is a directory (os error 21)"), {"a.md", "a.md.tmp"}, "old"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer difference is the case's index, so each case gets its own folder, for
        // example case-0 for the first case.
        const fs::path folder = root_ / ("case-" + std::to_string(&c - cases.data()));
        fs::create_directories(folder);
        c.arrange(folder);
        EXPECT_EQ(asPair(call("write_file_content", {{"path", (folder / "a.md").string()}, {"content", text}})),
                  c.outcome);
        // namesIn returns sorted names, so the expected lists must be written in sorted order.
        EXPECT_EQ(testing::namesIn(folder), c.namesAfter);
        EXPECT_EQ(readBytes(folder / "a.md"), c.documentAfter);
    }
}

TEST_F(WriteFileContent, DoesNotCreateMissingFolders) {
    // The missing parent folder gives ENOENT, and the next check proves the save did not create it
    // on the way.
    EXPECT_EQ(asPair(call("write_file_content", {{"path", at("missing/a.md")}, {"content", "x"}})),
              failed("No such file or directory (os error 2)"));
    EXPECT_FALSE(fs::exists(at("missing")));
}

TEST_F(WriteFileContent, ReadOnlyFolderKeepsTheOldFile) {
    // The file may be written; the folder that holds it may not, by anyone but its owner.
    writeBytes(at("ro/a.md"), "old");
    // Mode 0666 lets the unprivileged user write the file itself. Mode 0555 on ro stops that user
    // from creating entries, and 0755 on the root lets them reach ro at all. The refusal can
    // therefore only come from making a side file.
    fs::permissions(at("ro/a.md"), fs::perms(0666));
    fs::permissions(at("ro"), fs::perms(0555));
    fs::permissions(root_, fs::perms(0755));
    EXPECT_EQ(asPair(testing::callWithoutPrivileges("write_file_content", {{"path", at("ro/a.md")}, {"content", "new"}}, env_)),
              failed("Permission denied (os error 13)"));
    // Only a.md remains, so the failed save left no partial side file behind.
    EXPECT_EQ(testing::namesIn(at("ro")), std::vector<std::string>{"a.md"});
    EXPECT_EQ(readBytes(at("ro/a.md")), "old");
}

// A save replaces the file, yet the file keeps what its owner set: who may read it, who may
// write it. A file the user may not write is refused, as writing it in place would be.
TEST_F(WriteFileContent, KeepsPermissionBitsAndRefusesWhatTheUserMayNotWrite) {
    struct Case {
        std::string name;
        fs::perms mode;
        std::pair<bool, std::string> outcome;
        std::string textAfter;
    };
    const auto denied = failed("Permission denied (os error 13)");
    const std::vector<Case> cases = {
        {"a private note", fs::perms(0600), okJson(nullptr), "new"},
        {"a note the group reads", fs::perms(0640), okJson(nullptr), "new"},
        {"an executable script", fs::perms(0755), okJson(nullptr), "new"},
        {"a note everyone may write", fs::perms(0666), okJson(nullptr), "new"},
        {"a read-only file", fs::perms(0444), denied, "old"},
        {"a file only its owner reads", fs::perms(0400), denied, "old"},
    };
    // Everyone reaches the folder and may create files there; only the files' own bits decide.
    fs::permissions(root_, fs::perms(0755));
    fs::create_directories(at("notes"));
    fs::permissions(at("notes"), fs::perms(0777));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = at("notes/" + std::to_string(&c - cases.data()) + ".md");
        writeBytes(file, "old");
        // Under the superuser the file goes to id 65534, so the owner bits in c.mode are the ones
        // checked against the saving user. Otherwise the current user already owns the file.
        if (geteuid() == 0) ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);  // the user who saves
        fs::permissions(file, c.mode);
        EXPECT_EQ(asPair(testing::callWithoutPrivileges("write_file_content", {{"path", file.string()}, {"content", "new"}}, env_)),
                  c.outcome);
        EXPECT_EQ(readBytes(file), c.textAfter);
        // The mode must match c.mode both after a successful replace and after a refusal.
        EXPECT_EQ(fs::status(file).permissions(), c.mode);
    }
    // After all six cases, the shared folder holds only the six documents and no side files.
    EXPECT_EQ(testing::namesIn(at("notes")), (std::vector<std::string>{"0.md", "1.md", "2.md", "3.md", "4.md", "5.md"}));

    // A new file gets what the system gives every new file.
    const mode_t mask = umask(0022);
    umask(mask);
    EXPECT_EQ(asPair(call("write_file_content", {{"path", at("notes/new.md")}, {"content", "x"}})), okJson(nullptr));
    EXPECT_EQ(fs::status(at("notes/new.md")).permissions(), fs::perms(0666 & ~mask));
}

// Only the superuser can hand a file to another owner, so this case checks that a replaced file
// gets back owner 1234, group 5678 and the setgid bit.
TEST_F(WriteFileContent, KeepsTheOwnerWhereTheSystemAllows) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
    writeBytes(at("a.md"), "old");
    ASSERT_EQ(chown(at("a.md").c_str(), 1234, 5678), 0);
    fs::permissions(at("a.md"), fs::perms(02640));
    EXPECT_EQ(asPair(call("write_file_content", {{"path", at("a.md")}, {"content", "new"}})), okJson(nullptr));
    struct stat info {};
    ASSERT_EQ(stat(at("a.md").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    // Masking with 07777 keeps the setgid bit in the comparison, not just the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 02640u);
    EXPECT_EQ(readBytes(at("a.md")), "new");
}

// A link is saved through: the file it leads to gets the text, the side files come and go
// beside that file, and the link stays a link.
TEST_F(WriteFileContent, SavesThroughLinksToTheirTarget) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& folder)> arrange;  // makes folder/link.md and what it leads to
        std::string target;                                    // relative to the folder
        std::pair<bool, std::string> outcome;
    };
    const std::vector<Case> cases = {
        {"beside it", [](const fs::path& d) {
             writeBytes(d / "real.md", "old");
             fs::create_symlink("real.md", d / "link.md");
         }, "real.md", okJson(nullptr)},
        {"in another folder, by an absolute link", [](const fs::path& d) {
             writeBytes(d / "elsewhere/real.md", "old");
             fs::create_symlink(d / "elsewhere/real.md", d / "link.md");
         }, "elsewhere/real.md", okJson(nullptr)},
        {"in another folder, by a relative link", [](const fs::path& d) {
             writeBytes(d / "elsewhere/real.md", "old");
             fs::create_symlink("elsewhere/../elsewhere/real.md", d / "link.md");
         }, "elsewhere/real.md", okJson(nullptr)},
        {"through a second link", [](const fs::path& d) {
             writeBytes(d / "elsewhere/real.md", "old");
             fs::create_symlink("real.md", d / "elsewhere/middle.md");
             fs::create_symlink("elsewhere/middle.md", d / "link.md");
         }, "elsewhere/real.md", okJson(nullptr)},
        {"not there yet", [](const fs::path& d) {
             fs::create_directories(d / "elsewhere");
             fs::create_symlink("elsewhere/new.md", d / "link.md");
         }, "elsewhere/new.md", okJson(nullptr)},
        {"in a loop", [](const fs::path& d) {
             fs::create_symlink("other.md", d / "link.md");
             fs::create_symlink("link.md", d / "other.md");
         }, "", failed("Too many levels of symbolic links (os error 40)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root_ / ("case-" + std::to_string(&c - cases.data()));
        fs::create_directories(folder);
        c.arrange(folder);
        // The names beside the link must stay the same, so no side file may appear next to the
        // link instead of next to the target.
        const auto before = testing::namesIn(folder);
        EXPECT_EQ(asPair(call("write_file_content", {{"path", (folder / "link.md").string()}, {"content", "new"}})),
                  c.outcome);
        // Even the loop case, which fails with ELOOP, must leave the link as a link.
        EXPECT_TRUE(fs::is_symlink(folder / "link.md"));
        EXPECT_EQ(testing::namesIn(folder), before);
        // The loop has no file to read, so only the two checks above apply to it.
        if (c.target.empty()) continue;
        EXPECT_EQ(readBytes(folder / c.target), "new");
        // The walk is recursive, so side files left next to a target in the elsewhere folder are
        // caught too.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            EXPECT_FALSE(entry.path().string().ends_with(".tmp") || entry.path().string().ends_with(".bak"))
                << entry.path();
        }
    }
}

// A folder is no document: saving onto one is refused as the system refuses writing a folder,
// and the folder stays where it is, under its name.
TEST_F(WriteFileContent, RefusesAFolderTarget) {
    const std::vector<std::pair<std::string, std::function<void(const fs::path& folder)>>> cases = {
        {"an empty folder", [](const fs::path& d) { fs::create_directories(d / "a.md"); }},
        {"a folder with files", [](const fs::path& d) { writeBytes(d / "a.md/inside.md", "kept"); }},
        {"a link to a folder", [](const fs::path& d) {
             fs::create_directories(d / "real");
             fs::create_directory_symlink("real", d / "a.md");
         }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        // The folder is named after the case, so the check after the loop can find the
        // folder-with-files case by name.
        const fs::path folder = root_ / ("case-" + name);
        fs::create_directories(folder);
        arrange(folder);
        const auto before = testing::namesIn(folder);
        EXPECT_EQ(asPair(call("write_file_content", {{"path", (folder / "a.md").string()}, {"content", "x"}})),
                  failed("Is a directory (os error 21)"));
        EXPECT_EQ(testing::namesIn(folder), before);
        // is_directory follows links, so the link-to-a-folder case passes only if the link still
        // leads to a folder.
        EXPECT_TRUE(fs::is_directory(folder / "a.md"));
    }
    EXPECT_EQ(readBytes(root_ / "case-a folder with files/a.md/inside.md"), "kept");
}

TEST_F(WriteFileContent, SavesThroughALinkedFolder) {
    fs::create_directories(at("real"));
    fs::create_directory_symlink(at("real"), at("linked"));
    // The path runs through a linked folder and the content is empty. Success must create the file
    // in real, holding zero bytes.
    EXPECT_EQ(asPair(call("write_file_content", {{"path", at("linked/a.md")}, {"content", ""}})), okJson(nullptr));
    EXPECT_TRUE(fs::exists(at("real/a.md")));
    EXPECT_EQ(readBytes(at("real/a.md")), "");
}

}  // namespace
}  // namespace tolve
