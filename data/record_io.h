#pragma once
// Disk forms of the analysis records (project.pty, the ".src" trailer, the method and condition
// libraries, ".zf" component tables). Every field is written and read on its own, little-endian,
// at the offset its description below gives; the in-memory layout never reaches a file.
//
// Reading rules: a fixed part is read into a scratch block and taken over only when it is
// whole; an array count read from a file is refused when negative and bounded by the bytes left
// (an array the file cannot hold is dropped: count 0, no array); no allocation is asked for
// from an unchecked count.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/float_math.h"
#include "data/records.h"
#include "plat/core/files.h"
#include "plat/core/record_layout.h"

namespace kv {

// ---- disk forms ------------------------------------------------------------------------------

namespace disk {

using plat::layout::count;
using plat::layout::field;
using plat::layout::nested;
using plat::layout::record;

// Heads and library entries always carry version 1.4; a value within 1e-6 of it is kept as is.
inline float storedVersion(float v) { return FloatEqual(v, kRecordVersion) ? v : kRecordVersion; }

inline constexpr auto kComponentRow = record<ComponentRow, 48>(
    field<&ComponentRow::CompName>(0), field<&ComponentRow::RetTime>(20),
    field<&ComponentRow::Window>(24), field<&ComponentRow::WindowKind>(28),
    field<&ComponentRow::IsIstd>(32), field<&ComponentRow::Factor1>(36),
    field<&ComponentRow::Factor2>(40), field<&ComponentRow::IstdAmount>(44));

inline constexpr auto kHandEvent = record<HandEvent, 20>(
    field<&HandEvent::EventType>(0), field<&HandEvent::StartMin>(4), field<&HandEvent::EndMin>(8),
    field<&HandEvent::Value>(12), field<&HandEvent::Enabled>(16));

inline constexpr auto kGradStep = record<PumpGradStep, 28>(
    field<&PumpGradStep::StepTime>(0), field<&PumpGradStep::StepFlow>(4),
    field<&PumpGradStep::StepFunction>(8), field<&PumpGradStep::Reserved>(10),
    field<&PumpGradStep::StepRatio>(12));

inline constexpr auto kProgStep = record<PumpProgStep, 12>(
    field<&PumpProgStep::StepTime>(0), field<&PumpProgStep::StepValue>(4),
    field<&PumpProgStep::StepOperation>(8), field<&PumpProgStep::Reserved>(10));

inline constexpr auto kWaveStep = record<WaveProgStep, 12>(field<&WaveProgStep::StepTime>(0),
                                                           field<&WaveProgStep::StepWavelength>(4),
                                                           field<&WaveProgStep::StepBlank>(8));

inline constexpr auto kHead = record<AnalysisRecord, 888>(
    field<&AnalysisRecord::Version, storedVersion>(0), field<&AnalysisRecord::ProjectName>(4),
    field<&AnalysisRecord::Sample>(36), field<&AnalysisRecord::Analyst>(68),
    nested<&AnalysisRecord::CreateTime>(100, plat::layout::kSysTimeDisk),
    field<&AnalysisRecord::Laboratory>(116), field<&AnalysisRecord::Submitter>(180),
    field<&AnalysisRecord::ProjectFolder>(244), field<&AnalysisRecord::Description>(372),
    field<&AnalysisRecord::BaselineFile>(628), field<&AnalysisRecord::AutoReport>(756),
    field<&AnalysisRecord::TemplateFile>(760), field<&AnalysisRecord::KeepExtra>(880),
    field<&AnalysisRecord::Reserved>(881));

// Lengths of the arrays that follow a method's fixed part.
struct ParamCounts {
  std::uint16_t components = 0;
  std::int32_t handEvents = 0;
  std::int32_t extraSize = 0;
};

inline constexpr auto kParam = record<AnalysisParam, 172>(
    field<&AnalysisParam::MethodName>(0), field<&AnalysisParam::Slope>(20),
    field<&AnalysisParam::Drift>(24), field<&AnalysisParam::MinWidth>(28),
    field<&AnalysisParam::MinArea>(32), field<&AnalysisParam::MinHeight>(36),
    field<&AnalysisParam::HeightRatio>(40), field<&AnalysisParam::Separation>(44),
    field<&AnalysisParam::Resolution>(48), field<&AnalysisParam::LockTime>(52),
    field<&AnalysisParam::StopTime>(56), field<&AnalysisParam::VarParamTime>(60),
    field<&AnalysisParam::UseHandEvents>(64), field<&AnalysisParam::FindNegPeaks>(68),
    field<&AnalysisParam::MinNegHeight>(72), field<&AnalysisParam::TailMode>(76),
    field<&AnalysisParam::CurUnit>(80), field<&AnalysisParam::RealUnit>(82),
    field<&AnalysisParam::SampleType>(83), field<&AnalysisParam::SampleAmount>(84),
    field<&AnalysisParam::IstdAmount>(88), field<&AnalysisParam::QuantBasis>(92),
    field<&AnalysisParam::DefTimeWindow>(93), field<&AnalysisParam::PpmToMgm3>(94),
    field<&AnalysisParam::ResetUnit>(95), field<&AnalysisParam::QuantMethod>(96),
    field<&AnalysisParam::AdjustBasis>(97), field<&AnalysisParam::SampleUnit>(98),
    field<&AnalysisParam::VolumeUnit>(99), field<&AnalysisParam::AdjustName>(100),
    count<&ParamCounts::components, &AnalysisParam::ComponentCount>(132),
    field<&AnalysisParam::AllowSameComponent>(134),
    count<&ParamCounts::handEvents, &AnalysisParam::HandEventCount>(136),
    field<&AnalysisParam::UseZero>(140), field<&AnalysisParam::ZeroValue>(144),
    count<&ParamCounts::extraSize, &AnalysisParam::ExtraSize>(148),
    field<&AnalysisParam::ExtraSlot>(152), field<&AnalysisParam::Dilution>(156),
    field<&AnalysisParam::ConvFactor>(160), field<&AnalysisParam::Volume>(164),
    field<&AnalysisParam::Reserved>(168));

// Lengths of the step programs that follow the fixed part of the conditions.
struct CondCounts {
  std::int32_t grad = 0;
  std::int32_t wave = 0;
  std::uint8_t extract = 0;
  std::uint8_t cmc = 0;
};

inline constexpr auto kInstCond = record<InstCondRecord, 264>(
    field<&InstCondRecord::CondName>(0), field<&InstCondRecord::InstName>(20),
    field<&InstCondRecord::ExtractSlot>(40), field<&InstCondRecord::derivTemp>(44),
    field<&InstCondRecord::microPumpFlow>(48), field<&InstCondRecord::ColumnModel>(52),
    field<&InstCondRecord::Reserved72>(72), field<&InstCondRecord::TenPortValve>(74),
    field<&InstCondRecord::SixPortValve>(75), field<&InstCondRecord::CmcStartTime>(76),
    field<&InstCondRecord::CmcStartHeight>(80), field<&InstCondRecord::CmcEndHeight>(82),
    field<&InstCondRecord::ColumnSpec>(84), field<&InstCondRecord::CmcLowerPressure>(108),
    field<&InstCondRecord::CmcUpperPressure>(112), field<&InstCondRecord::FlowA>(116),
    field<&InstCondRecord::FlowB>(120), field<&InstCondRecord::OvenTemp>(124),
    field<&InstCondRecord::MobilePhase>(128), field<&InstCondRecord::CmcOvenTemp>(168),
    field<&InstCondRecord::CmcSlot>(172), field<&InstCondRecord::CmcFlow>(176),
    field<&InstCondRecord::ExtractFlow>(180), field<&InstCondRecord::QuatRatio>(184),
    field<&InstCondRecord::PumpMode>(192),
    count<&CondCounts::cmc, &InstCondRecord::CmcStepCount>(193),
    count<&CondCounts::extract, &InstCondRecord::ExtractStepCount>(194),
    field<&InstCondRecord::ExtractMode>(195), field<&InstCondRecord::PumpSetting>(196),
    field<&InstCondRecord::CmcWorkMode>(197), field<&InstCondRecord::CmcPressureUnit>(198),
    field<&InstCondRecord::CmcOvenAutoStart>(199),
    count<&CondCounts::grad, &InstCondRecord::GradStepCount>(200),
    field<&InstCondRecord::LowerPressure>(204), field<&InstCondRecord::UpperPressure>(208),
    field<&InstCondRecord::PressureUnit>(212), field<&InstCondRecord::Reserved216>(216),
    field<&InstCondRecord::CarriedValue1>(220), field<&InstCondRecord::CarriedValue2>(224),
    field<&InstCondRecord::TotalFlow>(228), field<&InstCondRecord::ScanMode>(232),
    field<&InstCondRecord::ResponseTime>(236), field<&InstCondRecord::DetMode>(240),
    field<&InstCondRecord::Wavelength>(244), field<&InstCondRecord::ScanEnd>(248),
    field<&InstCondRecord::ScanStart>(252), field<&InstCondRecord::ScanStep>(256),
    count<&CondCounts::wave, &InstCondRecord::WaveStepCount>(260));

}  // namespace disk

// Sizes of the disk forms.
inline constexpr std::size_t kHeadDiskSize = disk::kHead.size;
inline constexpr std::size_t kParamDiskSize = disk::kParam.size;
inline constexpr std::size_t kComponentRowDiskSize = disk::kComponentRow.size;
inline constexpr std::size_t kHandEventDiskSize = disk::kHandEvent.size;
inline constexpr std::size_t kInstCondDiskSize = disk::kInstCond.size;
inline constexpr std::size_t kGradStepDiskSize = disk::kGradStep.size;
inline constexpr std::size_t kProgStepDiskSize = disk::kProgStep.size;
inline constexpr std::size_t kWaveStepDiskSize = disk::kWaveStep.size;

// Where disk forms are read from. remaining() is the number of bytes before the end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes; returns the number read (fewer only at the end).
  virtual std::size_t read(void* dst, std::size_t n) = 0;
  virtual std::uint64_t remaining() const = 0;
  // Skips n bytes; false (positioned at the end) when fewer remain.
  virtual bool skip(std::uint64_t n) = 0;
  bool readExact(void* dst, std::size_t n) { return read(dst, n) == n; }
};

