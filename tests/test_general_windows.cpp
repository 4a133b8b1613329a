// The message box, keys, the pointer and the display-window utilities.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/vk.h"
#include "test_general_fixture.h"

namespace {

// Sets only the kind and the button code; the event's other fields keep their defaults.
HostEvent Button(HostEventKind kind, int button) {
  HostEvent ev;
  ev.kind = kind;
  ev.code = button;
  return ev;
}

}  // namespace

// The script ends in an endless loop so that it is still running when the release wait finishes.
// Without the loop there would be no execute mode to return to and the last check could not hold.
TEST(GeneralBox, ReturnsTheButtonAndPushesTheReleaseWait) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("message_box v[5], 0x24, \"続けますか\"\n"
              "let v[6], 1\n"
              "spin: goto @spin\n"))
      << r.error;
  // The answer has to be queued before the step, because message_box asks for it and stores it in
  // v[5] within that same step.
  r.host.QueueAnswer(kIdYes);
  r.Steps(1);
  ASSERT_EQ(r.BoxCount(), 1u);
  EXPECT_EQ(r.host.boxes[0].text, "続けますか");
  EXPECT_EQ(r.host.boxes[0].caption, "qelbo test");
  // 0x24 is the yes/no set (0x04) plus the question icon (0x20). Both are known, so the type
  // reaches the host unchanged.
  EXPECT_EQ(r.host.boxes[0].type, 0x24);
  EXPECT_EQ(r.Var(5), kIdYes);
  EXPECT_EQ(r.Var(6), 1);                           // the slice went on
  EXPECT_EQ(RunMode(r.e), RunModeId::kBoxRelease);  // and the release wait follows
  EXPECT_EQ(r.e.runtime.modes.top, 1);              // run mode 1 was popped
  // No button or key is held here, so the release wait has nothing to wait for and must give way
  // within four steps.
  r.StepsUntil(4, [&] { return RunMode(r.e) == RunModeId::kExecute; });
  EXPECT_EQ(RunMode(r.e), RunModeId::kExecute);
}

// Types outside the known button sets and icons become a safe box.
TEST(GeneralBox, TypesAreReducedToKnownButtonsAndIcons) {
  // `type` is what the script passes, `want` is what the host must be shown, and `answer` is
  // queued and must come back in v[5] unchanged.
  struct Case {
    int32_t type;
    int want;
    int answer;
  };
  // The low hex digit picks the buttons and the next one the icon; higher bits are dropped. So
  // 0x03 | 0x40 | 0x1000 | 0x40000 keeps 3 and 4, giving yes/no/cancel with the info icon. In -1
  // both digits are 0xf, which is neither a known set nor a known icon, so a plain OK box is left.
  const Case cases[] = {
      {0x00, kBoxOk, kIdOk},
      {0x01 | 0x30, kBoxOkCancel | kBoxIconWarning, kIdCancel},
      {0x04 | 0x100, kBoxYesNo, kIdNo},   // a default button is dropped
      {0x06, kBoxRetryCancel, kIdRetry},  // cancel / try again / continue
      {0x0f | 0x80, kBoxOk, kIdOk},       // unknown buttons and icon
      {0x03 | 0x40 | 0x1000 | 0x40000, kBoxYesNoCancel | kBoxIconInfo, kIdYes},
      {-1, kBoxOk, kIdOk},
  };
  for (const Case& c : cases) {
    // A fresh run for each case makes boxes[0] the box of this case and keeps the previous box's
    // release wait out of the way.
    GeneralRun r;
    ASSERT_TRUE(r.Start("message_box v[5], v[9], \"x\"\n")) << r.error;
    r.SetVar(9, c.type);
    // Each answer belongs to the reduced button set, not the requested one: type 0x06 is shown as
    // retry/cancel and is answered with retry.
    r.host.QueueAnswer(c.answer);
    r.Steps(1);
    ASSERT_EQ(r.BoxCount(), 1u);
    EXPECT_EQ(r.host.boxes[0].type, c.want) << std::hex << c.type;
    EXPECT_EQ(r.Var(5), c.answer) << std::hex << c.type;
  }
}

