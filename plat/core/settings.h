#pragma once
// The settings store that stands in for the registry: one file per user,
// <settings>/registry.txt, shared safely by two stations running at once.
// Key paths use '\'; key and value names match without ASCII case.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::reg {

enum class Open { Create, Existing };
enum class SzStatus { Missing, Ok, TooLong };

struct SzResult {
  SzStatus status = SzStatus::Missing;
  std::string text;  // GBK; for TooLong the text cut to bufBytes - 1 at a character boundary
};

class Store;

class Key {
 public:
  Key(std::shared_ptr<Store> store, std::string path);
  const std::string& path() const { return path_; }

  std::optional<std::uint32_t> getDword(std::string_view name) const;
  SzResult getSz(std::string_view name, std::size_t bufBytes) const;
  std::optional<std::string> getSz(std::string_view name) const;  // any length
  std::optional<std::string> getBinary(std::string_view name, std::size_t maxBytes = 65536) const;
  bool setDword(std::string_view name, std::uint32_t v);
  bool setSz(std::string_view name, std::string_view gbkText);
  bool setBinary(std::string_view name, std::string_view bytes);
  bool deleteValue(std::string_view name);
  std::vector<std::string> enumValues() const;
  std::vector<std::string> enumSubkeys() const;

 private:
  std::shared_ptr<Store> store_;
  std::string path_;
};

// The store of one settings file. Reads see other processes' writes (the file is reloaded when
// its inode, size or time changes); each write locks, re-reads, applies one change and renames
// a synced temporary file over the old one. An unparsable file is kept as "<file>.bad".
class Store : public std::enable_shared_from_this<Store> {
 public:
  static std::shared_ptr<Store> open(std::string filePath);
  // The user's store in settingsFolder().
  static std::shared_ptr<Store> user();
  // Replaces the user's store (tests); null restores the default.
  static void setUser(std::shared_ptr<Store> s);

  std::optional<Key> openKey(std::string_view path, Open mode);
  bool keyExists(std::string_view path);
  // The settings file.
  const std::string& filePath() const;
  // False when the file is there but cannot be read now: what the reads give is then what was
  // loaded before, or nothing.
  bool readable();
  bool deleteKey(std::string_view path);  // with its subkeys

  struct Value;
  struct Impl;
  ~Store();
  Impl& impl() { return *impl_; }

 private:
  explicit Store(std::string filePath);
  std::unique_ptr<Impl> impl_;
};

inline std::optional<Key> openKey(std::string_view path, Open mode) {
  return Store::user()->openKey(path, mode);
}

}  // namespace plat::reg

namespace plat {

// Spells every settings key name. The product word "Kv7400" becomes "KV7400_<suffix>" when the
// first line of KV7400.ini in the data root, trimmed, is a word of [A-Za-z0-9_-]{1,32}.
class SettingsKeys {
 public:
  // Reads the instance suffix from <dataRoot>/KV7400.ini (empty when absent or not a word).
  static std::string readInstanceSuffix(const std::string& dataRoot);
  static void setInstanceSuffix(std::string suffix);
  static const std::string& instanceSuffix();

  static std::string settings();                             // Software\Kv7400\settings
  static std::string temperature();                          // Software\Kv7400\Temperature
  static std::string pressure();                             // Software\Kv7400\Pressure
  static std::string function();                             // Software\Kv7400\Function
  static std::string device();                               // software\Kv7400\device
  static std::string kv();                                   // software\KV
  static std::string autosampler();                          // Software\varnek\AS5520
  static std::string recentFiles(std::string_view appName);  // Software\<app>\Recent File List
 private:
  static std::string product(std::string_view base);
};

}  // namespace plat
