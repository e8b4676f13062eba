/*
 * Builds the result list's column titles from '|'-separated string-table texts and derives the
 * display order and the export header line from them. The titles stay in list order; displayOrder
 * alone puts the peak number first. reset and setScanColumns replace the whole set, so unit labels
 * and the content header have to be applied again after either.
 */
#include "results/result_titles.h"

#include <optional>
#include <string>

#include "data/units.h"
#include "results/texts.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

std::vector<plat::gbk> gbkTitles(plat::TextId titles) {
  std::vector<plat::gbk> out;
  for (const std::string& t : plat::splitBar(plat::text(titles))) out.push_back(plat::utf8ToGbk(t));
  return out;
}

// The unit a "uV" title takes for a signal unit; nullopt keeps "uV".
std::optional<std::string_view> thousandthOf(std::string_view unit) {
  // nullopt and an empty unit differ: nullopt leaves the title alone, while the empty unit at the
  // end cuts "uV" out of it.
  if (unit == "mV") return std::nullopt;
  if (unit == "pA") return "fA";
  if (unit == "mAU") return "uAU";
  if (unit == "nA") return "pA";
  if (unit == "uA") return "nA";
  return "";
}

}  // namespace

std::string_view trimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

void ResultTitles::reset() {
  scan_ = false;
  titles_ = gbkTitles(txt::results::resultColumns);
  titles_.resize(kColumnCount);  // a short table still gives nine columns
}

void ResultTitles::setScanColumns() {
  scan_ = true;
  titles_ = gbkTitles(txt::results::scanColumns);
  titles_.resize(3);
}

void ResultTitles::setUnitLabels(std::string_view signalUnit) {
  const auto unit = thousandthOf(signalUnit);
  if (!unit) return;
  for (plat::gbk& t : titles_) {
    for (std::size_t from = 0;;) {
      std::size_t at = plat::findGbk(std::string_view(t).substr(from), "uV");
      if (at == std::string::npos) break;
      at += from;
      t.replace(at, 2, *unit);
      // The search goes on behind the inserted unit, so text just put in is not searched again;
      // after "uAU" it resumes three bytes past the hit.
      from = at + unit->size();
    }
  }
}

void ResultTitles::setContentHeader(int quantMethod, int unitIndex) {
  if (scan_ || titles_.size() <= static_cast<std::size_t>(kContentColumn)) return;
  plat::gbk& t = titles_[kContentColumn];
  // The first word: what stands before a unit in brackets.
  std::string_view word = trimBlanks(t);
  if (const std::size_t bracket = plat::findGbk(word, "["); bracket != std::string::npos) {
    word = trimBlanks(word.substr(0, bracket));
  }
  // word is a view into t, so the new title is built in its own string before t is replaced.
  plat::gbk title(word);
  if (quantMethod == 0 || quantMethod == 1) {
    title += "[%]";
  } else {
    title += "[" + ConcUnitName(unitIndex) + "]";
  }
  t = std::move(title);
}

std::vector<int> ResultTitles::displayOrder() const {
  std::vector<int> order;
  if (scan_) {
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) order.push_back(i);
    return order;
  }
  // Needs at least two titles, which the resize in reset guarantees.
  order = {1, 0};
  for (int i = 2; i < static_cast<int>(titles_.size()); ++i) order.push_back(i);
  return order;
}

plat::gbk ResultTitles::headerLine() const {
  plat::gbk line;
  for (int i : displayOrder()) {
    line += trimBlanks(titles_[static_cast<std::size_t>(i)]);
    line += '\t';
  }
  return line;
}

}  // namespace kv
