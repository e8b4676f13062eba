/*
 * Keeps registry-like keys with typed values in one text file that several processes can share. A
 * Store holds the parsed file as a map by case-folded path; a Key is just a path with a shared
 * Store and looks its data up anew on each call. Reads go through Impl::refresh(), which parses
 * again only when the file has changed, and changes go through Impl::write(), which edits a copy
 * under a file lock. Both need the caller to hold Impl::mutex. Text is GBK in memory and UTF-8 in
 * the file. The last part builds the key paths, with an optional instance suffix.
 */
#include "plat/core/settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"

namespace plat::reg {
namespace {

// 64u << 20 is 67108864 bytes. refresh() does not read a larger file but treats it like one that
// cannot be parsed.
constexpr std::uint64_t maxFileBytes = 64u << 20;  // far beyond any real settings file
// Counted in GBK bytes: 127 two-byte characters fit in one name, 128 do not.
constexpr std::size_t maxNameBytes = 255;          // one key name, as the registry allowed

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// --- Text conversion: the file holds UTF-8, the program GBK ----------------------------------

// GBK text to UTF-8; nullopt when the bytes are not GBK (nothing is silently replaced).
std::optional<std::string> gbkToUtf8Strict(std::string_view s) {
  // ASCII bytes are the same in both encodings, so the conversion and the check are skipped.
  if (isAscii(s)) return std::string(s);
  std::string utf8 = gbkToUtf8(s);
  // Converting back must give the same bytes. Anything that was replaced or lost on the way shows
  // up as a difference.
  if (plat::utf8ToGbk(utf8) != s) return std::nullopt;
  return utf8;
}

// Length of the valid UTF-8 sequence at the start of s, or 0.
std::size_t utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto c = static_cast<unsigned char>(s[0]);
  // The top bits of the first byte give the length: 0xE4 >> 4 is 14, so three bytes. A
  // continuation byte such as 0x80 matches none of the patterns and gives 0.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  return n;
}

// UTF-8 from the file to GBK: a character GBK lacks (a hand-edited file) becomes '?';
// invalid UTF-8 gives nullopt.
std::optional<std::string> utf8ToGbkChecked(std::string_view s) {
  if (isAscii(s)) return std::string(s);
  // Checks the whole text before converting any of it. Each step advances by at least one byte,
  // since a length of 0 returns at once.
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8SequenceLength(s.substr(i));
    if (n == 0) return std::nullopt;
    i += n;
  }
  return plat::utf8ToGbk(s);
}

// --- JSON string literals ----------------------------------------------------------------------

void appendJsonString(std::string& out, std::string_view utf8) {
  // Escaping the line feed is essential: parse() cuts the file into lines before it looks at
  // strings, so a raw one would break the entry in two.
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one code point as one to four bytes: 0x4E2D gives E4 B8 AD. Surrogate values must be kept
// out by the caller, as parseJsonString() does.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Parses a JSON string literal at the start of `s`, advancing past it.
std::optional<std::string> parseJsonString(std::string_view& s) {
  // On failure `s` is left as it was; it advances only when the closing quote is found. That lets
  // callers check what follows the literal.
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  std::size_t i = 1;
  auto hex4 = [&](std::size_t at) -> std::optional<std::uint32_t> {
    if (at + 4 > s.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int d = hexDigit(s[at + k]);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        auto cp = hex4(i + 1);
        if (!cp) return std::nullopt;
        // Moves to the last of the four digits; the increment at the end of the loop steps past
        // it.
        i += 4;
        if (*cp >= 0xD800 && *cp <= 0xDBFF) {
          if (i + 2 >= s.size() || s[i + 1] != '\\' || s[i + 2] != 'u') return std::nullopt;
          auto low = hex4(i + 3);
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          // Joins a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200, which is
          // 0x1F600. A half without its partner is refused.
          cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
          i += 6;
        } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
          return std::nullopt;
        }
        appendUtf8(out, *cp);
        break;
      }
      default:
        return std::nullopt;
    }
    ++i;
  }
  // The text ended before a closing quote.
  return std::nullopt;
}

// --- Key paths --------------------------------------------------------------------------------

