/*
 * Checks how command dispatch reads its arguments before doing any work: unknown commands, missing
 * or mistyped keys, text in wire form, staged long texts and byte arrays, NUL characters in names,
 * byte order marks, and which commands run asynchronously. Arguments are given three ways: as raw
 * JSON text through callRaw, as a Json value through call, or as a QJsonObject put in wire form by
 * testing::onTheWire and passed to dispatch with env_ and optional StagedArgs. Most tests then
 * look at the temporary folder to prove that a refused call changed nothing on disk.
 */
#include <gtest/gtest.h>

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <tuple>

#include "sent_strings.h"
#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::failed;
using testing::Json;
using testing::okJson;
using testing::readBytes;
using testing::writeBytes;

// The shared fixture from test_support; the tests below rely on it for root_, at() and env_.
class CommandArgs : public testing::TempFolderTest {};

// One refused call: the command name, its arguments as raw JSON text, and the exact error text the
// dispatcher must return.
struct BadCall {
    std::string command;
    std::string argsJson;
    std::string error;
};

// Every case must fail with an error naming the command and, where there is one, the offending
// key. None may touch the disk: after the loop the file still holds its text, and no img folder,
// b.md or home/state exists.
TEST_F(CommandArgs, FailsBeforeAnyWorkNamingCommandAndKey) {
    const std::string file = at("a.md");
    const std::string image = at("img/x.png");
    // dump() gives each path as a quoted JSON string, ready to splice into the raw argument texts
    // below.
    const std::string quotedFile = Json(file).dump();
    const std::string quotedImage = Json(image).dump();
    // Command names are matched case by case, so Read_File_Content is unknown. A key that differs
    // only in case or spelling is reported as missing, with the near match shown in backticks. A
    // wrong type names the JSON type found. A bad byte element names its own value, and a string
    // element is echoed as JSON with its escapes. Top-level args that are not an object are
    // refused before any key is read.
    const std::vector<BadCall> cases = {
        {"no_such_command", "{}", "unknown command no_such_command"},
        {"Read_File_Content", "{}", "unknown command Read_File_Content"},
        {"rename_file", R"({"path":)" + quotedFile + R"(,"new_name":"b.md"})",
         "command rename_file missing required key newName (found `new_name`)"},
        {"rename_file", R"({"newName":"b.md"})", "command rename_file missing required key path"},
        {"read_file_content", R"({"Path":)" + quotedFile + "}",
         "command read_file_content missing required key path (found `Path`)"},
        {"read_file_content", R"({"path":null})",
         "invalid args `path` for command `read_file_content`: expected a string, found null"},
        {"read_file_content", R"({"path":7})",
         "invalid args `path` for command `read_file_content`: expected a string, found number"},
        {"write_file_content", R"({"path":)" + quotedFile + R"(,"content":["x"]})",
         "invalid args `content` for command `write_file_content`: expected a string, found array"},
        {"save_image_file", R"({"path":)" + quotedImage + R"(,"data":"AAEC"})",
         "invalid args `data` for command `save_image_file`: expected an array of bytes, found string"},
        {"save_image_file", R"({"path":)" + quotedImage + R"(,"data":[1,256]})",
         "invalid args `data` for command `save_image_file`: expected an integer from 0 to 255, found 256"},
        {"save_image_file", R"({"path":)" + quotedImage + R"(,"data":[-1]})",
         "invalid args `data` for command `save_image_file`: expected an integer from 0 to 255, found -1"},
        {"save_image_file", R"({"path":)" + quotedImage + R"(,"data":[1.5]})",
         "invalid args `data` for command `save_image_file`: expected an integer from 0 to 255, found 1.5"},
        {"save_image_file", R"({"path":)" + quotedImage + R"(,"data":[null]})",
         "invalid args `data` for command `save_image_file`: expected an integer from 0 to 255, found null"},
        {"save_image_file", R"({"path":)" + quotedImage + R"(,"data":["1\"%"]})",
         R"(invalid args `data` for command `save_image_file`: expected an integer from 0 to 255, found "1\"%")"},
        {"append_log", R"({"level":"error"})", "command append_log missing required key message"},
        {"open_url", "[]", "invalid args for command `open_url`: expected an object, found array"},
        {"watch_files", R"({"paths":)" + quotedFile + "}",
         "invalid args `paths` for command `watch_files`: expected an array of strings, found string"},
        {"watch_files", R"({"paths":[)" + quotedFile + ",7]}",
         "invalid args `paths` for command `watch_files`: expected a string, found 7"},
        // Keys are read in the table's order: the first missing one is named.
        {"write_file_content", "{}", "command write_file_content missing required key path"},
    };
    // The file is given known text so the loop can prove that the rename and write cases never
    // reached it.
    writeBytes(file, "old");
    for (const BadCall& c : cases) {
        // The streamed command and args name the failing case in the test output.
        EXPECT_EQ(asPair(callRaw(c.command, c.argsJson)), failed(c.error)) << c.command << " " << c.argsJson;
    }
    EXPECT_EQ(testing::readBytes(file), "old");
    EXPECT_FALSE(fs::exists(root_ / "img"));
    EXPECT_FALSE(fs::exists(root_ / "b.md"));
    EXPECT_FALSE(fs::exists(root_ / "home/state"));
}

