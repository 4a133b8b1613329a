// The window table: records, surfaces, the life cycle of windows, their
// geometry, stacking and zoom.
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"

struct Engine;

// The one resolver for window numbers: null outside 0-260.
SubWin* Win(Engine& e, int64_t n);
// The surface of window n, or null (bad number, record free).
Surface* WinSurface(Engine& e, int64_t n);
bool WindowInUse(Engine& e, int64_t n);
// Whether window n shows on screen as its own layer (type 1, with a window).
bool IsRealWindow(const SubWin& w);

// Start-up defaults of all 261 records (palette_active 1; window 0 is the
// main window). Allocates nothing.
void InitWindowTable(Engine& e);
// InitPre's part: the table as InitWindowTable leaves it, record 0 as the
// main window of w x h with the main window's style, and 8-bit selection
// work surfaces.
void InitWindowTableAtStart(Engine& e, int32_t w, int32_t h);
// The size the selection work surfaces (windows 256-258) are created with.
void SetSelectSurfaceSize(Engine& e, int32_t w, int32_t h);
// Window 0's surface at start-up: an 8-bit w x h surface with the current
// palette colours, shown in the main window. 1 or 0.
int CreateMainSurface(Engine& e, int32_t w, int32_t h);
// Frees every surface and window (shutdown).
void ReleaseWindows(Engine& e);

// (Re)creates window n's surface with its record's width and height. The
// retry box repeats while the user answers Retry; 0 after Cancel.
int CreateDIB(Engine& e, int n, const uint32_t* colours, int depth);
int SetupWindow(Engine& e, int n, uint32_t zorder, int32_t x, int32_t y);
int CreateWin(Engine& e, int n, uint32_t zorder, int32_t x, int32_t y);
void DestroySubWin(Engine& e, int n);
void RestackWindows(Engine& e);
// Moves window n between real window (to_real != 0) and memory surface,
// keeping pixels and text settings. 1, or 0 after a fatal failure.
int change_window(Engine& e, int n, int to_real);
// The create_window / create_window_z work; 1 or 0 after the fatal stop.
int create_window(Engine& e, int n, uint32_t type, uint32_t zorder, int32_t x, int32_t y, int32_t w, int32_t h,
                  uint32_t style, uint32_t ex_style);
void destroy_window(Engine& e, int n);

// Client position of window n relative to the main window's client origin;
// for a memory surface its locate position. 0 when n is not in use.
int GetWindowClientPos(Engine& e, int n, int32_t* x, int32_t* y);
// Moves a real window's client area (relative to the main client origin).
int MoveSubWin(Engine& e, int n, int32_t x, int32_t y);
int ShowSubWin(Engine& e, int n, bool show);

int SetZoom(Engine& e, int32_t px, int32_t py);
// Recomputes the zoomed sizes of window n (zoomed and outer sizes).
void WindowGeometry(Engine& e, SubWin& w);
int ResizeWin0(Engine& e);
void SaveWindowOffsets(Engine& e);
int ResizeWin1(Engine& e);
// A refresh whose destination rectangle is scaled by the zoom. The canvas is
// composed at 1:1 and the presenter scales it, so this copies 1:1.
void ZoomBlt(Engine& e, WinRect src, WinPoint dst);

// Field i (0-41) of record n, in use or not, as the field commands see it.
// Both return false for a bad index or number. The handle fields (35-37)
// store what is written: they are ids for scripts, never used to draw.
bool GetWindowField(Engine& e, int64_t n, int64_t i, int32_t* v);
bool SetWindowField(Engine& e, int64_t n, int64_t i, int32_t v);
// Exchanges the surfaces of two records (sizes may differ).
void SwapSurfaces(Engine& e, int64_t a, int64_t b);
