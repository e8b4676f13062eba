#pragma once
// A report document in a data root of its own (its settings store starts empty), and the bytes
// of report files written field by field from the file layout.
#include <gtest/gtest.h>

#include <string>

#include "plat/core/bytes.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "report/report_doc.h"
#include "tests/support/temp_home.h"

namespace kvtest {

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { kv::setPrinterPaperSource({}); }
  plat::reg::Key settings() {
    return *plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  }
  kv::test::TempHome home_;
};

// An archived string of up to 254 bytes.
inline void putString(plat::bytes::Writer& w, const std::string& s) {
  w.u8(static_cast<std::uint8_t>(s.size()));
  w.raw(s);
}

// The document head (fields 1 to 10) of a report with default page setup.
inline void putHead(plat::bytes::Writer& w, std::int32_t pages = 1, std::int32_t width = 791,
                    std::int32_t height = 1134) {
  w.u8(2);
  w.u32(0xFFFFFF);
  w.i32(pages);
  w.i32(0x200);
  w.i32(0x400);
  putString(w, "");
  putString(w, "");
  w.i32(width);
  w.i32(height);
  w.i32(1);
}

// The trailing fonts (fields 12 to 15) as a fresh document has them.
inline void putFonts(plat::bytes::Writer& w) {
  putString(w, plat::utf8ToGbk("宋体"));
  putString(w, plat::utf8ToGbk("黑体"));
  w.i32(15);
  w.i32(24);
}

// The 52-byte common record with the constructor's pen and brush.
inline void putCommon(plat::bytes::Writer& w, std::int32_t l, std::int32_t t, std::int32_t r,
                      std::int32_t b, std::int32_t placeholder = 0) {
  for (std::int32_t v : {l, t, r, b}) w.i32(v);
  w.u16(1);
  w.u32(6);
  w.i32(1);
  w.i32(1);
  w.u32(0);
  w.u16(1);
  w.u32(0);
  w.u32(0xC0C0C0);
  w.i32(0);
  w.i32(placeholder);
}

inline void putNewClass(plat::bytes::Writer& w, const std::string& name) {
  w.u16(0xFFFF);
  w.u16(0);
  w.u16(static_cast<std::uint16_t>(name.size()));
  w.raw(name);
}

}  // namespace kvtest