// k = 1 and 2 are the primary and secondary buttons whatever the swap; the
// state is the game's own input only.
TEST(GeneralKeys, KeyStateFollowsThePrimaryButtonAfterASwap) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("get_key_state v[1], 1\n"
              "get_key_state v[2], 2\n"
              "get_key_state v[3], 0x41\n"
              "get_key_state v[4], 0x42\n"
              "get_key_state v[5], 1000\n"
              "get_key_state v[6], -1\n"))
      << r.error;
  // The three fields describe one swap and are set together: the right button becomes the primary
  // one, the left the secondary.
  MainWindowState& w = r.e.runtime.window;
  w.primary_button = kVkRButton;
  w.secondary_button = kVkLButton;
  w.buttons_swapped = 1;
  // The physical right button goes down. Key 1 means the primary button, now the right one, so
  // v[1] reads 128; key 2 means the left one, which is up, so v[2] reads 0.
  r.host.InjectEvent(Button(HostEventKind::kMouseDown, kMouseRight));
  HostEvent key;
  key.kind = HostEventKind::kKeyDown;
  key.code = 'A';
  r.host.InjectEvent(key);
  // 7 is neither of the two expected results, so a 0 afterwards proves that the command wrote it.
  // This matters for keys 1000 and -1, which must store 0 and not leave the variable alone.
  for (int v = 1; v <= 6; ++v) r.SetVar(v, 7);
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 128);
  EXPECT_EQ(r.Var(2), 0);
  EXPECT_EQ(r.Var(3), 128);
  EXPECT_EQ(r.Var(4), 0);
  EXPECT_EQ(r.Var(5), 0);
  EXPECT_EQ(r.Var(6), 0);
}

// The main surface is 64 x 48, so (30, 40) lies inside it, while x = -5 and x = 100000 lie
// outside.
TEST(GeneralKeys, CursorMovesOnlyInsideTheGamesView) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("set_cursor_pos 30, 40\n"
              "get_cursor_pos v[1], v[2]\n"
              "set_cursor_pos -5, 10\n"
              "set_cursor_pos 100000, 10\n"
              "get_cursor_pos v[3], v[4]\n"
              "client_to_screen v[5], v[6], 7, 8\n"
              "screen_to_client v[7], v[8], 9, 10\n"))
      << r.error;
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 30);
  EXPECT_EQ(r.Var(2), 40);
  // A refused move is not clamped to the nearest edge: the pointer stays at (30, 40), where the
  // accepted move put it.
  EXPECT_EQ(r.Var(3), 30);
  EXPECT_EQ(r.Var(4), 40);
  // Of three set_cursor_pos commands one reaches the host, and the other two are only counted as
  // refused.
  EXPECT_EQ(r.host.pointer_moves, 1);
  EXPECT_EQ(r.e.script.general.pointer_moves_refused, 2u);
  // Client and screen coordinates share one origin here, so 7 stays 7 and 10 stays 10.
  EXPECT_EQ(r.Var(5), 7);
  EXPECT_EQ(r.Var(8), 10);
}

TEST(GeneralWindows, FieldsRoundTripAndBadIndexesDoNothing) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("create_window 1, 1, 10, 20, 16, 12, 0, 0\n"
              "set_window_field 1, 21, 77\n"
              "get_window_field v[1], 1, 21\n"
              "get_window_field v[2], 1, 2\n"
              "get_window_field v[3], 1, 41\n"
              "set_window_field 1, 38, 0x12345\n"
              "get_window_field v[4], 1, 38\n"
              "set_window_field 1, 38, -1\n"
              "get_window_field v[5], 1, 38\n"
              "get_window_field v[6], 1, 42\n"
              "get_window_field v[7], 1, -1\n"
              "get_window_field v[8], 300, 2\n"
              "get_window_field v[9], 5, 2\n"
              "set_window_field 1, 42, 5\n"
              "set_window_field 1, -1, 5\n"
              "set_window_field 300, 2, 5\n"
              "get_window_field v[10], 1, 36\n"
              "set_window_field 1, 36, 999\n"
              "set_window_field 1, 37, 999\n"
              "get_window_field v[11], 1, 36\n"))
      << r.error;
  // None of the results checked below is -7 unless the command left its variable alone, which
  // tells "did nothing" apart from "stored 0".
  for (int v = 1; v <= 11; ++v) r.SetVar(v, -7);
  r.Steps(1);
  // Bad indexes must pass silently: an error box raised by any of these commands would be counted
  // here, and its text printed.
  ASSERT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
  const SubWin& w = r.e.graphics.windows[1];
  EXPECT_EQ(r.Var(1), 77);
  EXPECT_EQ(r.Var(2), 16);
  EXPECT_EQ(r.Var(3), w.rows);
  EXPECT_EQ(r.Var(4), 0x2345);  // indent_char keeps the low 16 bits, read unsigned
  EXPECT_EQ(r.Var(5), 0xFFFF);
  // Fields run from 0 to 41, so 42 and -1 name none, and window 300 is past the end of the table.
  for (int v : {6, 7, 8}) EXPECT_EQ(r.Var(v), -7) << v;  // left unchanged
  EXPECT_EQ(r.Var(9), 0);                                // a free record still reads
  // The refused write of 5 to field 2, the width, went to window 300 and must not have landed in
  // this record.
  EXPECT_EQ(w.width, 16);
  EXPECT_NE(r.Var(10), 0);
  EXPECT_EQ(r.Var(11), 999);  // the handle fields store what is written
}

