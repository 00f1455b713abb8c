#pragma once
// String helpers the shell carries for its web and XML texts: trimming,
// percent-encoding in UTF-8, and the simple XML escapes.

#include <string>

namespace controls {

namespace NSStringSWString {

// Without white space and line breaks at either end.
std::string trim(const std::string& s);
// Every byte but letters, digits and "-._~" as %XX (upper-case hex).
std::string URLEncodedString(const std::string& s);
// %XX sequences as their bytes; a malformed one stays as written.
std::string URLDecodedString(const std::string& s);
std::string xmlSimpleEscapeString(const std::string& s);
std::string xmlSimpleEscapeStringNEW(const std::string& s);
std::string xmlSimpleUnescapeString(const std::string& s);

}  // namespace NSStringSWString

namespace NSMutableStringxml {

// & " ' > < as their entities.
void xmlSimpleEscape(std::string& s);
// The same, but & as "&amp;amp;" and < as "(lessthan)".
void xmlSimpleEscapeNEW(std::string& s);
// The entities back as characters, the apostrophe's several spellings and
// the line-break entities included, each replaced everywhere in turn: the
// quote, the apostrophes, CR, LF, the CR LF pair (so a pair has become two
// line breaks before its own turn), ">" and "<". "&amp;" comes last, so an
// escaped entity ("&amp;lt;") comes back as that entity's text, not as its
// character.
void xmlSimpleUnescape(std::string& s);

}  // namespace NSMutableStringxml

}  // namespace controls
