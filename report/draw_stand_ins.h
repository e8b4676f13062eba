#pragma once
// The report's data objects (information blocks, tables, pictures, parameter blocks) until
// each gets its own class: a template placeholder of such a kind is read, kept and written
// byte for byte; a filled one cannot be read yet and refuses the file.
#include <string>

#include "report/draw_obj.h"

namespace kv {

class CDrawStandIn : public CDrawObj {
 public:
  explicit CDrawStandIn(std::string className) : className_(std::move(className)) {}
  const char* className() const override { return className_.c_str(); }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

 private:
  std::string className_;
};

// The data classes without their own class yet that a report file may name.
const char* const* dataClassNames();
constexpr int kDataClassCount = 4;

}  // namespace kv
