/*
 * Turns the object a page sends for a command into typed values checked against the command's
 * declared ArgSpecs. decodeArgs walks the specs in declared order and finds each key exactly. It
 * takes a staged string when the value is null or a staged-bytes placeholder, and otherwise
 * decodes by kind. The first failure stops everything and returns an error naming the command and
 * key. The result, a CommandArgs, keeps the values in that order and is read back by key through
 * text, bytes or texts.
 */
#include "command_args.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "sent_strings.h"
#include "wire_text.h"

namespace tolve {

// A linear scan, since a command declares only a few keys.
const CommandArgs::Value& CommandArgs::find(std::string_view key) const {
    for (const auto& [name, value] : values_) {
        if (name == key) return value;
    }
    throw std::logic_error("undeclared argument " + std::string(key));
}

const std::string& CommandArgs::text(std::string_view key) const {
    // std::get throws std::bad_variant_access if the key was declared with another kind.
    return std::get<std::string>(find(key));
}

const std::vector<unsigned char>& CommandArgs::bytes(std::string_view key) const {
    return std::get<std::vector<unsigned char>>(find(key));
}

const std::vector<std::string>& CommandArgs::texts(std::string_view key) const {
    return std::get<std::vector<std::string>>(find(key));
}

namespace {

// For example: invalid args `path` for command `read_file`: expected a string, found number.
std::string invalidArg(std::string_view command, std::string_view key, const std::string& why) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + why;
}

std::string typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool: return "boolean";
    case QJsonValue::Double: return "number";
    case QJsonValue::String: return "string";
    case QJsonValue::Array: return "array";
    case QJsonValue::Object: return "object";
    // Covers both Null and Undefined.
    default: return "null";
    }
}

// Wire text as plain UTF-8; a malformed one (only a broken sender makes it) as it came.
std::string plainText(const QString& wire) {
    return wireTextToUtf8(wire).value_or(wire.toStdString());
}

// The value with its strings out of wire form, for quoting it in an error text.
QJsonValue plainValue(const QJsonValue& value) {
    // Keys and nested values are decoded as well, so a quoted value reads as the page meant it.
    if (value.isString()) return toQString(plainText(value.toString()));
    if (value.isArray()) {
        QJsonArray plain;
        for (const QJsonValue& element : value.toArray()) plain.append(plainValue(element));
        return plain;
    }
    if (value.isObject()) {
        QJsonObject plain;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            plain.insert(toQString(plainText(it.key())), plainValue(it.value()));
        }
        return plain;
    }
    return value;
}

// The compact JSON text of a value as the page sent it.
std::string jsonText(const QJsonValue& value) {
    // QJsonDocument holds only arrays and objects: wrap the value and cut the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{plainValue(value)}).toJson(QJsonDocument::Compact);
    // A string "a" wraps to ["a"], and cutting the first and last byte leaves "a".
    return wrapped.mid(1, wrapped.size() - 2).toStdString();
}

// "newName", "new_name" and "NewName" all fold to "newname".
std::string folded(std::string_view key) {
    // Dropping underscores and hyphens and lowering case makes spellings comparable only for the
    // hint. Key matching itself stays exact.
    std::string fold;
    for (char c : key) {
        if (c != '_' && c != '-') fold += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return fold;
}

std::string missingArg(std::string_view command, std::string_view key, const QJsonObject& object) {
    std::string text = "command " + std::string(command) + " missing required key " + std::string(key);
    // Only the first given key that folds alike is named, e.g. "missing required key newName
    // (found `new_name`)".
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string given = plainText(it.key());
        if (folded(given) == folded(key)) return text + " (found `" + given + "`)";
    }
    return text;
}

bool namesSomething(ArgKind kind) {
    return kind == ArgKind::Path || kind == ArgKind::Name || kind == ArgKind::PathList;
}

MaybeFailure refuseNul(std::string_view command, const ArgSpec& arg, std::string_view text) {
    // Text arguments may hold U+0000. Only names and paths are refused.
    if (namesSomething(arg.kind) && text.find('\0') != std::string_view::npos) {
        return Failure{invalidArg(command, arg.key, "a path or name cannot hold the character U+0000")};
    }
    return std::nullopt;
}

// `sent` is the same value as `value`, read as it was sent (sent_strings.h).
Fallible<CommandArgs::Value> decodeText(std::string_view command, const ArgSpec& arg, const QJsonValue& value,
                                        const QCborValue& sent) {
    // The type is checked on the parsed value, but the text is read from `sent`, the same member
    // as it was sent.
    if (!value.isString()) {
        return Failure{invalidArg(command, arg.key, "expected a string, found " + typeName(value))};
    }
    auto text = wireTextToUtf8(sentString(sent));
    // Wire text that does not decode fails here rather than reaching the command.
    if (!text) return Failure{invalidArg(command, arg.key, "malformed string encoding")};
    if (auto refusal = refuseNul(command, arg, *text)) return *refusal;
    return CommandArgs::Value(std::move(*text));
}