// Writing a handle field changes only the stored value: the record reads it
// back, and the window is still drawn from its own surface.
TEST(GeneralWindows, HandleFieldsStoreWhatIsWritten) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("create_window 1, 1, 10, 20, 16, 12, 0, 0\n"
              "get_window_field v[1], 1, 35\n"
              "get_window_field v[2], 1, 36\n"
              "get_window_field v[3], 1, 37\n"
              "set_window_field 1, 35, 12345\n"
              "set_window_field 1, 36, -2\n"
              "set_window_field 1, 37, 0\n"
              "get_window_field v[4], 1, 35\n"
              "get_window_field v[5], 1, 36\n"
              "get_window_field v[6], 1, 37\n"
              "cls 0, 0xff, 1, 0, 0, 16, 12\n"))
      << r.error;
  r.Steps(1);
  ASSERT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
  // Before the writes: the record's own opaque ids.
  for (int v : {1, 2, 3}) EXPECT_NE(r.Var(v), 0) << v;
  // The values are stored without any check: a number that is no handle, a negative one and zero
  // all read back as written.
  EXPECT_EQ(r.Var(4), 12345);
  EXPECT_EQ(r.Var(5), -2);
  EXPECT_EQ(r.Var(6), 0);
  // The second run creates the same window but never writes the handle fields, so its record is
  // the reference for all the other fields.
  GeneralRun s;
  ASSERT_TRUE(s.Start("create_window 1, 1, 10, 20, 16, 12, 0, 0\n")) << s.error;
  s.Steps(1);
  for (int i = 0; i < 42; ++i) {
    // Fields 35 to 37 are the ones the script overwrote, so they are bound to differ from the
    // reference.
    if (i >= 35 && i <= 37) continue;
    int32_t a = 0, b = 0;
    ASSERT_TRUE(GetWindowField(r.e, 1, i, &a));
    ASSERT_TRUE(GetWindowField(s.e, 1, i, &b));
    EXPECT_EQ(a, b) << "field " << i;
  }
  EXPECT_EQ(r.e.graphics.windows[1].layer.id, s.e.graphics.windows[1].layer.id);
  EXPECT_TRUE(WindowInUse(r.e, 1));
  // (15, 11) is the last pixel of the 16 x 12 window. The cls ran after the handle writes, so
  // finding 0xff there shows that drawing does not look the surface up through those fields.
  EXPECT_EQ(r.Px8(1, 15, 11), 0xff);
}

