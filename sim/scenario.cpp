/*
 * Turns scenario text into peaks, noise, quiet spans and a list of events in time order.
 * Scenario::parse goes through the text line by line, picks a branch by the first word and fills a
 * local Scenario, which is returned only when no line was wrong; the first bad line ends the
 * parse. The small readers report failure as a bool so that the calling branch can attach its own
 * message. parseHex serves both the payload bytes and the module byte of a quiet span.
 */
#include "sim/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace sim {
namespace {

// The -1 also rejects a single '-', because parseHex deals with the pair "--" before it asks for
// digits.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool readNumber(std::istringstream& in, double& v) {
  return static_cast<bool>(in >> v) && std::isfinite(v);
}

// The limit of 4.0e9 lies below 2^32 (4294967296), so the cast cannot overflow. A fraction is cut
// off: 2500.7 gives 2500.
bool readMs(std::istringstream& in, std::uint32_t& ms) {
  double v = 0;
  if (!readNumber(in, v) || v < 0 || v > 4.0e9) return false;
  ms = static_cast<std::uint32_t>(v);
  return true;
}

std::string restOf(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  return rest;
}

}  // namespace

// Blanks are dropped before pairs are formed, so "2 070" reads as 20 70. "20 70 81 --" gives the
// bytes 20 70 81 00 and puts 3 into checksumAt, an index into the bytes, not the text. Empty text
// or an odd number of characters gives nullopt.
std::optional<std::vector<std::uint8_t>> parseHex(std::string_view text,
                                                  std::vector<int>* checksumAt) {
  std::string digits;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r') digits.push_back(c);
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (digits[i] == '-' && digits[i + 1] == '-') {
      if (checksumAt) checksumAt->push_back(int(bytes.size()));
      bytes.push_back(0);
      continue;
    }
    const int hi = hexDigit(digits[i]), lo = hexDigit(digits[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return bytes;
}

// Without a noise line the default of 0.02 stays. Extra words after "noise 0.01" are ignored, but
// an "at" line hands its whole remainder to parseHex, so a trailing "# note" makes that line fail.
std::optional<Scenario> Scenario::parse(std::string_view text, std::string* error) {
  Scenario s;
  s.peaks.clear();
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) -> std::optional<Scenario> {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so the number in an error matches the text file.
    ++number;
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    if (word == "noise") {
      if (!readNumber(in, s.noiseMau) || s.noiseMau < 0) return fail("noise needs a value >= 0");
    } else if (word == "peak") {
      Peak p;
      if (!readNumber(in, p.minutes) || !readNumber(in, p.mAU) || !readNumber(in, p.sigmaSeconds) ||
          p.sigmaSeconds <= 0)
        return fail("peak needs <min> <mAU> <sigma s> with sigma > 0");
      s.peaks.push_back(p);
    } else if (word == "start-run") {
      ScenarioEvent e;
      e.kind = ScenarioEvent::Kind::StartRun;
      if (!readMs(in, e.atMs)) return fail("start-run needs a time in ms");
      s.events.push_back(e);
    } else if (word == "inject") {
      ScenarioEvent e;
      e.kind = ScenarioEvent::Kind::Inject;
      // Read as a double so that the range can be tested before the cast, which would be undefined
      // for a value that does not fit.
      double sample = 0;
      if (!readMs(in, e.atMs) || !readNumber(in, sample) || sample < INT32_MIN ||
          sample > INT32_MAX)
        return fail("inject needs <ms> <sample>");
      e.sample = static_cast<std::int32_t>(sample);
      s.events.push_back(e);
    } else if (word == "pump-on") {
      ScenarioEvent e;
      e.kind = ScenarioEvent::Kind::PumpOn;
      double index = -1;
      if (!readMs(in, e.atMs) || !readNumber(in, index) || index < 0 || index > 3)
        return fail("pump-on needs <ms> <index 0..3>");
      // The pump index travels in the event's sample field.
      e.sample = static_cast<std::int32_t>(index);
      s.events.push_back(e);
    } else if (word == "quiet") {
      QuietSpan q;
      std::string module;
      if (!readMs(in, q.fromMs) || !readMs(in, q.toMs) || !(in >> module) || q.toMs < q.fromMs)
        return fail("quiet needs <from ms> <to ms> <module hex>");
      const auto m = parseHex(module);
      if (!m || m->size() != 1) return fail("quiet needs one module byte in hex");
      q.module = (*m)[0];
      s.quiet.push_back(q);
    } else if (word == "at") {
      ScenarioEvent e;
      std::string action;
      if (!readMs(in, e.atMs) || !(in >> action)) return fail("at needs <ms> <action>");
      if (action == "send")
        e.kind = ScenarioEvent::Kind::Send;
      else if (action == "zero-checksum")
        e.kind = ScenarioEvent::Kind::ZeroChecksum;
      else if (action == "wrong-checksum")
        e.kind = ScenarioEvent::Kind::WrongChecksum;
      else if (action == "junk")
        e.kind = ScenarioEvent::Kind::Junk;
      else if (action == "split") {
        e.kind = ScenarioEvent::Kind::Split;
        if (!(in >> e.splitSize) || e.splitSize <= 0) return fail("split needs a piece size > 0");
      } else {
        return fail("unknown action '" + action + "'");
      }
      auto bytes = parseHex(restOf(in), &e.checksumAt);
      if (!bytes) return fail("bad hex bytes");
      // Junk is not framed, so it may have any length from one byte up.
      const bool payload = e.kind != ScenarioEvent::Kind::Junk;
      if (payload && (bytes->size() < 4 || bytes->size() > 126))
        return fail("a payload has 4 to 126 bytes");
      e.bytes = std::move(*bytes);
      s.events.push_back(std::move(e));
    } else {
      return fail("unknown word '" + word + "'");
    }
  }
  // Stable, so events with the same time keep their order in the file.
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.atMs < b.atMs; });
  return s;
}

Scenario Scenario::standard() {
  Scenario s;
  // The values are minutes, mAU and sigma in seconds: the second peak comes 3 minutes after the
  // run start, 120 mAU high.
  s.peaks = {{1.5, 40.0, 4.0}, {3.0, 120.0, 5.0}, {4.5, 75.0, 6.0}};
  s.noiseMau = 0.02;
  return s;
}

}  // namespace sim
