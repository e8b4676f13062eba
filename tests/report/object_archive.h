#pragma once
// Writing a report object through the report file's archive and reading it back as the file
// reader does (by class name from the report's class table).
#include <memory>
#include <string>

#include "plat/core/archive.h"
#include "report/report_doc.h"

namespace kvtest {

inline std::string archiveBytes(const plat::ArchiveObject& obj) {
  plat::ArchiveWriter w;
  w.object(&obj);
  return w.data();
}

template <typename T>
std::unique_ptr<T> readBack(const std::string& bytes) {
  plat::ArchiveReader r(bytes, kv::reportClasses());
  std::unique_ptr<plat::ArchiveObject> obj = r.object();
  EXPECT_EQ(r.bytesLeft(), 0u);
  auto* typed = dynamic_cast<T*>(obj.get());
  if (!typed) return nullptr;
  obj.release();
  return std::unique_ptr<T>(typed);
}

// The bytes of the object's own record after its class tag.
inline std::string recordOf(const std::string& archived, const std::string& className) {
  return archived.substr(6 + className.size());
}

}  // namespace kvtest