// A destroyed record keeps every field but its handles; a never-used one
// reads its start-up values (palette_active 1).
TEST(GeneralWindows, FieldsOfDestroyedAndNeverUsedRecords) {
  // Window 3 gets the odd size 33 x 22 so that its kept fields cannot be mistaken for start-up
  // values.
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("create_window 3, 1, 10, 20, 33, 22, 0, 0\n"
              "destroy_window 3\n"
              "get_window_field v[1], 3, 2\n"
              "get_window_field v[2], 3, 3\n"
              "get_window_field v[3], 3, 10\n"
              "get_window_field v[4], 3, 35\n"
              "get_window_field v[5], 3, 36\n"
              "get_window_field v[6], 3, 37\n"
              "get_window_field v[7], 3, 26\n"
              "get_window_field v[8], 7, 2\n"
              "get_window_field v[9], 7, 26\n"
              "get_window_field v[10], 7, 35\n"
              "get_window_field v[11], 260, 26\n"
              "get_window_field v[12], 261, 26\n"
              "window_in_use v[13], 3\n"))
      << r.error;
  for (int v = 1; v <= 13; ++v) r.SetVar(v, -7);
  r.Steps(1);
  ASSERT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
  // The table holds records 0 to 260: reading window 260 works, while reading 261 leaves v[12] at
  // -7. window_in_use instead stores a plain 0 for the destroyed window.
  struct Case {
    int var;
    int32_t value;
  } cases[] = {
      {1, 33}, {2, 22},  {3, 1},  {4, 0}, {5, 0}, {6, 0}, {7, 1},  // destroyed window 3
      {8, 0},  {9, 1},   {10, 0},                                  // never-used window 7
      {11, 1}, {12, -7},                                           // last record; outside the table
      {13, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(r.Var(c.var), c.value) << "v[" << c.var << "]";
}

TEST(GeneralWindows, WindowPositionsAndRecordUtilities) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("create_window 1, 1, 10, 20, 16, 12, 0, 0\n"
              "get_window_pos 0, 0, v[1], v[2], v[3], v[4]\n"
              "get_window_pos 1, 1, v[5], v[6], v[7], v[8]\n"
              "move_window 0, 1, 30, 5\n"
              "get_window_pos 0, 1, v[9], v[10], v[11], v[12]\n"
              "get_window_pos 0, 7, v[13], v[14], v[15], v[16]\n"
              "window_in_use v[17], 1\n"
              "window_in_use v[18], 7\n"
              "window_in_use v[19], 261\n"
              "set_movable 1, 1\n"
              "set_drag 1, 1, 2, 3, 4\n"
              "set_drag 400, 1, 2, 3, 4\n"
              "set_window_field 1, 39, 0x123456\n"
              "get_window_color v[20], 1\n"
              "get_window_color v[21], 7\n"
              "show_window 1, 0\n"))
      << r.error;
  // Only these variables need the marker: v[13] to v[16] and v[21] ask about the unused window 7
  // and must stay untouched, while v[18] and v[19] must really be set to 0.
  for (int v = 13; v <= 21; ++v) r.SetVar(v, -7);
  r.Steps(1);
  ASSERT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
  // In script order: the main window, window 1 as created, window 1 after its move to (30, 5) with
  // its size kept, window 7 untouched, three in-use answers, then the two colours. The first
  // colour is the value just written to field 39.
  const int32_t want[] = {0, 0, 64, 48, 10, 20, 16, 12, 30, 5, 16, 12, -7, -7, -7, -7, 1, 0, 0, 0x123456, -7};
  for (int i = 0; i < 21; ++i) EXPECT_EQ(r.Var(i + 1), want[i]) << "v" << i + 1;
  const SubWin& w = r.e.graphics.windows[1];
  EXPECT_EQ(w.movable, 1);
  EXPECT_EQ(w.drag_left, 1);
  EXPECT_EQ(w.drag_bottom, 4);
  EXPECT_FALSE(w.layer.visible);
}

TEST(GeneralWindows, DragAllZoomAndFullScreen) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("set_drag_all 5, 6, 7, 8\n"
              "set_zoom_xy 200, 300\n"
              "get_zoom v[1], v[2]\n"
              "get_zoom v[3], v[4]\n"
              "get_full_screen v[5], 0\n"
              "get_full_screen v[6], 1\n"))
      << r.error;
  // With second operand 1, get_full_screen must leave its variable as it was, so v[6] needs a
  // value that a real answer would not give.
  r.SetVar(6, -7);
  r.Steps(1);
  // set_drag_all reaches every record of the table, including those that hold no window.
  for (const SubWin& w : r.e.graphics.windows) ASSERT_EQ(w.drag_right, 7);
  EXPECT_EQ(r.Var(1), 200);
  EXPECT_EQ(r.Var(2), 300);
  EXPECT_EQ(r.Var(3), 200);
  EXPECT_EQ(r.Var(5), 0);
  EXPECT_EQ(r.Var(6), -7);
  EXPECT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
}

// Swapped surfaces keep their own sizes: blits over the record's size stay
// inside the smaller allocation (AddressSanitizer checks the bytes).
TEST(GeneralWindows, SwapSurfacesOfDifferentSizesStaysInsideEachSurface) {
  // After the swap, record 2 still says 40 x 30 but owns a 4 x 3 surface. The cls asks for 1200
  // pixels where 12 exist, so clipping has to go by the surface and not the record. The copies
  // then run in both directions, making the small surface once source and once target.
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("create_window 2, 0, 0, 0, 40, 30, 0, 0\n"
              "create_window 3, 0, 0, 0, 4, 3, 0, 0\n"
              "swap_surfaces 2, 3\n"
              "cls 0, 9, 2, 0, 0, 40, 30\n"
              "copy 0, -1, 3, 0, 0, 40, 30, 2, 0, 0\n"
              "copy 0, -1, 2, 0, 0, 40, 30, 3, 0, 0\n"
              "swap_surfaces 2, 99\n"))
      << r.error;
  r.Steps(1);
  ASSERT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
  const SubWin& a = r.e.graphics.windows[2];
  const SubWin& b = r.e.graphics.windows[3];
  EXPECT_EQ(a.width, 40);  // the records keep their fields
  // The sizes are exchanged exactly once, so the later swap with window 99, which was never
  // created, changed nothing.
  EXPECT_EQ(a.surface->width, 4);
  EXPECT_EQ(b.surface->width, 40);
  // The bitmap id in each record has to move along with the surface, or it would name the other
  // window's pixels.
  EXPECT_EQ(a.bitmap, a.surface->id);
  EXPECT_EQ(b.bitmap, b.surface->id);
}

