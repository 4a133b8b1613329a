/*
 * Recognises picture files and decodes them into a Picture through the reader of their format. A
 * PictureFormat is chosen from content, file name or a format word. ReadPictureInfo then checks
 * the file for that format and fills PictureInfo. DecodePicture runs it before anything else,
 * takes the size from it for all formats but PNG, and has the format's drawing routine fill a
 * buffer that Target allocates inside the Picture. Both return false on failure.
 */
#include "picture_decode.h"

#include <algorithm>
#include <cctype>

#include "formats/bmp.h"
#include "formats/grph.h"
#include "formats/pt1.h"
#include "png_io.h"

namespace {

// 2^28 is 268,435,456 pixels, so 16384x16384 just passes. It also bounds the width: a 24-bit row
// takes at most 805,306,368 bytes, which still fits the int arithmetic in Target.
constexpr int64_t kMaxPixels = int64_t{1} << 28;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& s, const char* tail) {
  std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

const char* DibWhy(DibCheck c) {
  switch (c) {
    case DibCheck::kCompressed:
      return "compressed BMP";
    case DibCheck::kBadDepth:
      return "BMP of another bit depth than 1, 4, 8 or 24";
    case DibCheck::kBadPlanes:
      return "BMP with more than one plane";
    default:
      return "damaged BMP";
  }
}

// The parameters are 64-bit so that the product of two 32-bit sides cannot overflow before it is
// compared.
bool SizeOk(int64_t w, int64_t h, std::string* why) {
  if (w <= 0 || h <= 0 || w * h > kMaxPixels) {
    *why = "picture size " + std::to_string(w) + "x" + std::to_string(h) + " is empty or too large";
    return false;
  }
  return true;
}

// The returned target points into p's own vector, so width and height must be set first and the
// vector must not be resized while drawing. The zero fill leaves undrawn pixels black, or at index
// 0.
DrawTarget Target(Picture& p, int bpp) {
  std::vector<uint8_t>& px = bpp == 24 ? p.bgr : p.index;
  px.assign(static_cast<size_t>(p.width) * p.height * (bpp / 8), 0);
  return DrawTarget{px.data(), p.width, p.height, p.width * (bpp / 8), bpp};
}

}  // namespace

PictureFormat GuessPictureFormat(const std::string& name, const std::vector<uint8_t>& file) {
  if (LooksLikePng(file)) return PictureFormat::kPng;
  if (LooksLikeBmp(file)) return PictureFormat::kBmp;
  std::string n = Lower(name);
  if (EndsWith(n, ".pt1") || EndsWith(n, ".bmp")) return PictureFormat::kPt1;
  if (EndsWith(n, ".g256")) return PictureFormat::kGrph256;
  if (EndsWith(n, ".g16")) return PictureFormat::kGrph16;
  if (EndsWith(n, ".png")) return PictureFormat::kPng;
  return PictureFormat::kUnknown;
}

PictureFormat OutputPictureFormat(const std::string& name) {
  std::string n = Lower(name);
  // Settled here because GuessPictureFormat, given no content in which to find "BM", would answer
  // PT1 for a .bmp name.
  if (EndsWith(n, ".bmp")) return PictureFormat::kBmp;
  return GuessPictureFormat(n, {});
}

PictureFormat PictureFormatByName(const std::string& word) {
  std::string w = Lower(word);
  if (w == "png") return PictureFormat::kPng;
  if (w == "bmp") return PictureFormat::kBmp;
  if (w == "pt1") return PictureFormat::kPt1;
  if (w == "grph256" || w == "g256") return PictureFormat::kGrph256;
  if (w == "grph16" || w == "g16") return PictureFormat::kGrph16;
  return PictureFormat::kUnknown;
}

const char* PictureFormatName(PictureFormat f) {
  switch (f) {
    case PictureFormat::kPng:
      return "PNG";
    case PictureFormat::kBmp:
      return "BMP";
    case PictureFormat::kPt1:
      return "PT1";
    case PictureFormat::kGrph256:
      return "Grph256";
    case PictureFormat::kGrph16:
      return "Grph16";
    default:
      return "unknown";
  }
}

