/*
 * Runs the headless host's message loop on virtual time with a recording client, then checks when
 * timer events arrive, how injected input is ordered against them, and how queued events are
 * peeked at or removed. Recorder is both the client and the stop condition: it notes each event
 * with the host's clock and posts quit when its tick count runs out, so its host pointer must be
 * set before the loop runs. The last test checks CP932 conversion both ways and the lead-byte
 * ranges.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "platform/vk.h"

namespace {

struct Recorder : HostClient {
  HeadlessHost* host = nullptr;
  std::vector<HostEvent> seen;
  std::vector<uint32_t> times;
  int stop_after = 3;
  uint64_t busy_ns = 0;  // virtual time a tick's work takes
  void HandleEvent(const HostEvent& ev) override {
    seen.push_back(ev);
    times.push_back(host->TimeMs());
    if (ev.kind == HostEventKind::kTimer) {
      // The time was recorded before this advance, so an entry in times is when a tick's work
      // began, not when it ended.
      host->clock_ns += busy_ns;
      if (--stop_after == 0) host->PostQuit(7);
    }
  }
};

}  // namespace

TEST(HeadlessHost, IdleClockJumpsToTicksAndLateTicksCoalesce) {
  HeadlessHost h;
  Recorder r;
  r.host = &h;
  h.SetTimer(100, 16);
  EXPECT_EQ(h.RunMessageLoop(r), 7);
  EXPECT_EQ(r.times, (std::vector<uint32_t>{16, 32, 48}));

  HeadlessHost slow;
  Recorder s;
  s.host = &slow;
  s.busy_ns = 50'000'000;  // each tick's work takes 50 ms
  slow.SetTimer(100, 16);
  // Work begun at 16 ends at 66, past the due times 32, 48 and 64; they collapse into one tick at
  // 66, whose work ends at 116.
  slow.RunMessageLoop(s);
  // The late timer fires once right after the work, not three times.
  EXPECT_EQ(s.times, (std::vector<uint32_t>{16, 66, 116}));
}

TEST(HeadlessHost, InputBeforeTickInOrderAndAsyncState) {
  HeadlessHost h;
  Recorder r;
  r.host = &h;
  r.stop_after = 2;
  // Steps count from 0, so step 1 is the second tick and the key must land between the two timer
  // events.
  h.before_tick = [](HeadlessHost& host, uint64_t step) {
    if (step == 1) {
      HostEvent k;
      k.kind = HostEventKind::kKeyDown;
      k.code = kVkReturn;
      host.InjectEvent(k);
    }
  };
  h.SetTimer(100, 16);
  h.RunMessageLoop(r);
  ASSERT_EQ(r.seen.size(), 3u);
  EXPECT_EQ(r.seen[0].kind, HostEventKind::kTimer);
  EXPECT_EQ(r.seen[1].kind, HostEventKind::kKeyDown);
  EXPECT_EQ(r.seen[2].kind, HostEventKind::kTimer);
  EXPECT_TRUE(h.KeyIsDown(kVkReturn));
  EXPECT_FALSE(h.KeyIsDown(kVkSpace));
  EXPECT_FALSE(h.KeyIsDown(-1));
  EXPECT_FALSE(h.KeyIsDown(100000));
}

TEST(HeadlessHost, TakeEventPeeksAndRemovesFirstOfAKind) {
  HeadlessHost h;
  HostEvent a, b, c;
  a.kind = HostEventKind::kKeyDown;
  a.code = 1;
  b.kind = HostEventKind::kMouseDown;
  c.kind = HostEventKind::kKeyDown;
  c.code = 2;
  h.InjectEvent(a);
  h.InjectEvent(b);
  h.InjectEvent(c);
  HostEvent out;
  // With remove false the event stays queued, which the last check relies on; the key queued ahead
  // of it falls outside the kind range and is passed over.
  ASSERT_TRUE(h.TakeEvent(HostEventKind::kMouseDown, HostEventKind::kMouseUp, false, &out));
  EXPECT_EQ(out.kind, HostEventKind::kMouseDown);
  ASSERT_TRUE(h.TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &out));
  EXPECT_EQ(out.code, 1);
  ASSERT_TRUE(h.TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &out));
  EXPECT_EQ(out.code, 2);
  EXPECT_FALSE(h.TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &out));
  EXPECT_TRUE(h.TakeEvent(HostEventKind::kMouseDown, HostEventKind::kMouseDown, true, &out));
}

TEST(HeadlessHost, LoopWithNothingLeftToHappenEnds) {
  HeadlessHost h;
  Recorder r;
  r.host = &h;
  // With no timer and no input the recorder never posts quit, so the loop itself has to notice
  // that nothing can wake it.
  h.RunMessageLoop(r);
  EXPECT_TRUE(h.starved);
}

TEST(TextCodec, Cp932Specifics) {
  // 0x5C stays a backslash and 0x7E a tilde; the wave dash and an NEC row
  // character convert (a plain Shift-JIS table would reject or remap them).
  EXPECT_EQ(Cp932ToUtf8("a\\b~"), "a\\b~");
  EXPECT_EQ(Cp932ToUtf8("\x81\x60"), "～");
  EXPECT_EQ(Cp932ToUtf8("\x87\x40"), "①");
  EXPECT_EQ(Cp932ToUtf8("\x95\x5c"), "表");  // trail byte 0x5C
  EXPECT_EQ(Utf8ToCp932("表示"), "\x95\x5c\x8e\xa6");
  EXPECT_EQ(Cp932ToUtf8("A\x81"), "A\uFFFD");  // a dangling lead byte
  for (int b = 0; b < 256; ++b) {
    bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsCp932Lead(static_cast<uint8_t>(b)), lead) << b;
  }
}
