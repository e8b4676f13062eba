/*
 * Works out the path of a channel's next chromatogram from the run's sample, the channel's style,
 * the clock and the files already in the folder. nextName settles the folder, lets a named sample
 * take precedence over the style, and hands a text that is not one path component to autoName.
 * Numbers for taken names come from a folder scan in nextFileNumber, while seq_ carries the
 * counters of styles 1 and 2 from run to run.
 */
#include "instrument/file_naming.h"

#include <cctype>

#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"

namespace inst {

namespace {
// nextFileNumber counts this as four characters and filesIn repeats it in its pattern, so all
// three must change together.
constexpr const char* kExt = ".src";
constexpr std::size_t kNameBytes = 31;  // the user text and sample name fields

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string dateTime(const NamingTime& t) {
  return plat::fmt("%02d%02d-%02d%02d", t.month, t.day, t.hour, t.minute);
}
}  // namespace

bool NamingHost::fileExists(const std::string& path) { return plat::fs::exists(path); }

std::vector<std::string> NamingHost::filesIn(const std::string& folder) {
  return plat::fs::listFiles(folder, "*.src");
}

int FileNamer::nextFileNumber(const std::vector<std::string>& files, const std::string& stem) {
  // The whole number between the stem and ".src" counts, so "-10" after "-9" is seen as 10 and
  // never read back as 0 (which would hand out a name already taken).
  int best = 0;
  for (const std::string& f : files) {
    // At least one character must stand between stem and extension; this also keeps the length
    // subtraction below from wrapping.
    if (f.size() <= stem.size() + 4 || f.compare(0, stem.size(), stem) != 0 || !endsWith(f, kExt))
      continue;
    const std::string digits = f.substr(stem.size(), f.size() - stem.size() - 4);
    if (digits.size() > 9) continue;
    int n = 0;
    bool ok = true;
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) ok = false;
      n = n * 10 + (c - '0');
    }
    if (ok && n > best) best = n;
  }
  return best + 1;
}

// Moves the counter of the channel's current style: 5 becomes 4, and 1 stays 1 even when it was
// reached by wrapping from 9999. A style out of range has no counter, so nothing changes.
bool FileNamer::stepBack(int channel) {
  if (channel < 0 || channel >= kChannels) return false;
  const int style = channels[std::size_t(channel)].style;
  if (style < 0 || style >= kStyles) return true;
  int& n = seq_[index(channel, style)];
  n = std::max(1, n - 1);
  return true;
}

std::string FileNamer::autoName(NamingHost& host, const std::string& folder,
                                const std::string& head, const NamingTime& t) {
  // Style 0 and the fallback of a name that is not one path component.
  const std::string stem = head + "-" + dateTime(t);
  std::string name = plat::joinPath(folder, stem + kExt);
  if (host.fileExists(name)) {
    const int n = nextFileNumber(host.filesIn(folder), stem + "-");
    name = plat::joinPath(folder, plat::fmt("%s-%d%s", stem, n, kExt));
  } else if (name == lastAutoName_) {
    // A second run in the same minute whose predecessor is not written yet.
    name = plat::joinPath(folder, stem + "-1" + kExt);
  }
  lastAutoName_ = name;
  return name;
}

