/*
 * Checks the object archive against bytes laid out by hand as well as by round trips, so a mistake
 * made alike in reader and writer still shows. Bytes builds a document, readDocument turns it into
 * objects through the registry, and writeDocument must give the same bytes back. Classes and
 * objects share one running index that both directions must count alike, since later tags point
 * back by that number. Malformed documents must end in an ArchiveError that names the reason.
 */
#include "plat/core/archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ArchiveError;
using plat::ArchiveObject;
using plat::ArchiveReader;
using plat::ArchiveRegistry;
using plat::ArchiveWriter;

// Two small classes shaped like the report objects.
struct RectObj : ArchiveObject {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool filled = false;
  float weight = 0;
  std::string text;
  void* owner = nullptr;
  const char* className() const override { return "CRectObj"; }
  void serialize(ArchiveReader& ar) override {
    owner = ar.owner();
    left = ar.i32();
    top = ar.i32();
    right = ar.i32();
    bottom = ar.i32();
    filled = ar.boolean();
    weight = ar.f32();
    text = ar.string();
  }
  // Must put the fields out in the order the reading serialize takes them, as nothing in the
  // record marks one from the next. With empty text that is 16 + 2 + 4 + 1 = 23 bytes.
  void serialize(ArchiveWriter& ar) const override {
    ar.i32(left);
    ar.i32(top);
    ar.i32(right);
    ar.i32(bottom);
    ar.boolean(filled);
    ar.f32(weight);
    ar.string(text);
  }
};

struct GroupObj : ArchiveObject {
  double scale = 0;
  std::vector<std::unique_ptr<ArchiveObject>> items;  // null entries allowed
  const char* className() const override { return "CGroupObj"; }
  void serialize(ArchiveReader& ar) override {
    scale = ar.f64();
    const std::uint32_t n = ar.count(2);  // each entry holds at least a tag
    // The true lets a null entry through; readDocument leaves it out, and a zero tag there is an
    // error.
    for (std::uint32_t i = 0; i < n; ++i) items.push_back(ar.object(true));
  }
  void serialize(ArchiveWriter& ar) const override {
    ar.f64(scale);
    ar.count(static_cast<std::uint32_t>(items.size()));
    for (const auto& it : items) ar.object(it.get());
  }
};

// Has no fields, so a further object of this class costs just its 2-byte tag.
struct DotObj : ArchiveObject {
  const char* className() const override { return "CDotObj"; }
  void serialize(ArchiveReader&) override {}
  void serialize(ArchiveWriter&) const override {}
};

ArchiveRegistry registry() {
  ArchiveRegistry r;
  r.add("CRectObj", [] { return std::make_unique<RectObj>(); });
  r.add("CGroupObj", [] { return std::make_unique<GroupObj>(); });
  r.add("CDotObj", [] { return std::make_unique<DotObj>(); });
  return r;
}

// A document: a count, then that many objects.
std::vector<std::unique_ptr<ArchiveObject>> readDocument(std::string_view bytes,
                                                         void* owner = nullptr) {
  const auto reg = registry();
  ArchiveReader ar(bytes, reg, owner);
  std::vector<std::unique_ptr<ArchiveObject>> objs;
  const std::uint32_t n = ar.count(2);
  for (std::uint32_t i = 0; i < n; ++i) objs.push_back(ar.object());
  // Bytes left over mean that the reader and the document disagree on some length, even when every
  // object was made.
  if (ar.bytesLeft() != 0) throw ArchiveError("trailing bytes");
  return objs;
}

std::string writeDocument(const std::vector<std::unique_ptr<ArchiveObject>>& objs) {
  ArchiveWriter ar;
  ar.count(static_cast<std::uint32_t>(objs.size()));
  for (const auto& o : objs) ar.object(o.get());
  return ar.data();
}

