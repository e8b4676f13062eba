// The RTF codec: escapes, skipped destinations, round trips and the size limit.
#include <gtest/gtest.h>

#include "plat/ui/rtf.h"

using namespace plat::ui;

namespace {

TEST(Rtf, ReadsTextEscapesAndSkipsDestinations) {
  const std::string doc =
      "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 "
      "\\'cb\\'ce\\'cc\\'e5;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "{\\*\\generator Riched20;}\\f0 A\\tab B\\par \\'b1\\'bd\\u955?x \\{\\}\\\\\\par\n}";
  const auto t = rtfToText(doc);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, QString::fromUtf8("A\tB\n苯λx {}\\"));
  EXPECT_FALSE(rtfToText("plain text"));
  // The header and closing brace push the document 8 bytes past the limit.
  EXPECT_FALSE(rtfToText("{\\rtf1 " + std::string(kRtfLimit, 'a') + "}"));
  EXPECT_EQ(*rtfToText("{\\rtf1 unterminated \\'b1"),
            QString::fromUtf8("unterminated \xEF\xBF\xBD"))
      << "a lone lead byte decodes as a replacement character";
}

TEST(Rtf, WritesWhatItReads) {
  // Tab, braces, backslash and newline all need escaping in RTF.
  const QString text = QString::fromUtf8("第一行\t{x}\\\n第二行 λ ✓");
  const auto back = rtfToText(textToRtf(text));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, text);
}

}  // namespace