// The components of a '\'-separated key path (a GBK trail byte '\' does not separate).
// Leading and trailing separators are ignored; nullopt for an empty component, a control
// character or an overlong name.
std::optional<std::vector<std::string>> splitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    // Both bytes of a GBK character are copied together, because the second may have the value of
    // '\' and must not end the component.
    if (isLeadByte(c) && i + 1 < path.size() &&
        isTrailByte(static_cast<unsigned char>(path[i + 1]))) {
      cur += path[i];
      cur += path[++i];
      continue;
    }
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (c == '\\') {
      parts.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    cur += path[i];
  }
  parts.push_back(std::move(cur));
  // Drops at most one empty component at each end: `\A\B\` gives A and B. With two separators in
  // front an empty component remains, and the path is refused below.
  if (!parts.empty() && parts.front().empty()) parts.erase(parts.begin());
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  if (parts.empty()) return std::nullopt;
  for (const auto& p : parts)
    if (p.empty() || p.size() > maxNameBytes) return std::nullopt;
  return parts;
}

std::string joinKeyPath(const std::vector<std::string>& parts, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return out;
}

// A path as the store looks it up, or nullopt when it is no key path.
std::optional<std::string> normalPath(std::string_view path) {
  // Joining the parts again removes the outer separators, so `\A\B` and `A\B` lead to the same
  // key. The spelling is kept; folding the case is left to the callers.
  auto parts = splitKeyPath(path);
  if (!parts) return std::nullopt;
  return joinKeyPath(*parts, parts->size());
}

}  // namespace

// --- The store --------------------------------------------------------------------------------

struct Store::Value {
  enum class Type { Dword, Sz, Binary };
  Type type = Type::Sz;
  std::uint32_t dword = 0;
  std::string bytes;  // GBK text for Sz, raw bytes for Binary
  // write() relies on this comparison to recognise a change that changed nothing.
  bool operator==(const Value&) const = default;
};

namespace {

// The map key is the folded path, while `path` keeps the spelling for the file and for listings.
// Values stay in the order they were added.
struct KeyData {
  std::string path;  // spelt as first created
  std::vector<std::pair<std::string, Store::Value>> values;
  bool operator==(const KeyData&) const = default;

  // Compares names without regard to case. The pointer is valid only until `values` changes, so
  // readValue() copies the value while it holds the lock.
  const Store::Value* find(std::string_view name) const {
    for (const auto& [n, v] : values)
      if (equalsNoCase(n, name)) return &v;
    return nullptr;
  }
};

using KeyMap = std::map<std::string, KeyData>;  // by case-folded path, so listed in order

// The keys strictly under `folded`, which follow each other in the map.
std::pair<KeyMap::const_iterator, KeyMap::const_iterator> subkeysOf(const KeyMap& keys,
                                                                    const std::string& folded) {
  // The separator at the end keeps out siblings that merely begin alike: for `a\b` the prefix is
  // `a\b\`, which matches `a\b\c` but not `a\bc`.
  const std::string prefix = folded + '\\';
  auto first = keys.lower_bound(prefix);
  auto last = first;
  while (last != keys.end() && last->first.compare(0, prefix.size(), prefix) == 0) ++last;
  return {first, last};
}

bool keyExistsIn(const KeyMap& keys, const std::string& folded) {
  if (keys.count(folded)) return true;
  // A key also exists when it only holds subkeys (a hand-edited file may not list it).
  auto range = subkeysOf(keys, folded);
  return range.first != range.second;
}

// Adds the key and its parents; true when anything was added.
bool createKeyIn(KeyMap& keys, const std::string& path) {
  // The result is used unchecked, so the path must already have passed normalPath().
  const auto parts = *splitKeyPath(path);
  bool added = false;
  for (std::size_t n = 1; n <= parts.size(); ++n) {
    const std::string p = joinKeyPath(parts, n);
    // Leaves an existing entry alone, with its values and its first spelling. For `A\B\C` the loop
    // visits A, then A\B, then A\B\C.
    auto [it, inserted] = keys.try_emplace(toLowerGbk(p));
    if (inserted) {
      it->second.path = p;
      added = true;
    }
  }
  return added;
}

// Returns the record to change, or null when the key does not exist. A key that exists only
// through its subkeys gets its own record first, so that it can hold values.
KeyData* keyDataFor(KeyMap& keys, const std::string& path) {
  const std::string folded = toLowerGbk(path);
  if (auto it = keys.find(folded); it != keys.end()) return &it->second;
  if (!keyExistsIn(keys, folded)) return nullptr;
  createKeyIn(keys, path);
  return &keys.find(folded)->second;
}

std::string formatValue(const Store::Value& v) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  switch (v.type) {
    case Store::Value::Type::Dword: {
      char buf[16];
      // Always eight digits: 255 becomes dword:000000ff. That is 14 characters and the terminator,
      // which fit in the 16 bytes.
      std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v.dword));
      out = buf;
      break;
    }
    case Store::Value::Type::Sz:
      out = "sz:";
      appendJsonString(out, *gbkToUtf8Strict(v.bytes));  // texts are checked when set
      break;
    case Store::Value::Type::Binary:
      out = "hex:";
      for (std::size_t i = 0; i < v.bytes.size(); ++i) {
        // Commas go between bytes only: 01 and FF give hex:01,ff. An empty value is written as
        // hex: alone, and parseValue() reads that back as empty.
        if (i) out += ',';
        const auto c = static_cast<unsigned char>(v.bytes[i]);
        out += hex[c >> 4];
        out += hex[c & 15];
      }
      break;
  }
  return out;
}

