#pragma once
#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "console/keys.h"

namespace tarno {

// Steps a second of the animation paces 1 to 9, chosen with the digit keys
// during an animation. 0 is no pause at all: the pace of the redraws alone.
inline constexpr std::array<int, 9> animationStepsPerSecond{2, 3, 5, 7, 10, 20, 50, 200, 0};

inline constexpr int firstAnimationPace = 1;
inline constexpr int lastAnimationPace = static_cast<int>(animationStepsPerSecond.size());
// Slow enough to follow the code window with the eye.
inline constexpr int startingAnimationPace = 5;

constexpr int stepsPerSecond(int pace) { return animationStepsPerSecond[static_cast<std::size_t>(pace - 1)]; }

// The shortest time from one step to the next; zero for no pause.
constexpr std::chrono::microseconds stepInterval(int pace) {
    const int rate = stepsPerSecond(pace);
    return rate == 0 ? std::chrono::microseconds{0} : std::chrono::microseconds{1'000'000 / rate};
}

// The pace a key chooses: the digits 1 to 9.
constexpr std::optional<int> paceOfKey(KeyCode k) {
    if (k >= '0' + firstAnimationPace && k <= '0' + lastAnimationPace) return k - '0';
    return std::nullopt;
}

// "Pace 5: 10 steps/s, keys 1-9", as the message window's border shows it
// during an animation.
std::string paceText(int pace);

}  // namespace tarno
