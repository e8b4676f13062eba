/*
 * Finds project folders, maintains the small files that describe projects, and keeps the
 * protection value in the settings store. Writers build the complete new content first and pass it
 * to one atomic write, so content that cannot be built leaves the old file untouched. The link
 * functions share one path helper, and reading or deleting a link first asks HasLinkFile. Storing
 * and verifying protection must agree on one byte layout, while clearing writes a value that the
 * flag test reads as off. No state is kept here between calls: files and settings are opened anew
 * each time.
 */
#include "data/project_files.h"

#include <cstdio>
#include <cstring>

#include "data/float_math.h"
#include "data/le_bytes.h"
#include "data/record_io.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "plat/core/identity.h"
#include "plat/core/settings.h"

namespace kv {

std::string GetAppFolder() { return plat::appFolder(); }
std::string GetDataFolder() { return plat::joinPath(plat::dataRoot(), kDataFolderName); }
std::string GetTempFolder() { return plat::joinPath(plat::dataRoot(), kTempFolderName); }

bool EnsureFolder(const std::string& path) { return !path.empty() && plat::fs::ensureFolder(path); }

std::optional<std::string> ProjectFolderPath(const std::string& parent, std::string_view name) {
  if (!plat::isValidComponent(name, 31)) return std::nullopt;
  std::string path = plat::joinPath(parent, name);
  // The joined result is tested too: a name that passes the component check still gives nullopt
  // when the path would not lie inside parent.
  if (!plat::isInside(parent, path)) return std::nullopt;
  return path;
}

namespace {

std::string linkPath(const std::string& folder) { return plat::joinPath(folder, kLinkFileName); }

std::string_view withoutTrailingSeparator(std::string_view s) {
  // Only one separator goes: "a//" becomes "a/".
  if (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool WriteLinkFile(const std::string& folder, std::string_view target) {
  return plat::fs::writeFileAtomic(linkPath(folder), withoutTrailingSeparator(target));
}

bool HasLinkFile(const std::string& folder) { return plat::fs::isExactlyArchive(linkPath(folder)); }

std::string ResolveLinkFolder(const std::string& folder) {
  if (!HasLinkFile(folder)) return folder;
  // The 256 bytes cover the 127 that are kept below and a line end, so a longer file need not be
  // read whole.
  const auto head = plat::fs::readPrefix(linkPath(folder), 256);
  if (!head) return {};
  std::string_view line(*head);
  // Without a line break the search gives npos, and substr then keeps the entire text.
  line = line.substr(0, line.find_first_of("\r\n"));
  // The cut to 127 bytes comes first, so a separator that ends up last because of the cut is
  // removed as well.
  line = withoutTrailingSeparator(line.substr(0, 127));
  if (line.empty()) return {};
  // Link files written on Windows name their folder with a drive path; it maps into the data
  // root or counts as missing. The case is kept: the file system is case-sensitive.
  const auto native = plat::fromStored(line);
  return native ? *native : std::string();
}

bool DeleteLinkFile(const std::string& folder) {
  if (!HasLinkFile(folder)) return false;
  return plat::fs::removeFile(linkPath(folder));
}

namespace {
// The head up to the end of the project name (the version mark comes before it).
constexpr std::size_t kNameAt = disk::kHead.offsetOf<&AnalysisRecord::ProjectName>();
constexpr std::size_t kNameWidth = sizeof(AnalysisRecord::ProjectName);
// Derived from the head layout, so the prefix read for the name and the minimum size for a rename
// follow the record when it changes.
constexpr std::size_t kNameFieldEnd = kNameAt + kNameWidth;
}  // namespace

std::string ReadProjectName(const std::string& folder) {
  const std::string path = plat::joinPath(folder, kProjectPtyName);
  if (!plat::fs::isExactlyArchive(path)) return {};
  const auto head = plat::fs::readPrefix(path, kNameFieldEnd);
  // A file that ends inside the name field has no usable name; the exact size also guarantees that
  // the two field reads below stay inside the buffer.
  if (!head || head->size() != kNameFieldEnd) return {};
  const auto* b = reinterpret_cast<const std::uint8_t*>(head->data());
  if (!FloatEqual(disk::kHead.read<&AnalysisRecord::Version>(b), kRecordVersion)) return {};
  return std::string(disk::kHead.text<&AnalysisRecord::ProjectName>(b));
}

std::optional<std::string> projectRecordNamed(const std::string& folder, std::string_view name) {
  auto bytes = plat::fs::readFile(plat::joinPath(folder, kProjectPtyName));
  // The size test must come before setField, which writes into the buffer up to kNameFieldEnd.
  if (!bytes || bytes->size() < kNameFieldEnd) return std::nullopt;
  plat::setField(bytes->data() + kNameAt, kNameWidth, name);
  return bytes;
}

bool WriteProjectName(const std::string& folder, std::string_view name) {
  const auto bytes = projectRecordNamed(folder, name);
  return bytes && plat::fs::writeFileAtomic(plat::joinPath(folder, kProjectPtyName), *bytes);
}

// Entries are appended to what the vector already holds, so a caller that wants only this file's
// lines passes an empty one.
bool ReadProjectCfg(const std::string& folder, std::vector<std::string>& entries) {
  const auto bytes = plat::fs::readFile(plat::joinPath(folder, kProjectCfgName));
  if (!bytes) return false;
  std::string_view rest(*bytes);
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    // After a last line without a line feed, rest becomes empty, which ends the loop.
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    // The CR goes before the cut, so it does not use up one of the 127 bytes. What lies beyond the
    // cut is dropped, not carried into a further entry.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, 127);
    if (!line.empty()) entries.emplace_back(line);
  }
  return true;
}

std::optional<std::string> projectCfgText(const std::vector<std::string>& entries) {
  std::string text;
  for (const auto& e : entries) {
    // A line break inside an entry would read back as two entries. An entry returns unchanged from
    // ReadProjectCfg when it is 1 to 127 bytes long; an empty one becomes a blank line, which the
    // reader skips.
    if (e.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    text += e;
    text += '\n';
  }
  return text;
}

bool WriteProjectCfg(const std::string& folder, const std::vector<std::string>& entries) {
  const auto text = projectCfgText(entries);
  return text && plat::fs::writeFileAtomic(plat::joinPath(folder, kProjectCfgName), *text);
}

// ---- project protection ----------------------------------------------------------------------

namespace {

// Layout of the stored value: "KVP1", uint32 iterations, user salt, password salt, user hash,
// password hash.
constexpr char kProtectMagic[4] = {'K', 'V', 'P', '1'};
// The count is stored with each value and VerifyProjectProtect uses the stored one, so changing
// this constant affects newly stored values only.
constexpr std::uint32_t kProtectIterations = 60000;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kHashSize = 32;
// 8 + 32 + 64 = 104 bytes: the salts start at 8 and 24, the hashes at 40 and 72.
constexpr std::size_t kProtectSize = 8 + 2 * kSaltSize + 2 * kHashSize;

// What the protection dialog has always kept of an entry: 16 bytes, ended at the first blank.
std::string storedForm(std::string_view entry) {
  // The order is zero byte, 16-byte cut, then blank: "lab one" becomes "lab", and an entry that
  // starts with a blank becomes empty.
  entry = entry.substr(0, entry.find('\0'));
  std::string s = plat::cutGbk(entry, 16);
  const std::size_t blank = s.find(' ');
  if (blank != std::string::npos) s.resize(blank);
  return s;
}

// An entry as typed, compared as a zero-terminated string.
std::string_view typedForm(std::string_view entry) { return entry.substr(0, entry.find('\0')); }

std::optional<plat::reg::Key> settingsKey() {
  return plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
}

}  // namespace

bool ReadProjectProtect() {
  const auto key = settingsKey();
  if (!key) return false;
  const auto value = key->getBinary(kProjectProtectValue, 4096);
  if (!value || value->empty()) return false;
  // A value shorter than four bytes is judged by the bytes it has. The stored form begins with the
  // non-zero mark "KVP1" and therefore counts as on.
  const std::size_t n = value->size() < 4 ? value->size() : 4;
  for (std::size_t i = 0; i < n; ++i)
    if ((*value)[i] != '\0') return true;
  return false;
}

bool ClearProjectProtect() {
  auto key = settingsKey();
  // Zeros replace the value instead of deleting it. ReadProjectProtect then reports off, and
  // VerifyProjectProtect, finding 16 bytes where it needs 104, accepts only empty entries.
  return key && key->setBinary(kProjectProtectValue, std::string(16, '\0'));
}

bool StoreProjectProtect(std::string_view user, std::string_view password) {
  auto key = settingsKey();
  if (!key) return false;
  const std::string userSalt = plat::randomBytes(kSaltSize);
  // A salt of its own for the password keeps the two hashes different even when user and password
  // are the same text.
  const std::string pwdSalt = plat::randomBytes(kSaltSize);
  // Short random output ends the call before anything is stored, so the earlier value stays in
  // force.
  if (userSalt.size() != kSaltSize || pwdSalt.size() != kSaltSize) return false;
  std::string value(kProtectMagic, 4);
  std::uint8_t it[4];
  le::putU32(it, 0, kProtectIterations);
  value.append(reinterpret_cast<const char*>(it), 4);
  value += userSalt;
  value += pwdSalt;
  value += plat::pbkdf2Sha256(storedForm(user), userSalt, kProtectIterations, kHashSize);
  value += plat::pbkdf2Sha256(storedForm(password), pwdSalt, kProtectIterations, kHashSize);
  // A hash of another length would shift the offsets that VerifyProjectProtect relies on, so such
  // a value is not stored.
  if (value.size() != kProtectSize) return false;
  return key->setBinary(kProjectProtectValue, value);
}

bool VerifyProjectProtect(std::string_view user, std::string_view password) {
  // The entries are not passed through storedForm: after storing "lab one", "lab" matches and "lab
  // one" does not.
  const std::string_view u = typedForm(user), p = typedForm(password);
  std::optional<std::string> value;
  if (auto key = settingsKey()) value = key->getBinary(kProjectProtectValue, 4096);
  // Without a usable stored value only a switched-off protection lets empty entries pass:
  // while the flag is set, a value that cannot be read refuses everyone (clearing the setting
  // is the reset).
  const bool unusable =
      !value || value->size() != kProtectSize || std::memcmp(value->data(), kProtectMagic, 4) != 0;
  if (unusable) return !ReadProjectProtect() && u.empty() && p.empty();
  const auto* b = reinterpret_cast<const std::uint8_t*>(value->data());
  const std::uint32_t iterations = le::getU32(b, 4);
  // The count comes from the stored data. Zero is refused, and the upper bound limits how long the
  // two hash runs below can take.
  if (iterations == 0 || iterations > 10'000'000) return false;
  const std::string_view v(*value);
  // The four pieces are views into value, which must stay unchanged until both comparisons are
  // done.
  const std::string_view userSalt = v.substr(8, kSaltSize);
  const std::string_view pwdSalt = v.substr(8 + kSaltSize, kSaltSize);
  const std::string_view userHash = v.substr(8 + 2 * kSaltSize, kHashSize);
  const std::string_view pwdHash = v.substr(8 + 2 * kSaltSize + kHashSize, kHashSize);
  // Both hashes are always computed, so the time does not tell which entry was wrong.
  const bool userOk =
      plat::constantTimeEqual(plat::pbkdf2Sha256(u, userSalt, iterations, kHashSize), userHash);
  const bool pwdOk =
      plat::constantTimeEqual(plat::pbkdf2Sha256(p, pwdSalt, iterations, kHashSize), pwdHash);
  // The results meet only here; joining the two calls themselves with && would skip the second
  // after a wrong user.
  return userOk && pwdOk;
}

std::uint16_t FileCrc16(const std::string& path) { return plat::fileCrc16(path); }

}  // namespace kv
