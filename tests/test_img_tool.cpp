// qelbo-img: PNG into every format and back through the engine's readers,
// the info line, and refusals that must not write anything.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host_files.h"
#include "img_tool.h"
#include "picture_decode.h"
#include "picture_fixture.h"
#include "png_io.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "qelbo-img-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, so the template has to be a writable
    // string.
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the tool in-process, with its two output streams captured in memory.
ToolRun Img(const std::vector<std::string>& args) {
  char *out_buf = nullptr, *err_buf = nullptr;
  size_t out_len = 0, err_len = 0;
  FILE* out = open_memstream(&out_buf, &out_len);
  FILE* err = open_memstream(&err_buf, &err_len);
  int status = RunImgTool(args, out, err);
  // A memory stream's buffer pointer and length are only settled by a flush or close, so both
  // streams are closed before the strings are built. The buffers outlive the streams and are freed
  // here by hand.
  std::fclose(out);
  std::fclose(err);
  ToolRun r{status, std::string(out_buf, out_len), std::string(err_buf, err_len)};
  free(out_buf);
  free(err_buf);
  return r;
}

// A failed ASSERT returns from this helper only; the calling test carries on.
void WritePng(const std::string& path, const Picture& p) {
  Bytes png;
  std::string why;
  ASSERT_TRUE(EncodePng(p, &png, &why)) << why;
  ASSERT_TRUE(WriteHostFile(path, png, &why)) << why;
}

// Decodes a file with the engine's reader for the format guessed from its path and contents.
// ASSERT needs a void function, so the checks are EXPECT, and a failed read still returns whatever
// p holds.
Picture ReadBack(const std::string& path) {
  Bytes data;
  std::string why;
  EXPECT_TRUE(ReadHostFile(path, &data, &why)) << why;
  Picture p;
  PictureInfo info;
  EXPECT_TRUE(DecodePicture(GuessPictureFormat(path, data), data, &p, &info, &why)) << path << ": " << why;
  EXPECT_FALSE(info.truncated);
  return p;
}

TEST(ImgTool, EveryFormatRoundTripsThroughTheEngineReaders) {
  TempDir d;
  Picture rgb = TestPicture(40, 17, false);
  Picture grey = rgb;
  // Copies the first byte of each pixel over the other two, giving equal channels; version 1
  // refuses a picture with colour in it.
  for (size_t i = 0; i < grey.bgr.size(); i += 3) grey.bgr[i + 1] = grey.bgr[i + 2] = grey.bgr[i];
  Picture p256 = TestPicture(40, 17, true, 256);
  Picture p16 = TestPicture(40, 17, true, 16);
  // The mask keeps the low four bits of each component and the multiplication repeats them: 0xab
  // becomes 0x0b, then 0xbb. The largest result is 0x0f * 17 = 0xff, so nothing carries into the
  // next component.
  for (uint32_t& c : p16.palette) c &= 0x0f0f0f, c *= 17;  // 4-bit components
  WritePng(d / "rgb.png", rgb);
  WritePng(d / "grey.png", grey);
  WritePng(d / "p256.png", p256);
  WritePng(d / "p16.png", p16);

  // Each case names a PNG written above, the file to convert it to, and the picture that must come
  // back; want points at the locals above.
  struct Case {
    const char* in;
    const char* out;
    std::vector<std::string> options;
    const Picture* want;
  } cases[] = {
      {"rgb.png", "v0.pt1", {"--version", "0"}, &rgb},
      {"grey.png", "v1.pt1", {"--version", "1"}, &grey},
      {"rgb.png", "v2.pt1", {"--version", "2"}, &rgb},
      {"rgb.png", "a.bmp", {}, &rgb},
      {"p256.png", "b.bmp", {"--bits", "8"}, &p256},
      {"p256.png", "c.g256", {}, &p256},
      {"p16.png", "d.g16", {}, &p16},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"convert"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(d / c.in);
    args.push_back(d / c.out);
    ToolRun r = Img(args);
    ASSERT_EQ(r.status, 0) << c.out << ": " << r.err;
    Picture back = ReadBack(d / c.out);
    EXPECT_EQ(back.width, 40);
    EXPECT_EQ(back.height, 17);
    // Indexed output has to keep the index values and the palette order, not merely the resulting
    // colours.
    if (c.want->indexed) {
      EXPECT_EQ(back.index, c.want->index) << c.out;
      for (size_t i = 0; i < c.want->palette.size(); ++i) ASSERT_EQ(back.palette[i], c.want->palette[i]) << c.out;
    } else {
      EXPECT_EQ(back.Bgr(), c.want->bgr) << c.out;
    }
    // And back to PNG: the same pixels again.
    std::string png = d / (std::string(c.out) + ".png");
    // The name is appended to, as in b.bmp.png, so the source PNGs used by later cases are not
    // overwritten.
    ASSERT_EQ(Img({"convert", d / c.out, png}).status, 0) << c.out;
    // Both sides are expanded to BGR, so this compares colours whether or not the PNG came back
    // indexed.
    EXPECT_EQ(ReadBack(png).Bgr(), c.want->Bgr()) << c.out;
  }
}

TEST(ImgTool, InfoAndRefusals) {
  TempDir d;
  Picture rgb = TestPicture(16, 8, false);
  WritePng(d / "rgb.png", rgb);
  // The negative y checks that the position keeps its sign through the file.
  ASSERT_EQ(
      Img({"convert", "--version", "2", "--key", "0x00ff00", "--pos", "10,-20", d / "rgb.png", d / "a.pt1"}).status, 0);
  ToolRun r = Img({"info", d / "a.pt1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "format: PT1 version 2\nsize: 16x8\nposition: 10,-20\nkey: 0x00ff00\n");
  Picture p16 = TestPicture(16, 8, true, 16);
  WritePng(d / "p16.png", p16);
  // For an indexed picture the key is a palette index and is printed as a plain number, unlike the
  // hex colour above. An x of 24 is accepted here, while 3 is refused for the same format below.
  ASSERT_EQ(Img({"convert", "--pos", "24,3", "--key", "5", d / "p16.png", d / "b.g16"}).status, 0);
  EXPECT_EQ(Img({"info", d / "b.g16"}).out, "format: Grph16\nsize: 16x8\nposition: 24,3\nkey: 5\n");

  // A true-colour picture cannot become an indexed format; a colour
  // picture cannot become version 1; nothing is written either time.
  r = Img({"convert", d / "rgb.png", d / "x.g256"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("indexed"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(d / "x.g256"));
  EXPECT_NE(Img({"convert", "--version", "1", d / "rgb.png", d / "x.pt1"}).status, 0);
  EXPECT_FALSE(fs::exists(d / "x.pt1"));
  EXPECT_NE(Img({"convert", "--pos", "3,0", d / "p16.png", d / "x.g16"}).status, 0);
  EXPECT_NE(Img({"info", d / "missing.pt1"}).status, 0);
  // No arguments at all gives exactly status 2; the refusals above only have to be nonzero.
  EXPECT_EQ(Img({}).status, 2);
}

}  // namespace
