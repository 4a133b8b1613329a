// The blit family: fills, copies, stepped transitions, tone, blend, mask and
// compare copies, the line, and the screen-only refreshes. Windows are
// numbers; every rectangle is clipped against the surfaces it touches.
#pragma once

#include <cstdint>

#include "graphics/rect.h"
#include "script/flow.h"

struct Engine;
struct Surface;

// The 24-bit colour bytes (blue, green, red) of a colour: a palette index
// through BaseColours, or a COLORREF.
void ColourBytes(Engine& e, int32_t colour, ColourForm form, uint8_t out[3]);

// Fills dst with a colour. A real window with an effect of 1 or more and a
// refresh starts the stepped transition instead and returns 1; otherwise 0.
int Cls(Engine& e, int effect, int32_t colour, ColourForm form, WinRect dst, Refresh refresh);
// Copies src to dst, leaving out the key colour (-1: none), converting
// 8-bit pixels through BaseColours. Starts a stepped transition as Cls does.
int CopyRect(Engine& e, int effect, int32_t key, ColourForm form, WinRect src, WinPoint dst, Refresh refresh);
// The window's rectangle to its screen layer as the surface holds it.
void RefreshRect(Engine& e, WinRect r);
// Src's rectangle onto dst's screen layer at the point.
void ShowRectOn(Engine& e, WinRect src, WinPoint dst);
void DrawLine8(uint8_t* bits, int32_t width, int32_t height, int32_t stride, uint8_t index, int32_t x1, int32_t y1,
               int32_t x2, int32_t y2);
// The `line` command's work: the line, then the refresh of its bounding box.
void DrawLine(Engine& e, int win, int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The common refresh after pixel work: the rectangle to the screen when the
// window is real.
void CommonRefresh(Engine& e, WinRect r, Refresh refresh);

// Tone, blend, mask and compare members (24-bit; levels and weights in
// COLORREF byte order: byte 0 red, 1 green, 2 blue). The rectangle of the
// first source gives the size; the other windows are read or written at
// their points.
void ToneCopy(Engine& e, uint32_t levels, WinRect a, WinPoint d, Refresh refresh);
void ToneUnderKey(Engine& e, uint32_t levels, int32_t key, WinRect a, WinPoint d, Refresh refresh);
void ToneKeyCopy(Engine& e, uint32_t levels, int32_t tone_key, int32_t key, WinRect a, WinPoint d, Refresh refresh);
void ToneCompose(Engine& e, uint32_t levels, int32_t key1, int32_t key2, WinRect a, WinPoint b, WinPoint d,
                 Refresh refresh);
void BlendCopy(Engine& e, uint32_t weights, WinRect a, WinPoint b, WinPoint d, Refresh refresh);
void MaskBlend(Engine& e, WinRect a, WinPoint b, WinPoint m, WinPoint d, Refresh refresh);
void MaskBlendChannel(Engine& e, int32_t ch, WinRect a, WinPoint b, WinPoint m, WinPoint d, Refresh refresh);
// Channels are 0-2 (blue, green, red); any other leaves the pixels alone.
void MaskMin(Engine& e, int32_t cha, WinRect a, int32_t chb, WinPoint b, int32_t chd, WinPoint d, Refresh refresh);
void MaskMinInPlace(Engine& e, int32_t cha, WinRect a, int32_t chd, WinPoint d, Refresh refresh);
void SelfBlend(Engine& e, WinRect a, WinPoint b, WinPoint d, Refresh refresh);
void SelfBlendInPlace(Engine& e, WinRect a, WinPoint d, Refresh refresh);
void CmpCopy(Engine& e, WinRect a, WinPoint k, WinPoint d, Refresh refresh);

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
