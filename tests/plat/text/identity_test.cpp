/*
 * Checks the checksum, hashing, key derivation, password record and machine name functions of
 * plat. File checksums are compared with a separate bitwise CRC, and SHA-256 and PBKDF2 with fixed
 * vectors. The password test then relies on that derivation to rebuild the hash inside a stored
 * record, and alters copies of the record to see which ones are refused.
 */
#include "plat/core/identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plat/core/gbk.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;

std::string hex(std::string_view raw) {
  static const char* d = "0123456789abcdef";
  std::string s;
  // The unsigned type matters: a negative char shifted right would give a negative index into the
  // digit table.
  for (unsigned char c : raw) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// Straightforward bitwise CRC-16 (0x1021, initial 0), kept apart from the table-driven one.
std::uint16_t bitwiseCrc(std::string_view data) {
  std::uint16_t crc = 0;
  for (unsigned char byte : data) {
    for (int bit = 7; bit >= 0; --bit) {
      // Works from the highest bit down. The polynomial is applied when the bit leaving the
      // register differs from the incoming data bit, which spares appending sixteen zero bits to
      // the message.
      bool top = (crc & 0x8000) != 0;
      bool in = (byte >> bit) & 1;
      crc = static_cast<std::uint16_t>(crc << 1);
      if (top != in) crc ^= 0x1021;
    }
  }
  return crc;
}

TEST(Identity, Crc16OfBlocksAndFiles) {
  EXPECT_EQ(plat::crc16Block("123456789"), 0x31C3);  // the published check value
  EXPECT_EQ(plat::crc16Block(""), 0);

  kv::test::TempHome tmp;
  const fs::path dir = tmp.path();
  // The sizes lie around the 512-byte block: 513 makes one full block and a block of a single
  // byte, and 0 makes none.
  for (std::size_t size : {0u, 1u, 511u, 512u, 513u, 1300u, 4096u}) {
    std::string data;
    // Without the i / 7 term the pattern would repeat every 256 bytes, making all full blocks
    // equal and hiding a block that was read twice.
    for (std::size_t i = 0; i < size; ++i) data += static_cast<char>((i * 37 + i / 7) & 0xFF);
    fs::path file = dir / "data.bin";
    // The temporary stream closes at the end of this statement, so the data is in the file before
    // fileCrc16 opens it.
    std::ofstream(file, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    unsigned expected = 0;
    for (std::size_t at = 0; at < size; at += 512)
      expected += bitwiseCrc(std::string_view(data).substr(at, 512));
    // The file value is the sum of the block CRCs kept to 16 bits, hence the modulo.
    EXPECT_EQ(plat::fileCrc16(file.string()), expected % 65536) << size;
  }
  // The CRC restarts at every block: two blocks differ from one CRC over both.
  std::string twoBlocks(1024, 'x');
  std::ofstream(dir / "x.bin", std::ios::binary) << twoBlocks;
  EXPECT_EQ(plat::fileCrc16((dir / "x.bin").string()),
            static_cast<std::uint16_t>(2 * bitwiseCrc(std::string(512, 'x'))));
  // Zero is also the result for an empty file, so a caller cannot tell a missing file by this
  // value alone.
  EXPECT_EQ(plat::fileCrc16((dir / "missing.bin").string()), 0);
  EXPECT_EQ(plat::fileCrc16(dir.string()), 0);  // a folder is not a file
}

TEST(Identity, Sha256Vectors) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(testing::Message() << in.size() << " bytes: " << in.substr(0, 16));
    EXPECT_EQ(hex(plat::sha256(in)), out) << in.size();
  }
}

