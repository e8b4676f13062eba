#pragma once
// The program's working folders and the small files that describe projects: the link file
// ".lnk" of a project kept outside the data folder, the project list "project.cfg", the name
// inside "project.pty", and the project-protection value of the settings store.
//
// Folders live on the data root (plat::appFolder()). Paths are joined with '/'. File names are
// the stored case; only identity tests fold case.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr std::string_view kDataFolderName = "data_vu";
inline constexpr std::string_view kTempFolderName = "temp";
inline constexpr std::string_view kLinkFileName = ".lnk";
inline constexpr std::string_view kProjectCfgName = "project.cfg";
inline constexpr std::string_view kProjectPtyName = "project.pty";
inline constexpr std::string_view kProjectProtectValue = "ProjectProtect";

// The data root with a trailing '/' (what used to be the program folder).
std::string GetAppFolder();
// <data root>/data_vu and <data root>/temp, without a trailing separator.
std::string GetDataFolder();
std::string GetTempFolder();

// Creates one folder level. True only when the folder was created now; an existing folder
// (whatever its permissions) or a failure gives false.
bool EnsureFolder(const std::string& path);

// The folder of a project named `name` inside `parent` (normally the data folder), or nullopt
// when the name is not one valid path component of at most 31 bytes.
std::optional<std::string> ProjectFolderPath(const std::string& parent, std::string_view name);

// Writes <folder>/.lnk holding `target` without one trailing separator and without a line end.
bool WriteLinkFile(const std::string& folder, std::string_view target);
// <folder>/.lnk exists as a regular file its owner may write (a read-only link is not seen).
bool HasLinkFile(const std::string& folder);
// The real folder of a project: the folder itself without a link file; otherwise the link's
// first line (at most 127 bytes, one trailing separator removed, its case kept), mapped to a
// native path; empty when the link cannot be read or names no usable folder.
std::string ResolveLinkFolder(const std::string& folder);
// Removes the link file when HasLinkFile; true when it was removed.
bool DeleteLinkFile(const std::string& folder);

// The project name stored in <folder>/project.pty (its first 36 bytes: float 1.4 and the name),
// empty unless the file is a writable regular file whose mark is 1.4.
std::string ReadProjectName(const std::string& folder);
// Puts `name` (cut to 31 bytes at a character boundary) into the name field; the rest of the file
// is kept. The file is rewritten beside itself and renamed over. False when it does not open,
// is shorter than 36 bytes, or cannot be written.
bool WriteProjectName(const std::string& folder, std::string_view name);
// What WriteProjectName writes: the file's bytes with the new name; nullopt when it cannot.
std::optional<std::string> projectRecordNamed(const std::string& folder, std::string_view name);

// Appends each line of <folder>/project.cfg (LF or CR LF ends, lines cut to 127 bytes; empty
// lines add nothing). False when the file does not open.
bool ReadProjectCfg(const std::string& folder, std::vector<std::string>& entries);
// Writes one "entry\n" line per entry (atomically). False when an entry holds a line break or
// the file cannot be written.
bool WriteProjectCfg(const std::string& folder, const std::vector<std::string>& entries);
// What WriteProjectCfg writes; nullopt when an entry holds a line break.
std::optional<std::string> projectCfgText(const std::vector<std::string>& entries);

// Project protection. The value holds salted PBKDF2-HMAC-SHA256 hashes of the user name and the
// password (each first cut to 16 bytes and ended at its first blank, as the protection dialog
// always stored them). Protection is on when the value exists and its first four bytes are not
// all zero.
bool ReadProjectProtect();
// Switches protection off (16 zero bytes).
bool ClearProjectProtect();
// Stores the hashes and so switches protection on. False when the settings cannot be written.
bool StoreProjectProtect(std::string_view user, std::string_view password);
// Compares the entries with the stored hashes in constant time. Without a stored value the
// stored user and password count as empty, so empty entries match; while protection is on, a
// value that cannot be read matches nothing.
bool VerifyProjectProtect(std::string_view user, std::string_view password);

// Check code of a file (CRC-16/XMODEM of each 512-byte block, summed); 0 when it does not open.
std::uint16_t FileCrc16(const std::string& path);

}  // namespace kv
