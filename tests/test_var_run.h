// Running a few lines of the variable commands and reading the results.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "script_harness.h"

struct VarRun : ScriptRun {
  // Assembles src; the caller may prepare variables before Go.
  void Prepare(std::string_view src) { ASSERT_TRUE(Load(src)) << error; }
  // Runs to the end of the text (or the first fault).
  void Go() { Steps(200); }
  // Assembles and runs src, expecting no box.
  void Clean(std::string_view src) {
    Prepare(src);
    Go();
    EXPECT_EQ(BoxCount(), 0u) << BoxText(0);
  }
  // Runs src, expecting it to stop with one error box.
  void Faults(std::string_view src) {
    Prepare(src);
    Go();
    EXPECT_TRUE(Stopped());
    EXPECT_EQ(BoxCount(), 1u);
  }
  // n raw bytes of string variable sv from its start.
  std::string Bytes(int sv, size_t n) const {
    const auto& v = e.script.vars;
    const char* p = reinterpret_cast<const char*>(v.table.data()) + static_cast<size_t>(v.array_base[sv]) * 4;
    return std::string(p, n);
  }
};
