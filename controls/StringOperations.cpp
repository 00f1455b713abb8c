/*
 * Trims, percent-encodes and decodes, and escapes or unescapes text for XML. The copying XML
 * functions duplicate their argument and hand it to the in-place ones, which run an ordered list
 * of whole-string replacements. Each replacement works on the result of the one before, so the
 * order within a list matters.
 */
#include "controls/StringOperations.h"

#include <cctype>
#include <initializer_list>
#include <utility>

namespace controls {

namespace {

// The search resumes after the inserted text, so a replacement that contains its own pattern, such
// as "&" to "&amp;", ends instead of matching itself forever. An empty pattern would match
// everywhere and is ignored.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

void replaceInOrder(std::string& s, std::initializer_list<std::pair<const char*, const char*>> steps) {
    for (auto [from, to] : steps) replaceAll(s, from, to);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace NSStringSWString {

std::string trim(const std::string& s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    size_t from = 0, to = s.size();
    while (from < to && blank(s[from])) ++from;
    while (to > from && blank(s[to - 1])) --to;
    return s.substr(from, to - from);
}

std::string URLEncodedString(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string URLDecodedString(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must exist before they are read: "%41" gives 4 * 16 + 1 = 65, "A", while a
        // "%4" at the end is copied as it stands.
        int high = i + 2 < s.size() && s[i] == '%' ? hexValue(s[i + 1]) : -1;
        int low = high >= 0 ? hexValue(s[i + 2]) : -1;
        if (s[i] == '%' && high >= 0 && low >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string xmlSimpleEscapeString(const std::string& s) {
    std::string copy = s;
    NSMutableStringxml::xmlSimpleEscape(copy);
    return copy;
}

std::string xmlSimpleEscapeStringNEW(const std::string& s) {
    std::string copy = s;
    NSMutableStringxml::xmlSimpleEscapeNEW(copy);
    return copy;
}

std::string xmlSimpleUnescapeString(const std::string& s) {
    std::string copy = s;
    NSMutableStringxml::xmlSimpleUnescape(copy);
    return copy;
}

}  // namespace NSStringSWString

namespace NSMutableStringxml {

void xmlSimpleEscape(std::string& s) {
    // The ampersand goes first; later, it would escape the entities just written, turning "<" into
    // "&amp;lt;".
    replaceInOrder(s, {{"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&#x27;"}, {">", "&gt;"}, {"<", "&lt;"}});
}

void xmlSimpleEscapeNEW(std::string& s) {
    // xmlSimpleUnescape does not reverse this fully: "&" comes back as "&amp;" and "(lessthan)"
    // stays.
    replaceInOrder(s, {{"&", "&amp;amp;"}, {"\"", "&quot;"}, {"'", "&#x27;"}, {">", "&gt;"}, {"<", "(lessthan)"}});
}

void xmlSimpleUnescape(std::string& s) {
    replaceInOrder(s, {{"&quot;", "\""}, {"&#x27;", "'"}, {"&#x39;", "'"}, {"&#x92;", "'"}, {"&#x96;", "'"},
                       {"&#x000D;", "\n"}, {"&#x000A;", "\n"}, {"&#x000D;&#x000A;", "\n"}, {"&gt;", ">"},
                       {"&lt;", "<"}, {"&amp;", "&"}});
}

}  // namespace NSMutableStringxml

}  // namespace controls
