// What the launcher's tests share: a scripted console in a scratch
// directory of program files, with the mouse interface ready (and LookAt,
// a look at the screen at a given moment of the virtual clock).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "files/scratch_directory.h"
#include "mouse/mouse.h"
#include "platform/machine/mouse_driver.h"
#include "state/program_settings.h"
#include "support/look_at.h"
#include "support/scripted_console.h"

class LaunchTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ASSERT_TRUE(scratch_.Ready());
    ResetProgramSettings();
    MouseReset();
    MouseDriverReport(80, 25, false, false, false);
  }
  void TearDown() override {
    SetMouseEnabled(false);
    ScriptedConsoleTest::TearDown();
  }
  // A new host, screen and state for the next case of a table.
  void Fresh() {
    TearDown();
    host = ScriptedHost();
    SetUp();
  }
  void Files(const std::vector<std::string>& names) {
    for (const std::string& name : names) std::ofstream(name) << "#!/bin/sh\n";
  }
  std::string PathOf(const std::string& name) const { return scratch_.Path() + "/" + name; }
  // Press and release at `at`.
  void ClickAt(int at, int column, int row) {
    host.MouseAt(Milliseconds(at), column, row, true);
    host.MouseAt(Milliseconds(at + 50), column, row, false);
  }

  ScratchDirectory scratch_;
};