std::string serialize(const KeyMap& keys) {
  std::string out;
  for (const auto& [folded, key] : keys) {
    if (!out.empty()) out += '\n';
    out += '[';
    // The path is written without escapes. That works because splitKeyPath() refuses control
    // characters, and because parse() checks only the last character of the line for ']', so one
    // inside a name does no harm.
    out += *gbkToUtf8Strict(key.path);
    out += "]\n";
    for (const auto& [name, v] : key.values) {
      appendJsonString(out, *gbkToUtf8Strict(name));
      out += '=';
      out += formatValue(v);
      out += '\n';
    }
  }
  return out;
}

std::optional<Store::Value> parseValue(std::string_view s) {
  Store::Value v;
  if (s.rfind("dword:", 0) == 0) {
    s.remove_prefix(6);
    // At most eight hex digits, so the value cannot overflow 32 bits. Fewer are accepted: dword:1f
    // is 31.
    if (s.empty() || s.size() > 8) return std::nullopt;
    for (char c : s) {
      const int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      v.dword = v.dword * 16 + static_cast<std::uint32_t>(d);
    }
    v.type = Store::Value::Type::Dword;
    return v;
  }
  if (s.rfind("sz:", 0) == 0) {
    s.remove_prefix(3);
    auto text = parseJsonString(s);
    // Text after the closing quote makes the value invalid.
    if (!text || !s.empty()) return std::nullopt;
    auto g = utf8ToGbkChecked(*text);
    if (!g) return std::nullopt;
    v.type = Store::Value::Type::Sz;
    v.bytes = std::move(*g);
    return v;
  }
  if (s.rfind("hex:", 0) == 0) {
    s.remove_prefix(4);
    v.type = Store::Value::Type::Binary;
    while (!s.empty()) {
      if (s.size() < 2) return std::nullopt;
      const int hi = hexDigit(s[0]), lo = hexDigit(s[1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      v.bytes += static_cast<char>(hi * 16 + lo);
      s.remove_prefix(2);
      if (s.empty()) break;
      // A comma must be followed by another byte, so hex:01, is refused, as is any other
      // separator.
      if (s.front() != ',' || s.size() == 1) return std::nullopt;
      s.remove_prefix(1);
    }
    return v;
  }
  return std::nullopt;
}

// One bad line rejects the whole file. The caller then gets nullopt and not a part of the
// settings, which a later write would save as if it were everything.
std::optional<KeyMap> parse(std::string_view text) {
  KeyMap keys;
  KeyData* current = nullptr;
  // Skips a UTF-8 byte order mark, which some editors put in front.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A line of a single '[' fails here too, so the length minus 2 below cannot go negative.
      if (line.back() != ']') return std::nullopt;
      auto path = utf8ToGbkChecked(line.substr(1, line.size() - 2));
      if (!path) return std::nullopt;
      auto norm = normalPath(*path);
      if (!norm) return std::nullopt;
      createKeyIn(keys, *norm);
      // Map entries do not move when others are inserted, so the pointer stays good while the
      // lines of this section are read.
      current = &keys.find(toLowerGbk(*norm))->second;
      continue;
    }
    // A value line before the first section has no key to belong to.
    if (!current) return std::nullopt;
    auto name = parseJsonString(line);
    if (!name || line.empty() || line.front() != '=') return std::nullopt;
    line.remove_prefix(1);
    auto gname = utf8ToGbkChecked(*name);
    auto value = parseValue(line);
    if (!gname || !value) return std::nullopt;
    bool replaced = false;
    for (auto& [n, v] : current->values) {
      if (equalsNoCase(n, *gname)) {
        v = std::move(*value);  // a repeated name: the last line wins
        replaced = true;
        break;
      }
    }
    if (!replaced) current->values.emplace_back(std::move(*gname), std::move(*value));
  }
  return keys;
}

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};
  // Compares the times field by field. The change time also catches a rewrite whose modification
  // time was set back.
  bool operator==(const FileId& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

FileId idOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Holds an exclusive flock on the lock file beside the settings file.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Waits until the present holder lets go, and tries again when a signal interrupts. The lock
    // belongs to this opening of the file, so a second FileLock on the same path waits even within
    // the same process.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

// None of these methods takes `mutex`; the caller holds it for the whole call. `keys`, `heldFd`
// and `loaded` belong together and describe the same state of the file.
struct Store::Impl {
  std::string file;
  std::mutex mutex;
  KeyMap keys;
  // The loaded file stays open: while it is, its inode number cannot be reused by another
  // file, so (device, inode, size, times) tells reliably whether the file was replaced.
  int heldFd = -1;
  std::optional<FileId> loaded;  // nullopt: no file was there

  ~Impl() {
    if (heldFd >= 0) ::close(heldFd);
  }

  // Takes over the descriptor and closes the one held before. Pass -1 when there is no file to
  // hold.
  void hold(int fd, std::optional<FileId> id) {
    if (heldFd >= 0) ::close(heldFd);
    heldFd = fd;
    loaded = id;
  }

  // Moves an unparsable file aside so the store can start afresh; the caller holds the lock.
  void quarantine(const FileId& bad) {
    struct stat st {};
    // Looks at the file again before renaming: if it is no longer the one that failed to parse, it
    // stays where it is.
    if (::stat(file.c_str(), &st) == 0 && idOf(st) == bad)
      ::rename(file.c_str(), (file + ".bad").c_str());
  }

  // Brings `keys` up to date with the file. `locked`: the caller holds the file lock.
  // False when the file could not be read (what was loaded before is kept).
  bool refresh(bool locked) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // A missing file is an empty store and not an error. Any other failure keeps the keys loaded
      // before.
      if (errno != ENOENT) return false;
      keys.clear();
      hold(-1, std::nullopt);
      return true;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return false;
    }
    const FileId id = idOf(st);
    // Same file as loaded: the new descriptor is closed, the held one stays, and nothing is
    // parsed.
    if (loaded && *loaded == id) {
      ::close(fd);
      return true;
    }
    std::optional<KeyMap> parsed;
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= maxFileBytes) {
      const auto text = fs::readAll(fd, maxFileBytes);
      if (!text) {
        ::close(fd);
        return false;  // a read error is no proof of a bad file
      }
      parsed = parse(*text);
    }
    if (parsed) {
      keys = std::move(*parsed);
      hold(fd, id);
      return true;
    }
    ::close(fd);
    // Moving the file aside needs the lock, so it is taken here and the file is read once more. A
    // caller that has the lock must pass true, because taking it a second time would wait forever.
    if (!locked) {
      FileLock lock(file + ".lock");
      if (!lock.held()) return false;
      loaded.reset();
      return refresh(true);  // another station may have just replaced it
    }
    // Still unusable while we hold the lock: it is moved aside and the store goes on empty.
    quarantine(id);
    keys.clear();
    hold(-1, std::nullopt);
    return true;
  }

  // Locks, re-reads, applies one change and replaces the file. `change` returns false to
  // refuse; it returns true without touching the map when there is nothing to do.
  bool write(const std::function<bool(KeyMap&)>& change) {
    const std::string folder = folderOf(file);
    if (!folder.empty() && !fs::isDirectory(folder)) {
      fs::ensureFolders(folderOf(folder));
      ::mkdir(folder.c_str(), 0700);  // settings are the user's own
    }
    FileLock lock(file + ".lock");
    if (!lock.held() || !refresh(true)) return false;  // never write over what we could not read
    // The change is made on a copy, so after a refusal or a failed write `keys` still matches the
    // file.
    KeyMap next = keys;
    if (!change(next)) return false;
    // Nothing changed, so the file is left alone and other processes need not parse it again.
    if (next == keys) return true;
    if (!fs::writeFileAtomic(file, serialize(next))) return false;
    keys = std::move(next);
    // Nobody else writes while we hold the lock: what we wrote is what is there.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
      hold(fd, idOf(st));
    } else {
      if (fd >= 0) ::close(fd);
      hold(-1, FileId{});  // unknown: the next read reloads
    }
    return true;
  }
};

