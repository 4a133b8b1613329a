// Arbitrary bytes laid out as a message: every escape and control, both
// writing directions, random area sizes, fonts, decorations and spacing,
// into a small surface beside a guard window that must stay untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "text/font.h"
#include "text/kanji_window.h"
#include "text/message.h"
#include "text/page_wait.h"
#include "text/text_area.h"

namespace {

// Splits the input into a layout and a text, then puts the text into window 1 either in one call
// or step by step. The first bytes fix depth, size, font, area, spacing and variables; what
// remains is the message. Window 2 is filled with one byte value and compared at the end. The font
// faces outlive the single runs because each engine owns only a thin proxy.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  int32_t Small() { return static_cast<int8_t>(Byte()); }
};

// Ends a stepped message that has not reported kMessageDone, so that no input can keep the loop
// going.
constexpr int kMaxSteps = 400;

// The faces are opened once for the whole run; each engine gets a proxy.
class SharedFont : public FontRenderer {
 public:
  bool Render(int face, int32_t size, char32_t cp, Glyph* out) override {
    return Font() && Font()->Render(face, size, cp, out);
  }
  std::string FaceFile(int face) const override { return Font() ? Font()->FaceFile(face) : std::string(); }

 private:
  static FontRenderer* Font() {
    // Made on the first call and kept for later ones; with a null pointer here, Render reports
    // failure and FaceFile gives an empty name.
    static std::unique_ptr<FontRenderer> font = [] {
      std::string why;
      return CreateFreeTypeRenderer(FontConfig{}, &why);
    }();
    return font.get();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessHost host;
  auto owned = std::make_unique<Engine>();
  Engine& e = *owned;
  e.host = host.Services();
  e.log.stderr_level = LogLevel::kOff;
  auto& vars = e.script.vars.table;
  vars.assign(2100, 0);
  vars[1000] = vars[1003] = 256;
  vars[1002] = 0xffffff;
  vars[1004] = 8;
  InitWindowTable(e);
  InitPalette(e);
  ResetBlitState(e);
  CreateMainSurface(e, 64, 48);
  e.text.glyph_cache.renderer = std::make_unique<SharedFont>();
  CreateKanjiWindow(e, 256, 128);

  Input in{data, size};
  const int depth = in.Byte() & 1 ? 24 : 8;
  const int32_t sw = 8 + in.Byte() % 56, sh = 8 + in.Byte() % 40;
  create_window(e, 1, 0, 0, 0, 0, sw, sh, 0, 0);
  if (depth == 24) CreateDIB(e, 1, e.graphics.palette.current, 24);
  create_window(e, 2, 0, 0, 0, 0, 16, 16, 0, 0);  // the guard
  Surface* guard = WinSurface(e, 2);
  if (!guard) return 0;
  std::memset(guard->pixels.get(), 0x5A, guard->size);

  SetTextFont(e, 1 + in.Byte() % 40, in.Byte() % 5);
  e.text.vertical = in.Byte() & 1;
  SetTextArea(e, 1, in.Small(), in.Small(), in.Small(), in.Small());
  SubWin& w = e.graphics.windows[1];
  w.tab_pitch = in.Small();
  w.wrap_margin = in.Small();
  w.indent_char = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
  w.back_mode = in.Byte() % 3;
  // Gives 0 to 3, so the background may be window 2 itself: the guard may be read but not written.
  w.back_window = in.Byte() % 4;
  for (int v = 1017; v <= 1023; ++v) vars[static_cast<size_t>(v)] = in.Small();
  // Cuts the last of these variables to 0 to 15; -1, for example, becomes 15.
  vars[1023] &= 15;
  if (in.Byte() & 1) {
    for (int i = 0; i < 16; ++i) e.text.glyphs.strip[i][i] = 0xA5;
    e.text.glyphs.flag = true;
  }
  const bool at_once = in.Byte() & 1;

  std::vector<char> text(in.p, in.p + std::min<size_t>(in.n, 4000));
  // The text is handed on as a bare pointer, so this zero is what marks its end.
  text.push_back(0);
  if (at_once) {
    PutMessage(e, 1, text.data());
  } else {
    StartMessage(e, 1, text.data());
    for (int step = 0; step < kMaxSteps; ++step) {
      MessageResult r = MessageStep(e, true);
      if (r == kMessageDone) break;
      // No key arrives in this loop, so the wait is ended at once and the next step can go on.
      if (r == kMessageKeyWait) EndPageWait(e);
    }
  }
  for (size_t i = 0; i < guard->size; ++i)
    if (guard->pixels[i] != 0x5A) abort();
  return 0;
}
