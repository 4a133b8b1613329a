// Transitions 1-13 of _effect_transition: wipes, blinds, tiles and the soft
// wipes, each step copying a part of B into A and showing it. Every
// rectangle is clipped by the copy and the show against the real surfaces;
// the fixed grids (the tiles of type 5, the bands of type 8) end where the
// effect area ends.
#include <algorithm>
#include <cstring>

#include "graphics/effects.h"
#include "graphics/window_table.h"
#include "runtime/engine.h"

namespace {

constexpr int kTile = 40, kTileColumns = 16, kTileRows = 12;

// Tile k of the snake: right along the top row, down the right column, left
// along the bottom, up the left column, then ring by ring inwards.
void SnakeTile(int32_t k, int32_t* tx, int32_t* ty) {
  int32_t left = 0, top = 0, right = kTileColumns - 1, bottom = kTileRows - 1;
  int32_t x = 0, y = 0, dir = 0;
  for (int32_t i = 0; i < k; ++i) {
    switch (dir) {
      case 0:
        if (x < right) {
          ++x;
          continue;
        }
        ++top;
        dir = 1;
        ++y;
        break;
      case 1:
        if (y < bottom) {
          ++y;
          continue;
        }
        --right;
        dir = 2;
        --x;
        break;
      case 2:
        if (x > left) {
          --x;
          continue;
        }
        --bottom;
        dir = 3;
        --y;
        break;
      default:
        if (y > top) {
          --y;
          continue;
        }
        ++left;
        dir = 0;
        ++x;
        break;
    }
  }
  *tx = x;
  *ty = y;
}

void CopySame(Engine& e, const EffectRun& r, int32_t x, int32_t y, int32_t w, int32_t h) {
  EffectCopy(e, r, x, y, w, h, x, y);
}
void ShowAll(Engine& e, const EffectRun& r) { EffectShow(e, r, 0, 0, r.w, r.h); }

// The soft wipes: strips of s, s - 2, ... pixels (columns, or rows for 11)
// at left, left + 20, ... as long as they are wider than the limit. Returns
// the end of the last strip drawn.
int32_t SoftStrips(Engine& e, const EffectRun& r, bool rows) {
  int32_t at = r.left, end = r.left;
  for (int32_t width = r.s; width > r.limit; width -= 2, at += 20) {
    if (rows)
      CopySame(e, r, 0, at, r.w, width);
    else
      CopySame(e, r, at, 0, width, r.h);
    end = at + width;
  }
  return end;
}

void SoftAdvance(EffectRun& r, int32_t extent) {
  r.s = std::min(r.s + 2, 20);
  r.front += 20;
  r.left = std::min(r.front - ((r.s - 2) / 2) * 20, extent - 20);
  if (r.left + 10 * r.s > extent) r.limit = r.s - (extent - r.left) / 20;
}

}  // namespace

bool PlanWipe(EffectRun& r, EffectPlan* p) {
  struct Row {
    int32_t steps, period;
  };
  static constexpr Row kPlans[14] = {{0, 0},   {20, 20}, {20, 20}, {20, 20}, {20, 20}, {192, 5}, {20, 20},
                                     {20, 40}, {12, 30}, {16, 40}, {48, 25}, {42, 20}, {2, 10},  {60, 20}};
  *p = EffectPlan{};
  if (r.type < 1 || r.type > 13) return false;  // 0 and 15-100: the final copy at once
  p->steps = kPlans[r.type].steps;
  p->period = kPlans[r.type].period;
  // The second frame of the drop ends it; no wait follows.
  p->wait_last = r.type != 12;
  return true;
}

void BeginWipe(Engine& e, EffectRun& r) {
  switch (r.type) {
    case 1:
    case 3:
    case 8:
      CopySame(e, r, 0, 0, r.w, r.h);
      break;
    case 10:
    case 11:
      r.s = 2;
      r.left = r.front = r.limit = 0;
      break;
    default:
      break;
  }
}

void DrawWipe(Engine& e, EffectRun& r, int32_t k) {
  const int32_t w = r.w, h = r.h;
  switch (r.type) {
    case 1:
      EffectShow(e, r, 0, 24 * k, w, 24);
      break;
    case 2:
      CopySame(e, r, 32 * k, 0, 32, h);
      EffectShow(e, r, 32 * k, 0, 32, h);
      break;
    case 3:
      EffectShow(e, r, 0, h / 2 + 12 * k, w, 12);
      EffectShow(e, r, 0, h / 2 - 12 - 12 * k, w, 12);
      break;
    case 4:
      CopySame(e, r, w / 2 - 16 - 16 * k, 0, 16, h);
      CopySame(e, r, w / 2 + 16 * k, 0, 16, h);
      ShowAll(e, r);
      break;
    case 5: {
      int32_t tx, ty;
      SnakeTile(k, &tx, &ty);
      CopySame(e, r, tx * kTile, ty * kTile, kTile, kTile);
      EffectShow(e, r, tx * kTile, ty * kTile, kTile, kTile);
      break;
    }
    case 6:
      CopySame(e, r, 0, 0, 32 * (k + 1), h);
      ShowAll(e, r);
      break;
    case 7: {
      const int32_t tw = 16 * (k + 1), th = 12 * (k + 1), mid = h / 2;
      EffectCopy(e, r, 0, 0, tw, th, 0, mid - th);
      EffectCopy(e, r, 0, h - th, tw, th, 0, mid);
      EffectCopy(e, r, w - tw, 0, tw, th, w - tw, mid - th);
      EffectCopy(e, r, w - tw, h - th, tw, th, w - tw, mid);
      ShowAll(e, r);
      break;
    }
    case 8:
      for (int32_t y = 0; y < h; y += 24) EffectShow(e, r, 0, y, w, std::min(2 * k, h - y));
      break;
    case 9:
      for (int32_t y = k; y < h; y += 16) CopySame(e, r, 0, y, w, 1);
      ShowAll(e, r);
      break;
    case 10: {
      const int32_t end = SoftStrips(e, r, false);
      EffectShow(e, r, r.left, 0, end - r.left, h);
      SoftAdvance(r, w);
      break;
    }
    case 11: {
      const int32_t end = SoftStrips(e, r, true);
      EffectShow(e, r, 0, r.left, w, end - r.left);
      SoftAdvance(r, h);
      break;
    }
    case 12:
      if (k == 0) {
        // Black over the whole of A's surface, whatever its depth.
        if (Surface* a = WinSurface(e, r.a)) std::memset(a->pixels.get(), 0, a->size);
        EffectCopy(e, r, 0, h, w, h - 40, 0, 40);
      } else {
        EffectCopy(e, r, 0, h, w, h, 0, 0);
      }
      ShowAll(e, r);
      break;
    case 13: {
      // Row pairs: the even row's front moves right, the odd row's left, the
      // middle pairs first.
      const int32_t half = h / 2;
      for (int32_t n = 0; 2 * n < h; ++n) {
        const bool upper = 2 * n < half;
        const int64_t left = (upper ? 2 * n - half : half - 2 * n) + int64_t{16} * k;
        const int64_t right = (upper ? int64_t{w} + half - 2 * n : int64_t{w} - half + 2 * n) - int64_t{16} * k;
        if (left > 0) CopySame(e, r, 0, 2 * n, static_cast<int32_t>(std::min<int64_t>(left, w)), 1);
        if (right < w && 2 * n + 1 < h) {
          const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(right, 0));
          CopySame(e, r, x0, 2 * n + 1, w - x0, 1);
        }
      }
      ShowAll(e, r);
      break;
    }
    default:
      break;
  }
}