// Does not touch the file; the first read or write loads it.
Store::Store(std::string filePath) : impl_(std::make_unique<Impl>()) {
  impl_->file = std::move(filePath);
}
Store::~Store() = default;

std::shared_ptr<Store> Store::open(std::string filePath) {
  // The store must be owned by a shared_ptr, because openKey() calls shared_from_this().
  return std::shared_ptr<Store>(new Store(std::move(filePath)));
}

namespace {
std::mutex userMutex;
std::shared_ptr<Store>& userSlot() {
  static std::shared_ptr<Store> s;
  return s;
}
}  // namespace

// Opens the default store on first use. After setUser() with a null pointer the next call opens it
// afresh, while existing keys keep the store they were made with.
std::shared_ptr<Store> Store::user() {
  std::lock_guard g(userMutex);
  auto& s = userSlot();
  if (!s) s = open(joinPath(settingsFolder(), "registry.txt"));
  return s;
}

void Store::setUser(std::shared_ptr<Store> s) {
  std::lock_guard g(userMutex);
  userSlot() = std::move(s);
}

std::optional<Key> Store::openKey(std::string_view path, Open mode) {
  auto norm = normalPath(path);
  if (!norm || !gbkToUtf8Strict(*norm)) return std::nullopt;
  // Creating a key that is already there succeeds without writing the file, as write() finds
  // nothing changed.
  if (mode == Open::Create) {
    std::lock_guard g(impl_->mutex);
    if (!impl_->write([&](KeyMap& keys) {
          createKeyIn(keys, *norm);
          return true;
        }))
      return std::nullopt;
    return Key(shared_from_this(), *norm);
  }
  // keyExists() locks the mutex itself, so it must not be held here: std::mutex cannot be locked
  // twice by one thread.
  if (!keyExists(*norm)) return std::nullopt;
  return Key(shared_from_this(), *norm);
}