// Little-endian bytes built by hand.
struct Bytes {
  std::string s;
  Bytes& u8(unsigned v) {
    s += static_cast<char>(v);
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& raw(std::string_view t) {
    s += t;
    return *this;
  }
  // The tag 0xFFFF announces a class not met before: then come a version word of 0, the name's
  // length as a word, and the name. CRectObj takes 2 + 2 + 2 + 8 = 14 bytes.
  Bytes& newClass(std::string_view name) {
    return u16(0xFFFF).u16(0).u16(static_cast<unsigned>(name.size())).raw(name);
  }
  // A CRectObj record: four ints, BOOL as WORD, float 1.5, then the text with its length.
  Bytes& rect(std::int32_t base, std::string_view lengthAndText) {
    for (int i = 0; i < 4; ++i) u32(static_cast<std::uint32_t>(base + i));
    return u16(1).u32(0x3FC00000).raw(lengthAndText);
  }
};

std::string shortText() { return std::string("\x05") + "\xD1\xF9\xC6\xB7!"; }
std::string wordText() { return std::string("\xFF\x2C\x01") + std::string(300, 'w'); }
// After 0xFF, a word of 0xFFFF passes on to a 32-bit length: 70 11 01 00 is 0x00011170, 70000. The
// 7 keeps the last zero byte, which would otherwise be dropped.
std::string dwordText() {
  return std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7) + std::string(70000, 'd');
}

// The tag 0x8001 is the top bit plus index 1, the class CRectObj; it stays good inside the group
// because items draw on the same numbering as the document. The double 2.0 is 0x4000000000000000,
// so its low half goes first as zero.
std::string fixture() {
  Bytes b;
  b.u16(3);                                        // three objects
  b.newClass("CRectObj").rect(10, shortText());    // class 1, object 2
  b.u16(0x8001).rect(20, wordText());              // object 3, of class 1
  b.newClass("CGroupObj").u32(0).u32(0x40000000);  // class 4, object 5; scale 2.0
  b.u16(2).u16(0x8001).rect(30, dwordText());      // two items: object 6, then a null
  b.u16(0);
  return b.s;
}

TEST(Archive, HandBuiltFixtureReadsAndWritesBackIdentically) {
  const std::string bytes = fixture();
  int owner = 0;
  auto objs = readDocument(bytes, &owner);
  ASSERT_EQ(objs.size(), 3u);
  auto* first = dynamic_cast<RectObj*>(objs[0].get());
  auto* second = dynamic_cast<RectObj*>(objs[1].get());
  auto* group = dynamic_cast<GroupObj*>(objs[2].get());
  ASSERT_TRUE(first && second && group);
  EXPECT_EQ(first->owner, &owner);
  EXPECT_EQ(first->left, 10);
  EXPECT_EQ(first->bottom, 13);
  EXPECT_TRUE(first->filled);
  EXPECT_EQ(first->weight, 1.5f);
  EXPECT_EQ(first->text, "\xD1\xF9\xC6\xB7!");
  EXPECT_EQ(second->text, std::string(300, 'w'));
  EXPECT_EQ(group->scale, 2.0);
  ASSERT_EQ(group->items.size(), 2u);
  EXPECT_EQ(dynamic_cast<RectObj&>(*group->items[0]).text.size(), 70000u);
  EXPECT_EQ(group->items[1], nullptr);

  // Holds only if the writer hands out indexes in reading order and picks the same length forms.
  EXPECT_EQ(writeDocument(objs), bytes);
}

TEST(Archive, StringAndCountLengthForms) {
  // Sizes on both sides of each switch. As a text length 0xFFFE already needs the 7-byte head,
  // since FF FE FF marks wide-character text, while as a count it still fits in a word.
  for (std::size_t n : {0u, 254u, 255u, 0xFFFDu, 0xFFFEu, 0x10000u}) {
    ArchiveWriter w;
    w.count(static_cast<std::uint32_t>(n));
    w.string(std::string(n, 'x'));
    const std::size_t head = n < 255 ? 1 : n < 0xFFFE ? 3 : 7;
    EXPECT_EQ(w.data().size(), head + n + (n < 0xFFFF ? 2 : 6)) << n;
    const auto reg = registry();
    ArchiveReader r(w.data(), reg);
    EXPECT_EQ(r.count(), n);  // n one-byte records fit in the text that follows
    EXPECT_EQ(r.string().size(), n);
    EXPECT_EQ(r.bytesLeft(), 0u);
  }
}

