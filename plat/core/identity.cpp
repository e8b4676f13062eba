/*
 * Reads the account and host names as short GBK text, computes a block-wise file check code, and
 * makes and checks salted password records. The password path is layered: Sha256 hashes bytes,
 * HmacSha256 keys it, pbkdf2Sha256 iterates that, and hashPassword stores the result behind a
 * marker, the iteration count and a salt from randomBytes. passwordMatches validates such a
 * record, reads count and salt back out of it, derives again and compares. Hash state lives in
 * local objects, so nothing is kept between calls.
 */
#include "plat/core/identity.h"

#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "plat/core/gbk.h"

namespace plat {

namespace {

constexpr std::size_t kNameBytes = 15;  // fixed fields of 16 bytes with the terminator

// The cut falls on a character boundary, so the result can be shorter than the limit: eight
// two-byte characters (16 bytes) become seven (14 bytes). Characters GBK lacks arrive here already
// replaced by '?'.
std::string systemName(std::string utf8) { return cutGbk(utf8ToGbk(utf8), kNameBytes); }

// ---- CRC-16, polynomial 0x1021, MSB first --------------------------------------------------

constexpr std::array<std::uint16_t, 256> makeCrcTable() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    // The index stands in the high byte because bits leave at the top. For i = 1, seven shifts
    // give 0x8000 and the eighth drops that bit and XORs the polynomial, so t[1] is 0x1021.
    std::uint16_t c = static_cast<std::uint16_t>(i << 8);
    for (int b = 0; b < 8; ++b)
      c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
    t[i] = c;
  }
  return t;
}
constexpr auto kCrcTable = makeCrcTable();

// ---- SHA-256 ---------------------------------------------------------------------------------

constexpr std::uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie in 1..31, since a shift by 32 is undefined.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Streaming hash: update may be called repeatedly, then finish once. finish pads and compresses in
// place without resetting, so an object is spent afterwards; copy it beforehand to go on from the
// same prefix.
class Sha256 {
 public:
  void update(std::string_view data) {
    for (char c : data) {
      block_[used_++] = static_cast<unsigned char>(c);
      // A full block is compressed at once, so used_ is below 64 between calls and finish has room
      // for the 0x80 byte.
      if (used_ == 64) {
        compress();
        used_ = 0;
      }
    }
    bytes_ += data.size();
  }

  std::string finish() {
    std::uint64_t bits = bytes_ * 8;
    block_[used_++] = 0x80;
    // The last 8 bytes of the final block hold the bit length. A 55-byte message leaves used_ at
    // 56 and fits one block; a 56-byte message leaves 57 and needs a second.
    if (used_ > 56) {
      std::memset(block_ + used_, 0, 64 - used_);
      compress();
      used_ = 0;
    }
    std::memset(block_ + used_, 0, 56 - used_);
    for (int i = 0; i < 8; ++i) block_[56 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    compress();
    std::string out(32, '\0');
    for (int i = 0; i < 32; ++i) out[i] = static_cast<char>(h_[i / 4] >> (24 - 8 * (i % 4)));
    return out;
  }

 private:
  void compress() {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = std::uint32_t(block_[4 * i]) << 24 | std::uint32_t(block_[4 * i + 1]) << 16 |
             std::uint32_t(block_[4 * i + 2]) << 8 | std::uint32_t(block_[4 * i + 3]);
    // Each word depends on words up to 16 places back, so the schedule must be filled in ascending
    // order.
    for (int i = 16; i < 64; ++i) {
      std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6],
                  h = h_[7];
    for (int i = 0; i < 64; ++i) {
      std::uint32_t t1 =
          h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
      std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    h_[5] += f;
    h_[6] += g;
    h_[7] += h;
  }

  std::uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char block_[64] = {};
  std::size_t used_ = 0;
  std::uint64_t bytes_ = 0;
};

// HMAC-SHA256 with the padded key hashed once; each message then costs two copies and finishes.
class HmacSha256 {
 public:
  explicit HmacSha256(std::string_view key) {
    // Keys over one 64-byte block are replaced by their 32-byte digest; shorter ones are
    // zero-filled to 64.
    std::string k = key.size() > 64 ? sha256(key) : std::string(key);
    k.resize(64, '\0');
    std::string ipad(64, '\0'), opad(64, '\0');
    for (int i = 0; i < 64; ++i) {
      ipad[i] = static_cast<char>(k[i] ^ 0x36);
      opad[i] = static_cast<char>(k[i] ^ 0x5c);
    }
    // Each pad is exactly one block, so it is compressed here and the saved states hold no pending
    // bytes.
    inner_.update(ipad);
    outer_.update(opad);
  }
  // Authenticates a followed by b as one message, without joining them. Working on copies leaves
  // the keyed states intact for the next call.
  std::string mac(std::string_view a, std::string_view b = {}) const {
    Sha256 in = inner_;
    in.update(a);
    in.update(b);
    Sha256 out = outer_;
    out.update(in.finish());
    return out.finish();
  }

 private:
  Sha256 inner_, outer_;
};

}  // namespace

std::string userName() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // A missing entry also returns 0, with found left null, hence the separate test. pw_name points
  // into buf, which must outlive the conversion.
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
    return systemName(found->pw_name);
  for (const char* var : {"USER", "LOGNAME"})
    if (const char* v = std::getenv(var); v && *v) return systemName(v);
  return systemName(std::to_string(geteuid()));
}

