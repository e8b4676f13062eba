#pragma once
// The program's folders and path helpers.
// Data root: $KV7400_HOME, else $XDG_DATA_HOME/kv7400 (~/.local/share/kv7400).
// It holds data_vu/, temp/, Log/, KV7400.ini, KV7400_clean.log, kv7400.jpg.
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Folder paths end without '/' except appFolder().
std::string dataRoot();
std::string appFolder();       // dataRoot() + "/"
std::string settingsFolder();  // $KV7400_HOME/settings or $XDG_CONFIG_HOME/kv7400
// $KV7400_HOME/run or $XDG_RUNTIME_DIR/kv7400 (else /tmp/kv7400-<uid>), made 0700; empty when
// that path is a link, not a directory or not ours (it is never used then).
std::string runFolder();
std::string installShareFolder();  // read-only data of the installation (string tables, pictures)

// Path text helpers; both '/' and '\\' separate (a '\\' that is the trail byte of a GBK
// character does not).
std::string fileNameOf(std::string_view path);
std::string folderOf(std::string_view path);     // without the trailing separator
std::string extensionOf(std::string_view path);  // ".src" (as written) or empty
// folder + separator + name; empty for an empty folder (a folder that could not be found), so
// that a lookup that failed never turns into a path in the working folder.
std::string joinPath(std::string_view folder, std::string_view name);

// Paths cross between records and the file system here, and only here: records, settings and
// link files store texts in GBK, the file system names files in UTF-8.
//
// The path of the file system for a path read from a record, a setting or a link file (GBK). A
// native absolute path is kept, in UTF-8; one stored as the file system spells it (older link
// files and records) is kept as it is when only that reading names something. A Windows path
// (X:\, X:/, or '\' without '/') maps into the data root when it has a data_vu component
// (matched without case) and no ".." after it; otherwise nullopt.
std::optional<std::string> fromStored(std::string_view stored);
// The text a record stores for a path of the file system; nullopt when GBK lacks one of its
// characters (no record could name that file).
std::optional<std::string> toStored(std::string_view native);

// True when `name` is one path component fit to create (well-formed GBK; no separators,
// reserved characters, control characters, "." or "..", trailing dot or blank, Windows
// device names such as "CON" or "lpt1.txt"; not empty after trimming; at most maxBytes bytes).
bool isValidComponent(std::string_view name, std::size_t maxBytes = 255);
// Why a name is not such a component, so that a refusal can say so.
enum class NameProblem { None, Empty, TooLong, BadCharacter, Reserved };
NameProblem componentProblem(std::string_view name, std::size_t maxBytes = 255);
// True when `path`, lexically normalised, lies strictly inside `folder` (ASCII case folded,
// as identity tests on the data folder are).
bool isInside(std::string_view folder, std::string_view path);

}  // namespace plat
