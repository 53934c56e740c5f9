#pragma once
// The main of a window benchmark: offscreen unless a platform is named (the
// X11 runs name xcb), one application, the benchmarks run.
#include <benchmark/benchmark.h>

#include <QApplication>

inline int windowBenchmarkMain(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
