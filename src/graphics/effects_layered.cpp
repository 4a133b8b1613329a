// The layered transitions 101-111: B holds four layers of the effect
// area's height one above the other (0, 1 the picture before, 2 the picture
// after, 3 the mask), all 24-bit. A step rebuilds A from layer 1 (103 and
// 104 blend into A's present picture) and blends in the after-picture with
// weights from the mask, table look-ups only; the end applies the mask
// blend to the whole of A again. Rows and columns outside either surface
// are left out.
#include <algorithm>
#include <cstring>

#include "graphics/blend_tables.h"
#include "graphics/effect_tables.h"
#include "graphics/effects.h"
#include "graphics/window_table.h"
#include "platform/logger.h"
#include "runtime/engine.h"

namespace {

// The effect area on both surfaces.
struct Layers {
  Surface* a = nullptr;
  const Surface* b = nullptr;
  int32_t w = 0, h = 0;  // the area inside A and B
  int32_t lh = 0;        // a layer's height

  uint8_t* A(int32_t y) const { return a->pixels.get() + static_cast<size_t>(y) * a->stride; }
  // Row y of a layer, or null when it lies below B.
  const uint8_t* L(int layer, int32_t y) const {
    const int64_t row = int64_t{layer} * lh + y;
    return row < b->height ? b->pixels.get() + row * b->stride : nullptr;
  }
};

bool Open(Engine& e, const EffectRun& r, Layers* l) {
  l->a = WinSurface(e, r.a);
  l->b = WinSurface(e, r.b);
  if (!l->a || !l->b || !l->a->pixels || !l->b->pixels) return false;
  if (l->a->depth != 24 || l->b->depth != 24) {
    EffectState& s = e.graphics.effects;
    if (!s.depth_logged)
      LogWrite(e.log, LogLevel::kWarn, "_effect_transition %d: window %d or %d is not 24-bit; layers not drawn", r.type,
               r.a, r.b);
    s.depth_logged = true;
    return false;
  }
  l->lh = std::max(r.h, 0);
  l->w = std::min({r.w, l->a->width, l->b->width});
  l->h = std::min(r.h, l->a->height);
  return l->w > 0 && l->h > 0;
}

void CopyLayer(const Layers& l, int layer) {
  for (int32_t y = 0; y < l.h; ++y)
    if (const uint8_t* s = l.L(layer, y)) std::memcpy(l.A(y), s, static_cast<size_t>(l.w) * 3);
}

// The present pixel moved towards `after` by the weight; 255 leaves it.
inline void MaskPixel(uint8_t* d, const uint8_t* after, int weight) {
  if (weight == 255) return;
  const uint8_t a = static_cast<uint8_t>(weight);
  d[0] = Blend(after[0], d[0], a);
  d[1] = Blend(after[1], d[1], a);
  d[2] = Blend(after[2], d[2], a);
}

// Row y through the mask with the weight the mask pixel gives (weight(x, m)).
template <class Weight>
void BlendRow(const Layers& l, int32_t y, int after_layer, int32_t x0, int32_t x1, Weight weight) {
  const uint8_t* after = l.L(after_layer, y);
  const uint8_t* mask = l.L(3, y);
  if (!after || !mask) return;
  uint8_t* d = l.A(y);
  for (int32_t x = std::max(x0, 0); x < std::min(x1, l.w); ++x)
    MaskPixel(d + 3 * x, after + 3 * x, weight(x, mask[3 * x]));
}

void MaskAll(const Layers& l, int after_layer) {
  for (int32_t y = 0; y < l.h; ++y) BlendRow(l, y, after_layer, 0, l.w, [](int32_t, int m) { return m; });
}

int SineRow(int32_t k) { return k < 16 ? 2 * k : 63 - 2 * k; }

bool Undefined(int32_t type) { return type == 110 || type > 111; }

void Show(Engine& e, const EffectRun& r) { EffectShow(e, r, 0, 0, r.w, r.h); }

}  // namespace

bool PlanLayered(EffectRun& r, EffectPlan* p) {
  *p = EffectPlan{};
  p->period = 20;
  // Steps that rebuild A from layer 1 replace the picture wholly.
  p->every_step = false;
  switch (r.type) {
    case 101:
    case 102:
      p->steps = 40;
      break;
    case 103:
      p->steps = 16;
      p->period = 40;
      p->every_step = true;
      break;
    case 104:
      p->steps = 8;
      p->period = 80;
      p->every_step = true;
      break;
    case 106:
    case 108:
      p->steps = 32;
      break;
    case 107:
      p->steps = 1;
      break;
    case 109:
      p->steps = 18;
      break;
    case 111:
      p->steps = 46;
      break;
    default:  // 105 and the numbers without drawing: no steps
      break;
  }
  return p->steps > 0;
}

