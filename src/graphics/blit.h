// The blit family: fills, copies, stepped transitions, tone, blend, mask and
// compare copies, the line, and the screen-only refreshes. Windows are
// numbers; every rectangle is clipped against the surfaces it touches.
#pragma once

#include <cstdint>

#include "script/flow.h"

struct Engine;
struct Surface;

// The 24-bit colour bytes (blue, green, red) of a colour: a palette index
// through BaseColours, or a COLORREF.
void ColourBytes(Engine& e, int32_t colour, int colorref, uint8_t out[3]);

int Cls(Engine& e, int effect, int32_t colour, int colorref, int dst, int32_t x, int32_t y, int32_t w, int32_t h,
        int refresh);
int CopyRect(Engine& e, int effect, int32_t key, int colorref, int src, int32_t sx, int32_t sy, int32_t w, int32_t h,
             int dst, int32_t dx, int32_t dy, int refresh);
void RefreshRect(Engine& e, int win, int32_t x, int32_t y, int32_t w, int32_t h);
void ShowRectOn(Engine& e, int src, int32_t sx, int32_t sy, int32_t w, int32_t h, int dst, int32_t dx, int32_t dy);
void DrawLine8(uint8_t* bits, int32_t width, int32_t height, int32_t stride, uint8_t index, int32_t x1, int32_t y1,
               int32_t x2, int32_t y2);
// The `line` command's work: the line, then the refresh of its bounding box.
void DrawLine(Engine& e, int win, int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The common refresh after pixel work: the rectangle to the screen when the
// window is real and refresh is exactly 1.
void CommonRefresh(Engine& e, int win, int32_t x, int32_t y, int32_t w, int32_t h, int refresh);

// Tone, blend, mask and compare members (24-bit; levels and weights in
// COLORREF byte order: byte 0 red, 1 green, 2 blue).
void ToneCopy(Engine& e, uint32_t levels, int a, int32_t ax, int32_t ay, int32_t w, int32_t h, int d, int32_t dx,
              int32_t dy, int refresh);
void ToneUnderKey(Engine& e, uint32_t levels, int32_t key, int a, int32_t ax, int32_t ay, int32_t w, int32_t h, int d,
                  int32_t dx, int32_t dy, int refresh);
void ToneKeyCopy(Engine& e, uint32_t levels, int32_t tone_key, int32_t key, int a, int32_t ax, int32_t ay, int32_t w,
                 int32_t h, int d, int32_t dx, int32_t dy, int refresh);
void ToneCompose(Engine& e, uint32_t levels, int32_t key1, int32_t key2, int a, int32_t ax, int32_t ay, int b,
                 int32_t bx, int32_t by, int32_t w, int32_t h, int d, int32_t dx, int32_t dy, int refresh);
void BlendCopy(Engine& e, uint32_t weights, int a, int32_t ax, int32_t ay, int b, int32_t bx, int32_t by, int32_t w,
               int32_t h, int d, int32_t dx, int32_t dy, int refresh);
void MaskBlend(Engine& e, int a, int32_t ax, int32_t ay, int b, int32_t bx, int32_t by, int m, int32_t mx, int32_t my,
               int32_t w, int32_t h, int d, int32_t dx, int32_t dy, int refresh);
void MaskBlendChannel(Engine& e, int32_t ch, int a, int32_t ax, int32_t ay, int b, int32_t bx, int32_t by, int m,
                      int32_t mx, int32_t my, int32_t w, int32_t h, int d, int32_t dx, int32_t dy, int refresh);
void MaskMin(Engine& e, int32_t cha, int a, int32_t ax, int32_t ay, int32_t chb, int b, int32_t bx, int32_t by,
             int32_t w, int32_t h, int32_t chd, int d, int32_t dx, int32_t dy, int refresh);
void MaskMinInPlace(Engine& e, int32_t cha, int a, int32_t ax, int32_t ay, int32_t w, int32_t h, int32_t chd, int d,
                    int32_t dx, int32_t dy, int refresh);
void SelfBlend(Engine& e, int a, int32_t ax, int32_t ay, int b, int32_t bx, int32_t by, int32_t w, int32_t h, int d,
               int32_t dx, int32_t dy, int refresh);
void SelfBlendInPlace(Engine& e, int a, int32_t ax, int32_t ay, int32_t w, int32_t h, int d, int32_t dx, int32_t dy,
                      int refresh);
void CmpCopy(Engine& e, int a, int32_t ax, int32_t ay, int k, int32_t kx, int32_t ky, int32_t w, int32_t h, int d,
             int32_t dx, int32_t dy, int refresh);

// Row kernels, exposed so that the scalar and SIMD paths can be compared.
void KeyCopyRow8Scalar(uint8_t* dst, const uint8_t* src, int32_t n, uint8_t key);
void KeyCopyRow8(uint8_t* dst, const uint8_t* src, int32_t n, uint8_t key);  // SIMD when available

// Stepped transitions: the reset of the family and the run-mode handlers.
void ResetBlitState(Engine& e);
void ResetTransitionPatterns(Engine& e);
Flow ClsStep(Engine& e);
Flow CopyStep(Engine& e);
// Installs the handlers of kSteppedCls and kSteppedCopy: the waiting tick
// (the tick_for_wait hook; anything but kNext ends the step), then ClsStep
// or CopyStep.
void RegisterTransitionModes(Engine& e);