// The page's transport sends every string in wire form and turns lone surrogates into U+FFFD;
// the host does the same with any that reach it, so such a document is saved, never refused.
TEST_F(CommandArgs, TextComesOutOfWireFormWithLoneSurrogatesReplaced) {
    const std::string file = at("a.md");
    // Only the path goes through onTheWire; the content is built by hand so it can hold lone
    // surrogates.
    QJsonObject args = testing::onTheWire({{"path", file}}).toObject();
    // The content is percent-encoded wire form: %0A, %22, %25 and %5C stand for newline, quote,
    // percent and backslash. The lone high and low surrogates each become the three UTF-8 bytes of
    // U+FFFD in the file.
    args.insert("content", QString::fromUtf16(u"x%0A%22%25%5C 中文 \xD800 😀 \xDC00"));
    // A successful write answers with JSON null.
    EXPECT_EQ(asPair(dispatch("write_file_content", args, env_)), okJson(nullptr));
    EXPECT_EQ(readBytes(file), "x\n\"%\\ 中文 \xEF\xBF\xBD 😀 \xEF\xBF\xBD");
}

TEST_F(CommandArgs, TextNotInWireFormFailsBeforeAnyWork) {
    const std::string file = at("a.md");
    // The cases are a bare %, a truncated %4, non-hex %zz, and %80 and %C3%A9. The last two are
    // well-formed percent escapes and are refused as well.
    for (const char16_t* content : {u"%", u"a%4", u"%zz", u"%80", u"%C3%A9"}) {
        QJsonObject args = testing::onTheWire({{"path", file}}).toObject();
        args.insert("content", QString::fromUtf16(content));
        EXPECT_EQ(asPair(dispatch("write_file_content", args, env_)),
                  failed("invalid args `content` for command `write_file_content`: malformed string encoding"));
    }
    // The refusal comes before any work, so the file is never created.
    EXPECT_FALSE(fs::exists(file));
}

