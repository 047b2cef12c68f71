// A run log under test: opened as the settings say, on a fake clock standing at
// 2009/03/14 08:05:09.999, and the stamp its lines then begin with.
#pragma once

#include <string>
#include <utility>

#include "app/settings.h"
#include "log/run_log.h"
#include "tests/fake_clock.h"

namespace qm::test {

inline const CivilTime kStart{2009, 3, 14, 8, 5, 9, 999};
inline const std::string kStamp = "2009/03/14 08:05:09 ";

struct LogUnderTest {
  LogUnderTest(int32_t level, std::string path, int32_t renew = -1) : log(clock) {
    settings.LogLevel = level;
    settings.LogPath = std::move(path);
    settings.LogRenew = renew;
  }
  bool Open() { return log.OpenLog(settings.LogPath, settings.LogLevel, settings.LogRenew == -1); }
  RunSettings settings;
  FakeClock clock{kStart};
  TRunLog log;
};

inline void SetClock(FakeClock& clock, const CivilTime& t) {
  clock.Advance(ToDateTime(t) - clock.Now());
}

}  // namespace qm::test
