// The status panel's update: the gauges move towards their targets and the
// panel is composed into its target window from the art windows.
#pragma once

struct Engine;

// Art windows the scripts load.
constexpr int kPanelBackground = 135;
constexpr int kPanelPulse = 136;      // 88 x 80 frames at y 0, masks at y 80
constexpr int kPanelFace = 137;       // frames 87 rows high
constexpr int kPanelIndicator = 138;  // 77 x 25 frames at y 0, masks at y 25
constexpr int kPanelMarker = 139;     // frames 23 rows high, masks at y 23
constexpr int kPanelGauge = 140;      // two 17-pixel columns of 300 rows
constexpr int kPanelFlash = 149;      // 77 x 33 icons at y 0, masks at y 33, work area at x 231

// One update; `advance` moves the animations on.
void PanelUpdate(Engine& e, bool advance);
// The tick's step: one update with advance while the panel runs and is not
// paused. Always true.
bool PanelTick(Engine& e);
// The pulse icon's frame x for a speed and phase, and the number of phases
// of that speed.
int PanelPulseFrame(int speed, int phase);
int PanelPulsePhases(int speed);
