// The least a program can spend to show the main menu's arrows: two cells
// of the terminal in a new colour every 10 ms, one write a step, and a
// sleep on the terminal's input until the next step is due. No screen is
// kept and nothing is compared: what it costs is the system's price of a
// wake-up and a write to the terminal, the floor under the menu's figure.
// It ends at any key.
//
// Built by bench/idle_cpu.sh; run on a terminal in raw mode.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

int main() {
  // The arrows' run of colours, as the menu's terminal gets them in truecolour.
  static const char* const kColours[] = {"0;0;0", "85;85;85", "170;0;0", "255;85;85", "170;0;0", "85;85;85", "0;0;170"};
  constexpr auto kStep = std::chrono::milliseconds(10);
  auto due = std::chrono::steady_clock::now();
  for (unsigned step = 0;; ++step) {
    const unsigned offset = (step / 7) % 5;
    char bytes[96];
    const int length = std::snprintf(bytes, sizeof bytes, "\x1b[7;%uH\x1b[38;2;%sm\xc2\xab\x1b[7;%uH\xc2\xbb", 28 + offset,
                                     kColours[step % 7], 55 - offset);
    if (write(STDOUT_FILENO, bytes, static_cast<std::size_t>(length)) < 0) return 1;
    due += kStep;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(due - std::chrono::steady_clock::now());
    const long nanoseconds = left.count() > 0 ? static_cast<long>(left.count()) : 0;
    const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000), nanoseconds % 1000000000};
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (ppoll(&input, 1, &timeout, nullptr) > 0) return 0;
  }
}
