#pragma once
// Desktop registration of the program's file kinds: a per-user freedesktop MIME package, a
// desktop entry that opens files with "shellopen", and one icon per kind.
#include <QString>
#include <QStringList>
#include <vector>

struct FileKind {
  QString extension;    // ".src"
  QString description;  // shown by file managers
};

struct FileTypeRegistration {
  QString dataHome;     // $XDG_DATA_HOME or ~/.local/share
  QString programPath;  // absolute path of the program
  QString appName;      // the desktop entry's name
  std::vector<FileKind> kinds;
  bool runTools = true;  // update-mime-database and update-desktop-database (failures ignored)
};

// "application/x-kv7400-src"
QString mimeTypeOf(const QString& extension);
// The per-user data folder: $XDG_DATA_HOME, else $HOME/.local/share.
QString userDataHome();
// Every file the registration writes, so unregistration removes exactly these.
QStringList registrationFiles(const FileTypeRegistration& r);
// Writes the files (each checked, written atomically); false when one could not be written.
bool registerFileTypes(const FileTypeRegistration& r);
// Removes exactly the registration's files; missing ones are fine.
bool unregisterFileTypes(const FileTypeRegistration& r);
