/*
 * Formats each message once, then sends it to stderr and the log file, each with its own minimum
 * level.
 */
#include "platform/logger.h"

bool LogOpenFile(Logger& log, const std::string& path) {
  LogClose(log);
  log.file = std::fopen(path.c_str(), "w");
  return log.file != nullptr;
}

void LogClose(Logger& log) {
  if (log.file) std::fclose(log.file);
  log.file = nullptr;
}

void LogWriteV(Logger& log, LogLevel level, const char* format, std::va_list args) {
  static const char* const kNames[] = {"debug", "info", "warn", "error"};
  char line[4096];
  std::vsnprintf(line, sizeof(line), format, args);
  // Set before the level checks, so even a message that is printed nowhere can be read here.
  log.last = line;
  const char* name = kNames[static_cast<int>(level) & 3];
  if (level >= log.stderr_level) std::fprintf(stderr, "qelbo: %s: %s\n", name, line);
  if (log.file && level >= log.file_level) {
    std::fprintf(log.file, "%s: %s\n", name, line);
    // Flushed per line, so the file is complete up to a crash.
    std::fflush(log.file);
  }
}

void LogWrite(Logger& log, LogLevel level, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  LogWriteV(log, level, format, args);
  va_end(args);
}