// Both names have to match: the same first name finds the main window with the right second name
// and nothing with "other".
TEST(GeneralWindows, FindWindowFindsOnlyTheGamesWindows) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("find_window v[1], \"qelbo test\", \"\"\n"
              "find_window v[2], \"qelbo test\", \"qelbo test\"\n"
              "find_window v[3], \"qelbo test\", \"other\"\n"
              "find_window v[4], \"QELBO_SubWin\", \"\"\n"
              "create_window 4, 1, 0, 0, 8, 8, 0, 0\n"
              "find_window v[5], \"QELBO_SubWin\", \"\"\n"
              "find_window v[6], \"Progman\", \"\"\n"
              "find_window v[7], \"\", \"Program Manager\"\n"))
      << r.error;
  r.Steps(1);
  // Script variables are signed 32-bit, so the unsigned handles are cast before they are compared.
  const uint32_t main = r.e.graphics.main_hwnd;
  EXPECT_EQ(r.Var(1), static_cast<int32_t>(main));
  EXPECT_EQ(r.Var(2), static_cast<int32_t>(main));
  EXPECT_EQ(r.Var(3), 0);
  // This search ran before create_window 4 and finds nothing; the same search after it gives v[5].
  EXPECT_EQ(r.Var(4), 0);
  EXPECT_EQ(r.Var(5), static_cast<int32_t>(r.e.graphics.windows[4].hwnd));
  // Without this check, a window with no handle would pass the line above as 0 equal to 0.
  EXPECT_NE(r.Var(5), 0);
  // The last two searches name the Windows desktop shell, which must stay unfound because only the
  // game's own windows are searched.
  EXPECT_EQ(r.Var(6), 0);
  EXPECT_EQ(r.Var(7), 0);
}

TEST(GeneralWindows, SystemValuesAndDesktop) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("get_desktop_size v[1], v[2]\n"
              "get_system_metrics v[3], 0\n"
              "get_system_metrics v[4], 23\n"
              "get_system_metrics v[5], 9999\n"
              "get_system_metrics v[6], 42\n"))
      << r.error;
  // Set before the step because metric 23 reports the button swap, which is why v[4] must be 1.
  r.e.runtime.window.buttons_swapped = 1;
  r.Steps(1);
  // The expected size is taken from the host, not written as numbers, so the test holds for
  // whatever desktop size the host reports.
  FrameMetrics m = r.host.GetFrameMetrics();
  EXPECT_EQ(r.Var(1), m.cx_fullscreen);
  EXPECT_EQ(r.Var(2), m.cy_fullscreen);
  EXPECT_EQ(r.Var(3), m.cx_fullscreen);
  EXPECT_EQ(r.Var(4), 1);
  // An unknown metric index stores 0.
  EXPECT_EQ(r.Var(5), 0);
  EXPECT_EQ(r.Var(6), 1);
}

// The frame metrics are those of the classic desktop, so windows sized from
// them are laid out as in a window.
TEST(GeneralWindows, FrameMetricsOfTheClassicDesktop) {
  struct Case {
    int index;
    int32_t value;
  } cases[] = {
      {4, 19},            // caption
      {5, 1},   {6, 1},   // border
      {7, 3},   {8, 3},   // dialog frame
      {15, 19},           // menu bar
      {32, 4},  {33, 4},  // sizing frame
  };
  std::string source;
  // Writes one script line per case, with case i storing into v[10 + i]; the first line is
  // "get_system_metrics v[10], 4". The checking loop below relies on the same numbering.
  for (size_t i = 0; i < std::size(cases); ++i)
    source += "get_system_metrics v[" + std::to_string(10 + i) + "], " + std::to_string(cases[i].index) + "\n";
  GeneralRun r;
  ASSERT_TRUE(r.Start(source)) << r.error;
  r.Steps(1);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(r.Var(static_cast<int>(10 + i)), cases[i].value) << "index " << cases[i].index;
}
