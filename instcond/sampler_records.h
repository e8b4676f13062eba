#pragma once
// The autosampler's records: its ten injection methods, its hardware parameters, the samples of
// a sequence and the names last given to each tray position. They are stored exactly as laid
// out below (little-endian, no header, no version), so each description is also a file format.
//
// Texts are GBK bytes in fixed zero-terminated arrays: read them with plat::getField (never past
// the array), store them with plat::setField (cut at a character boundary). The raw bytes are
// kept as read, so a record loaded and saved again gives the same bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plat/core/record_layout.h"

namespace kv {

// Tray A holds positions 0..95 ("A01".."A96"), tray B 96..179 ("B01".."B84"). On the wire the
// autosampler numbers them from 1 (1..180).
inline constexpr int kTrayAPositions = 96;
inline constexpr int kTrayBPositions = 84;
inline constexpr int kTrayPositions = kTrayAPositions + kTrayBPositions;
inline constexpr int kSamplerMethods = 10;

// "A%02d" / "B%02d" of a position index; empty for an index outside 0..179.
std::string trayLabel(int position);
// The position index of a table label: a first letter "A" gives tray A, any other letter tray
// B, then the number within the tray. nullopt when the label names no position.
std::optional<int> positionOfLabel(std::string_view label);
// The label of a vial number as the autosampler reports it: up to 96 tray A, above tray B
// (vial 200 reads "B104": the autosampler's byte is shown as it comes).
std::string vialLabel(int vial);

// One injection method, 80 bytes.
struct AsMethodRecord {
  char name[32] = {};
  std::uint8_t mode = 0;         // 0 normal injection, 1 lossless injection
  std::uint8_t preElution = 1;   // on/off
  std::uint8_t postElution = 0;  // on/off (lossless mode only)
  std::uint8_t preWash = 1;
  std::uint8_t postWash = 1;
  std::uint8_t airGap = 2;                             // uL
  std::uint8_t preElutionVolume = 45;                  // uL
  std::uint8_t postElutionVolume = 0;                  // uL
  std::uint16_t depth = 300;                           // sampling depth, 0.1 mm
  std::uint16_t aspirateSpeed = 200;                   // uL/min
  std::uint16_t dispenseSpeed = 200;                   // uL/min
  std::uint16_t analysisTime = 100;                    // 0.1 min
  std::uint16_t delayTime = 10;                        // 0.1 min
  std::uint16_t preWashVolumes[3] = {100, 100, 100};   // solvent 1, solvent 2, auxiliary; uL
  std::uint16_t postWashVolumes[3] = {100, 100, 100};  // the same
  std::uint8_t unused62[2] = {};  // never read; left alone by SetDefaults and comparisons
  std::uint8_t reserved64[16] = {};

  // Every field its default; bytes 62..63 stay as they are.
  void SetDefaults();
  // All fields equal but bytes 62..63 (the name compared as 32 bytes).
  bool IsSameAs(const AsMethodRecord& other) const;
  // The analysis time in minutes.
  float analysisMinutes() const { return float(analysisTime) * 0.1f; }
};

// The autosampler's hardware parameters, 20 bytes.
struct AsParaRecord {
  std::uint8_t syringe = 1;  // 0 = 100, 1 = 250, 2 = 500, 3 = 1000 uL
  std::uint8_t trayA = 0;    // vial size: 0 = 2 mL, 1 = 4 mL
  std::uint8_t trayB = 0;
  std::uint8_t reserved3 = 0;
  std::uint16_t loopVolume = 100;  // uL
  std::uint16_t washVolume = 100;  // uL
  std::uint16_t washDepth = 300;   // 0.1 mm
  std::uint16_t reserved10 = 0;
  std::int32_t reserved12 = 0;
  std::int32_t reserved16 = 0;

  void SetDefaults() { *this = AsParaRecord{}; }
  bool operator==(const AsParaRecord&) const = default;
};

// One sample of a sequence, 200 bytes.
struct SampleRecord {
  std::uint8_t position = 0;    // tray position index 0..179
  std::uint8_t injections = 0;  // injections from this vial
  std::uint8_t method = 0;      // method index 0..9
  std::uint8_t reserved3 = 0;
  std::int32_t volume = 0;  // uL (sent as 16 bits)
  char sampleName[32] = {};
  char project[32] = {};   // chromatogram project; empty: the current project
  char group[32] = {};     // group within the project; empty or one blank: none
  char fileName[32] = {};  // chromatogram file name
  char remark[64] = {};
};

// The sample and file names last confirmed for a tray position, 50 bytes.
struct AsUserRecord {
  std::uint8_t position = 0;
  std::uint8_t reserved1 = 0;
  char sampleName[32] = {};
  char fileName[16] = {};  // at most 15 bytes of the sample's file name
};

using SamplerMethods = std::array<AsMethodRecord, kSamplerMethods>;

// A group text that names no group: empty, or the single blank the group list offers.
bool isNoGroup(std::string_view group);

namespace disk {

using plat::layout::field;
using plat::layout::record;

inline constexpr auto kAsMethod = record<AsMethodRecord, 80>(
    field<&AsMethodRecord::name>(0), field<&AsMethodRecord::mode>(32),
    field<&AsMethodRecord::preElution>(33), field<&AsMethodRecord::postElution>(34),
    field<&AsMethodRecord::preWash>(35), field<&AsMethodRecord::postWash>(36),
    field<&AsMethodRecord::airGap>(37), field<&AsMethodRecord::preElutionVolume>(38),
    field<&AsMethodRecord::postElutionVolume>(39), field<&AsMethodRecord::depth>(40),
    field<&AsMethodRecord::aspirateSpeed>(42), field<&AsMethodRecord::dispenseSpeed>(44),
    field<&AsMethodRecord::analysisTime>(46), field<&AsMethodRecord::delayTime>(48),
    field<&AsMethodRecord::preWashVolumes>(50), field<&AsMethodRecord::postWashVolumes>(56),
    field<&AsMethodRecord::unused62>(62), field<&AsMethodRecord::reserved64>(64));

inline constexpr auto kAsPara = record<AsParaRecord, 20>(
    field<&AsParaRecord::syringe>(0), field<&AsParaRecord::trayA>(1),
    field<&AsParaRecord::trayB>(2), field<&AsParaRecord::reserved3>(3),
    field<&AsParaRecord::loopVolume>(4), field<&AsParaRecord::washVolume>(6),
    field<&AsParaRecord::washDepth>(8), field<&AsParaRecord::reserved10>(10),
    field<&AsParaRecord::reserved12>(12), field<&AsParaRecord::reserved16>(16));

inline constexpr auto kSample = record<SampleRecord, 200>(
    field<&SampleRecord::position>(0), field<&SampleRecord::injections>(1),
    field<&SampleRecord::method>(2), field<&SampleRecord::reserved3>(3),
    field<&SampleRecord::volume>(4), field<&SampleRecord::sampleName>(8),
    field<&SampleRecord::project>(40), field<&SampleRecord::group>(72),
    field<&SampleRecord::fileName>(104), field<&SampleRecord::remark>(136));

inline constexpr auto kAsUser = record<AsUserRecord, 50>(
    field<&AsUserRecord::position>(0), field<&AsUserRecord::reserved1>(1),
    field<&AsUserRecord::sampleName>(2), field<&AsUserRecord::fileName>(34));

}  // namespace disk

}  // namespace kv
