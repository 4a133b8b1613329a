// The sources of loadgrph that have no decoder in this build yet: a JPEG
// fails without a message of its own, and with no plug-in loaded no other
// format can be read.
#include "graphics/picture_load.h"
#include "platform/host.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/load_file.h"

bool LoadJpeg(Engine& e, const char* name, int, int32_t, int32_t, int32_t, int32_t*, int32_t*) {
  LogWrite(e.log, LogLevel::kWarn, "loadgrph: no JPEG decoder for %s", Cp932ToUtf8(name).c_str());
  return false;
}

bool LoadViaPlugin(Engine& e, const char* name, int, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) {
  std::vector<uint8_t> file;
  if (!LoadFile(e, name, file, 2)) return false;
  ErrorBox2(e, name, " をロードすることは出来ません(命令:loadgrph)", kBoxOk | kBoxIconWarning);
  return false;
}
