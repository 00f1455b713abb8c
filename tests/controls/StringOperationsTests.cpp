/*
 * Checks the string helpers for trimming, percent encoding and XML escapes against fixed pairs of
 * plain and encoded text, with the percent pairs run in both directions.
 */
#include <gtest/gtest.h>

#include "controls/StringOperations.h"

using namespace controls;

namespace {

TEST(StringOperations, TrimAndPercentEncodingRoundTrip) {
    EXPECT_EQ(NSStringSWString::trim(" \t\n a b \r\n"), "a b");
    EXPECT_EQ(NSStringSWString::trim(" \n "), "");
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // Each UTF-8 byte is encoded by itself, so é gives two escapes; a space becomes %20, and a
    // plus sign is encoded too.
    for (Case c : {Case{"a b", "a%20b"}, Case{"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
                   Case{"é", "%C3%A9"}, Case{"A-z_0.9~", "A-z_0.9~"}, Case{"", ""}}) {
        EXPECT_EQ(NSStringSWString::URLEncodedString(c.plain), c.encoded);
        EXPECT_EQ(NSStringSWString::URLDecodedString(c.encoded), c.plain);
    }
    // Malformed escapes come back unchanged instead of being dropped or cut short.
    for (const char* malformed : {"100%", "%4", "%zz", "%"}) EXPECT_EQ(NSStringSWString::URLDecodedString(malformed), malformed);
}

TEST(StringOperations, XmlEscapesAndTheirUnescape) {
    EXPECT_EQ(NSStringSWString::xmlSimpleEscapeString("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#x27;");
    EXPECT_EQ(NSStringSWString::xmlSimpleEscapeStringNEW("a<b&"), "a(lessthan)b&amp;amp;");
    struct Case {
        const char* escaped;
        const char* plain;
    };
    // "&amp;lt;" must give "&lt;" and not "<": text produced by one replacement is not unescaped
    // again.
    for (Case c : {Case{"a&lt;b&gt;&amp;&quot;c&#x27;", "a<b>&\"c'"}, Case{"&#x39;&#x92;&#x96;", "'''"},
                   // CR and LF are each read before the pair is looked for.
                   Case{"one&#x000D;&#x000A;two&#x000A;three&#x000D;four", "one\n\ntwo\nthree\nfour"},
                   Case{"&amp;lt;", "&lt;"}, Case{"&amp;amp;", "&amp;"}})
        EXPECT_EQ(NSStringSWString::xmlSimpleUnescapeString(c.escaped), c.plain) << c.escaped;
    const std::string text = "if a < b && c > \"d\" then 'e'";
    EXPECT_EQ(NSStringSWString::xmlSimpleUnescapeString(NSStringSWString::xmlSimpleEscapeString(text)), text);
}

}  // namespace