void BeginLayered(Engine& e, EffectRun& r) {
  if (r.type == 105) {
    Layers l;
    if (Open(e, r, &l))
      for (size_t i = 0; i < l.a->size; ++i) l.a->pixels[i] = static_cast<uint8_t>(255 - l.a->pixels[i]);
    return;
  }
  if (!Undefined(r.type)) return;
  EffectState& s = e.graphics.effects;
  if (!s.undefined_logged)
    LogWrite(e.log, LogLevel::kWarn, "_effect_transition %d: no such layered effect; layer 0 is shown", r.type);
  s.undefined_logged = true;
  Layers l;
  if (Open(e, r, &l)) CopyLayer(l, 0);
}

void DrawLayered(Engine& e, EffectRun& r, int32_t k) {
  Layers l;
  if (!Open(e, r, &l)) {
    Show(e, r);
    return;
  }
  const auto& sine = EffectSineTable();
  if (r.type != 103 && r.type != 104) CopyLayer(l, 1);
  switch (r.type) {
    case 101:
      for (int32_t y = 0; y < l.h; ++y) {
        const int32_t front = 16 * k;
        BlendRow(l, y, 2, 0, front, [](int32_t, int m) { return m; });
        BlendRow(l, y, 2, front, front + 128,
                 [front](int32_t x, int m) { return std::max(m, std::clamp(m + 4 * (x - front) - 257, 0, 255)); });
      }
      break;
    case 102: {
      const int32_t from = l.w - 16 * k;
      for (int32_t y = 0; y < l.h; ++y)
        BlendRow(l, y, 2, from, l.w, [from](int32_t x, int m) {
          const int64_t f = 2 * int64_t{x - from};
          return f < 256 ? std::max<int>(m, kEffectShiftTable[f][m]) : m;
        });
      break;
    }
    case 103:
      for (int32_t y = k; y < l.h; y += 16) BlendRow(l, y, 2, 0, l.w, [](int32_t, int m) { return m; });
      break;
    case 104:
      for (int32_t base = 8; base - k - 1 < l.h; base += 16) {
        for (int32_t y : {base - k - 1, base + k})
          if (y >= 0 && y < l.h) BlendRow(l, y, 2, 0, l.w, [](int32_t, int m) { return m; });
      }
      break;
    case 106: {
      const auto& row = sine[SineRow(k)];
      const auto& level = kLevelTable[255 - 4 * k];
      for (int32_t y = 0; y < l.h; ++y) {
        const uint8_t* after = l.L(2, y);
        const uint8_t* mask = l.L(3, y);
        if (!after || !mask) continue;
        const int32_t d = row[(8 * k + y) & 127] - 128;
        uint8_t* out = l.A(y);
        // Shifted by d: what comes in from outside keeps layer 1.
        for (int32_t x = std::max(0, d); x < std::min(l.w, l.w + d); ++x) {
          const int32_t s = x - d;
          MaskPixel(out + 3 * x, after + 3 * s, level[mask[3 * s]]);
        }
      }
      break;
    }
    case 107:
      break;
    case 108: {
      const auto& row = sine[SineRow(k)];
      for (int32_t y = 0; y < l.h; ++y) {
        const int lv = std::min(255, (row[(8 * k + y) & 127] - 128) / 4 - 4 * k + 255);
        const auto& level = kLevelTable[lv];
        BlendRow(l, y, 2, 0, l.w, [&level](int32_t, int m) { return level[m]; });
      }
      break;
    }
    case 109: {
      const auto& shift = kEffectShiftTable[std::min(15 * k, 255)];
      for (int32_t y = 0; y < l.h; ++y) {
        const uint8_t* after = l.L(0, y);
        const uint8_t* map = l.L(2, y);
        if (!after || !map) continue;
        uint8_t* out = l.A(y);
        for (int32_t x = 0; x < l.w; ++x) MaskPixel(out + 3 * x, after + 3 * x, shift[map[3 * x]]);
      }
      break;
    }
    case 111: {
      int32_t a = 256 - 16 * k, y = 0;
      if (a < 0) {
        for (; y < std::min(16 * k - 256, l.h); ++y)
          if (const uint8_t* s = l.L(2, y)) std::memcpy(l.A(y), s, static_cast<size_t>(l.w) * 3);
        a = 0;
      }
      // Weights a, a + 1, ... down the rows; from 255 on a row keeps layer 1.
      for (int32_t weight = a; y < l.h && weight < 255; ++y, ++weight) {
        const uint8_t* after = l.L(2, y);
        if (!after) continue;
        uint8_t* out = l.A(y);
        for (int32_t x = 0; x < l.w; ++x) MaskPixel(out + 3 * x, after + 3 * x, weight);
      }
      break;
    }
    default:
      break;
  }
  Show(e, r);
}

void FinishLayered(Engine& e, EffectRun& r) {
  Layers l;
  if (Open(e, r, &l) && !Undefined(r.type)) {
    if (r.type == 109) {
      CopyLayer(l, 0);
    } else {
      if (r.type == 106 || r.type == 107 || r.type == 108) CopyLayer(l, 1);
      const int times = r.type == 101 || r.type == 102 || r.type == 111 ? 3 : 2;
      for (int i = 0; i < times; ++i) MaskAll(l, r.type == 105 ? 0 : 2);
    }
  }
  Show(e, r);
}