TEST(Archive, ClassIndexesFrom0x7FFFUseTheLongTag) {
  std::vector<std::unique_ptr<ArchiveObject>> objs;
  // The first DotObj uses two indexes, its class and itself, the others one each: 1 + 0x7FFF =
  // 0x8000 are used up, and the next class gets 0x8001.
  for (int i = 0; i < 0x7FFF; ++i)
    objs.push_back(std::make_unique<DotObj>());  // class 1, objects 2..0x8000
  objs.push_back(std::make_unique<RectObj>());   // class 0x8001
  objs.push_back(std::make_unique<RectObj>());
  const std::string bytes = writeDocument(objs);
  // The last object: 0x7FFF, then 0x80008001, then its 23-byte record.
  const std::string tail = bytes.substr(bytes.size() - 23 - 6, 6);
  // The short tag has 15 bits for the index and keeps 0x7FFF as the escape; the long form carries
  // the class bit at the top of 32.
  EXPECT_EQ(tail, std::string("\xFF\x7F\x01\x80\x00\x80", 6));
  auto back = readDocument(bytes);
  ASSERT_EQ(back.size(), objs.size());
  EXPECT_NE(dynamic_cast<RectObj*>(back.back().get()), nullptr);
  EXPECT_EQ(writeDocument(back), bytes);
}

TEST(Archive, RefusedInputs) {
  const std::string rectRecord = Bytes().rect(1, "\x01z").s;
  std::string deep = Bytes().u16(1).newClass("CGroupObj").s;
  // Each turn adds a scale of 0, a count of one and the tag of another CGroupObj. The bytes stop
  // after the last tag, so without a depth limit the error would be about the end of data.
  for (int i = 0; i < 150; ++i) deep += Bytes().u32(0).u32(0).u16(1).u16(0x8001).s;
  // The offsets name where the failed read began: after the count, the class and one int that is 2
  // + 14 + 4 = 20. A count of 40 objects would need at least 80 bytes where 38 are left.
  struct Case {
    const char* reason;  // part of the error text
    std::string bytes;
  } cases[] = {
      {"unknown class", Bytes().u16(1).newClass("CNoSuchObj").s},
      {"class version 1",
       Bytes().u16(1).u16(0xFFFF).u16(1).u16(8).raw("CRectObj").raw(rectRecord).s},
      {"class name of bad length", Bytes().u16(1).u16(0xFFFF).u16(0).u16(0).s},
      {"class name of bad length", Bytes().u16(1).newClass(std::string(64, 'C')).s},
      {"missing object", Bytes().u16(1).u16(0).s},
      {"reference to an object already read",
       Bytes().u16(2).newClass("CRectObj").raw(rectRecord).u16(0x0002).s},
      {"class index names no class (at byte 40)",
       Bytes().u16(2).newClass("CRectObj").raw(rectRecord).u16(0x8002).s},
      {"class index names no class (at byte 2)", Bytes().u16(1).u16(0x8001).raw(rectRecord).s},
      {"reference to an object already read",
       Bytes().u16(2).newClass("CRectObj").raw(rectRecord).u16(0x7FFF).u32(2).s},
      {"count beyond the data left", Bytes().u16(40).newClass("CRectObj").raw(rectRecord).s},
      {"count beyond the data left", Bytes().u16(0xFFFF).u32(0xFFFFFFFF).s},
      {"text longer than the data left",
       Bytes().u16(1).newClass("CRectObj").rect(1, "\x0Ashort").s},
      {"text longer than the data left",
       Bytes()
           .u16(1)
           .newClass("CRectObj")
           .rect(1, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7))
           .s},
      {"wide-character text",
       Bytes().u16(1).newClass("CRectObj").rect(1, std::string("\xFF\xFE\xFF\x01\x00", 5)).s},
      {"end of data inside a record (at byte 20)",
       Bytes().u16(1).newClass("CRectObj").u32(1).u16(7).s},
      {"end of data inside a record (at byte 40)",
       Bytes().u16(2).newClass("CRectObj").raw(rectRecord).u8(0xFF).s},
      {"end of data inside a record (at byte 8)",
       Bytes().u16(1).u16(0xFFFF).u16(0).u16(8).raw("CRect").s},
      {"objects nested too deeply", deep},
  };
  // The reason is looked for inside the message, so the reader's wording and this table must
  // change together. An exception of another type is not caught here and fails the test.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reason << " (" << c.bytes.size() << " bytes)");
    try {
      readDocument(c.bytes);
      ADD_FAILURE() << c.reason << ": accepted";
    } catch (const ArchiveError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
