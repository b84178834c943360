// The main of every test program: each test, with a fixture or without,
// starts on a machine and a process reset to their start values, and
// leaves nothing of its own behind. The start values are a fresh process's
// whatever started the program: no signal ignored or blocked.
#include <gtest/gtest.h>

#include "support/machine_reset.h"

namespace {

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    ResetProcess();
    ResetMachine(nullptr);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    ResetMachine(nullptr);
    ResetProcess();
  }
};

}  // namespace

int main(int argc, char** argv) {
  StartFromDefaultSignals();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  return RUN_ALL_TESTS();
}