TEST(Identity, Pbkdf2Vectors) {
  struct Case {
    const char* password;
    const char* salt;
    unsigned iterations;
    std::size_t length;
    const char* expected;
  };
  // SHA-256 yields 32 bytes at a time, so a length of 64 needs two derived blocks and 40 takes the
  // second one cut to 8 bytes.
  const Case cases[] = {
      {"password", "salt", 1, 32,
       "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 4096, 32,
       "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      {"passwd", "salt", 1, 64,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000, 64,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.password << " / " << c.salt << ", " << c.iterations
                                    << " iterations, " << c.length << " bytes");
    EXPECT_EQ(hex(plat::pbkdf2Sha256(c.password, c.salt, c.iterations, c.length)), c.expected)
        << c.password;
  }
  // A key longer than the hash block is hashed first.
  std::string longKey(100, 'k');
  EXPECT_EQ(plat::pbkdf2Sha256(longKey, "s", 2, 32),
            plat::pbkdf2Sha256(plat::sha256(longKey), "s", 2, 32));
  EXPECT_EQ(plat::pbkdf2Sha256("p", "s", 1, 0), "");
}

TEST(Identity, RandomBytesAndComparison) {
  std::string a = plat::randomBytes(32), b = plat::randomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  // Two equal draws of 32 random bytes are so unlikely that a failure here means the source
  // repeats itself.
  EXPECT_NE(a, b);
  EXPECT_EQ(plat::randomBytes(0), "");
  EXPECT_TRUE(plat::constantTimeEqual(a, a));
  EXPECT_FALSE(plat::constantTimeEqual(a, b));
  EXPECT_FALSE(plat::constantTimeEqual("abc", "abcd"));
  EXPECT_FALSE(plat::constantTimeEqual("abc", "abd"));
  EXPECT_TRUE(plat::constantTimeEqual("", ""));
}

// A stored password: marker, iterations, salt, and the PBKDF2 of the password with that salt
// (checked against the RFC-tested derivation, not against the code that made it).
TEST(Identity, PasswordRecords) {
  const std::string stored = plat::hashPassword("tavo314", 1000);
  // The layout is 4 bytes of marker, 4 of iteration count, 16 of salt and 32 of derived key, 56 in
  // all. The offsets below depend on it.
  ASSERT_EQ(stored.size(), 56u);
  EXPECT_EQ(stored.substr(0, 4), "KVH1");
  EXPECT_EQ(hex(stored.substr(4, 4)), "e8030000");  // 1000, little-endian
  EXPECT_EQ(stored.substr(24), plat::pbkdf2Sha256("tavo314", stored.substr(8, 16), 1000, 32));
  EXPECT_EQ(stored.find("tavo314"), std::string::npos);
  EXPECT_NE(plat::hashPassword("tavo314", 1000), stored);  // a new salt each time

  // There are three outcomes: true, false for a wrong password, and nullopt when the stored text
  // is not a usable record.
  EXPECT_EQ(plat::passwordMatches("tavo314", stored), true);
  EXPECT_EQ(plat::passwordMatches("Tavo314", stored), false);
  EXPECT_EQ(plat::passwordMatches("tavo314 ", stored), false);
  EXPECT_EQ(plat::passwordMatches("", stored), false);
  // Not a record: the caller decides what that means.
  EXPECT_EQ(plat::passwordMatches("tavo314", stored.substr(0, 55)), std::nullopt);
  EXPECT_EQ(plat::passwordMatches("tavo314", "tavo314"), std::nullopt);
  std::string absurd = stored;
  // Byte 7 is the top byte of the little-endian count, so this raises it from 1000 to about 2.1
  // billion. The record is refused, which spares the caller a derivation of that length.
  absurd[7] = '\x7f';  // more than ten million iterations
  EXPECT_EQ(plat::passwordMatches("tavo314", absurd), std::nullopt);
  std::string zero = stored;
  // A count of zero is refused as well, since PBKDF2 needs at least one iteration.
  zero.replace(4, 4, std::string(4, '\0'));
  EXPECT_EQ(plat::passwordMatches("tavo314", zero), std::nullopt);
}

TEST(Identity, NamesFitTheirFields) {
  for (const std::string& name : {plat::userName(), plat::computerName()}) {
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 15u);
    // cutGbk drops a lead byte left alone at the end, so getting the name back unchanged shows
    // that it ends on a whole character.
    EXPECT_EQ(plat::cutGbk(name, 15), name);  // no character cut in half
  }
  EXPECT_EQ(plat::computerName().find('.'), std::string::npos);
}

}  // namespace
