// The serial monitor's text: hex bytes twenty to a line across chunks, receiving off drops
// chunks, and export writes exactly the shown text.
#include "instrument/serial_monitor.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "plat/core/format.h"
#include "tests/support/temp_home.h"

namespace {

// Gives n consecutive values; the 8-bit counter wraps, so bytes(0xF8, 20) runs f8 to ff and then
// 00 to 0b.
std::vector<std::uint8_t> bytes(std::uint8_t first, std::size_t n) {
  std::vector<std::uint8_t> b(n);
  std::iota(b.begin(), b.end(), first);
  return b;
}

TEST(SerialMonitor, ChunksOfSevenSevenAndSevenGiveALineOfTwentyAndOneOfOne) {
  inst::SerialMonitor m;
  m.AddData(bytes(0x00, 7));
  m.AddData(bytes(0x07, 7));
  // This chunk straddles the break: 0e to 13 fill places 15 to 20, and 14 opens the next line, so
  // the position in the line must carry over between calls.
  m.AddData(bytes(0x0E, 7));
  EXPECT_EQ(m.text(),
            "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 \r\n"
            "14 ");
}

TEST(SerialMonitor, ReceivingOffDropsChunks) {
  inst::SerialMonitor m;
  EXPECT_EQ(m.receiveButtonText().key(), "62361");  // "停止"
  m.toggleReceiving();
  EXPECT_EQ(m.receiveButtonText().key(), "62530");  // "接收"
  m.AddData(bytes(0xA0, 5));
  EXPECT_EQ(m.text(), "");
  m.toggleReceiving();
  // Only this byte may show up; the five sent while receiving was off must not reappear.
  m.AddData(std::vector<std::uint8_t>{0xFF});
  EXPECT_EQ(m.text(), "ff ");
  m.clear();
  EXPECT_EQ(m.text(), "");
}

TEST(SerialMonitor, AMonitorLeftOpenKeepsTheNewestLines) {
  inst::SerialMonitor m;
  // Twenty bytes at three characters each, plus "\r\n": 62.
  const std::size_t lineBytes = 20 * 3 + 2;
  for (int i = 0; i < 6000; ++i) m.AddData(bytes(std::uint8_t(i), 20));
  EXPECT_LE(m.text().size(), inst::SerialMonitor::kTextLimit);
  EXPECT_EQ(m.text().size() % lineBytes, 0u);  // whole lines only
  // 5999 & 0xFF is 111, so the last line must start with "6f ".
  EXPECT_EQ(m.text().substr(m.text().size() - lineBytes, 3), plat::fmt("%02x ", 5999 & 0xFF));
}

using SerialMonitorExport = kv::test::HomeTest;

TEST_F(SerialMonitorExport, ExportWritesExactlyTheShownText) {
  inst::SerialMonitor m;
  // One full line and three bytes of the next, so the export covers both a line break and an
  // unfinished line.
  m.AddData(bytes(0x30, 23));
  const std::string path = home_ + "/line.txt";
  write(path, "an older file that is replaced");
  ASSERT_TRUE(m.exportTo(path));
  EXPECT_EQ(read(path), m.text());
  EXPECT_FALSE(m.exportTo(home_ + "/no-such-folder/line.txt"));
}

}  // namespace
