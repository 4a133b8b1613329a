/*
 * Clears the file search and ends the metered copy together.
 */
#include "runtime/engine.h"
#include "storage/copy_meter.h"
#include "storage/file_lib_state.h"
#include "storage/file_search.h"

void ResetFileLib(Engine& e) {
  ResetFileSearch(e);
  EndCopyMeter(e);
}