const std::string& Store::filePath() const { return impl_->file; }

// True also when there is no file, or when a bad one has been moved aside. False means that the
// file or its lock could not be used.
bool Store::readable() {
  std::lock_guard g(impl_->mutex);
  return impl_->refresh(false);
}

bool Store::keyExists(std::string_view path) {
  auto norm = normalPath(path);
  // A path that is no GBK text (a lone lead byte at its end) would reach a sibling key whose
  // name goes on with a '\' trail byte.
  if (!norm || !gbkToUtf8Strict(*norm)) return false;
  std::lock_guard g(impl_->mutex);
  // The result is ignored on purpose: if the file cannot be read now, the answer comes from the
  // keys loaded last.
  impl_->refresh(false);
  return keyExistsIn(impl_->keys, toLowerGbk(*norm));
}

bool Store::deleteKey(std::string_view path) {
  auto norm = normalPath(path);
  if (!norm || !gbkToUtf8Strict(*norm)) return false;  // as in keyExists
  const std::string folded = toLowerGbk(*norm);
  std::lock_guard g(impl_->mutex);
  return impl_->write([&](KeyMap& keys) {
    if (!keyExistsIn(keys, folded)) return false;
    // The subkeys go first, then the key itself, which may have no entry of its own. Parent keys
    // stay.
    auto [first, last] = subkeysOf(keys, folded);
    keys.erase(first, last);
    keys.erase(folded);
    return true;
  });
}

// --- Keys -------------------------------------------------------------------------------------

Key::Key(std::shared_ptr<Store> store, std::string path)
    : store_(std::move(store)), path_(std::move(path)) {}