// Long texts come ahead of their call in pieces of plain text; the call holds null in their place.
TEST_F(CommandArgs, StagedTextTakesThePlaceOfNullMembersOnly) {
    const std::string file = at("a.md");
    // Builds fresh StagedArgs for each dispatch that uses them.
    auto stagedContent = [] {
        StagedArgs staged;
        // Pieces are plain text, not wire form: %22 is written literally, while the trailing lone
        // surrogate still becomes U+FFFD.
        for (const char16_t* piece : {u"x%22\n\"", u" 中文 😀", u" \xD800"}) {
            appendStagedPiece(staged["content"], QString::fromUtf16(piece), 40);
        }
        return staged;
    };
    QJsonObject args = testing::onTheWire({{"path", file}}).toObject();
    // The null marks the member that the staged content fills.
    args.insert("content", QJsonValue::Null);
    EXPECT_EQ(asPair(dispatch("write_file_content", args, env_, stagedContent())), okJson(nullptr));
    EXPECT_EQ(readBytes(file), "x%22\n\" 中文 😀 \xEF\xBF\xBD");

    // Pieces of an argument the call itself holds are stale: the call's own value is written.
    args.insert("content", "own");
    EXPECT_EQ(asPair(dispatch("write_file_content", args, env_, stagedContent())), okJson(nullptr));
    EXPECT_EQ(readBytes(file), "own");

    // Lost pieces leave the null, which is refused rather than written as an empty file.
    args.insert("content", QJsonValue::Null);
    EXPECT_EQ(asPair(dispatch("write_file_content", args, env_)),
              failed("invalid args `content` for command `write_file_content`: expected a string, found null"));
    // The refused call leaves the earlier write in place.
    EXPECT_EQ(readBytes(file), "own");

    // Staged text cannot stand in for a byte array. A null data member filled from pieces becomes
    // a string, so save_image_file refuses it as it refuses base64 text sent inline.
    StagedArgs bytes;
    appendStagedPiece(bytes["data"], u"AAEC", 4);
    QJsonObject image = testing::onTheWire({{"path", at("x.png")}}).toObject();
    image.insert("data", QJsonValue::Null);
    EXPECT_EQ(asPair(dispatch("save_image_file", image, env_, std::move(bytes))),
              failed("invalid args `data` for command `save_image_file`: expected an array of bytes, found string"));
}

// A long byte array comes ahead as base64 text, the call holding {"staged": "bytes"}.
TEST_F(CommandArgs, StagedBytesAreReadFromBase64) {
    const std::string file = at("assets/x.png");
    // Stages the given pieces under data, puts the {"staged": "bytes"} placeholder in the call,
    // and returns the outcome as a pair.
    auto send = [&](std::initializer_list<std::u16string_view> pieces) {
        StagedArgs staged;
        for (std::u16string_view piece : pieces) {
            appendStagedPiece(staged["data"], QString::fromUtf16(piece.data(), piece.size()), 12);
        }
        QJsonObject args = testing::onTheWire({{"path", file}}).toObject();
        args.insert("data", QJsonObject{{"staged", "bytes"}});
        return asPair(dispatch("save_image_file", args, env_, std::move(staged)));
    };
    // The two pieces join into one base64 text, and the file gets the five bytes shown, a NUL
    // among them.
    EXPECT_EQ(send({u"iVAA", u"/wo="}), okJson(nullptr));
    EXPECT_EQ(readBytes(file), std::string("\x89P\0\xFF\n", 5));
    // An empty piece decodes to no bytes, so the file is truncated rather than the call refused.
    EXPECT_EQ(send({u""}), okJson(nullptr));
    EXPECT_EQ(readBytes(file), "");

    const std::string refused = "invalid args `data` for command `save_image_file`: ";
    // The cases are a character outside the base64 alphabet, text that looks like a JSON array,
    // and a character after the padding. Each fails, and the file written just before keeps its
    // text.
    for (auto text : {u"iV*A", u"[1,2]", u"iVAA/wo=x"}) {
        writeBytes(file, "kept");
        EXPECT_EQ(send({text}), failed(refused + "expected an array of bytes, found malformed base64"));
        EXPECT_EQ(readBytes(file), "kept");
    }

    // The placeholder without its pieces is no array.
    QJsonObject args = testing::onTheWire({{"path", file}}).toObject();
    args.insert("data", QJsonObject{{"staged", "bytes"}});
    EXPECT_EQ(asPair(dispatch("save_image_file", args, env_)), failed(refused + "expected an array of bytes, found object"));
}

