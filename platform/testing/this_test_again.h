// The test running now run again by a program of its own, so that a crash
// there fails the test instead of ending the run.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Runs the current test again in this test program with `variables` added to
// its environment (the test reads them to know it is the one run again).
// Its freed memory is filled with a pattern, and kept out of the per-thread
// cache, which the pattern skips: an object used after its deletion crashes
// that program instead of reading what was left of it. Success when it ended
// within `deadlineMs`, passed, and printed `printed` (when given); otherwise
// a failure naming `what`, with what it printed.
inline ::testing::AssertionResult RunThisTestAgain(const std::string& what,
                                                   const std::vector<std::pair<QString, QString>>& variables,
                                                   int deadlineMs, const std::string& printed = {}) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : variables) env.insert(name, value);
  env.insert("MALLOC_PERTURB_", "165");
  env.insert("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0");
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
  const bool ended = program.waitForFinished(deadlineMs);
  if (!ended) {
    program.kill();
    program.waitForFinished();
  }
  const std::string output = QString::fromUtf8(program.readAll()).toStdString();
  const bool crashed = ended && program.exitStatus() == QProcess::CrashExit;
  if (ended && !crashed && program.exitCode() == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos &&
      (printed.empty() || output.find(printed) != std::string::npos)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << what << (!ended ? ": it did not end" : crashed ? ": the program crashed" : "")
                                       << "\n"
                                       << output;
}

}  // namespace testing_support
