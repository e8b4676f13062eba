/*
 * Builds a MIME package, a desktop entry and a PNG icon per kind in memory and writes them below
 * dataHome. mimeTypeOf ties the three together: its name stands in the package and in the entry's
 * MimeType list and, with '/' turned into '-', names the icon. The paths are computed from the
 * FileTypeRegistration alone, so removal needs the same dataHome and kinds as the registration
 * had. After writing or removing, the two database tools run if runTools is set.
 */
#include "app/file_types.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include "plat/core/files.h"

namespace {

QString packagePath(const FileTypeRegistration& r) {
  return r.dataHome + QStringLiteral("/mime/packages/kv7400.xml");
}
QString desktopPath(const FileTypeRegistration& r) {
  return r.dataHome + QStringLiteral("/applications/kv7400.desktop");
}
QString iconPath(const FileTypeRegistration& r, const FileKind& k) {
  QString name = mimeTypeOf(k.extension);
  name.replace(QLatin1Char('/'), QLatin1Char('-'));
  return r.dataHome + QStringLiteral("/icons/hicolor/48x48/mimetypes/") + name +
         QStringLiteral(".png");
}

QString xmlEscape(QString s) {
  // '&' must go first, or the '&' of the entities added below would be escaped again.
  s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
  s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
  s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
  s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
  return s;
}

// A desktop-entry value: no line breaks; '\' escaped.
QString desktopValue(QString s) {
  s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s;
}

// Quoting of an Exec argument in a desktop entry.
QString execQuoted(const QString& path) {
  // Two layers of escaping: first that of a quoted Exec argument, then that of a desktop-entry
  // string, which doubles each backslash. /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b".
  QString q = path;
  // The backslash comes first in the list; later it would double the ones put before the other
  // characters.
  for (QChar c : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
    q.replace(c, QStringLiteral("\\") + c);
  q = QLatin1Char('"') + q + QLatin1Char('"');
  q.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  // A single '%' would start a field code such as %F.
  q.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return q;
}

// True when a type other than ours already claims files with this extension.
bool extensionTaken(const QString& ext) {
  // MatchExtension looks at the name only, so the file "x.src" need not exist.
  const QMimeType t =
      QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension);
  // The default type means that nothing matched. Our own type from an earlier registration does
  // not count as taken, so registering again keeps the glob.
  return t.isValid() && !t.isDefault() && t.name() != mimeTypeOf(ext);
}

QByteArray iconPng(const QString& ext) {
  QImage img(48, 48, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(60, 60, 60), 2));
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(8, 3, 32, 42);
  // A chromatogram trace across the page.
  p.setPen(QPen(QColor(0, 90, 200), 2));
  const QPointF pts[] = {{11, 36}, {17, 35}, {20, 14}, {23, 35},
                         {28, 34}, {31, 24}, {34, 34}, {38, 34}};
  p.drawPolyline(pts, 8);
  p.setPen(QColor(150, 0, 0));
  QFont f = p.font();
  f.setPixelSize(9);
  f.setBold(true);
  p.setFont(f);
  // The first character is dropped as the dot: ".src" is drawn as SRC.
  p.drawText(QRect(8, 36, 32, 10), Qt::AlignCenter, ext.mid(1).toUpper());
  // Painting must be finished before the image is saved.
  p.end();
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  if (!plat::fs::ensureFolders(QFileInfo(path).absolutePath().toStdString())) return false;
  return plat::fs::writeFileAtomic(path.toStdString(),
                                   std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void runTool(const QString& tool, const QStringList& args) {
  if (!QFileInfo(tool).isExecutable()) return;
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(tool, args);
  // Blocks the caller for up to 2 seconds for the start and 20 for the run; a tool still running
  // then is killed when p is destroyed.
  if (p.waitForStarted(2000)) p.waitForFinished(20000);
}

void runTools(const FileTypeRegistration& r) {
  if (!r.runTools) return;
  runTool(QStringLiteral("/usr/bin/update-mime-database"), {r.dataHome + QStringLiteral("/mime")});
  runTool(QStringLiteral("/usr/bin/update-desktop-database"),
          {r.dataHome + QStringLiteral("/applications")});
}

}  // namespace

QString mimeTypeOf(const QString& extension) {
  // Takes the extension with or without its dot and in either case: ".SRC" and "src" give the same
  // type.
  return QStringLiteral("application/x-kv7400-") +
         extension.mid(extension.startsWith(QLatin1Char('.')) ? 1 : 0).toLower();
}

QString userDataHome() {
  const QByteArray xdg = qgetenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as if it were not set.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
    return QString::fromLocal8Bit(xdg);
  return QDir::homePath() + QStringLiteral("/.local/share");
}

QStringList registrationFiles(const FileTypeRegistration& r) {
  QStringList out{packagePath(r), desktopPath(r)};
  for (const FileKind& k : r.kinds) out << iconPath(r, k);
  return out;
}

bool registerFileTypes(const FileTypeRegistration& r) {
  QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
  QStringList types;
  for (const FileKind& k : r.kinds) {
    const QString type = mimeTypeOf(k.extension);
    types << type;
    QString icon = type;
    icon.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The arguments are put in by one arg call, so a "%1" inside a description is not replaced in
    // its turn.
    xml += QStringLiteral(
               "  <mime-type type=\"%1\">\n    <comment>%2</comment>\n    <icon name=\"%3\"/>\n")
               .arg(type, xmlEscape(k.description), icon);
    // Only an extension no other type claims gets our glob.
    if (!extensionTaken(k.extension))
      xml += QStringLiteral("    <glob pattern=\"*%1\"/>\n").arg(xmlEscape(k.extension.toLower()));
    xml += QStringLiteral("  </mime-type>\n");
  }
  xml += QStringLiteral("</mime-info>\n");
  bool ok = writeFile(packagePath(r), xml.toUtf8());

  const QString desktop =
      QStringLiteral(
          "[Desktop Entry]\nType=Application\nName=%1\nExec=%2 shellopen %F\n"
          "MimeType=%3;\nTerminal=false\nCategories=Science;\n")
          .arg(desktopValue(r.appName), execQuoted(r.programPath), types.join(QLatin1Char(';')));
  // The write stands left of "&& ok", so it is tried even after an earlier one failed; the icons
  // below do the same.
  ok = writeFile(desktopPath(r), desktop.toUtf8()) && ok;
  for (const FileKind& k : r.kinds) ok = writeFile(iconPath(r, k), iconPng(k.extension)) && ok;
  runTools(r);
  return ok;
}

bool unregisterFileTypes(const FileTypeRegistration& r) {
  bool ok = true;
  // A file that cannot be removed makes the result false, but the rest are still removed and the
  // tools still run.
  for (const QString& f : registrationFiles(r))
    if (QFile::exists(f) && !QFile::remove(f)) ok = false;
  runTools(r);
  return ok;
}