std::string FileNamer::nextName(NamingHost& host, const std::string& prefix, int channel,
                                std::string folder, bool allowDialog, char letter,
                                int sampleNumber) {
  if (channel < 0 || channel >= kChannels) {
    host.log(plat::fmt("Call CMainframe::GetJYFileName parameter error,lChannelID=%d", channel));
    return {};
  }
  const Channel& ch = channels[std::size_t(channel)];
  if (ch.style < 0 || ch.style >= kStyles) {
    host.log(plat::fmt("Call CMainframe::GetJYFileName parameter error,lStyle=%d", ch.style));
    return {};
  }
  int& counter = seq_[index(channel, ch.style)];
  if (folder.empty()) folder = host.stationDataPath(channel);
  const NamingTime t = host.localTime();
  const std::string head = std::string(1, letter) + prefix;

  // Texts that become a path component must be exactly one; otherwise the automatic name.
  auto fallback = [&](const std::string& bad) {
    host.log(plat::fmt("File name [%s] is not valid, the automatic name is used", bad));
    // The prefix in head may itself be the bad text, so head is checked again and cut to the
    // letter alone if it fails. The extra byte in the limit is that letter.
    return autoName(host, folder,
                    plat::isValidComponent(head, kNameBytes + 1) ? head : std::string(1, letter),
                    t);
  };

  if (sampleNumber > 0) {
    const std::string sampleFolder = host.sampleFolder(sampleNumber);
    const std::string name = host.sampleName(sampleNumber);
    if (!name.empty()) {
      // `folder` does not hold the sample folder yet, so this fallback names a file in the
      // caller's or station's folder.
      if (!plat::isValidComponent(name, kNameBytes) || sampleFolder.empty()) return fallback(name);
      // Sample files use neither style nor counter: with 0001 and 0002 present for this name, the
      // next is 0003.
      const int n = nextFileNumber(host.filesIn(sampleFolder), name + "-");
      return plat::joinPath(sampleFolder, plat::fmt("%s-%04d%s", name, n, kExt));
    }
    if (!sampleFolder.empty()) folder = sampleFolder;
  }

  std::string result;
  switch (ch.style) {
    case 0:
      if (!plat::isValidComponent(head, kNameBytes + 1)) return fallback(head);
      result = autoName(host, folder, head, t);
      break;
    case 1:
    case 2: {
      const std::string stem =
          ch.style == 1 ? head + "-" + plat::fmt("%02d%02d", t.month, t.day) : ch.userText;
      if (!plat::isValidComponent(stem, 64)) return fallback(stem);
      result = plat::joinPath(folder, plat::fmt("%s-%04d%s", stem, counter, kExt));
      // With the counter at 7 and 0007 free, that name is used and the counter becomes 8. If 0007
      // exists and 0012 is the largest, the file gets 0013 and the counter 14.
      int n = counter;
      if (host.fileExists(result)) {
        n = nextFileNumber(host.filesIn(folder), stem + "-");
        result = plat::joinPath(folder, plat::fmt("%s-%04d%s", stem, n, kExt));
      }
      // The wrap limits the counter, not the scan: with 0001 and 9999 both present, the scan gives
      // 10000, since %04d only sets a minimum width.
      counter = n + 1 > 9999 ? 1 : n + 1;
      break;
    }
    case 3: {
      if (!plat::isValidComponent(ch.userText, kNameBytes)) return fallback(ch.userText);
      const std::string stem = ch.userText + "-" + dateTime(t);
      result = plat::joinPath(folder, stem + kExt);
      if (host.fileExists(result)) {
        const int n = nextFileNumber(host.filesIn(folder), stem + "-");
        result = plat::joinPath(folder, plat::fmt("%s-%d%s", stem, n, kExt));
        // This style never reads the counter for the name; it is updated only when the minute's
        // plain name was taken.
        counter = n + 1 > 9 ? 1 : n + 1;
      }
      break;
    }
    default: {  // 4 and 5: typed by the analyst
      if (!allowDialog) return {};
      const std::optional<std::string> chosen = host.chooseFile(folder);
      if (!chosen || chosen->empty()) return {};
      result = *chosen;
      if (ch.style == 5) {
        const std::size_t slash = result.find_last_of('/');
        const std::size_t dot = result.find_last_of('.');
        // A dot before the last slash belongs to a folder: data/v1.2/run is not cut, while
        // data/run.src loses its extension before the time is added.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
          result.resize(dot);
        result += "-" + dateTime(t) + kExt;
      }
      break;
    }
  }
  return result;
}

}  // namespace inst
