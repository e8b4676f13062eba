#pragma once
// The records of a calibration: one AdjustInfo per calibration with its component entries and
// its standards; each standard (AdjustSample) holds one AdjustPoint per named peak.
// Text fields keep their raw bytes, so a calibration read and written again is byte-identical;
// read them through the accessors (bounded by the field) and store them cut at a character
// boundary.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plat/core/gbk.h"

namespace kv {
struct PeakResult;
struct AnalysisParam;
}  // namespace kv

namespace kv {

// Quantitation method codes of a method and of a calibration head.
enum class QuantMethod : std::uint8_t {
  Normalization = 0,
  CorrectedNormalization = 1,
  InternalStandard = 2,
  ExternalStandard = 3,
  Index = 4,
};

inline constexpr std::size_t kAdjustHeadSize = 48;
inline constexpr std::size_t kAdjustComponentSize = 36;
inline constexpr std::size_t kAdjustSampleSize = 292;
inline constexpr std::size_t kAdjustPointSize = 80;

// One named peak of one standard (80 bytes in the file).
struct AdjustPoint {
  char name[32] = {};
  std::int32_t isIstd = 0;     // 1: the reference point of its standard (internal standard)
  float response = 0;          // A: area x 60000 or height x 1000
  float conc = 0;              // C, entered by the analyst
  float sampleAmount = 0;      // W
  float fitY = 0;              // response as the fit uses it
  float fitX = 0;              // concentration as the fit uses it
  float deviation = 0;         // from the line, percent of C
  float slope = 0;             // k of the component's line
  float intercept = 0;         // b
  float determination = 1.0f;  // R^2
  std::int32_t count = 1;      // group size while averaging
  float retTime = 0;           // minutes (group record: 199 + group number)

  plat::gbk nameText() const { return plat::getField(name); }
  void setName(std::string_view s) { plat::setField(name, s); }
};

// One component of a calibration (36 bytes in the file).
struct AdjustComponent {
  char name[32] = {};
  std::int32_t isIstd = 0;

  plat::gbk nameText() const { return plat::getField(name); }
  void setName(std::string_view s) { plat::setField(name, s); }
};

// One standard chromatogram of a calibration (292 bytes in the file, then its points).
struct AdjustSample {
  char fileName[32] = {};  // with extension, without folder
  char path[256] = {};     // full path as stored
  std::vector<AdjustPoint> points;

  plat::gbk fileNameText() const { return plat::getField(fileName); }
  plat::gbk pathText() const { return plat::getField(path); }
  void setFileName(std::string_view s) { plat::setField(fileName, s); }
  void setPath(std::string_view s) { plat::setField(path, s); }

  // First point of exactly that name.
  AdjustPoint* findPoint(std::string_view pointName);
  const AdjustPoint* findPoint(std::string_view pointName) const;
};

// One calibration: the 48-byte head, its component list and its standards.
struct AdjustInfo {
  char name[32] = {};
  std::uint8_t quantMethod = 0;    // QuantMethod 1..4
  std::uint8_t responseBasis = 0;  // 0 peak area, 1 peak height
  std::uint8_t concUnit = 0;       // index into the concentration units
  std::uint8_t reserved = 0;       // passed on, never interpreted
  std::uint16_t averageEqual = 0;  // 1: average points of equal concentration first
  std::uint8_t throughOrigin = 0;  // 1: line forced through the origin
  std::uint8_t lineForm = 1;       // 1: response = k*conc + b; 0: the reverse (older files)
  std::vector<AdjustComponent> components;
  std::vector<AdjustSample> samples;

  // A calibration as the new-calibration dialog makes it: unit "mg/mL", averaging on.
  static AdjustInfo create(std::string_view name, QuantMethod method);

  plat::gbk nameText() const { return plat::getField(name); }
  void setName(std::string_view s) { plat::setField(name, s); }
  QuantMethod method() const { return static_cast<QuantMethod>(quantMethod); }
  // The unit index as the calibration list hands it on: the 16 bits at head offset 34.
  std::uint16_t concUnit16() const {
    return static_cast<std::uint16_t>(concUnit | (reserved << 8));
  }

  AdjustComponent* findComponent(std::string_view componentName);
  const AdjustComponent* findComponent(std::string_view componentName) const;

  // The point of a named peak of a standard integrated with `method`: the response is the area
  // x 60000 (area basis) or the height x 1000; the internal-standard flag is that of the
  // calibration's component of the same name.
  AdjustPoint pointOf(const PeakResult& peak, const AnalysisParam& method) const;
};

}  // namespace kv
