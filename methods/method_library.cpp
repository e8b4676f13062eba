#include "methods/method_library.h"

#include "data/float_math.h"
#include "data/record_io.h"
#include "plat/core/bytes.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"

namespace kv {

namespace {
plat::gbk methodName(const AnalysisParam& m) { return plat::getField(m.MethodName); }
}  // namespace

MethodLibraryContent parseMethodLibrary(std::string_view data) {
  MethodLibraryContent out;
  MemorySource src(data);
  while (src.remaining() > 0) {
    char tagBytes[4];
    if (!src.readExact(tagBytes, sizeof tagBytes)) break;
    if (!FloatEqual(plat::bytes::getF32(tagBytes, 0), kRecordVersion)) break;
    AnalysisParam m;
    const std::size_t start = src.position();
    if (ReadAnalysisParam(src, m) != 1) break;
    // Rows cut short or a count that overruns the file: the reader keeps the method without
    // them and skips to the end. The file is damaged from this record on, so a record appended
    // behind it could never be read back.
    const std::string encoded = methodLibraryRecord(m);
    const bool whole =
        !encoded.empty() && src.position() - start == encoded.size() - sizeof tagBytes;
    out.methods.push_back(std::move(m));
    if (!whole) break;
    out.validBytes = src.position();
  }
  out.whole = out.validBytes == data.size();
  return out;
}

std::string methodLibraryRecord(const AnalysisParam& method) {
  plat::bytes::Writer w;
  w.f32(kRecordVersion);
  std::string out = w.take();
  StringSink sink(out);
  if (!WriteAnalysisParam(sink, method)) return {};
  return out;
}

MethodLibrary::MethodLibrary(std::string folder)
    : path_(plat::joinPath(folder, kMethodLibraryFileName)) {}

std::vector<plat::gbk> MethodLibrary::LoadMethodLibrary(bool reload) {
  if (reload) methods_.clear();
  if (!methods_.empty()) return names();
  std::vector<plat::gbk> list;
  damaged_ = false;
  auto data = plat::fs::readFile(path_);
  if (!data) return list;
  MethodLibraryContent content = parseMethodLibrary(*data);
  damaged_ = !content.whole;
  for (auto& m : content.methods) {
    plat::gbk name = methodName(m);
    list.push_back(name);
    methods_.insert_or_assign(std::move(name), std::move(m));
  }
  return list;
}

bool MethodLibrary::FindMethod(std::string_view name, AnalysisParam* out) const {
  const AnalysisParam* m = find(name);
  if (m && out) *out = *m;
  return m != nullptr;
}

const AnalysisParam* MethodLibrary::find(std::string_view name) const {
  auto it = methods_.find(plat::gbk(name));
  return it == methods_.end() ? nullptr : &it->second;
}

std::vector<plat::gbk> MethodLibrary::names() const {
  std::vector<plat::gbk> out;
  out.reserve(methods_.size());
  for (const auto& [name, m] : methods_) out.push_back(name);
  return out;
}

bool MethodLibrary::AddMethod(const AnalysisParam& method) {
  methods_.insert_or_assign(methodName(method), method);
  return SaveMethodLibrary(&method);
}

bool MethodLibrary::SaveMethodLibrary(const AnalysisParam* method) {
  // Records are encoded before the temporary file is made: one that cannot be stored leaves
  // the file untouched.
  std::vector<std::string> records;
  std::string kept;
  // A file that exists but cannot be read is never replaced: what it holds was never loaded.
  auto old = plat::fs::readFile(path_);
  if (!old && plat::fs::exists(path_)) return false;
  if (method) {
    if (old) {
      // A record behind an unreadable one could never be read back: the new record follows the
      // last readable one instead.
      kept = std::move(*old);
      kept.resize(parseMethodLibrary(kept).validBytes);
    }
    records.push_back(methodLibraryRecord(*method));
  } else {
    for (const auto& [name, m] : methods_) records.push_back(methodLibraryRecord(m));
  }
  for (const auto& r : records)
    if (r.empty()) return false;

  plat::fs::ensureFolders(plat::folderOf(path_));  // the data folder of a fresh installation
  plat::fs::AtomicFile file(path_);
  if (!file.isOpen() || (!kept.empty() && !file.write(kept))) return false;
  for (const auto& r : records)
    if (!file.write(r)) return false;
  return file.commit();
}

bool MethodLibrary::replaceMethod(std::string_view oldName, const AnalysisParam& method) {
  plat::gbk name = methodName(method);
  if (name != oldName) methods_.erase(plat::gbk(oldName));
  methods_.insert_or_assign(name, method);
  return SaveMethodLibrary(nullptr);
}

bool MethodLibrary::removeMethod(std::string_view name) {
  methods_.erase(plat::gbk(name));
  return SaveMethodLibrary(nullptr);
}

bool MethodLibrary::removeAll() {
  methods_.clear();
  return SaveMethodLibrary(nullptr);
}

MethodLibrary::Rename MethodLibrary::renameMethod(std::string_view oldName,
                                                  std::string_view newName) {
  plat::gbk name = plat::cutGbk(newName, sizeof(AnalysisParam::MethodName) - 1);
  if (name.empty() || methods_.count(name)) return Rename::Refused;
  auto it = methods_.find(plat::gbk(oldName));
  if (it != methods_.end()) {
    AnalysisParam m = std::move(it->second);
    methods_.erase(it);
    m.setMethodName(name);
    methods_.emplace(name, std::move(m));
  }
  return SaveMethodLibrary(nullptr) ? Rename::Done : Rename::WriteFailed;
}

}  // namespace kv
