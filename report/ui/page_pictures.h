#pragma once
// Report pages as picture files: JPEG when the chosen name ends in "jpg" (exactly), a 24-bit
// bitmap file otherwise; one file for a one-page report, "<stem>_<n><ext>" for each page of a
// longer one.
#include <QImage>
#include <QString>
#include <QStringList>
#include <string>

namespace kv {

// The file of each page (from 0) for the chosen path.
QString pagePictureName(const QString& chosen, int page, int pageCount);
bool isJpegName(const QString& chosen);
// Complete files or none: written to a temporary file beside the target, then renamed.
bool writeJpegFile(const QString& path, const QImage& img, int quality = 100);
// What a window shows as a JPEG file (the view's pages at quality 100); false with the reason.
bool saveJpeg(const QImage& img, int quality, const QString& path, std::string& error);
bool writeBmpFile(const QString& path, const QImage& img);

}  // namespace kv
