// A small logger: levels, to stderr and optionally to a file. It belongs to
// one engine (or one tool run); nothing here is global.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

enum class LogLevel : int { kDebug = 0, kInfo = 1, kWarn = 2, kError = 3, kOff = 4 };

struct Logger {
  LogLevel stderr_level = LogLevel::kWarn;
  LogLevel file_level = LogLevel::kDebug;
  std::FILE* file = nullptr;  // owned when opened by LogOpenFile
  std::string last;           // the last line written, for tests
};

bool LogOpenFile(Logger& log, const std::string& path);
void LogClose(Logger& log);
// printf-style; callers pass outside text only through "%s", never as format.
void LogWrite(Logger& log, LogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void LogWriteV(Logger& log, LogLevel level, const char* format, std::va_list args);
