// Frame geometry of the main and display windows, from their style bits and
// the host's frame metrics, which the engine reset caches here.
#pragma once

#include <cstdint>

struct Engine;

// Window style bits, with their documented values.
enum WindowStyle : uint32_t {
  kWsBorder = 0x00800000u,
  kWsDlgFrame = 0x00400000u,
  kWsCaption = 0x00C00000u,  // border | dialog frame
  kWsSysMenu = 0x00080000u,
  kWsThickFrame = 0x00040000u,
  kWsMinimizeBox = 0x00020000u,
  kWsMaximizeBox = 0x00010000u,
};
constexpr uint32_t kWsExDlgModalFrame = 0x00000001u;

// The main window's style.
constexpr uint32_t kMainWindowStyle = kWsCaption | kWsSysMenu | kWsMinimizeBox | kWsMaximizeBox;

int FrameWidth(const Engine& e, uint32_t style, uint32_t ex_style);
int FrameHeight(const Engine& e, uint32_t style, uint32_t ex_style);
int TopAllowance(const Engine& e, uint32_t style, uint32_t ex_style);
int MenuBarHeight(const Engine& e);
// The caption band in client coordinates: [top, bottom).
void CaptionBand(const Engine& e, uint32_t style, uint32_t ex_style, int* top, int* bottom);
// Refreshes the cached metrics and the menu bar height (engine reset).
void RefreshFrameMetrics(Engine& e);