Fallible<CommandArgs::Value> decodeTexts(std::string_view command, const ArgSpec& arg, const QJsonValue& value,
                                         const QCborValue& sent) {
    if (!value.isArray()) {
        return Failure{invalidArg(command, arg.key, "expected an array of strings, found " + typeName(value))};
    }
    const QJsonArray elements = value.toArray();
    const QCborArray sentElements = sent.toArray();
    std::vector<std::string> texts;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonValue element = elements.at(i);
        // A non-string element and one whose wire text will not decode both give the same error,
        // quoting the element. Index i of the sent array matches index i of the parsed one.
        auto text = element.isString() ? wireTextToUtf8(sentString(sentElements.at(i))) : std::nullopt;
        if (!text) return Failure{invalidArg(command, arg.key, "expected a string, found " + jsonText(element))};
        if (auto refusal = refuseNul(command, arg, *text)) return *refusal;
        texts.push_back(std::move(*text));
    }
    return CommandArgs::Value(std::move(texts));
}

Fallible<CommandArgs::Value> decodeStaged(std::string_view command, const ArgSpec& arg, std::string& staged) {
    // A staged plain string cannot stand in for bytes or a list. Those kinds take only their own
    // forms.
    if (arg.kind == ArgKind::Bytes) return Failure{invalidArg(command, arg.key, "expected an array of bytes, found string")};
    if (arg.kind == ArgKind::PathList) return Failure{invalidArg(command, arg.key, "expected an array of strings, found string")};
    if (auto refusal = refuseNul(command, arg, staged)) return *refusal;
    // The staged text is moved out, which is why decodeArgs takes `staged` by value.
    return CommandArgs::Value(std::move(staged));
}

// The placeholder of a byte array sent ahead as base64 text (staged_text.h).
bool marksStagedBytes(const QJsonValue& value) {
    // The placeholder is an object whose "staged" member is the string "bytes".
    return value.isObject() && value.toObject().value(QLatin1StringView("staged")) == QLatin1StringView("bytes");
}

Fallible<CommandArgs::Value> decodeStagedBytes(std::string_view command, const ArgSpec& arg, const std::string& text) {
    // With AbortOnBase64DecodingErrors, any character outside base64 makes the result false
    // instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return Failure{invalidArg(command, arg.key, "expected an array of bytes, found malformed base64")};
    return CommandArgs::Value(std::vector<unsigned char>(decoded.decoded.begin(), decoded.decoded.end()));
}

Fallible<CommandArgs::Value> decodeBytes(std::string_view command, const ArgSpec& arg, const QJsonValue& value) {
    if (!value.isArray()) {
        return Failure{invalidArg(command, arg.key, "expected an array of bytes, found " + typeName(value))};
    }
    const QJsonArray array = value.toArray();
    std::vector<unsigned char> bytes;
    bytes.reserve(array.size());
    for (const QJsonValue& element : array) {
        // Only whole numbers 0..255 are bytes: 256, -1, 1.5 and "1" are not.
        const double number = element.toDouble(-1);
        // 255 passes, while 256, -1 and 1.5 fail, since floor(1.5) = 1 ≠ 1.5.
        if (!element.isDouble() || number < 0 || number > 255 || number != std::floor(number)) {
            return Failure{invalidArg(command, arg.key, "expected an integer from 0 to 255, found " + jsonText(element))};
        }
        bytes.push_back(static_cast<unsigned char>(number));
    }
    return CommandArgs::Value(std::move(bytes));
}

}  // namespace

Fallible<CommandArgs> decodeArgs(std::string_view command, std::span<const ArgSpec> expected, const QJsonValue& args,
                                 StagedArgs staged) {
    CommandArgs decoded;
    // No declared keys means no check, even of the arguments' type.
    if (expected.empty()) return decoded;  // nothing to read: whatever came along is ignored
    // Missing arguments read as an empty object, so the first declared key is reported missing.
    if (args.isUndefined()) return decodeArgs(command, expected, QJsonObject(), std::move(staged));
    if (!args.isObject()) {
        return Failure{"invalid args for command `" + std::string(command) + "`: expected an object, found " +
                       typeName(args)};
    }
    const QJsonObject object = args.toObject();
    // Built once, so each string's sent form can be looked up by the same key.
    const QCborMap sent = QCborMap::fromJsonObject(object);  // the same members, shared, not copied
    for (const ArgSpec& arg : expected) {
        // The key must match exactly. A near miss only shows up in the missing-key hint.
        const auto found = object.constFind(QLatin1StringView(arg.key.data(), arg.key.size()));
        if (found == object.constEnd()) return Failure{missingArg(command, arg.key, object)};
        const bool stagedBytes = arg.kind == ArgKind::Bytes && marksStagedBytes(*found);
        // The staged map is consulted only for a null value or a staged-bytes placeholder. A null
        // with no staged entry falls through to decoding by kind and fails as "found null".
        const auto stagedText = found->isNull() || stagedBytes ? staged.find(arg.key) : staged.end();
        // The first matching case wins: staged bytes, then staged text, then bytes, then a list,
        // and any other kind is one string.
        auto value = stagedText != staged.end() && stagedBytes ? decodeStagedBytes(command, arg, stagedText->second)
                     : stagedText != staged.end()    ? decodeStaged(command, arg, stagedText->second)
                     : arg.kind == ArgKind::Bytes    ? decodeBytes(command, arg, *found)
                     : arg.kind == ArgKind::PathList ? decodeTexts(command, arg, *found, sent.value(found.key()))
                                                     : decodeText(command, arg, *found, sent.value(found.key()));
        if (!value.ok()) return value.failure();
        // The stored key views the spec's key text, so that text must outlive the result.
        decoded.add(arg.key, std::move(value.value()));
    }
    return decoded;
}

}  // namespace tolve
