#include "utf8_text.h"

#include <QString>

#include <utility>

namespace tolve {
namespace {

struct LeadRule {
    size_t length;               // bytes of the whole sequence; 0 when the byte cannot lead
    unsigned char low, high;     // allowed range of the second byte
};

LeadRule ruleFor(unsigned char lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};  // no overlong forms
    if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};  // no overlong forms
    if (lead == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    return {0, 0, 0};
}

// How many bytes from bytes[i] form a valid prefix of a sequence (at least 1), and whether
// that prefix is the whole sequence.
std::pair<size_t, bool> scanSequence(std::string_view bytes, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const LeadRule rule = ruleFor(byte(i));
    if (rule.length <= 1) return {1, rule.length == 1};
    size_t k = i + 1;
    if (k < bytes.size() && byte(k) >= rule.low && byte(k) <= rule.high) {
        ++k;
        while (k < i + rule.length && k < bytes.size() && (byte(k) & 0xC0) == 0x80) ++k;
    }
    return {k - i, k - i == rule.length};
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const auto [length, complete] = scanSequence(bytes, i);
        if (!complete) return false;
        i += length;
    }
    return true;
}

std::string toUtf8Lossy(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + 8);
    for (size_t i = 0; i < bytes.size();) {
        // One replacement character stands for the longest broken prefix of a sequence.
        const auto [length, complete] = scanSequence(bytes, i);
        if (complete) {
            text.append(bytes.substr(i, length));
        } else {
            text.append("\xEF\xBF\xBD");
        }
        i += length;
    }
    return text;
}

std::string lowerCased(std::string_view text) {
    std::string lower(text);
    bool ascii = true;
    for (char& c : lower) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (ascii) return lower;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

}  // namespace tolve
