// De-framing and framing speed of the instrument link (an hour of detector data is 360,000 frames).
#include <benchmark/benchmark.h>

#include <vector>

#include "instrument/framing.h"
#include "instrument/inst_packet.h"
#include "instrument/packet_value.h"

namespace {

// The index goes into the second long, so the payloads differ from frame to frame; the frames are
// laid end to end with nothing between them.
std::vector<std::uint8_t> detectorStream(std::size_t frames) {
  std::vector<std::uint8_t> wire;
  for (std::size_t i = 0; i < frames; ++i) {
    InstCmdParam p;
    p.SetLongs(std::int32_t(8000000), std::int32_t(7000000 + i), 0);
    const auto c = inst::buildCommand(0x20, 0x70, 0xA0, p);
    const auto f = inst::frameOwn(c);
    wire.insert(wire.end(), f->begin(), f->end());
  }
  return wire;
}

// The stream is built once, outside the timed loop, and each pass starts with a new parser so that
// no state carries over from the pass before.
void BM_DeframeDetectorData(benchmark::State& state) {
  const auto wire = detectorStream(4096);
  std::size_t frames = 0;
  for (auto _ : state) {
    inst::OwnFrameParser parser;
    // Pieces of up to 10240 bytes can cut a frame in two, so one parser has to live through this
    // whole inner loop; the last piece is shortened to what remains.
    for (std::size_t at = 0; at < wire.size(); at += 10240) {
      const std::size_t n = std::min<std::size_t>(10240, wire.size() - at);
      parser.feed({wire.data() + at, n}, [&](std::span<const std::uint8_t> p) {
        benchmark::DoNotOptimize(p.data());
        ++frames;
      });
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * wire.size()));
  // This counts the frames the parser delivered over all passes, while the bytes above are worked
  // out from the stream's size.
  state.SetItemsProcessed(std::int64_t(frames));
}
BENCHMARK(BM_DeframeDetectorData);

// The command is built beforehand; constructing the packet, checking its sum and decoding its
// value are all timed.
void BM_DecodeDetectorValue(benchmark::State& state) {
  InstCmdParam p;
  p.SetLongs(8000000, 7000000, 0);
  const auto c = inst::buildCommand(0x20, 0x70, 0xA0, p);
  for (auto _ : state) {
    const CInstPacket packet(c);
    benchmark::DoNotOptimize(packet.VerifyChecksum());
    benchmark::DoNotOptimize(CPacketValue(packet, false).GetValue());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_DecodeDetectorValue);

void BM_FrameCommand(benchmark::State& state) {
  InstCmdParam p;
  p.SetLongs(0x10101010, 1, 2);
  const auto c = inst::buildCommand(0x20, 0xC0, 0x21, p);
  for (auto _ : state) benchmark::DoNotOptimize(inst::frameOwn(c));
  state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_FrameCommand);

}  // namespace
