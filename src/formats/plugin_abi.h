/* The C interface of native picture plug-ins (docs/plugins.md). A plug-in
   is a shared object NAME.spi.so exporting these four functions with C
   linkage; this header is all a plug-in needs to include. */
#ifndef QELBO_PLUGIN_ABI_H
#define QELBO_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QELBO_PLUGIN_HEAD_SIZE 2048 /* bytes IsSupported is shown */
#define QELBO_PLUGIN_MEMORY_IMAGE 1 /* GetPicture flag: the file is in memory */

/* A block the plug-in allocates with malloc() and the player frees with
   free(): the counterpart of a local-memory handle, with its length. */
typedef struct QelboBlock {
  void* data;
  uint64_t size;
} QelboBlock;

typedef struct QelboPictureInfo {
  int32_t left, top;
  int32_t width, height;
  uint16_t x_density, y_density;
  int16_t colour_depth;
  QelboBlock text; /* optional text about the picture, or {0, 0} */
} QelboPictureInfo;

/* Return values of GetPictureInfo and GetPicture. */
enum {
  QELBO_PLUGIN_OK = 0,
  QELBO_PLUGIN_NOT_IMPLEMENTED = -1,
  QELBO_PLUGIN_CANCELLED = 1,
  QELBO_PLUGIN_UNKNOWN_FORMAT = 2,
  QELBO_PLUGIN_BROKEN_DATA = 3,
  QELBO_PLUGIN_NO_MEMORY = 4
};

/* Progress callback; the player passes none (a null pointer). */
typedef int32_t (*QelboProgress)(int32_t done, int32_t total, int64_t data);

typedef int32_t (*QelboGetPluginInfo)(int32_t info_number, char* buf, int32_t buf_len);
typedef int32_t (*QelboIsSupported)(const char* file_name, const uint8_t* head);
typedef int32_t (*QelboGetPictureInfo)(const uint8_t* file, int64_t length, uint32_t flag, QelboPictureInfo* info);
typedef int32_t (*QelboGetPicture)(const uint8_t* file, int64_t length, uint32_t flag, QelboBlock* info,
                                   QelboBlock* bits, QelboProgress progress, int64_t data);

#ifdef __cplusplus
}
#endif

#endif
