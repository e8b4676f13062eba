#pragma once
// Program files of the pump pages, little-endian, no header beyond the count:
//   ".pgr" gradient programs: int32 n, then n gradient steps of 28 bytes;
//   ".cgr" extraction-pump and CMC-pump programs: int32 n, then n program steps of 12 bytes.
// A count larger than the steps the file holds gives the steps that are there; a file shorter
// than the count itself, a negative count, or a step with a value the pages do not accept (a
// function or operation none of 0, 1, 2, a time, flow or proportion outside its range:
// condition_limits.h) make the file unusable. A ".cgr" file with more steps than a condition
// stores is refused. Loading replaces a table only when the file was usable, so a failed load keeps
// the program being edited. Writing builds the new file beside the old one and renames it over.
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "instcond/condition_notice.h"
#include "instcond/pump_step_table.h"

namespace kv {

enum class ProgramFileStatus { Ok, CannotOpen, Damaged, TooManySteps, CannotWrite };

template <class Step>
struct ProgramFileContent {
  ProgramFileStatus status = ProgramFileStatus::Ok;
  std::vector<Step> steps;  // in file order, only when Ok
};

ProgramFileContent<PumpGradStep> parseGradientProgram(std::string_view bytes);
ProgramFileContent<PumpProgStep> parsePumpProgram(std::string_view bytes);
std::string encodeGradientProgram(const std::vector<PumpGradStep>& steps);
std::string encodePumpProgram(const std::vector<PumpProgStep>& steps);

ProgramFileContent<PumpGradStep> readGradientProgram(const std::string& path);
ProgramFileContent<PumpProgStep> readPumpProgram(const std::string& path);
ProgramFileStatus writeGradientProgram(const std::string& path,
                                       const std::vector<PumpGradStep>& steps);
// TooManySteps (nothing written) for more steps than a condition stores.
ProgramFileStatus writePumpProgram(const std::string& path, const std::vector<PumpProgStep>& steps);

// Replaces the table by the file's steps (the first step of a key stays) when the file was
// usable; otherwise the table is left as it was. Returns the file's status.
template <class Step>
ProgramFileStatus loadProgram(StepTable<Step>& table, const ProgramFileContent<Step>& file) {
  if (file.status != ProgramFileStatus::Ok) return file.status;
  StepTable<Step> fresh(table.capacity());
  for (const Step& s : file.steps) fresh.insertNew(s);
  table = std::move(fresh);
  return ProgramFileStatus::Ok;
}

// The message of a failed read or write of the file at `path` (none for Ok).
std::optional<Notice> programFileNotice(ProgramFileStatus status, const std::string& path);

}  // namespace kv