namespace {

// Reads one value under the store's lock; nullopt when the key or value is missing.
std::optional<Store::Value> readValue(Store& store, const std::string& keyPath,
                                      std::string_view name) {
  auto& impl = store.impl();
  std::lock_guard g(impl.mutex);
  impl.refresh(false);
  // A key that exists only through its subkeys has no entry here, and therefore no values.
  auto it = impl.keys.find(toLowerGbk(keyPath));
  if (it == impl.keys.end()) return std::nullopt;
  if (const Store::Value* v = it->second.find(name)) return *v;
  return std::nullopt;
}

bool writeValue(Store& store, const std::string& keyPath, std::string_view name,
                Store::Value value) {
  // serialize() uses the converted name unchecked, so a name that is not GBK must be stopped
  // before it reaches the map.
  if (!gbkToUtf8Strict(name)) return false;
  auto& impl = store.impl();
  std::lock_guard g(impl.mutex);
  return impl.write([&](KeyMap& keys) {
    KeyData* key = keyDataFor(keys, keyPath);
    if (!key) return false;  // deleted meanwhile (by this or the other station)
    for (auto& [n, v] : key->values) {
      if (equalsNoCase(n, name)) {
        // Replaces type and data but keeps the name as it was first spelt.
        v = value;
        return true;
      }
    }
    key->values.emplace_back(std::string(name), value);
    return true;
  });
}

}  // namespace

std::optional<std::uint32_t> Key::getDword(std::string_view name) const {
  auto v = readValue(*store_, path_, name);
  // A value of another type counts as missing; nothing is converted.
  if (!v || v->type != Store::Value::Type::Dword) return std::nullopt;
  return v->dword;
}

SzResult Key::getSz(std::string_view name, std::size_t bufBytes) const {
  auto v = readValue(*store_, path_, name);
  if (!v || v->type != Store::Value::Type::Sz) return {};
  // `bufBytes` includes room for a terminator: with 8, a text of 7 bytes fits, while one of 8
  // bytes is cut to the length cutLength() gives for 7.
  if (v->bytes.size() < bufBytes) return {SzStatus::Ok, std::move(v->bytes)};
  // Without the test for 0 the subtraction would wrap round to a huge size.
  const std::size_t room = bufBytes == 0 ? 0 : bufBytes - 1;
  v->bytes.resize(cutLength(v->bytes, room));
  return {SzStatus::TooLong, std::move(v->bytes)};
}

std::optional<std::string> Key::getSz(std::string_view name) const {
  auto v = readValue(*store_, path_, name);
  if (!v || v->type != Store::Value::Type::Sz) return std::nullopt;
  return std::move(v->bytes);
}

std::optional<std::string> Key::getBinary(std::string_view name, std::size_t maxBytes) const {
  auto v = readValue(*store_, path_, name);
  // A value larger than `maxBytes` is refused whole and not cut.
  if (!v || v->type != Store::Value::Type::Binary || v->bytes.size() > maxBytes)
    return std::nullopt;
  return std::move(v->bytes);
}

bool Key::setDword(std::string_view name, std::uint32_t value) {
  Store::Value v;
  v.type = Store::Value::Type::Dword;
  v.dword = value;
  return writeValue(*store_, path_, name, std::move(v));
}

bool Key::setSz(std::string_view name, std::string_view gbkText) {
  // A lone lead byte at the end is what a careless cut leaves: it is dropped, never stored.
  gbkText = gbkText.substr(0, cutLength(gbkText, gbkText.size()));
  // formatValue() relies on this check, as it uses the conversion of the stored text without
  // testing it.
  if (!gbkToUtf8Strict(gbkText)) return false;
  Store::Value v;
  v.type = Store::Value::Type::Sz;
  v.bytes = std::string(gbkText);
  return writeValue(*store_, path_, name, std::move(v));
}

// Any bytes are accepted, because they are stored as hex digits and not as text.
bool Key::setBinary(std::string_view name, std::string_view bytes) {
  Store::Value v;
  v.type = Store::Value::Type::Binary;
  v.bytes = std::string(bytes);
  return writeValue(*store_, path_, name, std::move(v));
}

bool Key::deleteValue(std::string_view name) {
  auto& impl = store_->impl();
  std::lock_guard g(impl.mutex);
  return impl.write([&](KeyMap& keys) {
    auto it = keys.find(toLowerGbk(path_));
    // Returning false makes write() give up without saving, so deleting a missing key or value
    // reports failure.
    if (it == keys.end()) return false;
    auto& values = it->second.values;
    for (auto v = values.begin(); v != values.end(); ++v) {
      if (equalsNoCase(v->first, name)) {
        values.erase(v);
        return true;
      }
    }
    return false;
  });
}