bool ReadPictureInfo(PictureFormat f, const std::vector<uint8_t>& file, PictureInfo* info, std::string* why) {
  *info = PictureInfo{};
  info->format = f;
  switch (f) {
    case PictureFormat::kBmp: {
      Dib d;
      DibCheck c = ReadBmpFile(file, DibUse::kTrueColour, &d);
      if (c != DibCheck::kOk) {
        *why = DibWhy(c);
        return false;
      }
      info->width = d.width;
      info->height = d.height;
      info->version = d.bits;
      return true;
    }
    case PictureFormat::kPt1: {
      Pt1Header h;
      if (!ReadPt1Header(file, &h)) {
        *why = "shorter than a PT1 header";
        return false;
      }
      if (h.version > kPt1LastVersion) {
        *why = "PT1 version " + std::to_string(h.version) + " is not known";
        return false;
      }
      info->version = static_cast<int>(h.version);
      // Stored sizes are unsigned 32-bit; clamping keeps them from turning negative. A width of
      // 4,294,967,295 becomes 2,147,483,647, which SizeOk then refuses.
      info->width = static_cast<int32_t>(std::min<uint32_t>(h.width, INT32_MAX));
      info->height = static_cast<int32_t>(std::min<uint32_t>(h.height, INT32_MAX));
      info->x = h.x;
      info->y = h.y;
      // A key is a 24-bit colour, so a larger value, such as the 0xffffffff that EncodePt1 writes
      // for no key, reads as -1.
      info->key = h.key > 0xffffff ? int64_t{-1} : int64_t{h.key};
      return true;
    }
    case PictureFormat::kGrph256:
    case PictureFormat::kGrph16: {
      GrphHeader h;
      bool ok = f == PictureFormat::kGrph256 ? ReadGrph256Header(file, &h) : ReadGrph16Header(file, &h);
      if (!ok) {
        *why = std::string("shorter than a ") + PictureFormatName(f) + " header";
        return false;
      }
      info->width = static_cast<int32_t>(h.width);
      info->height = static_cast<int32_t>(h.height);
      info->x = h.x;
      info->y = h.y;
      info->key = h.key;
      return true;
    }
    case PictureFormat::kPng: {
      // The size comes from a full decode into a scratch picture; version is set to 8 for indexed
      // pixels and 24 otherwise.
      Picture p;
      if (!DecodePng(file, &p, why)) return false;
      info->width = p.width;
      info->height = p.height;
      info->version = p.indexed ? 8 : 24;
      return true;
    }
    default:
      *why = "unknown picture format";
      return false;
  }
}

bool DecodePicture(PictureFormat f, const std::vector<uint8_t>& file, Picture* out, PictureInfo* info,
                   std::string* why) {
  *out = Picture{};
  if (f == PictureFormat::kPng) return ReadPictureInfo(f, file, info, why) && DecodePng(file, out, why);
  if (!ReadPictureInfo(f, file, info, why) || !SizeOk(info->width, info->height, why)) return false;
  Picture& p = *out;
  p.width = info->width;
  p.height = info->height;
  PixelRect drawn;
  switch (f) {
    case PictureFormat::kBmp: {
      Dib d;
      if (ReadBmpFile(file, DibUse::kTrueColour, &d) != DibCheck::kOk) return false;
      // 8-bit pixels stay indices with their palette, while depths 1, 4 and 24 are drawn as true
      // colour.
      if (d.bits == 8) {
        p.indexed = true;
        DrawDibIndices(d, Target(p, 8));
        PicturePalette pal;
        DibPalette(d, &pal);
        p.palette.assign(pal.rgb, pal.rgb + std::max(pal.count, 1));
        return true;
      }
      DrawDib(d, Target(p, 24), 0, 0, -1);
      return true;
    }
    case PictureFormat::kPt1: {
      // A default key is passed here, and the stored one reaches the caller through info->key. A
      // truncated stream is no failure: the picture is returned with truncated set.
      Pt1Status st = DrawPt1Pixels(file, Target(p, 24), 0, 0, Pt1Key{}, kPt1Grey, &drawn);
      if (st == Pt1Status::kNoMemory) {
        *why = "out of memory";
        return false;
      }
      info->truncated = st == Pt1Status::kTruncated;
      return true;
    }
    // The two Grph formats are what arrives here, as ReadPictureInfo has refused kUnknown and PNG
    // returned above.
    default: {
      GrphHeader h;
      bool g256 = f == PictureFormat::kGrph256;
      if (g256 ? !ReadGrph256Header(file, &h) : !ReadGrph16Header(file, &h)) return false;
      p.indexed = true;
      DrawTarget t = Target(p, 8);
      GrphStatus st = g256 ? DrawGrph256(file, h, t, 0, 0, -1, 0, &drawn) : DrawGrph16(file, h, t, 0, 0, -1, 0, &drawn);
      info->truncated = st == GrphStatus::kTruncated;
      // At least 256 or 16 entries are copied whatever the header's count: a Grph16 count of 10
      // still gives 16.
      int n = std::max(h.palette.count, g256 ? 256 : 16);
      p.palette.assign(h.palette.rgb, h.palette.rgb + n);
      return true;
    }
  }
}
