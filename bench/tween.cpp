// Tween engine cost: 30,000 running float tweens with mixed eases, updated frame by frame
// through the TweenManager, beside a raw loop that evaluates the same eases over the same
// start and end values for the same frames. Prints the cost of a frame for both and the
// ratio (goal: at most 2x, limit 3x). Run a Release build.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTweens = 30000;
constexpr int kFrames = 300;
constexpr int kRounds = 7;
constexpr float kDt = 1.0f / 60.0f;

struct Setup {
  std::vector<float> from, to, duration;
  std::vector<mp::EaseType> ease;
};

// Durations of 6 to 10 s, so every tween is still running after 300 frames (5 s).
Setup MakeSetup() {
  Setup s;
  for (int i = 0; i < kTweens; ++i) {
    s.from.push_back(float(i % 100) * 0.1f);
    s.to.push_back(float(i % 37) - 18.0f);
    s.duration.push_back(6.0f + float(i % 41) * 0.1f);
    s.ease.push_back(mp::EaseType(i % mp::kEaseTypeCount));
  }
  return s;
}

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// Returns microseconds per frame; `values` ends with the last frame's values.
double RunEngine(const Setup& s, std::vector<float>& values, double& makeUs) {
  values = s.from;
  mp::TweenManager tweens([](const std::string& line) { std::printf("%s\n", line.c_str()); });
  tweens.SetCapacity(kTweens);
  auto t0 = Clock::now();
  for (int i = 0; i < kTweens; ++i)
    tweens.To(&values[i], s.to[i], s.duration[i]).SetEase(s.ease[i]);
  auto t1 = Clock::now();
  for (int f = 0; f < kFrames; ++f) tweens.Update(kDt);
  auto t2 = Clock::now();
  if (tweens.ActiveCount() != kTweens) std::printf("unexpected: tweens completed\n");
  makeUs = Microseconds(t1 - t0);
  return Microseconds(t2 - t1) / kFrames;
}

double RunRaw(const Setup& s, std::vector<float>& values) {
  values = s.from;
  std::vector<float> elapsed(kTweens, 0.0f);
  auto t0 = Clock::now();
  for (int f = 0; f < kFrames; ++f) {
    for (int i = 0; i < kTweens; ++i) {
      elapsed[i] += kDt;
      float t = std::min(elapsed[i] / s.duration[i], 1.0f);
      float e = mp::Ease(s.ease[i], t);
      values[i] = s.from[i] * (1 - e) + s.to[i] * e;
    }
  }
  auto t1 = Clock::now();
  return Microseconds(t1 - t0) / kFrames;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  Setup s = MakeSetup();
  std::vector<double> engine, raw, make;
  std::vector<float> engineValues, rawValues;
  for (int r = 0; r < kRounds; ++r) {
    double makeUs = 0;
    engine.push_back(RunEngine(s, engineValues, makeUs));
    make.push_back(makeUs);
    raw.push_back(RunRaw(s, rawValues));
  }
  float worst = 0;
  for (int i = 0; i < kTweens; ++i)
    worst = std::max(worst, std::abs(engineValues[i] - rawValues[i]));

  double e = Median(engine), w = Median(raw);
  std::printf("tween: %d running float tweens, %d eases, %d frames, median of %d rounds\n", kTweens,
              mp::kEaseTypeCount, kFrames, kRounds);
  std::printf("  engine update   %8.1f us/frame\n", e);
  std::printf("  raw ease loop   %8.1f us/frame\n", w);
  std::printf("  ratio           %8.2f x   (goal <= 2, limit 3)\n", e / w);
  std::printf("  making %d tweens: %.1f us\n", kTweens, Median(make));
  std::printf("  largest difference engine vs raw after the last frame: %g\n", worst);
  std::printf(
      "row|tween engine, %d running float tweens|%.0f us/frame (%.2fx)|raw easing loop %.0f "
      "us/frame|<= 2x the raw loop: %s\n",
      kTweens, e, e / w, w, e / w <= 2.0 ? "met" : "MISSED");
  return e / w <= 3.0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