// Where disk forms are written to. Every write is checked.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(const void* src, std::size_t n) = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view data) : data_(data) {}
  explicit MemorySource(std::string&&) = delete;  // would outlive its bytes
  std::size_t read(void* dst, std::size_t n) override;
  std::uint64_t remaining() const override { return data_.size() - pos_; }
  bool skip(std::uint64_t n) override;
  std::size_t position() const { return pos_; }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// An open binary C stream, read from its current position; the size is taken when the source
// is made (the file is not expected to grow meanwhile).
class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* f);
  std::size_t read(void* dst, std::size_t n) override;
  std::uint64_t remaining() const override;
  bool skip(std::uint64_t n) override;

 private:
  std::FILE* f_;
  std::uint64_t size_ = 0;
};

class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool write(const void* src, std::size_t n) override;

 private:
  std::string& out_;
};

class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  bool write(const void* src, std::size_t n) override;

 private:
  std::FILE* f_;
};

// A new file built beside its destination (plat::fs::AtomicFile); the caller commits it.
class AtomicSink final : public ByteSink {
 public:
  explicit AtomicSink(plat::fs::AtomicFile& f) : f_(f) {}
  bool write(const void* src, std::size_t n) override { return n == 0 || f_.write(src, n); }

 private:
  plat::fs::AtomicFile& f_;
};