std::string computerName() {
  char host[256] = {};
  // The last byte is withheld from the call and stays zero, so the name is terminated even if it
  // was truncated.
  if (gethostname(host, sizeof host - 1) != 0) return {};
  std::string name(host);
  return systemName(name.substr(0, name.find('.')));
}

std::uint16_t crc16Block(std::string_view block) {
  std::uint16_t crc = 0;
  for (char ch : block)
    crc = static_cast<std::uint16_t>(
        (crc << 8) ^ kCrcTable[((crc >> 8) ^ static_cast<unsigned char>(ch)) & 0xFF]);
  return crc;
}

// The CRC restarts at 0 for each block and the results are added: a 1000-byte file gives the CRC
// of 512 bytes plus that of 488.
std::uint16_t fileCrc16(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::uint16_t sum = 0;
  char block[512];
  while (in) {
    in.read(block, sizeof block);
    // A short last read sets the fail state but still delivers bytes, so the count decides, not
    // the stream state.
    std::streamsize n = in.gcount();
    if (n <= 0) break;
    sum = static_cast<std::uint16_t>(
        sum + crc16Block(std::string_view(block, static_cast<std::size_t>(n))));
  }
  return sum;  // a read that fails ends the file, as a short one does
}

std::string sha256(std::string_view data) {
  Sha256 h;
  h.update(data);
  return h.finish();
}

std::string pbkdf2Sha256(std::string_view password, std::string_view salt, unsigned iterations,
                         std::size_t length) {
  HmacSha256 prf(password);
  std::string out;
  out.reserve(length + 32);
  // Block numbers start at 1 and enter the MAC big-endian after the salt. A length of 40 takes two
  // 32-byte blocks, cut to 40 at the end.
  for (std::uint32_t blockIndex = 1; out.size() < length; ++blockIndex) {
    std::string index = {static_cast<char>(blockIndex >> 24), static_cast<char>(blockIndex >> 16),
                         static_cast<char>(blockIndex >> 8), static_cast<char>(blockIndex)};
    std::string u = prf.mac(salt, index);
    std::string t = u;
    // The first MAC above counts as iteration one, so counts 0 and 1 give the same output.
    for (unsigned i = 1; i < iterations; ++i) {
      u = prf.mac(u);
      for (std::size_t j = 0; j < t.size(); ++j) t[j] = static_cast<char>(t[j] ^ u[j]);
    }
    out += t;
  }
  out.resize(length);
  return out;
}

std::string randomBytes(std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked, so the loop continues from where it stopped.
  while (got < n) {
    ssize_t r = getrandom(out.data() + got, n - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    got += static_cast<std::size_t>(r);
  }
  return out;
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;  // lengths are not secret
  volatile unsigned char diff = 0;
  // Differences are gathered over the whole length with no early exit; volatile keeps the compiler
  // from adding one.
  for (std::size_t i = 0; i < a.size(); ++i) diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

namespace {
constexpr char kHashMarker[4] = {'K', 'V', 'H', '1'};
constexpr std::size_t kHashSaltSize = 16, kHashSize = 32;
constexpr std::size_t kHashRecordSize = 8 + kHashSaltSize + kHashSize;
// Checked before any derivation, so a damaged count cannot start billions of rounds.
constexpr unsigned kMaxIterations = 10'000'000;  // a larger count is damage, not a setting
}  // namespace

std::string hashPassword(std::string_view password, unsigned iterations) {
  // A stored 0 would be refused by isPasswordRecord.
  if (iterations == 0) iterations = 1;
  const std::string salt = randomBytes(kHashSaltSize);
  std::string out(kHashMarker, 4);
  // 60000 is 0xEA60 and is stored as 60 EA 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((iterations >> (8 * i)) & 0xFF);
  out += salt;
  out += pbkdf2Sha256(password, salt, iterations, kHashSize);
  return out;
}

namespace {
// Needs at least 8 bytes. The unsigned char cast stops a byte such as 0xEA from sign-extending
// over the higher bits.
unsigned iterationsOf(std::string_view stored) {
  unsigned iterations = 0;
  for (int i = 0; i < 4; ++i)
    iterations |= unsigned(static_cast<unsigned char>(stored[std::size_t(4 + i)])) << (8 * i);
  return iterations;
}
}  // namespace

bool isPasswordRecord(std::string_view stored) {
  if (stored.size() != kHashRecordSize || stored.substr(0, 4) != std::string_view(kHashMarker, 4))
    return false;
  const unsigned iterations = iterationsOf(stored);
  return iterations != 0 && iterations <= kMaxIterations;
}

// Derives with the record's own count and salt, so records made with different iteration counts
// can still be checked.
std::optional<bool> passwordMatches(std::string_view password, std::string_view stored) {
  if (!isPasswordRecord(stored)) return std::nullopt;
  const unsigned iterations = iterationsOf(stored);
  const std::string_view salt = stored.substr(8, kHashSaltSize);
  const std::string_view hash = stored.substr(8 + kHashSaltSize, kHashSize);
  return constantTimeEqual(pbkdf2Sha256(password, salt, iterations, kHashSize), hash);
}

}  // namespace plat