// A system call reads a name up to its first U+0000: "a.md\0x" would act on a.md, and
// "/etc\0" would pass the path policy as a path below /etc\0 yet name /etc.
TEST_F(CommandArgs, RefusesNulInEveryPathAndName) {
    const std::string file = at("a.md");
    // A NUL in the middle of the path, with more text after it.
    const std::string withNul = file + std::string(1, '\0') + "x";
    // A NUL at the very end of the folder path.
    const std::string folderWithNul = root_.string() + std::string(1, '\0');
    const auto refused = [](const char* command, const char* key) {
        return failed(std::string("invalid args `") + key + "` for command `" + command +
                      "`: a path or name cannot hold the character U+0000");
    };
    // Each command that takes a path or name, with the NUL in the checked key. rename_file gets a
    // good path, so the refusal falls on newName. watch_files hides the NUL in the second element
    // of its list. Explicit string lengths keep trailing NULs that a plain literal would drop.
    const std::vector<std::tuple<std::string, Json, std::pair<bool, std::string>>> cases = {
        {"delete_file", {{"path", withNul}}, refused("delete_file", "path")},
        {"read_file_content", {{"path", withNul}}, refused("read_file_content", "path")},
        {"write_file_content", {{"path", withNul}, {"content", "x"}}, refused("write_file_content", "path")},
        {"path_info", {{"path", std::string("/etc\0", 5)}}, refused("path_info", "path")},
        {"list_dir_files", {{"path", folderWithNul}}, refused("list_dir_files", "path")},
        {"create_file", {{"path", withNul}}, refused("create_file", "path")},
        {"create_dir", {{"path", withNul}}, refused("create_dir", "path")},
        {"rename_file", {{"path", file}, {"newName", std::string("b.md\0", 5)}}, refused("rename_file", "newName")},
        {"read_image_file", {{"path", withNul}}, refused("read_image_file", "path")},
        {"save_image_file", {{"path", withNul}, {"data", Json::array()}}, refused("save_image_file", "path")},
        {"reveal_in_explorer", {{"path", withNul}}, refused("reveal_in_explorer", "path")},
        {"open_in_default_app", {{"path", withNul}}, refused("open_in_default_app", "path")},
        {"open_url", {{"url", std::string("https://a.b/\0x", 14)}}, refused("open_url", "url")},
        {"file_stamp", {{"path", withNul}}, refused("file_stamp", "path")},
        {"watch_files", {{"paths", {file, withNul}}}, refused("watch_files", "paths")},
    };
    writeBytes(file, "old");
    for (const auto& [command, args, outcome] : cases) {
        EXPECT_EQ(asPair(call(command, args)), outcome) << command;
    }
    // Only the file and the home folder remain, so no command created, renamed or deleted
    // anything.
    EXPECT_EQ(testing::namesIn(root_), (std::vector<std::string>{"a.md", "home"}));
    EXPECT_EQ(readBytes(file), "old");

    // A long path comes ahead of its call, and is refused all the same.
    StagedArgs staged;
    appendStagedPiece(staged["path"], QString::fromStdString(withNul), static_cast<qsizetype>(withNul.size()));
    QJsonObject args;
    args.insert("path", QJsonValue::Null);
    // The staged path fills the null member, and the NUL check applies to it as it does to an
    // inline path.
    EXPECT_EQ(asPair(dispatch("delete_file", args, env_, std::move(staged))), refused("delete_file", "path"));
    EXPECT_EQ(readBytes(file), "old");

    // A document may hold U+0000: it is text, not a name.
    EXPECT_EQ(asPair(call("write_file_content", {{"path", file}, {"content", std::string("a\0b", 3)}})),
              okJson(nullptr));
    EXPECT_EQ(readBytes(file), std::string("a\0b", 3));
}

