#include "plat/core/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "plat/core/files.h"
#include "plat/core/gbk.h"

namespace plat {
namespace {

std::string envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string withoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string homeFolder() {
  std::string home = envOrEmpty("HOME");
  if (!home.empty()) return withoutTrailingSlash(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
    return withoutTrailingSlash(pw->pw_dir);
  return "/tmp";
}

// An XDG base folder: only absolute values count (the XDG rule), else the fallback under $HOME.
std::string xdgFolder(const char* var, const char* fallbackUnderHome) {
  std::string v = envOrEmpty(var);
  if (!v.empty() && v.front() == '/') return withoutTrailingSlash(v);
  return homeFolder() + "/" + fallbackUnderHome;
}

std::optional<std::string> kvHome() {
  std::string v = envOrEmpty("KV7400_HOME");
  if (v.empty()) return std::nullopt;
  return withoutTrailingSlash(v);
}

constexpr bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool isUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

// Offsets of the separators of a GBK path: a '\' that is the trail byte of a double-byte
// character is part of that character, not a separator.
std::vector<std::size_t> separatorOffsets(std::string_view p) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (isLeadByte(c) && i + 1 < p.size() && isTrailByte(static_cast<unsigned char>(p[i + 1]))) {
      ++i;
      continue;
    }
    if (isSeparator(p[i])) out.push_back(i);
  }
  return out;
}

std::size_t lastSeparator(std::string_view p) {
  const auto seps = separatorOffsets(p);
  return seps.empty() ? std::string_view::npos : seps.back();
}

std::vector<std::string> components(std::string_view p) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t sep : separatorOffsets(p)) {
    out.emplace_back(p.substr(start, sep - start));
    start = sep + 1;
  }
  out.emplace_back(p.substr(start));
  return out;
}

bool isWindowsPath(std::string_view s) {
  if (s.size() >= 3 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) &&
      s[1] == ':' && isSeparator(s[2]))
    return true;
  return !separatorOffsets(s).empty() && s.find('/') == std::string_view::npos;
}

bool isReservedDeviceName(std::string_view name) {
  // Windows refuses these as file names, with any extension and trailing blanks before it.
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  base = toLowerGbk(base);
  static constexpr std::array<std::string_view, 4> plain{"con", "prn", "aux", "nul"};
  for (auto r : plain)
    if (base == r) return true;
  if (base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
      base[3] >= '1' && base[3] <= '9')
    return true;
  return false;
}