// Rows one after another, as a ".zf" file holds them.
std::string encodeComponentRows(const ComponentRow* rows, std::size_t count);

// The head alone. Writing stores Version 1.4 unless it already equals 1.4 within 1e-6.
// Reading returns 1 and takes over the head when 888 bytes were read and the version is 1.4;
// else 0 and the record is unchanged.
bool WriteAnalysisHead(ByteSink& out, const AnalysisRecord& r);
int ReadAnalysisHead(ByteSource& in, AnalysisRecord& r);

// Fixed part and arrays. Writing refuses (false, nothing written) more than 65535 rows.
bool WriteAnalysisParam(ByteSink& out, const AnalysisParam& p);
// 1 when the 172-byte fixed part was whole (the block is then replaced by the one read);
// 0 otherwise (the block is unchanged). A short or refused array is left out.
int ReadAnalysisParam(ByteSource& in, AnalysisParam& p);

// Writing refuses (false, nothing written) more than 255 extraction or CMC steps.
bool WriteInstCondRecord(ByteSink& out, const InstCondRecord& c);
int ReadInstCondRecord(ByteSource& in, InstCondRecord& c);

// Head, method and conditions.
bool WriteAnalysisRecord(ByteSink& out, const AnalysisRecord& r);
// 0 when a whole head carries another version (the record is unchanged). When the head cannot
// be read whole (no trailer) the record is reset to a new record's content and 1 is returned,
// so the file opens with the default method and conditions. A method or conditions block whose
// fixed part is cut short is likewise given its defaults.
int ReadAnalysisRecord(ByteSource& in, AnalysisRecord& r);

// The same on C streams: null streams keep their classic results (reading a record from a
// null stream returns 1 without reading; writers write nothing and return false).
bool WriteAnalysisRecord(std::FILE* f, const AnalysisRecord& r);
int ReadAnalysisRecord(std::FILE* f, AnalysisRecord& r);
bool WriteAnalysisHead(std::FILE* f, const AnalysisRecord& r);
int ReadAnalysisHead(std::FILE* f, AnalysisRecord& r);
bool WriteAnalysisParam(std::FILE* f, const AnalysisParam& p);
int ReadAnalysisParam(std::FILE* f, AnalysisParam& p);
bool WriteInstCondRecord(std::FILE* f, const InstCondRecord& c);
int ReadInstCondRecord(std::FILE* f, InstCondRecord& c);

// The whole record as bytes and back (project.pty content).
std::string recordBytes(const AnalysisRecord& r);

// ".zf" component tables: the rows back to back in a new file (written atomically). Nothing,
// and no file, when there are no rows; false when the file cannot be written.
bool WriteComponentVector(const std::string& path, const std::vector<ComponentRow>& rows);
bool WriteComponentFile(const std::string& path, const ComponentRow* rows, int count);

}  // namespace kv
