// Test support for the music dialogs: a scratch directory made current,
// module files in it, and the keys of the play flow.
#pragma once

#include <string>

#include "files/scratch_directory.h"
#include "platform/audio/mod_player.h"
#include "support/scripted_console.h"
#include "support/tiny_module.h"

class MusicDialogTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ASSERT_TRUE(scratch_.Ready());
  }
  void TearDown() override {
    StopModule();
    ScriptedConsoleTest::TearDown();
  }
  void WriteModule(const std::string& name, const TinyModule& shape = {.rows = 64}) {
    WriteBytes(name, BuildTinyModule(shape));
  }
  ScratchDirectory scratch_;
};