// Lexical normalisation: drops "." and empty components, resolves "..".
std::vector<std::string> normalised(std::string_view p, bool& absolute) {
  absolute = !p.empty() && isSeparator(p.front());
  std::vector<std::string> out;
  for (auto& c : components(p)) {
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!out.empty() && out.back() != "..")
        out.pop_back();
      else if (!absolute)
        out.push_back(c);
      continue;
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

std::string dataRoot() {
  if (auto h = kvHome()) return *h;
  return xdgFolder("XDG_DATA_HOME", ".local/share") + "/kv7400";
}

std::string appFolder() {
  std::string r = dataRoot();
  if (r.empty() || r.back() != '/') r += '/';
  return r;
}

std::string settingsFolder() {
  if (auto h = kvHome()) return *h + "/settings";
  return xdgFolder("XDG_CONFIG_HOME", ".config") + "/kv7400";
}

std::string runFolder() {
  std::string path;
  if (auto h = kvHome()) {
    ::mkdir(h->c_str(), 0777);  // the parent may be new (tests); its failure shows below
    path = *h + "/run";
  } else {
    std::string rt = envOrEmpty("XDG_RUNTIME_DIR");
    path = (!rt.empty() && rt.front() == '/') ? withoutTrailingSlash(rt) + "/kv7400"
                                              : "/tmp/kv7400-" + std::to_string(getuid());
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Another user may have made it first (/tmp is shared): use it only when it is our own
  // real directory, and close it to others.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return {};
  return path;
}

std::string installShareFolder() {
  struct stat st {};
  if (::stat(KV_SHARE_DIR, &st) == 0 && S_ISDIR(st.st_mode)) return KV_SHARE_DIR;
  return KV_BUILD_SHARE_DIR;
}

std::string fileNameOf(std::string_view path) {
  const auto sep = lastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string folderOf(std::string_view path) {
  const auto sep = lastSeparator(path);
  if (sep == std::string_view::npos) return {};
  if (sep == 0) return std::string(path.substr(0, 1));  // "/a" lies in "/"
  return std::string(path.substr(0, sep));
}

std::string extensionOf(std::string_view path) {
  const std::string name = fileNameOf(path);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string joinPath(std::string_view folder, std::string_view name) {
  // No folder is no place: a bare name would be a path in the working folder.
  if (folder.empty()) return {};
  std::string out(folder);
  if (!isSeparator(out.back())) out += '/';
  out += name;
  return out;
}

std::optional<std::string> fromStored(std::string_view stored) {
  if (stored.empty()) return std::nullopt;
  if (stored.front() == '/') {  // ours: native and absolute
    std::string native = gbkToUtf8(stored);
    // Written as the file system spells it (a link file, an older record): kept when only that
    // reading names something.
    if (native != stored && isUtf8(stored) && !fs::exists(native) &&
        fs::exists(std::string(stored)))
      return std::string(stored);
    return native;
  }
  if (!isWindowsPath(stored)) return std::nullopt;
  // Separators are found in the GBK text, where a trail byte may look like one.
  const auto parts = components(stored);
  std::size_t i = 0;
  while (i < parts.size() && !equalsNoCase(parts[i], "data_vu")) ++i;
  if (i == parts.size()) return std::nullopt;
  std::string out = dataRoot() + "/data_vu";
  for (++i; i < parts.size(); ++i) {
    const auto& c = parts[i];
    if (c.empty() || c == ".") continue;
    if (c == "..") return std::nullopt;  // would leave the data folder
    out += '/';
    out += gbkToUtf8(c);
  }
  return out;
}

std::optional<gbk> toStored(std::string_view native) {
  bool lossless = true;
  gbk stored = utf8ToGbk(native, &lossless);
  if (!lossless) return std::nullopt;
  return stored;
}

NameProblem componentProblem(std::string_view name, std::size_t maxBytes) {
  if (name.empty()) return NameProblem::Empty;
  if (name.size() > maxBytes) return NameProblem::TooLong;
  bool onlyBlanks = true;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (isLeadByte(c)) {
      // A double-byte character: its trail byte may be '\' or '|' without being one.
      if (i + 1 >= name.size() || !isTrailByte(static_cast<unsigned char>(name[i + 1])))
        return NameProblem::BadCharacter;
      ++i;
      onlyBlanks = false;
      continue;
    }
    if (c < 0x20 || c == 0x7F || c >= 0x80) return NameProblem::BadCharacter;
    switch (c) {
      case '/':
      case '\\':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        return NameProblem::BadCharacter;
      default:
        break;
    }
    if (c != ' ') onlyBlanks = false;
  }
  if (onlyBlanks) return NameProblem::Empty;
  // "." and ".." too; a trailing dot or blank is dropped by Windows file systems.
  if (name.back() == '.' || name.back() == ' ') return NameProblem::Reserved;
  return isReservedDeviceName(name) ? NameProblem::Reserved : NameProblem::None;
}

bool isValidComponent(std::string_view name, std::size_t maxBytes) {
  return componentProblem(name, maxBytes) == NameProblem::None;
}

bool isInside(std::string_view folder, std::string_view path) {
  bool folderAbs = false, pathAbs = false;
  const auto f = normalised(folder, folderAbs);
  const auto p = normalised(path, pathAbs);
  if (folderAbs != pathAbs || p.size() <= f.size()) return false;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (!equalsNoCase(f[i], p[i])) return false;
  // A relative folder cannot hold a path that climbs out of it.
  for (std::size_t i = f.size(); i < p.size(); ++i)
    if (p[i] == "..") return false;
  return true;
}

}  // namespace plat