std::vector<std::string> Key::enumValues() const {
  auto& impl = store_->impl();
  std::lock_guard g(impl.mutex);
  impl.refresh(false);
  std::vector<std::string> out;
  if (auto it = impl.keys.find(toLowerGbk(path_)); it != impl.keys.end())
    for (const auto& [n, v] : it->second.values) out.push_back(n);
  return out;
}

std::vector<std::string> Key::enumSubkeys() const {
  auto& impl = store_->impl();
  std::lock_guard g(impl.mutex);
  impl.refresh(false);
  const std::string prefix = toLowerGbk(path_) + '\\';
  // Number of components in this key's own path, and so the index of the child's name in a longer
  // one. For `A\B` it is 2, and `A\B\C\D` gives C.
  const auto depth = splitKeyPath(path_)->size();
  std::map<std::string, std::string> children;  // by folded name, so each is listed once, in order
  for (auto it = impl.keys.lower_bound(prefix);
       it != impl.keys.end() && it->first.rfind(prefix, 0) == 0; ++it) {
    const auto parts = *splitKeyPath(it->second.path);
    // Deeper keys also name their ancestor here, so a child without an entry of its own is still
    // listed. Of several spellings the first one met stays.
    if (parts.size() > depth) children.try_emplace(toLowerGbk(parts[depth]), parts[depth]);
  }
  std::vector<std::string> out;
  for (auto& [folded, name] : children) out.push_back(std::move(name));
  return out;
}

}  // namespace plat::reg

// --- Key names --------------------------------------------------------------------------------

namespace plat {
namespace {

// Allows 1 to 32 letters, digits, '_' or '-'. With no '\' among them, the suffix cannot add a
// level to a key path.
bool isInstanceWord(std::string_view s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::mutex suffixMutex;
// An unset optional means that the suffix has not been determined yet; an empty string means that
// there is none.
std::optional<std::string>& suffixSlot() {
  static std::optional<std::string> s;
  return s;
}

}  // namespace

std::string SettingsKeys::readInstanceSuffix(const std::string& root) {
  auto text = fs::readFile(joinPath(root, "KV7400.ini"), 4096);
  if (!text) return {};
  std::string_view line(*text);
  // Only the first line counts. Blanks around it are trimmed, including the '\r' of a CRLF file,
  // but a blank inside makes the word invalid.
  line = line.substr(0, line.find('\n'));
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  // An invalid word gives the same empty result as a missing file.
  return isInstanceWord(line) ? std::string(line) : std::string();
}

void SettingsKeys::setInstanceSuffix(std::string suffix) {
  std::lock_guard g(suffixMutex);
  // An invalid suffix is stored as empty and not as unset, so instanceSuffix() will not read the
  // file afterwards.
  suffixSlot() = isInstanceWord(suffix) ? std::move(suffix) : std::string();
}

const std::string& SettingsKeys::instanceSuffix() {
  std::lock_guard g(suffixMutex);
  auto& s = suffixSlot();
  // The file is read on the first call only; a later change to it is not noticed.
  if (!s) s = readInstanceSuffix(dataRoot());
  return *s;
}

std::string SettingsKeys::product(std::string_view base) {
  // `base` spells the product word "Kv7400"; an instance renames it.
  const std::string& suffix = instanceSuffix();
  std::string out(base);
  if (suffix.empty()) return out;
  // The search respects case and replaces the first match only. A base without the word comes back
  // unchanged.
  const auto at = out.find("Kv7400");
  if (at != std::string::npos) out.replace(at, 6, "KV7400_" + suffix);
  return out;
}

std::string SettingsKeys::settings() { return product("Software\\Kv7400\\settings"); }
std::string SettingsKeys::temperature() { return product("Software\\Kv7400\\Temperature"); }
std::string SettingsKeys::pressure() { return product("Software\\Kv7400\\Pressure"); }
std::string SettingsKeys::function() { return product("Software\\Kv7400\\Function"); }
std::string SettingsKeys::device() { return product("software\\Kv7400\\device"); }
// This path and the two below do not go through product(), so the instance suffix has no effect on
// them.
std::string SettingsKeys::kv() { return "software\\KV"; }
std::string SettingsKeys::autosampler() { return "Software\\varnek\\AS5520"; }
std::string SettingsKeys::recentFiles(std::string_view appName) {
  return "Software\\" + std::string(appName) + "\\Recent File List";
}

}  // namespace plat
