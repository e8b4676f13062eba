/*
 * Names and writes the picture files of report pages. Both writers turn the QImage into a 24-bit
 * DIB; the JPEG one hands it to CJpegWriter, the bitmap one puts a file header before it. A null
 * image is refused before the conversion.
 */
#include "report/ui/page_pictures.h"

#include <cstdint>
#include <string>

#include "plat/core/files.h"
#include "plat/ui/dc.h"
#include "report/jpeg_writer.h"

namespace kv {

QString pagePictureName(const QString& chosen, int page, int pageCount) {
  if (pageCount <= 1) return chosen;
  // Without a separator both searches give -1, so the folder is empty and the name is the whole
  // path.
  const int slash = int(std::max(chosen.lastIndexOf('/'), chosen.lastIndexOf('\\')));
  const QString folder = chosen.left(slash + 1);
  const QString name = chosen.mid(slash + 1);
  const QString ext = name.right(4);
  const QString stem = name.left(std::max<qsizetype>(0, name.size() - 4));
  // Pages count from 0 but file names from 1: page 0 of "run.jpg" becomes "run_1.jpg".
  return folder + stem + QStringLiteral("_") + QString::number(page + 1) + ext;
}

// The extension test is exact: "a.JPG" gets bitmap data, as stored reports expect.
bool isJpegName(const QString& chosen) { return chosen.endsWith(QStringLiteral("jpg")); }

bool writeJpegFile(const QString& path, const QImage& img, int quality) {
  std::string error;
  return saveJpeg(img, quality, path, error);
}

bool saveJpeg(const QImage& img, int quality, const QString& path, std::string& error) {
  if (img.isNull()) {
    error = "Invalid input data";
    return false;
  }
  return CJpegWriter::WriteDib(plat::ui::toDib24(img), quality, path.toStdString(), error);
}

bool writeBmpFile(const QString& path, const QImage& img) {
  if (img.isNull()) return false;
  const std::vector<std::uint8_t> dib = plat::ui::toDib24(img);
  std::string file(14, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + std::size_t(i)] = char(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, std::uint32_t(14 + dib.size()));
  // Pixels start after the 14-byte file header and a 40-byte info header, so the DIB must carry no
  // colour table.
  put32(10, 54);
  file.append(reinterpret_cast<const char*>(dib.data()), dib.size());
  return plat::fs::writeFileAtomic(path.toStdString(), file);
}

}  // namespace kv