// Qt's JSON reader drops a U+FEFF that begins a string it keeps as UTF-8 (one without escapes,
// which wire form makes every string); each character must arrive as the page sent it.
TEST_F(CommandArgs, ByteOrderMarksArriveAsSent) {
    // The UTF-8 bytes of U+FEFF.
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<std::pair<std::string, std::string>> documents = {
        {"a document that begins with one", bom + "# 标题\n正文"},
        {"one on its own", bom},
        {"two", bom + bom + "x"},
        {"with plain ASCII after it", bom + "abc"},
        {"with escapes after it", bom + "\"q\" \\ 100%\r\n"},
        {"inside only", "a" + bom + "b"},
    };
    // Each document must come back byte for byte twice: through a file write, and through a backup
    // write read back.
    for (const auto& [name, content] : documents) {
        SCOPED_TRACE(name);
        EXPECT_EQ(asPair(call("write_file_content", {{"path", at("a.md")}, {"content", content}})), okJson(nullptr));
        EXPECT_EQ(readBytes(at("a.md")), content);
        EXPECT_EQ(asPair(call("write_backup_file", {{"content", content}})), okJson(nullptr));
        EXPECT_EQ(asPair(call("read_backup_file")), okJson(content));
    }
    writeBytes(at("old.md"), "");
    // A new name that begins with U+FEFF is kept, so the returned path carries it.
    EXPECT_EQ(asPair(call("rename_file", {{"path", at("old.md")}, {"newName", bom + "新.md"}})), okJson(at(bom + "新.md")));
    EXPECT_EQ(asPair(call("watch_files", {{"paths", {at(bom + "x.md")}}})), okJson(nullptr));

    // A long text comes in pieces, each the one element of an array, so that one beginning with
    // U+FEFF keeps it too.
    for (const std::u16string& piece : {std::u16string(u"\uFEFF中文"), std::u16string(u"\uFEFF"), std::u16string(u"\uFEFFa\nb")}) {
        const QString sent = QString::fromStdU16String(piece);
        // The piece goes through the path the transport uses. It is serialised as the one element
        // of an inner array, parsed back by Qt, and converted to CBOR. sentString must then return
        // exactly what was sent.
        const QByteArray message = QJsonDocument(QJsonArray{QJsonArray{sent}}).toJson(QJsonDocument::Compact);
        const QJsonArray parsed = QJsonDocument::fromJson(message).array().at(0).toArray();
        EXPECT_EQ(sentString(QCborArray::fromJsonArray(parsed).at(0)), sent);
    }
}

// Extra keys are ignored. A command that reads no keys accepts null, an array, or no args at all,
// the last given as QJsonValue::Undefined straight to dispatch.
TEST_F(CommandArgs, UnknownKeysAreIgnoredAndCommandsWithoutKeysTakeAnything) {
    EXPECT_EQ(asPair(call("path_info", {{"path", at("missing")}, {"extra", 1}})),
              okJson({{"exists", false}, {"is_dir", false}}));
    EXPECT_EQ(asPair(callRaw("get_app_version", "null")), okJson("1.0.3"));
    EXPECT_EQ(asPair(callRaw("get_app_version", "[1]")), okJson("1.0.3"));
    EXPECT_EQ(asPair(dispatch("get_app_version", QJsonValue::Undefined, env_)), okJson("1.0.3"));
}

// commandRuns tells the shell whether each command runs asynchronously or synchronously, and gives
// no answer for an unknown name. The asynchronous ones are the listing, the three backup commands
// and reveal_in_explorer.
TEST_F(CommandArgs, TheShellLearnsWhereEachCommandRuns) {
    for (const char* name :
         {"list_dir_files", "write_backup_file", "read_backup_file", "clear_backup_file", "reveal_in_explorer"}) {
        EXPECT_EQ(commandRuns(name), CommandRuns::Async) << name;
    }
    for (const char* name : {"read_file_content", "write_file_content", "path_info", "create_file", "create_dir",
                             "delete_file", "rename_file", "read_image_file", "save_image_file",
                             "open_in_default_app", "open_url", "get_app_version",
                             "get_launch_file", "append_log", "file_stamp", "watch_files"}) {
        EXPECT_EQ(commandRuns(name), CommandRuns::Sync) << name;
    }
    EXPECT_EQ(commandRuns("unknown"), std::nullopt);
}

}  // namespace
}  // namespace tolve
