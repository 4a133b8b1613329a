// Frame sizes by window style, from the cached frame metrics.
#include <gtest/gtest.h>

#include "graphics/window_frame.h"
#include "test_engine.h"

namespace {

TEST(WindowFrame, FrameByStyle) {
  TestEngine t;
  Engine& e = t.e;
  FrameMetrics& m = e.graphics.frame_metrics;
  m.cx_frame = 4, m.cy_frame = 5;
  m.cx_dlgframe = 3, m.cy_dlgframe = 6;
  m.cx_border = 1, m.cy_border = 2;
  m.cy_caption = 19;
  e.graphics.menu_bar_height = 20;
  struct Case {
    const char* name;
    uint32_t style, ex;
    int width, height;
  } cases[] = {
      {"thick frame with caption", kWsThickFrame | kWsCaption, 0, m.cx_frame, m.cy_frame},
      {"caption: a dialog frame", kWsCaption, 0, m.cx_dlgframe, m.cy_dlgframe},
      {"the main window", kMainWindowStyle, 0, m.cx_dlgframe, m.cy_dlgframe},
      {"dialog frame", kWsDlgFrame, 0, m.cx_dlgframe, m.cy_dlgframe},
      {"modal frame", 0, kWsExDlgModalFrame, m.cx_dlgframe, m.cy_dlgframe},
      {"border", kWsBorder, 0, m.cx_border, m.cy_border},
      {"none", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameWidth(e, c.style, c.ex), c.width) << c.name;
    EXPECT_EQ(FrameHeight(e, c.style, c.ex), c.height) << c.name;
  }
  // The main window: frame, caption and menu bar above the client area; the
  // caption band lies just above the menu bar.
  EXPECT_EQ(TopAllowance(e, kMainWindowStyle, 0), m.cy_dlgframe + m.cy_caption + 20);
  int top = 0, bottom = 0;
  CaptionBand(e, kMainWindowStyle, 0, &top, &bottom);
  EXPECT_EQ(top, -(m.cy_caption + 20));
  EXPECT_EQ(bottom, -20);
}

}  // namespace
